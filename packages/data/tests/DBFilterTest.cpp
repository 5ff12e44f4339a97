#include "DBFilter.h"
#include "ActionsTestDB.h"
#include "FxClientQuery.h"
#include "MemData.h"

#include <gtest/gtest.h>

namespace {
// Ten rows: ID 1..10, QTY = ID * 10, PRICE = ID * 2.5, NAME "Товар N" (row 4 "ровно"), DT 2024-01-ID, FLAG;
// row 10 has Null in QTY, PRICE, NAME and DT.
class FilterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("QTY", ftInteger);
        t.FieldDefs().Add("PRICE", ftFloat);
        t.FieldDefs().Add("NAME", ftString, 30);
        t.FieldDefs().Add("DT", ftDate);
        t.FieldDefs().Add("FLAG", ftBoolean);
        t.CreateDataSet();
        for (int i = 1; i <= 9; ++i)
            t.AppendRecord({i, i * 10, i * 2.5, i == 4 ? QStringLiteral("ровно") : QStringLiteral("Товар %1").arg(i),
                            Variant(TDateTime(EncodeDate(2024, 1, i))), i % 2 == 0});
        t.AppendRecord({10, Null, Null, Null, Null, Null});
        t.FieldByName("NAME")->SetDisplayLabel("Наименование");
        t.First();
    }
    QList<int> visibleIDs()
    {
        QList<int> ids;
        for (t.First(); !t.Eof(); t.Next())
            ids << t.FieldByName("ID")->AsInteger();
        return ids;
    }
    QList<int> filtered(const QStringList& mappings)
    {
        filter.SetDataSet(&t);
        filter.SetMappings(mappings);
        filter.SetActive(true);
        QList<int> ids = visibleIDs();
        filter.SetActive(false);
        return ids;
    }
    TMemTable t;
    TDBFilter filter;
};

struct FilterCase {
    const char* mapping;
    QList<int> ids;
};

class FilterConditions : public FilterTable, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterConditions, AcceptTheRowsTheConditionNames)
{
    EXPECT_EQ(filtered(QString::fromUtf8(GetParam().mapping).split(u'\n')), GetParam().ids) << GetParam().mapping;
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, FilterConditions,
    ::testing::Values(FilterCase{"QTY=>=80;30", {3, 4, 5, 6, 7, 8, 9}},  // each value is a comparison of its own
                      FilterCase{"QTY=30 50", {3, 5}}, FilterCase{"QTY=<=20;80", {1, 2, 3, 4, 5, 6, 7, 8}},                  // a blank separates numbers
                      FilterCase{"QTY=<20", {1}}, FilterCase{"QTY=<=20", {1, 2}}, FilterCase{"QTY==<20", {1, 2}},
                      FilterCase{"QTY=>70", {8, 9}}, FilterCase{"QTY==>70", {7, 8, 9}},
                      FilterCase{"QTY=<>10;20..80", {9}},                // Null is never accepted, not even by <>
                      FilterCase{"PRICE=5..10", {2, 3, 4}},             // both ends of an interval belong to it
                      FilterCase{"PRICE=<>5..10", {1, 5, 6, 7, 8, 9}}, FilterCase{"PRICE=7,5", {3}},
                      FilterCase{"NAME=товар", {1, 2, 3, 5, 6, 7, 8, 9}},  // contains, in any case
                      FilterCase{"NAME=~РОВНО~", {4}}, FilterCase{"NAME=~ровн~", {}},  // exactly
                      FilterCase{"NAME=тов*", {1, 2, 3, 5, 6, 7, 8, 9}}, FilterCase{"NAME=*9", {9}},
                      FilterCase{"NAME=Товар ?;ровно", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      FilterCase{"NAME=<>товар", {4}}, FilterCase{"DT=03.01.2024..05.01.2024", {3, 4, 5}},
                      FilterCase{"DT=>=08.01.2024", {8, 9}}, FilterCase{"QTY=", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      FilterCase{"NOFIELD=5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      FilterCase{"QTY=>=20\nPRICE=<10", {2, 3}}));

struct ErrorCase {
    const char* mapping;
    const char* message;
};

class FilterErrors : public FilterTable, public ::testing::WithParamInterface<ErrorCase> {};

// A bad condition names the field and the operator, and no condition of the mappings is kept.
TEST_P(FilterErrors, NameTheFieldAndTheOperatorAndKeepNoCondition)
{
    filter.SetDataSet(&t);
    filter.SetMappings({"QTY=>50"});
    filter.SetActive(true);
    try {
        filter.SetMappings({"QTY=>50", QString::fromUtf8(GetParam().mapping)});
        FAIL() << "no error for " << GetParam().mapping;
    } catch (const EFilterError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
    }
    EXPECT_TRUE(filter.Parser().Exprs().empty());
    EXPECT_EQ(visibleIDs().size(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, FilterErrors,
    ::testing::Values(
        ErrorCase{"NAME=<товар", "Ошибка при установке фильтра на поле \"Наименование\".\r\rСтроковое поле не "
                                 "поддерживает операцию \"<\""},
        ErrorCase{"NAME=а..я", "Ошибка при установке фильтра на поле \"Наименование\".\r\rСтроковое поле не может "
                               "содержать интервал"},
        ErrorCase{"QTY=>1..5", "Ошибка при установке фильтра на поле \"QTY\".\r\rОперация \">\" не подерживает "
                               "интервал"},
        ErrorCase{"QTY=><5", "Ошибка при установке фильтра на поле \"QTY\".\r\rНеизвестная операция \"><\" в фильтре"},
        ErrorCase{"FLAG=1", "Ошибка при установке фильтра на поле \"FLAG\".\r\rПоле \"FLAG\" типа \"TBooleanField\" "
                            "не поддерживается"}));

TEST_F(FilterTable, BadNumbersAreRefusedWithTheConversionError)
{
    filter.SetDataSet(&t);
    try {
        filter.SetMappings({"QTY=1; drop table x"});
        FAIL();
    } catch (const EFilterError& e) {
        EXPECT_TRUE(e.Message().startsWith("Ошибка при установке фильтра на поле \"QTY\".\r\r"));
    }
    EXPECT_TRUE(filter.Parser().Exprs().empty());
}

TEST_F(FilterTable, ChainsWithTheOwnHandlerAndRestoresItWhenSwitchedOff)
{
    int ownCalls = 0;
    t.SetOnFilterRecord([&](TDataSet* ds, bool& accept) {
        ++ownCalls;
        accept = ds->FieldByName("ID")->AsInteger() != 3;
    });
    t.SetFiltered(true);
    EXPECT_EQ(visibleIDs(), (QList<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
    t.Locate("ID", 5);

    filter.SetDataSet(&t);
    filter.SetMappings({"QTY=<=50"});
    filter.SetActive(true);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 5);  // back on the row it stood on
    EXPECT_EQ(visibleIDs(), (QList<int>{1, 2, 4, 5}));
    EXPECT_GT(ownCalls, 0);

    filter.SetActive(false);
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(visibleIDs(), (QList<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
    ownCalls = 0;
    t.SetFiltered(false);
    t.SetFiltered(true);
    visibleIDs();
    EXPECT_GT(ownCalls, 0);  // the own handler is the data set's again
}

TEST_F(FilterTable, SwitchedOffLeavesAnUnfilteredDataSetUnfiltered)
{
    filter.SetDataSet(&t);
    filter.SetMappings({"QTY=10"});
    filter.SetActive(true);
    EXPECT_EQ(visibleIDs(), (QList<int>{1}));
    filter.SetActive(false);
    EXPECT_FALSE(t.Filtered());
    EXPECT_EQ(visibleIDs().size(), 10);
}

TEST(FilterCalculated, CalculatedFieldsTakePartInTheFilter)
{
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("QTY", ftInteger);
    Data_CreateDefFields(&t);
    Data_AddCalcField(&t, "TOTAL", ftInteger);
    t.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("TOTAL")->SetAsInteger(ds->FieldByName("QTY")->AsInteger() * 3);
    };
    t.CreateDataSet();
    for (int i = 1; i <= 5; ++i)
        t.AppendRecord({i, i * 10});
    TDBFilter filter;
    filter.SetDataSet(&t);
    filter.SetMappings({"TOTAL=>=120"});
    filter.SetActive(true);
    EXPECT_TRUE(filter.Parser().HasCalcFields());
    EXPECT_EQ(ColumnTexts(&t, "ID"), (QStringList{"4", "5"}));
}

TEST(FilterQuery, FollowsTheDataSetClosingAndOpening)
{
    IPtr<IDataBase> db = SortRowsDB();
    std::unique_ptr<TfxClientQuery> q(
        fxCreateClientQuery(nullptr, db.get(), "select ID, QTY from SORT_ROWS order by ID", {}, false));
    TDBFilter filter;
    filter.SetDataSet(q.get());
    filter.SetMappings({"QTY=8"});
    filter.SetActive(true);  // the conditions are read when the query opens
    q->Open();
    EXPECT_EQ(ColumnTexts(q.get(), "ID"), (QStringList{"3", "6"}));
    q->Close();
    q->Open();
    EXPECT_EQ(ColumnTexts(q.get(), "ID"), (QStringList{"3", "6"}));
    TMemTable other;
    filter.SetDataSet(&other);  // another data set switches the filter off
    EXPECT_FALSE(filter.Active());
    EXPECT_EQ(ColumnTexts(q.get(), "ID").size(), 8);
}

TEST_F(FilterTable, TheActionRunsTheInstalledDialogAndMirrorsTheStateInItsLink)
{
    TDSFilterAction action;
    TAction link;
    action.SetActiveLink(&link);
    action.SetDataSet(&t);
    action.SetMappings({"QTY=10"});

    HookGuard<TDSFilterExecProc> none(DSFilterExecProc, TDSFilterExecProc());
    ASSERT_TRUE(action.Execute());  // without a dialog nothing happens
    EXPECT_FALSE(action.Active());

    int asked = 0;
    bool answer = false;
    HookGuard<TDSFilterExecProc> dialog(DSFilterExecProc,
                                        [&](TDataSet* ds, QStringList& mappings, bool& active) {
                                            ++asked;
                                            EXPECT_EQ(ds, &t);
                                            mappings = QStringList{"QTY=<=30"};
                                            active = true;
                                            return answer;
                                        });
    action.Execute();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(action.Mappings(), QStringList{"QTY=<=30"});  // written back even when the dialog is cancelled
    EXPECT_FALSE(action.Active());
    answer = true;
    action.Execute();
    EXPECT_TRUE(action.Active());
    EXPECT_EQ(visibleIDs(), (QList<int>{1, 2, 3}));

    action.Update();
    EXPECT_TRUE(action.isEnabled());
    EXPECT_TRUE(link.isEnabled());
    EXPECT_TRUE(link.isChecked());
    action.SetActive(false);
    t.Close();
    action.Update();
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(link.isEnabled());
    EXPECT_FALSE(link.isChecked());
}
}  // namespace
