#pragma once
// Small helpers of the accounting forms around list boxes, grids, edits and data sets: choosing a box's key without
// its change event, texts of a period or an account, the row selection of a grid, and walking or deleting records
// while the position is kept.
#include "DBIntf.h"
#include "DateTime.h"
#include "pkg_accounting_global.h"

#include <functional>

class QLineEdit;
class QObject;
class TDSFilterAction;
struct IPersistStg;
class TCustomDBGrid;
class TDataSet;
class TDBListCombo;

// Sends the message to the control's owner; its result.
PKG_ACCOUNTING_EXPORT qintptr SendOwnerMessage(QObject* control, int msg, qintptr wParam, qintptr lParam);
// The active filter as "label: value;" per mapping of an existing field, cut to 250 characters; empty when the
// filter is off.
PKG_ACCOUNTING_EXPORT QString FilterAction_GetMappingStr(TDSFilterAction* action, TCustomDBGrid* grid);
// The filter action's settings written to and read back from a settings storage; reading switches the filter off
// unless keepActive and binds the action to the data set.
PKG_ACCOUNTING_EXPORT void PutFilterParams(IPersistStg* storage, TDSFilterAction* action);
PKG_ACCOUNTING_EXPORT void GetFilterParams(IPersistStg* storage, TDataSet* dataSet, TDSFilterAction* action,
                                           bool keepActive);
// Opens the box's list without firing its change event.
PKG_ACCOUNTING_EXPORT void DoActivateCombo(TDBListCombo* combo);
// Chooses key (opening the list first) without firing the change event; a box showing defaultKey keeps it unless
// force. A key the list lacks falls back to defaultKey.
PKG_ACCOUNTING_EXPORT void SetComboKeyValue(TDBListCombo* combo, int key, bool force, int defaultKey);
// "C <from> по <to>" in the short date format.
PKG_ACCOUNTING_EXPORT void SetRangeText(QLineEdit* edit, TDateTime from, TDateTime to);
// "Счет <name>"; an unknown account leaves the edit empty and acnt_ID -1.
PKG_ACCOUNTING_EXPORT void SetAcntText(IDataBase* db, QLineEdit* edit, int& acnt_ID);
// Shows and focuses the column of the field; nothing when the grid has none.
PKG_ACCOUNTING_EXPORT void SetSelectedColumn(TCustomDBGrid* grid, const QString& fieldName);
// Sets the selection of the rows (of those whose matchField holds matchValue when the field is given): toggle false
// selects them with select, toggle true sets them to (not selected) and select.
PKG_ACCOUNTING_EXPORT void Grid_ChangeSelect(TCustomDBGrid* grid, bool toggle, bool select, const QString& matchField,
                                             const Variant& matchValue, bool keepPos, const QString& keyField);
PKG_ACCOUNTING_EXPORT void Grid_RevSelect(TCustomDBGrid* grid, bool keepPos, const QString& keyField);
// values holds a whole record by field position; the named fields (';'-separated) take theirs.
PKG_ACCOUNTING_EXPORT void Data_CopyVariant(TDataSet* dataSet, const QList<Variant>& values, const QString& fields);
PKG_ACCOUNTING_EXPORT void Data_DisableCtrls(TDataSet* dataSet, const QString& keyField, Variant& key);
PKG_ACCOUNTING_EXPORT bool Data_EnableCtrls(TDataSet* dataSet, const Variant& key, const QString& keyField,
                                            int options = 0);
// Deletes the current row of a tree (ID, PARENT_ID) with all its descendants.
PKG_ACCOUNTING_EXPORT void Data_DeleteTree(TDataSet* dataSet);
// Calls proc once per row; allRecords walks with the filter off (restored after), keepPos returns to the row.
PKG_ACCOUNTING_EXPORT void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*)>& proc, bool allRecords,
                                        bool keepPos, const QString& keyField = QStringLiteral("ID"));
// The same with a value handed to every call (changed by the calls, or read only), and with a procedure that takes
// nothing.
PKG_ACCOUNTING_EXPORT void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*, Variant&)>& proc,
                                        Variant& value, bool allRecords, bool keepPos,
                                        const QString& keyField = QStringLiteral("ID"));
PKG_ACCOUNTING_EXPORT void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*, const Variant&)>& proc,
                                        const Variant& value, bool allRecords, bool keepPos,
                                        const QString& keyField = QStringLiteral("ID"));
PKG_ACCOUNTING_EXPORT void Data_LookAll(TDataSet* dataSet, const std::function<void()>& proc, bool allRecords,
                                        bool keepPos, const QString& keyField = QStringLiteral("ID"));
