// Chart-of-accounts checks over a real database, the texts, the part-of-balance column and the tree icons.
#include "AcntsServ.h"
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
