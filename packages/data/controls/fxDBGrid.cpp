#include "fxDBGrid.h"
#include "AppServ.h"
#include "Controls.h"
#include "DataSetHelpers.h"
#include "FieldExtraProps.h"
#include "Forms.h"
#include "Menus.h"
#include "SysClasses.h"
#include "fxDraw.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kMaxDistance = 2147483647;

int alignFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

bool isBlobLike(TFieldType t)
{
    switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet:
    case ftOraBlob: case ftOraClob: case ftWideMemo:
        return true;
    default:
        return false;
    }
}

// The footer strip below the cells; the grid paints it.
class FooterArea : public QWidget {
public:
    FooterArea(TfxDBGrid* grid, std::function<void(QPainter&)> paint) : QWidget(grid), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};
}  // namespace

// ---- drawing routines -----------------------------------------------------------------------------------------------
void DrawCellText(TCanvas* canvas, const TRect& rect, const QString& text, TAlignment alignment, bool rightToLeft)
{
    TRect r = rect;
    const int h = canvas->TextHeight(QStringLiteral("Wg"));
    r.Top += qMax(0, (rect.Height() - h) / 2);
    int flags = alignFlags(alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs;
    if (rightToLeft)
        canvas->Painter()->setLayoutDirection(Qt::RightToLeft);
    canvas->DrawText(r, text, flags, true);
    if (rightToLeft)
        canvas->Painter()->setLayoutDirection(Qt::LeftToRight);
}

void DrawCellFocusRect(TCustomDBGrid* grid, const TRect& rect, TGridDrawState state)
{
    if (!state.Contains(gdSelected) || grid->Options().Contains(dgRowSelect))
        return;
    if (!grid->Options().Contains(dgAlwaysShowSelection) && !grid->hasFocus())
        return;
    if (grid->UpdateLock() > 0)
        return;
    QWidget* active = QApplication::focusWidget();
    if (active && active != grid && !grid->isAncestorOf(active))
        return;
    QPainter* p = grid->Canvas()->Painter();
    QPen pen(ToQColor(clHighlightText));
    pen.setStyle(Qt::DotLine);
    p->save();
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect.ToQRect().adjusted(0, 0, -1, -1));
    p->restore();
}

void DrawColumnCellEx(TCustomDBGrid* grid, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state,
                      bool focus)
{
    TCanvas* canvas = grid->Canvas();
    canvas->FillRect(rect);
    if (column && column->Field()) {
        const bool lines = grid->Options().Contains(dgColLines);
        const TRect r = lines ? TRect(rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom)
                              : TRect(rect.Left + 4, rect.Top, rect.Right - 2, rect.Bottom);
        canvas->DrawText(r, grid->CellText(dataCol), alignFlags(column->Alignment()) | Qt::AlignVCenter |
                                                           Qt::TextSingleLine, true);
    }
    if (focus)
        DrawCellFocusRect(grid, rect, state);
}

void DBGrid_DrawCheck(TCanvas* canvas, const TRect& rect, bool fill, bool checked, bool greyed, bool redMark)
{
    if (fill)
        canvas->FillRect(rect);
    const TRect box = CenterRect(rect, 13, 13);
    if (checked && greyed)
        DrawCheckBox(canvas, box, true, clBtnShadow, clBtnFace, redMark ? clRed : clBtnShadow);
    else
        DrawCheckBox(canvas, box, checked, greyed, redMark);
}

// ---- bookmark lists -------------------------------------------------------------------------------------------------
int TDBGridBookmarkList::GetCount() { return grid_ ? grid_->SelectedRows()->Count() : 0; }

TBookmark TDBGridBookmarkList::GetItem(int index)
{
    return grid_ && index >= 0 && index < GetCount() ? grid_->SelectedRows()->Items(index) : TBookmark();
}

int TDBGridBookmarkList::IndexOf(const TBookmark& bookmark)
{
    return grid_ ? grid_->SelectedRows()->IndexOf(bookmark) : -1;
}

void TDBGridBookmarkList::Mark(const TBookmark& bookmark, bool on)
{
    TDataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
    if (!ds || !ds->BookmarkValid(bookmark))
        return;
    const TBookmark back = ds->Bookmark();
    WithControlsDisabled(ds, [&] {
        ds->GotoBookmark(bookmark);
        grid_->SelectedRows()->SetCurrentRowSelected(on);
        ds->GotoBookmark(back);
    });
}

int TDBGridBookmarkList::Add(const TBookmark& bookmark)
{
    if (IndexOf(bookmark) < 0)
        Mark(bookmark, true);
    return IndexOf(bookmark);
}

void TDBGridBookmarkList::Remove(const TBookmark& bookmark)
{
    if (IndexOf(bookmark) >= 0)
        Mark(bookmark, false);
}

void TDBGridBookmarkList::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        Mark(GetItem(index), false);
}

void TDBGridBookmarkList::Clear()
{
    while (GetCount() > 0) {
        const int before = GetCount();
        Delete(before - 1);
        if (GetCount() == before)  // a row that is gone: drop the invalid marks at once
            grid_->SelectedRows()->Refresh();
        if (GetCount() == before)
            break;
    }
}

int TBookmarkListIntf::Add(const TBookmark& bookmark)
{
    const int i = int(items_.indexOf(bookmark));
    if (i >= 0)
        return i;
    items_.append(bookmark);
    return int(items_.size()) - 1;
}

void TBookmarkListIntf::Delete(int index)
{
    if (index >= 0 && index < items_.size())
        items_.removeAt(index);
}

IPtr<IBookmarkList> GetBookmarkListIntf() { return make_intf<TBookmarkListIntf, IBookmarkList>(); }

// ---- footer ---------------------------------------------------------------------------------------------------------
TfxDBGridFooter::TfxDBGridFooter(TfxDBGrid* grid) : QObject(grid), grid_(grid) {}

void TfxDBGridFooter::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    visible_ = value;
    grid_->applyFooter();
}

void TfxDBGridFooter::SetRowCount(int value)
{
    value = qMax(1, value);
    if (rowCount_ == value)
        return;
    rowCount_ = value;
    if (visible_)
        grid_->applyFooter();
}

void TfxDBGridFooter::Assign(const TfxDBGridFooter* other)
{
    if (!other)
        return;
    rowCount_ = other->rowCount_;
    visible_ = other->visible_;
    grid_->applyFooter();
}

// ---- data link ------------------------------------------------------------------------------------------------------
TfxDBGridDataLink::TfxDBGridDataLink(TfxDBGrid* grid) : TGridDataLink(grid), fxGrid_(grid) {}

void TfxDBGridDataLink::RecordChanged(TField* field)
{
    if (!restoring_)
        TGridDataLink::RecordChanged(field);
}

void TfxDBGridDataLink::UpdateData()
{
    TDataSet* ds = DataSet();
    if (!Active() || !ds) {
        TGridDataLink::UpdateData();
        return;
    }
    TField* field = Modified() ? fxGrid_->SelectedField() : nullptr;
    const QString typed = fxGrid_->PendingText();
    const bool autoCalc = ds->AutoCalcFields;
    ds->AutoCalcFields = false;
    try {
        TGridDataLink::UpdateData();
    } catch (...) {
        ds->AutoCalcFields = autoCalc;
        throw;
    }
    ds->AutoCalcFields = autoCalc;
    if (!field)
        return;
    try {
        fxGrid_->DoCellUpdateData(field);
    } catch (...) {
        const TDataSetState st = ds->State();
        if (st == dsEdit || st == dsInsert || st == dsSetKey) {
            restoring_ = true;
            try {
                field->SetText(typed);
            } catch (...) {
            }
            restoring_ = false;
            fxGrid_->SetEditText(fxGrid_->Col(), fxGrid_->Row(), typed);
            if (auto* editor = fxGrid_->InplaceEditor(); editor && editor->text() != typed)
                editor->setText(typed);
            Modified(true);
        }
        throw;
    }
}

// ---- cell editor ----------------------------------------------------------------------------------------------------
TfxDBGridInplaceEdit::TfxDBGridInplaceEdit(TfxDBGrid* grid)
    : TfxGridInplaceEdit(grid), fxGrid_(grid), source_(std::make_unique<TDataSource>())
{
}

TfxDBGridInplaceEdit::~TfxDBGridInplaceEdit() { source_->SetDataSet(nullptr); }

void TfxDBGridInplaceEdit::UpdateContents()
{
    SetEditStyle(fxGrid_->GetEditStyle(fxGrid_->Col(), fxGrid_->Row()));
    TfxGridInplaceEdit::UpdateContents();
    if (useLookup_) {
        if (!lookupList_) {
            lookupList_ = new TPopupDataList(this);
            lookupList_->hide();
            lookupList_->installEventFilter(this);
            lookupList_->viewport()->installEventFilter(this);
            connect(lookupList_, &QListWidget::itemClicked, this, [this] { SafeHandle([this] { CloseUp(true); }); });
        }
        SetActiveList(lookupList_);
    }
    TColumn* column = fxGrid_->GetSelectedColumn();
    setReadOnly(!column || column->ReadOnly());
    setFont(fxGrid_->font());
    try {
        fxGrid_->DoCellEditShow(column, this);
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TfxDBGridInplaceEdit::DoGetPickListItems()
{
    TColumn* column = fxGrid_->GetSelectedColumn();
    if (useLookup_ && lookupList_ && column && column->Field()) {
        TField* f = column->Field();
        lookupList_->setPalette(palette());
        lookupList_->setFont(font());
        DropDownRows = column->DropDownRows();
        source_->SetDataSet(f->LookupDataSet);
        lookupList_->SetListSource(source_.get());
        lookupList_->KeyField = f->LookupKeyFields;
        lookupList_->ListField = f->LookupResultField;
        lookupList_->Fill();
        lookupList_->SetKeyValue(f->DataSet()->FieldValues(f->KeyFields));
        return;
    }
    PickList()->clear();
    if (column) {
        PickList()->addItems(column->PickList());
        DropDownRows = column->DropDownRows();
    }
}

void TfxDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    if (ActiveList() == lookupList_ && lookupList_) {
        const Variant value = lookupList_->KeyValue();
        releaseMouse();
        TInplaceEditList::CloseUp(false);
        lookupList_->Clear();
        lookupList_->SetListSource(nullptr);
        source_->SetDataSet(nullptr);
        update();
        TColumn* column = fxGrid_->GetSelectedColumn();
        TField* f = column ? column->Field() : nullptr;
        if (!accept || !f || value.IsNull())
            return;
        TField* key = f->DataSet()->FindField(f->KeyFields);
        if (key && key->CanModify() && fxGrid_->DataLink()->Edit())
            key->SetValue(value);
        return;
    }
    QListWidget* list = ActiveList();
    const QString picked = list && list->currentItem() ? list->currentItem()->text() : QString();
    TInplaceEditList::CloseUp(false);
    if (accept && !picked.isEmpty() && !isReadOnly()) {
        SetEditText(picked);
        selectAll();
    }
}

QStringList TfxDBGridInplaceEdit::PickItems() const
{
    TColumn* column = fxGrid_->GetSelectedColumn();
    return column ? column->PickList() : QStringList();
}

void TfxDBGridInplaceEdit::DoEditButtonClick() { fxGrid_->EditButtonClick(); }

// ---- search edit ----------------------------------------------------------------------------------------------------
TfxDBGridSearchEdit::TfxDBGridSearchEdit(TfxDBGrid* grid) : QLineEdit(grid->viewport()), grid_(grid)
{
    setFrame(false);
    setTextMargins(2, 0, 2, 0);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this] {
        changed_ = true;
        // In incremental mode each typed character is followed by a search once it is in the text.
        if (incremental_)
            QMetaObject::invokeMethod(this, [this] { SafeHandle([this] { Search(); }); }, Qt::QueuedConnection);
    });
}

void TfxDBGridSearchEdit::Search()
{
    QString text = this->text();
    bool contains = false;
    if (text.startsWith(u'*')) {
        contains = true;
        text.remove(0, 1);
    }
    if (text.endsWith(u'*'))
        text.chop(1);
    if (text.isEmpty() || !column_)
        return;
    bool cursorChanged = false;
    ShowProcessCursor(cursorChanged);
    bool found = false;
    try {
        found = grid_->LocateText(column_, text, contains, !changed_);
    } catch (...) {
        HideProcessCursor(cursorChanged);
        throw;
    }
    HideProcessCursor(cursorChanged);
    if (found) {
        changed_ = false;
        return;
    }
    QApplication::beep();
    if (incremental_) {
        // Back to the longest beginning that the current row still matches.
        TField* f = column_->Field();
        const QString rowText = f ? f->DisplayText() : QString();
        const QString typed = this->text();
        int n = 0;
        while (n < typed.size() && n < rowText.size() && typed[n].toUpper() == rowText[n].toUpper())
            ++n;
        setText(typed.left(n));
        setCursorPosition(n);
    } else {
        selectAll();
    }
}

void TfxDBGridSearchEdit::keyPressEvent(QKeyEvent* e)
{
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain)
            SafeHandle([this] { Search(); });
        return;
    case Qt::Key_Escape:
    case Qt::Key_F3:
        grid_->HideSearchEdit();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        grid_->HideSearchEdit();
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
        QApplication::sendEvent(grid_, &copy);
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (incremental_) {
            grid_->HideSearchEdit();
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
            QApplication::sendEvent(grid_, &copy);
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

void TfxDBGridSearchEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (auto* form = qobject_cast<TForm*>(grid_->window()))
        SafeHandle([&] { form->SetActiveControl(grid_); });
}

// ---- the grid -------------------------------------------------------------------------------------------------------
TfxDBGrid::TfxDBGrid(QObject* AOwner) : TDBGrid(AOwner), footer_(new TfxDBGridFooter(this))
{
    InitComponent(this, AOwner);
    SetDataLink(new TfxDBGridDataLink(this));
    SelectColor = DrawTheme()->GridRowSelectedColor();
    SetFixedColor(DrawTheme()->FixedColor());
    SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgAlwaysShowSelection,
                              dgConfirmDelete, dgCancelOnExit, dgMultiSelect});
    SetAutoColor(true);
    setFrameStyle(QFrame::NoFrame);
    applyFooter();
}

bool TfxDBGrid::event(QEvent* e)
{
    const bool done = TDBGrid::event(e);
    if (e->type() == QEvent::Paint)
        TfxGridLook::Paint(this);
    return done;
}

TfxDBGrid::~TfxDBGrid() = default;

void TfxDBGrid::Loaded()
{
    TDBGrid::Loaded();
    SetAutoColor(autoColor_);
}

TDBGridOptions TfxDBGrid::Options() const
{
    TDBGridOptions o = TCustomDBGrid::Options();
    if (multiSelect_)
        o.Include(dgMultiSelect);
    return o;
}

void TfxDBGrid::SetOptions(TDBGridOptions value)
{
    const bool multi = value.Contains(dgMultiSelect);
    if (multi != multiSelect_) {
        multiSelect_ = multi;
        if (!multi) {
            SelectedRows()->Clear();
            anchorSet_ = false;
        }
    }
    value.Exclude(dgMultiSelect);
    TCustomDBGrid::SetOptions(value);
    UpdateColumnsTabStops();
}

void TfxDBGrid::SetEditOptions(TfxDBGridEditOptions value)
{
    editOptions_ = value;
    InvalidateGrid();
}

void TfxDBGrid::SetEditFields(const QString& value)
{
    if (value == editFields_)
        return;
    editFields_ = value;
    UpdateColumnsTabStops();
    InvalidateGrid();
}

void TfxDBGrid::SetAutoColor(bool value)
{
    autoColor_ = value;
    if (value)
        SetColor(clInfoBk);
    InvalidateGrid();
}

void TfxDBGrid::SetResetSelection(bool value)
{
    if (value == resetSelection_)
        return;
    resetSelection_ = value;
    ClearSelections(false);
}

void TfxDBGrid::SetDataFixedCols(int value)
{
    dataFixedCols_ = qMax(0, value);
    SetColumnAttributes();
}

void TfxDBGrid::SetAutoWidth(bool value)
{
    autoWidth_ = value;
    if (value && !IsLoading(this))
        DoAutoWidth();
}

// ---- editing rules --------------------------------------------------------------------------------------------------
TColumn* TfxDBGrid::ColumnByFieldName(const QString& name) const
{
    for (int i = 0; i < Columns()->Count(); ++i)
        if (Columns()->Items(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return Columns()->Items(i);
    return nullptr;
}

bool TfxDBGrid::ColumnCanEdit(TColumn* column)
{
    bool can = false;
    if (column && !column->ReadOnly()) {
        TField* f = column->Field();
        can = f && !f->ReadOnly;
        if (can && !editFields_.isEmpty()) {
            can = false;
            for (const QString& name : SplitFieldNames(editFields_))
                if (name.compare(f->FieldName, Qt::CaseInsensitive) == 0)
                    can = true;
        }
    }
    if (OnCellCanEdit.Assigned()) {
        int dataCol = -1;
        for (int i = 0; i < FieldCount(); ++i)
            if (ColumnOfRaw(DataToRawColumn(i)) == column)
                dataCol = DataToRawColumn(i);
        OnCellCanEdit(this, GetDataSet(), dataCol, column, can);
    }
    return can;
}

bool TfxDBGrid::FieldCanEdit(const QString& name, TField*& field)
{
    field = nullptr;
    TColumn* column = GetDataSet() ? ColumnByFieldName(name) : nullptr;
    if (!column)
        return false;
    field = column->Field();
    return field && ColumnCanEdit(column);
}

bool TfxDBGrid::AllowEditorMode()
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return false;
    const bool allowed = ds->IsEmpty() ? AllowInsert() : AllowEditing();
    return allowed && ColumnCanEdit(GetSelectedColumn());
}

void TfxDBGrid::PostOnEnter()
{
    TDataSet* ds = GetDataSet();
    if (editOptions_.Contains(dgPostOnEnter) && ds && ds->Active())
        ds->CheckBrowseMode();
}

void TfxDBGrid::UpdateColumnsTabStops()
{
    tabStops_.assign(size_t(FieldCount()), false);
    for (int i = 0; i < FieldCount(); ++i) {
        TColumn* c = ColumnOfRaw(DataToRawColumn(i));
        tabStops_[size_t(i)] = c && c->Showing() && DataLink()->Active() && ColumnCanEdit(c);
    }
}

bool TfxDBGrid::ColumnTabStop(int dataCol) const
{
    return dataCol >= 0 && size_t(dataCol) < tabStops_.size() && tabStops_[size_t(dataCol)];
}

bool TfxDBGrid::FindEditCell(bool activate)
{
    UpdateColumnsTabStops();
    if (!ColumnTabStop(SelectedIndex()))
        DoTab(true, false);
    const bool stop = ColumnTabStop(SelectedIndex());
    if (stop && activate)
        ShowEditor();
    return stop;
}

bool TfxDBGrid::CopyToClipboard(int)
{
    TField* f = SelectedField();
    if (!f)
        return false;
    TfxClipboardPr::PutText(f->Text());
    return true;
}

void TfxDBGrid::LockRedraw()
{
    if (redrawLock_++ == 0 && isVisible())
        setUpdatesEnabled(false);
}

void TfxDBGrid::UnlockRedraw()
{
    if (redrawLock_ > 0 && --redrawLock_ == 0) {
        setUpdatesEnabled(true);
        InvalidateGrid();
    }
}

int TfxDBGrid::CalcLeftColumn() const
{
    for (int c = GetFixedOffset(); c < ColCount(); ++c)
        if (ColWidths(c) > 0)
            return c;
    return GetFixedOffset();
}

void TfxDBGrid::DoAutoWidth()
{
    if (!autoWidth_ || FieldCount() == 0)
        return;
    const int line = GridLineWidth();
    int w = viewport()->width();
    for (int c = 0; c < GetFixedOffset() && c < ColCount(); ++c)
        w -= ColWidths(c) + line;
    const int first = GetFixedOffset(), last = ColCount() - 1;
    if (first > last)
        return;
    if (first == last) {
        SetColWidths(last, qMax(0, w - line));
        return;
    }
    int sum = 0;
    for (int c = first; c <= last; ++c)
        sum += ColWidths(c) + line;
    if (sum <= 0)
        return;
    int used = 0;
    for (int c = first; c < last; ++c) {
        const int cw = int(std::nearbyint(double(w) * ColWidths(c) / sum));
        SetColWidths(c, cw);
        used += cw + line;
    }
    SetColWidths(last, qMax(0, w - used - line));
}

void TfxDBGrid::DoNextRow(bool extend)
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    DataLink()->UpdateRecord();
    const bool atEnd = ds->State() == dsInsert ? true : (ds->RecNo() >= ds->RecordCount() || ds->Eof());
    if (atEnd) {
        if (ds->CanModify() && AllowInsert()) {
            if (ds->State() == dsInsert && !ds->Modified() && !DataLink()->Modified())
                return;  // an empty appended record stays the last
            ds->CheckBrowseMode();
            ds->Append();
        }
        return;
    }
    DoSelection(extend, 1);
}

void TfxDBGrid::DoPriorRow(bool extend)
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    if (ds->State() == dsInsert && !ds->Modified() && !DataLink()->Modified() && ds->RecNo() >= ds->RecordCount()) {
        ds->Cancel();
        return;
    }
    DataLink()->UpdateRecord();
    DoSelection(extend, -1);
}

void TfxDBGrid::DoTab(bool forward, bool clearSelection)
{
    UpdateColumnsTabStops();
    if (FieldCount() == 0)
        return;
    BeginUpdate();
    const int start = SelectedIndex();
    int i = start;
    try {
        for (;;) {
            i += forward ? 1 : -1;
            if (i >= FieldCount() || i < 0) {
                if (clearSelection)
                    ClearSelections(true);
                TDataSet* ds = GetDataSet();
                const int before = ds ? ds->RecNo() : 0;
                const TDataSetState state = ds ? ds->State() : dsInactive;
                EndUpdate();
                if (forward)
                    DoNextRow(false);
                else
                    DoPriorRow(false);
                BeginUpdate();
                if (ds && ds->RecNo() == before && ds->State() == state)
                    break;  // no row to go on to
                i = forward ? 0 : FieldCount() - 1;
            }
            if (i == start)
                break;
            if (ColumnTabStop(i)) {
                EndUpdate();
                SetSelectedIndex(i);
                return;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfxDBGrid::SetColumnsIsCustomized(bool value)
{
    if (value == GetColumnsIsCustomized())
        return;
    Columns()->SetState(value ? csCustomized : csDefault);
}

TfxDBGridInplaceEdit* TfxDBGrid::GetInplaceEditor()
{
    if (!InplaceEditor()) {
        ShowEditor();
        HideEditor();
    }
    return qobject_cast<TfxDBGridInplaceEdit*>(InplaceEditor());
}

TInplaceEdit* TfxDBGrid::CreateDBEditor() { return new TfxDBGridInplaceEdit(this); }

bool TfxDBGrid::CanEditShow()
{
    const bool can = TDBGrid::CanEditShow() && (LayoutLocked() || AllowEditorMode());
    if (!can && EditorMode() && InplaceEditor() && InplaceEditor()->isVisible())
        InplaceEditor()->Hide();
    return can;
}

bool TfxDBGrid::CanEditModify()
{
    TColumn* column = GetSelectedColumn();
    TField* f = column ? column->Field() : nullptr;
    if (ReadOnly() || DataLink()->ReadOnly || !DataLink()->Active() || !column || column->ReadOnly() || !f)
        return false;
    if (!f->CanModify() && !f->Calculated())
        return false;
    if (isBlobLike(f->DataType()) && !f->OnSetText.Assigned())
        return false;
    return DataLink()->Edit();
}

TEditStyle TfxDBGrid::GetEditStyle(int ACol, int)
{
    auto* editor = qobject_cast<TfxDBGridInplaceEdit*>(InplaceEditor());
    if (editor)
        editor->SetUseLookup(false);
    TColumn* c = ColumnOfRaw(ACol);
    if (!c)
        return esSimple;
    if (c->ButtonStyle() == cbsEllipsis)
        return esEllipsis;
    if (c->ButtonStyle() == cbsNone)
        return esSimple;
    TField* f = c->Field();
    if (!f)
        return esSimple;
    if (f->Lookup()) {
        TField* key = f->DataSet()->FindField(f->KeyFields);
        if (!key || !key->CanModify() || c->AssignedValues().Contains(cvReadOnly) || f->ReadOnly ||
            !DataLink()->Active() || DataLink()->ReadOnly)
            return esSimple;
        if (editor)
            editor->SetUseLookup(true);
        return esPickList;
    }
    if (!c->PickList().isEmpty() && !c->ReadOnly())
        return esPickList;
    if (f->DataType() == ftReference || f->DataType() == ftDataSet)
        return esEllipsis;
    return esSimple;
}

void TfxDBGrid::EditButtonClick()
{
    TDataSet* ds = GetDataSet();
    const bool was = ds && ds->Modified();
    TDBGrid::EditButtonClick();
    if (ds && !was && ds->Modified())
        DataLink()->Modified(true);
}

void TfxDBGrid::ColEnter()
{
    if (Options().Contains(dgAlwaysShowEditor) && AllowEditorMode())
        ShowEditor();
    TDBGrid::ColEnter();
}

void TfxDBGrid::ColExit()
{
    TDataSet* ds = GetDataSet();
    if (editOptions_.Contains(dgPostOnEnter) && DataLink()->Active() && ds) {
        if (!ds->Modified())
            DataLink()->UpdateRecord();
        if (ds->Modified())
            ds->Post();
    }
    TDBGrid::ColExit();
}

void TfxDBGrid::DoExit()
{
    HideSearchEdit();
    PostOnEnter();
    TDBGrid::DoExit();
}

void TfxDBGrid::LayoutChanged()
{
    HideSearchEdit();
    TDBGrid::LayoutChanged();
}

void TfxDBGrid::SetColumnAttributes()
{
    TDBGrid::SetColumnAttributes();
    UpdateColumnsTabStops();
    if (AutoCustomized && Columns()->State() == csDefault)
        for (int i = 0; i < Columns()->Count(); ++i) {
            TColumn* c = Columns()->Items(i);
            TField* f = c->Field();
            if (!c->AssignedValues().IsEmpty() || (f && f->Visible != c->Visible())) {
                Columns()->SetState(csCustomized);
                break;
            }
        }
    if (DataLink()->Active() && !IsLoading(this) && FieldCount() >= 2) {
        const int fixed = qMin(IndicatorOffset() + dataFixedCols_, ColCount() - 1);
        SetFixedCols(fixed);
    }
    if (autoWidth_)
        DoAutoWidth();
}

// ---- selection ------------------------------------------------------------------------------------------------------
void TfxDBGrid::notifySelection()
{
    if (OnSelectionChanged.Assigned())
        OnSelectionChanged(this);
}

bool TfxDBGrid::ActiveRowIsSelected() const
{
    TDataSet* ds = GetDataSet();
    return multiSelect_ && DataLink()->Active() && ds && !ds->IsEmpty() && GetCurrentRowSelected();
}

void TfxDBGrid::SelectAll()
{
    TDataSet* ds = GetDataSet();
    if (!multiSelect_ || !DataLink()->Active() || !ds || ds->IsEmpty())
        return;
    const TBookmark back = ds->Bookmark();
    WithControlsDisabled(ds, [&] {
        for (ds->First(); !ds->Eof(); ds->Next())
            SelectedRows()->SetCurrentRowSelected(true);
        ds->GotoBookmark(back);
    });
    InvalidateGrid();
    notifySelection();
}

void TfxDBGrid::UnselectAll()
{
    if (!multiSelect_)
        return;
    SelectedRows()->Clear();
    anchorSet_ = false;
    notifySelection();
}

void TfxDBGrid::ToggleRowSelection()
{
    if (!multiSelect_ || !DataLink()->Active())
        return;
    SetCurrenctRowSelected(!GetCurrentRowSelected());
    InvalidateRow(CurrentGridRow());
    notifySelection();
}

void TfxDBGrid::ClearSelections(bool notify)
{
    if (!multiSelect_)
        return;
    if (resetSelection_)
        SelectedRows()->Clear();
    anchorSet_ = false;
    if (notify)
        notifySelection();
}

void TfxDBGrid::DoSelection(bool extend, int distance)
{
    TDataSet* ds = GetDataSet();
    BeginUpdate();
    try {
        const int step = distance > 0 ? 1 : -1;
        for (int left = qAbs(distance); left > 0 && ds; --left) {
            bool markNext = false;
            if (multiSelect_ && DataLink()->Active()) {
                if (!extend) {
                    ClearSelections(false);
                } else if (anchorSet_) {
                    const int cmp = ds->CompareBookmarks(ds->Bookmark(), anchor_);
                    const bool towardAnchor = (step > 0 && cmp < 0) || (step < 0 && cmp > 0);
                    if (towardAnchor)
                        SetCurrenctRowSelected(false);
                    else
                        markNext = true;
                } else {
                    anchorSet_ = true;
                    anchor_ = ds->Bookmark();
                    SetCurrenctRowSelected(true);
                    markNext = true;
                }
            }
            if (ds->MoveBy(step) == 0)
                break;
            if (markNext)
                SetCurrenctRowSelected(true);
        }
    } catch (...) {
        EndUpdate();
        notifySelection();
        throw;
    }
    EndUpdate();
    notifySelection();
}

IPtr<IBookmarkList> TfxDBGrid::GetBookmarkListIntf() { return make_intf<TDBGridBookmarkList, IBookmarkList>(this); }

void TfxDBGrid::Scroll(int distance)
{
    HideSearchEdit();
    TDBGrid::Scroll(distance);
}

// ---- keys -----------------------------------------------------------------------------------------------------------
void TfxDBGrid::deleteRecords()
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->CanModify() || ds->IsEmpty() || !AllowDelete())
        return;
    const bool many = SelectedRows()->Count() >= 2;
    if (Options().Contains(dgConfirmDelete) &&
        !ReqDlg(many ? QStringLiteral("Удалить отмеченные записи?") : QStringLiteral("Удалить запись?"), true))
        return;
    if (SelectedRows()->Count() > 0) {
        SelectedRows()->Refresh();
        SelectedRows()->Delete();
        notifySelection();
    } else {
        ds->Delete();
    }
}

bool TfxDBGrid::KeyDown(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    const int key = e->key();
    if (editOptions_.Contains(dgEnterAsTab) && (key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl && !alt &&
        (enterResent_ || !ColumnCanEdit(GetSelectedColumn()))) {
        enterResent_ = false;
        QKeyEvent tab(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab, m & Qt::ShiftModifier);
        return KeyDown(&tab);
    }
    if (alt && key == Qt::Key_Down && EditorMode()) {
        TColumn* c = GetSelectedColumn();
        if (c && c->ButtonStyle() == cbsEllipsis) {
            EditButtonClick();
            return true;
        }
    }
    TDataSet* ds = GetDataSet();
    if (!DataLink()->Active() || !ds)
        return TDBGrid::KeyDown(e);
    const bool extend = multiSelect_ && shift;
    const int page = qMax(1, VisibleDataRowCount());
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (extend) {
            DoSelection(true, key == Qt::Key_PageDown ? page : -page);
            return true;
        }
        ClearSelections(true);
        if (ctrl) {
            DataLink()->UpdateRecord();
            key == Qt::Key_PageDown ? ds->Last() : ds->First();
            return true;
        }
        return TDBGrid::KeyDown(e);
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl && extend) {
            DoSelection(true, key == Qt::Key_End ? kMaxDistance : -kMaxDistance);
            return true;
        }
        if (ctrl) {
            ClearSelections(true);
            return TDBGrid::KeyDown(e);
        }
        if (key == Qt::Key_Home && dataFixedCols_ > 0 && FieldCount() > 1 && !Options().Contains(dgRowSelect)) {
            SetCol(CalcLeftColumn());
            return true;
        }
        if (FieldCount() == 1 || Options().Contains(dgRowSelect))
            ClearSelections(true);
        return TDBGrid::KeyDown(e);
    case Qt::Key_Left:
        if (ctrl) {
            SetCol(qMax(LeftCol(), CalcLeftColumn()));
            return true;
        }
        if (dataFixedCols_ > 0 && !Options().Contains(dgRowSelect) && Col() <= CalcLeftColumn())
            return true;
        if (Options().Contains(dgRowSelect))
            ClearSelections(true);
        return TDBGrid::KeyDown(e);
    case Qt::Key_Right:
        if (Options().Contains(dgRowSelect))
            ClearSelections(true);
        return TDBGrid::KeyDown(e);
    case Qt::Key_Delete:
        if (ctrl) {
            deleteRecords();
            return true;
        }
        return TDBGrid::KeyDown(e);
    case Qt::Key_Escape:
        if (extend) {
            UnselectAll();
            return true;
        }
        ClearSelections(true);
        return TDBGrid::KeyDown(e);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (alt)
            return false;
        DataLink()->UpdateRecord();
        DoTab(key == Qt::Key_Tab && !shift, true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            ClearSelections(true);
            return TDBGrid::KeyDown(e);
        }
        key == Qt::Key_Up ? DoPriorRow(extend) : DoNextRow(extend);
        return true;
    case Qt::Key_Insert:
        if (ctrl || shift)
            return false;
        if (ds->CanModify() && AllowInsert()) {
            ClearSelections(true);
            DataLink()->UpdateRecord();
            ds->Insert();
        } else {
            QApplication::beep();
        }
        return true;
    case Qt::Key_Space:
        if (!EditorMode() && multiSelect_ && !ctrl && !alt) {
            ToggleRowSelection();
            return true;
        }
        return TDBGrid::KeyDown(e);
    case Qt::Key_F3:
        if (!EditorMode()) {
            SetSearchMode(!GetSearchMode());
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EditorMode()) {
            DataLink()->UpdateRecord();
            PostOnEnter();
            if (!Options().Contains(dgAlwaysShowEditor))
                HideEditor();
            if (editOptions_.Contains(dgEnterAsTab) && !EditorMode()) {
                UpdateColumnsTabStops();
                enterResent_ = true;
                QKeyEvent again(QEvent::KeyPress, key, m);
                return KeyDown(&again);
            }
            return true;
        }
        if (AllowEditorMode() && Options().Contains(dgEditing)) {
            ShowEditor();
            return true;
        }
        PostOnEnter();
        return true;
    default:
        break;
    }
    return TDBGrid::KeyDown(e);
}

void TfxDBGrid::KeyPress(QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return;
    const QChar ch = text.at(0);
    if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_C) {
        CopyToClipboard();
        return;
    }
    if (ch.unicode() > 32 && !EditorMode() && !(AllowEditorMode() && Options().Contains(dgEditing)) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        SetSearchMode(true);
        if (searchEdit_ && searchEdit_->Showing()) {
            searchEdit_->incremental_ = true;
            searchEdit_->setText(text);
            searchEdit_->changed_ = true;
            searchEdit_->setCursorPosition(1);
            searchEdit_->Search();
        }
    }
}

// ---- mouse ----------------------------------------------------------------------------------------------------------
void TfxDBGrid::mousePressEvent(QMouseEvent* e)
{
    if (focusPolicy() != Qt::NoFocus)
        setFocus();
    QWidget* f = QApplication::focusWidget();
    if (f && f != this && !isAncestorOf(f) && f != searchEdit_)
        return;
    HideSearchEdit();
    const QPoint p = e->position().toPoint();
    int c, r;
    MouseToCell(p.x(), p.y(), c, r);
    const TShiftState shiftState = ShiftStateOf(e->modifiers(), e->buttons());
    const TMouseButton button = e->button() == Qt::RightButton ? mbRight
                                : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    if (!DataLink()->Active() || c < 0 || r < 0) {
        TDBGrid::mousePressEvent(e);
        return;
    }
    if (r < TitleOffset()) {
        if (OnMouseDown.Assigned())
            SafeHandle([&] { OnMouseDown(this, button, shiftState, p.x(), p.y()); });
        if (e->button() == Qt::LeftButton && c >= IndicatorOffset()) {
            pressedCol_ = c;
            pressPoint_ = p;
            titlePressed_ = TitleButtons;
            dragFrom_ = c >= GetFixedOffset() ? c : -1;
            InvalidateCell(c, r);
        }
        return;
    }
    SafeHandle([&] {
        const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
        const bool left = e->button() == Qt::LeftButton;
        const bool onIndicator = c < IndicatorOffset();
        BeginUpdate();
        try {
            DataLink()->UpdateRecord();
            const int wasCol = Col();
            HideEditor();
            const int current = CurrentGridRow();
            if (!multiSelect_) {
                MoveToRow(r);
            } else if (left || shift || ctrl) {
                if (r == current) {
                    if (onIndicator || shift || ctrl)
                        ToggleRowSelection();
                    else if (resetSelection_)
                        SetCurrenctRowSelected(false);
                } else if (onIndicator || ctrl) {
                    if (!prevCtrl_ && ctrl)
                        SetCurrenctRowSelected(true);
                    MoveToRow(r);
                    SetCurrenctRowSelected(!GetCurrentRowSelected());
                } else if (shift) {
                    EndUpdate();
                    DoSelection(true, r - current);
                    BeginUpdate();
                } else {
                    if (resetSelection_)
                        UnselectAll();
                    MoveToRow(r);
                }
                prevCtrl_ = ctrl;
                if (!shift)
                    anchorSet_ = false;
            } else {
                MoveToRow(r);
                if (resetSelection_ && !GetCurrentRowSelected())
                    UnselectAll();
            }
            EndUpdate();
            if (c >= GetFixedOffset())
                SetCol(c);
            if (left && !shift && !ctrl && ((c == wasCol && r == current) || Options().Contains(dgAlwaysShowEditor)) &&
                Options().Contains(dgEditing))
                ShowEditor();
            notifySelection();
        } catch (...) {
            EndUpdate();
            throw;
        }
        InvalidateGrid();
        if (OnMouseDown.Assigned())
            OnMouseDown(this, button, shiftState, p.x(), p.y());
    });
}

void TfxDBGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (pressedCol_ >= 0 && !dragging_ && dragFrom_ >= 0) {
        const QPoint d = p - pressPoint_;
        const bool moved = TitleButtons ? (qAbs(d.x()) > 4 || qAbs(d.y()) > 4) : (qAbs(d.x()) > 2 || qAbs(d.y()) >= 3);
        if (moved) {
            dragging_ = true;
            titlePressed_ = false;
            const TRect cell = CellRect(dragFrom_, 0);
            int w = qMin(cell.Width(), width() - 10 - verticalScrollBar()->width());
            if (IndicatorOffset())
                w -= ColWidths(0) + 2;
            dragImage_ = viewport()->grab(QRect(cell.Left, cell.Top, qMax(1, w), cell.Height()));
            QPainter painter(&dragImage_);
            painter.setPen(ToQColor(clBtnShadow));
            painter.drawRect(dragImage_.rect().adjusted(0, 0, -1, -1));
            if (!dragTimer_) {
                dragTimer_ = new QTimer(this);
                dragTimer_->setInterval(100);
                connect(dragTimer_, &QTimer::timeout, this, [this] { dragScroll(); });
            }
            lastDragPos_ = p;
            dragTimer_->start();
        }
    }
    if (dragging_) {
        dragPos_ = p;
        viewport()->update();
    }
}

void TfxDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    int c, r;
    MouseToCell(p.x(), p.y(), c, r);
    SafeHandle([&] {
        if (dragging_) {
            dragging_ = false;
            if (dragTimer_)
                dragTimer_->stop();
            dragImage_ = QPixmap();
            int target = c;
            if (target < 0 && p.x() > 0)
                target = ColCount() - 1;
            target = qBound(GetFixedOffset(), target, ColCount() - 1);
            if (target != dragFrom_)
                MoveColumn(dragFrom_, target);
            viewport()->update();
        } else if (pressedCol_ >= 0 && titlePressed_ && c == pressedCol_ && r >= 0 && r < TitleOffset()) {
            if (OnTitleButtonClick.Assigned())
                OnTitleButtonClick(this, p.x(), p.y(), c, ColumnOfRaw(c));
        } else if (pressedCol_ >= 0 && r >= 0 && r < TitleOffset() && c == pressedCol_) {
            TitleClick(ColumnOfRaw(c));
        }
        pressedCol_ = -1;
        dragFrom_ = -1;
        titlePressed_ = false;
        InvalidateGrid();
        if (OnMouseUp.Assigned())
            OnMouseUp(this, e->button() == Qt::RightButton ? mbRight : mbLeft, ShiftStateOf(e->modifiers()), p.x(),
                      p.y());
    });
}

// While a title is dragged past the right edge, hidden columns on the right scroll in, one every tick; past the first
// scrollable column moving left, those on the left.
void TfxDBGrid::dragScroll()
{
    if (!dragging_) {
        dragTimer_->stop();
        return;
    }
    const int dx = dragPos_.x() - lastDragPos_.x();
    lastDragPos_ = dragPos_;
    const int lastVisible = LeftCol() + VisibleColCount() - 1;
    if (dragPos_.x() >= viewport()->width() && dx >= 0 && lastVisible < ColCount() - 1)
        SetLeftCol(LeftCol() + 1);
    else if (LeftCol() > GetFixedOffset() && dx <= 0 && dragPos_.x() <= CellRect(LeftCol(), 0).Left)
        SetLeftCol(LeftCol() - 1);
}

void TfxDBGrid::contextMenuEvent(QContextMenuEvent* e)
{
    SafeHandle([this] { DataLink()->UpdateRecord(); });
    TDBGrid::contextMenuEvent(e);
}

void TfxDBGrid::resizeEvent(QResizeEvent* e)
{
    HideSearchEdit();
    TDBGrid::resizeEvent(e);
    if (autoWidth_)
        DoAutoWidth();
    applyFooter();
    TDataSet* ds = GetDataSet();
    if (footer_->Visible() && (!ds || ds->IsEmpty()))
        update();
}

void TfxDBGrid::scrollContentsBy(int dx, int dy)
{
    HideSearchEdit();
    TDBGrid::scrollContentsBy(dx, dy);
    InvalidateFooter();
}

void TfxDBGrid::focusInEvent(QFocusEvent* e)
{
    TDBGrid::focusInEvent(e);
    if (searchEdit_ && searchEdit_->Showing())
        searchEdit_->show();
}

void TfxDBGrid::paintEvent(QPaintEvent* e)
{
    TDBGrid::paintEvent(e);
    QPainter painter(viewport());
    // Row lines carried on from the last column to the right edge.
    if (Options().Contains(dgRowLines) && ColCount() > 0) {
        const TRect last = CellRect(ColCount() - 1, qMax(TopRow(), TitleOffset()));
        if (!last.IsEmpty() && last.Right < viewport()->width()) {
            painter.setPen(ToQColor(clSilver));
            for (int row = TopRow(); row < RowCount(); ++row) {
                const TRect r = CellRect(ColCount() - 1, row);
                if (r.IsEmpty())
                    break;
                painter.drawLine(r.Right, r.Bottom, viewport()->width(), r.Bottom);
            }
            if (TitleOffset()) {
                const TRect t = CellRect(ColCount() - 1, 0);
                painter.fillRect(QRect(t.Right + 1, 0, viewport()->width() - t.Right, t.Height()),
                                 ToQColor(FixedColor()));
                painter.setPen(ToQColor(clBtnShadow));
                painter.drawLine(t.Right + 1, t.Bottom, viewport()->width(), t.Bottom);
            }
        }
    }
    if (dragging_ && !dragImage_.isNull()) {
        const int x = dragPos_.x() - (pressPoint_.x() - CellRect(dragFrom_, 0).Left);
        painter.drawPixmap(x, 15, dragImage_);
    }
}

// ---- drawing --------------------------------------------------------------------------------------------------------
void TfxDBGrid::DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    TCanvas* canvas = Canvas();
    TDataSet* ds = GetDataSet();
    const bool empty = !ds || (ds->IsEmpty() && ds->State() != dsInsert);
    const bool highlight = state.Contains(gdSelected) && (hasFocus() || Options().Contains(dgAlwaysShowSelection)) &&
                           (DrawingCurrentRow() || Options().Contains(dgRowSelect));
    const bool focused = state.Contains(gdFocused) || (highlight && hasFocus());
    canvas->Font = font();
    canvas->FontColor = clWindowText;
    if (!highlight) {
        const bool canEdit = ColumnCanEdit(column);
        if (empty)
            canvas->Brush.Color = AllowInsert() && canEdit ? DrawTheme()->EditorColor(false) : Color();
        else if (autoColor_ && AllowEditing() && canEdit)
            canvas->Brush.Color = DrawTheme()->EditorColor(false);
        else if (SelectColor != clNone && !CellBookmark().isEmpty() &&
                 SelectedRows()->IndexOf(CellBookmark()) >= 0)
            canvas->Brush.Color = SelectColor;
        else if (autoColor_)
            canvas->Brush.Color = clInfoBk;
        else
            canvas->Brush.Color = column->AssignedValues().Contains(cvColor) ? column->Color() : Color();
    } else if (!focused) {
        canvas->Brush.Color = clBtnFace;
    } else {
        canvas->Brush.Color = clHighlight;
        canvas->FontColor = clHighlightText;
    }
    if (empty) {
        canvas->FillRect(rect);
        DrawCellFocusRect(this, rect, state);
        return;
    }
    bool defaultDraw = true;
    if (OnDrawDataCell.Assigned())
        OnDrawDataCell(this, canvas, rect, ds, DataToRawColumn(dataCol), column, state, defaultDraw);
    if (defaultDraw) {
        if (FxDefaultDrawing)
            DefaultDrawColumnCell(rect, dataCol, column, state);
        if (OnDrawColumnCell)
            OnDrawColumnCell(this, rect, dataCol, column, state);
        if (FxDefaultDrawing)
            DrawCellFocusRect(this, rect, state);
    } else {
        DrawCellFocusRect(this, rect, state);
    }
}

void TfxDBGrid::DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->FillRect(rect);
    TField* f = column ? column->Field() : nullptr;
    if (!f)
        return;
    TfxFieldExtraProps* props = nullptr;
    if (GetExtraProps(f, props) && props->DrawMode > 0) {
        const Variant v = CellValue(dataCol);
        const int n = v.IsEmptyOrNull() ? 0 : v.ToInt();
        if (props->DrawMode == 1)
            DBGrid_DrawCheck(canvas, rect, true, n & 1, n & 2, n & 4);
        else
            DBGrid_DrawCheck(canvas, rect, true, n > 0, n == 1, n > 2);
        return;
    }
    const TRect r(rect.Left + 2, rect.Top + 1, rect.Right - 2, rect.Bottom - 1);
    DrawCellText(canvas, r, CellText(dataCol), column->Alignment(), false);
}

void TfxDBGrid::DoDrawTitleCell(TCanvas* canvas, const TRect& rect, int dataCol, TColumn* column, bool& defaultDraw)
{
    if (OnDrawTitleCell.Assigned())
        OnDrawTitleCell(this, canvas, rect, dataCol, column, defaultDraw);
}

void TfxDBGrid::DrawTitleCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->Font = TitleFont();
    canvas->Brush.Color = FixedColor();
    canvas->FillRect(rect);
    const bool pressed = titlePressed_ && pressedCol_ == dataCol;
    TRect r = rect;
    if (pressed)
        r = TRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
    bool defaultDraw = true;
    DoDrawTitleCell(canvas, r, dataCol, column, defaultDraw);
    if (defaultDraw)
        DrawCellText(canvas, TRect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1), column->Title()->Caption(),
                     column->Title()->Alignment(), false);
    DrawTheme()->DrawCellBorder(canvas, rect, pressed);
}

// ---- footer ---------------------------------------------------------------------------------------------------------
int TfxDBGrid::GetFooterHeight() const
{
    return footer_->Visible() ? footer_->RowCount() * (DefaultRowHeight() + 1) + 1 : 0;
}

void TfxDBGrid::applyFooter()
{
    const int h = GetFooterHeight();
    QMargins margins = TfxGridLook::Margins();
    margins.setBottom(margins.bottom() + h);
    setViewportMargins(margins);
    if (!h) {
        if (footerArea_)
            footerArea_->hide();
        return;
    }
    if (!footerArea_)
        footerArea_ = new FooterArea(this, [this](QPainter& p) {
            TCanvas canvas(&p);
            canvas.Font = font();
            const int rowH = (GetFooterHeight() - 1) / footer_->RowCount();
            TDataSet* ds = GetDataSet();
            const bool cells = DataLink()->Active() && OnDrawFooterCell.Assigned();
            p.fillRect(footerArea_->rect(), ToQColor(FixedColor()));
            for (int row = 0; row < footer_->RowCount(); ++row) {
                const int top = row * rowH + 1;
                p.setPen(ToQColor(clBtnShadow));
                p.drawLine(0, top - 1, footerArea_->width(), top - 1);
                const TRect rowRect(0, top, footerArea_->width(), top + rowH - 1);
                if (cells) {
                    for (int c = IndicatorOffset(); c < ColCount(); ++c) {
                        const TRect cell = CellRect(c, TopRow());
                        if (cell.IsEmpty() && c >= FixedCols())
                            continue;
                        const int left = cell.IsEmpty() ? 0 : cell.Left;
                        const TRect fr(left, top, left + ColWidths(c), top + rowH - 1);
                        canvas.Brush.Color = FixedColor();
                        canvas.FillRect(fr);
                        bool accept = false;
                        try {
                            OnDrawFooterCell(this, &canvas, fr, ds, row, c, ColumnOfRaw(c), accept);
                        } catch (...) {
                            // A failing total leaves its cell plain; the rest of the footer is still painted.
                        }
                        if (Options().Contains(dgColLines)) {
                            p.setPen(ToQColor(accept ? clBtnShadow : clSilver));
                            p.drawLine(fr.Right, top, fr.Right, top + rowH - 1);
                        }
                    }
                }
                if (OnDrawFooter.Assigned()) {
                    try {
                        OnDrawFooter(this, &canvas, rowRect, ds, row);
                    } catch (...) {
                    }
                }
            }
            p.setPen(ToQColor(clBtnShadow));
            p.drawLine(0, footerArea_->height() - 1, footerArea_->width(), footerArea_->height() - 1);
        });
    const QRect vp = viewport()->geometry();
    footerArea_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
    footerArea_->show();
    footerArea_->update();
}

void TfxDBGrid::InvalidateFooter()
{
    if (footer_->Visible() && footerArea_)
        footerArea_->update();
}

void TfxDBGrid::DoDrawFooter() { InvalidateFooter(); }

// ---- search ---------------------------------------------------------------------------------------------------------
bool TfxDBGrid::GetSearchMode() const { return searchEdit_ && searchEdit_->Showing(); }

void TfxDBGrid::SetSearchMode(bool on)
{
    if (on == GetSearchMode())
        return;
    if (on)
        ShowSearchEdit();
    else
        HideSearchEdit();
}

TfxDBGridSearchEdit* TfxDBGrid::GetSearchEdit()
{
    if (!searchEdit_)
        searchEdit_ = new TfxDBGridSearchEdit(this);
    return searchEdit_;
}

void TfxDBGrid::ShowSearchEdit()
{
    if (!DataLink()->Active() || !Options().Contains(dgTitles))
        return;
    TfxDBGridSearchEdit* edit = GetSearchEdit();
    if (!edit->showing_) {
        TColumn* column = GetSelectedColumn();
        if (!column)
            return;
        edit->column_ = column;
        const TRect r = CellRect(Col(), 0);
        edit->setGeometry(r.ToQRect());
        edit->setFont(TitleFont());
        edit->clear();
        edit->changed_ = true;
        edit->incremental_ = false;
    }
    edit->showing_ = true;
    edit->show();
    edit->raise();
    viewport()->update();
    if (hasFocus())
        edit->setFocus();
}

void TfxDBGrid::HideSearchEdit()
{
    if (!searchEdit_ || !searchEdit_->showing_)
        return;
    const bool hadFocus = searchEdit_->hasFocus();
    viewport()->update();
    searchEdit_->hide();
    searchEdit_->showing_ = false;
    if (hadFocus)
        setFocus();
}

bool TfxDBGrid::LocateText(TColumn* column, const QString& text, bool contains, bool findNext)
{
    TDataSet* ds = GetDataSet();
    TField* f = column ? column->Field() : nullptr;
    if (!DataLink()->Active() || !ds || !f)
        return false;
    const QString wanted = text.toUpper();
    TDataSetNotifyEvent calc;
    if (!f->Calculated()) {
        calc = ds->OnCalcFields;
        ds->OnCalcFields = TDataSetNotifyEvent();
    }
    int found = -1;
    try {
        const int start = findNext ? ds->RecNo() : 0;  // RecNo is 1-based: the row after the current one
        for (int row = qMax(0, start);; ++row) {
            bool match = false;
            if (!ds->ReadRow(row, [&] {
                    const QString shown = f->DisplayText().toUpper();
                    match = contains ? shown.contains(wanted) : shown.startsWith(wanted);
                }))
                break;
            if (match) {
                found = row;
                break;
            }
        }
    } catch (...) {
        if (!f->Calculated())
            ds->OnCalcFields = calc;
        throw;
    }
    if (!f->Calculated())
        ds->OnCalcFields = calc;
    if (found < 0)
        return false;
    DataLink()->UpdateRecord();
    ds->SetRecNo(found + 1);
    return true;
}

void TfxDBGrid::DoCellEditShow(TColumn* column, TfxDBGridInplaceEdit* editor)
{
    if (OnCellEditShow.Assigned())
        OnCellEditShow(this, GetDataSet(), Col(), column, editor);
}

void TfxDBGrid::DoCellUpdateData(TField* field)
{
    if (OnCellUpdateData.Assigned())
        OnCellUpdateData(this, GetDataSet(), field);
}

// ---- ID lists -------------------------------------------------------------------------------------------------------
bool DBGrid_LoadIDs(TfxDBGrid* grid, const QString& fieldName, IPtr<IfxIDList>& ids, bool currentWhenNone)
{
    ids = GetIDListIntf();
    TDataSet* ds = grid->GetDataSet();
    if (!grid->DataSource() || !ds || !ds->Active() || ds->IsEmpty())
        return false;
    TBookmarkList* rows = grid->SelectedRows();
    if (rows->Count() > 0) {
        const TBookmark back = Data_LockCtrls(ds);
        try {
            TField* f = ds->FieldByName(fieldName);
            for (int i = 0; i < rows->Count(); ++i)
                if (ds->BookmarkValid(rows->Items(i))) {
                    ds->GotoBookmark(rows->Items(i));
                    ids->Add(f->Value().ToInt());
                }
        } catch (...) {
            Data_UnLockCtrls(ds, back);
            throw;
        }
        Data_UnLockCtrls(ds, back);
    } else if (currentWhenNone) {
        ids->Add(ds->FieldByName(fieldName)->Value().ToInt());
    }
    return ids->get_Count() > 0;
}

bool DBGrid_LoadIDs(TfxDBGrid* grid, IPtr<IfxIDList>& ids, bool currentWhenNone)
{
    return DBGrid_LoadIDs(grid, QStringLiteral("ID"), ids, currentWhenNone);
}

bool DBGrid_SelectIDs(TfxDBGrid* grid, const QString& fieldName, IfxIDList* ids)
{
    TDataSet* ds = grid->GetDataSet();
    if (!ds || !ids)
        return false;
    return WithControlsDisabled(ds, [&] {
        bool any = false;
        for (int i = 0; i < ids->get_Count(); ++i)
            if (ds->Locate(fieldName, ids->get_ID(i))) {
                grid->SetCurrenctRowSelected(true);
                any = true;
            }
        return any;
    });
}

bool DBGrid_SelectIDs(TfxDBGrid* grid, IfxIDList* ids) { return DBGrid_SelectIDs(grid, QStringLiteral("ID"), ids); }

void DBGrid_UnSelectIDs(TfxDBGrid* grid, const QString& fieldName, IfxIDList* ids)
{
    TDataSet* ds = grid->GetDataSet();
    TBookmarkList* rows = grid->SelectedRows();
    if (!ds || !ids || rows->Count() == 0)
        return;
    const TBookmark back = Data_LockCtrls(ds);
    try {
        TField* f = ds->FieldByName(fieldName);
        for (int i = rows->Count() - 1; i >= 0; --i) {
            const TBookmark b = rows->Items(i);
            if (!ds->BookmarkValid(b))
                continue;
            ds->GotoBookmark(b);
            if (ids->IndexOf(f->Value().ToInt()) >= 0)
                rows->Remove(b);
        }
    } catch (...) {
        Data_UnLockCtrls(ds, back);
        throw;
    }
    Data_UnLockCtrls(ds, back);
    grid->InvalidateGrid();
}

void DBGrid_UnSelectIDs(TfxDBGrid* grid, IfxIDList* ids) { DBGrid_UnSelectIDs(grid, QStringLiteral("ID"), ids); }

void DBGrid_SetOption(TfxDBGrid* grid, TDBGridOption option, bool on)
{
    TDBGridOptions o = grid->Options();
    if (o.Contains(option) == on)
        return;
    on ? o.Include(option) : o.Exclude(option);
    grid->SetOptions(o);
}

// ---- error link -----------------------------------------------------------------------------------------------------
TELGrid::TELGrid(TfxDBGrid* grid) : TELCtrl(grid), grid_(grid)
{
    TDataSet* ds = grid->GetDataSet();
    if (ds && ds->Active() && !ds->IsEmpty())
        bookmark_ = ds->Bookmark();
}

bool TELGrid::Click()
{
    if (!TELCtrl::Click() || !grid_)
        return false;
    TDataSet* ds = grid_->GetDataSet();
    if (ds && !bookmark_.isEmpty() && ds->BookmarkValid(bookmark_))
        ds->GotoBookmark(bookmark_);
    return true;
}

IPtr<IfxErrLink> ELGrid(TfxDBGrid* grid) { return make_intf<TELGrid, IfxErrLink>(grid); }

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBGrid>();
    return true;
}();
}  // namespace
