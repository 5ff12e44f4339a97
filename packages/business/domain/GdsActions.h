#pragma once
// Opening the goods information pager and the goods selection.
#include "DBIntf.h"
#include "pkg_business_global.h"

class QWidget;
struct IfxIDList;

// The pager "{198EE41C-7A4E-46E9-A110-3BA7B59EB23B}" of "gds.dm.xml" for the active window, with the parameters.
PKG_BUSINESS_EXPORT void Good_ShowInfo(IDataBase* db, IDump* params);
// The same with a new bag of "db", "id" (the goods item) and, when given, "host".
PKG_BUSINESS_EXPORT void Good_ShowInfo(IDataBase* db, int good_ID, IUnknown* host);
PKG_BUSINESS_EXPORT void Good_ShowQntInfo(IDataBase* db, int good_ID, IUnknown* host);
// The "SELECT" action of the data object "GOOD" for one goods item; on true id is the chosen one.
PKG_BUSINESS_EXPORT bool Good_Select(IDataBase* db, int& id);
// The same allowing several: ids is the first ID list among the returned values.
PKG_BUSINESS_EXPORT bool Good_Select(IDataBase* db, int id, IPtr<IfxIDList>& ids);
