// Accessors of the price server, which the client programs register with the database session.
#include "PrcIntf.h"

#include "IntfCommon_p.h"

IPtr<IfxPriceServer> GetPriceServerIntf(IDataBase* db)
{
    return db->GetIntf<IfxPriceServer>(true);
}

IPtr<IfxPriceFormula> GetPriceFormulaIntf(IDataBase* db)
{
    return GetPriceServerIntf(db)->NewPriceFormula();
}

IPtr<IPriceList> GetPriceListIntf(IDataBase* db, int id)
{
    return GetPriceServerIntf(db)->GetPriceList(id);
}

IPtr<IPriceList> GetPriceListIntf(IDataBase* db, const QString& code)
{
    IPtr<IfxPriceServer> server = GetPriceServerIntf(db);
    return server->GetPriceList(server->FindPriceListInfo(code).ID);
}

void UpdatePriceProc(IDataBase* db, int priceList_ID, int good_ID, TDateTime date, int crc_ID, long double price,
                     bool touchGood)
{
    GetPriceServerIntf(db)->UpdatePrice(priceList_ID, good_ID, touchGood, price, crc_ID, date);
}
