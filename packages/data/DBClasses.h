#pragma once
// The process-wide database session: the installed driver, the open connections by name, the default connection, the
// configuration hook and the registry of object factories. A connection (TDataBaseIntf) is a thin layer over the
// driver's connection that adds its parameters, transaction subscribers, generators and object creation by GUID.
#include "DBIntf.h"
#include "SysClasses.h"

#include <QMutex>

class TDBSessionIntf;

class PKG_DATA_EXPORT TDataBaseIntf : public Implements<TfxInterfacedObject, IDataBase> {
public:
    TDataBaseIntf(TDBSessionIntf* session, const QString& name, IDump* params);
    ~TDataBaseIntf() override;

    HRESULT QueryInterface(const GUID& iid, void** obj) override;

    void Connect() override;
    void Disconnect() override;
    void Reconnect() override;
    int ExecSQL(const TSQLText& sql, IDump* params) override;
    void ExecProc(const QString& name, TParams* params, bool useDefault) override;
    int StartTransaction(int id) override;
    void Commit(int id) override;
    void Rollback(int id) override;
    bool InTransaction() override;
    IPtr<IQuery> OpenQuery(const TSQLText& sql, bool open) override;
    IPtr<IQuery> OpenQueryParams(const TSQLText& sql, IDump* params) override;
    IPtr<IProviderInfo> GetProvider() override;

    QString get_Name() override { return name_; }
    QString get_ConnectStr() override;
    QString get_UserName() override;
    QString get_Password() override;
    Variant GetParam(const QString& name) override;
    void SetParam(const QString& name, const Variant& value) override;
    IPtr<IDataBase> Clone(const QString& name) override;
    IPtr<IDump> GetParams() override;
    bool GetIntf(const GUID& iid, void** obj, bool raiseError) override;
    bool GetIntfEx(const GUID& iid, int instance, void** obj, bool raiseError) override;
    qint64 GenID(const QString& name, int step) override;
    QString GetAdminName() override;
    int Subscribe(IUnknown* subscriber) override;
    void Unsubscribe(IUnknown* subscriber) override;
    IPtr<IfxDBContext> get_Context() override;

    IDump* Params() const { return params_.get(); }
    void SetConnection(IfxDBConnection* connection) { connection_ = connection; }
    IfxDBConnection* Connection() const;

private:
    void notify(int event);

    IPtr<IDBSession> sessionRef_;
    TDBSessionIntf* session_;
    IPtr<IfxDBConnection> connection_;
    QString name_;
    IPtr<IDump> params_;
    std::vector<IPtr<IUnknown>> subscribers_;
    IPtr<IfxDBContext> context_;
};

class PKG_DATA_EXPORT TDBSessionIntf : public Implements<TInterfacedObject, IDBSession> {
public:
    ~TDBSessionIntf() override;

    IPtr<IDataBase> GetDataBase(const QString& name) override;
    IPtr<IDataBase> GetDefaultDataBase() override;
    void SetDriver(const TDBDriverCreateProc& createProc) override;
    void SetConfigProc(const TDBConfigProc& configProc) override;
    void RegisterIntf(const GUID& iid, const TDBIntfCreateProc& createProc, int instance, int mode) override;
    IPtr<IfxDBDriver> GetDriver() override;
    IPtr<IDBConfig> GetConfig() override;
    IPtr<IDataBase> Connect(const QString& name, IDump* params, bool asDefault) override;
    IPtr<IDataBase> ConnectEx(const QString& name, const QString& connectStr, const QString& userName,
                              const QString& password, bool asDefault) override;
    IPtr<IDataBase> ConnectFromEnv() override;
    void CreateDatabase(IDump* params) override;
    void CreateDatabaseEx(const QString& connectStr, const QString& userName, const QString& password) override;
    void DropDatabase(IDump* params) override;
    bool DatabaseExists(IDump* params) override;

    // The factory list: entries in registration order; the first match of IID and instance wins.
    struct TDBIntfEntry {
        GUID IID;
        TDBIntfCreateProc CreateProc;
        int Mode;
        int Instance;
    };
    const TDBIntfEntry* FindIntf(const GUID& iid, int instance) const;
    void RemoveDataBase(TDataBaseIntf* db);

private:
    TDataBaseIntf* default_ = nullptr;  // not counted: a connection leaves this place as it goes
    QMutex listLock_;
    std::vector<TDataBaseIntf*> list_;
    IPtr<IfxDBDriver> driver_;
    TDBConfigProc configProc_;
    std::vector<TDBIntfEntry> factories_;
};

PKG_DATA_EXPORT IPtr<IDBSession> DBSession();

// The Firebird connection string: "host:path" (protocol I: "host@path", N: "\\host\path"), the bare path without host.
PKG_DATA_EXPORT QString IBConnectStr(const QString& host, const QString& path, const QString& protocol);
PKG_DATA_EXPORT QString IBConnectStr(IDump* params);
PKG_DATA_EXPORT QString IBConnectStr(IDBConfig* config, const QString& alias);
PKG_DATA_EXPORT bool IsDBA(IDataBase* db, const QString& userName);
// The connection for an ODBC consumer (the report engine); it carries the password, so it is handed over, never shown.
PKG_DATA_EXPORT QString ODBC_IBConnectStr(IDataBase* db);

// Hooks of the client queries: before a data set opens (the relation library expands its macros) and when its fields
// are created (field annotations become fields). Empty until the units that fill them load.
using TDataSetProc = std::function<void(TDataSet* dataSet)>;
PKG_DATA_EXPORT extern TDataSetProc DataSet_BeforeOpenProc;
PKG_DATA_EXPORT extern TDataSetProc DataSet_CreateFieldsProc;

// Called before long SQL operations (the host shows its wait cursor).
using TSQLWaitProc = void (*)();
PKG_DATA_EXPORT extern TSQLWaitProc SQLWaitProc;
PKG_DATA_EXPORT void ShowSQLWait();
