#include "BCServ.h"

#include "SysClasses.h"
#include "XData.h"

namespace {

IPtr<IXItem>& Loaded()
{
    static IPtr<IXItem> data;
    return data;
}

}  // namespace

IPtr<IXItem> BCObjTypes::Data()
{
    IPtr<IXItem>& data = Loaded();
    if (!data)
        data = XLib_LoadXItem(QStringLiteral("bcodes.dm.xml"), QStringLiteral("data"), QStringLiteral("id"),
                              Variant(QStringLiteral("bc_obj_types")), true);
    return data;
}

void BCObjTypes::Reset()
{
    Loaded() = nullptr;
}

int BCObjTypes::Count()
{
    return Data()->get_Count();
}

QString BCObjTypes::GetName(int id)
{
    IPtr<IXItem> kind = FindXItem(Data().get(), QStringLiteral("tr"), QStringLiteral("id"), Variant(QString::number(id)), true);
    return VarToStr(kind->get_Attr(QStringLiteral("caption")));
}

void BCObjTypes::GetRec(int index, IPtr<IDump>& rec)
{
    IPtr<IXItem> kind = Data()->get_Items(index);
    rec = nullptr;
    if (!kind->GetAttrList(rec) || !rec)
        rec = GetDumpIntf();
    IPtr<IXItem> scan;
    if (kind->FindItem(QStringLiteral("scan.sql"), scan))
        rec->set_ByName(QStringLiteral("scan.sql"), Variant(VarToStr(scan->get_Value()).trimmed()));
}
