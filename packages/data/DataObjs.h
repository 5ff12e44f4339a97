#pragma once
// Data objects and handlers. A business operation is an "object.action" code ("cheque.fiscalize", "doc.insert");
// running it finds the handler description of that code in the application's action catalogue and runs its steps
// (a module export, another handler, a provider's query, a script procedure, a procedure registered in code) on a
// parameter set bound to a connection. Listeners watch every execution.
#include "DBIntf.h"
#include "ModuleIntf.h"
#include "SQLParams.h"
#include "XIntf.h"

#include <initializer_list>

// The parameter set of a data object: a named-value bag with the connection and the object code.
struct PKG_DATA_EXPORT IfxDataParams : IDump {
    FX_INTERFACE(IDump, "{3118FEC9-74AB-4673-BB97-8E468438D69F}")
    virtual void get_DB(IPtr<IDataBase>& db) = 0;
    virtual void get_Obj_Code(QString& code) = 0;
    virtual void get_Act_Code(QString& code) = 0;
    virtual TUpdateKind get_UK() = 0;
    virtual bool get_Break() = 0;
    virtual void set_Break(bool value) = 0;
    virtual int get_ExecLevel() = 0;
    // Runs the handler ObjCode + "." + actCode on this set.
    virtual bool Exec(const QString& actCode) = 0;
    virtual bool Exec(TUpdateKind kind) = 0;
    virtual bool GetIntf(const QString& name, const GUID& iid, void** obj) = 0;
    virtual void Define(const QString& name) = 0;
    virtual bool IfDef(const QString& name) = 0;
    virtual bool Undef(const QString& name) = 0;
};

struct PKG_DATA_EXPORT IfxDataHandler : IUnknown {
    FX_INTERFACE(IUnknown, "{BD87B8C0-F40D-43EB-B9BF-E4ABA3C96DB0}")
    virtual void get_Parent(IPtr<IfxDataHandler>& handler) = 0;
    virtual void get_Code(QString& code) = 0;
    // The handler description; nil when the code is not in the catalogue.
    virtual void get_Item(IPtr<IXItem>& item) = 0;
    virtual bool Exec(IDump* params) = 0;
};

// Phase 1 before a handler runs, 2 after it succeeded.
struct PKG_DATA_EXPORT IfxDataNotify : IUnknown {
    FX_INTERFACE(IUnknown, "{905B084D-41F2-4CA6-8CCA-36EF080F1296}")
    virtual void Notify(IfxDataParams* params, const QString& actCode, int phase) = 0;
};

using TfxDataHandlerProc = bool (*)(IUnknown* sender, IfxDataParams* params);
// A module export that a handler step calls.
using TfxDataModuleProc = bool (*)(IfxModuleLink* link, IfxDataParams* params);

// A new parameter set holding the nodes of the list by name (the list is consumed, also on error).
PKG_DATA_EXPORT void GetDataObjIntf(IDataBase* db, const QString& objCode, IPtr<IfxDataParams>& params,
                                    TSQLParamList list = {});
// The same, then each flag name is defined.
PKG_DATA_EXPORT void GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& flags,
                                    IPtr<IfxDataParams>& params, TSQLParamList list = {});
// The names/values form pairs by index; values must hold at least as many elements as names.
PKG_DATA_EXPORT void GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& names,
                                    const QList<Variant>& values, IPtr<IfxDataParams>& params);
PKG_DATA_EXPORT IPtr<IfxDataParams> GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& names,
                                                   const QList<Variant>& values);

PKG_DATA_EXPORT bool GetDataHandlerIntf(IfxDataHandler* parent, const QString& code, bool mustExist,
                                        IPtr<IfxDataHandler>& handler);
// Runs on a copy of params; result holds the values after the run.
PKG_DATA_EXPORT bool ExecDataHandler(IDataBase* db, const QString& code, IDump* params, IPtr<IDump>& result);
// Runs on params itself: its values change.
PKG_DATA_EXPORT bool ExecDataHandler(IDataBase* db, const QString& code, IDump* params);
PKG_DATA_EXPORT bool ExecDataHandler(IDataBase* db, const QString& objCode, const QString& actCode, IDump* params);
PKG_DATA_EXPORT bool ExecDataHandler(IDataBase* db, const QString& objCode, TUpdateKind kind, IDump* params);

// The update kind whose word ends a handler code, or that a parameter set's "_uk_" holds.
PKG_DATA_EXPORT bool GetHandlerUK(const QString& code, TUpdateKind& kind);
PKG_DATA_EXPORT TUpdateKind GetHandlerUK(const QString& code);
PKG_DATA_EXPORT bool GetHandlerUK(IDump* params, TUpdateKind& kind);
PKG_DATA_EXPORT TUpdateKind GetHandlerUK(IDump* params);
// "BEFORE_INSERT", "AFTER_DELETE" ...
PKG_DATA_EXPORT QString UKEventName(TUpdateKind kind, bool after);

PKG_DATA_EXPORT void RegisterDataHandlerProc(const QString& code, TfxDataHandlerProc proc);
PKG_DATA_EXPORT void RegisterDataNotification(IfxDataNotify* listener);
PKG_DATA_EXPORT void UnregisterDataNotification(IfxDataNotify* listener);
// Tells the listeners about a change of a document; no handler runs.
PKG_DATA_EXPORT void RunDocDataNotification(const Variant& id, TUpdateKind kind, int phase);

class PKG_DATA_EXPORT TfxProviderPr {
public:
    // The "sql" value of the provider description with that identity in the application data.
    static QString GetSQL(const QString& providerID);
};
