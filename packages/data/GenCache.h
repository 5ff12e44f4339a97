#pragma once
// Generator values kept inside the process. A generator value, once taken, is gone for the database even when its row is
// never written; a cache object remembers what it handed out, and whatever the caller does not confirm goes back into a
// pool of the connection and is handed out again before the generator is advanced.
#include "DBIntf.h"
#include "pkg_data_global.h"

#include <QString>

#include <map>
#include <mutex>
#include <vector>

struct PKG_DATA_EXPORT IDBGenCache : IUnknown {
    FX_INTERFACE(IUnknown, "{A4C9FD2B-2B17-4FBB-A707-308D8EB9D226}")
    virtual IPtr<IDataBase> get_DB() = 0;
    // An identity for the generator Name + "_ID": from the connection's pool when it holds one, else from the server.
    virtual qint64 GetNextID(const QString& name) = 0;
    // Returns one identity taken through this object; False (and nothing changes) for any other value.
    virtual bool PutBackID(const QString& name, qint64 value) = 0;
    // The identities taken so far are used for good.
    virtual void Confirm() = 0;
    // Returns every identity taken and not confirmed.
    virtual void PutBackAll() = 0;
};

// Generator names, each with its values in insertion order (names without regard to case). Serves both as the taken
// list of one cache object and as the pool of one connection.
class PKG_DATA_EXPORT TDBGenCache : public TObject {
public:
    // Appends the value unless the name's list already holds it.
    bool Add(const QString& name, qint64 value);
    // Takes out the first value of the name's list.
    bool TakeFirst(const QString& name, qint64& value);
    bool Remove(const QString& name, qint64 value);
    bool Contains(const QString& name, qint64 value) const;
    int Count(const QString& name) const;
    void Clear();
    // The names in the order they were first used, each with its values.
    const std::vector<std::pair<QString, std::vector<qint64>>>& Lists() const { return lists_; }

private:
    std::vector<qint64>* find(const QString& name);
    const std::vector<qint64>* find(const QString& name) const;

    std::vector<std::pair<QString, std::vector<qint64>>> lists_;
};

// The pools of all connections, by connection name (without regard to case). One lock guards every pool and every cache
// object's taken list, so that a value is never in two places even when cache objects are used from several threads.
class PKG_DATA_EXPORT TDBGenSession : public TObject {
public:
    static TDBGenSession& Instance();
    // The lock to hold while a pool or a taken list is read or changed.
    std::mutex& Lock() { return lock_; }
    TDBGenCache& Pool(const QString& dbName);

private:
    std::mutex lock_;
    std::map<QString, TDBGenCache> pools_;
};

class PKG_DATA_EXPORT TDBGenIntf : public Implements<TInterfacedObject, IDBGenCache> {
public:
    explicit TDBGenIntf(IDataBase* db);
    ~TDBGenIntf() override;

    IPtr<IDataBase> get_DB() override;
    qint64 GetNextID(const QString& name) override;
    bool PutBackID(const QString& name, qint64 value) override;
    void Confirm() override;
    void PutBackAll() override;

private:
    IPtr<IDataBase> db_;
    QString dbName_;
    TDBGenCache taken_;
};

PKG_DATA_EXPORT void GetDBGenIntf(IDataBase* db, IPtr<IDBGenCache>& cache);
PKG_DATA_EXPORT IPtr<IDBGenCache> GetDBGenIntf(IDataBase* db);
