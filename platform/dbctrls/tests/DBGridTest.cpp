#include "DBGrids.h"
#include "Forms.h"
#include "MemData.h"
#include "Messages.h"
#include "ModalAnswer.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 30);
        t.FieldDefs().Add("QTY", ftInteger);
        t.CreateDataSet();
        for (int i = 1; i <= 200; ++i)
            t.AppendRecord({i, QStringLiteral("Строка %1").arg(i), i * 10});
        t.First();
        source.SetDataSet(&t);
        grid = new TDBGrid(&form);
        grid->setGeometry(0, 0, 400, 300);
        grid->SetDataSource(&source);
        form.resize(400, 300);
        form.show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, k, m);
    }
    void shot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
        form.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
    }

    TMemTable t;
    TDataSource source;
    QWidget form;
    TDBGrid* grid = nullptr;
};

TEST_F(Grid, ShowsOneColumnPerVisibleFieldAndOneRowPerRecord)
{
    EXPECT_EQ(grid->FieldCount(), 3);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 201);
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "NAME");
    t.FieldByName("QTY")->Visible = false;
    t.DataEvent(deLayoutChange);
    EXPECT_EQ(grid->FieldCount(), 2);
    EXPECT_EQ(grid->Columns()->State(), csDefault);
}

TEST_F(Grid, PaintingReadsRowsWithoutMovingTheCursor)
{
    int scrolls = 0;
    t.AfterScroll = [&](TDataSet*) { ++scrolls; };
    grid->SetTopRow(150);
    grid->viewport()->repaint();
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
    shot("dbgrid_scrolled");
}

TEST_F(Grid, KeysAndClicksMoveTheDataSetAndTheDataSetMovesTheGrid)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(t.RecNo(), 3);
    key(Qt::Key_PageDown);
    EXPECT_GT(t.RecNo(), 5);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(t.RecNo(), 200);
    EXPECT_EQ(grid->Row(), 200);
    t.SetRecNo(10);
    EXPECT_EQ(grid->Row(), 10);
    const TRect r = grid->CellRect(2, grid->TopRow() + 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.ToQRect().center());
    EXPECT_EQ(t.RecNo(), grid->TopRow() + 2);
    EXPECT_EQ(grid->SelectedField()->FieldName, "NAME");
}

TEST_F(Grid, TypedTextIsPostedWhenTheRowChangesAndEscCancels)
{
    grid->SetSelectedIndex(1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    grid->InplaceEditor()->setText("Новое");
    EXPECT_EQ(t.State(), dsEdit);
    key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsBrowse);
    t.First();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Новое");
    t.Next();
    key(Qt::Key_F2);
    grid->InplaceEditor()->setText("Отменено");
    key(Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Строка 2");
}

TEST_F(Grid, RefusedValueKeepsTheRecordInEdit)
{
    grid->SetSelectedIndex(2);
    key(Qt::Key_F2);
    grid->InplaceEditor()->setText("не число");
    FHandleExceptionProc = [](const std::exception&) {};
    key(Qt::Key_Down);
    FHandleExceptionProc = nullptr;
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(grid->InplaceEditor()->text(), "не число");
    t.Cancel();
}

TEST_F(Grid, DownOnTheLastRowAppendsAndReadOnlyDoesNot)
{
    t.Last();
    key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(grid->RowCount(), 202);
    key(Qt::Key_Escape);
    EXPECT_EQ(t.RecordCount(), 200);
    grid->SetReadOnly(true);
    t.Last();
    key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(Grid, CtrlDeleteAsksAndDeletes)
{
    t.SetRecNo(5);
    QString seen;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_N); }, &seen);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(seen, "Удалить запись?");
    EXPECT_EQ(t.RecordCount(), 200);
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Y); });
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.RecordCount(), 199);
    EXPECT_FALSE(t.Locate("ID", 5));
}

TEST_F(Grid, SelectedRowsKeepBookmarkOrderAndDropInvalidOnes)
{
    TBookmarkList* rows = grid->SelectedRows();
    for (int recNo : {7, 3, 5}) {
        t.SetRecNo(recNo);
        rows->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(rows->Count(), 3);
    std::vector<int> ids;
    for (int i = 0; i < rows->Count(); ++i) {
        t.GotoBookmark(rows->Items(i));
        ids.push_back(t.FieldByName("ID")->AsInteger());
    }
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 7}));
    t.SetRecNo(5);
    EXPECT_TRUE(rows->CurrentRowSelected());
    t.Delete();
    EXPECT_TRUE(rows->Refresh());
    EXPECT_EQ(rows->Count(), 2);
    rows->Delete();
    EXPECT_EQ(t.RecordCount(), 197);
    EXPECT_FALSE(t.Locate("ID", 3));
}

TEST_F(Grid, CustomisedColumnsTitlesAndDataLinkMessage)
{
    grid->Columns()->SetState(csCustomized);
    grid->Columns()->BeginUpdate();
    grid->Columns()->Clear();
    TColumn* c = grid->Columns()->Add();
    c->SetFieldName("NAME");
    c->Title()->SetCaption("Наименование");
    c->SetWidth(150);
    c->SetReadOnly(true);
    grid->Columns()->EndUpdate();
    EXPECT_EQ(grid->FieldCount(), 1);
    EXPECT_EQ(grid->ColWidths(1), 150);
    EXPECT_TRUE(c->AssignedValues().Contains(cvTitleCaption));
    key(Qt::Key_F2);
    EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    EXPECT_EQ(SendMessage(grid, CM_GETDATALINK), qintptr(grid->DataLink()));
    shot("dbgrid_columns");
}

TEST(InputQueryBox, OkTakesTheTextCancelKeepsTheValue)
{
    QString value = "старое";
    answerNext([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>("Edit");
        edit->setText("новое");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(InputQuery("Создание", "Введите данные для списка", value));
    EXPECT_EQ(value, "новое");
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(InputQuery("Правка", "Введите данные для списка", value));
    EXPECT_EQ(value, "новое");
}

TEST(PopupDataList, ListsTheLookupRowsAndFindsKeys)
{
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({10, "Склад"});
    t.AppendRecord({20, "Магазин"});
    TDataSource src(&t);
    TPopupDataList list;
    list.SetListSource(&src);
    list.KeyField = "ID";
    list.ListField = "NAME";
    list.Fill();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), "Магазин");
    list.SetKeyValue(20);
    EXPECT_EQ(list.KeyValue().ToInt(), 20);
    list.SetKeyValue(99);
    EXPECT_TRUE(list.KeyValue().IsNull());
}
}  // namespace
