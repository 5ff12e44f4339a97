#pragma once
// Helpers every screen uses on data sets: field access by name (strict routines raise one fixed message, forgiving
// ones skip a missing field), whole records as IDump bags, ";"-separated field lists, reopening at the same row,
// walking rows with controls locked, column sums and required-field checks.
//
// The data-set and field helpers of the class library are free functions here, taking the data set first:
// FieldByName(ds, "ID"), GetFieldValue(ds, "ID;NAME"), SetFieldValue(ds, "NAME", value).
#include "AppIntf.h"
#include "DB.h"
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_data_global.h"

#include <QList>
#include <QObject>
#include <QPair>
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

// ---- update kinds

enum TUpdateKindEx { uxModify, uxInsert, uxDelete, uxCopy };

// Captions by update kind and by extended update kind; DBServ_Localize translates them in place.
PKG_DATA_EXPORT extern QString SUpdateTitle[3];
PKG_DATA_EXPORT extern QString SUpdateTitleEx[4];
inline constexpr TUpdateKind UpdateKind_By_Ex[4] = {ukModify, ukInsert, ukDelete, ukInsert};
inline constexpr TDataSetState dsUpdateState[3] = {dsEdit, dsInsert, dsBrowse};
PKG_DATA_EXPORT void DBServ_Localize();

// Edit, insert, key entry, calculated fields, filter, new value, internal calculation: a routine that writes into a
// record enters edit state only outside these, and posts only when it entered it.
PKG_DATA_EXPORT bool Data_InEditState(const TDataSet* dataSet);

// ---- components and states

// "SQL" and "DATABASENAME" are published properties of the components that have them (found without case); a
// component without them gives empty text or false.
PKG_DATA_EXPORT QString Data_GetDataBaseName(const QObject* component);
PKG_DATA_EXPORT bool Data_GetSQL(const QObject* component, QString& sql);
PKG_DATA_EXPORT QString Data_GetSQL(const QObject* component);
PKG_DATA_EXPORT void Data_SetSQLText(QObject* component, const QString& text);
// The same for a data set: the client queries answer with their own statement and connection name, a data set that
// is a component with its published properties.
PKG_DATA_EXPORT QString Data_GetDataBaseName(const TDataSet* dataSet);
PKG_DATA_EXPORT bool Data_GetSQL(const TDataSet* dataSet, QString& sql);
PKG_DATA_EXPORT void Data_SetSQLText(TDataSet* dataSet, const QString& text);
// Every component of the owner (and, for a widget owner, of its child controls) with "DATABASENAME" gets the
// connection's name; returns db.
PKG_DATA_EXPORT IDataBase* Data_SetDataBase(QObject* owner, IDataBase* db);
// The data sets among the owner's components (and the components those own, and so on).
PKG_DATA_EXPORT std::vector<TDataSet*> Data_OwnedDataSets(const QObject* owner);
PKG_DATA_EXPORT void Data_EnableControls(const QObject* owner, bool enable);
PKG_DATA_EXPORT void Data_Open(const QObject* owner);
PKG_DATA_EXPORT void Data_Close(const QObject* owner);
PKG_DATA_EXPORT void Data_Post(const QObject* owner);
PKG_DATA_EXPORT void Data_Post(std::initializer_list<TDataSet*> dataSets);
PKG_DATA_EXPORT void Data_Edit(std::initializer_list<TDataSet*> dataSets);
PKG_DATA_EXPORT void Data_Kind(TDataSet* dataSet, TUpdateKind kind);
PKG_DATA_EXPORT void Data_KindEx(TDataSet* dataSet, TUpdateKindEx kind);
// Pending control edits go into the record (edit, insert, key entry only).
PKG_DATA_EXPORT void Data_UpdateRec(TDataSet* dataSet);
// Leaves edit state (posting) and reads the row again, so calculated fields are computed anew.
PKG_DATA_EXPORT void Data_Recalc(TDataSet* dataSet);
PKG_DATA_EXPORT void Data_NextOnDelete(TDataSet* dataSet);
// A nil or empty data set raises the message ("Нет данных" when empty).
PKG_DATA_EXPORT void Data_CheckEmpty(const TDataSet* dataSet, const QString& message = QString());
PKG_DATA_EXPORT void Data_ClearFields(TDataSet* dataSet);
PKG_DATA_EXPORT void Data_CreateDefFields(TDataSet* dataSet);
// A calculated field of the type's class, owned by the (closed) data set.
PKG_DATA_EXPORT TField* Data_AddCalcField(TDataSet* dataSet, const QString& name, TFieldType fieldType, int size = 0);
PKG_DATA_EXPORT void Data_AssignTags(TDataSet* dest, const TDataSet* source);
// From the current row to the end: the text field's text with the integer ID (opens a closed data set for the while).
PKG_DATA_EXPORT void Data_ToStrings(TDataSet* dataSet, const QString& idField, const QString& textField,
                                    QList<QPair<QString, int>>& list);
// The current bookmark, then controls disabled; the unlock goes back to it and enables controls even when the
// bookmark is gone.
PKG_DATA_EXPORT TBookmark Data_LockCtrls(TDataSet* dataSet);
PKG_DATA_EXPORT void Data_UnLockCtrls(TDataSet* dataSet, const TBookmark& bookmark);
// The ORDER BY section of the data set's SQL; setting it on a data set without SQL is an internal error.
PKG_DATA_EXPORT QString Data_GetOrderBy(const TDataSet* dataSet);
PKG_DATA_EXPORT void Data_SetOrderBy(TDataSet* dataSet, const QString& text);
// The wait cursor while the normal one shows; changed tells HideProcessCursor whether to restore it.
PKG_DATA_EXPORT void ShowProcessCursor(bool& changed);
PKG_DATA_EXPORT void HideProcessCursor(bool changed);

// ---- records, values and walks

// Items "FIELD=NAME;FIELD" (empty: every field) stored as prefix + NAME; true when the record is not empty.
PKG_DATA_EXPORT bool Data_GetRecEx(const TDataSet* dataSet, IPtr<IDump>& rec, const QString& items,
                                   const QString& prefix = QString());
PKG_DATA_EXPORT bool Data_GetRec(const TDataSet* dataSet, IPtr<IDump>& rec);
PKG_DATA_EXPORT bool Data_GetRec(const TDataSet* dataSet, const QString& fields, IPtr<IDump>& rec);
PKG_DATA_EXPORT bool Data_GetRec(const TDataSet* dataSet, const QStringList& fields, IPtr<IDump>& rec);
// Writes the record's values into the fields of the same names (only the listed ones when fields is not empty),
// skipping names that are not fields; edit-like rule, one post.
PKG_DATA_EXPORT void Data_SetRec(TDataSet* dataSet, IDump* rec, const QString& fields = QString());
PKG_DATA_EXPORT void Data_SetRec(TDataSet* dataSet, IDump* rec, const QStringList& fields);
// Values (or, with newValues, the values being written) of the listed fields, all when empty; one field gives its
// value instead of an array.
PKG_DATA_EXPORT Variant Data_GetValues(const TDataSet* dataSet, const QString& fields, bool newValues = false);
PKG_DATA_EXPORT void Data_SetValues(TDataSet* dataSet, const QString& fields, bool newValues, const Variant& value);
// Edit-like rule, SetFieldValue, post when it edited.
PKG_DATA_EXPORT void Data_Put(TDataSet* dataSet, const QString& fields, const Variant& value);
PKG_DATA_EXPORT void Data_FillValue(TDataSet* dataSet, const QStringList& names, const Variant& value);
// Items "DEST=SRC" or "NAME" (empty: every source field the destination has); a missing source field raises with
// mustExist and is skipped otherwise.
PKG_DATA_EXPORT void Data_CopyRec(const TDataSet* source, TDataSet* dest, const QString& fields = QString(),
                                  bool mustExist = false);
PKG_DATA_EXPORT void Data_CopyRec2(const TDataSet* source, TDataSet* dest, const QStringList& items,
                                   bool mustExist = false);
// Sums of the listed fields over all rows, the position kept; false (all totals 0) for no fields or no rows.
PKG_DATA_EXPORT bool Data_Totalize(TDataSet* dataSet, const QString& fields, IPtr<IDump>& totals);
PKG_DATA_EXPORT bool Data_Totalize(TDataSet* dataSet, const QStringList& fields, IPtr<IDump>& totals);
PKG_DATA_EXPORT IPtr<IDump> Data_GetTotals(TDataSet* dataSet, const QString& fields);
// Closes and opens the data set and stands on the row of the key value (or, with returnToCurrent, on the row it
// stood on); true when that row was found.
PKG_DATA_EXPORT bool Data_Reopen(TDataSet* dataSet, const Variant& keyValue, bool returnToCurrent,
                                 const QString& keyFields);
PKG_DATA_EXPORT bool Data_Reopen(TDataSet* dataSet, const Variant& keyValue, const QString& keyFields);
PKG_DATA_EXPORT bool Data_Reopen2(TDataSet* dataSet, bool returnToCurrent, const QString& keyFields);
PKG_DATA_EXPORT bool Data_Reopen2(TDataSet* dataSet, const QString& keyFields);
// The in-memory data sets use their own locate; any other tests the current row first, then every row.
PKG_DATA_EXPORT bool Data_Locate(TDataSet* dataSet, const QString& fields, const Variant& values,
                                 TLocateOptions options = 0, bool detachCalc = false);
// Required (tag 32) and expected (tag 16) data fields that are Null and not read-only: an error or a warning each.
PKG_DATA_EXPORT void Data_CheckRec(const TDataSet* dataSet, IfxErrList* errList);
// The same into the error list of the data set's owner, which is then shown (raising when it holds errors).
PKG_DATA_EXPORT void Data_CheckRec(const TDataSet* dataSet);

// Called per row; false stops the walk.
using TForEachRecProc = std::function<bool(TDataSet* dataSet, void* userData)>;
// Walks the rows with controls locked and comes back to the row it started on; false when the callback stopped it.
PKG_DATA_EXPORT bool ForEachRec(TDataSet* dataSet, const TForEachRecProc& callback, void* userData = nullptr,
                                bool fromCurrent = false, bool forward = true);
// Loads the first file named in the text field (one per line, the part before ";") into the BLOB field; failures
// are ignored.
PKG_DATA_EXPORT void Field_LoadImageFromProp(TDataSet* dataSet, const QString& nameField, const QString& blobField);
// The record of the connection's named client data set on the row "id" = id; an unknown id is an internal error.
PKG_DATA_EXPORT IPtr<IDump> CDS_GetRec(IDataBase* db, const QString& name, const Variant& id);

// ---- a snapshot of the current row

struct PKG_DATA_EXPORT IDSRec : IUnknown {
    FX_INTERFACE(IUnknown, "{8137F887-2CAD-4F6A-9D0C-502DAF25FC26}")
    virtual IPtr<IDump> get_Rec() = 0;
    // Pending control edits into the record, then every field into a new buffer.
    virtual void Reload() = 0;
    // The buffer's values into the fields of the same names (edit-like rule, post when it edited).
    virtual void Write() = 0;
    // True when the row (after pending control edits) differs from the buffer.
    virtual bool Modified() = 0;
};

class PKG_DATA_EXPORT TDSRec : public Implements<TInterfacedObject, IDSRec> {
public:
    explicit TDSRec(TDataSet* dataSet) : dataSet_(dataSet) {}
    ~TDSRec() override;
    IPtr<IDump> get_Rec() override { return rec_; }
    void Reload() override;
    void Write() override;
    bool Modified() override;

private:
    TDataSet* dataSet_;
    IPtr<IDump> rec_;
};

PKG_DATA_EXPORT void GetDSRec(TDataSet* dataSet, IPtr<IDSRec>& rec);
