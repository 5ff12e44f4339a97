#include "ProdIntf.h"

#include "IntfCommon_p.h"

namespace {

template <class I>
bool OpenProdObj(IDataBase* db, int id, bool readOnly, IPtr<I>& out)
{
    out = nullptr;
    bool result = false;
    out = AskIntf<I>(db, [&](I* obj) { result = obj->Open(id, readOnly); });
    return result;
}

}  // namespace

bool GetProdTechOperIntf(IDataBase* db, int id, bool readOnly, IPtr<IfxProdTOper>& tOper)
{
    return OpenProdObj(db, id, readOnly, tOper);
}

bool GetProdRouteIntf(IDataBase* db, int id, bool readOnly, IPtr<IfxProdRoute>& route)
{
    return OpenProdObj(db, id, readOnly, route);
}
