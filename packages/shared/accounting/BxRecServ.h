#pragma once
// Accounting units' columns and the business operations sent back to preparation; the session's accounting-points
// object.
#include "AcntsIntf.h"
#include "DBIntf.h"
#include "SysNum.h"
#include "SysIntf.h"
#include "pkg_accounting_global.h"

class TField;

// The per-unit column "U" + identity; a field is a unit field when its first letter is "U" (any case).
PKG_ACCOUNTING_EXPORT QString BxUnit_GetFieldName(int unit_ID);
PKG_ACCOUNTING_EXPORT bool IsBxUnitField(const QString& name);
// The unit's sum as an annotated column of an entry-line query (join alias S + identity), shown through the
// "GetTextUnit" text handler.
PKG_ACCOUNTING_EXPORT QString BxUnit_GetSQLStr(IBxUnit* unit);
// The value as text in the unit (all units or the linked ones): up to 8 decimals for a unit of measure, the currency's
// format for a currency; empty when the unit is not in the list.
PKG_ACCOUNTING_EXPORT QString BxUnitToStrID(IDataBase* db, int unit_ID, Extended value, bool allUnits);
// Empty for a Null field; with asUnit the field's float value in the unit, else its plain text.
PKG_ACCOUNTING_EXPORT void BxGetTextValue(IDataBase* db, int unit_ID, TField* field, QString& text, bool asUnit,
                                          bool allUnits);
// Expands %UNITS_FIELDS and %UNITS_TABLES of an entry-line query (entry-line table aliased I) with one column and
// one join per linked unit.
PKG_ACCOUNTING_EXPORT void RecItem_ReplaceUnitsMacro(IDataBase* db, QStringList& sql);
PKG_ACCOUNTING_EXPORT QString RecItem_ReplaceUnitsMacro(IDataBase* db, const QString& sql);
// The text handler of the per-unit columns: the unit is the field name after its first letter (-1 when that is not
// a number), the value is shown in it over the linked units.
PKG_ACCOUNTING_EXPORT void RecItem_GetTextUnit(IDataBase* db, TField* field, QString& text, bool displayText);

// Puts one business operation and its entry lines back into preparation, in a transaction of its own unless the
// caller has one (then the end is the caller's).
PKG_ACCOUNTING_EXPORT void Rec_ToPrepare(IDataBase* db, int rec_ID);
// The same for a list with a progress window; false when the user cancelled (the operations done so far stay done).
PKG_ACCOUNTING_EXPORT bool Recs_ToPrepare(IDataBase* db, IfxIDList* ids);

struct PKG_ACCOUNTING_EXPORT IBxPoints : IUnknown {
    FX_INTERFACE(IUnknown, "{6FDE9583-402B-46FC-BA71-F705B9E714C2}")
};

// The accounting-points object of the session's default database.
PKG_ACCOUNTING_EXPORT IPtr<IBxPoints> BxPoints();
