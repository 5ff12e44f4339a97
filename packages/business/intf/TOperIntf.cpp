#include "TOperIntf.h"

#include "DataSetHelpers.h"
#include "IntfCommon_p.h"

bool GetTOper_IDByObjType(IDataBase* db, const QString& objType, int type_ID, int& tOper_ID)
{
    tOper_ID = -1;
    TDataSet* attach = GetDBClientDS(db, QStringLiteral("TOpers$Attach"));
    if (!Data_Locate(attach, QStringLiteral("CODE;TYPE_ID;FLAGS"), VarArrayOf({objType, type_ID, 1})))
        return false;
    tOper_ID = attach->FieldByName(QStringLiteral("TOper_ID"))->AsInteger();
    return true;
}

IPtr<ITOper> GetTOperIntf(IDataBase* db, int id, bool asCopy)
{
    return AskIntf<ITOper>(db, [=](ITOper* tOper) { tOper->Open(id, asCopy); });
}

IPtr<IBxTTransaction> GetBxTTransactionIntf(IDataBase* db, int id, bool asCopy)
{
    return AskIntf<IBxTTransaction>(db, [=](IBxTTransaction* transaction) { transaction->Open(id, asCopy); });
}

IPtr<IBxRegModel> GetBxRegModelIntf(IDataBase* db, int id)
{
    return AskIntf<IBxRegModel>(db, [id](IBxRegModel* model) { model->Open(id); });
}

IPtr<IBxTProc> GetBxTProcIntf(IDataBase* db, int id)
{
    return AskIntf<IBxTProc>(db, [id](IBxTProc* proc) { proc->Open(id); });
}
