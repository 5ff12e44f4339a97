#pragma once
// Helpers every screen uses on data sets: field access by name (strict routines raise one fixed message, forgiving
// ones skip a missing field), whole records as IDump bags, ";"-separated field lists, reopening at the same row,
// walking rows with controls locked, column sums and required-field checks.
//
// The data-set and field helpers of the class library are free functions here, taking the data set first:
// FieldByName(ds, "ID"), GetFieldValue(ds, "ID;NAME"), SetFieldValue(ds, "NAME", value).
#include "DB.h"
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_data_global.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

// "Нет поля с именем "%s"": the message of every strict field lookup.
inline const QString SFieldNotFound = QStringLiteral("Нет поля с именем \"%s\"");
inline const QString SNoData = QStringLiteral("Нет данных");
inline const QString SNoFieldData = QStringLiteral("Нет данных в поле \"%s\"");

// A data set that keeps its fields in a sorted index by name; FieldByName asks it before the data set's own search.
struct PKG_DATA_EXPORT IfxFieldsIndex : IUnknown {
    FX_INTERFACE(IUnknown, "{0C367AAB-730A-46D2-862F-EEA9E5C2A662}")
    // nullptr when absent and not mustExist; "Нет поля с именем "%s"" when absent and mustExist.
    virtual TField* FindField(const QString& name, bool mustExist) = 0;
};

// Raises "Нет поля с именем "%s"" with the name.
[[noreturn]] PKG_DATA_EXPORT void FieldNotFoundError(const QString& name);

// ---- field access (the data-set helper)

// The field; a missing one raises "Нет поля с именем "%s"".
PKG_DATA_EXPORT TField* FieldByName(const TDataSet* dataSet, const QString& name);
// The same without raising.
PKG_DATA_EXPORT bool FieldByName(const TDataSet* dataSet, const QString& name, TField*& field);
// One field's value, or for a ";"-list a variant array 0..n-1 of the values in list order.
PKG_DATA_EXPORT Variant GetFieldValue(const TDataSet* dataSet, const QString& names);
// One field, or element i of the array to the i-th field of a ";"-list. Nothing is written when a value does not fit.
PKG_DATA_EXPORT void SetFieldValue(TDataSet* dataSet, const QString& names, const Variant& value);
// Filtering off and on again, with controls disabled.
PKG_DATA_EXPORT void Refilter(TDataSet* dataSet);

// ---- field lookups

// With searchMaster, a field missing here is looked for in the master data set (through the data source), and so on.
PKG_DATA_EXPORT bool Field_ByName(const TDataSet* dataSet, const QString& name, TField*& field, bool searchMaster);
PKG_DATA_EXPORT TField* Field_ByName(const TDataSet* dataSet, const QString& name, bool searchMaster);
// The 0-based column of a cursor, names compared without case.
PKG_DATA_EXPORT bool Field_ByName(IfxDataCursor* cursor, const QString& name, int& index);
// The field's value, or the default when the data set lacks the field.
PKG_DATA_EXPORT Variant Field_DefValue(const TDataSet* dataSet, const QString& name, const Variant& defaultValue);
PKG_DATA_EXPORT bool Field_ByNo(const TDataSet* dataSet, int fieldNo, TField*& field);
// The first field whose display label equals the text, without case.
PKG_DATA_EXPORT bool Field_ByDisplayLabel(const TDataSet* dataSet, const QString& label, TField*& field);
// dest's field of that name takes source's field of that name (both must exist).
PKG_DATA_EXPORT void Field_Copy(TDataSet* dest, const TDataSet* source, const QString& name);
// Blank (after trimming) clears the field; any other text is assigned unchanged.
PKG_DATA_EXPORT void Field_PutText(TField* field, const QString& text);
