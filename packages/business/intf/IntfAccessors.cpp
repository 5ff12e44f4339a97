// The accessors and values of the declaration units that need no more than a lookup or a procedure variable.
#include "CBRIntf.h"
#include "DepartmentsIntf.h"
#include "DocIntf.h"
#include "FacesIntf.h"
#include "GdsIntf.h"
#include "IShopIntf.h"
#include "MagentoIntf.h"
#include "PrcIntf.h"
#include "StocksIntf.h"
#include "IntfCommon_p.h"
#include "SysServ.h"
#include "TOperIntf.h"

namespace {

// An object of the entity opened by its ID in a new work set of the database, as the interface I.
template <class I>
IPtr<I> OpenEntityAs(IDataBase* db, const QString& entity, int id)
{
    IPtr<IfxEntityWorkSet> ws;
    EntityLib()->GetWorkSet(db, ws);
    IPtr<IfxEntityObject> obj;
    ws->Open(entity, id, obj);
    IPtr<I> result = obj.query<I>();
    if (!result)
        DIE(QStringLiteral("Interface not supported"));
    return result;
}

}  // namespace

IPtr<IfxFace> GetFaceIntf(IDataBase* db, int id)
{
    return OpenEntityAs<IfxFace>(db, QStringLiteral("FACE"), id);
}

IPtr<IfxStock> GetStockIntf(IDataBase* db, int id)
{
    return OpenEntityAs<IfxStock>(db, QStringLiteral("STOCK"), id);
}

IPtr<IfxDepartment> GetDepartmentIntf(IDataBase* db, int id)
{
    return OpenEntityAs<IfxDepartment>(db, QStringLiteral("DEPART"), id);
}

const QStringList ArrayStocksQntFields = {QStringLiteral("QNT"), QStringLiteral("QRCP"), QStringLiteral("QRES"),
                                          QStringLiteral("ACCQNT")};
const QStringList ArrayStocksQntFieldsNames = {QStringLiteral("Кол-во"), QStringLiteral("Ож. прих"),
                                               QStringLiteral("Резерв"), QStringLiteral("Доступно")};

const QStringList ParamPrefixes = {QStringLiteral("ПЛ"), QStringLiteral("ЦП"), QStringLiteral("ТХ&"),
                                   QStringLiteral("TП&"), QStringLiteral("ДП&")};

TGetGDSearchIntfProc FGetGDSearchIntf = nullptr;

void GetGDSearchIntf(IDataBase* db, int number, IPtr<IGDSearch>& search)
{
    search = nullptr;
    CallAssigned(FGetGDSearchIntf, "IGDSearch: not implemented", db, number, search);
}

double LastInputQuant = 0;

TGetDocInputScriptObjProc FGetDocInputScriptObj = nullptr;

void GetDocInputScriptObj(IUnknown* docInput, QObject*& obj)
{
    obj = nullptr;
    CallAssigned(FGetDocInputScriptObj, "IfxERPDocInput: not implemented", docInput, obj);
}

TBxTOperRegsException::~TBxTOperRegsException() = default;

QString IShopStrQntMode(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("фактическое количество");
    case 1:
        return QStringLiteral("доступное количество");
    case 2:
        return QStringLiteral("фактическое количество + внешние склады");
    case 3:
        return QStringLiteral("доступное количество + внешние склады");
    default:
        return {};
    }
}

TGetCBRIntfProc FGetCBRIntf = nullptr;

void GetCBRIntf(IPtr<IfxCBR>& service)
{
    service = nullptr;
    CallAssigned(FGetCBRIntf, "FGetCBRIntf is not assigned", service);
}

TGetMagentoIntfProc FGetMagentoIntf = nullptr;

void GetMagentoIntf(IPtr<IfxMagento>& client)
{
    client = nullptr;
    CallAssigned(FGetMagentoIntf, "FGetMagentoIntf is not assigned", client);
}
