// The client's start-up in process: the start-up table and its registrations, the main data module's logon on a real
// database (direct and through the dialog with key presses), the checks of logon, the session's set-up, the currency
// kept across runs, the explained constraint errors, the second-copy question and the first run's preparation.
#include "DMData.h"
#include "ErpClientTestUtil.h"
#include "LogonProc.h"
#include "XchgInit.h"

#include "AccessMasks.h"
#include "AppServ.h"
#include "AppTimers.h"
#include "DB.h"
#include "DBClasses.h"
#include "DBSysData.h"
#include "DataObjs.h"
#include "Exceptions.h"
#include "FBIntf.h"
#include "SQLParams.h"
#include "SessionDlgs.h"
#include "StgFile.h"
#include "SysControl.h"
#include "SysEnv.h"
#include "SysNum.h"
#include "TestUtil.h"
#include "ViewInst.h"
#include "fxScripts.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

// The test program carries the suite's version like the client program.
FX_VERSION_INFO("ProductKey=erp_client_tests\nProductName=Тарвел Корпорация\nFileVersion=" FX_FILE_VERSION "\n")

namespace {

// An environment that records the ini sections the session loads.
class TSessionTestEnv : public TLogonTestEnv {
public:
    QStringList Loaded;
    void LoadIni(const QString& fileName, const QString& section) override { Loaded << section; }
};

struct ScopedSessionEnv {
    IPtr<TSessionTestEnv> env = IPtr<TSessionTestEnv>(new TSessionTestEnv);
    TGetEnvIntfProc saved = FGetEnvIntf;
    static IPtr<TSessionTestEnv>& current()
    {
        static IPtr<TSessionTestEnv> e;
        return e;
    }
    ScopedSessionEnv()
    {
        current() = env;
        FGetEnvIntf = [](IPtr<IfxEnv>& out) { out = current().get(); };
    }
    ~ScopedSessionEnv()
    {
        FGetEnvIntf = saved;
        current().reset();
    }
    void set(const QString& name, const QString& value) { env->Values[name.toLower()] = value; }
};

class TFixedClock : public ISysControl {
public:
    QDateTime Now;
    bool PowerOff(bool) override { return false; }
    bool Reboot(bool) override { return false; }
    QDateTime LocalNow() override { return Now; }
    void SetLocalClock(const QDateTime&) override {}
};

class THandlerListener : public Implements<TInterfacedObject, IfxDataNotify> {
public:
    QStringList Heard;
    void Notify(IfxDataParams* params, const QString& actCode, int phase) override
    {
        QString obj;
        params->get_Obj_Code(obj);
        Heard << QStringLiteral("%1.%2:%3").arg(obj, actCode).arg(phase);
    }
};

// A database of its own for each test, reached under an alias of the test's settings file; the environment holds
// the direct logon unless a test clears it.
struct StartupFirst {
    StartupFirst() { EnsureClientStartup(); }  // before the doubles below replace what it fills
};

struct ClientDB : ::testing::Test, StartupFirst {
    ScopedConfigHome home;
    ScopedDBConfig config;
    ScopedSessionEnv env;
    QTemporaryDir dsk;
    QString path;
    QString alias;
    ModalScript script;
    QStringList shown;
    THandleExceptionProc savedHandler;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        alias = QStringLiteral("db_%1").arg(QString::fromLatin1(info->name()));
        path = NewTestDatabase(alias + QStringLiteral(".fdb"));
        config.alias(alias, path);
        env.set("DBN", alias);
        env.set("UID", "SYSDBA");
        env.set("PWD", "masterkey");
        env.set("dsk_file", dsk.filePath("test.dsk"));
        // The news were fetched today: the logon does not go to the feed.
        exec("update SYS$DATABASE set DT_SYSNEWS = current_date");
        savedHandler = FHandleExceptionProc;
        FHandleExceptionProc = [this](const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            if (!dynamic_cast<const EAbort*>(&e))
                shown << (ex ? ex->Message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        FHandleExceptionProc = savedHandler;
        // The settings file of the test is written now, while its folder and user are there.
        env.set("APP$UID", "SYSDBA");
        StgFile_Shutdown();
        StgFile_Startup();
    }

    // A statement on the test's database over a connection of its own, closed again at once.
    void exec(const QString& sql)
    {
        IPtr<IDataBase> db = ConnectTestDB(alias + QStringLiteral("_admin"), path);
        RunSQL(db.get(), sql);
    }
    Variant value(const QString& sql)
    {
        IPtr<IDataBase> db = ConnectTestDB(alias + QStringLiteral("_read"), path);
        return SelectValue(db.get(), sql);
    }
    bool connected() { return bool(messageOf([&] { DBSession()->GetDataBase(alias); }) == "<no exception>"); }
};

}  // namespace

TEST(ClientStartup, RunsEachStepOnceAndGuardsAgainstOtherModules)
{
    EnsureClientStartup();
    const QStringList all = ClientStartup_Ran();
    ASSERT_EQ(all.size(), ClientStartupSteps().size());
    EXPECT_EQ(all.first(), "RWObjs");
    EXPECT_EQ(all.last(), "XchgInit");
    EXPECT_TRUE(FGetEnvIntf && FGetAppDataIntf && FGetPersistIntf && FGetAccessLibIntf && FGetErrListIntf && LogoutProc &&
                FLoadInstProc);

    QStringList boxes;
    const TMessageBoxProc savedBox = FMessageBoxProc;
    FMessageBoxProc = [&](const QString&, const QString& text) { boxes << text; };
    ClientStartup_Run(FX_HINSTANCE);  // a second run does nothing
    EXPECT_TRUE(boxes.isEmpty());

    // Run from another module than the main program, each guarded unit says so and start-up goes on.
    ClientStartup_Done();
    EXPECT_TRUE(ClientStartup_Ran().isEmpty());
    EXPECT_FALSE(FGetEnvIntf);
    EXPECT_FALSE(FLoadInstProc);
    ClientStartup_Run(SFirstRunAlias.constData());
    FMessageBoxProc = savedBox;
    const QStringList guarded{"DBInit", "ErrList", "viewinst", "PagerDlg", "XchgInit"};
    ASSERT_EQ(boxes.size(), guarded.size()) << boxes.join("\n").toStdString();
    for (int i = 0; i < guarded.size(); ++i)
        EXPECT_TRUE(boxes[i].startsWith("Unit \"" + guarded[i] + "\" linked in module \"")) << boxes[i].toStdString();
    EXPECT_EQ(ClientStartup_Ran(), all);
}

TEST(ClientStartup, FactoriesAnswerWithTheirModes)
{
    EnsureClientStartup();
    IPtr<IDataBase> db = ConnectTestDB("factories");
    // Kept by the database (mode 1): the same object on every request.
    EXPECT_EQ(db->GetIntf<IDBDefs>(true).get(), db->GetIntf<IDBDefs>(true).get());
    EXPECT_EQ(db->GetIntf<IDBLockList>(true).get(), db->GetIntf<IDBLockList>(true).get());
    EXPECT_EQ(db->GetIntf<IDBClientData>(true).get(), db->GetIntf<IDBClientData>(true).get());
    EXPECT_EQ(db->GetIntf<IfxAccessSystem>(true).get(), db->GetIntf<IfxAccessSystem>(true).get());
    // A new object per request (mode 3).
    IPtr<IDBLock> lock1 = db->GetIntf<IDBLock>(true);
    IPtr<IDBLock> lock2 = db->GetIntf<IDBLock>(true);
    EXPECT_NE(lock1.get(), lock2.get());
    // Linked while referenced (mode 2).
    IPtr<IExchangeSysData> xchg = db->GetIntf<IExchangeSysData>(true);
    ASSERT_TRUE(xchg);
    EXPECT_EQ(db->GetIntf<IExchangeSysData>(true).get(), xchg.get());
}

namespace {
class TRecordingSetup : public Implements<TInterfacedObject, IExchangeSetup> {
public:
    QStringList Calls;
    void AddSendKind(int kind, int subKey) override { Calls << QStringLiteral("send %1/%2").arg(kind).arg(subKey); }
    void SetDeletions(const QString& value, int) override { Calls << "deletions " + value; }
    void SetSelectSQL(int kind, int, const QString& sql) override { Calls << QStringLiteral("sql %1 ").arg(kind) + sql; }
    void SetCondition(int kind, int, const QString& c) override { Calls << QStringLiteral("cond %1 ").arg(kind) + c; }
    void SetFields(int kind, int, const QString& f) override { Calls << QStringLiteral("fields %1 ").arg(kind) + f; }
    void SetTables(int kind, int, const QString& t) override { Calls << QStringLiteral("tables %1 ").arg(kind) + t; }
    void SetOrder(int kind, int, const QString& o) override { Calls << QStringLiteral("order %1 ").arg(kind) + o; }
};
}  // namespace

TEST(ClientStartup, ReplicationSystemDataAnswersFromItsTables)
{
    IPtr<IExchangeSysData> data = make_intf<TExchangeSysData, IExchangeSysData>();
    EXPECT_EQ(data->GetKindCount(), 56);
    EXPECT_EQ(data->GetTableCount(), 34);
    EXPECT_EQ(data->GetKind(0), 2);
    EXPECT_EQ(data->GetKind(55), 55);
    EXPECT_THROW(data->GetKind(56), EListError);
    int major = 0, minor = 0;
    EXPECT_TRUE(data->GetKindVersion(20, major, minor));
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 29);
    EXPECT_TRUE(data->GetKindVersion(106, major, minor));
    EXPECT_EQ(minor, 158);
    EXPECT_FALSE(data->GetKindVersion(999, major, minor));
    QString text;
    data->GetKindTable(101, text);
    EXPECT_EQ(text, "AccessGroups");  // the first of its three rows
    data->GetKindCaption(45, text);
    EXPECT_EQ(text, "Банки");
    data->GetKindTable(999, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(data->IsKindListed(2));
    EXPECT_FALSE(data->IsKindListed(1));
    EXPECT_TRUE(data->GetKindFlag2(1));
    EXPECT_FALSE(data->GetKindFlag2(999));
    data->GetEngineFileName(text);
    EXPECT_EQ(text, "exchange_engine.dll");
    EXPECT_EQ(data->GetTableKind(33), 42);
    data->GetTableCode(0, text);
    EXPECT_EQ(text, "PROPERTIES");
    data->GetTableCaption(3, text);
    EXPECT_EQ(text, "Менеждеры");

    IPtr<TRecordingSetup> setup(new TRecordingSetup);
    data->SetDefaultFilters(setup.get());
    EXPECT_EQ(setup->Calls.first(), "send 20/0");
    EXPECT_TRUE(setup->Calls.contains("order 20 DTTMx, DTx, DT"));
    EXPECT_TRUE(setup->Calls.contains("sql 102 select distinct cast(1 as integer) as id from sys$database"));
    EXPECT_TRUE(setup->Calls.contains("cond 36 Type_ID=0$NO_STD_SEND_MACRO$"));
    EXPECT_TRUE(setup->Calls.contains("cond 20 c.id=docs.dociden and c.class_id not in (501,511,910)"));
    EXPECT_EQ(setup->Calls.size(), 1 + 1 + 3 + 1 + 4 + 8);
}

TEST_F(ClientDB, DirectLogonSetsUpTheSessionAndRunsTheStartUpHandlers)
{
    IPtr<THandlerListener> listener(new THandlerListener);
    RegisterDataNotification(listener.get());
    exec("update SYS$APPDATA set SCRIPT_DATA = '<lib><scripts><script code=\"globalobjects\">"
         "<item code=\"const\" name=\"StartupTestRate\" typename=\"Integer\">20</item>"
         "<item code=\"CONST\" name=\"StartupTestRate\" typename=\"Integer\">21</item>"
         "</script></scripts></lib>'");
    exec("insert into SYS$APPHOOKS (CODE, DELAY) values ('stock.autoexec', 600000)");
    qApp->setObjectName("erp_client");
    {
        TdmData data;
        ASSERT_TRUE(data.DataBase());
        EXPECT_TRUE(connected());
        EXPECT_EQ(GetEnv("APP$UID"), "SYSDBA");
        EXPECT_EQ(GetEnv("APP$DBN"), alias);
        EXPECT_EQ(GetEnv("APP$DB"), path);
        // The session: the user's sections of the settings, script constants, timers of the main client.
        EXPECT_EQ(env.env->Loaded, (QStringList{"user", "user.SYSDBA"}));
        ASSERT_TRUE(GlobalUnit()->FindLocal("StartupTestRate"));
        ASSERT_EQ(script.Boxes.size(), 1) << script.Boxes.join("|").toStdString();
        EXPECT_EQ(script.Boxes[0], "Ошибка при регистрации константы \"StartupTestRate\" в скрипте:\r"
                                   "объект \"StartupTestRate\" уже зарегистрирован");
        EXPECT_TRUE(AppTimers().Find("stock.autoexec"));
        EXPECT_TRUE(listener->Heard.contains("stock.autoexec:2")) << listener->Heard.join(",").toStdString();
        // The first logon of the administrator records the database and gives him the default password.
        EXPECT_EQ(value("select count(*) from SYS$INFO").ToInt(), 1);
        EXPECT_NE(value("select KEY1 from SYS$USERS where NAME = 'SYSDBA'").ToInt(), 0);
    }
    qApp->setObjectName(QString());
    AppTimers().Clear();
    GlobalUnit()->RemoveItem("StartupTestRate");
    UnregisterDataNotification(listener.get());
    EXPECT_FALSE(connected());
}

TEST_F(ClientDB, LogonDialogConnectsWithTypedValues)
{
    env.set("DBN", "");
    script.Steps << [&](QWidget* form) {
        auto* pwd = child<TEdit>(form, "edtPWD");
        EXPECT_EQ(child<TEdit>(form, "edtUID")->text(), "sysdba");
        pwd->setFocus();
        pwd->selectAll();
        QTest::keyClick(pwd, Qt::Key_Backspace);
        typeText(pwd, "masterkey");
        saveScreenshot(form, "ErpClient_LogonDlg");
        QTest::keyClick(pwd, Qt::Key_Return);
    };
    TdmData data;
    EXPECT_TRUE(data.DataBase());
    EXPECT_EQ(GetEnv("APP$DBN"), alias);
}

TEST_F(ClientDB, CancelledDialogAbortsSilentlyWithNothingConnected)
{
    env.set("UID", "");
    script.Steps << [](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_THROW(TdmData data, EAbort);
    EXPECT_FALSE(connected());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ClientDB, VersionMismatchDeclinedRefusesTheLogon)
{
    exec("update SYS$DATABASE set VERSION = 0");
    script.BoxKeys << Qt::Key_Escape << Qt::Key_Return;  // No to the update, then the error
    EXPECT_THROW(TdmData data, EAbort);
    ASSERT_EQ(script.Boxes.size(), 2);
    const QString mismatch = "Версия базы данных (0.0) не соответствует версии программы (" +
                             LogonProc::VersionText(quint32(AppExeVersion())) +
                             ").\r\rНеобходимо выполнить обновление базы данных.";
    EXPECT_EQ(script.Boxes[0], mismatch + "\r\rЗапустить процесс обновления базы данных с сохранением файловой копии базы ?");
    EXPECT_EQ(script.Boxes[1], mismatch);
    EXPECT_FALSE(connected());
    EXPECT_EQ(GetEnv("APP$PWD"), "");
}

TEST_F(ClientDB, VersionMismatchCuredByTheAdministrationTool)
{
    exec("update SYS$DATABASE set VERSION = 0");
    QTemporaryDir tools;
    const QString tool = tools.filePath("db_admin");
    const QString argsFile = tools.filePath("args");
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The stand-in brings the database to the program's version and records how it was called.
        const quint32 app = quint32(AppExeVersion());
        const int stored = (app >> 16) >= 5 ? int(app >> 16) * 1000 + int(app & 0xFFFF) : int(app >> 16) * 100 + int(app & 0xFFFF);
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n"
                               "echo 'update SYS$DATABASE set VERSION = %2; commit;' | "
                               "ISC_USER=SYSDBA ISC_PASSWORD= isql-fb -q '%3'\n")
                    .arg(argsFile)
                    .arg(stored)
                    .arg(path)
                    .toUtf8());
    }
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    const QString savedTool = MaintenanceToolDevPath;
    MaintenanceToolDevPath = tool;
    script.BoxKeys << Qt::Key_Return;  // Yes: run the update
    {
        TdmData data;
        EXPECT_TRUE(data.DataBase());
    }
    MaintenanceToolDevPath = savedTool;
    ASSERT_EQ(script.Boxes.size(), 1);
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "-au|" + alias + "|SYSDBA|masterkey|");
}

TEST_F(ClientDB, OldFunctionLibraryWarnsAndTheLogonGoesOn)
{
    exec("alter function UDF_VER returns integer as begin return 201; end");
    {
        TdmData data;
        EXPECT_TRUE(data.DataBase());
    }
    ASSERT_EQ(script.Boxes.size(), 1);
    EXPECT_EQ(script.Boxes[0], "Необходимо обновить UDF библиотеку  (fbfs2.dll) сервера базы данных.\r\r"
                               "Требуется версия 2.2 или выше (установлена 2.1).");
}

TEST_F(ClientDB, ServerClockIsCheckedWhenTheDefinitionAsksForIt)
{
    TFixedClock clock;
    clock.Now = QDateTime::currentDateTime().addDays(2);
    SetSysControl(&clock);
    script.BoxKeys << Qt::Key_Escape;  // do not set the workstation's clock
    {
        TdmData data;
        EXPECT_TRUE(data.DataBase());
        EXPECT_TRUE(script.Boxes.isEmpty());  // not asked for yet
    }
    exec("insert into SYS$DEFINES (CODE, VTYPE, VN) values ('sys.check_server_time', 'B', 1)");
    {
        TdmData data;
        EXPECT_TRUE(data.DataBase());
    }
    SetSysControl(nullptr);
    ASSERT_EQ(script.Boxes.size(), 1);
    EXPECT_TRUE(script.Boxes[0].startsWith("Время сервера и рабочей станции отличаются")) << script.Boxes[0].toStdString();
}

TEST_F(ClientDB, CurrencyIsStoredAtCloseAndRestoredAtTheNextStart)
{
    QList<int> asked;
    FSelectCurrencyProc = [&](int id) {
        asked << id;
        return true;
    };
    const int savedCurrency = Currency_ID;
    {
        TdmData data;
        Currency_ID = 7;
    }
    asked.clear();
    {
        TdmData data;
        Currency_ID = 9;
    }
    FSelectCurrencyProc = nullptr;
    Currency_ID = savedCurrency;
    EXPECT_EQ(asked, QList<int>{7});
    IPtr<IPersistStg> stg;
    GetPersistStgIntf(6904, "SYS_COMMON", stg);
    Variant stored;
    ASSERT_TRUE(stg->ReadValue("CURRENCY_ID", stored));
    EXPECT_EQ(stored.ToInt(), 9);
}

TEST_F(ClientDB, WrongUserOrMissingFileOrUnknownAliasEndsTheLogon)
{
    struct Case {
        const char* name;
        QString dbn;
        QString expected;
    } cases[] = {
        {"unknown alias", "нет такой базы", "Отсутствует описание для базы данных \"нет такой базы\""},
        {"missing file", "missing", "Файл базы данных \"/nonexistent/erp.fdb\" не найден."},
    };
    config.alias("missing", "/nonexistent/erp.fdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Boxes.clear();
        qunsetenv("APP$UID");
        env.set("DBN", c.dbn);
        EXPECT_THROW(TdmData data, EAbort);
        ASSERT_EQ(script.Boxes.size(), 1);
        EXPECT_EQ(script.Boxes[0], c.expected);
        EXPECT_EQ(GetEnv("APP$UID"), "");
    }
}

TEST_F(ClientDB, ConstraintErrorsAreExplainedFromTheCatalogue)
{
    IPtr<IDataBase> db = ConnectTestDB(alias + "_fk", path);
    try {
        RunSQL(db.get(), "insert into SYS$APPHOOKS_USERS (CODE, USER_NAME) values ('nothing', 'IVANOV')");
        FAIL() << "the foreign key let the row in";
    } catch (const std::exception& e) {
        const QString server = static_cast<const Exception&>(e).Message();
        const QString shown = LogonProc::AppExceptionText(e);
        // The server's text ends in a bracket: no full stop after it.
        EXPECT_EQ(shown, "Периодическая задача с таким кодом не найдена.\r\r" + server);
        EXPECT_TRUE(server.endsWith(u')')) << server.toStdString();
    }
    // An error that is not a constraint's keeps its text.
    try {
        RunSQL(db.get(), "insert into NO_SUCH_TABLE values (1)");
    } catch (const std::exception& e) {
        EXPECT_FALSE(LogonProc::AppExceptionText(e).contains("\r\r"));
    }
}

TEST(ClientErrors, FullStopFollowsOnlyLettersDigitsAndSignsAboveIt)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Нет связи", "Нет связи."}, {"код 42", "код 42."}, {"(см. журнал)", "(см. журнал)"},
        {"Продолжить?", "Продолжить?."}, {"Готово!", "Готово!"}, {"конец.", "конец."},
        {"a, b,", "a, b,"}, {"", ""}, {"ends with blank ", "ends with blank "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogonProc::AppExceptionText(Exception(QString::fromUtf8(c.text))), QString::fromUtf8(c.shown))
            << c.text;
}

TEST(ClientErrors, SecondCopyIsAskedAbout)
{
    EXPECT_TRUE(AskRunSecondCopy([] { return false; }));
    ModalScript script;
    script.BoxKeys << Qt::Key_Escape << Qt::Key_Return;
    QGuiApplication::setApplicationDisplayName("Тарвел Корпорация");
    EXPECT_FALSE(AskRunSecondCopy([] { return true; }));  // No
    EXPECT_TRUE(AskRunSecondCopy([] { return true; }));   // Yes (the default button)
    ASSERT_EQ(script.Boxes.size(), 2);
    EXPECT_EQ(script.Boxes[0], "Программа Тарвел Корпорация уже запущена.\r\rЗапустить еще одну копию?");
}

TEST(ClientFirstRun, SettingsFilesAreCheckedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;  // empty: accepted
    } cases[] = {
        {"empty", "", ""},
        {"sections", "; settings\n[Alias.Main]\nDATABASE=/x.fdb\n\n[user]\nlogon_save_pwd=0\n", ""},
        {"bom", "\xEF\xBB\xBF[user]\nx=1\n", ""},
        {"binary", QByteArray("\x00\x01\x02[x]", 6), "строка 1: это не текст"},
        {"not utf8", "[user]\nname=\xCF\xF0\xE8\n", "строка 1: это не текст"},
        {"before section", "DATABASE=/x.fdb\n[user]\n", "строка 1: строка вне раздела"},
        {"open section", "[user]\n[Alias.Main\n", "строка 2: незакрытое имя раздела"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".ini");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const QString error = messageOf([&] { CheckSettingsFile(file); });
        if (*c.reason == 0)
            EXPECT_EQ(error, "<no exception>");
        else
            EXPECT_TRUE(error.startsWith("Файл настроек \"" + file + "\" повреждён (" + QString::fromUtf8(c.reason) + ")"))
                << error.toStdString();
    }
    EXPECT_EQ(messageOf([&] { CheckSettingsFile(dir.filePath("absent.ini")); }), "<no exception>");
}

TEST(ClientFirstRun, MakesTheUsersDatabaseOnceAndWritesItsAlias)
{
    EnsureClientStartup();
    ScopedConfigHome home;
    ScopedDBConfig config;
    QTemporaryDir data;
    const QByteArray savedAppData = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(data.path()));
    const QString target = FirstRunDatabasePath();
    EXPECT_TRUE(target.startsWith(data.path() + "/Q-Line/"));

    // A damaged settings file: nothing is made, nothing written.
    QFile::remove(target);
    {
        QFile f(config.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("garbage before any section\n");
    }
    EXPECT_TRUE(messageOf([] { PrepareFirstRun(TestDatabasePath()); }).contains("повреждён"));
    EXPECT_FALSE(QFile::exists(target));
    QFile::remove(config.file);

    EXPECT_EQ(messageOf([] { PrepareFirstRun("/nonexistent/new.fdb"); }),
              "Не найдена новая база данных \"/nonexistent/new.fdb\", поставляемая с программой.");
    EXPECT_TRUE(PrepareFirstRun(TestDatabasePath()));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    IPtr<IDump> params;
    ASSERT_TRUE(DBSession()->GetConfig()->GetAlias(SFirstRunAlias, params));
    EXPECT_EQ(params->get_ByName("DATABASE").ToString(), target);
    // Named now: nothing more happens, and an existing file is never replaced.
    EXPECT_FALSE(PrepareFirstRun(TestDatabasePath()));
    DBSession()->GetConfig()->DeleteAlias(SFirstRunAlias);
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    const qint64 size = QFileInfo(target).size();
    EXPECT_TRUE(PrepareFirstRun(TestDatabasePath()));
    EXPECT_EQ(QFileInfo(target).size(), size);
    if (savedAppData.isNull())
        qunsetenv("APPDATA");
    else
        qputenv("APPDATA", savedAppData);
}
