#include "GdsActions.h"

#include "DataObjs.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "ViewIntf.h"

#include <QApplication>
#include <QWidget>

namespace {

const QString SGoodInfoPager = QStringLiteral("{198EE41C-7A4E-46E9-A110-3BA7B59EB23B}");

IPtr<IDump> InfoParams(IDataBase* db, int good_ID, IUnknown* host)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("db"), Variant(IPtr<IUnknown>(db)));
    params->set_ByName(QStringLiteral("id"), Variant(good_ID));
    if (host)
        params->set_ByName(QStringLiteral("host"), Variant(IPtr<IUnknown>(host)));
    return params;
}

}  // namespace

void Good_ShowInfo(IDataBase*, IDump* params)
{
    IPtr<IfxViewPager> pager;
    GetViewPagerIntf(QApplication::activeWindow(), QStringLiteral("gds.dm.xml"), SGoodInfoPager, params, pager);
}

void Good_ShowInfo(IDataBase* db, int good_ID, IUnknown* host)
{
    Good_ShowInfo(db, InfoParams(db, good_ID, host).get());
}

void Good_ShowQntInfo(IDataBase* db, int good_ID, IUnknown* host)
{
    Good_ShowInfo(db, InfoParams(db, good_ID, host).get());
}

bool Good_Select(IDataBase* db, int& id)
{
    IPtr<IfxDataParams> params;
    GetDataObjIntf(db, QStringLiteral("GOOD"), params);
    params->set_ByName(QStringLiteral("ID"), Variant(id));
    params->Define(QStringLiteral("def$nomultiselect"));
    if (!params->Exec(QStringLiteral("SELECT")))
        return false;
    id = params->get_ByName(QStringLiteral("ID")).ToInt();
    return true;
}

bool Good_Select(IDataBase* db, int id, IPtr<IfxIDList>& ids)
{
    ids = nullptr;
    IPtr<IfxDataParams> params;
    GetDataObjIntf(db, QStringLiteral("GOOD"), params);
    params->set_ByName(QStringLiteral("ID"), Variant(id));
    if (!params->Exec(QStringLiteral("SELECT")))
        return false;
    Dump_GetIntf(params.get(), ids, false);
    return true;
}
