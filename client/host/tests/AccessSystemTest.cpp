// The access rights system over a real embedded database and users of its own: the administrator, users without
// rights, rights of object kinds and of rows, rights on other users' data, the 300-second refresh and the catalogue.
#include "AccessSystem.h"
#include "CodePages.h"
#include "DBTestUtils.h"
#include "SQLParams.h"
#include "StoreTestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const Catalogue =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
    "<acc>"
    "<object code=\"DOCS\" caption=\"Документы\"><actions>"
    "<action code=\"VIEW\" caption=\"Просмотр\"/><action code=\"EDIT\" caption=\"Изменение\"/></actions></object>"
    "<object code=\"goods\" caption=\"Товары\"><sql>select g.ID, g.NAME from T_GOODS g</sql><actions>"
    "<action code=\"EDIT\" caption=\"Изменение\"/></actions></object>"
    "</acc>";

QString mask(std::initializer_list<int> bytes)
{
    QString m;
    for (int b : bytes)
        m += QChar(b);
    return m;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class AccessSystemDB : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool prepared = false;
        if (prepared)
            return;
        prepared = true;
        AccessSystem_Startup();
        IPtr<IDataBase> admin = ConnectTestDB(QStringLiteral("AccessAdmin"));
        RunSQL(admin.get(), QStringLiteral("create table T_GOODS (ID integer not null primary key, NAME varchar(40), "
                                           "ACC$EDIT ACC$MASK_T)"));
        RunSQL(admin.get(), QStringLiteral("grant select on T_GOODS to PUBLIC"));
        const struct {
            const char* name;
            QString mask;
        } users[] = {
            {"ANNA", mask({0x82})},        // right 2
            {"BORIS", mask({0x84})},       // right 3
            {"EMPTY", QString()},          // no rights at all
            {"OWNER_BOTH", mask({0xB0})},  // rights 5 and 6
            {"OWNER_ONE", mask({0x90})},   // right 5
        };
        for (const auto& u : users)
            RunSQL(admin.get(), QStringLiteral("insert into SYS$USERS (NAME, ACC$MASK) values (:N, :M)"),
                   PutParam(QStringLiteral("N"), QString::fromLatin1(u.name),
                            PutParam(QStringLiteral("M"), u.mask.isNull() ? Variant(Null) : Variant(u.mask))));
        RunSQL(admin.get(), QStringLiteral("insert into T_GOODS values (1, 'Болты', :A); insert into T_GOODS values "
                                           "(2, 'Гвозди', :B)"),
               PutParam(QStringLiteral("A"), mask({0x82}), PutParam(QStringLiteral("B"), mask({0x84}))));
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        writeFile(dir_.filePath(QStringLiteral("sys.acc.xml")), CodePage1251().Encode(QString::fromUtf8(Catalogue)));
        TStoreTestXLib::Dir = dir_.path();
        AccessSystem_Shutdown();  // a new catalogue for every test
        admin = ConnectTestDB(QStringLiteral("AccessAdmin"));
        RunSQL(admin.get(), QStringLiteral("delete from ACCESSDATA; delete from ACCESSOTHERS"));
    }
    void TearDown() override { AccessSystem_Shutdown(); }

    // The access system of a connection of that user, initialised, so that its mask is the current one.
    IPtr<IfxAccessSystem> as(const QString& user)
    {
        RegisterClientDriver();
        static int serial = 0;
        IPtr<IDataBase> db = DBSession()->ConnectEx(QStringLiteral("Access%1_%2").arg(user).arg(++serial), TestDatabasePath(), user,
                                                    QString(), false);
        connections_ << db;
        IPtr<IfxAccessSystem> system;
        AccessSystem(db.get(), system);
        system->Init();
        return system;
    }
    void setKindMask(const char* obj, const char* act, const QString& m)
    {
        RunSQL(admin.get(), QStringLiteral("update or insert into ACCESSDATA (OBJ_CODE, ACT_CODE, ACC$MASK) values "
                                           "(:O, :A, :M) matching (OBJ_CODE, ACT_CODE)"),
               PutParam(QStringLiteral("O"), QString::fromLatin1(obj),
                        PutParam(QStringLiteral("A"), QString::fromLatin1(act), PutParam(QStringLiteral("M"), m))));
    }

    QTemporaryDir dir_;
    StoreHookGuard<TGetXLibIntfProc> xlib_{FGetXLibIntf, TStoreTestXLib::Get};
    quint32 ticks = 1000;
    StoreHookGuard<TAccessTickProc> clock_{FAccessTickCount, [this] { return ticks; }};
    IPtr<IDataBase> admin;
    QList<IPtr<IDataBase>> connections_;
};

TEST_F(AccessSystemDB, TheAdministratorPassesEverythingAndAnEmptyMaskNothing)
{
    IPtr<IfxAccessSystem> sysdba = as(QStringLiteral("SYSDBA"));
    EXPECT_EQ(sysdba->Check(QStringLiteral("NOT_IN_CATALOGUE"), 7, QStringLiteral("ANY"), QString(), true), 1);

    IPtr<IfxAccessSystem> empty = as(QStringLiteral("EMPTY"));
    EXPECT_EQ(empty->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), -1);
    EXPECT_EQ(messageOf([&] { empty->Check(QStringLiteral("docs"), 0, QStringLiteral("view"), QString(), true); }),
              QStringLiteral("Документы\r\rОперация: Просмотр.\r\rНет доступа."));
    // A user without a row of their own has no rights either.
    IPtr<IfxAccessSystem> stranger = as(QStringLiteral("STRANGER"));
    EXPECT_EQ(stranger->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), -1);
}

TEST_F(AccessSystemDB, RightsOfKindsAndOfRows)
{
    setKindMask("DOCS", "EDIT", mask({0x84}));
    struct Case {
        const char* user;
        const char* obj;
        int id;
        const char* action;
        int result;
    };
    const Case cases[] = {
        {"ANNA", "DOCS", 0, "VIEW", 1},   // no row for the action: open to every user with rights
        {"ANNA", "DOCS", 0, "EDIT", -1},  // the kind's mask asks for right 3
        {"BORIS", "DOCS", 0, "EDIT", 1},
        {"ANNA", "DOCS", 5, "EDIT", -1},  // an object without rows of its own: the identity does not count
        {"ANNA", "GOODS", 1, "EDIT", 1},  // the row's own column
        {"ANNA", "goods", 2, "edit", -1},
        {"BORIS", "GOODS", 2, "EDIT", 1},
    };
    for (const Case& c : cases) {
        IPtr<IfxAccessSystem> system = as(QString::fromLatin1(c.user));
        EXPECT_EQ(system->Check(QString::fromLatin1(c.obj), c.id, QString::fromLatin1(c.action), QString(), false), c.result)
            << c.user << " " << c.obj << " " << c.id << " " << c.action;
    }
    IPtr<IfxAccessSystem> anna = as(QStringLiteral("ANNA"));
    EXPECT_EQ(messageOf([&] { anna->Check(QStringLiteral("GOODS"), 2, QStringLiteral("EDIT"), QString(), true); }),
              QStringLiteral("Гвозди\r\rОперация: Изменение.\r\rНет доступа."));
    EXPECT_THROW(anna->Check(QStringLiteral("GOODS"), 3, QStringLiteral("EDIT"), QString(), false), Exception);
}

TEST_F(AccessSystemDB, AnAnswerIsKeptForThreeHundredSeconds)
{
    IPtr<IfxAccessSystem> anna = as(QStringLiteral("ANNA"));
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), 1);
    setKindMask("DOCS", "VIEW", mask({0x84}));  // the right is taken away meanwhile
    ticks += 299999;
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("view"), QString(), false), 1);
    ticks += 1;
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), -1);
    setKindMask("DOCS", "VIEW", mask({0x82}));
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), -1);
    anna->Reset();  // a reset asks again at once
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), 1);
    // A wrapped tick counter is no reason to trust an old answer.
    setKindMask("DOCS", "VIEW", mask({0x84}));
    ticks = 5;
    EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString(), false), -1);
}

TEST_F(AccessSystemDB, OtherUsersDataIsClosedOnlyWhenTheOwnerHasEveryCollectedBit)
{
    RunSQL(admin.get(), QStringLiteral("insert into ACCESSOTHERS (OBJ_CODE, OBJ_ID, ACT_CODE, ACC$MASK, ACC$BIT) values "
                                       "('DOCS', 0, 'VIEW', :M, 5); insert into ACCESSOTHERS values ('DOCS', 0, 'VIEW', :M, 6); "
                                       "insert into ACCESSOTHERS values ('DOCS', 0, 'VIEW', :N, 7)"),
           PutParam(QStringLiteral("M"), mask({0x88}), PutParam(QStringLiteral("N"), mask({0x82}))));
    IPtr<IfxAccessSystem> anna = as(QStringLiteral("ANNA"));
    struct Case {
        const char* owner;
        int result;
    };
    const Case cases[] = {
        {"OWNER_BOTH", 0},  // bits 5 and 6 (bit 7's mask is satisfied by ANNA, so it is not collected)
        {"OWNER_ONE", 1},   // only bit 5
        {"anna", 1},        // the user's own data
        {"EMPTY", 1},       // an owner without rights
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QString::fromLatin1(c.owner), false),
                  c.result)
            << c.owner;
    EXPECT_EQ(messageOf([&] { anna->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QStringLiteral("OWNER_BOTH"), true); }),
              QStringLiteral("Документы\r\rОперация: Просмотр.\r\rНет доступа к данным пользователя \"OWNER_BOTH\"."));
    // BORIS does not satisfy the mask of bit 7 either, which OWNER_BOTH lacks: the data stays open to him.
    IPtr<IfxAccessSystem> boris = as(QStringLiteral("BORIS"));
    EXPECT_EQ(boris->Check(QStringLiteral("DOCS"), 0, QStringLiteral("VIEW"), QStringLiteral("OWNER_BOTH"), false), 1);
}

TEST_F(AccessSystemDB, UnregisteredObjectsAndActionsAreProgrammingErrors)
{
    IPtr<IfxAccessSystem> anna = as(QStringLiteral("ANNA"));
    EXPECT_EQ(messageOf([&] { anna->Check(QStringLiteral("DOCS"), 4, QStringLiteral("DELETE"), QString(), false); }),
              QStringLiteral("Операция \"DOCS(0).DELETE\" не зарегистрирована в системе доступа.\r\r"
                             "Пожайлуста, обратитесь к разработчикам."));
    EXPECT_EQ(messageOf([&] { anna->Check(QStringLiteral("CARS"), 0, QStringLiteral("VIEW"), QString(), false); }),
              QStringLiteral("Объект с кодом \"CARS\" не зарегистрирован в системе доступа.\r\r"
                             "Пожалуйста, обратитесь к разработчикам."));
    IPtr<IfxAccessLib> lib;
    AccessLib(lib);
    EXPECT_TRUE(lib->HasAction(QStringLiteral("Goods"), QStringLiteral("edit")));
    EXPECT_FALSE(lib->HasAction(QStringLiteral("GOODS"), QStringLiteral("VIEW")));
    EXPECT_FALSE(lib->HasAction(QStringLiteral("CARS"), QStringLiteral("VIEW")));
    IPtr<IXItem> item;
    EXPECT_FALSE(lib->FindObject(QStringLiteral("CARS"), item, false));
    EXPECT_TRUE(AccessOk(connections_.last().get(), QStringLiteral("DOCS"), 0, QStringLiteral("VIEW")));
}

TEST_F(AccessSystemDB, AMalformedCatalogueNamesItsFile)
{
    writeFile(dir_.filePath(QStringLiteral("broken.acc.xml")), "<acc><object code=\"X\"></acc>");
    AccessSystem_Shutdown();
    IPtr<IfxAccessLib> lib;
    const QString message = messageOf([&] { AccessLib(lib); });
    EXPECT_TRUE(message.contains(QStringLiteral("broken.acc.xml"))) << message.toStdString();
}

// The catalogues shipped with the system read as the access system and the client data expect them.
TEST(AccessCatalogues, ShippedFilesAreWellFormed)
{
    const QString dir = QStringLiteral(FX_CATALOGS_DIR);
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.acc.xml"), QStringLiteral("*.cds.xml")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << dir.toStdString();
    IPtr<IDataBase> db = ConnectTestDB(QStringLiteral("AccessCatalogues"));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        IPtr<IXItem> root;
        GetXItemIntf(QDir(dir).filePath(name), root);
        ASSERT_GT(root->get_Count(), 0);
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> item = root->get_Items(i);
            if (name.endsWith(QStringLiteral(".acc.xml"))) {
                EXPECT_EQ(item->get_Name(), QStringLiteral("object"));
                EXPECT_FALSE(XAttr(item.get(), QStringLiteral("caption")).ToString().isEmpty());
                IPtr<IXItem> actions;
                ASSERT_TRUE(item->FindItem(QStringLiteral("actions"), actions));
                EXPECT_GT(actions->get_Count(), 0);
            } else {
                EXPECT_EQ(item->get_Name(), QStringLiteral("datasource"));
                // the query runs on the system's database
                EXPECT_NO_THROW(db->OpenQuery(XValue(item.get(), QStringLiteral("sql")).ToString(), true));
            }
        }
    }
}

}  // namespace
