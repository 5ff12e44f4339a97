#pragma once
// The access rights system of a database: whether the current user may perform an action on a protected object (a
// whole object kind, or one row of its table), and whether the user may reach data that belongs to another user.
// Rights are the bits of access masks; the server function acc_ok decides whether a user's mask satisfies a stored
// mask. Answers are kept per object, row and action and asked again of the database at most every 300 seconds.
#include "AccessMasks.h"
#include "SysClasses.h"
#include "client_host_global.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The catalogue of protected objects and their actions (*.acc.xml), one per process.
class CLIENT_HOST_EXPORT TfxAccessLib : public Implements<TInterfacedObject, IfxAccessLib> {
public:
    TfxAccessLib();

    IPtr<IXLib> GetLib() override { return lib_; }
    bool FindObject(const QString& objCode, IPtr<IXItem>& item, bool must) override;
    bool HasAction(const QString& objCode, const QString& actCode) override;

private:
    IPtr<IXLib> lib_;
    IPtr<IXItemIndex> index_;
};

// Milliseconds of a tick counter that wraps at 32 bits; tests set their own clock.
using TAccessTickProc = std::function<quint32()>;
CLIENT_HOST_EXPORT extern TAccessTickProc FAccessTickCount;

class TfxAccessObj;

class CLIENT_HOST_EXPORT TfxAccessSystem : public Implements<TfxInterfacedObject, IfxAccessSystem> {
public:
    explicit TfxAccessSystem(IDataBase* db);
    ~TfxAccessSystem() override;

    void Init() override;
    void Reset() override;
    // 1 allowed; 0 denied because the data belongs to the other user userName; -1 denied.
    int Check(const QString& objCode, int id, const QString& action, const QString& userName,
              bool raiseError) override;
    void Denied(const QString& objCode, int id, const QString& action, const QString& userName) override;

private:
    QString userMask(const QString& userName);
    TfxAccessObj& accessObj(const QString& objCode);

    IDataBase* db_;  // the controller
    IPtr<IfxAccessLib> lib_;
    std::map<QString, QString> masks_;                      // by user name in upper case
    std::map<QString, std::unique_ptr<TfxAccessObj>> objs_;  // by object code in upper case
    bool initialized_ = false;
};

// Fills the catalogue getter and registers the access system with the session.
CLIENT_HOST_EXPORT void AccessSystem_Startup();
CLIENT_HOST_EXPORT void AccessSystem_Shutdown();
