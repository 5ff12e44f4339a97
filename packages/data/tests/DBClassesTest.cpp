#include "DBClasses.h"
#include "DataTestUtil.h"

#include "IBClient.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {


IPtr<IDataBase> Connect(const QString& name, bool asDefault = false)
{
    return ConnectTestDatabase(name, TestDatabasePath(), asDefault);
}

struct ITestPart : IUnknown {
    FX_INTERFACE(IUnknown, "{6A1C2E10-0000-4000-8000-00000000A001}")
    virtual int Serial() = 0;
};
struct IOtherPart : IUnknown {
    FX_INTERFACE(IUnknown, "{6A1C2E10-0000-4000-8000-00000000A002}")
};

int liveParts = 0;
int madeParts = 0;

class TTestPart : public Implements<TfxInterfacedObject, ITestPart> {
public:
    TTestPart() : serial_(++madeParts) { ++liveParts; }
    ~TTestPart() override { --liveParts; }
    int Serial() override { return serial_; }

private:
    int serial_;
};

}  // namespace

TEST(IBConnectStr, BuildsTheConnectStringByProtocol)
{
    struct Case {
        QString host, path, protocol, expected;
    };
    const std::vector<Case> cases = {
        {"", "/data/db.fdb", "TCP", "/data/db.fdb"},
        {"srv", "/data/db.fdb", "", "srv:/data/db.fdb"},
        {"srv", "/data/db.fdb", "tcp", "srv:/data/db.fdb"},
        {"srv", "db.fdb", "netbeui", "\\\\srv\\db.fdb"},
        {"srv", "db.fdb", "IPX", "srv@db.fdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IBConnectStr(c.host, c.path, c.protocol), c.expected) << c.protocol.toStdString();
    EXPECT_EQ(messageOf([] { IBConnectStr("srv", "", ""); }), "IBConnectStr: path is empty");
    IPtr<IDump> params = Dump_ByValues("HOST;DATABASE", Variant{"srv", "/d.fdb"});
    EXPECT_EQ(IBConnectStr(params.get()), "srv:/d.fdb");
}

TEST(DBSession, FindsConnectionsByNameAndKeepsTheDefault)
{
    IPtr<IDataBase> main = Connect("Main", true);
    EXPECT_EQ(DBSession()->GetDataBase("MAIN"), main);
    EXPECT_EQ(DBSession()->GetDefaultDataBase(), main);
    EXPECT_EQ(messageOf([] { DBSession()->GetDataBase(""); }), "Имя базы данных не задано.");
    EXPECT_EQ(messageOf([] { DBSession()->GetDataBase("nowhere"); }),
              "Отсутствует подлючение к базе данных \"nowhere\".");
    EXPECT_EQ(messageOf([] { Connect("main"); }), "Соединение с базой данных \"main\" уже установлено.");
    EXPECT_EQ(messageOf([] { Connect(""); }), "Имя базы данных не задано.");

    IPtr<IDataBase> copy = main->Clone("Copy");
    EXPECT_EQ(copy->get_ConnectStr(), main->get_ConnectStr());
    EXPECT_EQ(copy->get_UserName(), "SYSDBA");
    EXPECT_NE(copy->GetParam("ATTACH_ID").ToInt64(), main->GetParam("ATTACH_ID").ToInt64());
    EXPECT_TRUE(copy->GetParam("NO_SUCH").IsNull());
    copy->SetParam("EXTRA", 5);
    EXPECT_EQ(copy->GetParams()->get_ByName("EXTRA").ToInt(), 5);
    EXPECT_TRUE(IsDBA(copy.get(), "sysdba"));
    EXPECT_FALSE(IsDBA(copy.get(), "CASHIER"));

    main = nullptr;  // the connection goes: it leaves the list and stops being the default
    EXPECT_EQ(DBSession()->GetDefaultDataBase(), nullptr);
    EXPECT_THROW(DBSession()->GetDataBase("Main"), Exception);
}

TEST(DBSession, TakesTheLogonHandedDownByTheParentProcess)
{
    RegisterClientDriver();
    qputenv("APP$DB", TestDatabasePath().toUtf8());
    qputenv("APP$DBN", "FromParent");
    qputenv("APP$UID", "SYSDBA");
    qputenv("APP$PWD", "");
    IPtr<IDataBase> db = DBSession()->ConnectFromEnv();
    EXPECT_EQ(db->get_Name(), "FromParent");
    EXPECT_EQ(db->get_UserName(), "SYSDBA");
    EXPECT_EQ(DBSession()->GetDefaultDataBase(), db);

    // A description without a user takes the inherited one.
    IPtr<IDump> params = Dump_ByValues("CONNECTSTR", Variant{TestDatabasePath()});
    IPtr<IDataBase> second = DBSession()->Connect("Inherited", params.get(), false);
    EXPECT_EQ(second->get_UserName(), "SYSDBA");
    EXPECT_TRUE(params->IndexOf("ATTACH_ID") >= 0);  // the caller's dump itself carries the parameters
    for (const char* name : {"APP$DB", "APP$DBN", "APP$UID", "APP$PWD"})
        qunsetenv(name);
}

TEST(DBSession, ReportsASecondDriverAndMissingServices)
{
    RegisterClientDriver();
    QString shown;
    IPtr<IfxDBDriver> before = DBSession()->GetDriver();
    {
        HookGuard<TMessageBoxProc> box(FMessageBoxProc, [&](const QString&, const QString& text) { shown = text; });
        DBSession()->SetDriver([] { return make_intf<TDBDriverIntf, IfxDBDriver>(); });
    }
    EXPECT_EQ(shown, "Драйвер доступа к базам данных уже установлен.\r\rDBDriver: \"IBX\"");
    EXPECT_EQ(DBSession()->GetDriver(), before);

    IPtr<IDataBase> db = Connect("services");
    EXPECT_EQ(messageOf([] { DBSession()->GetConfig(); }), "DBSession: IDBConfig not registered");
    EXPECT_EQ(messageOf([&] { GetDBLockIntf(db.get()); }), "IDBLock not implemented");
    EXPECT_EQ(messageOf([&] { GetDBClientDataIntf(db.get()); }), "IDBClientData not implemented");
    EXPECT_EQ(messageOf([&] { GetDataCacheIntf(db.get(), "X"); }), "FGetDataCacheIntf: not assigned");
    EXPECT_EQ(ODBC_IBConnectStr(db.get()),
              "Driver=Firebird/InterBase(r) driver;Database=" + TestDatabasePath() +
                  ";UID=SYSDBA;PWD=;Dialect=3;Charset=WIN1251");
}

TEST(DBSession, CreatesRegisteredObjectsByModeAndInstance)
{
    // Factories are process-wide and never removed: instances 0, 1 and 2 of one identity, one mode each.
    auto factory = [](IDataBase*) { return IPtr<IUnknown>(make_intf<TTestPart, ITestPart>()); };
    DBSession()->RegisterIntf(ITestPart::IID, factory, 0, 1);
    DBSession()->RegisterIntf(ITestPart::IID, factory, 1, 3);
    DBSession()->RegisterIntf(ITestPart::IID, factory, 2, 2);
    DBSession()->RegisterIntf(ITestPart::IID, factory, 0, 3);  // a second entry for the same identity is never reached

    const int liveBefore = liveParts;
    {
        IPtr<IDataBase> db = Connect("factories");
        // Mode 1, instance 0: one object kept by the connection, reached also through QueryInterface.
        IPtr<ITestPart> a = db->GetIntf<ITestPart>();
        IPtr<ITestPart> b = IPtr<IDataBase>(db).query<ITestPart>();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Serial(), b->Serial());
        a = nullptr;
        b = nullptr;
        EXPECT_EQ(liveParts, liveBefore + 1);  // still kept by the connection

        // Mode 3, instance 1: a new object each time, reached separately from instance 0.
        IPtr<ITestPart> c = db->GetIntfEx<ITestPart>(1);
        IPtr<ITestPart> d = db->GetIntfEx<ITestPart>(1);
        EXPECT_NE(c->Serial(), d->Serial());
        EXPECT_NE(c->Serial(), db->GetIntf<ITestPart>()->Serial());
        c = nullptr;
        d = nullptr;
        EXPECT_EQ(liveParts, liveBefore + 1);

        // Mode 2, instance 2: linked while referenced, gone with its last reference.
        IPtr<ITestPart> e = db->GetIntfEx<ITestPart>(2);
        IPtr<ITestPart> f = db->GetIntfEx<ITestPart>(2);
        EXPECT_EQ(e->Serial(), f->Serial());
        const int serial = e->Serial();
        e = nullptr;
        f = nullptr;
        EXPECT_EQ(liveParts, liveBefore + 1);
        EXPECT_NE(db->GetIntfEx<ITestPart>(2)->Serial(), serial);

        // Nothing registered: false, or the error with the identity and the instance.
        void* out = nullptr;
        EXPECT_FALSE(db->GetIntfEx(IOtherPart::IID, 7, &out, false));
        EXPECT_EQ(messageOf([&] { db->GetIntfEx(IOtherPart::IID, 7, &out, true); }),
                  "GUID: {6A1C2E10-0000-4000-8000-00000000A002}\rinstance: 7\r\rDatabase interface not registered.");
        EXPECT_FALSE(IPtr<IDataBase>(db).query<IOtherPart>());
        // The driver connection's own interfaces answer too.
        EXPECT_TRUE(IPtr<IDataBase>(db).query<IfxFbAttachment>());
    }
    EXPECT_EQ(liveParts, liveBefore);  // the kept object went with the connection
}

namespace {
class TSubscriber : public Implements<TInterfacedObject, IfxDataBaseSubscriber> {
public:
    TSubscriber(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
    void Notify(int event) override { log_ << QStringLiteral("%1:%2").arg(name_).arg(event); }

private:
    QStringList& log_;
    QString name_;
};
}  // namespace

TEST(DBSession, NotifiesSubscribersAfterTheMainTransactionOnly)
{
    IPtr<IDataBase> db = Connect("subscribers");
    QStringList log;
    IPtr<IfxDataBaseSubscriber> first = make_intf<TSubscriber, IfxDataBaseSubscriber>(log, "first");
    IPtr<IfxDataBaseSubscriber> second = make_intf<TSubscriber, IfxDataBaseSubscriber>(log, "second");
    auto subscribeBoth = [&] {
        EXPECT_EQ(db->Subscribe(first.get()), 0);
        EXPECT_EQ(db->Subscribe(second.get()), 1);
        EXPECT_EQ(db->Subscribe(first.get()), 0);  // once only
    };
    subscribeBoth();
    db->StartTransaction(2);
    db->Commit(2);
    EXPECT_TRUE(log.isEmpty());
    db->StartTransaction(1);
    db->Commit(1);
    EXPECT_EQ(log, QStringList({"first:1", "second:1"}));
    db->StartTransaction(1);
    db->Commit(1);
    EXPECT_EQ(log.size(), 2);  // the list was emptied

    subscribeBoth();
    db->Unsubscribe(second.get());
    db->StartTransaction(1);
    db->Rollback(1);
    EXPECT_EQ(log.last(), "first:2");
    EXPECT_EQ(log.size(), 3);
}

namespace {
// The definitions object a host registers: SYS$DEFINES read through the connection that owns it.
class TTestDefs : public Implements<TfxInterfacedObject, IDBDefs> {
public:
    explicit TTestDefs(IDataBase* db) : db_(db) {}
    IPtr<IDump> get_Values() override { return GetDumpIntf(); }
    bool GetValue(const QString& key, Variant& value) override
    {
        IPtr<IDump> params = GetDumpIntf();
        params->set_ByName("CODE", key);
        IPtr<IQuery> q = db_->OpenQueryParams("select CODE, VTYPE, VN, VS from SYS$DEFINES where CODE = :CODE",
                                              params.get());
        if (q->Eof())
            return false;
        const QString type = q->get_FieldValue(1).ToString();
        value = type == "S" || type == "E" ? q->get_FieldValue(3) : q->get_FieldValue(2);
        return true;
    }
    void SetValue(const QString&, const QString&, const Variant&) override {}
    void Reset() override {}

private:
    IDataBase* db_;  // the controller: not counted
};
}  // namespace

TEST(DBDef, ReadsDefinitionsWithTheDefaultRules)
{
    static const bool registered = [] {
        DBSession()->RegisterIntf(IDBDefs::IID, [](IDataBase* db) { return IPtr<IUnknown>(make_intf<TTestDefs, IDBDefs>(db)); }, 0,
                                  1);
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = Connect("defs");
    db->ExecSQL("delete from SYS$DEFINES", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('B.ZERO', 'B', 0, null)", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('B.TWO', 'N', 2, null)", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('S.ONE', 'S', null, '1')", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('S.ZERO', 'S', null, '0')", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('S.EMPTY', 'S', null, '')", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('N.NULL', 'N', null, null)", nullptr);
    db->ExecSQL("insert into SYS$DEFINES (CODE, VTYPE, VN, VS) values ('RET.ROUND_PRICE', 'N', 2.5, null)", nullptr);
    struct Case {
        const char* key;
        Variant defaultValue;
        Variant expected;
    };
    const std::vector<Case> cases = {
        {"B.ZERO", false, false},       {"B.TWO", false, true},        {"S.ONE", false, true},
        {"S.ZERO", true, false},        {"N.NULL", true, true},         {"NO.SUCH", 7, 7},
        {"S.EMPTY", "dflt", "dflt"},    {"S.EMPTY", 3, ""},             {"RET.ROUND_PRICE", 0, 2.5},
        {"S.ONE", "x", "1"},
    };
    for (const Case& c : cases) {
        const Variant value = DBDef(db.get(), c.key, c.defaultValue);
        EXPECT_TRUE(value == c.expected) << c.key << " gave " << VarToStr(value).toStdString();
        EXPECT_EQ(value.VarType(), c.expected.VarType()) << c.key;
    }
    EXPECT_TRUE(DBDef(db.get(), "B.TWO"));
    EXPECT_FALSE(DBDef(db.get(), "NO.SUCH"));
    int number = 0;
    EXPECT_TRUE(GetDBDef(db.get(), "RET.ROUND_PRICE", number));
    EXPECT_FALSE(GetDBDef(db.get(), "NO.SUCH", number));
}

TEST(GenID, AdvancesTheGeneratorOfTheName)
{
    IPtr<IDataBase> db = Connect("generators");
    db->ExecSQL("create sequence GENTEST_ID", nullptr);
    EXPECT_EQ(db->GenID("GENTEST", 1), 1);
    EXPECT_EQ(db->GenID("GENTEST", 10), 11);
    EXPECT_EQ(db->GenID("GENTEST", 0), 11);
    EXPECT_EQ(messageOf([&] { db->GenID("X_ID, 1) from rdb$database; --", 1); }),
              "Недопустимое имя генератора \"X_ID, 1) from rdb$database; --_ID\"");
}

TEST(DBSession, ProviderAppliesUnderTheMainTransaction)
{
    IPtr<IDataBase> db = Connect("provider");
    db->ExecSQL("create table PROVIDED (ID integer not null primary key, NAME varchar(20))", nullptr);
    QStringList log;
    IPtr<IfxDataBaseSubscriber> subscriber = make_intf<TSubscriber, IfxDataBaseSubscriber>(log, "s");
    TClientDataSet cds;
    cds.Provider = db->GetProvider()->get_DataProvider();
    cds.CommandText = "select ID, NAME from PROVIDED";
    cds.Open();
    cds.Append();
    cds.FieldByName("ID")->SetValue(1);
    cds.Post();
    // Started here, committed here: subscribers hear of it.
    db->Subscribe(subscriber.get());
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(log, QStringList({"s:1"}));
    EXPECT_FALSE(db->InTransaction());

    // Inside the caller's transaction the changes join it and wait for the caller's decision.
    db->StartTransaction(1);
    cds.Append();
    cds.FieldByName("ID")->SetValue(2);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_TRUE(db->InTransaction());
    db->Rollback(1);
    IPtr<IQuery> q = db->OpenQuery("select count(*) from PROVIDED", true);
    EXPECT_EQ(q->get_FieldValue(0).ToInt(), 1);
}

namespace {
Variant SelectValue(IDataBase* db, const QString& sql)
{
    IPtr<IQuery> q = db->OpenQuery(sql, true);
    return q->get_FieldValue(0);
}
}  // namespace

TEST(DBSession, ProviderWritesBackToTheTableTheSelectReadsFrom)
{
    IPtr<IDataBase> db = Connect("writeback");
    db->ExecSQL("create table WB_DOCS (ID integer not null primary key, WB_DT date, NAME varchar(20))", nullptr);
    db->ExecSQL("create table WB_DT (ID integer, NAME varchar(20))", nullptr);
    db->ExecSQL("create table WB_NOTES (DOC_ID integer, TXT varchar(20))", nullptr);
    // Select lists in which the first "from" of the text is not the table's.
    const QStringList selects = {
        "select ID, extract(year from WB_DT) as Y, NAME from WB_DOCS",
        "select ID, (select max(TXT) from WB_NOTES n where n.DOC_ID = d.ID) as T, NAME from WB_DOCS d",
        "select ID, 'from WB_DT' as L, NAME from WB_DOCS",
        "select ID, /* from WB_DT */ NAME -- from WB_DT\n from WB_DOCS",
        "select d.ID as KEY_ID, d.NAME as TITLE, n.TXT from WB_DOCS d left join WB_NOTES n on n.DOC_ID = d.ID",
        "select * from WB_DOCS",
    };
    int id = 0;
    for (const QString& select : selects) {
        SCOPED_TRACE(select.toStdString());
        ++id;
        db->ExecSQL(QStringLiteral("insert into WB_DOCS (ID, WB_DT, NAME) values (%1, '2024-05-01', 'old')").arg(id),
                    nullptr);
        TClientDataSet cds;
        cds.Provider = db->GetProvider()->get_DataProvider();
        cds.CommandText = select;
        cds.Open();
        const QString idField = cds.FindField("KEY_ID") ? "KEY_ID" : "ID";
        const QString nameField = cds.FindField("TITLE") ? "TITLE" : "NAME";
        ASSERT_TRUE(cds.Locate(idField, id));
        cds.Edit();
        cds.FieldByName(nameField)->SetValue("new");
        cds.Post();
        cds.Append();
        cds.FieldByName(idField)->SetValue(100 + id);
        cds.FieldByName(nameField)->SetValue("added");
        cds.Post();
        ASSERT_EQ(cds.ApplyUpdates(0), 0);
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select NAME from WB_DOCS where ID = %1").arg(id)).ToString(),
                  "new");
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select NAME from WB_DOCS where ID = %1").arg(100 + id)).ToString(),
                  "added");
        ASSERT_TRUE(cds.Locate(idField, 100 + id));
        cds.Delete();
        ASSERT_EQ(cds.ApplyUpdates(0), 0);
        EXPECT_EQ(SelectValue(db.get(), "select count(*) from WB_DOCS").ToInt(), id);
        EXPECT_EQ(SelectValue(db.get(), "select count(*) from WB_DT").ToInt(), 0);
        EXPECT_EQ(SelectValue(db.get(), "select count(*) from WB_NOTES").ToInt(), 0);
    }

    // A row found by its previous values, nulls included; someone else's change makes the write fail.
    db->ExecSQL("insert into WB_DOCS (ID) values (50)", nullptr);
    TClientDataSet cds;
    cds.Provider = db->GetProvider()->get_DataProvider();
    cds.CommandText = "select ID, WB_DT, NAME from WB_DOCS where ID = 50";
    cds.Open();
    cds.Edit();
    cds.FieldByName("NAME")->SetValue("set");
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(SelectValue(db.get(), "select NAME from WB_DOCS where ID = 50").ToString(), "set");
    db->ExecSQL("update WB_DOCS set NAME = 'theirs' where ID = 50", nullptr);
    cds.Edit();
    cds.FieldByName("NAME")->SetValue("mine");
    cds.Post();
    EXPECT_THROW(cds.ApplyUpdates(0), Exception);
    EXPECT_EQ(SelectValue(db.get(), "select NAME from WB_DOCS where ID = 50").ToString(), "theirs");
}

namespace {
class TTestConfig : public Implements<TInterfacedObject, IDBConfig> {
public:
    QString get_FileName() override { return "test.cfg"; }
    QString get_Name() override { return "test"; }
    QString GetAliases() override { return "main"; }
    bool GetAlias(const QString& name, IPtr<IDump>& params) override
    {
        params = Dump_ByValues("NAME;HOST;DATABASE;PROTOCOL", Variant{name, "srv", "/data/main.fdb", "TCP"});
        return SameName(name, "main");
    }
    void SetAlias(const QString&, IDump*) override {}
    void DeleteAlias(const QString&) override {}
    QStringList GetBackupFolders() override { return {}; }
    void SetBackupFolders(const QStringList&) override {}
};
}  // namespace

TEST(DBSession, ReadsAliasesThroughTheHostsConfiguration)
{
    DBSession()->SetConfigProc([] { return make_intf<TTestConfig, IDBConfig>(); });
    IPtr<IDBConfig> config = DBSession()->GetConfig();
    EXPECT_EQ(config->get_Name(), "test");
    EXPECT_EQ(IBConnectStr(config.get(), "main"), "srv:/data/main.fdb");
    DBSession()->SetConfigProc(nullptr);
}

TEST(DBSession, ContextKeepsNamedValuesPerConnection)
{
    IPtr<IDataBase> db = Connect(u"context"_qs);
    IPtr<IfxDBContext> context = db->get_Context();
    EXPECT_EQ(db->get_Context().get(), context.get()) << "one context per connection";
    IPtr<IDump> dump = GetDumpIntf();
    context->get_Data()->Add(u"Cache"_qs, Variant(dump));
    context->get_Data()->Add(u"Count"_qs, 5);
    EXPECT_THROW(context->get_Data()->Add(u"CACHE"_qs, 1), Exception) << "a duplicate key is an error";
    void* out = nullptr;
    EXPECT_TRUE(context->GetIntf(u"cache"_qs, IDump::IID, &out));
    IPtr<IDump>::attach(static_cast<IDump*>(out));
    EXPECT_FALSE(context->GetIntf(u"Count"_qs, IDump::IID, &out));
    EXPECT_FALSE(context->GetIntf(u"Missing"_qs, IDump::IID, &out));
    EXPECT_FALSE(context->GetIntf(u"Cache"_qs, IfxIDList::IID, &out));
}
