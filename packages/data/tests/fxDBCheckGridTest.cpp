#include "ActionsTestDB.h"
#include "DataCtrls.h"
#include "MemData.h"
#include "fxDBCheckGrid.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {
void shot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A check grid over ten goods on a form.
class CheckGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 30);
        t.CreateDataSet();
        const char* names[] = {"Мука", "Сахар", "Соль", "Масло", "Чай", "Кофе", "Рис", "Гречка", "Молоко", "Хлеб"};
        for (int i = 1; i <= 10; ++i)
            t.AppendRecord({i, QString::fromUtf8(names[i - 1])});
        t.First();
        source.SetDataSet(&t);
        grid = new TfxDBCheckGrid(&form);
        grid->SetDataField("NAME");
        grid->SetDataSource(&source);
        grid->setGeometry(0, 0, 240, 260);
        form.resize(240, 260);
        form.show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void clickRow(int recNo, int x)
    {
        const TRect r = grid->CellRect(0, recNo - 1 + grid->TitleOffset());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, (r.Top + r.Bottom) / 2));
        QApplication::processEvents();
    }
    QWidget form;
    TMemTable t;
    TDataSource source;
    TfxDBCheckGrid* grid;
};

TEST_F(CheckGrid, ShowsOneFullWidthColumnOfTheDataField)
{
    EXPECT_EQ(grid->FieldCount(), 1);
    EXPECT_EQ(grid->Fields(0)->FieldName, "NAME");
    EXPECT_EQ(grid->ColWidths(0), grid->viewport()->width());
    form.resize(300, 260);
    grid->resize(300, 260);
    QApplication::processEvents();
    EXPECT_EQ(grid->ColWidths(0), grid->viewport()->width());
    EXPECT_EQ(grid->GetField(), t.FieldByName("NAME"));
    grid->SetDataField(QString());  // no field: boxes without text
    EXPECT_EQ(grid->GetField(), nullptr);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(grid->GetRowChecked());
    QApplication::processEvents();
    shot(&form, "fxDBCheckGrid_nofield");
    const QImage image = grid->viewport()->grab().toImage();
    const TRect r = grid->CellRect(0, 1);  // a row that is not the current one
    int dark = 0;
    for (int x = r.Left; x < r.Left + r.Height(); ++x)
        for (int y = r.Top; y < r.Bottom; ++y)
            dark += qGray(image.pixel(x, y)) < 200;
    EXPECT_GT(dark, 5);  // the box is painted
}

TEST_F(CheckGrid, SpaceAndClicksOnTheBoxToggleTheRowsOwnMark)
{
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(grid->GetRowChecked());
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Space);
    clickRow(5, 6);   // on the box: moves there and toggles
    clickRow(8, 6);
    clickRow(7, 150);  // on the text: only moves there
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 7);
    EXPECT_FALSE(grid->GetRowChecked());
    EXPECT_EQ(grid->GetSelFldValues("ID", ","), "1,3,5,8");
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 8);  // the data set stays on the last marked row
    clickRow(5, 6);
    EXPECT_EQ(grid->GetSelFldValues("NAME", "; "), "Мука; Соль; Гречка");
    EXPECT_TRUE(grid->HasMark());
    EXPECT_FALSE(grid->AllMarked());
    QApplication::processEvents();
    shot(&form, "fxDBCheckGrid");
}

TEST_F(CheckGrid, MarkAllAndNoneKeepTheCurrentRow)
{
    t.Locate("ID", 4);
    grid->MarkAll(true);
    EXPECT_TRUE(grid->AllMarked());
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4);
    grid->MarkAll(false);
    EXPECT_FALSE(grid->HasMark());
    EXPECT_EQ(grid->GetSelFldValues("ID", ","), "");
}

TEST_F(CheckGrid, OwnerMarksGoThroughTheFormsEvents)
{
    grid->SelectedRows()->SetCurrentRowSelected(true);
    grid->SetOwnerMark(true);
    EXPECT_EQ(grid->SelectedRows()->Count(), 0);  // the own marks are dropped
    EXPECT_FALSE(grid->GetRowChecked());  // no event: unchecked
    EXPECT_FALSE(grid->HasMark());

    std::set<int> marks{3, 5, 8};
    grid->OnGetRowChecked = [&](QObject*, bool& checked) { checked = marks.count(t.FieldByName("ID")->AsInteger()); };
    grid->OnSetRowChecked = [&](QObject*, bool checked) {
        const int id = t.FieldByName("ID")->AsInteger();
        checked ? (void)marks.insert(id) : (void)marks.erase(id);
    };
    t.Locate("ID", 6);
    EXPECT_EQ(grid->GetSelFldValues("ID", ","), "3,5,8");
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 6);
    EXPECT_TRUE(grid->HasMark());
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(marks.count(6));
    clickRow(3, 6);
    EXPECT_FALSE(marks.count(3));
    QApplication::processEvents();
    shot(&form, "fxDBCheckGrid_owner");
    grid->MarkAll(true);
    EXPECT_EQ(marks.size(), 10u);
    EXPECT_TRUE(grid->AllMarked());
}

TEST_F(CheckGrid, NothingToMarkOnAnEmptyDataSet)
{
    t.EmptyDataSet();
    grid->SetRowChecked(true);
    EXPECT_FALSE(grid->HasMark());
    grid->SetOwnerMark(true);
    int sets = 0;
    grid->OnSetRowChecked = [&](QObject*, bool) { ++sets; };
    grid->SetRowChecked(true);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(grid->GetSelFldValues("ID", ","), "");
}

// ---- data controls ----------------------------------------------------------------------------------------------------

class DefaultCommand : public ::testing::Test {
protected:
    TfxDataMenuItem* item(int defaultIndex, bool enabled, const char* name)
    {
        auto* i = new TfxDataMenuItem(&menu);
        auto* a = new TAction(&menu);
        a->setText(name);
        a->OnExecute = [this, name](QObject*) { ran << name; };
        a->OnUpdate = [a, enabled](QObject*) { a->setEnabled(enabled); };
        i->SetAction(a);
        i->DefaultIndex = defaultIndex;
        menu.Items()->Add(i);
        return i;
    }
    TPopupMenu menu;
    QStringList ran;
};

TEST_F(DefaultCommand, RunsTheEnabledItemWithTheSmallestDefaultIndex)
{
    item(0, true, "none");
    item(2, true, "second");
    item(1, false, "disabled");
    item(3, true, "third");
    item(1, true, "first");
    Menu_DefaultClick(&menu);
    EXPECT_EQ(ran, QStringList{"first"});
    Menu_DefaultClick(static_cast<TPopupMenu*>(nullptr));
    EXPECT_EQ(ran.size(), 1);
}

TEST_F(DefaultCommand, TheDataGridsDoubleClickRunsItInsteadOfItsEvent)
{
    item(1, true, "open");
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.CreateDataSet();
    t.AppendRecord({1});
    TDataSource source(&t);
    QWidget form;
    auto* grid = new TfxDataGrid(&form);
    grid->SetDataSource(&source);
    grid->setGeometry(0, 0, 200, 120);
    int dbl = 0;
    grid->OnDblClick = [&](QObject*) { ++dbl; };
    form.show();
    const TRect r = grid->CellRect(1, grid->TitleOffset());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 5, r.Top + 5));
    EXPECT_EQ(dbl, 1);
    EXPECT_TRUE(ran.isEmpty());
    grid->SetPopupMenu(&menu);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 5, r.Top + 5));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(ran, QStringList{"open"});
}

TEST(DataQuery, RefreshOpensAndReopensOnlyWhenNeededOrForced)
{
    IPtr<IDataBase> db = SortRowsDB();
    TfxDataQuery q;
    q.SetDatabaseName(db->get_Name());
    q.SetSQLText("select ID, NAME from SORT_ROWS order by ID");
    int opens = 0;
    q.AfterOpen = [&](TDataSet*) { ++opens; };
    q.Refresh(false);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(opens, 1);
    q.Locate("ID", 4);
    q.Refresh(false);
    EXPECT_EQ(opens, 1);
    q.ReopenNeeded = true;
    q.Refresh(false);
    EXPECT_EQ(opens, 2);
    EXPECT_FALSE(q.ReopenNeeded);
    EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 4);
    q.Refresh(true);
    EXPECT_EQ(opens, 3);
}
}  // namespace
