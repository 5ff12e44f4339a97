#include "BCodesIntf.h"

IPtr<IfxBCTypes> fxBCTypes(IDataBase* db)
{
    return db ? db->GetIntf<IfxBCTypes>(false) : IPtr<IfxBCTypes>();
}

IPtr<IfxBCServ> fxBCServ(IDataBase* db)
{
    return db ? db->GetIntf<IfxBCServ>(false) : IPtr<IfxBCServ>();
}
