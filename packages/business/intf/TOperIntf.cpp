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
