// Accessors of planning objects: the objects are registered with the database session.
#include "PlanningIntf.h"

#include "IntfCommon_p.h"

namespace {

template <class I>
IPtr<I> OpenByID(IDataBase* db, int id)
{
    return AskIntf<I>(db, [id](I* obj) { obj->Open(id); });
}

}  // namespace

IPtr<IBpLimit> GetBpLimitIntf(IDataBase* db, int id)
{
    return OpenByID<IBpLimit>(db, id);
}

IPtr<IBpPeriodConst> GetBpPeriodConstIntf(IDataBase* db, int id)
{
    return OpenByID<IBpPeriodConst>(db, id);
}

IPtr<IBpAnalisisType> GetBpAnalisisTypeIntf(IDataBase* db, int id)
{
    return OpenByID<IBpAnalisisType>(db, id);
}

IPtr<IBpYearPlan> GetBpYearPlanIntf(IDataBase* db, int tProc_ID, int year, bool fixed)
{
    return AskIntf<IBpYearPlan>(db, [=](IBpYearPlan* plan) { plan->Open(tProc_ID, year, fixed); });
}
