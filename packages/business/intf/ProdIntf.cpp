#include "ProdIntf.h"

#include "DBIntf.h"

namespace {

template <class I>
bool OpenProdObj(IDataBase* db, int id, bool readOnly, IPtr<I>& out)
{
    out = nullptr;
    IPtr<I> obj = db->GetIntf<I>(true);
    const bool result = obj->Open(id, readOnly);
    out = obj;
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
