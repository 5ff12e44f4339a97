#pragma once
// Accounting units' columns and the business operations sent back to preparation; the session's accounting-points
// object.
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_accounting_global.h"

// The per-unit column "U" + identity; a field is a unit field when its first letter is "U" (any case).
PKG_ACCOUNTING_EXPORT QString BxUnit_GetFieldName(int unit_ID);
PKG_ACCOUNTING_EXPORT bool IsBxUnitField(const QString& name);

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
