#include "LogonProc.h"

#include "AccessMasks.h"
#include "AppIntf.h"
#include "AppDataTexts.h"
#include "AppServ.h"
#include "AppTimers.h"
#include "CryptServ.h"
#include "DB.h"
#include "DBClasses.h"
#include "DBSysData.h"
#include "DataSetHelpers.h"
#include "DeploySettings.h"
#include "ErrListFm.h"
#include "FBIntf.h"
#include "Forms.h"
#include "LcLib.h"
#include "LcUtils.h"
#include "LogonChecks.h"
#include "PwdRemind.h"
#include "SessionDlgs.h"
#include "SysEnv.h"
#include "SysNews.h"
#include "SysServ.h"
#include "XData.h"
#include "fxScripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>

namespace LogonProc {

namespace {

const QString SRejected = QStringLiteral("Ваши имя и пароль не опознаны сервером базы данных.");

int driverClass(const std::exception& e)
{
    int code = 0;
    QString text;
    IPtr<IfxDBDriver> driver = DBSession()->GetDriver();
    return driver && driver->TranslateError(e, code, text) ? code : 0;
}

// A developer machine has its developer folder (the environment's "dev_dir"); an installation has none.
bool developerMachine()
{
    const QString dir = Env() ? Env()->GetStr(QStringLiteral("dev_dir"), QString()).trimmed() : QString();
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

QString mismatchText(quint32 dbVersion, quint32 appVersion)
{
    QString text = Format(_("Версия базы данных (%s) не соответствует версии программы (%s).\r\r"),
                          {VersionText(dbVersion), VersionText(appVersion)});
    text += dbVersion < appVersion ? _("Необходимо выполнить обновление базы данных.")
                                   : _("Необходимо выполнить обновление программы.");
    return text;
}

// Runs the administration tool and waits for it, keeping the windows alive; the tool is given its arguments one by
// one, never through a shell, so blanks and quotes in a name or password reach it as they are.
void runAdminTool(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(MaintenanceToolPath());
    process.setArguments(arguments);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw EOSError(ENOENT, Format(_("Не удалось запустить программу \"%s\": %s"),
                                      {process.program(), process.errorString()}));
    while (!QCoreApplication::closingDown()) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
}

void checkDBVersion(IDataBase* db, IPtr<IDBSysData>& sysData)
{
    const quint32 appVersion = quint32(AppExeVersion());
    const quint32 dbVersion = sysData->GetVersion();
    if (dbVersion == appVersion)
        return;
    const QString text = mismatchText(dbVersion, appVersion);
    if (developerMachine()) {
        AppMessageBox(text, 0);
        return;
    }
    if (!ReqDlg(text + _("\r\rЗапустить процесс обновления базы данных с сохранением файловой копии базы ?"), true))
        throw EDatabaseError(text);
    const QString alias = db->get_Name();
    const QString user = db->get_UserName();
    const QString password = db->get_Password();
    db->Disconnect();
    runAdminTool({QStringLiteral("-au"), alias, user, password});
    db->Connect();
    sysData = GetDBSysDataIntf(db);
    const quint32 cured = sysData->GetVersion();
    if (cured != appVersion)
        throw EDatabaseError(mismatchText(cured, appVersion));
}

void checkUDFVersion(IDBSysData* sysData)
{
    const quint32 required = 2u << 16 | 2u;
    const quint32 installed = sysData->GetUDFVersion();
    if (installed >= required)
        return;
    AppMessageBox(Format(_("Необходимо обновить UDF библиотеку  (%s) сервера базы данных.\r\r"
                           "Требуется версия %s или выше (установлена %s)."),
                         {QStringLiteral("fbfs2.dll"), VersionText(required), VersionText(installed)}),
                  0);
}

QString userProfile(IDataBase* db)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("NAME"), Variant(db->get_UserName().toUpper()));
    IPtr<IQuery> q =
        db->OpenQueryParams(QStringLiteral("select PROFILE from SYS$USERS where NAME = :NAME"), params.get());
    return q->Eof() ? QString() : VarToStr(q->get_FieldValue(0));
}

const char* const LoginNames[] = {"APP$UID", "APP$PWD", "APP$PROFILE", "APP$DB", "APP$DBN"};

// The application environment's own bag, when it has one: the logon's values are read there too (the settings file
// takes its user from it).
IPtr<IDump> envBag()
{
    IPtr<IfxEnv> env = FGetEnvIntf ? Env() : IPtr<IfxEnv>();
    return env ? env.query<IDump>() : IPtr<IDump>();
}

// The process environment (the programs the client starts inherit it) and the application environment.
void recordLoginValue(const QString& name, const QString& value)
{
    SetEnv(name, value);
    if (IPtr<IDump> bag = envBag())
        bag->set_ByName(name, Variant(value));
}

void clearLoginEnv()
{
    IPtr<IDump> bag = envBag();
    for (const char* name : LoginNames) {
        qunsetenv(name);
        if (bag && bag->IndexOf(QLatin1String(name)) >= 0)
            bag->Delete(bag->IndexOf(QLatin1String(name)));
    }
}

// A plain path opens the database in process: a missing file is said as such before the engine's own words.
void checkLocalFile(const QString& connectStr)
{
    if (!connectStr.startsWith(u'/') || QFileInfo::exists(connectStr))
        return;
    throw ELogonError(Format(_("Файл базы данных \"%s\" не найден."), {connectStr}));
}

void registerScriptConstants(IDataBase* db)
{
    IPtr<IXItem> script;
    GetGlobalObjectsScript(db, script);
    if (!script)
        return;
    TScript* unit = GlobalUnit();
    const int n = script->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> item = script->get_Items(i);
        if (VarToStr(XAttr(item.get(), QStringLiteral("code"))).compare(QLatin1String("const"), Qt::CaseInsensitive))
            continue;
        const QString name = VarToStr(XAttr(item.get(), QStringLiteral("name")));
        try {
            if (unit->FindLocal(name))
                DIE(Format(_("объект \"%s\" уже зарегистрирован"), {name}));
            if (!unit->AddConst(name, VarToStr(XAttr(item.get(), QStringLiteral("typename"))), item->get_Value()))
                DIE(Format(_("объект \"%s\" уже зарегистрирован"), {name}));
        } catch (const std::exception& e) {
            const QString reason = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                        : QString::fromUtf8(e.what());
            ErrDlg(Format(_("Ошибка при регистрации константы \"%s\" в скрипте:\r%s"), {name, reason}));
        }
    }
}

QString exceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// The constraint's name in a server's text: the word after "constraint" (its quotes left out).
QString constraintNameIn(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("constraint"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype p = text.indexOf(u' ', at);
    if (p < 0)
        return {};
    while (p < text.size() && text.at(p) == u' ')
        ++p;
    if (p < text.size() && text.at(p) == u'"')
        ++p;
    qsizetype end = p;
    while (end < text.size() && text.at(end) != u' ' && text.at(end) != u'"' && text.at(end) != u'\r' &&
           text.at(end) != u'\n')
        ++end;
    return text.mid(p, end - p);
}

QString constraintMessage(const QString& name)
{
    if (name.isEmpty())
        return {};
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("*.msg.xml"), false, lib);
    if (!lib)
        return {};
    IPtr<IXItemList> list;
    lib->Select(QStringLiteral("constraint"), list);
    for (int i = 0; list && i < list->get_Count(); ++i) {
        IPtr<IXItem> item = list->get_Items(i);
        if (VarToStr(XAttr(item.get(), QStringLiteral("name"))).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        IPtr<IXItem> msg;
        if (item->FindItem(QStringLiteral("msg"), msg) && msg)
            return VarToStr(msg->get_Value()).trimmed();
    }
    return {};
}

}  // namespace

QString VersionText(quint32 version)
{
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFFF);
}

bool Logon(int checks, IPtr<IDataBase>& db, bool useEnv)
{
    db = nullptr;
    if (useEnv) {
        IPtr<IfxEnv> env = Env();
        const QString dbName = env->GetStr(QStringLiteral("DBN"), QString()).trimmed();
        const QString userName = env->GetStr(QStringLiteral("UID"), QString()).trimmed();
        IPtr<IDump> vars = env->GetVars();
        const QString password = env->GetStr(QStringLiteral("PWD"), QString());
        const bool hasPassword = !password.isEmpty() || (vars && vars->IndexOf(QStringLiteral("PWD")) >= 0);
        if (!dbName.isEmpty() && !userName.isEmpty() && hasPassword) {
            InitAppTitle();
            return ConnectByName(checks, dbName, userName, password, db);
        }
    }
    TLogonData data;
    data.Checks = checks;
    try {
        if (!ShowLogonDlg(QString(), Connect, &data))
            return false;
    } catch (const EAbort&) {
        return false;
    }
    db = data.DataBase;
    return bool(db);
}

bool ConnectByName(int checks, const QString& dbName, const QString& userName, const QString& password,
                   IPtr<IDataBase>& db)
{
    db = nullptr;
    try {
        IPtr<IDBConfig> config = DBSession()->GetConfig();
        IPtr<IDump> params;
        if (!config || !config->GetAlias(dbName, params) || !params)
            DIE(Format(_("Отсутствует описание для базы данных \"%s\""), {dbName}));
        params->set_ByName(QStringLiteral("CONNECTSTR"), Variant(IBConnectStr(config.get(), dbName)));
        params->set_ByName(QStringLiteral("UID"), Variant(userName));
        params->set_ByName(QStringLiteral("PWD"), Variant(password));
        TLogonData data;
        data.Checks = checks;
        Connect(dbName, params.get(), &data);
        db = data.DataBase;
        return bool(db);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ErrDlg(exceptionText(e));
        return false;
    }
}

void Connect(const QString& dbName, IDump* params, void* userData)
{
    auto* data = static_cast<TLogonData*>(userData);
    IPtr<IDataBase> db;
    IPtr<IDBSysData> sysData;
    try {
        checkLocalFile(VarToStr(params->get_ByName(QStringLiteral("CONNECTSTR"))));
        try {
            db = DBSession()->Connect(dbName, params, true);
        } catch (const std::exception& e) {
            if (driverClass(e) != -1)
                throw;
            // The programs that set server passwords may have stored the scrambled form.
            const QString plain = VarToStr(params->get_ByName(QStringLiteral("PWD")));
            params->set_ByName(QStringLiteral("PWD"),
                               Variant(CryptServ::ScrambleStr(plain, TCryptDirection::Encode,
                                                              DeploySettings().LoginKey)));
            try {
                db = DBSession()->Connect(dbName, params, true);
            } catch (...) {
                params->set_ByName(QStringLiteral("PWD"), Variant(plain));
                throw;
            }
        }
        SetEnvLoginInfo(db->get_UserName(), db->get_Password());
        recordLoginValue(QStringLiteral("APP$UID"), db->get_UserName());
        recordLoginValue(QStringLiteral("APP$PWD"), db->get_Password());
        recordLoginValue(QStringLiteral("APP$PROFILE"), userProfile(db.get()));
        recordLoginValue(QStringLiteral("APP$DB"), db->get_ConnectStr());
        recordLoginValue(QStringLiteral("APP$DBN"), dbName);
        sysData = GetDBSysDataIntf(db.get());
        if (data && (data->Checks & lcDBVersion))
            checkDBVersion(db.get(), sysData);
        CheckPasswordAge(db.get());
        if (data && (data->Checks & lcUDFVersion))
            checkUDFVersion(sysData.get());
        if (data && (data->Checks & lcServerTime) && DBDef(db.get(), QStringLiteral("sys.check_server_time"), Variant(false)).ToBool())
            CheckServerTime(db.get(), DBDef(db.get(), QStringLiteral("sys.server_time_tolerance"), Variant(0)).ToInt(),
                            true, true, false);
        sysData->Refresh();
        CheckUserRecords(sysData.get());
        sysData = nullptr;
        if (data)
            data->DataBase = db;
    } catch (Exception& e) {
        sysData = nullptr;
        db = nullptr;
        clearLoginEnv();
        if (driverClass(e) == -1)
            throw ELogonError(SRejected);
        // Errors of the server keep the logon dialog open, as the layer's own database errors do.
        if (dynamic_cast<const EFbServerError*>(&e))
            throw EDatabaseError(e.Message());
        throw;
    } catch (...) {
        sysData = nullptr;
        db = nullptr;
        clearLoginEnv();
        throw;
    }
}

void InitSession(IDataBase* db)
{
    IPtr<IfxEnv> env = Env();
    IPtr<IDBConfig> config = DBSession()->GetConfig();
    const QString ini = config && !config->get_FileName().isEmpty() ? config->get_FileName()
                                                                     : TfxAppInfoPr::GetProductFileName(QStringLiteral("ini"));
    env->LoadIni(ini, QStringLiteral("user"));
    env->LoadIni(ini, QStringLiteral("user.") + GetEnv(QStringLiteral("APP$UID")));
    DBServ_Localize();
    LoadNumToText();
    LoadCurrencyNames(db);
    InstallDecimalHook();
    AccessInit(db);
    registerScriptConstants(db);
    RegisterReminderHooks(db);
    if (QCoreApplication::instance() && QCoreApplication::instance()->objectName() == QLatin1String("erp_client"))
        AppTimers().LoadTimers(db);
    CheckSystemNews(db);
}

QString ExplainConstraintError(const std::exception& e)
{
    const QString text = exceptionText(e);
    const int cls = driverClass(e);
    if (cls != -3 && cls != -4 && cls != -5)
        return text;
    QString name;
    if (const auto* fb = dynamic_cast<const EFbError*>(&e))
        name = fb->ConstraintName();
    if (name.isEmpty())
        name = constraintNameIn(text);
    const QString msg = constraintMessage(name);
    return msg.isEmpty() ? text : msg + QStringLiteral("\r\r") + text;
}

QString AppExceptionText(const std::exception& e)
{
    QString text = ExplainConstraintError(e);
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    return text;
}

void HandleAppException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    AppMessageBox(AppExceptionText(e), MB_ICONSTOP);
}

}  // namespace LogonProc
