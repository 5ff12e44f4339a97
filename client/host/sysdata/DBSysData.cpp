#include "DBSysData.h"

#include "CryptServ.h"
#include "DBClasses.h"
#include "DeploySettings.h"
#include "FBIntf.h"
#include "IBDatabase.h"
#include "SQLParams.h"
#include "SysEnv.h"
#include "SysIntf.h"
#include "SysServ.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

using namespace CryptServ;

const QString SDamagedTag = QStringLiteral("Нарушена контрольная сумма.");
const QString SPasswordRules = QStringLiteral(
    "Введенный пароль не соответствует требованиям безопасности.\r\rПароль должен иметь длину не менее восьми "
    "символов и состоять\r\rиз букв, цифр и символов !@#$%&*+{}[]_-");

EDBAccessError::EDBAccessError(const QString& reason, bool contactAdmin)
    : EDatabaseError(QStringLiteral("Система защиты данных: нет доступа.\r\r") + reason +
                     (contactAdmin ? QStringLiteral("\r\rОбратитесь к администратору.") : QString())),
      reason_(reason)
{
}

EDBAccessError::~EDBAccessError() = default;

namespace {

TSysDataNowProc& nowProc()
{
    static TSysDataNowProc proc;
    return proc;
}

QByteArray passwordBlock(const QString& password)
{
    QByteArray block = ToAnsi(password.trimmed().isEmpty() ? QStringLiteral("        ") : password.left(8));
    block.resize(8, '\0');
    return block;
}

qint32 littleEndian(const QByteArray& bytes, int from)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[from + i]);
    return qint32(v);
}

void appendLittleEndian(QByteArray& bytes, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char(quint32(value) >> (8 * i)));
}

quint32 newTag()
{
    const quint32 random = QRandomGenerator::securelySeeded().generate() & ~DeploySettings().TagFlagMask;
    return ScrambleValue(AddCheckNibble(random), TCryptDirection::Encode, DeploySettings().TagKey);
}

class TDBSysDataIntf : public Implements<TInterfacedObject, IDBSysData> {
public:
    explicit TDBSysDataIntf(IDataBase* db) : db_(db) {}

    void Refresh() override
    {
        info_.reset();
        info();
    }
    bool get_Created() override { return created_; }
    IPtr<IDataBase> get_DataBase() override { return db_; }

    quint32 GetStamp() override
    {
        const quint32 stamp = quint32(info()->get_ByName(QStringLiteral("IP")).ToInt64());
        if (stamp != 0)
            return stamp;
        const quint32 now = PackStamp(SysDataNow());
        writeInfo(QStringLiteral("IP"), qint32(now));
        return now;
    }

    quint32 GetVersion() override { return DecodeDBVersion(database()->get_ByName(QStringLiteral("VERSION")).ToInt()); }
    Variant GetDTBackup() override { return nullToNull(database()->get_ByName(QStringLiteral("DT_BACKUP"))); }
    Variant GetDTDefrag() override { return nullToNull(database()->get_ByName(QStringLiteral("DT_DEFRAG"))); }
    TDateTime GetDTSysNews() override
    {
        const Variant v = database()->get_ByName(QStringLiteral("DT_SYSNEWS"));
        return v.IsEmptyOrNull() ? TDateTime() : v.ToDateTime();
    }
    quint32 GetUDFVersion() override
    {
        const int v = database()->get_ByName(QStringLiteral("UDF_VER")).ToInt();
        return quint32(v / 100) << 16 | quint32(v % 100);
    }
    void SetDTBackup(const Variant& value) override { writeDatabase(QStringLiteral("DT_BACKUP"), value); }
    void SetDTDefrag(const Variant& value) override { writeDatabase(QStringLiteral("DT_DEFRAG"), value); }
    void SetDTSysNews(TDateTime value) override { writeDatabase(QStringLiteral("DT_SYSNEWS"), Variant(DateOf(value))); }

    quint32 GetTag() override
    {
        const quint32 stored = quint32(info()->get_ByName(QStringLiteral("TAG")).ToInt64());
        if (stored == 0)
            BUG(QStringLiteral("SYS$INFO.Tag = 0"));
        quint32 tag = ScrambleValue(stored, TCryptDirection::Decode, DeploySettings().TagKey);
        if (!StripCheckNibble(tag))
            throw EDBAccessError(SDamagedTag);
        return tag;
    }
    void SetTag(quint32 tag) override
    {
        const quint32 stored = ScrambleValue(AddCheckNibble(tag), TCryptDirection::Encode, DeploySettings().TagKey);
        writeInfo(QStringLiteral("TAG"), qint32(stored));
    }
    qint32 GetPlace() override { return info()->get_ByName(QStringLiteral("PLACE_ID")).ToInt(); }
    void SetPlace(qint32 place) override { writeInfo(QStringLiteral("PLACE_ID"), place); }

private:
    static Variant nullToNull(const Variant& v) { return v.IsEmpty() ? Variant(Null) : v; }

    IDump* info()
    {
        if (info_)
            return info_.get();
        IPtr<IDump> row;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (RunSelectSQL(db_.get(), QStringLiteral("select * from SYS$INFO"), static_cast<IDump*>(nullptr), row)) {
                info_ = row;
                return info_.get();
            }
            created_ = true;
            RunSQL(db_.get(), QStringLiteral("insert into SYS$INFO (NAME, TAG, IP) values (:NAME, :TAG, :IP)"),
                   PutParam(QStringLiteral("NAME"), TfxAppInfoPr::Key,
                            PutParam(QStringLiteral("TAG"), qint32(newTag()),
                                     PutParam(QStringLiteral("IP"), qint32(PackStamp(SysDataNow()))))));
        }
        BUG(QStringLiteral("SYS$INFO: the new row cannot be read"));
    }

    IDump* database()
    {
        if (database_)
            return database_.get();
        IPtr<IDump> row;
        if (!RunSelectSQL(db_.get(), QStringLiteral("select d.*, UDF_VER() as UDF_VER from SYS$DATABASE d"),
                          static_cast<IDump*>(nullptr), row))
            BUG(QStringLiteral("SYS$DATABASE is empty"));
        database_ = row;
        return database_.get();
    }

    // Each table has one row: the updates have no condition.
    void writeInfo(const QString& column, const Variant& value)
    {
        info_.reset();
        RunSQL(db_.get(), QStringLiteral("update SYS$INFO set %1 = :V").arg(column), PutParam(QStringLiteral("V"), value));
    }
    void writeDatabase(const QString& column, const Variant& value)
    {
        database_.reset();
        RunSQL(db_.get(), QStringLiteral("update SYS$DATABASE set %1 = :V").arg(column),
               PutParam(QStringLiteral("V"), value.IsEmpty() ? Variant(Null) : value));
    }

    IPtr<IDataBase> db_;
    IPtr<IDump> info_;
    IPtr<IDump> database_;
    bool created_ = false;
};

}  // namespace

IPtr<IDBSysData> GetDBSysDataIntf(IDataBase* db)
{
    if (!db)
        BUG(QStringLiteral("GetDBSysDataIntf: database is nil"));
    return make_intf<TDBSysDataIntf, IDBSysData>(db);
}

QDateTime SysDataNow()
{
    return nowProc() ? nowProc()() : QDateTime::currentDateTime();
}

void SetSysDataNowProc(TSysDataNowProc proc)
{
    nowProc() = std::move(proc);
}

quint32 PackStamp(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const quint32 time = quint32(t.second() / 2 + t.minute() * 32 + t.hour() * 2048);
    const quint32 date = quint32(d.day() + d.month() * 32 + (d.year() % 10) * 512);
    return date << 16 | time;
}

quint32 DecodeDBVersion(int version)
{
    const int base = version >= 500 ? 1000 : 100;
    return quint32(version / base) << 16 | quint32(version % base);
}

// ---------------------------------------------------------------------------------------------------------------
// Password keys

void PasswordToKeys(const QString& password, qint32& key1, qint32& key2)
{
    const QByteArray block =
        ScrambleBytes(passwordBlock(password), TCryptDirection::Encode, DeploySettings().PasswordKey);
    key1 = littleEndian(block, 0);
    key2 = littleEndian(block, 4);
}

QString KeysToPassword(qint32 key1, qint32 key2)
{
    QByteArray block;
    appendLittleEndian(block, key1);
    appendLittleEndian(block, key2);
    block = ScrambleBytes(block, TCryptDirection::Decode, DeploySettings().PasswordKey);
    const qsizetype nul = block.indexOf('\0');
    return FromAnsi(nul < 0 ? block : block.left(nul));
}

bool CheckPassword(const QString& password, qint32 key1, qint32 key2)
{
    qint32 k1 = 0;
    qint32 k2 = 0;
    PasswordToKeys(password, k1, k2);
    return k1 == key1 && k2 == key2;
}

bool IsBlankPassword(qint32 key1, qint32 key2)
{
    return CheckPassword(QString(), key1, key2);
}

qint32 PasswordKey3(const QString& password, quint32 tag)
{
    const QString first = password.trimmed().isEmpty() ? QStringLiteral("        ") : password.left(8);
    return qint32(CheckSumStr(first, tag & ~DeploySettings().TagFlagMask));
}

bool CheckKey3(const QString& password, qint32 key3, quint32 tag)
{
    return PasswordKey3(password, tag) == key3;
}

void SetUserPassword(IDataBase* db, const QString& userName, const QString& password, bool mustChange,
                     IDBSysData* sysData)
{
    IPtr<IDBSysData> own;
    if (!sysData) {
        own = GetDBSysDataIntf(db);
        sysData = own.get();
    }
    const quint32 tag = sysData->GetTag();
    qint32 key1 = 0;
    qint32 key2 = 0;
    PasswordToKeys(password, key1, key2);
    const qint32 key3 = PasswordKey3(password, tag);
    RunUnderMainTransaction(db, [&] {
        RunSQL(db,
               // Through the procedure: a user may change only his own keys, the administrator anybody's.
               QStringLiteral("execute procedure SYS$SET_PASSWORD_KEYS(:NAME, :KEY1, :KEY2, :KEY3, :MUST_CHANGE)"),
               PutParam(QStringLiteral("KEY1"), key1,
                        PutParam(QStringLiteral("KEY2"), key2,
                                 PutParam(QStringLiteral("KEY3"), key3,
                                          PutParam(QStringLiteral("MUST_CHANGE"), mustChange ? 1 : 0,
                                                   PutParam(QStringLiteral("NAME"), userName.toUpper()))))));
        if (IsDBA(db, userName)) {
            const bool hasPassword = !IsBlankPassword(key1, key2);
            sysData->SetTag(hasPassword ? tag | TagFlagAdminPassword : tag & ~TagFlagAdminPassword);
        }
    });
}

bool CheckPasswordRules(const QString& password)
{
    static const QString signs = QStringLiteral("!@#$%&*+{}[]_-");
    if (password.size() <= 7)
        return false;
    bool letter = false;
    bool digit = false;
    bool sign = false;
    for (const QChar ch : password) {
        const char16_t c = ch.unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'А' && c <= u'я') || c == u'Ё' ||
            c == u'ё')
            letter = true;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else if (signs.contains(ch))
            sign = true;
        else
            return false;
    }
    return letter && digit && sign;
}

// ---------------------------------------------------------------------------------------------------------------
// Server users

class TSecurityService_p {
public:
    isc_svc_handle Handle = 0;
};

namespace {

// Strings of the service buffers are UTF-8, as the driver's login parameters are, so that a user made here logs in
// there with the same name and password. The attach buffer holds one byte of length, the request two.
void appendSpbString(QByteArray& spb, char tag, const QString& value, int lengthBytes)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() > (lengthBytes == 1 ? 255 : 65535))
        throw EFbClientError(0, QStringLiteral("Service parameter %1 is too long").arg(int(tag)));
    spb.append(tag);
    for (int i = 0; i < lengthBytes; ++i)
        spb.append(char(bytes.size() >> (8 * i)));
    spb.append(bytes);
}

}  // namespace

TSecurityService::TSecurityService(QString serverName)
    : serverName_(std::move(serverName)), d_(std::make_unique<TSecurityService_p>())
{
}

TSecurityService::~TSecurityService()
{
    Detach();
}

bool TSecurityService::Active() const
{
    return d_->Handle != 0;
}

void TSecurityService::Attach(const QString& userName, const QString& password)
{
    if (Active())
        return;
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    appendSpbString(spb, char(isc_spb_user_name), userName, 1);
    appendSpbString(spb, char(isc_spb_password), password, 1);
    const QByteArray service =
        (serverName_.isEmpty() ? QString() : serverName_ + u':').toUtf8() + QByteArrayLiteral("service_mgr");
    ISC_STATUS_ARRAY status;
    isc_svc_handle handle = 0;
    GDS().isc_service_attach(status, ISC_USHORT(service.size()), service.constData(), &handle, ISC_USHORT(spb.size()),
                             spb.constData());
    IBCheck(status);
    d_->Handle = handle;
}

void TSecurityService::Detach()
{
    if (!d_->Handle)
        return;
    ISC_STATUS_ARRAY status;
    GDS().isc_service_detach(status, &d_->Handle);
    d_->Handle = 0;
}

void TSecurityService::EditUser(int action, const QString& userName, const QString& password)
{
    if (!Active())
        throw EFbClientError(0, QStringLiteral("The security service is not active"));
    QByteArray request;
    request.append(char(action == 1 ? isc_action_svc_add_user
                        : action == 2 ? isc_action_svc_delete_user
                                      : isc_action_svc_modify_user));
    appendSpbString(request, char(isc_spb_sec_username), userName, 2);
    if (action != 2) {
        appendSpbString(request, char(isc_spb_sec_password), password, 2);
        request.append(char(isc_spb_sec_groupid));
        appendLittleEndian(request, 0);
    }
    // The server may still be finishing the previous action when its end was already reported: it then says it is
    // busy, and the request is made again shortly after.
    ISC_STATUS_ARRAY status;
    for (int attempt = 0;; ++attempt) {
        GDS().isc_service_start(status, &d_->Handle, nullptr, ISC_USHORT(request.size()), request.constData());
        if (status[0] != 1 || status[1] != isc_svc_in_use || attempt == 500)
            break;
        QThread::msleep(10);
    }
    IBCheck(status);
    waitUntilDone();
}

// The action runs on in the server after the start: its error comes with its output, and the service takes the next
// request only once the action has ended ("Service is currently busy" otherwise), failed or not.
void TSecurityService::waitUntilDone()
{
    const TGDSEntries& gds = GDS();
    ISC_STATUS_ARRAY status;
    char buffer[1024];
    std::exception_ptr failure;
    bool output = true;
    for (int round = 0; round < 1000; ++round) {
        if (output) {
            const char lineItem[] = {char(isc_info_svc_line)};
            gds.isc_service_query(status, &d_->Handle, nullptr, 0, nullptr, sizeof lineItem, lineItem,
                                  sizeof buffer, buffer);
            try {
                IBCheck(status);
            } catch (const EFbError&) {
                failure = std::current_exception();
                output = false;
                continue;
            }
            output = buffer[0] == char(isc_info_svc_line) &&
                     (static_cast<unsigned char>(buffer[1]) | static_cast<unsigned char>(buffer[2]) << 8) > 0;
            if (output)
                continue;
        }
        const char runningItem[] = {char(isc_info_svc_running)};
        gds.isc_service_query(status, &d_->Handle, nullptr, 0, nullptr, sizeof runningItem, runningItem,
                              sizeof buffer, buffer);
        if (status[0] == 1 && status[1] != 0)
            break;
        if (buffer[0] != char(isc_info_svc_running) || gds.isc_vax_integer(buffer + 1, 4) == 0) {
            if (failure)
                std::rethrow_exception(failure);
            return;
        }
        QThread::msleep(10);
    }
    if (failure)
        std::rethrow_exception(failure);
    IBCheck(status);
    throw EFbClientError(0, QStringLiteral("The security service did not end its action"));
}

QString DatabaseServerName(IDataBase* db)
{
    const QString host = VarToStr(db->GetParam(QStringLiteral("HOST"))).trimmed();
    if (!host.isEmpty())
        return host;
    // "host:path", "host/port:path"; a plain path (a drive letter aside) names no server.
    const QString connect = db->get_ConnectStr();
    const qsizetype colon = connect.indexOf(u':');
    if (colon <= 1 || connect.startsWith(u'/'))
        return QString();
    return connect.left(colon);
}

bool ServerLogin(IDataBase* db, const QString& userName, const QString& password,
                 std::unique_ptr<TSecurityService>& service)
{
    // A database opened in process has no server and checks no logins: its users are nobody's to change, and the
    // in-process service manager would write the machine's own security database.
    const QString server = DatabaseServerName(db);
    service.reset();
    if (server.isEmpty())
        return false;
    service = std::make_unique<TSecurityService>(server);
    try {
        service->Attach(userName, password);
    } catch (Exception& e) {
        service.reset();
        e.SetMessage(QStringLiteral("Ваши имя и пароль не опознаны сервером базы данных."));
        throw;
    }
    return true;
}

void ServerLogout(std::unique_ptr<TSecurityService>& service)
{
    service.reset();
}

bool EditServerUser(TSecurityService* service, int action, const QString& userName, const QString& password)
{
    if (!service || !service->Active())
        return false;
    try {
        service->EditUser(action, userName, password);
        return true;
    } catch (const Exception& e) {
        int id = 0;
        TfxSysMonitor::TraceStart(QStringLiteral("user"), QStringLiteral("trace"),
                                  QStringLiteral("TIBSecurityService.Exception: ") + e.Message(),
                                  QStringLiteral("DBSysData.EditServerUser"), id);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TVarDataIntf

namespace {

class TVarDataIntf : public Implements<TInterfacedObject, IVarData> {
public:
    explicit TVarDataIntf(const QString& fields)
    {
        for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
            fields_.append(f.trimmed());
    }

    int get_Count() override { return int(rows_.size()); }
    int get_Index() override { return index_; }
    Variant GoTo(int index) override
    {
        if (index < 0 || index >= int(rows_.size()))
            ListIndexError(index);
        index_ = index;
        return rows_[size_t(index)];
    }
    Variant GetValues(const QString& names) override
    {
        const QList<int> at = positions(names);
        Variant& row = current();
        if (at.size() == 1)
            return cell(row, at[0]);
        Variant out = VarArrayCreate(0, int(at.size()) - 1);
        for (int i = 0; i < at.size(); ++i)
            out[i] = cell(row, at[i]);
        return out;
    }
    void SetValues(const QString& names, const Variant& values) override
    {
        const QList<int> at = positions(names);
        Variant& row = current();
        if (at.size() == 1) {
            cell(row, at[0]) = values;
            return;
        }
        for (int i = 0; i < at.size(); ++i)
            cell(row, at[i]) = values.At(values.ArrayLowBound() + i);
    }
    void Append() override
    {
        rows_.push_back(fields_.size() >= 2 ? VarArrayCreate(0, int(fields_.size()) - 1) : Variant());
        index_ = int(rows_.size()) - 1;
    }
    void Clear() override
    {
        rows_.clear();
        index_ = -1;
    }

private:
    QList<int> positions(const QString& names) const
    {
        QList<int> at;
        for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) {
            qsizetype i = fields_.size() - 1;
            while (i >= 0 && fields_[i].compare(name.trimmed(), Qt::CaseInsensitive) != 0)
                --i;
            if (i < 0)
                DIE(QStringLiteral("Var \"%s\" not found"), {name.trimmed()});
            at.append(int(i));
        }
        if (at.isEmpty())
            DIE(QStringLiteral("Var \"%s\" not found"), {names});
        return at;
    }
    Variant& current()
    {
        if (index_ < 0 || index_ >= int(rows_.size()))
            ListIndexError(index_);
        return rows_[size_t(index_)];
    }
    Variant& cell(Variant& row, int field) { return fields_.size() >= 2 ? row[field] : row; }

    QStringList fields_;
    std::vector<Variant> rows_;
    int index_ = -1;
};

}  // namespace

IPtr<IVarData> GetVarDataIntf(const QString& fields)
{
    return make_intf<TVarDataIntf, IVarData>(fields);
}
