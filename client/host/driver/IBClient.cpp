#include "IBClient.h"

#include "SysServ.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

ETransactionLostError::~ETransactionLostError() = default;

namespace {

const QString STransactionActive = QStringLiteral("Транзакция (ID = %1) уже включена.");
const QString SNoTransaction = QStringLiteral("У базы данных нет активной транзакции (ID = %1).");
const QString STransactionLost = QStringLiteral(
    "Соединение с базой данных было потеряно и восстановлено; незавершенная транзакция (ID = %1) отменена.");
const QString SParamNotFound = QStringLiteral("Param \"%1\" not found");
const QString SNotSupported = QStringLiteral("Not supported");
const QString SNoField = QStringLiteral("Нет поля с именем \"%1\"");
const QStringList ReadParams = {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")};
const QStringList WriteParams = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                 QStringLiteral("nowait")};
constexpr int StatementCacheLimit = 64;

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool hasScreen()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

// The hourglass while a connection is made, put back whatever happens.
struct TBusyCursor {
    bool shown = false;
    TBusyCursor()
    {
        if (onMainThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            shown = true;
        }
    }
    ~TBusyCursor()
    {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
    }
};

QString dumpText(IDump* dump, const QString& name)
{
    if (!dump)
        return {};
    const int index = dump->IndexOf(name);
    return index < 0 ? QString() : VarToStr(dump->get_Value(index));
}

QString connectString(IDump* params)
{
    QString connect = dumpText(params, QStringLiteral("CONNECTSTR"));
    if (connect.isEmpty()) {
        connect = IBConnectStr(params);
        params->set_ByName(QStringLiteral("CONNECTSTR"), connect);
    }
    return connect;
}

// Attach options of a description: the user and password go only to the engine, never into texts.
QStringList attachParams(IDump* params)
{
    QStringList lines;
    const QString user = dumpText(params, QStringLiteral("UID"));
    const QString password = dumpText(params, QStringLiteral("PWD"));
    if (!user.isEmpty())
        lines << QStringLiteral("user_name=") + user;
    if (!password.isEmpty())
        lines << QStringLiteral("password=") + password;
    // Columns are stored in WIN1251; the engine converts to and from UTF-8 for this connection.
    lines << QStringLiteral("lc_ctype=UTF8") << QStringLiteral("verify");
    return lines;
}

void raiseLockConflict(const EFbError& e)
{
    // The engine reports a row another transaction holds as a lock conflict, or as a deadlock with an update conflict.
    if (e.HasGDSCode(isc_code_lock_conflict) || e.HasGDSCode(isc_code_update_conflict) ||
        e.IBErrorCode() == isc_code_deadlock)
        throw EDBDeadLockError(e.Message());
}

// Parameters of a dump as the trace shows them, one a line.
QString dumpTraceText(IDump* dump)
{
    QStringList lines;
    if (dump)
        for (int i = 0; i < dump->get_Count(); ++i)
            lines << TraceParamText(dump->get_Name(i), dump->get_Value(i));
    return lines.join(u'\r');
}

}  // namespace

TReconnectQueryProc FReconnectQueryProc = [](const QString& question) {
    if (!hasScreen() || !onMainThread())
        return false;
    return QMessageBox::question(nullptr, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
};

TFieldType IBFieldType(short sqlType, short scale, short subType)
{
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return ftString;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // NUMERIC and DECIMAL: exact, a currency up to four decimals, else a decimal
        if (scale)
            return scale >= -4 ? ftBCD : ftFMTBcd;
        return sqlType == SQL_SHORT ? ftSmallint : (sqlType == SQL_LONG ? ftInteger : ftLargeint);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ftFloat;
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_TYPE_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
        return ftTime;
    case SQL_BOOLEAN:
        return ftBoolean;
    case SQL_BLOB:
        return subType == 1 ? ftMemo : ftBlob;
    default:
        return ftUnknown;
    }
}

bool IsNetworkError(const QString& message)
{
    return message.contains(QLatin1String("network request"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive);
}

QString TraceParamText(const QString& name, const Variant& value)
{
    static const QRegularExpression secret(QStringLiteral("PWD|PASS|SECRET|TOKEN|KEY$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text;
    if (secret.match(name).hasMatch())
        text = QStringLiteral("***");
    else if (value.IsNull() || value.IsEmpty())
        text = QStringLiteral("NULL");
    else {
        try {
            text = VarToStr(value);
        } catch (const Exception&) {
            text = QStringLiteral("ERR!!!");
        }
    }
    return name + QStringLiteral(" = ") + text;
}

// -------------------------------------------------------------------------------------------------------------------
// TTransactionIntf

class TTransactionIntf : public Implements<TInterfacedObject, IfxDBTransaction> {
public:
    TTransactionIntf(TDatabaseIntf* owner, bool readOnly, int id)
        : owner_(owner), readOnly_(readOnly), tr_(owner->Database(), readOnly ? ReadParams : WriteParams), id_(id)
    {
        owner_->WithReconnect([this] {
            tr_.StartTransaction();
            return 0;
        });
    }
    ~TTransactionIntf() override
    {
        if (!tr_.InTransaction() || tr_.Stale())
            return;
        try {
            // An explicit transaction that nobody ended was interrupted: its work goes back, never half forward.
            if (id_ != 0 && !readOnly_)
                tr_.Rollback();
            else
                tr_.Commit();
        } catch (const Exception&) {
        }
    }

    TFbTransaction* Transaction() override { return &tr_; }
    int get_ID() override { return id_; }
    void Commit() override
    {
        checkLost();
        owner_->WithReconnect([this] {
            checkLost();
            tr_.Commit();
            return 0;
        });
    }
    void Rollback() override
    {
        if (Lost())
            return;  // the server already rolled it back
        owner_->WithReconnect([this] {
            if (!Lost())
                tr_.Rollback();
            return 0;
        });
    }
    bool Lost() const { return tr_.Stale(); }
    void checkLost() const
    {
        if (Lost())
            throw ETransactionLostError(STransactionLost.arg(id_));
    }

private:
    TDatabaseIntf* owner_;
    bool readOnly_;
    TFbTransaction tr_;
    int id_;
};

// -------------------------------------------------------------------------------------------------------------------
// TQueryIntf

namespace {

Variant procInputValue(const TParam& p);

class TQueryIntf : public Implements<TInterfacedObject, IQuery> {
public:
    TQueryIntf(TDatabaseIntf* connection, const TSQLText& sql)
        : connectionRef_(static_cast<IfxDBConnection*>(connection)), connection_(connection),
          sql_(connection->Database(), nullptr)
    {
        sql_.SetSQL(sql, true);
    }
    ~TQueryIntf() override
    {
        dataSet_.reset();
        close();
    }

    void open(IDump* params)
    {
        run(
            [&] {
                if (params)
                    for (int i = 0; i < params->get_Count(); ++i) {
                        const int index = sql_.ParamIndex(params->get_Name(i));
                        if (index >= 0)
                            sql_.SetParam(index, params->get_Value(i));
                    }
            },
            [&] { return dumpTraceText(params); });
    }

    // Parameters of a client data set: each value as its declared data type asks.
    void open(const TParams& params)
    {
        run(
            [&] {
                for (const TParam& p : params) {
                    const int index = sql_.ParamIndex(p.Name);
                    if (index < 0)
                        continue;
                    const Variant value = p.DataType == ftUnknown ? p.Value() : procInputValue(p);
                    if (value.IsNull())
                        sql_.SetParamNull(index);
                    else
                        sql_.SetParam(index, value);
                }
            },
            [&] {
                QStringList lines;
                for (const TParam& p : params)
                    lines << TraceParamText(p.Name, p.Value());
                return lines.join(u'\r');
            });
    }

    template <class Bind, class TraceText>
    void run(Bind bind, TraceText traceText)
    {
        connection_->WithReconnect([&] {
            close();
            bool automatic = false;
            transaction_ = connection_->ChooseTransaction(true, automatic);
            sql_.SetTransaction(transaction_->Transaction());
            int traceID = 0;
            const bool tracing = TfxSysMonitor::Active();
            try {
                sql_.Prepare();
                bind();
                if (tracing)
                    TfxSysMonitor::TraceStart(QStringLiteral("sql"), QStringLiteral("open"), sql_.SQL(),
                                              traceText(), traceID);
                ShowSQLWait();
                sql_.ExecQuery();
                bof_ = true;
                hasRow_ = sql_.Next();
                if (tracing) {
                    QString plan;
                    try {
                        plan = sql_.Plan();
                    } catch (const Exception&) {
                        plan = QStringLiteral("SQL plan retrieve error");
                    }
                    TfxSysMonitor::TraceEnd(traceID, plan);
                }
            } catch (const EFbError& e) {
                if (tracing && traceID)
                    TfxSysMonitor::TraceEnd(traceID, QStringLiteral("error: ") + e.Message());
                close();
                raiseLockConflict(e);
                throw;
            }
            return 0;
        });
    }

    void close()
    {
        try {
            sql_.Close();
        } catch (const Exception&) {
        }
        hasRow_ = false;
        transaction_.reset();
    }

    int get_FieldCount() override { return sql_.FieldCount(); }
    QString get_FieldName(int index) override { return sql_.FieldName(index); }
    Variant get_FieldValue(int index) override { return hasRow_ ? sql_.FieldValue(index) : Variant(Null); }
    TFieldType get_FieldType(int index) override
    {
        return IBFieldType(sql_.FieldSQLType(index), sql_.FieldScale(index), sql_.FieldSubType(index));
    }
    // The size a data-set field needs: characters for texts (UTF-8 takes up to four bytes each), the decimals of a
    // NUMERIC or DECIMAL, bytes otherwise.
    int FieldDefSize(int index)
    {
        const short type = sql_.FieldSQLType(index);
        if (const int decimals = NumericDecimals(index))
            return decimals;
        if (type != SQL_TEXT && type != SQL_VARYING)
            return 0;
        const int bytes = sql_.FieldLength(index);
        return (sql_.FieldSubType(index) & 0xFF) == 4 ? std::max(1, bytes / 4) : bytes;
    }
    // The decimals of a NUMERIC or DECIMAL (0 for any other column).
    int NumericDecimals(int index)
    {
        const short type = sql_.FieldSQLType(index);
        return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 ? -std::min<int>(sql_.FieldScale(index), 0) : 0;
    }
    // A NUMERIC or DECIMAL gives its decimals (what its data-set field keeps), any other column its length in bytes.
    int get_FieldSize(int index) override
    {
        const int decimals = NumericDecimals(index);
        return decimals ? decimals : sql_.FieldLength(index);
    }
    QString get_FieldLabel(int index) override { return sql_.FieldName(index); }
    QString get_FieldText(int index) override { return VarToStr(get_FieldValue(index)); }
    int get_FieldWidth(int index) override { return sql_.FieldLength(index); }
    bool get_FieldVisible(int) override { return true; }
    int get_FieldAlign(int index) override
    {
        switch (sql_.FieldSQLType(index)) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return 1;  // right
        default:
            return 0;  // left
        }
    }
    Variant GetValues(const QString& names) override
    {
        const QStringList list = names.split(u';', Qt::SkipEmptyParts);
        auto byName = [&](const QString& name) {
            for (int i = 0; i < sql_.FieldCount(); ++i)
                if (SameName(sql_.FieldName(i), name.trimmed()))
                    return get_FieldValue(i);
            DIE(SNoField.arg(name.trimmed()));
        };
        if (list.size() == 1)
            return byName(list.front());
        Variant result = Variant::Array(0, int(list.size()) - 1);
        for (int i = 0; i < list.size(); ++i)
            result[i] = byName(list[i]);
        return result;
    }
    bool IsEmpty() override { return bof_ && !hasRow_; }
    bool Eof() override { return !hasRow_ || sql_.Eof(); }
    bool BOF() override { return bof_; }
    void First() override
    {
        if (!bof_)
            DIE(SNotSupported);
    }
    void Last() override
    {
        if (!hasRow_)
            return;
        bof_ = false;
        // The row buffers keep the last row fetched.
        while (sql_.Next()) {
        }
    }
    void Next() override
    {
        if (!hasRow_ || sql_.Eof())
            return;
        bof_ = false;
        if (!sql_.Next())
            return;  // at the end the current row stays the last one and Eof turns true
    }
    void Prior() override { DIE(SNotSupported); }
    QString get_SQL() override { return sql_.SQL(); }
    TDataSet* get_DataSet() override;

private:
    std::unique_ptr<TClientDataSet> dataSet_;
    IPtr<IfxDBConnection> connectionRef_;
    TDatabaseIntf* connection_;
    TFbStatement sql_;
    IPtr<IfxDBTransaction> transaction_;
    bool bof_ = true;
    bool hasRow_ = false;
};

}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TDatabaseIntf

TDatabaseIntf::TDatabaseIntf(IfxDBDriver* driver, IDump* params) : driver_(driver), params_(params)
{
    Connect();
}

TDatabaseIntf::~TDatabaseIntf()
{
    readTransaction_.reset();
    // Explicit transactions still open here were interrupted: each rolls back as it goes.
    while (!transactions_.empty())
        transactions_.pop_back();
    clearStatements();
    try {
        db_.Disconnect(true);
    } catch (const Exception&) {
    }
}

void TDatabaseIntf::Connect()
{
    if (db_.Connected())
        return;
    db_.DatabaseName = connectString(params_.get());
    db_.Params = attachParams(params_.get());
    traceAll_ = qgetenv("SQL_TRACE") == "1";
    {
        TBusyCursor busy;
        db_.Connect();
    }
    const qint64 attachment = db_.AttachmentID();
    if (attachment > 0)
        params_->set_ByName(QStringLiteral("ATTACH_ID"), attachment);
    TraceEvent(QStringLiteral("connect"), db_.DatabaseName);
}

void TDatabaseIntf::TraceEvent(const QString& operation, const QString& text)
{
    if (!traceAll_ || !TfxSysMonitor::Active())
        return;
    int traceID = 0;
    TfxSysMonitor::TraceStart(QStringLiteral("sql"), operation, text, QString(), traceID);
    TfxSysMonitor::TraceEnd(traceID, QString());
}

void TDatabaseIntf::Disconnect()
{
    readTransaction_.reset();
    transactions_.clear();
    clearStatements();
    db_.Disconnect();
}

void TDatabaseIntf::Reconnect()
{
    Disconnect();
    Connect();
}

void TDatabaseIntf::ReconnectQuietly()
{
    clearStatements();
    readTransaction_.reset();
    try {
        db_.Disconnect(true);
    } catch (const Exception&) {
    }
    try {
        db_.Connect();
    } catch (const Exception&) {
    }
}

IPtr<IfxDBTransaction> TDatabaseIntf::ChooseTransaction(bool read, bool& automatic)
{
    automatic = false;
    if (!transactions_.empty()) {
        IPtr<IfxDBTransaction> last = transactions_.back();
        static_cast<TTransactionIntf*>(last.get())->checkLost();
        return last;
    }
    if (read) {
        if (readTransaction_ && static_cast<TTransactionIntf*>(readTransaction_.get())->Lost())
            readTransaction_.reset();
        if (!readTransaction_)
            readTransaction_ = make_intf<TTransactionIntf, IfxDBTransaction>(this, true, 0);
        return readTransaction_;
    }
    automatic = true;
    return make_intf<TTransactionIntf, IfxDBTransaction>(this, false, 0);
}

TFbStatement* TDatabaseIntf::cachedStatement(const TSQLText& text, bool paramCheck)
{
    const QString& sql = text.Text();
    LastStatement& last = lastStatement_[paramCheck ? 1 : 0];
    if (last.statement && last.sql == sql)
        return last.statement;
    auto& cache = statements_[paramCheck ? 1 : 0];
    auto it = cache.constFind(sql);
    if (it == cache.cend()) {
        if (cache.size() >= StatementCacheLimit)
            cache.clear();
        auto statement = std::make_shared<TFbStatement>(&db_, nullptr);
        statement->SetSQL(text, paramCheck);
        it = cache.insert(sql, std::move(statement));
    }
    last.sql = it.key();
    last.statement = it.value().get();
    return last.statement;
}

void TDatabaseIntf::clearStatements()
{
    for (LastStatement& last : lastStatement_)
        last = LastStatement();
    statements_[0].clear();
    statements_[1].clear();
}

int TDatabaseIntf::ExecSQL(const TSQLText& sql, IDump* params)
{
    return WithReconnect([&]() -> int {
        bool automatic = false;
        IPtr<IfxDBTransaction> transaction = ChooseTransaction(false, automatic);
        const bool paramCheck = params && params->get_Count() > 0;
        TFbStatement* statement = cachedStatement(sql, paramCheck);
        std::shared_ptr<TFbStatement> keep;  // holds the statement once the cache lets it go
        statement->SetTransaction(transaction->Transaction());
        int traceID = 0;
        const bool tracing = TfxSysMonitor::Active();
        if (tracing)
            TfxSysMonitor::TraceStart(QStringLiteral("sql"), QStringLiteral("exec"), sql, dumpTraceText(params),
                                      traceID);
        try {
            if (!statement->Prepared() || statement->Stale())
                statement->Prepare();
            if (statement->SQLType() == TFbStatementKind::DDL) {
                // Prepared statements pin the objects they use; a change of metadata must not meet them.
                keep = statements_[paramCheck ? 1 : 0].value(sql);
                clearStatements();
            }
            if (paramCheck)
                for (int i = 0; i < statement->ParamCount(); ++i) {
                    // Callers usually list the values in the order of the text: try that place first.
                    const QString& name = statement->ParamName(i);
                    const int index = i < params->get_Count() && params->get_Name(i) == name ? i : params->IndexOf(name);
                    if (index < 0)
                        DIE(SParamNotFound.arg(statement->ParamName(i)));
                    const Variant value = params->get_Value(index);
                    if (value.IsNull())
                        statement->SetParamNull(i);
                    else
                        statement->SetParam(i, value);
                }
            statement->ExecQuery();
            const int rows = statement->SingleRowInsert() ? 1 : int(statement->RowsAffected());
            if (statement->Open())
                statement->Close();
            if (automatic)
                transaction->Commit();
            if (tracing)
                TfxSysMonitor::TraceEnd(traceID, QStringLiteral("rows affected: %1").arg(rows));
            return rows;
        } catch (const Exception& e) {
            if (tracing)
                TfxSysMonitor::TraceEnd(traceID, QStringLiteral("error: ") + e.Message());
            try {
                if (statement->Open())
                    statement->Close();
            } catch (const Exception&) {
            }
            if (automatic) {
                try {
                    transaction->Commit();  // the failed statement left nothing behind
                } catch (const Exception&) {
                }
            }
            if (const auto* ib = dynamic_cast<const EFbError*>(&e))
                raiseLockConflict(*ib);
            throw;
        }
    });
}

TTransactionIntf* TDatabaseIntf::findExplicit(int id, size_t* index)
{
    for (size_t i = 0; i < transactions_.size(); ++i)
        if (transactions_[i]->get_ID() == id) {
            if (index)
                *index = i;
            return static_cast<TTransactionIntf*>(transactions_[i].get());
        }
    return nullptr;
}

int TDatabaseIntf::StartTransaction(int id)
{
    if (id < 1) {
        id = -1;
        for (const auto& t : transactions_)
            id = std::min(id, t->get_ID() - 1);
    }
    if (findExplicit(id, nullptr))
        DIE(STransactionActive.arg(id));
    transactions_.push_back(make_intf<TTransactionIntf, IfxDBTransaction>(this, false, id));
    TraceEvent(QStringLiteral("start"), QStringLiteral("ID = %1").arg(id));
    return id;
}

void TDatabaseIntf::Commit(int id)
{
    size_t index = 0;
    TTransactionIntf* transaction = findExplicit(id, &index);
    if (!transaction)
        DIE(SNoTransaction.arg(id));
    if (transaction->Lost()) {
        transactions_.erase(transactions_.begin() + qsizetype(index));
        throw ETransactionLostError(STransactionLost.arg(id));
    }
    try {
        transaction->Commit();  // a failed commit keeps the transaction in the list
    } catch (const ETransactionLostError&) {
        findExplicit(id, &index);
        transactions_.erase(transactions_.begin() + qsizetype(index));
        throw;
    }
    findExplicit(id, &index);
    transactions_.erase(transactions_.begin() + qsizetype(index));
    TraceEvent(QStringLiteral("commit"), QStringLiteral("ID = %1").arg(id));
}

void TDatabaseIntf::Rollback(int id)
{
    size_t index = 0;
    TTransactionIntf* transaction = findExplicit(id, &index);
    if (!transaction)
        DIE(SNoTransaction.arg(id));
    transaction->Rollback();
    findExplicit(id, &index);
    transactions_.erase(transactions_.begin() + qsizetype(index));
    TraceEvent(QStringLiteral("rollback"), QStringLiteral("ID = %1").arg(id));
}

bool TDatabaseIntf::InTransaction()
{
    return !transactions_.empty();
}

IPtr<IQuery> TDatabaseIntf::OpenQuery(const TSQLText& sql, bool open)
{
    auto* query = new TQueryIntf(this, sql);
    IPtr<IQuery> result(query);
    if (open)
        query->open(nullptr);
    return result;
}

IPtr<IQuery> TDatabaseIntf::OpenQueryParams(const TSQLText& sql, IDump* params)
{
    auto* query = new TQueryIntf(this, sql);
    IPtr<IQuery> result(query);
    query->open(params);
    return result;
}

namespace {

bool isInput(const TParam& p)
{
    return p.ParamType == ptInput || p.ParamType == ptInputOutput || p.ParamType == ptUnknown;
}

bool isOutput(const TParam& p)
{
    return p.ParamType == ptOutput || p.ParamType == ptInputOutput || p.ParamType == ptResult;
}

// A procedure's input as its declared data type asks.
Variant procInputValue(const TParam& p)
{
    if (p.IsNull())
        return Null;
    const Variant& v = p.Value();
    switch (p.DataType) {
    case ftString:
    case ftMemo:
    case ftBlob:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftWideMemo:
        return v.ToString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
        return v.ToInt();
    case ftBoolean:
        return v.ToBool() ? 1 : 0;
    case ftFloat:
    case ftCurrency:
        return v.ToDouble();
    case ftBCD:
        return v.ToCurrency();
    case ftFMTBcd:
        return v.ToDecimal();
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return v.ToDateTime();
    case ftLargeint:
        return v.ToInt64();
    default:
        throw EFbClientError(0, QStringLiteral("Feature is not supported: parameter \"%1\" of type %2")
                                    .arg(p.Name, FieldTypeName(p.DataType)));
    }
}

QString procTraceText(const TParams& params)
{
    QStringList lines;
    for (const TParam& p : params) {
        QString text;
        if (p.DataType == ftBlob || p.DataType == ftMemo || p.DataType == ftWideMemo)
            text = p.Name + QStringLiteral(" = BLOB");
        else if (p.IsNull())
            text = p.Name + QStringLiteral(" = NULL");
        else
            text = TraceParamText(p.Name, p.Value());
        lines << text;
    }
    return lines.join(u'\r');
}

}  // namespace

void TDatabaseIntf::ExecProc(const QString& name, TParams* params, bool useDefault)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw EFbClientError(0, QStringLiteral("Invalid procedure name \"%1\"").arg(name));
    QStringList inputs;
    if (params)
        for (const TParam& p : *params)
            if (isInput(p))
                inputs << u':' + p.Name;
    QString sql = QStringLiteral("execute procedure ") + name;
    if (!inputs.isEmpty())
        sql += u'(' + inputs.join(u',') + u')';
    WithReconnect([&] {
        bool automatic = false;
        IPtr<IfxDBTransaction> transaction = ChooseTransaction(useDefault, automatic);
        TFbStatement statement(&db_, transaction->Transaction());
        statement.SetSQL(sql, true);
        int traceID = 0;
        const bool tracing = TfxSysMonitor::Active();
        if (tracing)
            TfxSysMonitor::TraceStart(QStringLiteral("sql"), QStringLiteral("exec"), sql, QString(), traceID);
        try {
            statement.Prepare();
            if (params)
                for (const TParam& p : *params) {
                    if (!isInput(p))
                        continue;
                    if (!p.Bound && p.IsNull())
                        throw EFbClientError(0, QStringLiteral("Required parameter \"%1\" has no value").arg(p.Name));
                    const int index = statement.ParamIndex(p.Name);
                    const Variant value = procInputValue(p);
                    if (value.IsNull())
                        statement.SetParamNull(index);
                    else
                        statement.SetParam(index, value);
                }
            statement.ExecQuery();
            if (params) {
                int field = 0;
                for (TParam& p : *params)
                    if (isOutput(p) && field < statement.FieldCount())
                        p.SetValue(statement.FieldValue(field++));
            }
            if (automatic)
                transaction->Commit();
            if (tracing)
                TfxSysMonitor::TraceEnd(traceID, params ? procTraceText(*params) : QString());
        } catch (const Exception& e) {
            if (tracing)
                TfxSysMonitor::TraceEnd(traceID, QStringLiteral("error: ") + e.Message());
            if (automatic) {
                try {
                    transaction->Commit();
                } catch (const Exception&) {
                }
            }
            if (const auto* ib = dynamic_cast<const EFbError*>(&e))
                raiseLockConflict(*ib);
            throw;
        }
        return 0;
    });
}

// -------------------------------------------------------------------------------------------------------------------
// The provider of client data sets

namespace {

class TIBRowCursor : public TRowCursor {
public:
    // ref keeps the query alive; the query's own data set passes none (the query owns it).
    TIBRowCursor(IPtr<IQuery> ref, TQueryIntf* query) : ref_(std::move(ref)), query_(query) {}
    void GetFieldDefs(TFieldDefs& defs) override
    {
        defs.Clear();
        // No field is required or read-only here: the client data set edits computed columns too, and its own
        // update SQL decides what is written.
        for (int i = 0; i < query_->get_FieldCount(); ++i)
            defs.Add(query_->get_FieldName(i), query_->get_FieldType(i), query_->FieldDefSize(i));
    }
    bool Fetch(std::vector<Variant>& row) override
    {
        if (query_->Eof())
            return false;
        const int count = query_->get_FieldCount();
        row.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            row[size_t(i)] = query_->get_FieldValue(i);
        query_->Next();
        return true;
    }

private:
    IPtr<IQuery> ref_;
    TQueryIntf* query_;
};

// Reads through the connection's queries. It writes nothing: the database layer above the driver generates the
// statements that write a client data set's changes and runs them through ExecSQL.
class TIBDataProvider : public TDataProvider {
public:
    explicit TIBDataProvider(TDatabaseIntf* connection)
        : ref_(static_cast<IfxDBConnection*>(connection)), connection_(connection)
    {
    }

    std::unique_ptr<TRowCursor> Open(const QString& commandText, const TParams& params) override
    {
        auto* query = new TQueryIntf(connection_, commandText);
        IPtr<IQuery> ref(query);
        query->open(params);
        return std::make_unique<TIBRowCursor>(ref, query);
    }

    void ApplyRecord(TUpdateKind, TClientDataSet&) override
    {
        DatabaseError(QStringLiteral("The driver's provider only reads; changes are written through the database"));
    }

private:
    IPtr<IfxDBConnection> ref_;
    TDatabaseIntf* connection_;
};

class TProviderIntf : public Implements<TInterfacedObject, IProviderInfo> {
public:
    explicit TProviderIntf(TDatabaseIntf* connection) : provider_(std::make_shared<TIBDataProvider>(connection)) {}
    IPtr<IUnknown> get_AppServer() override { return IPtr<IUnknown>(AsUnknown()); }
    QString get_ProviderName() override { return {}; }
    std::shared_ptr<TDataProvider> get_DataProvider() override { return provider_; }

private:
    std::shared_ptr<TIBDataProvider> provider_;
};

}  // namespace

namespace {
// Hands the query's own rows to its data set.
class TQueryRowsProvider : public TDataProvider {
public:
    explicit TQueryRowsProvider(TQueryIntf* query) : query_(query) {}
    std::unique_ptr<TRowCursor> Open(const QString&, const TParams&) override
    {
        return std::make_unique<TIBRowCursor>(IPtr<IQuery>(), query_);
    }
    void ApplyRecord(TUpdateKind, TClientDataSet&) override
    {
        DatabaseError(QStringLiteral("The data set of a query is read-only"));
    }

private:
    TQueryIntf* query_;
};
}  // namespace

TDataSet* TQueryIntf::get_DataSet()
{
    if (!dataSet_) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->Provider = std::make_shared<TQueryRowsProvider>(this);
        ds->PacketRecords = 100;
        ds->Open();
        dataSet_ = std::move(ds);
    }
    return dataSet_.get();
}

IPtr<IProviderInfo> TDatabaseIntf::GetProvider()
{
    return make_intf<TProviderIntf, IProviderInfo>(this);
}

// -------------------------------------------------------------------------------------------------------------------
// TDBDriverIntf

IPtr<IfxDBConnection> TDBDriverIntf::Connect(IDump* params)
{
    return make_intf<TDatabaseIntf, IfxDBConnection>(this, params);
}

void TDBDriverIntf::CreateDatabase(IDump* params)
{
    TFbAttachment db;
    db.DatabaseName = connectString(params);
    auto quoted = [](QString s) { return s.replace(u'\'', QStringLiteral("''")); };
    const QString user = dumpText(params, QStringLiteral("UID"));
    const QString password = dumpText(params, QStringLiteral("PWD"));
    QString text;
    if (!user.isEmpty())
        text += QStringLiteral("user '%1' ").arg(quoted(user));
    if (!password.isEmpty())
        text += QStringLiteral("password '%1' ").arg(quoted(password));
    text += QStringLiteral("page_size=%1 default character set %2").arg(4096).arg(QStringLiteral("win1251"));
    db.CreateDatabase(text);
    db.Disconnect();
}

void TDBDriverIntf::DropDatabase(IDump* params)
{
    TFbAttachment db;
    db.DatabaseName = IBConnectStr(params);
    db.Params = attachParams(params);
    db.Connect();
    db.DropDatabase();
}

bool TDBDriverIntf::DatabaseExists(IDump* params)
{
    TFbAttachment db;
    db.DatabaseName = IBConnectStr(params);
    db.Params = attachParams(params);
    try {
        db.Connect();
    } catch (const EFbError& e) {
        if (e.IBErrorCode() == isc_code_io_error)
            return false;
        throw;
    }
    db.Disconnect(true);
    return true;
}

bool TDBDriverIntf::TranslateError(const std::exception& e, int& code, QString& text)
{
    code = 0;
    const auto* ib = dynamic_cast<const EFbServerError*>(&e);
    if (!ib)
        return false;
    // The class's server error may follow a general one ("Dynamic SQL Error") in the status vector.
    static const std::pair<qint64, int> classes[] = {{isc_code_login, -1},       {isc_code_unknown_table, -2},
                                                     {isc_code_unique_key, -3},  {isc_code_foreign_key, -4},
                                                     {isc_code_check_constraint, -5}};
    for (const auto& [gds, cls] : classes)
        if (ib->HasGDSCode(gds)) {
            code = cls;
            break;
        }
    if (code == 0)
        return false;
    text = ib->Message();
    return true;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxSQLWait

namespace {
struct TSQLWaitState {
    QTimer* timer = nullptr;
    QElapsedTimer sinceStart;
    bool showing = false;
};
TSQLWaitState& waitState()
{
    static TSQLWaitState s;
    return s;
}
}  // namespace

void TfxSQLWait::Start()
{
    if (!onMainThread() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    TSQLWaitState& s = waitState();
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setInterval(50);
        QObject::connect(s.timer, &QTimer::timeout, [] { TfxSQLWait::Stop(); });
    }
    s.timer->start();
    if (!s.showing) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        s.showing = true;
    }
    s.sinceStart.start();
}

void TfxSQLWait::Stop()
{
    if (!onMainThread())
        return;
    TSQLWaitState& s = waitState();
    if (s.sinceStart.isValid() && s.sinceStart.elapsed() < 51)
        return;
    if (s.timer)
        s.timer->stop();
    if (s.showing) {
        s.showing = false;
        const QCursor* shown = QGuiApplication::overrideCursor();
        if (shown && shown->shape() == Qt::WaitCursor)
            QGuiApplication::restoreOverrideCursor();
    }
}

bool TfxSQLWait::Showing()
{
    return waitState().showing;
}

void RegisterClientDriver()
{
    static const bool done = [] {
        DBSession()->SetDriver([] { return make_intf<TDBDriverIntf, IfxDBDriver>(); });
        SQLWaitProc = &TfxSQLWait::Start;
        return true;
    }();
    (void)done;
}

namespace {
// The unit's start-up: the session gets its driver as soon as the client library is part of the program.
const bool driverRegistered = [] {
    RegisterClientDriver();
    return true;
}();
}  // namespace
