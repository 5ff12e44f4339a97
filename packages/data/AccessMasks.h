#pragma once
// User rights. Row-level visibility is decided in SQL by the server function acc_ok over a row's access column and the
// current user's mask (the macro %ACC$MASK); object rights are decided by the access system that the host registers
// on each connection. This unit holds the mask format, the current mask and the calling side of the access system.
//
// A mask is a byte string kept in a QString whose characters are the bytes (U+0000..U+00FF). Right n (n >= 1) is bit
// (n - 1) mod 8 of byte (n - 1) div 8. In the database masks are ISO8859_1 text, so they cross a UTF8 connection
// unchanged (see db/schema/020_access.sql).
#include "DB.h"
#include "DBIntf.h"
#include "XIntf.h"
#include "pkg_data_global.h"

#include <functional>

// The access system of the host, registered on the connection (mode 1).
struct PKG_DATA_EXPORT IfxAccessSystem : IUnknown {
    FX_INTERFACE(IUnknown, "{D688C958-82DA-480D-A3E9-BFCDD35E71A6}")
    // Loads the current user's rights and installs the user's mask (TfxAccessMaskPr::Init).
    virtual void Init() = 0;
    // When initialised, loads again.
    virtual void Reset() = 0;
    // Above 0 when the right is held for the object code and row (0: the object as a whole); with raiseError a
    // refusal calls Denied. A non-empty userName asks for that user's rights.
    virtual int Check(const QString& objCode, int id, const QString& action, const QString& userName,
                      bool raiseError) = 0;
    // Raises the access system's refusal message.
    virtual void Denied(const QString& objCode, int id, const QString& action, const QString& userName) = 0;
};

// The host's catalogue of protected objects and their actions.
struct PKG_DATA_EXPORT IfxAccessLib : IUnknown {
    FX_INTERFACE(IUnknown, "{E7638E35-042A-44A3-9F26-2B4EECBB8E48}")
    virtual IPtr<IXLib> GetLib() = 0;
    virtual bool FindObject(const QString& objCode, IPtr<IXItem>& item, bool must) = 0;
    virtual bool HasAction(const QString& objCode, const QString& actCode) = 0;
};

using TGetAccessLibProc = std::function<IPtr<IfxAccessLib>()>;
// Set by the host; empty until then.
PKG_DATA_EXPORT extern TGetAccessLibProc FGetAccessLibIntf;

class PKG_DATA_EXPORT TfxAccessMaskPr {
public:
    TfxAccessMaskPr() = delete;

    // Installs the current user's mask and publishes it as "APP$ACC" for started programs.
    static void Init(const QString& mask);
    static QString GetAdminMask();
    static QString GetEmptyMask();
    // The administrator mask until Init has been called.
    static QString GetUserMask();
    static bool IsUserAdminRights();
    static bool IsEmptyMask(const QString& mask);
    static bool GetAccBitOk(const QString& mask, int n, bool defaultValue);
    static void SetAccBitOk(const QString& mask, int n, QString& result, bool fill, bool value);
    static QString FromVar(const Variant& value);
    static QString AsHex(const QString& mask, const QString& separator);
    // The current mask as an SQL string literal.
    static QString GetMacroStr();
    // Sets the macro "acc$mask" of the collection (when it has one).
    static void PutMacro(TParams* macros);
    // The text with %ACC$MASK replaced by the current mask literal.
    static QString PutMacro(const QString& sql);
    // "acc_ok(acc$" + field + ", <current mask literal>)".
    static QString AccOkCond(const QString& field);
};

PKG_DATA_EXPORT void AccessInit(IDataBase* db);
PKG_DATA_EXPORT void AccessReset(IDataBase* db);
PKG_DATA_EXPORT void AccessSystem(IDataBase* db, IPtr<IfxAccessSystem>& system);
PKG_DATA_EXPORT bool AccessOk(IDataBase* db, const QString& objCode, int id, const QString& action);
// The check as a user with the given mask would see it; the current user's own mask is back afterwards.
PKG_DATA_EXPORT bool AccessOk(IDataBase* db, const QString& objCode, int id, const QString& action,
                              const QString& mask);
// Returns only when the right is held.
PKG_DATA_EXPORT void AccessTest(IDataBase* db, const QString& objCode, int id, const QString& action,
                                const QString& userName = QString());
PKG_DATA_EXPORT void AccessTest(IDataBase* db, const QString& objCode, int id, TUpdateKind kind,
                                const QString& userName = QString());
// Never returns.
[[noreturn]] PKG_DATA_EXPORT void AccessDenied(IDataBase* db, const QString& objCode, int id, const QString& action,
                                               const QString& userName = QString());
PKG_DATA_EXPORT void AccessLib(IPtr<IfxAccessLib>& lib);
