#pragma once
// The client's database driver "IBX" over the Firebird client library: the driver, a connection with its
// transactions kept by identity, forward-only query cursors and the SQL-wait cursor. The data access layer reaches
// it only through the session's driver and the IDataBase that wraps each connection.
#include "DBClasses.h"
#include "IBDatabase.h"

#include <QHash>

#include <functional>
#include <memory>

struct CLIENT_HOST_EXPORT IfxFbAttachment : IUnknown {
    FX_INTERFACE(IUnknown, "{637FE3AE-9EA8-4A9C-85E7-010407BBEE00}")
    virtual TFbAttachment* Database() = 0;
};

struct CLIENT_HOST_EXPORT IfxDBTransaction : IUnknown {
    FX_INTERFACE(IUnknown, "{F89BDFF5-94F7-4291-853E-989101DEDF55}")
    virtual TFbTransaction* Transaction() = 0;
    virtual int get_ID() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

// Asked when a statement meets a lost connection: true reconnects and repeats the step. Without a hook the question
// goes to a message box when the program has a screen, and is answered No otherwise.
using TReconnectQueryProc = std::function<bool(const QString& question)>;
CLIENT_HOST_EXPORT extern TReconnectQueryProc FReconnectQueryProc;

// Work on a transaction whose attachment was lost and replaced by a reconnect: the server has rolled it back.
class CLIENT_HOST_EXPORT ETransactionLostError : public Exception {
public:
    using Exception::Exception;
    ~ETransactionLostError() override;
};

class CLIENT_HOST_EXPORT TDBDriverIntf : public Implements<TInterfacedObject, IfxDBDriver> {
public:
    QString get_Name() override { return QStringLiteral("IBX"); }
    QString GetAdminName() override { return QStringLiteral("SYSDBA"); }
    IPtr<IfxDBConnection> Connect(IDump* params) override;
    void CreateDatabase(IDump* params) override;
    void DropDatabase(IDump* params) override;
    bool DatabaseExists(IDump* params) override;
    bool TranslateError(const std::exception& e, int& code, QString& text) override;
};

class TTransactionIntf;

class CLIENT_HOST_EXPORT TDatabaseIntf
    : public Implements<TInterfacedObject, IfxFbAttachment, IfxDBConnection, IObjectReference> {
public:
    TDatabaseIntf(IfxDBDriver* driver, IDump* params);
    ~TDatabaseIntf() override;

    TFbAttachment* Database() override { return &db_; }
    TObject* GetInstance() override { return this; }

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

    // The transaction a statement runs in: the last explicit one, else for reading the shared read-only one, else a
    // new automatic one (identity 0) that the caller commits.
    IPtr<IfxDBTransaction> ChooseTransaction(bool read, bool& automatic);
    // Runs a step under the reconnect rule: a lost connection asks the user, and Yes reconnects and repeats it.
    template <class F>
    auto WithReconnect(F step) -> decltype(step());
    // Drops the attachment and makes a new one; the transactions of the old one are marked lost.
    void ReconnectQuietly();
    // With SQL_TRACE=1 in the environment (read at each connect) the monitor also sees attachments and the start and
    // end of transactions, besides the statements it always sees.
    void TraceEvent(const QString& operation, const QString& text);

private:
    TFbStatement* cachedStatement(const TSQLText& sql, bool paramCheck);
    void clearStatements();
    TTransactionIntf* findExplicit(int id, size_t* index);

    TFbAttachment db_;
    IPtr<IfxDBDriver> driver_;
    IPtr<IDump> params_;
    IPtr<IfxDBTransaction> readTransaction_;
    std::vector<IPtr<IfxDBTransaction>> transactions_;  // explicit ones, in the order they were started
    // Prepared statements of ExecSQL by text, without and with parameter names.
    QHash<QString, std::shared_ptr<TFbStatement>> statements_[2];
    // The last one found in each, so that a loop over one text does not hash it on every call.
    struct LastStatement {
        QString sql;
        TFbStatement* statement = nullptr;
    };
    LastStatement lastStatement_[2];
    bool traceAll_ = false;
};

CLIENT_HOST_EXPORT bool IsNetworkError(const QString& message);
// The data-set field type of a column: engine type, scale and sub-type.
CLIENT_HOST_EXPORT TFieldType IBFieldType(short sqlType, short scale, short subType);
// The text of a parameter for traces: values of secret-looking names (passwords, keys) are never shown.
CLIENT_HOST_EXPORT QString TraceParamText(const QString& name, const Variant& value);

template <class F>
auto TDatabaseIntf::WithReconnect(F step) -> decltype(step())
{
    for (;;) {
        try {
            return step();
        } catch (const EFbError& e) {
            if (!IsNetworkError(e.Message()))
                throw;
            const QString question = QStringLiteral(
                "При работе программы произошла ошибка:\r\r%1\r\rПопытаться переподключиться к базе данных ?")
                                         .arg(e.Message());
            bool yes = false;
            if (FReconnectQueryProc)
                yes = FReconnectQueryProc(question);
            if (!yes)
                throw;
            ReconnectQuietly();
        }
    }
}

// The mouse cursor shown while statements run: it stays while they follow each other and goes 50 to 100 ms after
// the last one. Only the main thread touches it.
class CLIENT_HOST_EXPORT TfxSQLWait {
public:
    static void Start();
    static void Stop();
    static bool Showing();
};

// Installs the driver into the session and the wait cursor into the data layer (done when the library loads).
CLIENT_HOST_EXPORT void RegisterClientDriver();
