#include "fxDBSums.h"
#include "MemData.h"
#include "TestUtil.h"
#include "fxDBGrid.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class Summator : public ::testing::Test {
protected:
    void SetUp() override
    {
        src.setObjectName("Lines");
        src.FieldDefs().Add("ID", ftInteger);
        src.FieldDefs().Add("GRP", ftString, 10);
        src.FieldDefs().Add("QTY", ftInteger);
        src.FieldDefs().Add("AMOUNT", ftFloat);
        src.CreateDataSet();
        src.AppendRecord({1, "A", 2, 10.5});
        src.AppendRecord({2, "A", 1, 4.5});
        src.AppendRecord({3, "B", 5, 20.0});
        src.AppendRecord({4, Null, 7, 100.0});  // no group: never summed
        src.First();
        sum.setObjectName("smLines");
        auto* qty = sum.Items()->Add();
        qty->FieldName = "QTY";
        auto* amount = sum.Items()->Add();
        amount->FieldName = "AMOUNT";
        amount->ResultFieldName = "TOTAL";
        sum.SetDataSet(&src);
        sum.SetResultDataSet(&res);
    }
    // The totals of a group as "qty/total"; "-" when the group has no row.
    std::string Totals(const char* group)
    {
        if (!res.Locate("GRP", QString(group)))
            return "-";
        return (res.FieldByName("QTY")->AsString() + "/" + res.FieldByName("TOTAL")->AsString()).toStdString();
    }
    TMemTable src, res;
    TfxDBSummator sum;
};
}  // namespace

TEST_F(Summator, GroupsFollowEditsPostsAndDeletes)
{
    sum.GroupBy = "GRP";
    sum.ClearZeroValues = true;
    sum.Open();
    ASSERT_TRUE(sum.IsOpen());
    EXPECT_EQ(res.RecordCount(), 2);
    EXPECT_EQ(Totals("A"), "3/15");
    EXPECT_EQ(Totals("B"), "5/20");
    EXPECT_EQ(sum.FindByResultFieldName("total", true), sum.Items()->Items(1));
    EXPECT_EQ(sum.Items()->Items(1)->DisplayName(), "AMOUNT > TOTAL");
    // A group change in one post moves the amount from the old group to the new one.
    src.Locate("ID", 1);
    src.Edit();
    src.FieldByName("GRP")->SetAsString("B");
    src.FieldByName("QTY")->SetAsInteger(3);
    src.Post();
    EXPECT_EQ(Totals("A"), "1/4,5");
    EXPECT_EQ(Totals("B"), "8/30,5");
    // A new row in a new group, then deleting the last row of a group with ClearZeroValues removes the row.
    src.Append();
    src.FieldByName("ID")->SetAsInteger(5);
    src.FieldByName("GRP")->SetAsString("C");
    src.FieldByName("QTY")->SetAsInteger(1);
    src.FieldByName("AMOUNT")->SetAsFloat(1.25);
    src.Post();
    EXPECT_EQ(Totals("C"), "1/1,25");
    src.Locate("ID", 2);
    src.Delete();
    EXPECT_EQ(Totals("A"), "-");
    EXPECT_EQ(res.RecordCount(), 2);
    // Setting the source of an active summator is refused.
    TMemTable other;
    EXPECT_EQ(messageOf([&] { sum.SetDataSet(&other); }), "Summator is active");
}

TEST_F(Summator, SourceHandlersAreGivenBackExactlyAsFound)
{
    int posts = 0, opens = 0;
    TDataSetNotifyEvent afterPost = [&](TDataSet*) { ++posts; };
    TDataSetNotifyEvent afterOpen = [&](TDataSet*) { ++opens; };
    src.AfterPost = afterPost;
    src.AfterOpen = afterOpen;
    sum.Open();
    EXPECT_FALSE(src.AfterPost == afterPost);
    src.Edit();
    src.FieldByName("QTY")->SetAsInteger(12);
    src.Post();
    EXPECT_EQ(posts, 1);  // the form's handler still runs
    EXPECT_EQ(res.FieldByName("QTY")->AsInteger(), 25);
    // Closing the source closes the totals; opening it again rebuilds them.
    src.Close();
    EXPECT_FALSE(sum.IsOpen());
    src.Open();
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(sum.IsOpen());
    sum.Close();
    EXPECT_TRUE(src.AfterPost == afterPost);
    EXPECT_TRUE(src.AfterOpen == afterOpen);
    EXPECT_FALSE(src.AfterEdit.Assigned());
    EXPECT_FALSE(src.BeforeDelete.Assigned());
    EXPECT_FALSE(res.Active());  // a result that was empty is closed again
}

TEST_F(Summator, TotalizeLeavesTheTotalsAndNoHook)
{
    sum.Totalize();
    EXPECT_FALSE(sum.Active());
    EXPECT_EQ(res.RecordCount(), 1);
    EXPECT_EQ(res.FieldByName("QTY")->AsInteger(), 15);
    EXPECT_DOUBLE_EQ(res.FieldByName("TOTAL")->AsFloat(), 135.0);
    EXPECT_FALSE(src.AfterPost.Assigned());
    EXPECT_FALSE(src.AfterOpen.Assigned());
    // Not ready: the source closed.
    TfxDBSummator idle;
    idle.SetResultDataSet(&res);
    EXPECT_EQ(messageOf([&] { idle.Totalize(); }), "Data not ready for totalize");
}

TEST_F(Summator, ResultThatIsItsOwnSourceIsRefused)
{
    sum.SetResultDataSet(&src);
    EXPECT_EQ(messageOf([&] { sum.Open(); }), "TfxDBSummator.smLines\r\rResultDS = DataSet: not implemented");
    EXPECT_FALSE(sum.IsOpen());
    EXPECT_TRUE(src.Active());
    EXPECT_EQ(messageOf([&] { sum.FindByResultFieldName("NONE", true); }),
              "Summary item with result field name \"NONE\" not found");
}

TEST_F(Summator, TotalsBesideAGridBeingEdited)
{
    sum.GroupBy = "GRP";
    sum.ClearZeroValues = true;
    sum.Open();
    QWidget form;
    TDataSource source(&src);
    auto* grid = new TfxDBGrid(&form);
    grid->setGeometry(0, 0, 400, 200);
    grid->SetDataSource(&source);
    TDBGridOptions o = grid->Options();
    o.Include(dgEditing);
    grid->SetOptions(o);
    grid->SetEditOptions(TfxDBGridEditOptions{dgPostOnEnter, dgAllowDelete});
    DBGrid_SetOption(grid, dgConfirmDelete, false);
    form.resize(400, 200);
    form.show();
    grid->setFocus();
    QApplication::processEvents();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid, k, m);
    };
    // Row 1 moves from group A to group B in one post.
    src.First();
    grid->SetSelectedIndex(1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    grid->InplaceEditor()->setText("B");
    key(Qt::Key_Return);
    EXPECT_EQ(src.State(), dsBrowse);
    EXPECT_EQ(Totals("A"), "1/4,5");
    EXPECT_EQ(Totals("B"), "7/30,5");
    // Deleting the last row of group A removes its total.
    src.Locate("ID", 2);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(src.Locate("ID", 2));
    EXPECT_EQ(Totals("A"), "-");
    EXPECT_EQ(res.RecordCount(), 1);
}
