#include "fxDBCheckGrid.h"

#include "DataSetHelpers.h"
#include "fxDBGrid.h"
#include "Forms.h"
#include "fxDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

TfxDBCheckGrid::TfxDBCheckGrid(QObject* AOwner) : TCustomDBGrid(AOwner)
{
    InitComponent(this, AOwner);
    SetOptions(TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
}

TfxDBCheckGrid::~TfxDBCheckGrid() = default;

void TfxDBCheckGrid::SetOwnerMark(bool value)
{
    if (value == ownerMark_)
        return;
    if (value)
        SelectedRows()->Clear();
    ownerMark_ = value;
    InvalidateGrid();
}

void TfxDBCheckGrid::SetDataField(const QString& value)
{
    if (value == dataField_)
        return;
    dataField_ = value;
    mapColumn();
}

TField* TfxDBCheckGrid::GetField() const
{
    TDataSet* ds = GetDataSet();
    return ds && !dataField_.isEmpty() ? ds->FindField(dataField_) : nullptr;
}

// The grid shows one column: the field and nothing else.
void TfxDBCheckGrid::mapColumn()
{
    TDBGridColumns* columns = Columns();
    BeginLayout();
    columns->BeginUpdate();
    columns->Clear();
    // Without a field the rows still show their boxes, with no text.
    columns->Add()->SetFieldName(dataField_);
    columns->SetState(csCustomized);
    columns->EndUpdate();
    EndLayout();
}

void TfxDBCheckGrid::LayoutChanged()
{
    if (Columns()->State() == csDefault)
        mapColumn();
    TCustomDBGrid::LayoutChanged();
}

void TfxDBCheckGrid::fitColumn()
{
    TDataSet* ds = GetDataSet();
    if (ds && ds->FieldCount() > 0 && FieldCount() == 1)
        SetColWidths(DataToRawColumn(0), qMax(1, viewport()->width()));
}

void TfxDBCheckGrid::SetColumnAttributes()
{
    TCustomDBGrid::SetColumnAttributes();
    fitColumn();
}

void TfxDBCheckGrid::resizeEvent(QResizeEvent* e)
{
    TCustomDBGrid::resizeEvent(e);
    fitColumn();
}

bool TfxDBCheckGrid::GetRowChecked()
{
    if (!ownerMark_)
        return SelectedRows()->CurrentRowSelected();
    bool checked = false;
    if (OnGetRowChecked)
        OnGetRowChecked(this, checked);
    return checked;
}

void TfxDBCheckGrid::SetRowChecked(bool checked)
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || GetRowChecked() == checked)
        return;
    if (!ownerMark_) {
        SelectedRows()->SetCurrentRowSelected(checked);
        return;
    }
    if (OnSetRowChecked)
        OnSetRowChecked(this, checked);
    if (!ds->ControlsDisabled())
        InvalidateRow(CurrentGridRow());
}

void TfxDBCheckGrid::MarkAll(bool checked)
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active())
        return;
    const TBookmark bookmark = Data_LockCtrls(ds);
    try {
        for (ds->First(); !ds->Eof(); ds->Next())
            SetRowChecked(checked);
    } catch (...) {
        Data_UnLockCtrls(ds, bookmark);
        throw;
    }
    Data_UnLockCtrls(ds, bookmark);
    InvalidateGrid();
}

bool TfxDBCheckGrid::HasMark()
{
    if (!ownerMark_)
        return SelectedRows()->Count() > 0;
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    bool found = false;
    ForEachRec(ds, [&](TDataSet*, void*) {
        found = GetRowChecked();
        return !found;
    });
    return found;
}

bool TfxDBCheckGrid::AllMarked()
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active())
        return false;
    if (!ownerMark_)
        return SelectedRows()->Count() == ds->RecordCount();
    bool all = true;
    ForEachRec(ds, [&](TDataSet*, void*) {
        all = GetRowChecked();
        return all;
    });
    return all;
}

QString TfxDBCheckGrid::GetSelFldValues(const QString& fieldName, const QString& separator)
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return {};
    TField* field = FieldByName(ds, fieldName);
    QStringList values;
    if (ownerMark_) {
        ForEachRec(ds, [&](TDataSet*, void*) {
            if (GetRowChecked())
                values << field->AsString();
            return true;
        });
    } else {
        TBookmarkList* rows = SelectedRows();
        for (int i = 0; i < rows->Count(); ++i) {
            ds->GotoBookmark(rows->Items(i));
            values << field->AsString();
        }
    }
    return values.join(separator);
}

// ---- painting and toggling -------------------------------------------------------------------------------------------

void TfxDBCheckGrid::DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state)
{
    paintRow_ = ARow;
    TCustomDBGrid::DrawCell(ACol, ARow, rect, state);
}

// The mark of the row being painted, read without moving the data set.
bool TfxDBCheckGrid::paintedRowChecked()
{
    if (!ownerMark_) {
        const TBookmark bookmark = CellBookmark();
        return !bookmark.isEmpty() && SelectedRows()->IndexOf(bookmark) >= 0;
    }
    if (!OnGetRowChecked)
        return false;
    TDataSet* ds = GetDataSet();
    const int record = RecordOfRow(paintRow_);
    bool checked = false;
    if (ds && record >= 0)
        ds->ReadRow(record, [&] { OnGetRowChecked(this, checked); });
    return checked;
}

void TfxDBCheckGrid::DrawColumnCell(const TRect& rect, int dataCol, TColumn*, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    canvas->FillRect(rect);
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    TRect box(rect.Left, rect.Top, rect.Left + rect.Height(), rect.Bottom);
    box.Inflate(-2, -2);
    DrawCheckBox(canvas, box, paintedRowChecked(), false, false);
    const QString text = GetField() ? CellText(dataCol) : QString();
    const TRect textRect(box.Right + 4, rect.Top, rect.Right - 2, rect.Bottom);
    DrawCellText(canvas, textRect, text, taLeftJustify, false);
}

void TfxDBCheckGrid::keyPressEvent(QKeyEvent* e)
{
    TCustomDBGrid::keyPressEvent(e);
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier)
        SafeHandle([this] { ToggleRowChecked(); });
}

void TfxDBCheckGrid::mousePressEvent(QMouseEvent* e)
{
    TCustomDBGrid::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    int c, r;
    MouseToCell(p.x(), p.y(), c, r);
    if (r >= TitleOffset() && RecordOfRow(r) >= 0 && p.x() < DefaultRowHeight() + 8)
        SafeHandle([this] { ToggleRowChecked(); });
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBCheckGrid>();
    return true;
}();
}  // namespace
