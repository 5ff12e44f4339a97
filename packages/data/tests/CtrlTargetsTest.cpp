#include "ActionsTestDB.h"
#include "CtrlTargets.h"
#include "DataCtrls.h"
#include "FxClientQuery.h"
#include "MemData.h"
#include "SysDump.h"
#include "fxDBGrid.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
// A grid class of a form that nobody registered.
class TJournalGrid : public TfxDBGrid {
    Q_OBJECT
public:
    using TfxDBGrid::TfxDBGrid;
};

TEST(CommandExpressions, ParseExprSplitsTheNameFromItsParameters)
{
    IPtr<IDump> p;
    EXPECT_EQ(ParseExpr(" open (ID=5;refresh=1))", p), "open");
    EXPECT_EQ(p->get_Count(), 2);
    EXPECT_EQ(p->get_ByName("ID").ToString(), "5");
    EXPECT_EQ(p->get_ByName("refresh").ToString(), "1");
    EXPECT_EQ(ParseExpr("close", p), "close");
    EXPECT_EQ(p->get_Count(), 0);
}

TEST(TargetRegistry, OnlyExactlyRegisteredClassesAreTargets)
{
    TfxDBGrid grid;
    TfxDataGrid dataGrid;
    TJournalGrid journal;
    QWidget plain;
    EXPECT_TRUE(IsTarget(&grid));
    EXPECT_TRUE(IsTarget(&dataGrid));
    EXPECT_FALSE(IsTarget(&journal));
    EXPECT_FALSE(IsTarget(&plain));
    EXPECT_EQ(&AsTarget(&grid), &TfxDBGridTarget::Instance());
    try {
        AsTarget(&journal);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown target class \"TJournalGrid\"");
    }
    EXPECT_THROW(RegisterTarget("TFXDBGRID", &TfxDBGridTarget::Instance()), Exception);
}

class GridTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            t.AppendRecord({i * 10, QStringLiteral("Строка %1").arg(i)});
        t.First();
        source.SetDataSet(&t);
        grid.SetDataSource(&source);
    }
    IPtr<IDump> params(const QString& expr, QString& command)
    {
        IPtr<IDump> p;
        command = ParseExpr(expr, p);
        return p;
    }
    TMemTable t;
    TDataSource source;
    TfxDBGrid grid;
};

TEST_F(GridTarget, ReadsValuesRecordsAndSelections)
{
    const TfxCustomTarget& target = AsTarget(&grid);
    t.Locate("ID", 30);
    EXPECT_FALSE(target.IsEmpty(&grid));
    EXPECT_EQ(target.GetValue(&grid, "NAME").ToString(), "Строка 3");
    const Variant pair = target.GetValue(&grid, "ID;NAME");
    EXPECT_EQ(pair[1].ToString(), "Строка 3");
    IPtr<IDump> rec;
    target.GetRec(&grid, rec);
    EXPECT_EQ(rec->get_ByName("ID").ToInt(), 30);

    Variant value;
    ASSERT_TRUE(target.GetValueEx(&grid, "GetSelected", nullptr, value));
    IPtr<IfxIDList> ids = value.ToIntf<IfxIDList>();
    ASSERT_EQ(ids->get_Count(), 1);  // no marks: the current row
    EXPECT_EQ(ids->get_ID(0), 30);
    grid.SelectedRows()->SetCurrentRowSelected(true);
    t.Locate("ID", 50);
    grid.SelectedRows()->SetCurrentRowSelected(true);
    IPtr<IDump> byName = GetDumpIntf();
    byName->set_ByName("key", "ID");
    ASSERT_TRUE(target.GetValueEx(&grid, "getselected", byName.get(), value));
    ids = value.ToIntf<IfxIDList>();
    EXPECT_EQ(ids->get_Count(), 2);
    EXPECT_FALSE(target.GetValueEx(&grid, "getcurrent", nullptr, value));
    EXPECT_TRUE(value.IsEmpty());

    t.EmptyDataSet();
    EXPECT_TRUE(target.IsEmpty(&grid));
    EXPECT_TRUE(target.GetValue(&grid, "NAME").IsNull());
    target.GetRec(&grid, rec);
    EXPECT_EQ(rec->get_Count(), 0);
}

TEST_F(GridTarget, SuppressDeletesTheRowOfTheIdAndCloseCloses)
{
    const TfxCustomTarget& target = AsTarget(&grid);
    QString command;
    IPtr<IDump> p = params("suppress(ID=40)", command);
    target.Perform(&grid, command, p.get());
    EXPECT_EQ(ColumnTexts(&t, "ID"), (QStringList{"10", "20", "30", "50"}));
    p = params("SUPPRESS(ID=99)", command);
    target.Perform(&grid, command, p.get());
    EXPECT_EQ(t.RecordCount(), 4);
    p = params("rename(ID=10)", command);
    target.Perform(&grid, command, p.get());  // unknown commands do nothing
    EXPECT_EQ(t.RecordCount(), 4);
    p = params("Close", command);
    target.Perform(&grid, command, p.get());
    EXPECT_FALSE(t.Active());
}

// "open" reopens a query only when asked to refresh, and stands on the row it names or the row it stood on.
TEST(GridTargetQuery, OpenReopensOnlyWithRefresh)
{
    IPtr<IDataBase> db = SortRowsDB();
    std::unique_ptr<TfxClientQuery> q(
        fxCreateClientQuery(nullptr, db.get(), "select ID, NAME from SORT_ROWS order by ID", {}, true));
    int opens = 0;
    q->AfterOpen = [&](TDataSet*) { ++opens; };
    TDataSource source(q.get());
    TfxDataGrid grid;
    grid.SetDataSource(&source);
    const TfxCustomTarget& target = AsTarget(&grid);
    q->Locate("ID", 3);

    IPtr<IDump> p;
    QString command = ParseExpr("open(ID=5)", p);
    target.Perform(&grid, command, p.get());
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);

    RunSQL(db.get(), "update SORT_ROWS set NAME = 'Ананас' where ID = 5");
    command = ParseExpr("open(ID=5;__refresh__=1)", p);
    target.Perform(&grid, command, p.get());
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "Ананас");
    RunSQL(db.get(), "update SORT_ROWS set NAME = 'Вишня' where ID = 5");

    q->Locate("ID", 7);
    command = ParseExpr("open(__refresh__=1)", p);
    target.Perform(&grid, command, p.get());
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 7);

    q->Close();
    command = ParseExpr("open", p);
    target.Perform(&grid, command, p.get());
    EXPECT_TRUE(q->Active());
}
}  // namespace

#include "CtrlTargetsTest.moc"
