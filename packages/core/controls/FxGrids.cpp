#include "FxGrids.h"

#include "Exceptions.h"
#include "Forms.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QStyleOptionFocusRect>
#include <QTimer>

// ---- drawing --------------------------------------------------------------------------------------------------------
void StringGrid_DrawText(TStringGrid* Sender, TCanvas* canvas, const QString& Text, int ACol, int ARow, TRect& Rect,
                         int Format)
{
    const bool fixed = ACol < Sender->FixedCols() || ARow < Sender->FixedRows();
    if (fixed)
        DrawFrame3D(canvas, Rect, clBtnHighlight, clBtnShadow, 1, xbeAll, true);
    canvas->FillRect(Rect);
    Rect.Inflate(fixed ? -1 : -2, fixed ? -1 : -2);
    canvas->DrawText(Rect, Text, Format);
}

void StringGrid_DefaultDrawCell(TStringGrid* Sender, TCanvas* canvas, int ACol, int ARow, TRect Rect, int Format)
{
    StringGrid_DrawText(Sender, canvas, Sender->Cells(ACol, ARow), ACol, ARow, Rect, Format);
}

QMargins TfxGridLook::Margins()
{
    TRect r(0, 0, 100, 100);
    DrawTheme()->NCCalcSize(r);
    return QMargins(r.Left, r.Top, 100 - r.Right, 100 - r.Bottom);
}

void TfxGridLook::Paint(QWidget* grid)
{
    TCanvas c(static_cast<QPaintDevice*>(grid));
    DrawTheme()->NCPaint(grid, &c);
}

void TfxGridLook::DrawCell(TCustomGrid* grid, TCanvas* canvas, int ACol, int ARow, TRect rect, TGridDrawState state,
                           const std::function<void(TRect&, bool&)>& event, bool drawText, const QString& text)
{
    canvas->Font = grid->font();
    const bool fixed = state.Contains(gdFixed);
    if (fixed) {
        canvas->FontColor = clBtnText;
        canvas->Brush.Color = grid->FixedColor();
        rect.Right += grid->GridLineWidth();
        rect.Bottom += grid->GridLineWidth();
    } else if (state.Contains(gdSelected) || state.Contains(gdFocused)) {
        canvas->FontColor = clHighlightText;
        canvas->Brush.Color = clHighlight;
    } else {
        canvas->FontColor = clWindowText;
        canvas->Brush.Color = grid->Color();
    }
    bool defaultDraw = true;
    event(rect, defaultDraw);
    if (drawText && defaultDraw) {
        canvas->FillRect(rect);
        TRect tr = rect;
        tr.Inflate(-2, -1);
        canvas->DrawText(tr, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, true);
    }
    if (fixed) {
        const TGridOptions options = grid->Options();
        int sides = 0;
        if (options.Contains(goFixedVertLine))
            sides |= BF_RIGHT;
        if (options.Contains(goFixedHorzLine))
            sides |= BF_BOTTOM;
        if (sides) {
            TRect er = rect;
            DrawEdge(canvas, er, BDR_RAISEDOUTER | BDR_SUNKENOUTER, sides | BF_FLAT);
        }
    }
    if (state.Contains(gdFocused)) {
        QStyleOptionFocusRect option;
        option.rect = rect.ToQRect();
        option.palette = grid->palette();
        grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, canvas->Painter(), grid);
    }
}

// ---- drawn grid -----------------------------------------------------------------------------------------------------
TfxCustomGrid::TfxCustomGrid(QObject* AOwner) : TCustomGrid(AOwner)
{
    SetDefaultDrawing(false);
    setFrameStyle(QFrame::NoFrame);
    setViewportMargins(TfxGridLook::Margins());
}

void TfxCustomGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    TfxGridLook::DrawCell(
        this, Canvas(), ACol, ARow, rect, state,
        [&](TRect& r, bool& defaultDraw) { DrawCellProc(ACol, ARow, r, state, defaultDraw); }, false, QString());
}

void TfxCustomGrid::DrawCellProc(int ACol, int ARow, TRect& rect, TGridDrawState state, bool& defaultDraw)
{
    OnDrawCell(this, ACol, ARow, Canvas(), rect, state, defaultDraw);
}

bool TfxCustomGrid::event(QEvent* e)
{
    const bool done = TCustomGrid::event(e);
    if (e->type() == QEvent::Paint)
        TfxGridLook::Paint(this);
    return done;
}

// ---- editor ---------------------------------------------------------------------------------------------------------
TfxGridInplaceEdit::TfxGridInplaceEdit(TCustomGrid* grid) : TInplaceEditList(grid)
{
    DropDownRows = 8;
}

TfxGridInplaceEdit::~TfxGridInplaceEdit()
{
    delete completeList_;
}

void TfxGridInplaceEdit::SetEditStyle(TEditStyle value)
{
    TInplaceEditList::SetEditStyle(value);
    if (value == esPickList)
        SetActiveList(PickList());
}

QStringList TfxGridInplaceEdit::PickItems() const
{
    QStringList items;
    for (int i = 0; i < PickList()->count(); ++i)
        items << PickList()->item(i)->text();
    return items;
}

void TfxGridInplaceEdit::SetEditText(const QString& value)
{
    setText(value);
    Grid()->SetEditText(Grid()->Col(), Grid()->Row(), value);
}

void TfxGridInplaceEdit::DoCompleteScan(const QString& filter, QStringList& list)
{
    OnCompleteScan(Grid(), filter, list);
}

void TfxGridInplaceEdit::DoCompleteText()
{
    const QString typed = text();
    if (typed.isEmpty())
        return;
    if (!completeList_)
        completeList_ = new QStringList;
    completeList_->clear();
    DoCompleteScan(typed, *completeList_);
    if (completeList_->isEmpty()) {
        // Without a scan handler the pick list offers the candidates.
        for (const QString& item : PickItems())
            if (item.startsWith(typed, Qt::CaseInsensitive))
                completeList_->append(item);
    }
    if (completeList_->isEmpty())
        return;
    completeList_->sort(Qt::CaseInsensitive);
    const QString& first = completeList_->first();
    if (!first.startsWith(typed, Qt::CaseInsensitive))
        return;
    SetEditText(typed + first.mid(typed.size()));
    setSelection(int(typed.size()), int(first.size() - typed.size()));
}

void TfxGridInplaceEdit::StartCompleteTimer()
{
    if (!completeTimer_) {
        completeTimer_ = new QTimer(this);
        completeTimer_->setSingleShot(true);
        completeTimer_->setInterval(500);
        connect(completeTimer_, &QTimer::timeout, this, [this] { SafeHandle([this] { OnCompleteTimer(); }); });
    }
    completeTimer_->stop();
    completeTimer_->start();
}

void TfxGridInplaceEdit::OnCompleteTimer()
{
    completeTimer_->stop();
    DoCompleteText();
}

void TfxGridInplaceEdit::KeyDown(QKeyEvent* e)
{
    if (EditStyle() == esEllipsis) {
        if (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier) {
            // The key types nothing into the editor.
            DoEditButtonClick();
            e->accept();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::ControlModifier) {
            e->accept();
            return;
        }
    }
    TInplaceEditList::KeyDown(e);
}

void TfxGridInplaceEdit::KeyPress(QKeyEvent* e)
{
    TInplaceEditList::KeyPress(e);
    if (CanAutoComplete() && !e->text().isEmpty() && e->text().at(0).unicode() >= 32)
        StartCompleteTimer();
}

TfxStringGridInplaceEdit::TfxStringGridInplaceEdit(TfxStringGrid* grid) : TfxGridInplaceEdit(grid), grid_(grid) {}

void TfxStringGridInplaceEdit::UpdateContents()
{
    TfxGridInplaceEdit::UpdateContents();
    try {
        grid_->DoCellEditShow(grid_->Col(), grid_->Row(), this);
    } catch (const Exception& e) {
        HandleException(e);
    }
}

void TfxStringGridInplaceEdit::DoEditButtonClick()
{
    grid_->EditButtonClick();
}

void TfxStringGridInplaceEdit::DoGetPickListItems()
{
    TfxGridInplaceEdit::DoGetPickListItems();
    grid_->DoCellEditDropDown(grid_->Col(), grid_->Row(), this);
}

void TfxStringGridInplaceEdit::CloseUp(bool accept)
{
    const bool wasPickList = ListVisible() && ActiveList() == PickList();
    TfxGridInplaceEdit::CloseUp(accept);
    if (wasPickList)
        grid_->DoCellEditCloseUp(grid_->Col(), grid_->Row(), accept, this);
}

// ---- string grid ----------------------------------------------------------------------------------------------------
TfxStringGrid::TfxStringGrid(QObject* AOwner) : TStringGrid(AOwner)
{
    SetDefaultDrawing(false);
    setFrameStyle(QFrame::NoFrame);
    setViewportMargins(TfxGridLook::Margins());
}

TInplaceEdit* TfxStringGrid::CreateEditor()
{
    return new TfxStringGridInplaceEdit(this);
}

TfxGridInplaceEdit* TfxStringGrid::GetInplaceEditor()
{
    if (auto* editor = qobject_cast<TfxGridInplaceEdit*>(InplaceEditor()))
        return editor;
    return static_cast<TfxGridInplaceEdit*>(CreateEditor());
}

bool TfxStringGrid::CanEditShow()
{
    if (selecting_)
        return false;
    bool allow = TStringGrid::CanEditShow();
    if (allow) {
        DoCellCanEdit(Col(), Row(), allow);
        if (!allow && EditorMode())
            HideEditor();
    }
    return allow;
}

bool TfxStringGrid::SelectCell(int ACol, int ARow)
{
    const bool can = TStringGrid::SelectCell(ACol, ARow);
    if (can && Options().Contains(goAlwaysShowEditor) && !EditorMode()) {
        // Editor mode goes on without an editor here; it appears once the new cell is current.
        selecting_ = true;
        ShowEditor();
        selecting_ = false;
    }
    return can;
}

void TfxStringGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    TfxGridLook::DrawCell(
        this, Canvas(), ACol, ARow, rect, state,
        [&](TRect& r, bool& defaultDraw) { DoDrawCell(ACol, ARow, r, state, defaultDraw); }, FxDefaultDrawing,
        Cells(ACol, ARow));
}

void TfxStringGrid::DoDrawCell(int ACol, int ARow, TRect& rect, TGridDrawState state, bool& defaultDraw)
{
    OnFxDrawCell(this, ACol, ARow, Canvas(), rect, state, defaultDraw);
}

void TfxStringGrid::DoCellCanEdit(int ACol, int ARow, bool& allowEdit)
{
    OnCellCanEdit(this, ACol, ARow, allowEdit);
}

void TfxStringGrid::DoCellEditShow(int ACol, int ARow, TfxGridInplaceEdit* editor)
{
    OnCellEditShow(this, ACol, ARow, editor);
}

void TfxStringGrid::DoCellEditDropDown(int ACol, int ARow, TfxGridInplaceEdit* editor)
{
    OnCellEditDropDown(this, ACol, ARow, editor);
}

void TfxStringGrid::DoCellEditCloseUp(int ACol, int ARow, bool accept, TfxGridInplaceEdit* editor)
{
    OnCellEditCloseUp(this, ACol, ARow, accept, editor);
}

void TfxStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    TStringGrid::ColumnMoved(fromIndex, toIndex);
    if (Options().Contains(goAlwaysShowEditor) && !EditorMode())
        ShowEditor();
}

void TfxStringGrid::RowMoved(int fromIndex, int toIndex)
{
    TStringGrid::RowMoved(fromIndex, toIndex);
    if (Options().Contains(goAlwaysShowEditor) && !EditorMode())
        ShowEditor();
}

void TfxStringGrid::EditButtonClick()
{
    OnEditButtonClick(this);
}

void TfxStringGrid::MoveCells(int fromIndex, int toIndex, bool isRow)
{
    if (EditorMode())
        if (auto* editor = qobject_cast<TInplaceEditList*>(InplaceEditor()))
            editor->CloseUp(false);
    if (isRow)
        MoveRow(fromIndex, toIndex);
    else
        MoveColumn(fromIndex, toIndex);
}

void TfxStringGrid::DeleteCells(int index, bool isRow)
{
    HideEditor();
    if (isRow) {
        DeleteRow(index);
        if (index < RowCount())
            SetRow(index);
    } else {
        DeleteColumn(index);
        if (index < ColCount())
            SetCol(index);
    }
}

bool TfxStringGrid::event(QEvent* e)
{
    const bool done = TStringGrid::event(e);
    if (e->type() == QEvent::Paint)
        TfxGridLook::Paint(this);
    return done;
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxGrid, TfxStringGrid>();
    return true;
}();
}  // namespace
