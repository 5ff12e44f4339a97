// Chart-of-accounts checks over a real database, the texts, the part-of-balance column and the tree icons.
#include "AcntsServ.h"
#include "DBClasses.h"
#include "DataObjs.h"
#include "DataTestUtil.h"
#include "MemData.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(AcntsServ, PlansAccountsAndAttachments)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("acnts.fdb"));
    EXPECT_EQ(messageOf([&] { SelfPlanAttach_Check(db.get(), -1); }), QStringLiteral("Необходимо создать план счетов."));
    for (const char* sql :
         {"insert into BXACNTS (ID, PARENT_ID, TYPE_ID, NAME) values (1, 1, 0, 'root')",
          "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, DISPLAYNAME) values (2, 1, 2, 0, 'p', 'Основной план')",
          "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, CODE) values (3, 2, 2, 1, 'Касса', '50')",
          "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, CODE) values (4, 3, 2, 1, 'Касса в рублях', '50.1a')",
          "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, CODE) values (5, 2, 2, 1, 'Склад', '41')"})
        db->ExecSQL(QString::fromUtf8(sql), nullptr);
    EXPECT_EQ(messageOf([&] { SelfPlanAttach_Check(db.get(), -1); }),
              QStringLiteral("Необходимо привязать организацию к плану счетов."));
    db->ExecSQL(QStringLiteral("insert into BXSELFSPLANSATTACH (SELF_ID, PLAN_ID) values (7, 2)"), nullptr);
    SelfPlanAttach_Check(db.get(), -1);
    SelfPlanAttach_Check(db.get(), 7);
    EXPECT_EQ(messageOf([&] { SelfPlanAttach_Check(db.get(), 8); }), QStringLiteral("К организации не привязан план счетов."));

    EXPECT_TRUE(BaseAcnt_Exist(db.get(), 2));
    EXPECT_FALSE(BaseAcnt_Exist(db.get(), 99));
    EXPECT_TRUE(Acnt_Exist(db.get(), 3));
    EXPECT_FALSE(Acnt_Exist(db.get(), 2));  // a plan
    EXPECT_TRUE(Acnt_Exist(db.get(), 2, QStringLiteral("касса")));
    EXPECT_FALSE(Acnt_Exist(db.get(), 2, QStringLiteral("Банк")));
    EXPECT_TRUE(Acnt_Exist(db.get(), QStringLiteral("50.1A"), 3));
    EXPECT_FALSE(Acnt_Exist(db.get(), QStringLiteral("50.1A"), 2));
    EXPECT_TRUE(Plan_Exist(db.get(), 2));
    EXPECT_FALSE(Plan_Exist(db.get(), 3));
    EXPECT_TRUE(Plan_Exist(db.get(), QStringLiteral("основной ПЛАН")));
    EXPECT_FALSE(Plan_Exist(db.get(), QStringLiteral("p")));  // the display name counts, not the name
    EXPECT_TRUE(Acnt_HasChild(db.get(), 2, 4));
    EXPECT_TRUE(Acnt_HasChild(db.get(), 3, 4));
    EXPECT_FALSE(Acnt_HasChild(db.get(), 3, 5));
}

TEST(AcntsServ, TextsPartOfBalanceAndIcons)
{
    EXPECT_EQ(GetTypeStrBxUnit(0), QStringLiteral("валюта"));
    EXPECT_EQ(GetTypeStrBxUnit(1), QStringLiteral("ед. изм."));
    EXPECT_EQ(GetTypeStrBxUnit(2), QString());
    EXPECT_EQ(Acnt_LoadModeToStr(0), QStringLiteral("A/П"));
    EXPECT_EQ(Acnt_LoadModeToStr(-1), QStringLiteral("Пас"));
    EXPECT_NE(messageOf([] { Acnt_LoadModeToStr(2); }), QStringLiteral("<no exception>"));

    TMemTable t;
    t.FieldDefs().Add("LOADMODE", ftInteger);
    t.FieldDefs().Add("OFFBALANCED", ftInteger);
    t.FieldDefs().Add("PARTOFBALANCE", ftString, 10);
    t.CreateDataSet();
    t.AppendRecord({1, 0, QString()});
    t.Edit();
    Acnt_CalcPartOfBalance(&t);
    t.Post();
    EXPECT_EQ(t.FieldByName("PARTOFBALANCE")->AsString(), QStringLiteral("Aкт"));
    t.AppendRecord({1, 1, QStringLiteral("x")});
    t.Edit();
    Acnt_CalcPartOfBalance(&t);
    t.Post();
    EXPECT_EQ(t.FieldByName("PARTOFBALANCE")->AsString(), QString());

    EXPECT_EQ(Acnts_GetImageIndex(0, false, false), 3);
    EXPECT_EQ(Acnts_GetImageIndex(0, true, true), 3);
    EXPECT_EQ(Acnts_GetImageIndex(1, false, true), 0);
    EXPECT_EQ(Acnts_GetImageIndex(1, true, false), 1);
    EXPECT_EQ(Acnts_GetImageIndex(1, true, true), 2);
}

}  // namespace

namespace {

QString opened;

template <class I>
class TTestAcnt : public Implements<TInterfacedObject, I> {
public:
    explicit TTestAcnt(const char* kind) : kind_(QString::fromLatin1(kind)) {}
    void New(int, int) override {}
    int get_ID() override { return -1; }
    QString get_Name() override { return {}; }
    void Open(int id, bool, int) override { opened = QStringLiteral("%1.Open(%2)").arg(kind_).arg(id); }

private:
    QString kind_;
};

void RegisterAcntStandIns()
{
    DBSession()->RegisterIntf(IAcnt::IID, [](IDataBase*) {
        return IPtr<IUnknown>(make_intf<TTestAcnt<IAcnt>, IAcnt>("Acnt"));
    }, 0, 3);
    DBSession()->RegisterIntf(IPlan::IID, [](IDataBase*) {
        return IPtr<IUnknown>(make_intf<TTestAcnt<IPlan>, IPlan>("Plan"));
    }, 0, 3);
}

TEST(AcntsServ, SelectionAndSearchGoThroughTheDataObject)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("acntsel.fdb"));
    // The data object's actions as the catalogue declares them; the dialogs are stand-ins.
    TestAppDataScope appData{{.actions = QStringLiteral(
                                  "<actions><action code=\"ACNT.SELECT\"><exec type=\"default\"/></action>"
                                  "<action code=\"ACNT.SEARCH\"><exec type=\"default\"/></action></actions>")}};
    static QString seen;
    static int answer = 0;
    RegisterDataHandlerProc(QStringLiteral("ACNT.SELECT"), [](IUnknown*, IfxDataParams* p) {
        seen = QStringLiteral("%1/%2/%3").arg(p->get_ByName("ID").ToInt()).arg(p->get_ByName("PARENT_ID").ToInt())
                   .arg(p->get_ByName("SUPPORTVISIBLE").ToBool());
        if (answer < 0)
            return false;
        p->set_ByName("ID", answer);
        return true;
    });
    RegisterDataHandlerProc(QStringLiteral("ACNT.SEARCH"), [](IUnknown*, IfxDataParams* p) {
        seen = p->get_ByName("SCANSTR").ToString();
        if (answer < 0)
            return false;
        p->set_ByName("ID", answer);
        return true;
    });
    int id = 0;
    answer = 5;
    EXPECT_TRUE(Acnt_Select(db.get(), 3, 2, 0, 1, -1, true, id));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(seen, QStringLiteral("3/2/1"));
    answer = -1;
    EXPECT_FALSE(Acnt_Select(db.get(), 3, 2, 0, 1, -1, false, id));
    EXPECT_EQ(id, -1);

    // The object form opens the chosen row as a chart or as an account.
    db->ExecSQL(QStringLiteral("insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME) values (2, 1, 2, 0, 'p')"),
                nullptr);
    db->ExecSQL(QStringLiteral("insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME) values (5, 2, 2, 1, 'a')"),
                nullptr);
    RegisterAcntStandIns();
    IPtr<IBaseAcnt> acnt;
    for (int chosen : {2, 5}) {
        answer = chosen;
        opened.clear();
        EXPECT_TRUE(Acnt_Select(db.get(), 3, 2, 0, 1, -1, true, acnt));
        ASSERT_TRUE(acnt);
        EXPECT_EQ(opened, (chosen == 2 ? QStringLiteral("Plan.Open(2)") : QStringLiteral("Acnt.Open(5)")));
        EXPECT_EQ(Supports(acnt, IPlan::IID), chosen == 2);
    }
    answer = -1;
    EXPECT_FALSE(Acnt_Select(db.get(), 3, 2, 0, 1, -1, true, acnt));
    EXPECT_FALSE(acnt);

    answer = 9;
    EXPECT_TRUE(Acnt_Search(db.get(), 2, 0, false, QStringLiteral("50"), -1, id));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(seen, QStringLiteral("50"));
    answer = -1;
    EXPECT_FALSE(Acnt_Search(db.get(), 2, 0, false, QStringLiteral("x"), -1, id));
    EXPECT_EQ(id, -1);
}

}  // namespace

namespace {

// The session's client data sets as the host keeps them.
class ClientData : public Implements<TInterfacedObject, IDBClientData> {
public:
    TDataSet* GetDataSet(const QString& name) override
    {
        asked.append(name);
        return &table;
    }
    void Release(const QString& name) override { released.append(name); }
    void Clear() override {}
    static inline QStringList asked, released;
    static inline TMemTable table;
};

TEST(AcntsServ, CachedAccountsDataSet)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("acntds.fdb"), true);
    DBSession()->RegisterIntf(
        IDBClientData::IID, [](IDataBase*) -> IPtr<IUnknown> { return IPtr<IUnknown>(make_intf<ClientData, IDBClientData>()); },
        0, 3);
    EXPECT_EQ(Acnts_GetDS(), &ClientData::table);
    Acnts_ResetDS();
    EXPECT_EQ(ClientData::asked, QStringList{QStringLiteral("bxacnts")});
    EXPECT_EQ(ClientData::released, QStringList{QStringLiteral("bxacnts")});
}

}  // namespace
