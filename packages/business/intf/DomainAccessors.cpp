// Accessors of accounts, banks, buildings, approval chains and internet shops: the objects are registered with the
// database session.
#include "AccountIntf.h"
#include "BankIntf.h"
#include "BuildingsIntf.h"
#include "ChainsIntf.h"
#include "IShopIntf.h"
#include "IntfCommon_p.h"

IPtr<IAccount> GetAccountIntf(IDataBase* db, int id, TDateTime dtLo, TDateTime dtHi)
{
    return AskIntf<IAccount>(db, [=](IAccount* account) {
        if (id == -1) {
            account->NewAccount();
            account->SetPeriod(dtLo, dtHi);
        } else {
            account->OpenAccount(id, dtLo, dtHi);
        }
    });
}

IPtr<IBank> GetBankIntf(IDataBase* db, int id)
{
    return AskIntf<IBank>(db, [id](IBank* bank) { bank->Open(id); });
}

IPtr<IfxBuildingsGroup> GetBuildingsGroupIntf(IDataBase* db, int id, int parent_ID)
{
    return AskIntf<IfxBuildingsGroup>(db, [=](IfxBuildingsGroup* group) { group->Open(id, parent_ID); });
}

IPtr<IfxBuilding> GetBuildingIntf(IDataBase* db, int id, int group_ID)
{
    return AskIntf<IfxBuilding>(db, [=](IfxBuilding* building) { building->Open(id, group_ID); });
}

IPtr<IfxDocStateChain> GetChainIntf(IDataBase* db, int id)
{
    return AskIntf<IfxDocStateChain>(db, [id](IfxDocStateChain* chain) { chain->Open(id); });
}

IPtr<IfxDocStateChainList> GetDocStateChainList(IDataBase* db, const QString& objCode, int obj_ID)
{
    return AskIntf<IfxDocStateChainList>(db, [&](IfxDocStateChainList* list) { list->SetObject(objCode, obj_ID); });
}

IPtr<IfxIShop> GetIShopIntf(IDataBase* db, int id)
{
    return AskIntf<IfxIShop>(db, [id](IfxIShop* shop) { shop->Open(id); });
}

IPtr<IfxIShopSyncTask> GetIShopSyncTaskIntf(IDataBase* db, int task_ID, int iShop_ID)
{
    return AskIntf<IfxIShopSyncTask>(db, [=](IfxIShopSyncTask* task) { task->OpenTask(task_ID, iShop_ID); });
}

IPtr<IfxIShopObj> GetIShopObjIntf(IDataBase* db, const QString& objCode, int obj_ID, int iShop_ID)
{
    return AskIntf<IfxIShopObj>(db, [&](IfxIShopObj* obj) { obj->OpenObject(objCode, obj_ID, iShop_ID); });
}
