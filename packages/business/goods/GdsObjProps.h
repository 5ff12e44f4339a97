#pragma once
// The analytics property objects the goods services use when the database has none of its own registered: a property
// of PROP$OBJS with its list values (PROP$VALUES) and the properties attached to an object (PROP$ATTACH).
#include "DBIntf.h"
#include "PropIntf.h"
#include "pkg_business_global.h"

// The object the database makes for IProp / IObjProps, else the goods' own over the tables.
PKG_BUSINESS_EXPORT IPtr<IProp> GoodsPropIntf(IDataBase* db);
PKG_BUSINESS_EXPORT IPtr<IObjProps> GoodsObjPropsIntf(IDataBase* db);

// The file names of a text of paths, one a line: each stripped of its folder, joined with ";" (blank lines skipped).
PKG_BUSINESS_EXPORT QString PropFileNames(const QString& paths);
