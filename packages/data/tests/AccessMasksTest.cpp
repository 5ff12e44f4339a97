#include "AccessMasks.h"

#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

QString bytes(std::initializer_list<int> values)
{
    QString s;
    for (int v : values)
        s += QChar(v);
    return s;
}

IPtr<IDataBase> Connect(const QString& name)
{
    return ConnectTestDatabase(name, TestDatabasePath());
}

QList<int> selectIDs(IDataBase* db, const QString& sql)
{
    QList<int> ids;
    IPtr<IQuery> q = db->OpenQuery(sql, true);
    for (; !q->Eof(); q->Next())
        ids << q->get_FieldValue(0).ToInt();
    return ids;
}

// A host's access system over the database: object rights in T_ACCESSDATA, decided by acc_ok with the current mask.
// The object code "BROKEN" runs a failing query; "SILENT" refuses without raising (a faulty host).
QString hostUserMask;
int hostInits = 0;

class TTestAccessSystem : public Implements<TfxInterfacedObject, IfxAccessSystem> {
public:
    explicit TTestAccessSystem(IDataBase* db) : db_(db) {}
    void Init() override
    {
        ++hostInits;
        initialized_ = true;
        TfxAccessMaskPr::Init(hostUserMask);
    }
    void Reset() override
    {
        if (initialized_)
            Init();
    }
    int Check(const QString& objCode, int id, const QString& action, const QString& userName,
              bool raiseError) override
    {
        int result = -1;
        if (objCode == u"BROKEN") {
            db_->OpenQuery(QStringLiteral("select no_such_column from rdb$database"), true);
        } else if (objCode != u"SILENT") {
            IPtr<IQuery> q = db_->OpenQueryParams(
                QStringLiteral("select ") + TfxAccessMaskPr::AccOkCond(QStringLiteral("MASK")) +
                    QStringLiteral(" from T_ACCESSDATA where OBJ_CODE = :OBJ and ACT_CODE = :ACT"),
                Dump_ByValues("OBJ;ACT", Variant{objCode, action}).get());
            result = !q->Eof() && q->get_FieldValue(0).ToInt() > 0 ? 1 : -1;
        }
        if (result < 1 && raiseError)
            Denied(objCode, id, action, userName);
        return result;
    }
    void Denied(const QString& objCode, int, const QString& action, const QString&) override
    {
        if (objCode != u"SILENT")
            DIE(QStringLiteral("%s\r\rОперация: %s.\r\rНет доступа."), {objCode, action});
    }

private:
    IDataBase* db_;
    bool initialized_ = false;
};

// Connections whose name begins with "Acc" get the test access system; others have none.
IPtr<IDataBase> accessDB()
{
    static IPtr<IDataBase> db = [] {
        DBSession()->RegisterIntf(
            IfxAccessSystem::IID,
            [](IDataBase* db) -> IPtr<IUnknown> {
                if (!db->get_Name().startsWith(QStringLiteral("Acc")))
                    return {};
                return IPtr<IUnknown>(make_intf<TTestAccessSystem, IfxAccessSystem>(db));
            },
            0, 1);
        IPtr<IDataBase> db = Connect(QStringLiteral("AccMain"));
        db->ExecSQL(QStringLiteral("create table T_ACCESSDATA (OBJ_CODE varchar(20), ACT_CODE varchar(20), "
                                   "ACC$MASK ACC$MASK_T)"),
                    nullptr);
        db->ExecSQL(QStringLiteral("insert into T_ACCESSDATA values (:O, :A, :M)"),
                    Dump_ByValues("O;A;M", Variant{"DOC", "MODIFY", bytes({0x82})}).get());
        db->ExecSQL(QStringLiteral("insert into T_ACCESSDATA values (:O, :A, :M)"),
                    Dump_ByValues("O;A;M", Variant{"DOC", "INSERT", bytes({0x84})}).get());
        return db;
    }();
    return db;
}

}  // namespace

// Runs first in this binary: nothing has installed a mask yet.
TEST(AccessMask, BeforeInitTheUserHasTheAdministratorMask)
{
    EXPECT_EQ(TfxAccessMaskPr::GetUserMask(), TfxAccessMaskPr::GetAdminMask());
    EXPECT_TRUE(TfxAccessMaskPr::IsUserAdminRights());
    EXPECT_EQ(TfxAccessMaskPr::GetMacroStr(), u'\'' + bytes({0x81}) + u'\'');
}

TEST(AccessMask, ReadsAndWritesRightBits)
{
    const QString admin = TfxAccessMaskPr::GetAdminMask();
    EXPECT_EQ(admin, bytes({0x81}));
    EXPECT_TRUE(TfxAccessMaskPr::GetAccBitOk(admin, 1, false));
    EXPECT_TRUE(TfxAccessMaskPr::GetAccBitOk(admin, 8, false));
    EXPECT_FALSE(TfxAccessMaskPr::GetAccBitOk(admin, 2, true));
    EXPECT_TRUE(TfxAccessMaskPr::GetAccBitOk(admin, 9, true));
    EXPECT_FALSE(TfxAccessMaskPr::GetAccBitOk(admin, 9, false));
    EXPECT_FALSE(TfxAccessMaskPr::GetAccBitOk(admin, 0, false));  // no right 0

    struct Case {
        QString mask;
        int n;
        bool fill, value;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QString(), 10, false, true, bytes({0x80, 0x82})},
        {QString(), 10, true, false, bytes({0xFF, 0xFD})},
        {bytes({0x81, 0x82}), 10, false, false, bytes({0x81})},  // the last byte became the fill byte
        {bytes({0x82}), 1, false, true, bytes({0x83})},
        {QString(), 3, true, true, QString()},  // already held through the fill
    };
    for (const Case& c : cases) {
        QString result = QStringLiteral("junk");
        TfxAccessMaskPr::SetAccBitOk(c.mask, c.n, result, c.fill, c.value);
        EXPECT_EQ(TfxAccessMaskPr::AsHex(result, " "), TfxAccessMaskPr::AsHex(c.expected, " ")) << c.n;
    }
    EXPECT_EQ(TfxAccessMaskPr::AsHex(admin, "--"), "81");
    EXPECT_EQ(TfxAccessMaskPr::AsHex(bytes({0x80, 0xfe, 0x0a}), ":"), "80:FE:0A");
    EXPECT_EQ(TfxAccessMaskPr::FromVar(Null), "");
    EXPECT_TRUE(TfxAccessMaskPr::IsEmptyMask(TfxAccessMaskPr::GetEmptyMask()));
}

TEST(AccessMask, MacroTextsQuoteTheMask)
{
    TfxAccessMaskPr::Init(bytes({0x82, 0x27}));  // the second byte is a single quote
    EXPECT_EQ(qEnvironmentVariable("APP$ACC"), bytes({0x82, 0x27}));
    EXPECT_FALSE(TfxAccessMaskPr::IsUserAdminRights());
    const QString literal = QStringLiteral("'") + QChar(0x82) + QStringLiteral("'''");
    EXPECT_EQ(TfxAccessMaskPr::GetMacroStr(), literal);
    EXPECT_EQ(TfxAccessMaskPr::AccOkCond("DOCS"), "acc_ok(acc$DOCS, " + literal + ")");
    EXPECT_EQ(TfxAccessMaskPr::PutMacro("where acc_ok(d.acc$browse, %acc$mask) > 0 and x = '%ACC$MASK' and %ACC$MASKS"),
              "where acc_ok(d.acc$browse, " + literal + ") > 0 and x = '%ACC$MASK' and %ACC$MASKS");

    TParams macros;
    macros.CreateParam(ftString, "OTHER", ptInput).SetAsString("x");
    TfxAccessMaskPr::PutMacro(&macros);
    EXPECT_EQ(macros.Count(), 1);
    EXPECT_EQ(macros[0].AsString(), "x");
    macros.CreateParam(ftString, "ACC$MASK", ptInput);
    TfxAccessMaskPr::PutMacro(&macros);
    EXPECT_EQ(macros.ParamByName("acc$mask").AsString(), literal);
    TfxAccessMaskPr::Init(TfxAccessMaskPr::GetAdminMask());
}

// acc_ok in the database, with the masks written into the SQL as the code writes them.
TEST(AccessMask, AccOkFiltersRowsInTheDatabase)
{
    IPtr<IDataBase> db = accessDB();
    db->ExecSQL("create table T_ROWS (ID integer, ACC$BROWSE ACC$MASK_T)", nullptr);
    const std::vector<std::pair<int, QString>> rows = {
        {1, bytes({0x82})},        // right 2
        {2, bytes({0x84})},        // right 3
        {3, bytes({0x80, 0x81})},  // right 9
        {4, QString()},            // nobody
        {5, bytes({0xA7})},        // rights 1, 2, 3, 6: the byte is a single quote plus the marker
    };
    for (const auto& [id, mask] : rows)
        db->ExecSQL("insert into T_ROWS values (:ID, :M)",
                    Dump_ByValues("ID;M", Variant{id, mask.isEmpty() ? Variant(Null) : Variant(mask)}).get());
    struct Case {
        QString userMask;
        QList<int> visible;
    };
    const std::vector<Case> cases = {
        {TfxAccessMaskPr::GetAdminMask(), {1, 2, 3, 4, 5}},
        {bytes({0x82}), {1, 5}},
        {bytes({0x84, 0x81}), {2, 3, 5}},
        {bytes({0x82, 0x27}), {1, 3, 5}},  // a quote in the user's mask stays inside the literal
        {bytes({0x80}), {}},         // the marker bit grants nothing
        {QString(), {}},             // no mask, no rights
    };
    for (const Case& c : cases) {
        TfxAccessMaskPr::Init(c.userMask);
        EXPECT_EQ(selectIDs(db.get(), TfxAccessMaskPr::PutMacro(
                                          "select ID from T_ROWS where acc_ok(ACC$BROWSE, %ACC$MASK) > 0 order by ID")),
                  c.visible)
            << TfxAccessMaskPr::AsHex(c.userMask, " ").toStdString();
    }
    TfxAccessMaskPr::Init(TfxAccessMaskPr::GetAdminMask());
}

TEST(AccessChecks, AskTheConnectionsAccessSystem)
{
    IPtr<IDataBase> db = accessDB();
    hostUserMask = bytes({0x82});
    AccessInit(db.get());
    EXPECT_EQ(TfxAccessMaskPr::GetUserMask(), hostUserMask);
    IPtr<IfxAccessSystem> system;
    AccessSystem(db.get(), system);
    EXPECT_TRUE(system);

    EXPECT_TRUE(AccessOk(db.get(), "DOC", 0, "MODIFY"));
    EXPECT_FALSE(AccessOk(db.get(), "DOC", 0, "INSERT"));
    EXPECT_FALSE(AccessOk(db.get(), "DOC", 0, "NO_ROW"));
    AccessTest(db.get(), "DOC", 0, ukModify);
    EXPECT_EQ(messageOf([&] { AccessTest(db.get(), "DOC", 0, ukInsert); }), "DOC\r\rОперация: INSERT.\r\rНет доступа.");
    EXPECT_EQ(messageOf([&] { AccessDenied(db.get(), "DOC", 0, "MODIFY"); }),
              "DOC\r\rОперация: MODIFY.\r\rНет доступа.");

    // As another mask would see it; the user's own mask is back afterwards.
    EXPECT_TRUE(AccessOk(db.get(), "DOC", 0, "INSERT", bytes({0x84})));
    EXPECT_FALSE(AccessOk(db.get(), "DOC", 0, "MODIFY", bytes({0x84})));
    EXPECT_EQ(TfxAccessMaskPr::GetUserMask(), hostUserMask);
    // A connection whose access system was never initialised: its Reset does nothing, the mask comes back anyway.
    IPtr<IDataBase> fresh = Connect("AccFresh");
    EXPECT_TRUE(AccessOk(fresh.get(), "DOC", 0, "INSERT", bytes({0x84})));
    EXPECT_EQ(TfxAccessMaskPr::GetUserMask(), hostUserMask);
    EXPECT_EQ(qEnvironmentVariable("APP$ACC"), hostUserMask);

    hostUserMask = bytes({0x84});
    const int inits = hostInits;
    AccessReset(db.get());
    EXPECT_EQ(hostInits, inits + 1);
    EXPECT_TRUE(AccessOk(db.get(), "DOC", 0, "INSERT"));
    hostUserMask = TfxAccessMaskPr::GetAdminMask();
    AccessReset(db.get());
}

// A check that cannot be made denies: it raises or answers False, never lets the caller through.
TEST(AccessChecks, FailuresDeny)
{
    IPtr<IDataBase> db = accessDB();
    hostUserMask = bytes({0x82});
    AccessInit(db.get());

    // The access system's own error (its query failed in the database) reaches the caller.
    const std::vector<std::pair<const char*, std::function<void()>>> broken = {
        {"AccessOk", [&] { AccessOk(db.get(), "BROKEN", 0, "MODIFY"); }},
        {"AccessTest", [&] { AccessTest(db.get(), "BROKEN", 0, "MODIFY"); }},
        {"AccessOk with a mask", [&] { AccessOk(db.get(), "BROKEN", 0, "MODIFY", TfxAccessMaskPr::GetAdminMask()); }},
    };
    for (const auto& [what, call] : broken) {
        try {
            call();
            ADD_FAILURE() << what << " let a failed check through";
        } catch (const EFbError& e) {
            EXPECT_EQ(e.SQLCode(), -206) << what;  // column unknown
            EXPECT_TRUE(e.Message().contains(u"NO_SUCH_COLUMN")) << what << ": " << e.Message().toStdString();
        }
    }
    EXPECT_EQ(TfxAccessMaskPr::GetUserMask(), hostUserMask);  // the given mask did not stay

    // A host that refuses without raising still stops AccessTest and AccessDenied.
    EXPECT_FALSE(AccessOk(db.get(), "SILENT", 0, "MODIFY"));
    EXPECT_EQ(messageOf([&] { AccessTest(db.get(), "SILENT", 7, "MODIFY"); }), "SILENT(7).MODIFY\r\rНет доступа.");
    EXPECT_EQ(messageOf([&] { AccessDenied(db.get(), "SILENT", 7, "MODIFY"); }), "SILENT(7).MODIFY\r\rНет доступа.");

    // No access system on the connection, no connection, no access library.
    IPtr<IDataBase> plain = Connect("PlainAccess");
    ASSERT_EQ(selectIDs(plain.get(), "select 1 from rdb$database"), QList<int>{1});  // a live connection
    const QString notRegistered =
        u"GUID: {D688C958-82DA-480D-A3E9-BFCDD35E71A6}\rinstance: 0\r\rDatabase interface not registered."_qs;
    EXPECT_EQ(messageOf([&] { AccessOk(plain.get(), "DOC", 0, "MODIFY"); }), notRegistered);
    EXPECT_EQ(messageOf([&] { AccessTest(plain.get(), "DOC", 0, "MODIFY"); }), notRegistered);
    EXPECT_EQ(messageOf([&] { AccessDenied(plain.get(), "DOC", 0, "MODIFY"); }), notRegistered);
    EXPECT_EQ(messageOf([&] { AccessOk(nullptr, "DOC", 0, "MODIFY"); }),
              u"IfxAccessSystem: no database\r\r"_qs + SBugSentence);
    IPtr<IfxAccessLib> lib;
    EXPECT_EQ(messageOf([&] { AccessLib(lib); }), "IfxAccessLib: not implemented");

    // A mask that is missing grants nothing in SQL.
    TfxAccessMaskPr::Init(QString());
    EXPECT_EQ(selectIDs(db.get(), TfxAccessMaskPr::PutMacro(
                                      "select 1 from rdb$database where acc_ok(cast(null as ACC$MASK_T), %ACC$MASK) > 0")),
              QList<int>());
    EXPECT_FALSE(AccessOk(db.get(), "DOC", 0, "MODIFY", QString()));
    hostUserMask = TfxAccessMaskPr::GetAdminMask();
    AccessReset(db.get());
}
