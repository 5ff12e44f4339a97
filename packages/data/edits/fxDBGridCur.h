#pragma once
// A data cursor over what a data grid shows: its rows and the columns that have a field, so that exports and reports
// reading cursors can read a grid.
#include "DBGrids.h"
#include "DBIntf.h"
#include "pkg_data_global.h"

#include <QPointer>

class PKG_DATA_EXPORT TfxDBGridDataCursor : public Implements<TInterfacedObject, IfxDataCursor> {
public:
    // The grid's columns that have a field, in column order.
    explicit TfxDBGridDataCursor(TCustomDBGrid* grid);
    // For each of the ";"-separated names, the first column whose field name equals it, case aside.
    TfxDBGridDataCursor(TCustomDBGrid* grid, const QString& fieldNames);
    int get_FieldCount() override { return int(columns_.size()); }
    QString get_FieldName(int index) override { return Column(index)->FieldName(); }
    Variant get_FieldValue(int index) override { return Field(index)->Value(); }
    TFieldType get_FieldType(int index) override { return Field(index)->DataType(); }
    int get_FieldSize(int index) override { return Field(index)->Size(); }
    QString get_FieldLabel(int index) override { return Column(index)->Title()->Caption(); }
    QString get_FieldText(int index) override { return Field(index)->Text(); }
    int get_FieldWidth(int index) override { return Field(index)->DisplayWidth(); }
    bool get_FieldVisible(int index) override { return Field(index)->Visible; }
    int get_FieldAlign(int index) override { return int(Field(index)->Alignment); }
    Variant GetValues(const QString& names) override;
    bool IsEmpty() override;
    bool Eof() override;
    bool BOF() override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;

private:
    TDataSet* DataSet() const;
    TColumn* Column(int index) const { return columns_.at(size_t(index)); }
    TField* Field(int index) const;
    QPointer<TCustomDBGrid> grid_;
    std::vector<TColumn*> columns_;
};

// The cursor of a grid (nullptr grid: none).
PKG_DATA_EXPORT void GetDBGridCurIntf(TCustomDBGrid* grid, IPtr<IfxDataCursor>& cursor);
