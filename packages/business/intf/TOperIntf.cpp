#include "TOperIntf.h"

#include "DataSetHelpers.h"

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
    IPtr<ITOper> tOper = db->GetIntf<ITOper>(true);
    tOper->Open(id, asCopy);
    return tOper;
}

IPtr<IBxTTransaction> GetBxTTransactionIntf(IDataBase* db, int id, bool asCopy)
{
    IPtr<IBxTTransaction> transaction = db->GetIntf<IBxTTransaction>(true);
    transaction->Open(id, asCopy);
    return transaction;
}

IPtr<IBxRegModel> GetBxRegModelIntf(IDataBase* db, int id)
{
    IPtr<IBxRegModel> model = db->GetIntf<IBxRegModel>(true);
    model->Open(id);
    return model;
}
