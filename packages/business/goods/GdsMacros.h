#pragma once
// Column lines of goods lists built from the database settings, and the placeholders of query texts they replace:
// "{GOOD_PROP_FIELDS}" (goods property columns), "{EXTRAPRICES_FIELDS}" (extra price columns) and
// "{EXTRASTOCKS_FIELDS}" (extra warehouse quantity columns). Placeholders are found without regard to case; a text
// without its placeholder comes back unchanged and no setting is read. Lines are joined with a carriage return.
#include "DBIntf.h"
#include "pkg_business_global.h"

class TStrings;

// Setting key of the number of goods property columns (default 5).
inline const char* const GoodPropColCountKey = "{968F0530-BA8F-489B-966A-9A8B5AFC8613}";

PKG_BUSINESS_EXPORT QString GoodPropsMacros(IDataBase* db, bool noID, bool withTags, const QString& alias);
PKG_BUSINESS_EXPORT QString PutGoodPropsMacros(IDataBase* db, const QString& sql, bool noID, bool withTags,
                                               const QString& alias);
PKG_BUSINESS_EXPORT void PutGoodPropsMacros(IDataBase* db, TStrings* sql, bool noID, bool withTags,
                                            const QString& alias);

// "GDREF$EXTRAPRCCOL_CNT" (default 0), at most 10.
PKG_BUSINESS_EXPORT int ExtraPrcColCount(IDataBase* db);
PKG_BUSINESS_EXPORT QString ExtraPricesMacros(IDataBase* db);
PKG_BUSINESS_EXPORT QString PutExtraPricesMacros(IDataBase* db, const QString& sql);
PKG_BUSINESS_EXPORT void PutExtraPricesMacros(IDataBase* db, TStrings* sql);

// "GDREF$EXTRASTOCKCOL_CNT" (default -1): the highest number of a warehouse column set; -1 means none.
PKG_BUSINESS_EXPORT int ExtraStocksColCount(IDataBase* db);
PKG_BUSINESS_EXPORT QString ExtraStocksMacros(IDataBase* db);
PKG_BUSINESS_EXPORT QString PutExtraStocksMacros(IDataBase* db, const QString& sql);
PKG_BUSINESS_EXPORT void PutExtraStocksMacros(IDataBase* db, TStrings* sql);
