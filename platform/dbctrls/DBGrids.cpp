#include "DBGrids.h"
#include "Controls.h"
#include "Menus.h"
#include "Forms.h"
#include "Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {
TGridOptions gridOptionsOf(TDBGridOptions o)
{
    TGridOptions g{goFixedVertLine, goFixedHorzLine, goThumbTracking};
    if (o.Contains(dgEditing))
        g.Include(goEditing);
    if (o.Contains(dgAlwaysShowEditor))
        g.Include(goAlwaysShowEditor);
    if (o.Contains(dgColLines))
        g.Include(goVertLine);
    if (o.Contains(dgRowLines))
        g.Include(goHorzLine);
    if (o.Contains(dgTabs))
        g.Include(goTabs);
    if (o.Contains(dgRowSelect))
        g.Include(goRowSelect);
    if (o.Contains(dgColumnResize))
        g.Include(goColSizing);
    return g;
}

int textFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    default: return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    }
}
}  // namespace

// ---- column title ---------------------------------------------------------------------------------------------------
TColumnTitle::TColumnTitle(TColumn* column) : QObject(column), column_(column) {}

QString TColumnTitle::Caption() const
{
    if (column_->assigned_.Contains(cvTitleCaption))
        return caption_;
    if (TField* f = column_->Field())
        return f->DisplayLabel();
    return column_->FieldName();
}

void TColumnTitle::SetCaption(const QString& value)
{
    caption_ = value;
    column_->assigned_.Include(cvTitleCaption);
    column_->Changed();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    alignment_ = value;
    column_->assigned_.Include(cvTitleAlignment);
    column_->Changed();
}

// ---- column ---------------------------------------------------------------------------------------------------------
TColumn::TColumn(TCollection* collection) : TCollectionItem(collection), title_(new TColumnTitle(this)) {}

TColumn::~TColumn() = default;

TDBGridColumns* TColumn::Columns() const { return static_cast<TDBGridColumns*>(Collection()); }

TCustomDBGrid* TColumn::Grid() const { return Columns() ? Columns()->Grid() : nullptr; }

void TColumn::SetFieldName(const QString& value)
{
    if (fieldName_ == value)
        return;
    fieldName_ = value;
    Changed();
}

TField* TColumn::Field() const
{
    TCustomDBGrid* grid = Grid();
    TDataSet* ds = grid ? grid->DataLink()->DataSet() : nullptr;
    if (!ds || fieldName_.isEmpty() || !grid->DataLink()->Active())
        return nullptr;
    return ds->FindField(fieldName_);
}

int TColumn::Width() const
{
    if (assigned_.Contains(cvWidth))
        return width_;
    TField* f = Field();
    if (!f)
        return 64;
    TCustomDBGrid* grid = Grid();
    const QFontMetrics fm(grid ? grid->font() : QApplication::font());
    const int chars = qMax(f->DisplayWidth(), f->DisplayLabel().size());
    return qMin(qMax(20, chars * fm.averageCharWidth() + 4), 400);
}

void TColumn::SetWidth(int value)
{
    width_ = qMax(0, value);
    assigned_.Include(cvWidth);
    Changed();
}

void TColumn::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    visible_ = value;
    Changed();
}

bool TColumn::ReadOnly() const
{
    if (readOnly_)
        return true;
    TCustomDBGrid* grid = Grid();
    if (grid && grid->ReadOnly())
        return true;
    TField* f = Field();
    return f && f->ReadOnly;
}

void TColumn::SetReadOnly(bool value)
{
    readOnly_ = value;
    if (value)
        assigned_.Include(cvReadOnly);
    else
        assigned_.Exclude(cvReadOnly);
    Changed();
}

TAlignment TColumn::Alignment() const
{
    if (assigned_.Contains(cvAlignment))
        return alignment_;
    TField* f = Field();
    return f ? f->Alignment : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    alignment_ = value;
    assigned_.Include(cvAlignment);
    Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle value)
{
    buttonStyle_ = value;
    Changed();
}

void TColumn::SetColor(TColor value)
{
    color_ = value;
    assigned_.Include(cvColor);
    Changed();
}

void TColumn::RestoreDefaults()
{
    assigned_ = TColumnValues();
    readOnly_ = false;
    Changed();
}

bool TColumn::Showing() const { return visible_ && Width() > 0; }

void TColumn::Changed()
{
    if (Columns())
        Columns()->Update(this);
}

// ---- columns --------------------------------------------------------------------------------------------------------
TDBGridColumns::TDBGridColumns(TCustomDBGrid* grid)
    : TCollection(grid, [](TCollection* c) -> TCollectionItem* { return new TColumn(c); }), grid_(grid)
{
}

void TDBGridColumns::SetState(TDBGridColumnsState value)
{
    if (state_ == value)
        return;
    state_ = value;
    if (value == csDefault)
        RebuildColumns();
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetStored(value == csCustomized);
}

void TDBGridColumns::RebuildColumns()
{
    BeginUpdate();
    Clear();
    TDataSet* ds = grid_->DataLink()->DataSet();
    if (ds && grid_->DataLink()->Active())
        for (TField* f : ds->Fields())
            if (f->Visible) {
                TColumn* c = Add();
                c->fieldName_ = f->FieldName;
                c->stored_ = false;
            }
    EndUpdate();
}

void TDBGridColumns::RestoreDefaults()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->RestoreDefaults();
    EndUpdate();
}

void TDBGridColumns::Update(TCollectionItem*)
{
    if (IsLoading(grid_))
        state_ = csCustomized;  // columns read from a resource are the grid's own
    grid_->ColumnsChanged();
}

// ---- data link ------------------------------------------------------------------------------------------------------
TGridDataLink::~TGridDataLink() = default;

void TGridDataLink::Reset()
{
    if (modified_)
        RecordChanged(nullptr);
    else
        grid_->InvalidateRow(grid_->CurrentGridRow());
}

void TGridDataLink::ActiveChanged() { grid_->LinkActive(Active()); }
void TGridDataLink::DataSetChanged() { grid_->DataChanged(); }
void TGridDataLink::DataSetScrolled(int distance) { grid_->Scroll(distance); }
void TGridDataLink::EditingChanged() { grid_->EditingChanged(); }
void TGridDataLink::LayoutChanged() { grid_->LayoutChanged(); }

void TGridDataLink::RecordChanged(TField* field)
{
    grid_->RecordChanged(field);
    modified_ = false;
}

void TGridDataLink::UpdateData()
{
    if (modified_)
        grid_->UpdateData();
    modified_ = false;
}

void TGridDataLink::FocusControl(TField* field)
{
    for (int i = 0; i < grid_->FieldCount(); ++i)
        if (grid_->Fields(i) == field) {
            grid_->SetSelectedIndex(i);
            grid_->setFocus();
            return;
        }
}

// ---- selected rows --------------------------------------------------------------------------------------------------
int TBookmarkList::Compare(const TBookmark& a, const TBookmark& b) const
{
    TDataSet* ds = grid_->DataLink()->DataSet();
    return ds ? ds->CompareBookmarks(a, b) : (a < b ? -1 : (b < a ? 1 : 0));
}

bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    auto it = std::lower_bound(items_.begin(), items_.end(), bookmark,
                               [this](const TBookmark& a, const TBookmark& b) { return Compare(a, b) < 0; });
    index = int(it - items_.begin());
    return it != items_.end() && Compare(*it, bookmark) == 0;
}

int TBookmarkList::IndexOf(const TBookmark& bookmark) const
{
    int index;
    return Find(bookmark, index) ? index : -1;
}

void TBookmarkList::Insert(const TBookmark& bookmark)
{
    int index;
    if (!bookmark.isEmpty() && !Find(bookmark, index))
        items_.insert(items_.begin() + index, bookmark);
}

void TBookmarkList::Remove(const TBookmark& bookmark)
{
    int index;
    if (Find(bookmark, index))
        items_.erase(items_.begin() + index);
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* ds = grid_->DataLink()->DataSet();
    if (!ds || !grid_->DataLink()->Active() || ds->IsEmpty())
        return false;
    return IndexOf(ds->Bookmark()) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    TDataSet* ds = grid_->DataLink()->DataSet();
    if (!ds || !grid_->DataLink()->Active() || ds->IsEmpty())
        return;
    const TBookmark current = ds->Bookmark();
    if (value)
        Insert(current);
    else
        Remove(current);
    grid_->InvalidateRow(grid_->CurrentGridRow());
}

void TBookmarkList::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    grid_->InvalidateGrid();
}

void TBookmarkList::Delete()
{
    TDataSet* ds = grid_->DataLink()->DataSet();
    if (!ds)
        return;
    WithControlsDisabled(ds, [&] {
        for (size_t i = items_.size(); i-- > 0;) {
            if (ds->BookmarkValid(items_[i])) {
                ds->GotoBookmark(items_[i]);
                ds->Delete();
            }
            items_.erase(items_.begin() + qsizetype(i));
        }
    });
    grid_->InvalidateGrid();
}

bool TBookmarkList::Refresh()
{
    TDataSet* ds = grid_->DataLink()->DataSet();
    const size_t before = items_.size();
    if (ds)
        std::erase_if(items_, [ds](const TBookmark& b) { return !ds->BookmarkValid(b); });
    if (items_.size() != before)
        grid_->InvalidateGrid();
    return items_.size() != before;
}

// ---- lookup popup list ----------------------------------------------------------------------------------------------
TPopupDataList::TPopupDataList(QWidget* parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::NoFocus);
}

TPopupDataList::~TPopupDataList() = default;

void TPopupDataList::Clear()
{
    clear();
    keys_.clear();
}

void TPopupDataList::Fill()
{
    Clear();
    TDataSet* ds = listSource_ ? listSource_->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    TField* list = ds->FindField(ListField);
    if (!list)
        return;
    for (int row = 0;; ++row) {
        QString text;
        Variant key;
        if (!ds->ReadRow(row, [&] {
                text = list->DisplayText();
                key = ds->FieldValues(KeyField);
            }))
            break;
        addItem(text);
        keys_.push_back(key);
    }
}

Variant TPopupDataList::KeyValue() const
{
    const int row = currentRow();
    return row >= 0 && row < int(keys_.size()) ? keys_[size_t(row)] : Variant(Null);
}

void TPopupDataList::SetKeyValue(const Variant& value)
{
    for (size_t i = 0; i < keys_.size(); ++i)
        if (!keys_[i].IsEmptyOrNull() && !value.IsEmptyOrNull() && CompareValues(keys_[i], value) == 0) {
            setCurrentRow(int(i));
            return;
        }
    setCurrentRow(-1);
}

// ---- the grid -------------------------------------------------------------------------------------------------------
TCustomDBGrid::TCustomDBGrid(QObject* AOwner)
    : TCustomGrid(AOwner), dataLink_(new TGridDataLink(this)), columns_(new TDBGridColumns(this)),
      selectedRows_(std::make_unique<TBookmarkList>(this))
{
    InitComponent(this, AOwner);
    titleFont_ = font();
    options_ = TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                              dgConfirmDelete, dgCancelOnExit};
    TCustomGrid::SetOptions(gridOptionsOf(options_));
    SetDefaultRowHeight(QFontMetrics(font()).height() + 4);
    rebuildLayout();
}

TCustomDBGrid::~TCustomDBGrid()
{
    destroying_ = true;
    delete dataLink_;
    dataLink_ = nullptr;
}

void TCustomDBGrid::BeforeDestruction()
{
    destroying_ = true;
    dataLink_->SetDataSource(nullptr);
}

void TCustomDBGrid::SetDataLink(TGridDataLink* link)
{
    TDataSource* source = dataLink_->DataSource();
    dataLink_->SetDataSource(nullptr);
    delete dataLink_;
    dataLink_ = link;
    dataLink_->SetDataSource(source);
}

void TCustomDBGrid::SetDataSource(TDataSource* source)
{
    if (source == DataSource())
        return;
    selectedRows_->Clear();
    dataLink_->SetDataSource(source);
    LinkActive(dataLink_->Active());
}

void TCustomDBGrid::SetOptions(TDBGridOptions value)
{
    if (value.Bits == options_.Bits)
        return;
    const bool layout = value.Contains(dgTitles) != options_.Contains(dgTitles) ||
                        value.Contains(dgIndicator) != options_.Contains(dgIndicator);
    if (!value.Contains(dgMultiSelect) && options_.Contains(dgMultiSelect))
        selectedRows_->Clear();
    options_ = value;
    TCustomGrid::SetOptions(gridOptionsOf(value));
    if (layout)
        rebuildLayout();
    InvalidateGrid();
}

void TCustomDBGrid::SetReadOnly(bool value)
{
    readOnly_ = value;
    if (value)
        HideEditor();
    InvalidateGrid();
}

void TCustomDBGrid::SetTitleFont(const QFont& value)
{
    titleFont_ = value;
    InvalidateGrid();
}

TField* TCustomDBGrid::Fields(int index) const
{
    return ValidFieldIndex(index) ? visibleColumns_[size_t(index)]->Field() : nullptr;
}

TColumn* TCustomDBGrid::ColumnOfRaw(int rawCol) const
{
    const int i = RawToDataColumn(rawCol);
    return ValidFieldIndex(i) ? visibleColumns_[size_t(i)] : nullptr;
}

int TCustomDBGrid::SelectedIndex() const { return RawToDataColumn(Col()); }

void TCustomDBGrid::SetSelectedIndex(int value)
{
    if (ValidFieldIndex(value))
        SetCol(DataToRawColumn(value));
}

TField* TCustomDBGrid::SelectedField() const { return Fields(SelectedIndex()); }

int TCustomDBGrid::RecordOfRow(int row) const
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active() || row < TitleOffset())
        return -1;
    const int r = row - TitleOffset();
    return r < RowCount() - TitleOffset() ? r : -1;
}

int TCustomDBGrid::CurrentGridRow() const
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active() || (ds->IsEmpty() && ds->State() != dsInsert))
        return TitleOffset();
    return TitleOffset() + qMax(0, ds->RecNo() - 1);
}

void TCustomDBGrid::EndUpdate()
{
    if (updateLock_ > 0 && --updateLock_ == 0)
        DataChanged();
}

void TCustomDBGrid::EndLayout()
{
    if (layoutLock_ > 0 && --layoutLock_ == 0)
        rebuildLayout();
}

void TCustomDBGrid::InvalidateRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    cachedRecord_ = -2;
    const TRect r = CellRect(0, row);
    if (!r.IsEmpty())
        viewport()->update(QRect(0, r.Top, viewport()->width(), r.Height() + GridLineWidth()));
}

void TCustomDBGrid::UpdateRowCount()
{
    TDataSet* ds = dataLink_->DataSet();
    int rows = 1;
    if (ds && dataLink_->Active()) {
        rows = ds->RecordCount();
        if (ds->State() == dsInsert)
            ++rows;  // the record being inserted has its own row until it is posted or cancelled
        rows = qMax(1, rows);
    }
    SetRowCount(TitleOffset() + rows);
    SetFixedRows(TitleOffset());
}

void TCustomDBGrid::rebuildLayout()
{
    if (destroying_ || layoutLock_ > 0)
        return;
    cachedRecord_ = -2;
    if (columns_->State() == csDefault) {
        ++layoutLock_;  // the rebuilt columns report their change; this rebuild takes it in
        columns_->RebuildColumns();
        --layoutLock_;
    }
    visibleColumns_.clear();
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->Visible())
            visibleColumns_.push_back(columns_->Items(i));
    const int ind = IndicatorOffset();
    SetColCount(ind + qMax(1, FieldCount()));
    SetFixedCols(ind);
    if (ind)
        SetColWidths(0, 11);
    UpdateRowCount();
    SetColumnAttributes();
    syncCurrent();
    InvalidateGrid();
}

void TCustomDBGrid::SetColumnAttributes()
{
    for (int i = 0; i < FieldCount(); ++i)
        SetColWidths(DataToRawColumn(i), visibleColumns_[size_t(i)]->Width());
}

void TCustomDBGrid::ColumnsChanged()
{
    if (columns_->UpdateCount() == 0)
        rebuildLayout();
}

void TCustomDBGrid::syncCurrent()
{
    if (updateLock_ > 0 || destroying_ || selfMoving_)
        return;
    const int row = CurrentGridRow();
    if (row != Row() && row < RowCount()) {
        selfMoving_ = true;
        FocusCell(Col(), row);
        selfMoving_ = false;
    }
}

void TCustomDBGrid::LinkActive(bool value)
{
    if (destroying_)
        return;
    if (!value) {
        HideEditor();
        selectedRows_->Clear();
    }
    rebuildLayout();
}

void TCustomDBGrid::DataChanged()
{
    if (updateLock_ > 0 || destroying_)
        return;
    cachedRecord_ = -2;
    UpdateRowCount();
    syncCurrent();
    if (EditorMode() && !dataLink_->Modified())
        UpdateEditor();
    InvalidateGrid();
}

void TCustomDBGrid::Scroll(int)
{
    if (updateLock_ > 0 || destroying_)
        return;
    syncCurrent();
    InvalidateGrid();
}

void TCustomDBGrid::RecordChanged(TField* field)
{
    if (destroying_)
        return;
    InvalidateRow(CurrentGridRow());
    if (settingText_)
        return;
    if (EditorMode() && InplaceEditor() && (!field || field == SelectedField())) {
        editModified_ = false;
        InplaceEditor()->UpdateContents();
    }
}

void TCustomDBGrid::EditingChanged()
{
    if (destroying_)
        return;
    UpdateRowCount();
    syncCurrent();
    InvalidateRow(CurrentGridRow());
    if (dataLink_->DataSet() && dataLink_->DataSet()->State() == dsBrowse)
        editModified_ = false;
}

void TCustomDBGrid::LayoutChanged() { rebuildLayout(); }

void TCustomDBGrid::UpdateData()
{
    TField* f = SelectedField();
    if (!f || !editModified_)
        return;
    f->SetText(editText_);
    editModified_ = false;
}

QString TCustomDBGrid::GetEditText(int ACol, int)
{
    TColumn* c = ColumnOfRaw(ACol);
    TField* f = c ? c->Field() : nullptr;
    editText_ = f ? f->Text() : QString();
    editModified_ = false;
    return editText_;
}

void TCustomDBGrid::SetEditText(int, int, const QString& value)
{
    if (!editModified_) {
        // Entering edit notifies a record change; the typed text must survive it.
        settingText_ = true;
        try {
            editModified_ = CanEditModify();
        } catch (...) {
            settingText_ = false;
            throw;
        }
        settingText_ = false;
    }
    editText_ = value;
    if (editModified_)
        dataLink_->Modified(true);
}

bool TCustomDBGrid::CanEditModify()
{
    if (readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly)
        return false;
    TColumn* c = ColumnOfRaw(Col());
    TField* f = c ? c->Field() : nullptr;
    if (!c || c->ReadOnly() || !f || !f->CanModify())
        return false;
    return dataLink_->Edit();
}

bool TCustomDBGrid::CanEditShow()
{
    if (!options_.Contains(dgEditing) || options_.Contains(dgRowSelect) || readOnly_ || !dataLink_->Active())
        return false;
    TColumn* c = ColumnOfRaw(Col());
    return c && c->Field() && !c->ReadOnly() && Row() >= TitleOffset();
}

TInplaceEdit* TCustomDBGrid::CreateEditor()
{
    TInplaceEdit* editor = CreateDBEditor();
    editor->installEventFilter(this);
    return editor;
}

namespace {
// The plain grid's editor: the column's button style and pick list.
class TDBGridInplaceEdit : public TInplaceEditList {
public:
    explicit TDBGridInplaceEdit(TCustomDBGrid* grid) : TInplaceEditList(grid), grid_(grid) {}
    void UpdateContents() override
    {
        SetEditStyle(grid_->GetEditStyle(grid_->Col(), grid_->Row()));
        TInplaceEditList::UpdateContents();
    }

protected:
    void DoEditButtonClick() override { grid_->EditButtonClick(); }
    void DoGetPickListItems() override
    {
        PickList()->clear();
        if (TColumn* c = grid_->ColumnOfRaw(grid_->Col())) {
            PickList()->addItems(c->PickList());
            DropDownRows = c->DropDownRows();
        }
    }

private:
    TCustomDBGrid* grid_;
};
}  // namespace

TInplaceEdit* TCustomDBGrid::CreateDBEditor() { return new TDBGridInplaceEdit(this); }

bool TCustomDBGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != InplaceEditor() || e->type() != QEvent::KeyPress)
        return TCustomGrid::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    auto* edit = InplaceEditor();
    if (k->modifiers() & Qt::AltModifier)
        return false;  // Alt+Up and Alt+Down open and close the editor's list
    bool leaves = false;
    switch (k->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        leaves = true;
        break;
    case Qt::Key_Left:
        leaves = !edit->hasSelectedText() && edit->cursorPosition() == 0;
        break;
    case Qt::Key_Right:
        leaves = !edit->hasSelectedText() && edit->cursorPosition() == edit->text().size();
        break;
    default:
        break;
    }
    if (!leaves)
        return false;
    auto* list = qobject_cast<TInplaceEditList*>(edit);
    if (list && list->ListVisible())
        return false;  // the open list takes its own keys
    bool handled = true;  // a key whose handling failed has been dealt with (the error was shown)
    SafeHandle([&] { handled = KeyDown(k); });
    return handled;
}

TEditStyle TCustomDBGrid::GetEditStyle(int ACol, int)
{
    TColumn* c = ColumnOfRaw(ACol);
    if (!c)
        return esSimple;
    if (c->ButtonStyle() == cbsEllipsis)
        return esEllipsis;
    if (c->ButtonStyle() == cbsAuto && !c->PickList().isEmpty())
        return esPickList;
    return esSimple;
}

void TCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TCustomDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TCustomDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TCustomDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    const int from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
    if (!ValidFieldIndex(from) || !ValidFieldIndex(to))
        return;
    columns_->state_ = csCustomized;
    TColumn* moving = visibleColumns_[size_t(from)];
    moving->SetIndex(visibleColumns_[size_t(to)]->Index());
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomDBGrid::MoveToRow(int row)
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active())
        return;
    const int target = RecordOfRow(row);
    if (target < 0)
        return;
    const int current = CurrentGridRow() - TitleOffset();
    if (target == current)
        return;
    dataLink_->UpdateRecord();
    const int distance = target - current;
    if (qAbs(distance) > 2 * VisibleDataRowCount() && ds->IsSequenced() && ds->State() == dsBrowse)
        ds->SetRecNo(target + 1);
    else
        ds->MoveBy(distance);
}

bool TCustomDBGrid::SelectCell(int ACol, int ARow)
{
    if (selfMoving_)
        return true;
    const int oldCol = Col();
    if (ACol != oldCol && !EditorMode())
        ColExit();
    if (ARow != Row()) {
        selfMoving_ = true;
        try {
            MoveToRow(ARow);
        } catch (...) {
            selfMoving_ = false;
            throw;
        }
        selfMoving_ = false;
        cachedRecord_ = -2;
        UpdateRowCount();
        if (CurrentGridRow() != ARow) {
            // The data set went elsewhere (an append, a refused post): the grid follows the data set.
            selfMoving_ = true;
            FocusCell(ACol, CurrentGridRow());
            selfMoving_ = false;
            return false;
        }
    } else if (ACol != oldCol && dataLink_->Modified()) {
        dataLink_->UpdateRecord();
    }
    if (ACol != oldCol)
        QMetaObject::invokeMethod(this, [this] { ColEnter(); }, Qt::QueuedConnection);
    return true;
}

void TCustomDBGrid::readRowCache(int record)
{
    if (record == cachedRecord_)
        return;
    cachedRecord_ = record;
    cachedTexts_.assign(visibleColumns_.size(), QString());
    cachedValues_.assign(visibleColumns_.size(), Variant(Null));
    const bool wantBookmark = WantRowBookmarks();
    cachedBookmark_.clear();
    std::vector<TField*> fields(visibleColumns_.size());
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = visibleColumns_[i]->Field();
    TDataSet* ds = dataLink_->DataSet();
    auto read = [&] {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i]) {
                cachedTexts_[i] = fields[i]->DisplayText();
                cachedValues_[i] = fields[i]->Value();
            }
        if (wantBookmark)
            cachedBookmark_ = ds->Bookmark();
    };
    try {
        // While a record is inserted it has a row of its own and the rows after it move down by one.
        const int insertRow = ds->State() == dsInsert ? ds->RecNo() - 1 : -1;
        if (record == insertRow || (ds->State() == dsEdit && record == ds->RecNo() - 1))
            read();
        else
            ds->ReadRow(insertRow >= 0 && record > insertRow ? record - 1 : record, read);
    } catch (const Exception&) {
        // A field handler failing while painting shows the cell empty rather than taking the grid down.
    }
}

QString TCustomDBGrid::CellText(int dataCol) const
{
    return dataCol >= 0 && size_t(dataCol) < cachedTexts_.size() ? cachedTexts_[size_t(dataCol)] : QString();
}

Variant TCustomDBGrid::CellValue(int dataCol) const
{
    return dataCol >= 0 && size_t(dataCol) < cachedValues_.size() ? cachedValues_[size_t(dataCol)] : Variant(Null);
}

void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    TCanvas* canvas = Canvas();
    TColumn* column = ColumnOfRaw(ACol);
    if (ARow < TitleOffset()) {
        canvas->Brush.Color = FixedColor();
        canvas->FillRect(rect);
        if (column)
            DrawTitleCell(rect, ACol, column, state);
        return;
    }
    drawingCurrent_ = ARow == CurrentGridRow();
    if (ACol < IndicatorOffset()) {
        canvas->Brush.Color = FixedColor();
        canvas->FillRect(rect);
        DrawIndicatorCell(rect, ARow);
        return;
    }
    TDataSet* ds = dataLink_->DataSet();
    const bool hasData = ds && dataLink_->Active() && (!ds->IsEmpty() || ds->State() == dsInsert);
    if (column && hasData && RecordOfRow(ARow) >= 0)
        readRowCache(RecordOfRow(ARow));
    const bool highlight = state.Contains(gdSelected) && (hasFocus() || options_.Contains(dgAlwaysShowSelection)) &&
                           (drawingCurrent_ || options_.Contains(dgRowSelect));
    if (highlight && !(EditorMode() && state.Contains(gdFocused))) {
        canvas->Brush.Color = clHighlight;
        canvas->FontColor = clHighlightText;
    } else {
        canvas->Brush.Color = column ? column->Color() : Color();
        if (options_.Contains(dgMultiSelect) && hasData && !drawingCurrent_ && RecordOfRow(ARow) >= 0) {
            // Marked rows other than the current one show in the selection colour.
        }
        canvas->FontColor = clWindowText;
    }
    if (!column)
        return;
    if (!hasData) {
        canvas->FillRect(rect);
        return;
    }
    DrawColumnCell(rect, RawToDataColumn(ACol), column, state);
}

void TCustomDBGrid::DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    DefaultDrawColumnCell(rect, dataCol, column, state);
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->FillRect(rect);
    if (!ValidFieldIndex(dataCol) || size_t(dataCol) >= cachedTexts_.size())
        return;
    const TRect r(rect.Left + 2, rect.Top + 1, rect.Right - 2, rect.Bottom - 1);
    canvas->DrawText(r, cachedTexts_[size_t(dataCol)], textFlags(column->Alignment()), true);
}

void TCustomDBGrid::DrawTitleCell(const TRect& rect, int, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->Font = titleFont_;
    const TRect r(rect.Left + 2, rect.Top + 1, rect.Right - 2, rect.Bottom - 1);
    canvas->DrawText(r, column->Title()->Caption(), textFlags(column->Title()->Alignment()), true);
}

void TCustomDBGrid::DrawIndicatorCell(const TRect& rect, int row)
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active() || row != CurrentGridRow())
        return;
    TCanvas* canvas = Canvas();
    const int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    canvas->Brush.Color = clBlack;
    canvas->Pen.Color = clBlack;
    if (ds->State() == dsInsert) {
        canvas->TextOut(cx - 3, rect.Top + 2, QStringLiteral("*"));
    } else if (ds->State() == dsEdit) {
        canvas->MoveTo(cx, cy - 4);
        canvas->LineTo(cx, cy + 4);
    } else {
        canvas->Polygon({QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)});
    }
}

void TCustomDBGrid::DoExit()
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active())
        return;
    if (options_.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !dataLink_->Modified())
        ds->Cancel();
    else
        dataLink_->UpdateRecord();
}

void TCustomDBGrid::focusOutEvent(QFocusEvent* e)
{
    TCustomGrid::focusOutEvent(e);
    QWidget* now = QApplication::focusWidget();
    if (now && (now == InplaceEditor() || isAncestorOf(now)))
        return;
    SafeHandle([this] { DoExit(); });
}

bool TCustomDBGrid::KeyDown(QKeyEvent* e)
{
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !dataLink_->Active())
        return TCustomGrid::KeyDown(e);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (ds->State() == dsEdit || ds->State() == dsInsert) {
            dataLink_->Modified(false);
            editModified_ = false;
            ds->Cancel();
            if (!options_.Contains(dgAlwaysShowEditor))
                HideEditor();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EditorMode())
            dataLink_->UpdateRecord();
        break;
    case Qt::Key_Insert:
        if (!ctrl && options_.Contains(dgEditing) && !readOnly_ && ds->CanModify()) {
            ds->Insert();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (ctrl && !readOnly_ && ds->CanModify() && !ds->IsEmpty()) {
            if (!options_.Contains(dgConfirmDelete) ||
                ApplicationMessageBox(QStringLiteral("Удалить запись?"), QString(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                ds->Delete();
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            dataLink_->UpdateRecord();
            e->key() == Qt::Key_Home ? ds->First() : ds->Last();
            return true;
        }
        break;
    case Qt::Key_Down:
        if (ds->Eof() || (ds->RecNo() >= ds->RecordCount() && ds->State() == dsBrowse)) {
            dataLink_->UpdateRecord();
            ds->CheckBrowseMode();
            if (options_.Contains(dgEditing) && !readOnly_ && ds->CanModify() && ds->RecNo() >= ds->RecordCount())
                ds->Append();
            return true;
        }
        break;
    default:
        break;
    }
    return TCustomGrid::KeyDown(e);
}

void TCustomDBGrid::KeyPress(QKeyEvent*) {}

void TCustomDBGrid::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown) {
        int key = e->key();
        OnKeyDown(this, key, ShiftStateOf(e->modifiers()));
        if (key == 0)
            return;
    }
    TCustomGrid::keyPressEvent(e);
    if (!e->text().isEmpty())
        SafeHandle([&] { KeyPress(e); });
}

void TCustomDBGrid::TitleClick(TColumn* column)
{
    if (OnTitleClick)
        OnTitleClick(column);
}

void TCustomDBGrid::CellClick(TColumn* column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TCustomDBGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    int c, r;
    MouseToCell(p.x(), p.y(), c, r);
    if (r >= 0 && r < TitleOffset() && e->button() == Qt::LeftButton) {
        if (TColumn* column = ColumnOfRaw(c))
            SafeHandle([&] { TitleClick(column); });
        return;
    }
    TCustomGrid::mousePressEvent(e);
    if (TColumn* column = ColumnOfRaw(c); column && r >= TitleOffset())
        SafeHandle([&] { CellClick(column); });
}

void TCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    TCustomGrid::mouseDoubleClickEvent(e);
    if (OnDblClick)
        SafeHandle([this] { OnDblClick(this); });
}

bool TCustomDBGrid::event(QEvent* e)
{
    if (e->type() == QEvent::Type(CM_GETDATALINK)) {
        static_cast<TMessageEvent*>(e)->Result = qintptr(dataLink_);
        return true;
    }
    return TCustomGrid::event(e);
}

TDBGrid::TDBGrid(QObject* AOwner) : TCustomDBGrid(AOwner)
{
    InitComponent(this, AOwner);
}

bool TDBGrid::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("Columns"))
        return Columns()->State() == csCustomized;
    return TCustomDBGrid::IsPropStored(name);
}

namespace {
const bool registered = [] {
    RegisterClasses<TDBGrid>();
    return true;
}();
}  // namespace
