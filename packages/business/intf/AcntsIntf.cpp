// Accessors of accounts, charts and accounting units: the objects are registered with the database session.
#include "AcntsIntf.h"

#include "IntfCommon_p.h"

namespace {

// Asks the database for I and opens it; an error of the open leaves nothing in the out argument and is passed on
// with raiseErrors, else gives false.
template <class I>
bool OpenAcnt(IDataBase* db, int id, bool readOnly, IPtr<I>& out, bool raiseErrors)
{
    out = nullptr;
    IPtr<I> obj = db->GetIntf<I>(true);
    try {
        obj->Open(id, readOnly, -1);
    } catch (...) {
        if (raiseErrors)
            throw;
        return false;
    }
    out = obj;
    return true;
}

template <class I>
IPtr<I> DefaultInstance(int instance)
{
    return DefaultDataBase()->GetIntfEx<I>(instance, true);
}

}  // namespace

bool GetBaseAcntIntf(IDataBase* db, int id, bool readOnly, IPtr<IBaseAcnt>& acnt, bool raiseErrors)
{
    return OpenAcnt(db, id, readOnly, acnt, raiseErrors);
}

bool GetAcntIntf(IDataBase* db, int id, bool readOnly, IPtr<IAcnt>& acnt, bool raiseErrors)
{
    return OpenAcnt(db, id, readOnly, acnt, raiseErrors);
}

IPtr<IAcnt> GetAcntIntf(IDataBase* db, int id, bool readOnly, bool raiseErrors)
{
    IPtr<IAcnt> acnt;
    GetAcntIntf(db, id, readOnly, acnt, raiseErrors);
    return acnt;
}

bool GetPlanIntf(IDataBase* db, int id, bool readOnly, IPtr<IPlan>& plan, bool raiseErrors)
{
    return OpenAcnt(db, id, readOnly, plan, raiseErrors);
}

IPtr<IPlan> GetPlanIntf(IDataBase* db, int id, bool readOnly, bool raiseErrors)
{
    IPtr<IPlan> plan;
    GetPlanIntf(db, id, readOnly, plan, raiseErrors);
    return plan;
}

IPtr<IBaseAcnt> GetNewBaseAcntIntf(IDataBase* db, int parent_ID)
{
    IPtr<IBaseAcnt> acnt = db->GetIntf<IBaseAcnt>(true);
    acnt->New(parent_ID, -1);
    return acnt;
}

IPtr<IAcnt> GetNewAcntIntf(IDataBase* db, int parent_ID, int copyFrom_ID)
{
    IPtr<IAcnt> acnt = db->GetIntf<IAcnt>(true);
    acnt->New(parent_ID, copyFrom_ID);
    return acnt;
}

IPtr<IPlan> GetNewPlanIntf(IDataBase* db)
{
    IPtr<IPlan> plan = db->GetIntf<IPlan>(true);
    plan->New(-1, -1);
    return plan;
}

IPtr<IPlanList> GetPlanListIntf(IDataBase* db, int self_ID)
{
    IPtr<IPlanList> list = db->GetIntf<IPlanList>(true);
    list->OpenPlans(self_ID);
    return list;
}

IPtr<IBxUnit> GetBxUnitIntf(IDataBase* db, int unit_ID)
{
    IPtr<IBxUnit> unit = db->GetIntfEx<IBxUnit>(1, true);
    unit->Open(unit_ID);
    return unit;
}

IPtr<IBxUnitList> GetBxAcntUnitList(IDataBase* db, int acnt_ID)
{
    IPtr<IBxUnitList> list = db->GetIntfEx<IBxUnitList>(1, true);
    list->OpenByPlan(acnt_ID);
    return list;
}

IPtr<IBxUnit> BxCurrency_N()
{
    return DefaultInstance<IBxUnit>(2);
}

IPtr<IBxUnitList> BxLinkedUnitList()
{
    return DefaultInstance<IBxUnitList>(2);
}

IPtr<IBxUnitList> BxAllUnitList()
{
    return DefaultInstance<IBxUnitList>(3);
}

void ReloadBxUnitsCache()
{
    BxAllUnitList()->Reload();
    BxLinkedUnitList()->Reload();
}
