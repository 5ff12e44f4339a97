// The product settings file's aliases and backup folders, the system definitions, data locks between connections,
// the client data sources of *.cds.xml and the data cache, on a real embedded database.
#include "DBConfig.h"
#include "DBLocks.h"
#include "FxClientQuery.h"
#include "DBTestUtils.h"
#include "SQLParams.h"
#include "StoreTestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DBServicesConfig, AliasesAndBackupFoldersOfTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.ini"));
    writeFile(path, "[Main]\nX=1\n[Alias.Main]\nHOST=srv\nDATABASE=/db/main.fdb\nPROTOCOL=T\n"
                    "[alias.Test]\nHOST=srv2\n[Backup.Folders]\n0= /bak/one \n1=/bak/two\n");
    IPtr<IDBConfig> config = make_intf<TDBConfig, IDBConfig>(path);
    EXPECT_EQ(config->get_Name(), QStringLiteral("erp"));
    EXPECT_EQ(config->GetAliases(), QStringLiteral("Main\rTest"));
    IPtr<IDump> alias;
    EXPECT_TRUE(config->GetAlias(QStringLiteral("Main"), alias));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("DATABASE")).ToString(), QStringLiteral("/db/main.fdb"));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("PROTOCOL")).ToString(), QStringLiteral("T"));
    EXPECT_FALSE(config->GetAlias(QStringLiteral("Test"), alias));  // no DATABASE, but the bag is filled
    EXPECT_EQ(alias->get_ByName(QStringLiteral("NAME")).ToString(), QStringLiteral("Test"));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("HOST")).ToString(), QStringLiteral("srv2"));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("DATABASE")).ToString(), QString());
    EXPECT_EQ(config->GetBackupFolders(), (QStringList{QStringLiteral("/bak/one"), QStringLiteral("/bak/two")}));

    // Another program changes the file meanwhile: a write re-reads it first, so that change survives.
    writeFile(path, readFile(path) + "[Alias.Other]\nDATABASE=/db/other.fdb\n");
    IPtr<IDump> values = make_intf<TfxDump, IDump>();
    values->set_ByName(QStringLiteral("DATABASE"), QStringLiteral("/db/new.fdb"));
    values->set_ByName(QStringLiteral("HOST"), QStringLiteral("localhost"));
    config->SetAlias(QStringLiteral("New"), values.get());
    config->DeleteAlias(QStringLiteral("test"));
    config->SetBackupFolders({QStringLiteral("/b1")});

    IPtr<IDBConfig> again = make_intf<TDBConfig, IDBConfig>(path);
    EXPECT_EQ(again->GetAliases(), QStringLiteral("Main\rOther\rNew"));
    EXPECT_TRUE(again->GetAlias(QStringLiteral("New"), alias));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("HOST")).ToString(), QStringLiteral("localhost"));
    EXPECT_EQ(alias->get_ByName(QStringLiteral("PROTOCOL")).ToString(), QString());
    EXPECT_EQ(again->GetBackupFolders(), QStringList{QStringLiteral("/b1")});
    EXPECT_TRUE(readFile(path).contains("[Main]\nX=1\n"));
}

TEST(DBServicesConfig, AMissingFileHasNothingAndAReadOnlyProgramFolderMovesTheFile)
{
    QTemporaryDir dir;
    const QString beside = dir.filePath(QStringLiteral("prog/erp.ini"));
    const QString own = dir.filePath(QStringLiteral("config/erp.ini"));
    EXPECT_EQ(DBConfigFileName(beside, true, dir.filePath(QStringLiteral("config"))), beside);
    EXPECT_EQ(DBConfigFileName(beside, false, dir.filePath(QStringLiteral("config"))), own);

    IPtr<IDBConfig> empty = make_intf<TDBConfig, IDBConfig>(own);
    EXPECT_EQ(empty->GetAliases(), QString());
    EXPECT_TRUE(empty->GetBackupFolders().isEmpty());

    // The file beside the program is read until the user's own exists; writes go to the user's own.
    QDir().mkpath(dir.filePath(QStringLiteral("prog")));
    writeFile(beside, "[Alias.Main]\nDATABASE=/db/main.fdb\n");
    IPtr<IDBConfig> config = make_intf<TDBConfig, IDBConfig>(own, beside);
    EXPECT_EQ(config->GetAliases(), QStringLiteral("Main"));
    config->SetBackupFolders({QStringLiteral("/b")});
    EXPECT_TRUE(readFile(own).contains("[Alias.Main]"));
    EXPECT_FALSE(readFile(beside).contains("Backup"));
}

class DBServicesDB : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered) {
            DBConfig_Startup();
            DBLocks_Startup();
            registered = true;
        }
    }
    void SetUp() override
    {
        db = ConnectTestDB(QStringLiteral("DBServices"));
        RunSQL(db.get(), QStringLiteral("delete from SYS$DEFINES; delete from SYS$LOCKS"));
        TShownErrors::Messages.clear();
    }
    int count(const QString& sql) { return SelectValue(db.get(), sql).ToInt(); }

    StoreHookGuard<THandleExceptionProc> shown_{FHandleExceptionProc, TShownErrors::Show};
    IPtr<IDataBase> db;
};

TEST_F(DBServicesDB, DefinitionsAreWrittenOnceAndTypedByTheirLetter)
{
    IPtr<IDBDefs> defs = GetDBDefsIntf(db.get());
    struct Case {
        const char* code;
        const char* letter;
        Variant value;
        const char* column;
        Variant stored;
        Variant read;
    };
    const Case cases[] = {
        {"sys.flag", "B", Variant(true), "VN", Variant(1.0), Variant(1)},
        {"RET.ROUND_PRICE", "I", Variant(QStringLiteral("2")), "VN", Variant(2.0), Variant(2)},
        {"ret.rate", "N", Variant(2.5), "VN", Variant(2.5), Variant(2.5)},
        {"rpt.day", "D", Variant(TDateTime(45000)), "VD", Variant(TDateTime(45000)), Variant(TDateTime(45000))},
        {"rpt.kind", "E", Variant(QStringLiteral("A")), "VS", Variant(QStringLiteral("A")), Variant(QStringLiteral("A"))},
        {"rpt.name", "s", Variant(QStringLiteral("Имя")), "VS", Variant(QStringLiteral("Имя")), Variant(QStringLiteral("Имя"))},
        {"rpt.ref", "F", Variant(17), "V_ID", Variant(17), Variant(17)},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        defs->SetValue(code, QString::fromLatin1(c.letter), c.value);
        IPtr<IDump> row;
        ASSERT_TRUE(RunSelectSQL(db.get(), QStringLiteral("SYS$DEFINES"), QStringLiteral("VTYPE;") + QLatin1String(c.column),
                                 PutAsKey(QStringLiteral("CODE"), code), row));
        EXPECT_EQ(row->get_Value(0).ToString(), QString::fromLatin1(c.letter).toUpper()) << c.code;
        EXPECT_TRUE(VarSameValue(row->get_Value(1), c.stored)) << c.code << " " << row->get_Value(1).ToString().toStdString();
    }
    // A second write of the same value writes nothing: the letter changed behind its back stays.
    RunSQL(db.get(), QStringLiteral("update SYS$DEFINES set VTYPE = 'E' where CODE = 'rpt.name'"));
    defs->SetValue(QStringLiteral("rpt.name"), QStringLiteral("S"), QStringLiteral("Имя"));
    EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select VTYPE from SYS$DEFINES where CODE = 'rpt.name'")).ToString(),
              QStringLiteral("E"));
    defs->SetValue(QStringLiteral("rpt.name"), QStringLiteral("S"), QStringLiteral("Другое"));
    EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select VTYPE from SYS$DEFINES where CODE = 'rpt.name'")).ToString(),
              QStringLiteral("S"));

    // Read back typed, from a fresh connection's definitions.
    IPtr<IDataBase> other = ConnectTestDB(QStringLiteral("DBServicesOther"));
    IPtr<IDBDefs> fresh = GetDBDefsIntf(other.get());
    for (const Case& c : cases) {
        if (QLatin1String(c.code) == QLatin1String("rpt.name"))
            continue;
        Variant v;
        ASSERT_TRUE(fresh->GetValue(QString::fromUtf8(c.code), v)) << c.code;
        EXPECT_TRUE(VarSameValue(v, c.read)) << c.code << " " << v.ToString().toStdString();
    }
    EXPECT_TRUE(DBDef(other.get(), QStringLiteral("sys.flag")));
    Variant v;
    EXPECT_FALSE(fresh->GetValue(QStringLiteral("no.such"), v));
    EXPECT_TRUE(v.IsEmpty());
}

TEST_F(DBServicesDB, AWriteShowsAtOnceAndOtherUsersChangesAfterARefresh)
{
    IPtr<IDBDefs> defs = GetDBDefsIntf(db.get());
    EXPECT_EQ(defs->get_Values()->get_Count(), 0);
    defs->SetValue(QStringLiteral("sys.check_server_time"), QStringLiteral("B"), true);
    Variant v;
    ASSERT_TRUE(defs->GetValue(QStringLiteral("sys.check_server_time"), v));
    EXPECT_TRUE(v.ToBool());
    RunSQL(db.get(), QStringLiteral("insert into SYS$DEFINES (CODE, VTYPE, VS) values ('x.y', 'S', 'z')"));
    EXPECT_FALSE(defs->GetValue(QStringLiteral("x.y"), v));
    defs->Reset();
    EXPECT_TRUE(defs->GetValue(QStringLiteral("x.y"), v));
    EXPECT_EQ(v.ToString(), QStringLiteral("z"));
}

TEST_F(DBServicesDB, AValueThatDoesNotFitItsLetterIsRefusedBeforeTheDatabase)
{
    IPtr<IDBDefs> defs = GetDBDefsIntf(db.get());
    defs->get_Values();
    EXPECT_EQ(messageOf([&] { defs->SetValue(QStringLiteral("ret.count"), QStringLiteral("I"), QStringLiteral("abc")); }),
              QStringLiteral("Значение \"abc\" определения \"ret.count\" не приводится к типу \"I\""));
    EXPECT_THROW(defs->SetValue(QStringLiteral("ret.day"), QStringLiteral("D"), QStringLiteral("вчера")), Exception);
    EXPECT_THROW(defs->SetValue(QStringLiteral("ret.x"), QStringLiteral("Q"), 1), Exception);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYS$DEFINES")), 0);
    Variant v;
    EXPECT_FALSE(defs->GetValue(QStringLiteral("ret.count"), v));
}

TEST_F(DBServicesDB, LocksAreSharedInAProcessAndRefusedToAnotherUser)
{
    const QString rows = QStringLiteral("select count(*) from SYS$LOCKS where ID = 5 and CODE = 'DOCS'");
    {
        IPtr<IDBLock> first = GetDBLockIntf(db.get());
        IPtr<IDBLock> second = GetDBLockIntf(db.get());
        first->Lock(QStringLiteral("docs"), 5);
        second->Lock(QStringLiteral("DOCS"), 5);
        EXPECT_EQ(count(rows), 1);
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select CREATED_BY from SYS$LOCKS")).ToString().trimmed(),
                  QStringLiteral("SYSDBA"));
        first = nullptr;
        EXPECT_EQ(count(rows), 1);
        second = nullptr;
        EXPECT_EQ(count(rows), 0);
    }

    // Another connection, another user: the holder and the time are named.
    RegisterClientDriver();
    IPtr<IDataBase> anna = DBSession()->ConnectEx(QStringLiteral("DBServicesAnna"), TestDatabasePath(),
                                                  QStringLiteral("ANNA"), QString(), false);
    IPtr<IDBLock> held = GetDBLockIntf(anna.get());
    held->Lock(QStringLiteral("DOCS"), 5);
    const TDateTime created = SelectValue(db.get(), QStringLiteral("select CREATE_TIME from SYS$LOCKS")).ToDateTime();
    IPtr<IDBLock> mine = GetDBLockIntf(db.get());
    EXPECT_EQ(messageOf([&] { mine->Lock(QStringLiteral("docs"), 5); }),
              QStringLiteral("Операция временно невозможна.\rБлокировка данных.\r\rПользователь: \"ANNA\".\r"
                             "Время установки: %1.").arg(DateTimeToStr(created)));
    mine->Lock(QStringLiteral("DOCS"), 6);  // another object is free
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYS$LOCKS")), 2);

    // The lock list of a connection gives everything back when the connection ends.
    IPtr<IDBLock> more = GetDBLockIntf(anna.get());
    more->Lock(QStringLiteral("GOODS"), 1);
    more->Lock(QStringLiteral("GOODS"), 1);
    held = nullptr;
    more = nullptr;
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYS$LOCKS")), 1);
    IPtr<IDBLock> again = GetDBLockIntf(anna.get());
    again->Lock(QStringLiteral("AFS"), 9);
    again = nullptr;
    IPtr<IDBLockList> list = anna->GetIntf<IDBLockList>(true);
    auto kept = list->Lock(QStringLiteral("AFS"), 10);
    EXPECT_FALSE(list->Unlock(std::make_shared<TDBLockRec>()));  // not one of the list's
    list = nullptr;
    anna = nullptr;
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYS$LOCKS")), 1);
    EXPECT_TRUE(TShownErrors::Messages.isEmpty());
}

TEST_F(DBServicesDB, ClientDataSourcesOpenOnceAndUnknownOnesAreNamed)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("sys.cds.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cds><datasource id=\"defs\"><sql>select CODE, VS from SYS$DEFINES "
              "order by CODE</sql></datasource></cds>");
    TStoreTestXLib::Dir = dir.path();
    StoreHookGuard<TGetXLibIntfProc> xlib(FGetXLibIntf, TStoreTestXLib::Get);
    RunSQL(db.get(), QStringLiteral("insert into SYS$DEFINES (CODE, VTYPE, VS) values ('a', 'S', 'one')"));
    RunSQL(db.get(), QStringLiteral("insert into SYS$DEFINES (CODE, VTYPE, VS) values ('b', 'S', 'two')"));

    IPtr<IDBClientData> data = GetDBClientDataIntf(db.get());
    TDataSet* ds = data->GetDataSet(QStringLiteral("DEFS"));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(GetDBClientDS(db.get(), QStringLiteral("defs")), ds);
    EXPECT_EQ(messageOf([&] { data->GetDataSet(QStringLiteral("nope")); }),
              QStringLiteral("Клиентский источник данных \"nope\" не зарегистрирован"));
    data->Release(QStringLiteral("defs"));
    data->Release(QStringLiteral("never"));
    EXPECT_EQ(data->GetDataSet(QStringLiteral("defs"))->RecordCount(), 2);
    data->Clear();

    // A damaged catalogue: the reader's error names the file.
    writeFile(dir.filePath(QStringLiteral("bad.cds.xml")), "<cds><datasource id=\"x\"></cds>");
    const QString message = messageOf([&] { data->GetDataSet(QStringLiteral("x")); });
    EXPECT_TRUE(message.contains(QStringLiteral("bad.cds.xml"))) << message.toStdString();
}

// Application data whose only catalogue is two attribute descriptions.
class TNoAppData : public Implements<TInterfacedObject, IfxAppData> {
public:
    void GetAttributes(IPtr<IXItemIndex>& index) override
    {
        IPtr<IXItem> root;
        GetXItemIntf(root);
        root->set_XML(QStringLiteral("<attributes><attribute id=\"string\"><type>String</type><size>63</size></attribute>"
                                     "<attribute id=\"integer\"><type>Integer</type></attribute></attributes>"));
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        list->AddItems(root.get());
        GetXItemIndexIntf(list.get(), QStringLiteral("id"), index);
    }
    void GetViews(IPtr<IXItemIndex>& index) override { empty(index); }
    void GetCommands(IPtr<IXItemIndex>& index) override { empty(index); }
    void GetProviders(IPtr<IXItemIndex>& index) override { empty(index); }
    void GetActions(IPtr<IXItemIndex>& index) override { empty(index); }
    void GetObjects(IPtr<IXItemIndex>& index) override { empty(index); }
    void Reset() override {}
    static void Get(IPtr<IfxAppData>& data) { data = make_intf<TNoAppData, IfxAppData>(); }

private:
    static void empty(IPtr<IXItemIndex>& index)
    {
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        GetXItemIndexIntf(list.get(), QStringLiteral("id"), index);
    }
};

TEST_F(DBServicesDB, TheDataCacheIsAnEmptySetShapedByTheSQL)
{
    StoreHookGuard<TGetAppDataIntfProc> appData(FGetAppDataIntf, TNoAppData::Get);
    RunSQL(db.get(), QStringLiteral("insert into SYS$LOCKS (ID, CODE, CREATED_BY) values (1, 'X', 'Y')"));
    IPtr<IDataSet> cache = GetDataCacheIntf(db.get(), QStringLiteral("select ID [@integer], CODE [@string], CREATED_BY [@string l=Автор] from SYS$LOCKS"));
    TDataSet* ds = cache->get_DataSet();
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);  // the SQL is never run
    ASSERT_EQ(ds->Fields().Count(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->DataType(), ftInteger);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CREATED_BY"))->DisplayLabel(), QStringLiteral("Автор"));
}

}  // namespace
