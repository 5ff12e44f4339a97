#include "fxDBGridCur.h"

TfxDBGridDataCursor::TfxDBGridDataCursor(TCustomDBGrid* grid) : grid_(grid)
{
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (grid->Columns()->Items(i)->Field())
            columns_.push_back(grid->Columns()->Items(i));
}

TfxDBGridDataCursor::TfxDBGridDataCursor(TCustomDBGrid* grid, const QString& fieldNames) : grid_(grid)
{
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts))
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Columns()->Items(i)->FieldName().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                columns_.push_back(grid->Columns()->Items(i));
                break;
            }
}

TDataSet* TfxDBGridDataCursor::DataSet() const
{
    return grid_ && grid_->DataSource() ? grid_->DataSource()->DataSet() : nullptr;
}

TField* TfxDBGridDataCursor::Field(int index) const
{
    TField* field = Column(index)->Field();
    if (!field)
        throw Exception(QStringLiteral("Нет поля с именем \"%1\"").arg(Column(index)->FieldName()));
    return field;
}

Variant TfxDBGridDataCursor::GetValues(const QString& names)
{
    TDataSet* ds = DataSet();
    return ds ? ds->FieldValues(names) : Variant();
}

bool TfxDBGridDataCursor::IsEmpty()
{
    TDataSet* ds = DataSet();
    return !ds || ds->IsEmpty();
}

bool TfxDBGridDataCursor::Eof()
{
    TDataSet* ds = DataSet();
    return !ds || ds->Eof();
}

bool TfxDBGridDataCursor::BOF()
{
    TDataSet* ds = DataSet();
    return !ds || ds->Bof();
}

void TfxDBGridDataCursor::First()
{
    if (TDataSet* ds = DataSet())
        ds->First();
}

void TfxDBGridDataCursor::Last()
{
    if (TDataSet* ds = DataSet())
        ds->Last();
}

void TfxDBGridDataCursor::Next()
{
    if (TDataSet* ds = DataSet())
        ds->Next();
}

void TfxDBGridDataCursor::Prior()
{
    if (TDataSet* ds = DataSet())
        ds->Prior();
}

void GetDBGridCurIntf(TCustomDBGrid* grid, IPtr<IfxDataCursor>& cursor)
{
    cursor = grid ? make_intf<TfxDBGridDataCursor, IfxDataCursor>(grid) : nullptr;
}
