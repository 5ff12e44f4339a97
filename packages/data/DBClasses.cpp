#include "DBClasses.h"

#include "SQLFmt.h"
#include "SQLPrData.h"
#include "SysServ.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

TSQLWaitProc SQLWaitProc = nullptr;
TDataSetProc DataSet_BeforeOpenProc;
TDataSetProc DataSet_CreateFieldsProc;

namespace {

const QString SDriverInstalled = QStringLiteral("Драйвер доступа к базам данных уже установлен.\r\rDBDriver: \"%1\"");
const QString SNoDriver = QStringLiteral("Драйвер доступа к базам данных не подключен.");
const QString SEmptyName = QStringLiteral("Имя базы данных не задано.");
const QString SUnknownName = QStringLiteral("Отсутствует подлючение к базе данных \"%1\".");
const QString SAlreadyOpen = QStringLiteral("Соединение с базой данных \"%1\" уже установлено.");
const QString SNoConfig = QStringLiteral("DBSession: IDBConfig not registered");
const QString SNotRegistered = QStringLiteral("GUID: %1\rinstance: %2\r\rDatabase interface not registered.");
const QString SRecChanged = QStringLiteral(
    "Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и повторите операцию.");

QString dumpText(IDump* dump, const QString& name)
{
    if (!dump)
        return {};
    const int index = dump->IndexOf(name);
    return index < 0 ? QString() : VarToStr(dump->get_Value(index));
}

QString guidText(const GUID& g)
{
    QString s = QStringLiteral("{%1-%2-%3-").arg(g.d1, 8, 16, QChar(u'0')).arg(g.d2, 4, 16, QChar(u'0')).arg(g.d3, 4, 16, QChar(u'0'));
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += u'-';
        s += QStringLiteral("%1").arg(g.d4[i], 2, 16, QChar(u'0'));
    }
    return (s + u'}').toUpper();
}

// Generators are named in SQL text, so their names must be plain identifiers.
void checkIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        DIE(QStringLiteral("Недопустимое имя генератора \"%1\"").arg(name));
}

// The attach stamp before the server's attachment identity is known: milliseconds of the system clock.
int tickCount()
{
    return int(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF);
}

}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TDataBaseIntf

TDataBaseIntf::TDataBaseIntf(TDBSessionIntf* session, const QString& name, IDump* params)
    : sessionRef_(session), session_(session), name_(name), params_(params ? IPtr<IDump>(params) : GetDumpIntf())
{
}

TDataBaseIntf::~TDataBaseIntf()
{
    FreeLinks();
    session_->RemoveDataBase(this);
    connection_.reset();
    subscribers_.clear();
    sessionRef_.reset();
    context_.reset();
}

IfxDBConnection* TDataBaseIntf::Connection() const
{
    if (!connection_)
        DIE(SUnknownName.arg(name_));
    return connection_.get();
}

HRESULT TDataBaseIntf::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    return GetIntfEx(iid, 0, obj, false) ? S_OK : E_NOINTERFACE;
}

void TDataBaseIntf::Connect()
{
    Connection()->Connect();
}

void TDataBaseIntf::Disconnect()
{
    Connection()->Disconnect();
}

void TDataBaseIntf::Reconnect()
{
    Connection()->Reconnect();
}

int TDataBaseIntf::ExecSQL(const TSQLText& sql, IDump* params)
{
    return Connection()->ExecSQL(sql, params);
}

void TDataBaseIntf::ExecProc(const QString& name, TParams* params, bool useDefault)
{
    Connection()->ExecProc(name, params, useDefault);
}

namespace {

// Where the changes of a client data set opened on a SELECT go: the table of its first FROM item and, per result
// name, the column it reads. Expressions and columns of joined tables are not written; a name the select list does not
// show (it came from "*") is a column of its own name.
struct TRowWriteTarget {
    QString table;
    QHash<QString, QString> columns;  // by upper-case result name; empty: not a column of the table
    bool star = false;

    explicit TRowWriteTarget(const QString& select)
    {
        IPtr<IfxSQLPrData> model;
        GetSQLPrDataIntf(select, model);
        TSQLTableInfo from;
        if (model->get_TableCount() > 0)
            model->GetTableInfo(0, from);
        if (from.Name.isEmpty() || from.Name.contains(u'('))
            DatabaseError(QStringLiteral("Unable to find the table to update in \"%1\"").arg(select));
        table = from.Name;
        auto ownAlias = [&](const QString& alias) {
            return alias.isEmpty() || alias.compare(from.Alias.isEmpty() ? from.Name : from.Alias,
                                                    Qt::CaseInsensitive) == 0;
        };
        for (int i = 0; i < model->get_FieldCount(); ++i) {
            TSQLFieldInfo field;
            model->GetFieldInfo(i, field);
            // A literal or a number reads as an origin too, but names no column.
            const bool value = field.Source.startsWith(u'\'') ||
                               (!field.Origin.isEmpty() && field.Origin.front().isDigit());
            const bool own = !field.Origin.isEmpty() && !value && ownAlias(field.TableAlias);
            if (own && field.Origin == u"*") {
                star = true;
                continue;
            }
            if (!field.Name.isEmpty())
                columns.insert(field.Name.toUpper(), own ? field.Origin : QString());
        }
    }

    // The column a field is written to; empty when it is not one of the table's.
    QString ColumnOf(const QString& fieldName) const
    {
        auto it = columns.constFind(fieldName.toUpper());
        if (it != columns.cend())
            return it.value();
        return star ? fieldName : QString();
    }
};

QString quotedColumn(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch() || name.startsWith(u'"'))
        return name;
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The statement that writes the delta's current change to the target, its values in values: new values as NEW_n,
// previous ones as OLD_n. The row is found by all its previous values but large ones. Empty: nothing to write.
QString rowWriteSQL(const TRowWriteTarget& target, TUpdateKind kind, TClientDataSet& delta, IDump* values)
{
    QStringList writes, finds, keys;
    int n = 0;
    for (TField* field : delta.Fields()) {
        if (field->FieldKind != fkData)
            continue;
        const QString column = target.ColumnOf(field->FieldName);
        if (column.isEmpty())
            continue;
        ++n;
        const QString quoted = quotedColumn(column);
        const Variant newValue = field->NewValue();
        if (kind != ukDelete && !newValue.IsEmpty()) {
            writes << QStringLiteral("%1=:NEW_%2").arg(quoted).arg(n);
            values->set_ByName(QStringLiteral("NEW_%1").arg(n), newValue);
        }
        if (kind == ukInsert || field->IsBlob())
            continue;  // large values take no part in finding the row
        const Variant oldValue = field->OldValue();
        finds << QStringLiteral("%1=:OLD_%2").arg(quoted).arg(n);
        keys << quoted;
        values->set_ByName(QStringLiteral("OLD_%1").arg(n), oldValue.IsEmpty() ? Variant(Null) : oldValue);
    }
    QString sql;
    switch (kind) {
    case ukInsert:
        if (!TfxSQLFmt::GetInsertSQL(target.table, writes.join(u';'), values, sql))
            sql = QStringLiteral("insert into %1 default values").arg(target.table);
        return sql;
    case ukModify:
        if (!TfxSQLFmt::GetUpdateSQL(target.table, writes.join(u';'), QString(), values, sql))
            return {};
        return sql + TfxSQLFmt::GetWhereSQL(QString(), finds.join(u';'), keys.join(u';'), values);
    case ukDelete:
        TfxSQLFmt::GetDeleteSQL(target.table, finds.join(u';'), keys.join(u';'), values, sql);
        return sql;
    }
    return {};
}

// The driver's provider under the main-transaction rule: applying changes starts transaction 1 when none is active,
// commits it (subscribers hear of it) when all went well and rolls it back otherwise; an open transaction is joined.
// The driver only reads; each change is written here with SQL generated for the table the command text selects from.
class TDBApplyProvider : public TDataProvider {
public:
    TDBApplyProvider(IDataBase* db, std::shared_ptr<TDataProvider> inner) : db_(db), inner_(std::move(inner)) {}
    std::unique_ptr<TRowCursor> Open(const QString& commandText, const TParams& params) override
    {
        if (commandText != commandText_) {
            commandText_ = commandText;
            target_.reset();
        }
        return inner_->Open(commandText, params);
    }
    void BeginApply() override
    {
        started_ = !db_->InTransaction();
        if (started_)
            db_->StartTransaction(1);
        inner_->BeginApply();
    }
    void ApplyRecord(TUpdateKind updateKind, TClientDataSet& delta) override
    {
        if (!target_)
            target_ = std::make_unique<TRowWriteTarget>(commandText_);
        IPtr<IDump> values = GetDumpIntf();
        const QString sql = rowWriteSQL(*target_, updateKind, delta, values.get());
        if (sql.isEmpty())
            return;
        if (db_->ExecSQL(sql, values.get()) == 0)
            DatabaseError(QStringLiteral("Record not found or changed by another user"));
    }
    void EndApply(bool commit) override
    {
        inner_->EndApply(commit);
        if (!started_)
            return;
        started_ = false;
        if (commit)
            db_->Commit(1);
        else
            db_->Rollback(1);
    }

private:
    IPtr<IDataBase> db_;
    std::shared_ptr<TDataProvider> inner_;
    QString commandText_;
    std::unique_ptr<TRowWriteTarget> target_;
    bool started_ = false;
};

class TDBProviderInfo : public Implements<TInterfacedObject, IProviderInfo> {
public:
    TDBProviderInfo(IDataBase* db, IProviderInfo* inner)
        : inner_(inner), provider_(std::make_shared<TDBApplyProvider>(db, inner->get_DataProvider()))
    {
    }
    IPtr<IUnknown> get_AppServer() override { return inner_->get_AppServer(); }
    QString get_ProviderName() override { return inner_->get_ProviderName(); }
    std::shared_ptr<TDataProvider> get_DataProvider() override { return provider_; }

private:
    IPtr<IProviderInfo> inner_;
    std::shared_ptr<TDataProvider> provider_;
};

}  // namespace

IPtr<IProviderInfo> TDataBaseIntf::GetProvider()
{
    IPtr<IProviderInfo> inner = Connection()->GetProvider();
    return make_intf<TDBProviderInfo, IProviderInfo>(this, inner.get());
}

int TDataBaseIntf::StartTransaction(int id)
{
    return Connection()->StartTransaction(id);
}

void TDataBaseIntf::Commit(int id)
{
    Connection()->Commit(id);
    if (id == 1)
        notify(1);
}

void TDataBaseIntf::Rollback(int id)
{
    Connection()->Rollback(id);
    if (id == 1)
        notify(2);
}

void TDataBaseIntf::notify(int event)
{
    // The list is emptied first: subscribers come again for the next transaction, even when one of them fails now.
    std::vector<IPtr<IUnknown>> subscribers = std::move(subscribers_);
    subscribers_.clear();
    for (const IPtr<IUnknown>& s : subscribers)
        if (IPtr<IfxDataBaseSubscriber> subscriber = s.query<IfxDataBaseSubscriber>())
            subscriber->Notify(event);
}

bool TDataBaseIntf::InTransaction()
{
    return Connection()->InTransaction();
}

IPtr<IQuery> TDataBaseIntf::OpenQuery(const TSQLText& sql, bool open)
{
    return Connection()->OpenQuery(sql, open);
}

IPtr<IQuery> TDataBaseIntf::OpenQueryParams(const TSQLText& sql, IDump* params)
{
    return Connection()->OpenQueryParams(sql, params);
}

QString TDataBaseIntf::get_ConnectStr()
{
    return dumpText(params_.get(), QStringLiteral("CONNECTSTR"));
}

QString TDataBaseIntf::get_UserName()
{
    return dumpText(params_.get(), QStringLiteral("UID"));
}

QString TDataBaseIntf::get_Password()
{
    return dumpText(params_.get(), QStringLiteral("PWD"));
}

Variant TDataBaseIntf::GetParam(const QString& name)
{
    const int index = params_->IndexOf(name);
    return index < 0 ? Variant(Null) : params_->get_Value(index);
}

void TDataBaseIntf::SetParam(const QString& name, const Variant& value)
{
    params_->set_ByName(name, value);
}

IPtr<IDataBase> TDataBaseIntf::Clone(const QString& name)
{
    return session_->Connect(name, Dump_Clone(params_.get()).get(), false);
}

IPtr<IDump> TDataBaseIntf::GetParams()
{
    return Dump_Clone(params_.get());
}

bool TDataBaseIntf::GetIntf(const GUID& iid, void** obj, bool raiseError)
{
    return GetIntfEx(iid, 0, obj, raiseError);
}

bool TDataBaseIntf::GetIntfEx(const GUID& iid, int instance, void** obj, bool raiseError)
{
    *obj = nullptr;
    // This connection and the objects already linked into it under this instance.
    if (QueryInterfaceEx(iid, instance, obj) == S_OK)
        return true;
    // What the driver's connection offers itself.
    if (connection_ && connection_->QueryInterface(iid, obj) == S_OK)
        return true;
    // A registered factory.
    if (const TDBSessionIntf::TDBIntfEntry* entry = session_->FindIntf(iid, instance)) {
        IPtr<IUnknown> created = entry->CreateProc(this);
        if (created) {
            if (entry->Mode == 1 || entry->Mode == 2)
                SetControllerIntf(created.get(), AsUnknown(), entry->Mode == 1, instance);
            if (created->QueryInterface(iid, obj) == S_OK)
                return true;
        }
    }
    *obj = nullptr;
    if (raiseError)
        DIE(SNotRegistered.arg(guidText(iid)).arg(instance));
    return false;
}

qint64 TDataBaseIntf::GenID(const QString& name, int step)
{
    const QString generator = name + QStringLiteral("_ID");
    checkIdentifier(generator);
    IPtr<IQuery> query =
        OpenQuery(QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(step), true);
    const Variant value = query->Eof() ? Variant() : query->get_FieldValue(0);
    if (value.IsEmpty())
        DIE(SRecChanged);
    return value.ToInt64();
}

QString TDataBaseIntf::GetAdminName()
{
    return session_->GetDriver()->GetAdminName();
}

int TDataBaseIntf::Subscribe(IUnknown* subscriber)
{
    IPtr<IUnknown> identity = IPtr<IUnknown>(subscriber).query<IUnknown>();
    for (size_t i = 0; i < subscribers_.size(); ++i)
        if (subscribers_[i] == identity)
            return int(i);
    subscribers_.push_back(identity);
    return int(subscribers_.size()) - 1;
}

void TDataBaseIntf::Unsubscribe(IUnknown* subscriber)
{
    IPtr<IUnknown> identity = IPtr<IUnknown>(subscriber).query<IUnknown>();
    std::erase(subscribers_, identity);
}

namespace {
class TfxDBContextIntf : public Implements<TInterfacedObject, IfxDBContext> {
public:
    TfxDBContextIntf() { GetKeyDataIntf(data_, TDuplicates::dupError, true, true); }
    IPtr<IfxKeyData> get_Data() override { return data_; }
    bool GetIntf(const QString& name, const GUID& iid, void** obj) override
    {
        *obj = nullptr;
        int index = -1;
        if (!data_->FindKey(name, index))
            return false;
        const Variant value = data_->get_Data(index);
        IPtr<IUnknown> intf = value.IsInterface() ? value.ToInterface() : IPtr<IUnknown>();
        return intf && intf->QueryInterface(iid, obj) == S_OK;
    }

private:
    IPtr<IfxKeyData> data_;
};
}  // namespace

IPtr<IfxDBContext> TDataBaseIntf::get_Context()
{
    if (!context_)
        context_ = make_intf<TfxDBContextIntf, IfxDBContext>();
    return context_;
}

// -------------------------------------------------------------------------------------------------------------------
// TDBSessionIntf

TDBSessionIntf::~TDBSessionIntf() = default;

IPtr<IDataBase> TDBSessionIntf::GetDataBase(const QString& name)
{
    if (name.isEmpty())
        DIE(SEmptyName);
    QMutexLocker locker(&listLock_);
    for (TDataBaseIntf* db : list_)
        if (SameName(db->get_Name(), name))
            return IPtr<IDataBase>(db);
    DIE(SUnknownName.arg(name));
}

IPtr<IDataBase> TDBSessionIntf::GetDefaultDataBase()
{
    QMutexLocker locker(&listLock_);
    return IPtr<IDataBase>(default_);
}

void TDBSessionIntf::SetDriver(const TDBDriverCreateProc& createProc)
{
    if (driver_) {
        Alert(SDriverInstalled.arg(driver_->get_Name()));
        return;
    }
    driver_ = createProc();
}

void TDBSessionIntf::SetConfigProc(const TDBConfigProc& configProc)
{
    configProc_ = configProc;
}

void TDBSessionIntf::RegisterIntf(const GUID& iid, const TDBIntfCreateProc& createProc, int instance, int mode)
{
    factories_.push_back({iid, createProc, mode, instance});
}

const TDBSessionIntf::TDBIntfEntry* TDBSessionIntf::FindIntf(const GUID& iid, int instance) const
{
    for (const TDBIntfEntry& entry : factories_)
        if (entry.IID == iid && entry.Instance == instance)
            return &entry;
    return nullptr;
}

IPtr<IfxDBDriver> TDBSessionIntf::GetDriver()
{
    if (!driver_)
        DIE(SNoDriver);
    return driver_;
}

IPtr<IDBConfig> TDBSessionIntf::GetConfig()
{
    if (!configProc_)
        DIE(SNoConfig);
    return configProc_();
}

IPtr<IDataBase> TDBSessionIntf::Connect(const QString& name, IDump* params, bool asDefault)
{
    IPtr<IDump> description = params ? IPtr<IDump>(params) : GetDumpIntf();
    auto* db = new TDataBaseIntf(this, name, description.get());
    IPtr<IDataBase> result(db);
    // A program started by the client inherits its logon.
    if (description->IndexOf(QStringLiteral("UID")) < 0)
        description->set_ByName(QStringLiteral("UID"), qEnvironmentVariable("APP$UID"));
    if (description->IndexOf(QStringLiteral("PWD")) < 0)
        description->set_ByName(QStringLiteral("PWD"), qEnvironmentVariable("APP$PWD"));
    description->set_ByName(QStringLiteral("ATTACH_ID"), tickCount());
    if (name.isEmpty())
        DIE(SEmptyName);
    {
        QMutexLocker locker(&listLock_);
        for (TDataBaseIntf* open : list_)
            if (SameName(open->get_Name(), name))
                DIE(SAlreadyOpen.arg(name));
    }
    db->SetConnection(GetDriver()->Connect(description.get()).get());
    QMutexLocker locker(&listLock_);
    for (TDataBaseIntf* open : list_)
        if (SameName(open->get_Name(), name))
            DIE(SAlreadyOpen.arg(name));
    list_.push_back(db);
    if (asDefault)
        default_ = db;
    return result;
}

IPtr<IDataBase> TDBSessionIntf::ConnectEx(const QString& name, const QString& connectStr, const QString& userName,
                                          const QString& password, bool asDefault)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("CONNECTSTR"), connectStr);
    params->set_ByName(QStringLiteral("UID"), userName);
    params->set_ByName(QStringLiteral("PWD"), password);
    return Connect(name, params.get(), asDefault);
}

IPtr<IDataBase> TDBSessionIntf::ConnectFromEnv()
{
    return ConnectEx(qEnvironmentVariable("APP$DBN"), qEnvironmentVariable("APP$DB"), qEnvironmentVariable("APP$UID"),
                     qEnvironmentVariable("APP$PWD"), true);
}

void TDBSessionIntf::CreateDatabase(IDump* params)
{
    GetDriver()->CreateDatabase(params);
}

void TDBSessionIntf::CreateDatabaseEx(const QString& connectStr, const QString& userName, const QString& password)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("CONNECTSTR"), connectStr);
    params->set_ByName(QStringLiteral("UID"), userName);
    params->set_ByName(QStringLiteral("PWD"), password);
    CreateDatabase(params.get());
}

void TDBSessionIntf::DropDatabase(IDump* params)
{
    GetDriver()->DropDatabase(params);
}

bool TDBSessionIntf::DatabaseExists(IDump* params)
{
    return GetDriver()->DatabaseExists(params);
}

void TDBSessionIntf::RemoveDataBase(TDataBaseIntf* db)
{
    QMutexLocker locker(&listLock_);
    std::erase(list_, db);
    if (default_ == db)
        default_ = nullptr;
}

IPtr<IDBSession> DBSession()
{
    static IPtr<IDBSession> session = make_intf<TDBSessionIntf, IDBSession>();
    return session;
}

// -------------------------------------------------------------------------------------------------------------------
// Routines

QString IBConnectStr(const QString& host, const QString& path, const QString& protocol)
{
    if (path.isEmpty())
        DIE(QStringLiteral("IBConnectStr: path is empty"));
    if (host.isEmpty())
        return path;
    const QChar kind = protocol.isEmpty() ? QChar() : protocol[0].toUpper();
    if (kind == u'I')
        return QStringLiteral("%1@%2").arg(host, path);
    if (kind == u'N')
        return QStringLiteral("\\\\%1\\%2").arg(host, path);
    return QStringLiteral("%1:%2").arg(host, path);
}

QString IBConnectStr(IDump* params)
{
    return IBConnectStr(dumpText(params, QStringLiteral("HOST")), dumpText(params, QStringLiteral("DATABASE")),
                        dumpText(params, QStringLiteral("PROTOCOL")));
}

QString IBConnectStr(IDBConfig* config, const QString& alias)
{
    IPtr<IDump> params;
    config->GetAlias(alias, params);
    return IBConnectStr(params.get());
}

bool IsDBA(IDataBase* db, const QString& userName)
{
    return SameName(userName, db->GetAdminName());
}

QString ODBC_IBConnectStr(IDataBase* db)
{
    return Format(QStringLiteral("Driver=Firebird/InterBase(r) driver;Database=%s;UID=%s;PWD=%s;Dialect=3;Charset=WIN1251"),
                  {db->get_ConnectStr(), db->get_UserName(), db->get_Password()});
}

void ShowSQLWait()
{
    if (SQLWaitProc)
        SQLWaitProc();
}
