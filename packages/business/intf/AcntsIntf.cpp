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
IPtr<I> OpenedAcnt(IDataBase* db, int id, bool readOnly, bool raiseErrors)
{
    IPtr<I> obj;
    OpenAcnt(db, id, readOnly, obj, raiseErrors);
    return obj;
}

template <class I>
IPtr<I> NewAcnt(IDataBase* db, int parent_ID, int copyFrom_ID)
{
    return AskIntf<I>(db, [=](I* acnt) { acnt->New(parent_ID, copyFrom_ID); });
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
    return OpenedAcnt<IAcnt>(db, id, readOnly, raiseErrors);
}

bool GetPlanIntf(IDataBase* db, int id, bool readOnly, IPtr<IPlan>& plan, bool raiseErrors)
{
    return OpenAcnt(db, id, readOnly, plan, raiseErrors);
}

IPtr<IPlan> GetPlanIntf(IDataBase* db, int id, bool readOnly, bool raiseErrors)
{
    return OpenedAcnt<IPlan>(db, id, readOnly, raiseErrors);
}

IPtr<IBaseAcnt> GetNewBaseAcntIntf(IDataBase* db, int parent_ID)
{
    return NewAcnt<IBaseAcnt>(db, parent_ID, -1);
}

IPtr<IAcnt> GetNewAcntIntf(IDataBase* db, int parent_ID, int copyFrom_ID)
{
    return NewAcnt<IAcnt>(db, parent_ID, copyFrom_ID);
}

IPtr<IPlan> GetNewPlanIntf(IDataBase* db)
{
    return NewAcnt<IPlan>(db, -1, -1);
}

IPtr<IPlanList> GetPlanListIntf(IDataBase* db, int self_ID)
{
    return AskIntf<IPlanList>(db, [self_ID](IPlanList* list) { list->OpenPlans(self_ID); });
}

IPtr<IBxUnit> GetBxUnitIntf(IDataBase* db, int unit_ID)
{
    return AskIntf<IBxUnit>(db, 1, [unit_ID](IBxUnit* unit) { unit->Open(unit_ID); });
}

IPtr<IBxUnitList> GetBxAcntUnitList(IDataBase* db, int acnt_ID)
{
    return AskIntf<IBxUnitList>(db, 1, [acnt_ID](IBxUnitList* list) { list->OpenByPlan(acnt_ID); });
}

IPtr<IBxUnit> BxCurrency_N()
{
    return DefaultDataBase()->GetIntfEx<IBxUnit>(2, true);
}

IPtr<IBxUnitList> BxLinkedUnitList()
{
    return DefaultDataBase()->GetIntfEx<IBxUnitList>(2, true);
}

IPtr<IBxUnitList> BxAllUnitList()
{
    return DefaultDataBase()->GetIntfEx<IBxUnitList>(3, true);
}

void ReloadBxUnitsCache()
{
    BxAllUnitList()->Reload();
    BxLinkedUnitList()->Reload();
}
