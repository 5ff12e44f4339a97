#include "ClientQuery.h"
#include "ControlsTestDB.h"
#include "FieldExtraProps.h"
#include "Forms.h"
#include "MemData.h"
#include "SysClasses.h"
#include "TestUtil.h"
#include "fxDBGrid.h"
#include "fxDraw.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types text (any letters) into the widget as key presses.
void typeText(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
        QApplication::processEvents();
    }
}

void shot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A grid over an in-memory list of ten lines, shown on a form.
class GridForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 30);
        t.FieldDefs().Add("QTY", ftInteger);
        t.FieldDefs().Add("NOTE", ftString, 30);
        t.CreateDataSet();
        for (int i = 1; i <= 10; ++i)
            t.AppendRecord({i, QStringLiteral("Строка %1").arg(i), i, QStringLiteral("Прим %1").arg(i)});
        t.First();
        source.SetDataSet(&t);
        grid = new TfxDBGrid(&form);
        grid->setGeometry(0, 0, 420, 260);
        grid->SetDataSource(&source);
        form.resize(420, 260);
        form.show();
        grid->setFocus();
        QApplication::processEvents();
    }
    void Editable(TfxDBGridEditOptions options = TfxDBGridEditOptions{dgPostOnEnter, dgAllowInsert, dgAllowDelete})
    {
        TDBGridOptions o = grid->Options();
        o.Include(dgEditing);
        grid->SetOptions(o);
        grid->SetEditOptions(options);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, k, m);
    }
    QString focusedField() const { return grid->SelectedField() ? grid->SelectedField()->FieldName : QString(); }
    QList<int> marked()
    {
        QList<int> ids;
        IPtr<IfxIDList> list;
        DBGrid_LoadIDs(grid, list, false);
        for (int i = 0; i < list->get_Count(); ++i)
            ids << list->get_ID(i);
        return ids;
    }
    void clickRow(int recNo, Qt::KeyboardModifiers m = Qt::NoModifier, int col = 2)
    {
        const int row = recNo - 1 + grid->TitleOffset();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, m, grid->CellRect(col, row).ToQRect().center());
    }

    TMemTable t;
    TDataSource source;
    QWidget form;
    TfxDBGrid* grid = nullptr;
};

TEST_F(GridForm, TabAndEnterVisitOnlyTheEditableFields)
{
    Editable(TfxDBGridEditOptions{dgPostOnEnter, dgEnterAsTab});
    t.FieldByName("NOTE")->ReadOnly = true;
    grid->SetEditFields("name;NOTE;QTY");
    grid->SetSelectedIndex(1);
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedField(), "QTY");
    key(Qt::Key_Tab);  // NOTE is read-only and ID is not named: the next row's NAME
    EXPECT_EQ(focusedField(), "NAME");
    EXPECT_EQ(t.RecNo(), 2);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedField(), "QTY");
    EXPECT_EQ(t.RecNo(), 1);
    // Enter on a read-only column is a Tab; Enter in the editor posts and moves to the next editable cell.
    grid->SetSelectedIndex(3);
    key(Qt::Key_Return);
    EXPECT_EQ(focusedField(), "NAME");
    EXPECT_EQ(t.RecNo(), 2);
    key(Qt::Key_Return);
    ASSERT_TRUE(grid->EditorMode());
    grid->InplaceEditor()->setText("Правка");
    key(Qt::Key_Return);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Правка");
    EXPECT_EQ(focusedField(), "QTY");
}

TEST_F(GridForm, DownOnTheLastRowAppendsAndUpCancelsIt)
{
    Editable();
    t.Last();
    key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(grid->RowCount(), 12);
    key(Qt::Key_Up);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecordCount(), 10);
    EXPECT_EQ(t.RecNo(), 10);
    // Without insert in the edit options Down at the end stays.
    grid->SetEditOptions(TfxDBGridEditOptions{dgPostOnEnter});
    key(Qt::Key_Down);
    EXPECT_EQ(t.State(), dsBrowse);
    key(Qt::Key_Insert);
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(GridForm, ShiftArrowsCtrlClicksAndSpaceMarkRows)
{
    int notified = 0;
    grid->OnSelectionChanged = [&](QObject*) { ++notified; };
    t.SetRecNo(5);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(marked(), (QList<int>{5, 6, 7, 8}));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(marked(), (QList<int>{5, 6, 7}));
    EXPECT_GE(notified, 4);
    // A plain click keeps the marks (no reset mode); Ctrl-clicks toggle; Space toggles the current row.
    clickRow(2);
    EXPECT_EQ(marked(), (QList<int>{5, 6, 7}));
    clickRow(9, Qt::ControlModifier);
    EXPECT_EQ(marked(), (QList<int>{2, 5, 6, 7, 9}));
    clickRow(6, Qt::ControlModifier);
    EXPECT_EQ(marked(), (QList<int>{2, 5, 7, 9}));
    key(Qt::Key_Space);
    EXPECT_EQ(marked(), (QList<int>{2, 5, 6, 7, 9}));
    shot(&form, "fxdbgrid_marked");
    const QImage image = grid->viewport()->grab().toImage();
    auto colourOfRow = [&](int recNo) {
        const TRect r = grid->CellRect(grid->DataToRawColumn(2), recNo - 1 + grid->TitleOffset());
        return image.pixelColor(r.Left + 3, r.Top + 3);
    };
    EXPECT_EQ(colourOfRow(2), ToQColor(grid->SelectColor));
    EXPECT_EQ(colourOfRow(3), ToQColor(clInfoBk));
    grid->SetResetSelection(true);
    clickRow(3);
    EXPECT_TRUE(marked().isEmpty());
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(marked().size(), 8);
    key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(marked().isEmpty());
    // Switching multi-select off clears the marks.
    key(Qt::Key_Space);
    DBGrid_SetOption(grid, dgMultiSelect, false);
    EXPECT_FALSE(grid->HasSelection());
}

TEST_F(GridForm, CtrlDeleteAsksForOneOrForTheMarkedRows)
{
    Editable();
    for (int recNo : {2, 4, 6}) {
        t.SetRecNo(recNo);
        key(Qt::Key_Space);
    }
    QString question;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Y); }, &question);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(question, "Удалить отмеченные записи?");
    EXPECT_EQ(t.RecordCount(), 7);
    for (int id : {2, 4, 6})
        EXPECT_FALSE(t.Locate("ID", id));
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Y); }, &question);
    t.First();
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(question, "Удалить запись?");
    EXPECT_FALSE(t.Locate("ID", 1));
    DBGrid_SetOption(grid, dgConfirmDelete, false);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.RecordCount(), 5);
}

TEST_F(GridForm, FailingCellHandlerKeepsTheTypedTextAndTheEdit)
{
    Editable();
    grid->OnCellUpdateData = [](QObject*, TDataSet*, TField* f) {
        if (f->AsString() == "плохо")
            throw Exception("Нельзя");
    };
    QString shown;
    FHandleExceptionProc = [&](const std::exception& e) { shown = QString::fromUtf8(e.what()); };
    grid->SetSelectedIndex(1);
    key(Qt::Key_F2);
    grid->InplaceEditor()->setText("плохо");
    key(Qt::Key_Down);
    FHandleExceptionProc = nullptr;
    EXPECT_EQ(shown, "Нельзя");
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(grid->InplaceEditor()->text(), "плохо");
    key(Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Строка 1");
    // A value the field refuses keeps the text and the edit too.
    grid->SetSelectedIndex(2);
    FHandleExceptionProc = [&](const std::exception& e) { shown = QString::fromUtf8(e.what()); };
    key(Qt::Key_F2);
    grid->InplaceEditor()->setText("много");
    key(Qt::Key_Down);
    FHandleExceptionProc = nullptr;
    EXPECT_TRUE(shown.contains("много"));
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(grid->InplaceEditor()->text(), "много");
    t.Cancel();
}

TEST_F(GridForm, LookupColumnIsEditedFromItsList)
{
    TMemTable stores;
    stores.FieldDefs().Add("ID", ftInteger);
    stores.FieldDefs().Add("NAME", ftString, 20);
    stores.CreateDataSet();
    stores.AppendRecord({1, "Склад"});
    stores.AppendRecord({2, "Магазин"});
    t.Close();
    t.FieldDefs().Clear();
    for (auto* f : {static_cast<TField*>(new TIntegerField()), static_cast<TField*>(new TIntegerField())}) {
        f->FieldName = t.FieldCount() == 0 ? "ID" : "STORE_ID";
        f->SetDataSet(&t);
    }
    auto* look = new TStringField(20);
    look->FieldName = "STORE";
    look->FieldKind = fkLookup;
    look->LookupDataSet = &stores;
    look->KeyFields = "STORE_ID";
    look->LookupKeyFields = "ID";
    look->LookupResultField = "NAME";
    look->SetDataSet(&t);
    t.CreateDataSet();
    t.AppendRecord({1, 1});
    t.First();
    Editable();
    grid->SetSelectedIndex(2);
    EXPECT_EQ(grid->GetEditStyle(grid->Col(), grid->Row()), esPickList);
    key(Qt::Key_F2);
    auto* editor = grid->GetInplaceEditor();
    ASSERT_TRUE(editor->UseLookup());
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(editor->LookupList()->count(), 2);
    editor->CloseUp(false);  // closing without accepting changes nothing
    EXPECT_EQ(t.FieldByName("STORE_ID")->AsInteger(), 1);
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    editor->LookupList()->setCurrentRow(1);
    editor->CloseUp(true);
    EXPECT_EQ(t.FieldByName("STORE_ID")->AsInteger(), 2);
    EXPECT_EQ(t.FieldByName("STORE")->AsString(), "Магазин");
    t.Close();  // the lookup rows go with this test
}

TEST_F(GridForm, ColoursCheckBoxesAndFooter)
{
    Editable();
    get_ExtraProps(t.FieldByName("QTY"))->DrawMode = 2;
    grid->SetEditFields("NAME");
    grid->Footer()->SetVisible(true);
    grid->Footer()->SetRowCount(0);
    EXPECT_EQ(grid->Footer()->RowCount(), 1);
    QStringList painted;
    grid->OnDrawFooterCell = [&](QObject*, TCanvas* c, TRect r, TDataSet*, int, int col, TColumn* column, bool& accept) {
        if (column && column->FieldName() == "ID")
            throw Exception("итог не посчитан");
        painted << (column ? column->FieldName() : QString());
        c->DrawText(r, "Σ", Qt::AlignCenter);
        accept = true;
    };
    int footers = 0;
    grid->OnDrawFooter = [&](QObject*, TCanvas*, TRect, TDataSet*, int) { ++footers; };
    grid->InvalidateFooter();
    t.SetRecNo(3);
    QImage image = grid->grab().toImage();
    shot(grid, "fxdbgrid_colours_checks_footer");
    EXPECT_TRUE(painted.contains("QTY"));
    EXPECT_GE(footers, 1);
    // The editable NAME column has the editor colour, the read-only NOTE column the info colour (another row).
    const TRect name = grid->CellRect(grid->DataToRawColumn(1), 6);
    const TRect note = grid->CellRect(grid->DataToRawColumn(0), 6);
    const QPoint vp = grid->viewport()->pos();
    EXPECT_EQ(image.pixelColor(vp + QPoint(name.Right - 3, name.Top + 3)), ToQColor(DrawTheme()->EditorColor(false)));
    EXPECT_EQ(image.pixelColor(vp + QPoint(note.Right - 3, note.Top + 3)), ToQColor(clInfoBk));
}

TEST_F(GridForm, TypedLettersSearchAndStarFindsInside)
{
    grid->SetSelectedIndex(1);
    typeText(grid, "стр");
    ASSERT_TRUE(grid->GetSearchMode());
    EXPECT_EQ(t.RecNo(), 1);
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(grid->GetSearchMode());
    key(Qt::Key_F3);
    ASSERT_TRUE(grid->GetSearchMode());
    typeText(grid->GetSearchEdit(), "*ка 1");
    shot(&form, "fxdbgrid_search");
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_Return);
    EXPECT_EQ(t.RecNo(), 1);
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_Return);
    EXPECT_EQ(t.RecNo(), 10);  // "Строка 10"
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_Return);
    EXPECT_EQ(t.RecNo(), 10);  // nothing after it: the row stays
    EXPECT_EQ(grid->GetSearchEdit()->selectedText(), "*ка 1");
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_F3);
    EXPECT_FALSE(grid->GetSearchMode());
    EXPECT_FALSE(grid->LocateText(grid->GetSelectedColumn(), "нет такой", false, false));
    EXPECT_EQ(t.RecNo(), 10);
}

TEST_F(GridForm, IncrementalSearchCutsBackToWhatTheRowMatches)
{
    grid->SetSelectedIndex(0);
    typeText(grid, "7");
    ASSERT_TRUE(grid->GetSearchMode());
    EXPECT_TRUE(grid->GetSearchEdit()->Incremental());
    EXPECT_EQ(t.RecNo(), 7);
    typeText(grid->GetSearchEdit(), "3");  // no ID starts with 73: back to "7", still on row 7
    EXPECT_EQ(grid->GetSearchEdit()->text(), "7");
    EXPECT_EQ(t.RecNo(), 7);
    QTest::keyClick(grid->GetSearchEdit(), Qt::Key_Down);  // closes the edit and moves the grid
    EXPECT_FALSE(grid->GetSearchMode());
    EXPECT_EQ(t.RecNo(), 8);
}

TEST_F(GridForm, ErrorLinkBringsTheGridBackToItsRow)
{
    t.SetRecNo(3);
    IPtr<IfxErrLink> link = ELGrid(grid);
    t.SetRecNo(8);
    EXPECT_TRUE(link->Click());
    EXPECT_EQ(t.RecNo(), 3);
}

TEST_F(GridForm, ColumnDroppedOnItsOwnTitleStays)
{
    const QPoint title = grid->CellRect(2, 0).ToQRect().center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, title);
    QMouseEvent move(QEvent::MouseMove, title + QPoint(6, 0), grid->viewport()->mapToGlobal(title + QPoint(6, 0)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(grid->Columns()->Items(1)->FieldName(), "NAME");
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, title);
    QApplication::sendEvent(grid->viewport(), &move);
    const QPoint target = grid->CellRect(3, 0).ToQRect().center();
    QMouseEvent move2(QEvent::MouseMove, target, grid->viewport()->mapToGlobal(target), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &move2);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(grid->Columns()->Items(2)->FieldName(), "NAME");
}

TEST_F(GridForm, DraggingATitlePastTheRightEdgeScrollsHiddenColumnsIn)
{
    grid->resize(160, 200);
    QApplication::processEvents();
    const int left = grid->LeftCol();
    const QPoint title = grid->CellRect(1, 0).ToQRect().center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, title);
    const QPoint out(grid->viewport()->width() + 5, title.y());
    QMouseEvent move(QEvent::MouseMove, out, grid->viewport()->mapToGlobal(out), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::qWait(250);
    EXPECT_GT(grid->LeftCol(), left);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, out);
}

// ---- the 100,000-row table --------------------------------------------------------------------------------------------
class BigGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ControlsDB().Get();
        query.reset(CreateClientQuery(db.get(), "select ID, NAME, QTY from GRID_ROWS order by ID", nullptr, true));
        source.SetDataSet(query.get());
        grid = new TfxDBGrid(&form);
        grid->setGeometry(0, 0, 400, 300);
        grid->SetDataSource(&source);
        form.show();
    }
    void TearDown() override
    {
        delete grid;
        source.SetDataSet(nullptr);
    }
    IPtr<IDataBase> db;
    std::unique_ptr<TClientQuery> query;
    TDataSource source;
    QWidget form;
    TfxDBGrid* grid = nullptr;
};

TEST_F(BigGrid, IdListsGoBothWaysAndSkipRowsThatAreGone)
{
    IPtr<IfxIDList> ids;
    EXPECT_TRUE(DBGrid_LoadIDs(grid, ids, true));
    EXPECT_EQ(ids->GetAsString(u','), "1");
    EXPECT_FALSE(DBGrid_LoadIDs(grid, ids, false));
    IPtr<IfxIDList> wanted = GetIDListIntf();
    wanted->SetAsString("99999,7,50000,-5", u',');
    EXPECT_TRUE(DBGrid_SelectIDs(grid, wanted.get()));
    EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 50000);  // the last one located
    ASSERT_TRUE(DBGrid_LoadIDs(grid, ids, false));
    EXPECT_EQ(ids->GetAsString(u','), "7,50000,99999");  // in bookmark order
    IPtr<IfxIDList> drop = GetIDListIntf();
    drop->SetAsString("50000", u',');
    DBGrid_UnSelectIDs(grid, drop.get());
    DBGrid_LoadIDs(grid, ids, false);
    EXPECT_EQ(ids->GetAsString(u','), "7,99999");
    IPtr<IfxIDList> none = GetIDListIntf();
    none->SetAsString("-1,-2", u',');
    EXPECT_FALSE(DBGrid_SelectIDs(grid, none.get()));
    // A row deleted after it was marked is passed over.
    query->Locate("ID", 7);
    query->Delete();
    DBGrid_LoadIDs(grid, ids, false);
    EXPECT_EQ(ids->GetAsString(u','), "99999");
    IPtr<IBookmarkList> list = grid->GetBookmarkListIntf();
    list->Clear();
    EXPECT_FALSE(grid->HasSelection());
    query->Close();
    EXPECT_FALSE(DBGrid_LoadIDs(grid, ids, true));
    EXPECT_EQ(ids->get_Count(), 0);
}

TEST(BookmarkListIntf, AddsOnceAndIgnoresBadIndexes)
{
    IPtr<IBookmarkList> list = GetBookmarkListIntf();
    EXPECT_EQ(list->Add("a"), 0);
    EXPECT_EQ(list->Add("b"), 1);
    EXPECT_EQ(list->Add("a"), 0);
    list->Delete(5);
    list->Remove("a");
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0), "b");
}
}  // namespace
