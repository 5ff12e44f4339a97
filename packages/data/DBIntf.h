#pragma once
// The contracts of the data access layer: drivers and their connections, the database and the session, cursors,
// transaction subscribers, system definitions, configuration, and the small interfaces that hosts register on a
// database. Callers reach a database only through these.
#include "DB.h"
#include "DBClient.h"
#include "Exceptions.h"
#include "KeyIndex.h"
#include "SQLParser.h"
#include "SysIntf.h"
#include "pkg_data_global.h"

#include <functional>

struct IQuery;
struct IProviderInfo;
struct IfxDBConnection;
struct IDBConfig;

// A lock conflict reported by the server: another user holds the row.
class PKG_DATA_EXPORT EDBDeadLockError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    ~EDBDeadLockError() override;
};

struct PKG_DATA_EXPORT IfxDBDriver : IUnknown {
    FX_INTERFACE(IUnknown, "{616053C7-A5E1-49AA-A0E2-C06C379028AC}")
    virtual QString get_Name() = 0;
    virtual QString GetAdminName() = 0;
    // Params: CONNECTSTR, UID, PWD (CONNECTSTR built from PROTOCOL, HOST, DATABASE when absent).
    virtual IPtr<IfxDBConnection> Connect(IDump* params) = 0;
    virtual void CreateDatabase(IDump* params) = 0;
    virtual void DropDatabase(IDump* params) = 0;
    virtual bool DatabaseExists(IDump* params) = 0;
    // 0 = not classified (false), -1 login refused, -2 unknown table, -3 unique key, -4 foreign key, -5 check.
    virtual bool TranslateError(const std::exception& e, int& code, QString& text) = 0;
};

struct PKG_DATA_EXPORT IfxDBConnection : IUnknown {
    FX_INTERFACE(IUnknown, "{43245C4E-D6B8-407C-B335-E44FBE542569}")
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void Reconnect() = 0;
    // One statement with the named parameters of the dump; the number of rows affected. Without an active
    // transaction it runs in a short one of its own. The text comes as read once by the caller (TSQLText): the
    // driver takes its parameter places from it.
    virtual int ExecSQL(const TSQLText& sql, IDump* params) = 0;
    // "execute procedure Name(:in1,:in2...)" with the input parameters of the list, in list order; the results go
    // back into its output parameters. With useDefault and no active transaction it runs in the default one.
    virtual void ExecProc(const QString& name, TParams* params, bool useDefault) = 0;
    virtual int StartTransaction(int id) = 0;
    virtual void Commit(int id) = 0;
    virtual void Rollback(int id) = 0;
    virtual bool InTransaction() = 0;
    // Forward-only queries; without an active transaction they read through the connection's default one.
    virtual IPtr<IQuery> OpenQuery(const TSQLText& sql, bool open) = 0;
    virtual IPtr<IQuery> OpenQueryParams(const TSQLText& sql, IDump* params) = 0;
    // The provider through which a client data set reads rows and applies its changes.
    virtual IPtr<IProviderInfo> GetProvider() = 0;
};

// Named values that live as long as a connection: the key data of the core (keys unique, a duplicate is an error).
struct PKG_DATA_EXPORT IfxDBContext : IUnknown {
    FX_INTERFACE(IUnknown, "{B20FE773-D45C-4B3F-951E-0AA98C4848B9}")
    virtual IPtr<IfxKeyData> get_Data() = 0;
    // True when the store holds the name and its value is an interface that offers iid.
    virtual bool GetIntf(const QString& name, const GUID& iid, void** obj) = 0;
};

struct PKG_DATA_EXPORT IDataBase : IfxDBConnection {
    FX_INTERFACE(IfxDBConnection, "{BBD3A18F-3E32-4039-8DB0-B8FA805454E2}")
    virtual QString get_Name() = 0;
    virtual QString get_ConnectStr() = 0;
    virtual QString get_UserName() = 0;
    virtual QString get_Password() = 0;
    virtual Variant GetParam(const QString& name) = 0;
    virtual void SetParam(const QString& name, const Variant& value) = 0;
    virtual IPtr<IDataBase> Clone(const QString& name) = 0;
    virtual IPtr<IDump> GetParams() = 0;
    virtual bool GetIntf(const GUID& iid, void** obj, bool raiseError) = 0;
    virtual bool GetIntfEx(const GUID& iid, int instance, void** obj, bool raiseError) = 0;
    // The next value of the generator Name + "_ID", advanced by step.
    virtual qint64 GenID(const QString& name, int step) = 0;
    virtual QString GetAdminName() = 0;
    virtual int Subscribe(IUnknown* subscriber) = 0;
    virtual void Unsubscribe(IUnknown* subscriber) = 0;
    // The connection's store of named values, created on first use.
    virtual IPtr<IfxDBContext> get_Context() = 0;

    // Typed helpers over GetIntf/GetIntfEx.
    template <class T>
    IPtr<T> GetIntf(bool raiseError = false)
    {
        void* out = nullptr;
        return GetIntfEx(T::IID, 0, &out, raiseError) ? IPtr<T>::attach(static_cast<T*>(out)) : IPtr<T>();
    }
    template <class T>
    IPtr<T> GetIntfEx(int instance, bool raiseError = false)
    {
        void* out = nullptr;
        return GetIntfEx(T::IID, instance, &out, raiseError) ? IPtr<T>::attach(static_cast<T*>(out)) : IPtr<T>();
    }
};

// Makes a registered object for a database.
using TDBIntfCreateProc = std::function<IPtr<IUnknown>(IDataBase* db)>;
using TDBDriverCreateProc = std::function<IPtr<IfxDBDriver>()>;
using TDBConfigProc = std::function<IPtr<IDBConfig>()>;

struct PKG_DATA_EXPORT IDBSession : IUnknown {
    FX_INTERFACE(IUnknown, "{BBD3A18F-3E32-4039-8DB0-B8FA805454E1}")
    virtual IPtr<IDataBase> GetDataBase(const QString& name) = 0;
    virtual IPtr<IDataBase> GetDefaultDataBase() = 0;
    virtual void SetDriver(const TDBDriverCreateProc& createProc) = 0;
    virtual void SetConfigProc(const TDBConfigProc& configProc) = 0;
    // Mode 1: kept by the database for its life; 2: linked to it while referenced; 3: a new object every time.
    virtual void RegisterIntf(const GUID& iid, const TDBIntfCreateProc& createProc, int instance, int mode) = 0;
    virtual IPtr<IfxDBDriver> GetDriver() = 0;
    virtual IPtr<IDBConfig> GetConfig() = 0;
    virtual IPtr<IDataBase> Connect(const QString& name, IDump* params, bool asDefault) = 0;
    virtual IPtr<IDataBase> ConnectEx(const QString& name, const QString& connectStr, const QString& userName,
                                      const QString& password, bool asDefault) = 0;
    virtual IPtr<IDataBase> ConnectFromEnv() = 0;
    virtual void CreateDatabase(IDump* params) = 0;
    virtual void CreateDatabaseEx(const QString& connectStr, const QString& userName, const QString& password) = 0;
    virtual void DropDatabase(IDump* params) = 0;
    virtual bool DatabaseExists(IDump* params) = 0;
};

// Told after the main transaction (identity 1) ends: 1 committed, 2 rolled back.
struct PKG_DATA_EXPORT IfxDataBaseSubscriber : IUnknown {
    FX_INTERFACE(IUnknown, "{737244E3-08E7-4646-90A4-0C3879A04625}")
    virtual void Notify(int event) = 0;
};

// A forward-only cursor on the current row; field indexes are 0-based.
struct PKG_DATA_EXPORT IfxDataCursor : IUnknown {
    FX_INTERFACE(IUnknown, "{63B9DE93-B046-4A6B-A451-13D2C3301CE4}")
    virtual int get_FieldCount() = 0;
    virtual QString get_FieldName(int index) = 0;
    virtual Variant get_FieldValue(int index) = 0;
    virtual TFieldType get_FieldType(int index) = 0;
    virtual int get_FieldSize(int index) = 0;
    virtual QString get_FieldLabel(int index) = 0;
    virtual QString get_FieldText(int index) = 0;
    virtual int get_FieldWidth(int index) = 0;
    virtual bool get_FieldVisible(int index) = 0;
    virtual int get_FieldAlign(int index) = 0;
    // One field's value, or a variant array for a ";"-separated list of names.
    virtual Variant GetValues(const QString& names) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool Eof() = 0;
    virtual bool BOF() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
};

struct PKG_DATA_EXPORT IQuery : IfxDataCursor {
    FX_INTERFACE(IfxDataCursor, "{3B69F682-56AE-490F-8F63-44F181A73553}")
    virtual QString get_SQL() = 0;
    // The rows of the cursor as a data set, made on first call and owned by the query: it takes rows from the
    // cursor, from the current one on, as it is navigated. Use either the cursor or its data set, not both.
    virtual TDataSet* get_DataSet() = 0;
};

struct PKG_DATA_EXPORT IProviderInfo : IUnknown {
    FX_INTERFACE(IUnknown, "{3B69F682-56AE-490F-8F63-44F181A73554}")
    virtual IPtr<IUnknown> get_AppServer() = 0;
    virtual QString get_ProviderName() = 0;
    // What a client data set takes as its Provider.
    virtual std::shared_ptr<TDataProvider> get_DataProvider() = 0;
};

// The database configuration a host supplies: aliases and backup folders.
struct PKG_DATA_EXPORT IDBConfig : IUnknown {
    FX_INTERFACE(IUnknown, "{2DF430B1-7C61-4663-A7F0-AA0D2BED4BC1}")
    virtual QString get_FileName() = 0;
    virtual QString get_Name() = 0;
    virtual QString GetAliases() = 0;  // one alias a line
    // NAME, HOST, DATABASE, PROTOCOL; true when DATABASE is not empty.
    virtual bool GetAlias(const QString& name, IPtr<IDump>& params) = 0;
    virtual void SetAlias(const QString& name, IDump* params) = 0;
    virtual void DeleteAlias(const QString& name) = 0;
    virtual QStringList GetBackupFolders() = 0;
    virtual void SetBackupFolders(const QStringList& folders) = 0;
};

// The system definitions (settings by dotted key) of a database; a registered object.
struct PKG_DATA_EXPORT IDBDefs : IUnknown {
    FX_INTERFACE(IUnknown, "{E2A50C75-C18E-416A-9F86-2FB03D3B48F6}")
    virtual IPtr<IDump> get_Values() = 0;
    virtual bool GetValue(const QString& key, Variant& value) = 0;
    virtual void SetValue(const QString& key, const QString& typeLetter, const Variant& value) = 0;
    virtual void Reset() = 0;
};

// Record locks of the host; releasing the lock interface unlocks what it locked.
struct PKG_DATA_EXPORT IDBLock : IUnknown {
    FX_INTERFACE(IUnknown, "{617895F7-0C0E-4C33-82ED-23F58A6D5B98}")
    virtual void Lock(const QString& tableName, const Variant& id) = 0;
};
// One lock of the database's list: the object's identity and kind (upper case), and how many holders share it.
struct TDBLockRec {
    int ID = 0;
    QString Code;
    int UseCount = 1;
};
// The locks a database holds; a lock is one row of SYS$LOCKS, shared by its holders in this process.
struct PKG_DATA_EXPORT IDBLockList : IUnknown {
    FX_INTERFACE(IUnknown, "{8D419E64-FD45-450F-8844-268E69D75CC2}")
    virtual std::shared_ptr<TDBLockRec> Lock(const QString& code, int id) = 0;
    // True when the row went (the last holder gave the lock back).
    virtual bool Unlock(const std::shared_ptr<TDBLockRec>& rec) = 0;
    virtual void UnlockAll() = 0;
};

// Named client data sets held for a database.
struct PKG_DATA_EXPORT IDBClientData : IUnknown {
    FX_INTERFACE(IUnknown, "{D94E384F-3CB5-40F3-96B1-D45CFC7B4821}")
    virtual TDataSet* GetDataSet(const QString& name) = 0;
    virtual void Release(const QString& name) = 0;
    virtual void Clear() = 0;
};

// Identities of the component interfaces whose methods belong to the classes that implement them.
struct PKG_DATA_EXPORT IDataSource : IUnknown {
    FX_INTERFACE(IUnknown, "{7F1220B8-7AF4-46FE-A29E-8D053EA67A6B}")
};
struct PKG_DATA_EXPORT IDataSet : IDataSource {
    FX_INTERFACE(IDataSource, "{F8900503-451D-4C71-9472-C3F07D6AD076}")
    virtual void SetDataSet(TDataSet* dataSet, bool flag) = 0;
    virtual TDataSet* get_DataSet() = 0;
};
// A named set of data sources of one database (the host's data objects implement it; the database offers it by
// its identity).
struct PKG_DATA_EXPORT IDataModule : IUnknown {
    FX_INTERFACE(IUnknown, "{E8165DA6-5935-4A9C-85A6-21411575664F}")
    virtual IPtr<IDataBase> get_DataBase() = 0;
    virtual IPtr<IDump> get_Params() = 0;
    virtual int get_DataSourceCount() = 0;
    virtual IPtr<IDataSource> get_DataSource(int index) = 0;
    virtual bool FindDataSource(const QString& name, IPtr<IDataSource>& source) = 0;
    // The module owns what it is given.
    virtual void AddDataSource(IDataSource* source) = 0;
    virtual IPtr<IDataSet> AddDataSet(const QString& name, std::unique_ptr<TDataSet> dataSet) = 0;
    virtual void CloseDataSources() = 0;
};
// A list of bookmark strings handed to code that acts on a selection of rows.
struct PKG_DATA_EXPORT IBookmarkList : IUnknown {
    FX_INTERFACE(IUnknown, "{F3D31B9F-0A8E-48A7-BA5F-0DBA17C5666E}")
    virtual int GetCount() = 0;
    virtual QByteArray GetItem(int index) = 0;
    virtual int IndexOf(const QByteArray& bookmark) = 0;
    virtual int Add(const QByteArray& bookmark) = 0;
    virtual void Remove(const QByteArray& bookmark) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
};
struct PKG_DATA_EXPORT IDBServices : IUnknown {
    FX_INTERFACE(IUnknown, "{C5C2AE23-B27D-41F9-A336-BC014EE44FF8}")
};
struct PKG_DATA_EXPORT IDBMetaData : IUnknown {
    FX_INTERFACE(IUnknown, "{26F6E85B-F055-4EE8-8A16-15E4252DBC12}")
};

// The before-open hook of client queries: the SQL may be changed, the parameters are those of the open.
using TfxInitSQLEvent = std::function<void(QObject* sender, QString& sql, IDump* params)>;

// System definitions.
PKG_DATA_EXPORT IPtr<IDBDefs> GetDBDefsIntf(IDataBase* db);
PKG_DATA_EXPORT bool GetDBDef(IDataBase* db, const QString& key, Variant& value);
PKG_DATA_EXPORT bool GetDBDef(IDataBase* db, const QString& key, int& value);
PKG_DATA_EXPORT Variant DBDef(IDataBase* db, const QString& key, const Variant& defaultValue);
PKG_DATA_EXPORT bool DBDef(IDataBase* db, const QString& key);

PKG_DATA_EXPORT IPtr<IDBLock> GetDBLockIntf(IDataBase* db);
PKG_DATA_EXPORT IPtr<IDBClientData> GetDBClientDataIntf(IDataBase* db);
PKG_DATA_EXPORT TDataSet* GetDBClientDS(IDataBase* db, const QString& name);
PKG_DATA_EXPORT IPtr<IDataSet> GetDataSetIntf(IDataBase* db, TDataSet* dataSet, bool flag = false);

// The data-cache hook a host sets: a data set for a database and a name.
using TGetDataCacheProc = std::function<IPtr<IDataSet>(IDataBase* db, const QString& name)>;
PKG_DATA_EXPORT extern TGetDataCacheProc FGetDataCacheIntf;
PKG_DATA_EXPORT IPtr<IDataSet> GetDataCacheIntf(IDataBase* db, const QString& name);
