#pragma once
// Logical data locks kept as rows of SYS$LOCKS (one row per locked object, shared in this process by a use count),
// the named client data sets of *.cds.xml held open per database, and the empty data sets shaped by annotated SQL
// that the data cache hook hands out.
#include "DBIntf.h"
#include "SysClasses.h"
#include "client_host_global.h"

#include <map>
#include <memory>
#include <vector>

class TfxClientQuery;

class CLIENT_HOST_EXPORT TDBLockList : public Implements<TfxObject, IDBLockList> {
public:
    explicit TDBLockList(IDataBase* db) : Implements(true), db_(db) {}
    ~TDBLockList() override;  // gives every lock back

    std::shared_ptr<TDBLockRec> Lock(const QString& code, int id) override;
    bool Unlock(const std::shared_ptr<TDBLockRec>& rec) override;
    void UnlockAll() override;

private:
    void deleteRow(const TDBLockRec& rec);
    IDataBase* db_;  // the controller
    std::vector<std::shared_ptr<TDBLockRec>> locks_;
};

// A holder of locks: what it took is given back, last first, when its last reference goes.
class CLIENT_HOST_EXPORT TDBLock : public Implements<TInterfacedObject, IDBLock> {
public:
    explicit TDBLock(IDataBase* db);
    ~TDBLock() override;

    void Lock(const QString& tableName, const Variant& id) override;

private:
    IPtr<IDBLockList> list_;
    std::vector<std::shared_ptr<TDBLockRec>> taken_;
};

class CLIENT_HOST_EXPORT TDBClientData : public Implements<TfxInterfacedObject, IDBClientData> {
public:
    explicit TDBClientData(IDataBase* db) : db_(db) {}
    ~TDBClientData() override;

    TDataSet* GetDataSet(const QString& name) override;
    void Release(const QString& name) override;
    void Clear() override;

private:
    struct TCaseLess {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    IDataBase* db_;  // the controller
    std::map<QString, std::unique_ptr<TfxClientQuery>, TCaseLess> sets_;
};

// The data cache hook: an empty in-memory data set with the fields the SQL's annotations describe; the SQL is not run.
CLIENT_HOST_EXPORT IPtr<IDataSet> GetDataCache(IDataBase* db, const QString& sql);

// Registers the lock list, the lock holders and the client data with the session and fills the data cache hook.
CLIENT_HOST_EXPORT void DBLocks_Startup();
