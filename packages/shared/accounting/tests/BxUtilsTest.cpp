// The accounting utilities: rounding and balances, balance modes, accounting weeks, ordered rows, and the lookups
// over a real database.
#include "BxUtils.h"
#include "DataTestUtil.h"
#include "MemData.h"
#include "SysClasses.h"
#include "TestUtil.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(BxUtils, BalancesRoundToFourDecimals)
{
    struct Case {
        bool keep;
        double debit, credit, outDebit, outCredit;
    } cases[] = {{false, 10, 10.00004, 0, 0},  {false, 10, 10.00006, 0, 0.0001}, {false, 25.5, 10, 15.5, 0},
                 {false, 3, 3, 0, 0},          {true, 7, 9, 7, 9}};
    for (const Case& c : cases) {
        double d = -1, k = -1;
        GetBalanceValues(c.keep, c.debit, c.credit, d, k);
        EXPECT_DOUBLE_EQ(d, c.outDebit) << c.debit << " " << c.credit;
        EXPECT_DOUBLE_EQ(k, c.outCredit) << c.debit << " " << c.credit;
    }
    double dd, dc;
    GetParentDiffValues(true, 10, 30, 4, 5, dd, dc);  // balances (6, 0) and (25, 0)
    EXPECT_DOUBLE_EQ(dd, 19);
    EXPECT_DOUBLE_EQ(dc, 0);
    GetParentDiffValues(false, 10, 30, 4, 5, dd, dc);
    EXPECT_DOUBLE_EQ(dd, 20);
    EXPECT_DOUBLE_EQ(dc, 1);
    EXPECT_DOUBLE_EQ(rndbx(1.23455), 1.2346);
}

TEST(BxUtils, BalanceModesAndTexts)
{
    int violated = 99;
    EXPECT_FALSE(LoadModeViolation(1, 10, 5, violated));
    EXPECT_EQ(violated, 99);
    EXPECT_TRUE(LoadModeViolation(1, 5, 10, violated));
    EXPECT_EQ(violated, 1);
    EXPECT_TRUE(LoadModeViolation(-1, 10, 5, violated));
    EXPECT_EQ(violated, -1);
    EXPECT_FALSE(LoadModeViolation(0, 5, 10));
    EXPECT_FALSE(LoadModeViolation(1, 10, 10.00004));
    EXPECT_EQ(ValueTypeToStr(1), QStringLiteral("Деб"));
    EXPECT_EQ(ValueTypeToStr(-1), QStringLiteral("Кр"));
    EXPECT_EQ(ValueTypeToStr(0), QString());
    EXPECT_EQ(BpAnalisisItemAcntModeToStr(2), QStringLiteral("Ост. на конец"));
    EXPECT_EQ(BpAnalisisItemAcntKindToStr(1), QStringLiteral("Типовой процесс"));
    EXPECT_NE(messageOf([] { BpAnalisisItemAcntModeToStr(3); }), QStringLiteral("<no exception>"));
    EXPECT_NE(messageOf([] { BpAnalisisItemAcntKindToStr(-1); }), QStringLiteral("<no exception>"));
}

TEST(BxUtils, AccountingWeeks)
{
    EXPECT_EQ(FirstWeekMonday(2024), 1);   // 1 January 2024 is a Monday
    EXPECT_EQ(FirstWeekMonday(2026), 5);   // a Thursday: week 1 begins on 5 January
    EXPECT_EQ(FirstWeekMonday(2025), -1);  // a Wednesday: week 1 begins on 30 December 2024
    EXPECT_EQ(FirstWeekMonday(2019), 0);   // a Tuesday: week 1 begins on 31 December 2018
    EXPECT_EQ(FirstWeekMondayDT(2025).Value, EncodeDate(2024, 12, 30).Value);
    EXPECT_EQ(LastWeekMondayDT(2025).Value, EncodeDate(2025, 12, 29).Value);

    struct Case {
        int y, m, d, year, week;
    } cases[] = {{2024, 1, 1, 2024, 1},  {2024, 1, 7, 2024, 1},   {2024, 1, 8, 2024, 2},
                 {2026, 1, 4, 2025, 53}, {2026, 1, 5, 2026, 1},   {2024, 12, 30, 2025, 1},
                 {2025, 12, 31, 2025, 53}};
    for (const Case& c : cases) {
        int year = 0, week = 0;
        YearWeekNum(EncodeDate(c.y, c.m, c.d), year, week);
        EXPECT_EQ(year, c.year) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(week, c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(YearWeekNumToDate(year, week).Value <= EncodeDate(c.y, c.m, c.d).Value, true);
    }
    EXPECT_EQ(YearWeekNumToDate(2026, 2).Value, EncodeDate(2026, 1, 12).Value);
    // The day count is rounded: a time before noon stays in the week, one after noon counts as the next day.
    EXPECT_EQ(WeekNumOf(TDateTime(EncodeDate(2024, 1, 7).Value + 0.4)), 1);
    EXPECT_EQ(WeekNumOf(TDateTime(EncodeDate(2024, 1, 7).Value + 0.6)), 2);
}

class OrderedRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("NN", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 10);
        t.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            t.AppendRecord({i, QStringLiteral("r%1").arg(i)});
        t.SetIndexFieldNames(QStringLiteral("NN"));  // the rows in the order of their numbers, as the forms keep them
    }
    // Names in the order of their numbers.
    QString order()
    {
        QMap<int, QString> byNN;
        for (t.First(); !t.Eof(); t.Next())
            byNN.insert(t.FieldByName("NN")->AsInteger(), t.FieldByName("NAME")->AsString());
        return QStringList(byNN.values()).join(u',');
    }
    TMemTable t;
};

TEST_F(OrderedRows, MoveUpAndDownSwapNeighbours)
{
    ASSERT_TRUE(t.Locate("NN", 3));
    DS_DoMoveNN(&t, true);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), QStringLiteral("r3"));
    EXPECT_EQ(t.FieldByName("NN")->AsInteger(), 2);
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(order(), QStringLiteral("r1,r3,r2,r4,r5"));

    ASSERT_TRUE(t.Locate("NAME", QStringLiteral("r2")));  // number 3
    DS_DoMoveNN(&t, false);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), QStringLiteral("r2"));
    EXPECT_EQ(order(), QStringLiteral("r1,r3,r4,r2,r5"));

    // The first row up and the last row down stay where they are.
    ASSERT_TRUE(t.Locate("NN", 1));
    DS_DoMoveNN(&t, true);
    ASSERT_TRUE(t.Locate("NN", 5));
    DS_DoMoveNN(&t, false);
    EXPECT_EQ(order(), QStringLiteral("r1,r3,r4,r2,r5"));
}

TEST_F(OrderedRows, DeleteClosesTheGap)
{
    ASSERT_TRUE(t.Locate("NN", 2));
    DS_DeleteNN(&t);
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), QStringLiteral("r3"));
    EXPECT_EQ(order(), QStringLiteral("r1,r3,r4,r5"));
    QList<int> numbers;
    for (t.First(); !t.Eof(); t.Next())
        numbers.append(t.FieldByName("NN")->AsInteger());
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4}));
}

TEST(BxLookups, TypicalOperationsPlansAndTheDefaultPeriod)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("bxutils.fdb"));
    db->ExecSQL(QStringLiteral("insert into BXTOPERS (ID, NAME, TYPEREF) values (7, 'Поступление товаров', 3)"), nullptr);
    db->ExecSQL(QStringLiteral("insert into BXTOPERS (ID, NAME) values (8, 'Без типа')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into BPYEARPLANS (ID, TPROC_ID, YEARNUM) values (1, 4, 2025)"), nullptr);
    EXPECT_EQ(TOper_GetName(db.get(), 7), QStringLiteral("Поступление товаров"));
    EXPECT_EQ(TOper_GetName(db.get(), 0), QString());
    EXPECT_EQ(TOper_GetName(db.get(), 99), QString());
    EXPECT_EQ(TOper_GetTypeRef(db.get(), 7, false), 3);
    EXPECT_EQ(TOper_GetTypeRef(db.get(), 8, false), -1);
    EXPECT_EQ(TOper_GetTypeRef(db.get(), 99, false), -1);
    EXPECT_NE(messageOf([&] { TOper_GetTypeRef(db.get(), 99, true); }), QStringLiteral("<no exception>"));
    EXPECT_TRUE(BpYearPlan_Exist(db.get(), 4, 2025));
    EXPECT_FALSE(BpYearPlan_Exist(db.get(), 4, 2026));

    const QDate today = QDate::currentDate();
    TDateTime from, to;
    GridRpt_GetDefaultPeriod(db.get(), 0, from, to);
    EXPECT_EQ(from.Value, EncodeDate(today.year(), today.month(), 1).Value);
    EXPECT_EQ(to.Value, EncodeDate(today.year(), today.month(), today.daysInMonth()).Value);
    db->ExecSQL(QStringLiteral("insert into BXRECS (ID, SELF_ID, DT) values (1, 2, '2024-03-05 10:30')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into BXRECS (ID, SELF_ID, DT) values (2, 3, '2023-01-09')"), nullptr);
    GridRpt_GetDefaultPeriod(db.get(), 2, from, to);
    EXPECT_EQ(from.Value, EncodeDate(2024, 3, 5).Value);
    GridRpt_GetDefaultPeriod(db.get(), 0, from, to);
    EXPECT_EQ(from.Value, EncodeDate(2023, 1, 9).Value);
}

}  // namespace
