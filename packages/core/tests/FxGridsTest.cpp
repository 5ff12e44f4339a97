#include "Controls.h"
#include "Menus.h"
#include "FxGrids.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types the text key by key into the focused widget (any alphabet).
void typeText(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), {});
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), {});
    }
}

// A shown form with a 4 x 5 string grid (one fixed row and column) that edits its cells.
struct GridForm {
    TForm form;
    TfxStringGrid* grid = new TfxStringGrid(&form);
    QStringList log;

    GridForm()
    {
        form.resize(360, 200);
        grid->setGeometry(5, 5, 350, 190);
        grid->SetColCount(4);
        grid->SetRowCount(5);
        TGridOptions options = grid->Options();
        options.Include(goEditing);
        grid->SetOptions(options);
        grid->SetRows(0, {"", "Товар", "Цена", "Кол-во"});
        for (int r = 1; r < 5; ++r)
            grid->SetCells(0, r, QString::number(r));
        form.show();
        grid->setFocus();
        QApplication::processEvents();
    }
    TfxGridInplaceEdit* editor() const { return qobject_cast<TfxGridInplaceEdit*>(grid->InplaceEditor()); }
    void click(int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.Left + 5, r.Top + 5));
    }
    void shot(const QString& name) { form.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name)); }
};
}  // namespace

TEST(FxGrids, CellRectAndMouseToCellAgreeWhileScrolled)
{
    GridForm f;
    f.grid->SetRowCount(100);
    f.grid->SetTopRow(50);
    for (auto [col, row] : {std::pair{0, 0}, {1, 0}, {0, 50}, {3, 52}}) {
        const TRect r = f.grid->CellRect(col, row);
        ASSERT_FALSE(r.IsEmpty()) << col << "," << row;
        int c = -2, rw = -2;
        f.grid->MouseToCell(r.Left + 1, r.Bottom - 1, c, rw);
        EXPECT_EQ(c, col);
        EXPECT_EQ(rw, row);
    }
    EXPECT_TRUE(f.grid->CellRect(1, 10).IsEmpty());  // scrolled away under the fixed row
}

TEST(FxGrids, KeysMoveTheCurrentCellAndTypingEditsIt)
{
    GridForm f;
    QTest::keyClick(f.grid, Qt::Key_Down);
    QTest::keyClick(f.grid, Qt::Key_Right);
    EXPECT_EQ(QPoint(f.grid->Col(), f.grid->Row()), QPoint(2, 2));
    typeText(f.grid, "42");
    ASSERT_TRUE(f.grid->EditorMode());
    EXPECT_EQ(f.grid->Cells(2, 2), "42");
    QTest::keyClick(f.editor(), Qt::Key_Escape);  // back to the text the cell had
    EXPECT_FALSE(f.grid->EditorMode());
    EXPECT_EQ(f.grid->Cells(2, 2), "");
    QTest::keyClick(f.grid, Qt::Key_F2);
    typeText(f.editor(), "7");
    QTest::keyClick(f.editor(), Qt::Key_Down);  // leaves the cell with the text kept
    EXPECT_EQ(f.grid->Cells(2, 2), "7");
    EXPECT_EQ(f.grid->Row(), 3);
    f.click(3, 1);
    EXPECT_EQ(QPoint(f.grid->Col(), f.grid->Row()), QPoint(3, 1));
    f.click(0, 4);  // a fixed cell is not selected
    EXPECT_EQ(QPoint(f.grid->Col(), f.grid->Row()), QPoint(3, 1));
}

TEST(FxGrids, TypeAheadCompletesFromThePickListInSortedOrder)
{
    GridForm f;
    f.grid->OnCellEditShow = [](QObject*, int col, int, TfxGridInplaceEdit* editor) {
        editor->AutoComplete = col == 1;
        editor->SetEditStyle(esPickList);
        editor->PickList()->clear();
        editor->PickList()->addItems({"Молоко", "Сыр", "Масло", "Макароны"});
    };
    f.click(1, 1);
    typeText(f.grid, "ма");
    ASSERT_TRUE(f.editor());
    EXPECT_EQ(f.editor()->text(), "ма");
    QTest::qWait(300);
    EXPECT_EQ(f.editor()->text(), "ма");  // not before half a second after the last key
    QTest::qWait(400);
    EXPECT_EQ(f.editor()->text(), "макароны");
    EXPECT_EQ(f.editor()->selectedText(), "кароны");
    EXPECT_EQ(f.grid->Cells(1, 1), "макароны");
    f.shot("fxstringgrid");
    typeText(f.editor(), "с");  // typing replaces the completed part
    EXPECT_EQ(f.editor()->text(), "мас");
    QTest::qWait(700);
    EXPECT_EQ(f.editor()->text(), "масло");

    // A column without AutoComplete keeps what was typed.
    QTest::keyClick(f.editor(), Qt::Key_Return);
    f.click(2, 1);
    typeText(f.grid, "ма");
    QTest::qWait(700);
    EXPECT_EQ(f.editor()->text(), "ма");
}

TEST(FxGrids, PickListDropsDownAndReportsItsClosing)
{
    GridForm f;
    QStringList closes;
    f.grid->OnCellEditShow = [](QObject*, int, int, TfxGridInplaceEdit* editor) { editor->SetEditStyle(esPickList); };
    f.grid->OnCellEditDropDown = [](QObject*, int, int, TfxGridInplaceEdit* editor) {
        editor->PickList()->clear();
        editor->PickList()->addItems({"шт", "кг", "л"});
    };
    f.grid->OnCellEditCloseUp = [&](QObject*, int, int, bool accept, TfxGridInplaceEdit* editor) {
        closes << QString("%1:%2").arg(accept).arg(editor->text());
    };
    f.click(3, 2);
    QTest::keyClick(f.grid, Qt::Key_F2);
    QTest::keyClick(f.editor(), Qt::Key_F4);
    ASSERT_TRUE(f.editor()->ListVisible());
    QListWidget* list = f.editor()->PickList();
    f.shot("fxstringgrid_picklist");
    list->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/fxstringgrid_picklist_list.png"));
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(f.editor(), Qt::Key_Down, Qt::AltModifier);
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(f.editor()->ListVisible());
    EXPECT_EQ(closes, QStringList({"0:", "1:кг"}));
    EXPECT_EQ(f.grid->Cells(3, 2), "кг");
}

TEST(FxGrids, EllipsisEditorF4ClicksOnceAndTypesNothing)
{
    GridForm f;
    int clicks = 0;
    f.grid->OnCellEditShow = [](QObject*, int, int, TfxGridInplaceEdit* editor) { editor->SetEditStyle(esEllipsis); };
    f.grid->OnEditButtonClick = [&](QObject*) { ++clicks; };
    f.grid->SetCells(1, 1, "abc");
    QTest::keyClick(f.grid, Qt::Key_F2);
    QTest::keyClick(f.editor(), Qt::Key_F4);
    QTest::keyClick(f.editor(), Qt::Key_Return, Qt::ControlModifier);  // swallowed
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.editor()->text(), "abc");
    EXPECT_TRUE(f.grid->EditorMode());
    const QRect e = f.editor()->geometry();
    QTest::mouseClick(f.editor(), Qt::LeftButton, {}, QPoint(e.width() - 4, e.height() / 2));
    EXPECT_EQ(clicks, 2);
}

TEST(FxGrids, CellCanEditRefusesPerCell)
{
    GridForm f;
    f.grid->OnCellCanEdit = [](QObject*, int col, int, bool& allow) { allow = col != 2; };
    f.click(2, 1);
    typeText(f.grid, "x");
    EXPECT_EQ(f.grid->Cells(2, 1), "");
    f.click(1, 1);
    typeText(f.grid, "x");
    EXPECT_EQ(f.grid->Cells(1, 1), "x");
    QTest::keyClick(f.editor(), Qt::Key_Right);  // at the end of the text: to the next cell, which refuses
    EXPECT_EQ(f.grid->Col(), 2);
    EXPECT_FALSE(f.editor()->isVisible());
}

TEST(FxGrids, DeleteCellsAndMoveCells)
{
    GridForm f;
    f.grid->SetCols(1, {"Товар", "a", "b", "c", "d"});
    f.grid->SetRow(4);
    f.grid->DeleteCells(4, true);  // the last row: the current row stays where the grid puts it
    EXPECT_EQ(f.grid->RowCount(), 4);
    EXPECT_EQ(f.grid->Row(), 3);
    f.grid->DeleteCells(1, true);
    EXPECT_EQ(f.grid->Cols(1), QStringList({"Товар", "b", "c"}));
    EXPECT_EQ(f.grid->Row(), 1);
    f.grid->MoveCells(1, 3, false);
    EXPECT_EQ(f.grid->Rows(0), QStringList({"", "Цена", "Кол-во", "Товар"}));
}

TEST(FxGrids, OwnDrawingWithoutDefaultDrawKeepsEdgesAndFocus)
{
    GridForm f;
    f.grid->SetCells(2, 1, "WWWWWW");
    f.grid->SetCells(2, 2, "WWWWWW");
    f.grid->OnFxDrawCell = [](QObject*, int, int row, TCanvas*, TRect, TGridDrawState, bool& defaultDraw) {
        defaultDraw = row != 1;
    };
    f.grid->SetBorderStyle(xbs3D);
    EXPECT_EQ(f.grid->BorderStyle(), xbsDefault);
    QApplication::processEvents();
    const QImage image = f.grid->viewport()->grab().toImage();
    const TRect text = f.grid->CellRect(2, 1);
    bool onlyFill = true;
    for (int x = text.Left + 3; x < text.Right - 3; ++x)
        onlyFill = onlyFill && image.pixelColor(x, (text.Top + text.Bottom) / 2) == image.pixelColor(text.Left + 3,
                                                                                                     text.Top + 3);
    EXPECT_TRUE(onlyFill) << "no text drawn in the cell";
    const TRect drawn = f.grid->CellRect(2, 2);
    EXPECT_NE(image.pixelColor(drawn.Left + 4, (drawn.Top + drawn.Bottom) / 2), image.pixelColor(drawn.Left + 1, drawn.Top + 1));
    TRect fixed = f.grid->CellRect(1, 0);
    EXPECT_NE(image.pixelColor(fixed.Right, fixed.Top + 5), image.pixelColor(fixed.Right - 5, fixed.Top + 5));
}

TEST(FxGrids, StringGridDrawTextFramesFixedCells)
{
    GridForm f;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush.Color = clBtnFace;
    TRect fixed(0, 0, 40, 20);
    StringGrid_DrawText(f.grid, &canvas, "", 0, 1, fixed, Qt::AlignLeft);
    EXPECT_EQ(fixed, TRect(2, 2, 38, 18));
    EXPECT_EQ(canvas.Pixel(39, 10), ColorToRGB(clBtnShadow));
    TRect plain(0, 0, 40, 20);
    StringGrid_DrawText(f.grid, &canvas, "", 1, 1, plain, Qt::AlignLeft);
    EXPECT_EQ(plain, TRect(2, 2, 38, 18));
    EXPECT_EQ(canvas.Pixel(39, 10), ColorToRGB(clBtnFace));
}
