#include "EntServ.h"

#include "DBClasses.h"
#include "DataObjs.h"
#include "SysDump.h"

void TfxEntityPr::GetWorkSetFromParams(IDump* params, IPtr<IfxEntityWorkSet>& workSet)
{
    if (Dump_GetIntf(params, QStringLiteral("_ws_"), workSet, false) && workSet)
        return;
    IPtr<IDataBase> db;
    if (IPtr<IfxDataParams> dataParams = IPtr<IDump>(params).query<IfxDataParams>())
        dataParams->get_DB(db);
    if (!db)
        db = DBSession()->GetDefaultDataBase();
    EntityLib()->GetWorkSet(db.get(), workSet);
    params->set_ByName(QStringLiteral("_ws_"), Variant(workSet));
}
