#include "Grids.h"

#include "Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {
bool isPrintable(const QKeyEvent* e)
{
    return !e->text().isEmpty() && e->text().at(0).unicode() >= 32 &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
}  // namespace

// ---- in-place editor ------------------------------------------------------------------------------------------------
TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : QLineEdit(grid->viewport()), grid_(grid)
{
    setFrame(false);
    hide();
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!loading_ && grid_->editor_ == this)
            SafeHandle([&] {
                grid_->SetEditText(grid_->Col(), grid_->Row(), text);
                grid_->InvalidateCell(grid_->Col(), grid_->Row());
            });
    });
}

void TInplaceEdit::UpdateContents()
{
    loading_ = true;
    setText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    loading_ = false;
    setProperty("_fx_loaded", text());
    selectAll();
}

void TInplaceEdit::SetEditText(const QString& value)
{
    setText(value);
}

void TInplaceEdit::Move(const TRect& r)
{
    setGeometry(r.ToQRect());
    BoundsChanged();
    show();
}

void TInplaceEdit::Hide()
{
    hide();
}

void TInplaceEdit::KeyDown(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool noSel = !hasSelectedText();
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        break;
    case Qt::Key_Left:
        if (!(noSel && cursorPosition() == 0))
            return;
        break;
    case Qt::Key_Right:
        if (!(noSel && cursorPosition() == text().size()))
            return;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!ctrl)
            return;
        break;
    case Qt::Key_Escape: {
        // Back to the text the cell had when the editor took it.
        setText(property("_fx_loaded").toString());
        if (!grid_->Options().Contains(goAlwaysShowEditor))
            grid_->HideEditor();
        else
            selectAll();
        e->accept();
        return;
    }
    default:
        return;
    }
    if (grid_->KeyDown(e))
        e->accept();
}

void TInplaceEdit::KeyPress(QKeyEvent* e)
{
    QLineEdit::keyPressEvent(e);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    e->ignore();
    KeyDown(e);
    if (e->isAccepted())
        return;
    KeyPress(e);
}

bool TInplaceEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && grid_->Options().Contains(goTabs)) {
            grid_->KeyDown(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

// ---- in-place editor with a button ----------------------------------------------------------------------------------
TInplaceEditList::TInplaceEditList(TCustomGrid* grid) : TInplaceEdit(grid) {}

TInplaceEditList::~TInplaceEditList()
{
    if (pickList_) {
        pickList_->removeEventFilter(this);
        pickList_->viewport()->removeEventFilter(this);
        delete pickList_;
    }
}

QListWidget* TInplaceEditList::PickList() const
{
    if (!pickList_) {
        pickList_ = new QListWidget(const_cast<TInplaceEditList*>(this));
        pickList_->setWindowFlags(Qt::Popup);
        pickList_->setFocusPolicy(Qt::NoFocus);
        pickList_->installEventFilter(const_cast<TInplaceEditList*>(this));
        pickList_->viewport()->installEventFilter(const_cast<TInplaceEditList*>(this));
    }
    return pickList_;
}

void TInplaceEditList::SetEditStyle(TEditStyle value)
{
    editStyle_ = value;
    activeList_ = value == esPickList ? PickList() : nullptr;
    applyButton();
}

void TInplaceEditList::SetButtonWidth(int value)
{
    buttonWidth_ = qMax(0, value);
    applyButton();
}

void TInplaceEditList::applyButton()
{
    setTextMargins(0, 0, editStyle_ == esSimple ? 0 : buttonWidth_, 0);
    update();
}

TRect TInplaceEditList::ButtonRect() const
{
    if (editStyle_ == esSimple)
        return TRect();
    return TRect(width() - buttonWidth_, 0, width(), height());
}

bool TInplaceEditList::ListVisible() const
{
    return listShown_;
}

void TInplaceEditList::DoEditButtonClick()
{
    OnEditButtonClick(this);
}

void TInplaceEditList::DoGetPickListItems()
{
    if (!OnGetPickListItems.Assigned())
        return;
    QStringList items;
    OnGetPickListItems(Grid()->Col(), Grid()->Row(), items);
    PickList()->clear();
    PickList()->addItems(items);
}

void TInplaceEditList::DropDown()
{
    if (listShown_ || !activeList_)
        return;
    DoGetPickListItems();
    QListWidget* list = activeList_;
    const int rows = qBound(1, list->count(), qMax(1, DropDownRows));
    const int rowHeight = list->count() > 0 ? qMax(list->sizeHintForRow(0), 1) : fontMetrics().height() + 2;
    list->resize(qMax(width(), list->sizeHintForColumn(0) + 8), rows * rowHeight + 2 * list->frameWidth());
    const QList<QListWidgetItem*> found = list->findItems(text(), Qt::MatchFixedString);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    list->move(mapToGlobal(QPoint(0, height())));
    listShown_ = true;
    list->show();
    update();
}

void TInplaceEditList::CloseUp(bool accept)
{
    if (!listShown_)
        return;
    listShown_ = false;
    QListWidget* list = activeList_ ? activeList_ : pickList_;
    if (list) {
        if (accept && list->currentItem())
            SetEditText(list->currentItem()->text());
        list->hide();
    }
    selectAll();
    update();
}

void TInplaceEditList::KeyDown(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (editStyle_ == esPickList && ((alt && e->key() == Qt::Key_Down) || e->key() == Qt::Key_F4)) {
        if (listShown_)
            CloseUp(true);
        else
            DropDown();
        e->accept();
        return;
    }
    if (editStyle_ == esEllipsis && ctrl && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        DoEditButtonClick();
        e->accept();
        return;
    }
    TInplaceEdit::KeyDown(e);
}

void TInplaceEditList::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    if (editStyle_ == esSimple)
        return;
    QPainter p(this);
    TCanvas c(&p);
    const TRect r = ButtonRect();
    const bool down = pressed_ || listShown_;
    c.Brush.Color = clBtnFace;
    c.FillRect(r);
    c.Pen.Color = down ? clBtnShadow : clBtnHighlight;
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen.Color = down ? clBtnHighlight : clBtnShadow;
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
    const int cx = (r.Left + r.Right) / 2 + (down ? 1 : 0), cy = (r.Top + r.Bottom) / 2 + (down ? 1 : 0);
    c.Brush.Color = clBtnText;
    c.Pen.Color = clBtnText;
    if (editStyle_ == esEllipsis) {
        for (int dx : {-4, 0, 4})
            c.FillRect(TRect(cx + dx - 1, cy, cx + dx + 1, cy + 2));
    } else {
        c.Polygon({QPoint(cx - 3, cy - 1), QPoint(cx + 3, cy - 1), QPoint(cx, cy + 2)});
    }
}

void TInplaceEditList::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && ButtonRect().ToQRect().contains(e->position().toPoint())) {
        if (editStyle_ == esPickList) {
            if (listShown_)
                CloseUp(false);
            else
                SafeHandle([this] { DropDown(); });
        } else {
            pressed_ = true;
            update();
        }
        return;
    }
    TInplaceEdit::mousePressEvent(e);
}

void TInplaceEditList::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressed_) {
        pressed_ = false;
        update();
        if (ButtonRect().ToQRect().contains(e->position().toPoint()))
            SafeHandle([this] { DoEditButtonClick(); });
        return;
    }
    TInplaceEdit::mouseReleaseEvent(e);
}

bool TInplaceEditList::eventFilter(QObject* watched, QEvent* e)
{
    if (!pickList_ || (watched != pickList_ && watched != pickList_->viewport()))
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F4 ||
            (k->key() == Qt::Key_Up && (k->modifiers() & Qt::AltModifier))) {
            SafeHandle([this] { CloseUp(true); });
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            SafeHandle([this] { CloseUp(false); });
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (watched != pickList_->viewport())
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        QListWidgetItem* item = pickList_->itemAt(m->position().toPoint());
        if (item) {
            pickList_->setCurrentItem(item);
            SafeHandle([this] { CloseUp(true); });
            return true;
        }
        return false;
    }
    case QEvent::Hide:
        // Closed by a click elsewhere.
        if (watched == pickList_ && listShown_)
            SafeHandle([this] { CloseUp(false); });
        return false;
    default:
        return false;
    }
}

// ---- grid -----------------------------------------------------------------------------------------------------------
TCustomGrid::TCustomGrid(QObject* AOwner) : QAbstractScrollArea(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    colWidths_ = QList<int>(colCount_, defaultColWidth_);
    rowHeights_ = QList<int>(rowCount_, defaultRowHeight_);
    updateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int value)
{
    value = qMax(1, value);
    if (value == colCount_)
        return;
    const int old = colCount_;
    colCount_ = value;
    colWidths_.resize(value, defaultColWidth_);
    if (fixedCols_ >= value)
        fixedCols_ = value - 1;
    SizeChanged(old, rowCount_);
    clampCurrent();
}

void TCustomGrid::SetRowCount(int value)
{
    value = qMax(1, value);
    if (value == rowCount_)
        return;
    const int old = rowCount_;
    rowCount_ = value;
    rowHeights_.resize(value, defaultRowHeight_);
    if (fixedRows_ >= value)
        fixedRows_ = value - 1;
    SizeChanged(colCount_, old);
    clampCurrent();
}

void TCustomGrid::SetFixedCols(int value)
{
    fixedCols_ = qBound(0, value, colCount_ - 1);
    clampCurrent();
}

void TCustomGrid::SetFixedRows(int value)
{
    fixedRows_ = qBound(0, value, rowCount_ - 1);
    clampCurrent();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    defaultColWidth_ = qMax(0, value);
    colWidths_.fill(defaultColWidth_);
    clampCurrent();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    defaultRowHeight_ = qMax(0, value);
    rowHeights_.fill(defaultRowHeight_);
    clampCurrent();
}

int TCustomGrid::ColWidths(int index) const
{
    return colWidths_.value(index, defaultColWidth_);
}

void TCustomGrid::SetColWidths(int index, int value)
{
    if (index < 0 || index >= colCount_)
        return;
    colWidths_[index] = qMax(0, value);
    clampCurrent();
}

int TCustomGrid::RowHeights(int index) const
{
    return rowHeights_.value(index, defaultRowHeight_);
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= rowCount_)
        return;
    rowHeights_[index] = qMax(0, value);
    clampCurrent();
}

void TCustomGrid::SetGridLineWidth(int value)
{
    gridLineWidth_ = qMax(0, value);
    clampCurrent();
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    options_ = value;
    if (!options_.Contains(goEditing) && editorMode_)
        HideEditor();
    if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing))
        ShowEditor();
    InvalidateGrid();
}

void TCustomGrid::SetColor(TColor value)
{
    color_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor value)
{
    fixedColor_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetDefaultDrawing(bool value)
{
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TCustomGrid::clampCurrent()
{
    col_ = qBound(fixedCols_, col_, colCount_ - 1);
    row_ = qBound(fixedRows_, row_, rowCount_ - 1);
    topRow_ = qBound(fixedRows_, topRow_, rowCount_ - 1);
    leftCol_ = qBound(fixedCols_, leftCol_, colCount_ - 1);
    updateScrollBars();
    UpdateEditor();
    InvalidateGrid();
}

int TCustomGrid::colX(int col) const
{
    int x = 0;
    for (int c = 0; c < fixedCols_ && c < col; ++c)
        x += colWidths_[c] + gridLineWidth_;
    if (col < fixedCols_)
        return x;
    if (col < leftCol_)
        return -1;
    for (int c = leftCol_; c < col; ++c) {
        x += colWidths_[c] + gridLineWidth_;
        if (x > viewport()->width())
            return x;
    }
    return x;
}

int TCustomGrid::rowY(int row) const
{
    int y = 0;
    for (int r = 0; r < fixedRows_ && r < row; ++r)
        y += rowHeights_[r] + gridLineWidth_;
    if (row < fixedRows_)
        return y;
    if (row < topRow_)
        return -1;
    for (int r = topRow_; r < row; ++r) {
        y += rowHeights_[r] + gridLineWidth_;
        if (y > viewport()->height())
            return y;
    }
    return y;
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        return TRect();
    const int x = colX(ACol), y = rowY(ARow);
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return TRect();
    return TRect(x, y, x + colWidths_[ACol], y + rowHeights_[ARow]);
}

void TCustomGrid::MouseToCell(int x, int y, int& ACol, int& ARow) const
{
    // The fixed cells first, then those from the first scrolled one on.
    auto find = [this](int pos, int fixed, int first, int count, const QList<int>& sizes) {
        if (pos < 0)
            return -1;
        int at = 0;
        for (int i = 0; i < fixed; ++i)
            if (pos < (at += sizes[i] + gridLineWidth_))
                return i;
        for (int i = first; i < count; ++i)
            if (pos < (at += sizes[i] + gridLineWidth_))
                return i;
        return -1;
    };
    ACol = find(x, fixedCols_, leftCol_, colCount_, colWidths_);
    ARow = find(y, fixedRows_, topRow_, rowCount_, rowHeights_);
    if (ACol < 0 || ARow < 0)
        ACol = ARow = -1;
}

int TCustomGrid::VisibleRowCount() const
{
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r)
        y += rowHeights_[r] + gridLineWidth_;
    int n = 0;
    for (int r = topRow_; r < rowCount_ && (y += rowHeights_[r]) <= viewport()->height(); ++r, y += gridLineWidth_)
        ++n;
    return n;
}

int TCustomGrid::VisibleColCount() const
{
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c)
        x += colWidths_[c] + gridLineWidth_;
    int n = 0;
    for (int c = leftCol_; c < colCount_ && (x += colWidths_[c]) <= viewport()->width(); ++c, x += gridLineWidth_)
        ++n;
    return n;
}

TGridRect TCustomGrid::Selection() const
{
    if (options_.Contains(goRowSelect))
        return TGridRect{fixedCols_, row_, colCount_ - 1, row_};
    return TGridRect{col_, row_, col_, row_};
}

void TCustomGrid::SetTopRow(int value)
{
    value = qBound(fixedRows_, value, rowCount_ - 1);
    if (value == topRow_)
        return;
    topRow_ = value;
    updateScrollBars();
    UpdateEditor();
    InvalidateGrid();
}

void TCustomGrid::SetLeftCol(int value)
{
    value = qBound(fixedCols_, value, colCount_ - 1);
    if (value == leftCol_)
        return;
    leftCol_ = value;
    updateScrollBars();
    UpdateEditor();
    InvalidateGrid();
}

void TCustomGrid::updateScrollBars()
{
    if (updatingScroll_)
        return;
    updatingScroll_ = true;
    // The last top row is the one from which the remaining rows fill the space below the fixed ones.
    auto lastFirst = [this](int fixed, int count, const QList<int>& sizes, int extent) {
        int space = extent;
        for (int i = 0; i < fixed; ++i)
            space -= sizes[i] + gridLineWidth_;
        int i = count - 1;
        int used = sizes.value(i) + gridLineWidth_;
        while (i > fixed && used + sizes[i - 1] + gridLineWidth_ <= space)
            used += sizes[--i] + gridLineWidth_;
        return qMax(fixed, i);
    };
    const int maxTop = lastFirst(fixedRows_, rowCount_, rowHeights_, viewport()->height());
    const int maxLeft = lastFirst(fixedCols_, colCount_, colWidths_, viewport()->width());
    verticalScrollBar()->setRange(0, maxTop - fixedRows_);
    verticalScrollBar()->setPageStep(qMax(1, VisibleRowCount()));
    verticalScrollBar()->setValue(topRow_ - fixedRows_);
    horizontalScrollBar()->setRange(0, maxLeft - fixedCols_);
    horizontalScrollBar()->setPageStep(qMax(1, VisibleColCount()));
    horizontalScrollBar()->setValue(leftCol_ - fixedCols_);
    updatingScroll_ = false;
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (updatingScroll_)
        return;
    topRow_ = fixedRows_ + verticalScrollBar()->value();
    leftCol_ = fixedCols_ + horizontalScrollBar()->value();
    UpdateEditor();
    InvalidateGrid();
}

void TCustomGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    UpdateEditor();
}

void TCustomGrid::scrollInView(int col, int row)
{
    if (row >= fixedRows_) {
        if (row < topRow_)
            topRow_ = row;
        while (topRow_ < row && topRow_ + VisibleRowCount() <= row)
            ++topRow_;
    }
    if (col >= fixedCols_) {
        if (col < leftCol_)
            leftCol_ = col;
        while (leftCol_ < col && leftCol_ + VisibleColCount() <= col)
            ++leftCol_;
    }
    updateScrollBars();
}

void TCustomGrid::InvalidateCell(int ACol, int ARow)
{
    TRect r = CellRect(ACol, ARow);
    if (!r.IsEmpty())
        viewport()->update(r.ToQRect().adjusted(-1, -1, gridLineWidth_ + 1, gridLineWidth_ + 1));
}

bool TCustomGrid::FocusCell(int ACol, int ARow)
{
    ACol = qBound(fixedCols_, ACol, colCount_ - 1);
    ARow = qBound(fixedRows_, ARow, rowCount_ - 1);
    if (ACol == col_ && ARow == row_)
        return true;
    if (!SelectCell(ACol, ARow))
        return false;
    if (editorMode_ && !options_.Contains(goAlwaysShowEditor))
        HideEditor();
    if (options_.Contains(goRowSelect))
        InvalidateGrid();
    InvalidateCell(col_, row_);
    col_ = ACol;
    row_ = ARow;
    scrollInView(col_, row_);
    InvalidateGrid();
    if (editorMode_)
        UpdateEditor();
    else if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing))
        ShowEditor();
    return true;
}

bool TCustomGrid::CanEditShow()
{
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && col_ >= fixedCols_ &&
           row_ >= fixedRows_;
}

TInplaceEdit* TCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    editorMode_ = true;
    UpdateEditor();
}

void TCustomGrid::UpdateEditor()
{
    if (!editorMode_)
        return;
    if (!CanEditShow()) {
        if (editor_)
            editor_->Hide();
        return;
    }
    if (!editor_)
        editor_ = CreateEditor();
    const TRect r = CellRect(col_, row_);
    if (r.IsEmpty()) {
        editor_->Hide();
        return;
    }
    const bool wasVisible = editor_->isVisible() && editor_->property("_fx_cell").toPoint() == QPoint(col_, row_);
    editor_->setFont(font());
    editor_->Move(r);
    if (!wasVisible) {
        editor_->setProperty("_fx_cell", QPoint(col_, row_));
        editor_->UpdateContents();
    }
    if (hasFocus() || isActiveWindow())
        editor_->setFocus();
}

void TCustomGrid::HideEditor()
{
    if (!editorMode_)
        return;
    editorMode_ = false;
    if (editor_) {
        const bool hadFocus = editor_->hasFocus();
        editor_->Hide();
        editor_->setProperty("_fx_cell", QVariant());
        if (hadFocus)
            setFocus();
    }
    InvalidateCell(col_, row_);
}

void TCustomGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
        return;
    colWidths_.move(fromIndex, toIndex);
    if (col_ == fromIndex)
        col_ = toIndex;
    else if (fromIndex < col_ && col_ <= toIndex)
        --col_;
    else if (toIndex <= col_ && col_ < fromIndex)
        ++col_;
    ColumnMoved(fromIndex, toIndex);
    clampCurrent();
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_)
        return;
    rowHeights_.move(fromIndex, toIndex);
    if (row_ == fromIndex)
        row_ = toIndex;
    else if (fromIndex < row_ && row_ <= toIndex)
        --row_;
    else if (toIndex <= row_ && row_ < fromIndex)
        ++row_;
    RowMoved(fromIndex, toIndex);
    clampCurrent();
}

void TCustomGrid::DeleteColumn(int ACol)
{
    MoveColumn(ACol, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void TCustomGrid::DeleteRow(int ARow)
{
    MoveRow(ARow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

void TCustomGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    TCanvas canvas(&painter);
    canvas_ = &canvas;
    const QRect area = e->rect();
    const int w = viewport()->width(), h = viewport()->height();
    const bool focused = hasFocus();
    const TGridRect sel = Selection();
    painter.fillRect(viewport()->rect(), ToQColor(color_));
    auto next = [](int i, int fixed, int first) { return i + 1 == fixed ? first : i + 1; };
    const int firstRow = fixedRows_ > 0 ? 0 : topRow_, firstCol = fixedCols_ > 0 ? 0 : leftCol_;
    int y = 0;
    for (int r = firstRow; r < rowCount_ && y < h; r = next(r, fixedRows_, topRow_)) {
        const int rh = rowHeights_[r];
        if (y + rh + gridLineWidth_ > area.top() && y <= area.bottom()) {
            int x = 0;
            for (int c = firstCol; c < colCount_ && x < w; c = next(c, fixedCols_, leftCol_)) {
                const int cw = colWidths_[c];
                const QRect cell(x, y, cw + gridLineWidth_, rh + gridLineWidth_);
                if (cell.intersects(area)) {
                    const TRect rect(x, y, x + cw, y + rh);
                    TGridDrawState state;
                    const bool fixed = c < fixedCols_ || r < fixedRows_;
                    if (fixed)
                        state.Include(gdFixed);
                    else {
                        if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                            state.Include(gdSelected);
                        if (focused && c == col_ && r == row_)
                            state.Include(gdFocused);
                    }
                    // Grid lines go into the gap right of and below the cell.
                    const bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine);
                    const bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
                    if (gridLineWidth_ > 0) {
                        const QColor lineColor = ToQColor(fixed ? clBlack : clSilver);
                        if (vert)
                            painter.fillRect(QRect(rect.Right, y, gridLineWidth_, rh + gridLineWidth_), lineColor);
                        if (horz)
                            painter.fillRect(QRect(x, rect.Bottom, cw + gridLineWidth_, gridLineWidth_), lineColor);
                    }
                    painter.save();
                    painter.setClipRect(cell);
                    canvas.Font = font();
                    canvas.FontColor = clWindowText;
                    canvas.Pen = TPen();
                    canvas.Brush = TBrush{fixed ? fixedColor_ : color_, bsSolid};
                    if (defaultDrawing_) {
                        if (state.Contains(gdSelected) &&
                            (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                             options_.Contains(goRowSelect))) {
                            canvas.Brush.Color = clHighlight;
                            canvas.FontColor = clHighlightText;
                        }
                        canvas.FillRect(rect);
                    }
                    DrawCell(c, r, rect, state);
                    if (defaultDrawing_ && state.Contains(gdFocused) && !options_.Contains(goRowSelect)) {
                        QStyleOptionFocusRect option;
                        option.rect = rect.ToQRect();
                        option.palette = palette();
                        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
                    }
                    painter.restore();
                }
                x += cw + gridLineWidth_;
                if (c + 1 == fixedCols_ && leftCol_ >= colCount_)
                    break;
            }
        }
        y += rh + gridLineWidth_;
    }
    canvas_ = nullptr;
}

bool TCustomGrid::KeyDown(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int c = col_, r = row_;
    const int page = qMax(1, VisibleRowCount());
    switch (e->key()) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_Left: if (!options_.Contains(goRowSelect)) --c; else SetLeftCol(leftCol_ - 1); break;
    case Qt::Key_Right: if (!options_.Contains(goRowSelect)) ++c; else SetLeftCol(leftCol_ + 1); break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    case Qt::Key_Home:
        c = fixedCols_;
        if (ctrl)
            r = fixedRows_;
        break;
    case Qt::Key_End:
        c = colCount_ - 1;
        if (ctrl)
            r = rowCount_ - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!options_.Contains(goTabs))
            return false;
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        c += back ? -1 : 1;
        if (c >= colCount_) c = fixedCols_, ++r;
        if (c < fixedCols_) c = colCount_ - 1, --r;
        if (r < fixedRows_ || r >= rowCount_)
            return true;
        break;
    }
    case Qt::Key_F2:
        if (!options_.Contains(goEditing))
            return false;
        ShowEditor();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!options_.Contains(goEditing))
            return false;
        if (!editorMode_)
            ShowEditor();
        else if (!options_.Contains(goAlwaysShowEditor))
            HideEditor();
        else if (editor_)
            editor_->selectAll();
        return true;
    default:
        return false;
    }
    FocusCell(c, r);
    return true;
}

void TCustomGrid::keyPressEvent(QKeyEvent* e)
{
    bool done = false;
    SafeHandle([&] { done = KeyDown(e); });
    if (done)
        return;
    if (isPrintable(e) && options_.Contains(goEditing)) {
        // A typed character opens the editor and replaces the cell's text.
        if (!editorMode_)
            ShowEditor();
        if (editor_ && editor_->isVisible()) {
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
            QApplication::sendEvent(editor_, &copy);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool TCustomGrid::focusNextPrevChild(bool next)
{
    if (options_.Contains(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TCustomGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (editorMode_ && editor_ && editor_->isVisible())
        editor_->setFocus();
    InvalidateCell(col_, row_);
}

void TCustomGrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus();
    const QPoint p = e->position().toPoint();
    int c, r;
    MouseToCell(p.x(), p.y(), c, r);
    if (c < fixedCols_ || r < fixedRows_)
        return;
    SafeHandle([&] {
        if (c == col_ && r == row_) {
            if (options_.Contains(goEditing))
                ShowEditor();
        } else {
            FocusCell(c, r);
        }
    });
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QAbstractScrollArea::mouseDoubleClickEvent(e);
}

// ---- draw grid ------------------------------------------------------------------------------------------------------
TDrawGrid::TDrawGrid(QObject* AOwner) : TCustomGrid(AOwner) {}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    OnDrawCell(this, ACol, ARow, rect, state);
}

bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    OnSelectCell(this, ACol, ARow, can);
    return can;
}

QString TDrawGrid::GetEditText(int ACol, int ARow)
{
    QString text;
    OnGetEditText(this, ACol, ARow, text);
    return text;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const QString& value)
{
    OnSetEditText(this, ACol, ARow, value);
}

void TDrawGrid::ColumnMoved(int fromIndex, int toIndex)
{
    OnColumnMoved(this, fromIndex, toIndex);
}

void TDrawGrid::RowMoved(int fromIndex, int toIndex)
{
    OnRowMoved(this, fromIndex, toIndex);
}

// ---- string grid ----------------------------------------------------------------------------------------------------
TStringGrid::TStringGrid(QObject* AOwner) : TDrawGrid(AOwner) {}

QString TStringGrid::Cells(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= rows_.size())
        return QString();
    return rows_[ARow].value(ACol);
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& value)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    if (rows_.size() <= ARow)
        rows_.resize(ARow + 1);
    QStringList& row = rows_[ARow];
    if (row.size() <= ACol)
        row.resize(ACol + 1);
    row[ACol] = value;
    InvalidateCell(ACol, ARow);
    if (EditorMode() && ACol == Col() && ARow == Row() && InplaceEditor() && InplaceEditor()->text() != value)
        InplaceEditor()->UpdateContents();
}

QStringList TStringGrid::Cols(int index) const
{
    QStringList list;
    for (int r = 0; r < RowCount(); ++r)
        list << Cells(index, r);
    return list;
}

void TStringGrid::SetCols(int index, const QStringList& values)
{
    for (int r = 0; r < RowCount(); ++r)
        SetCells(index, r, values.value(r));
}

QStringList TStringGrid::Rows(int index) const
{
    QStringList list;
    for (int c = 0; c < ColCount(); ++c)
        list << Cells(c, index);
    return list;
}

void TStringGrid::SetRows(int index, const QStringList& values)
{
    for (int c = 0; c < ColCount(); ++c)
        SetCells(c, index, values.value(c));
}

QString TStringGrid::GetEditText(int ACol, int ARow)
{
    QString text = Cells(ACol, ARow);
    OnGetEditText(this, ACol, ARow, text);
    return text;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString& value)
{
    if (ARow >= 0 && ARow < RowCount() && ACol >= 0 && ACol < ColCount()) {
        if (rows_.size() <= ARow)
            rows_.resize(ARow + 1);
        if (rows_[ARow].size() <= ACol)
            rows_[ARow].resize(ACol + 1);
        rows_[ARow][ACol] = value;
    }
    TDrawGrid::SetEditText(ACol, ARow, value);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    if (DefaultDrawing() && Canvas()) {
        TRect r = rect;
        r.Inflate(-2, 0);
        Canvas()->DrawText(r, Cells(ACol, ARow), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    }
    TDrawGrid::DrawCell(ACol, ARow, rect, state);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    for (QStringList& row : rows_) {
        row.resize(qMax<qsizetype>(row.size(), qMax(fromIndex, toIndex) + 1));
        row.move(fromIndex, toIndex);
    }
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex)
{
    rows_.resize(qMax<qsizetype>(rows_.size(), qMax(fromIndex, toIndex) + 1));
    rows_.move(fromIndex, toIndex);
    TDrawGrid::RowMoved(fromIndex, toIndex);
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    if (rows_.size() > RowCount())
        rows_.resize(RowCount());
    if (ColCount() < oldColCount)
        for (QStringList& row : rows_)
            if (row.size() > ColCount())
                row.resize(ColCount());
}
