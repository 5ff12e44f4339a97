#include "XDataModule.h"

#include "SQLParams.h"
#include "SysDump.h"
#include "SysServ.h"
#include "XData.h"

namespace {
const int DefaultMasterDelay = 600;

// The module's parameters as a variable list; a module whose parameters are a plain bag cannot take XML ones.
IPtr<IfxVarList> paramList(IDataModule* module)
{
    IPtr<IDump> params = module->get_Params();
    IPtr<IfxVarList> list = params ? params.query<IfxVarList>() : IPtr<IfxVarList>();
    if (!list)
        DIE(QStringLiteral("Interface not supported: %s"), {QStringLiteral("IfxVarList")});
    return list;
}
}  // namespace

TFieldType TXParamItem::get_DataType()
{
    if (!element_)
        return ftUnknown;
    const Variant type = element_->get_Attr(QStringLiteral("type"));
    return type.IsEmptyOrNull() ? ftUnknown : StrToFieldType(type.ToString());
}

QString GetDSItemType(IXItem* element)
{
    const Variant type = element->get_Attr(QStringLiteral("type"));
    if (!type.IsEmptyOrNull() && !type.ToString().isEmpty())
        return type.ToString();
    IPtr<IXItem> child;
    if (element->FindItem(QStringLiteral("sql"), child))
        return QStringLiteral("sql");
    if (element->FindItem(QStringLiteral("fs"), child))
        return QStringLiteral("fs");
    return {};
}

void LoadXParams(IfxVarList* list, IXItem* moduleElement)
{
    IPtr<IXItem> params;
    if (!moduleElement->FindItem(QStringLiteral("params"), params))
        return;
    for (int i = 0; i < params->get_Count(); ++i) {
        IPtr<IXItem> child = params->get_Items(i);
        if (child->get_Name() != QLatin1String("param"))
            continue;
        const QString name = XAttr(child.get(), QStringLiteral("name")).ToString();
        auto item = make_intf<TXParamItem, IXParamItem>(name, child.get());
        const int existing = list->IndexOf(name);
        if (existing >= 0) {
            // The parameter is described anew but keeps the value it has.
            item->set_Value(list->get_Value(existing));
            list->Delete(existing);
        } else {
            const Variant value = child->get_Value();
            item->set_Value(value.IsEmpty() || (value.IsStr() && value.ToString().isEmpty()) ? Variant(Null) : value);
        }
        list->Add(item.get());
    }
}

void GetXDataSourceIntf(IDataBase* db, IXItem* element, IPtr<IDataSource>& source)
{
    IPtr<IXDSFactory> factory = db->GetIntf<IXDSFactory>(true);
    source = factory->CreateDataSource(element);
}

void LoadXDataSources(IDataBase* db, IDataModule* module, IXItem* moduleElement)
{
    for (int i = 0; i < moduleElement->get_Count(); ++i) {
        IPtr<IXItem> child = moduleElement->get_Items(i);
        if (child->get_Name().compare(u"datasource", Qt::CaseInsensitive) != 0)
            continue;
        IPtr<IDataSource> source;
        GetXDataSourceIntf(db, child.get(), source);
        module->AddDataSource(source.get());
    }
}

void LoadXDataLinks(IDataModule* module)
{
    for (int i = 0; i < module->get_DataSourceCount(); ++i) {
        IPtr<IXDataSource> source = module->get_DataSource(i).query<IXDataSource>();
        IPtr<IXItem> element = source ? source->get_XItem() : IPtr<IXItem>();
        if (!element)
            continue;
        const QString masterName = XAttr(element.get(), QStringLiteral("master"), QString()).ToString();
        IPtr<IDataSource> master;
        if (masterName.isEmpty() || !module->FindDataSource(masterName, master))
            continue;
        const QString fields = XAttr(element.get(), QStringLiteral("master_fields")).ToString();
        const Variant delay = element->get_Attr(QStringLiteral("master_delay"));
        source->SetMaster(master.get(), fields, delay.IsEmptyOrNull() ? DefaultMasterDelay : StrToInt(delay.ToString()));
    }
}

void LoadXDataModule(IDataModule* module, IXItem* moduleElement)
{
    LoadXParams(paramList(module).get(), moduleElement);
    LoadXDataSources(module->get_DataBase().get(), module, moduleElement);
    LoadXDataLinks(module);
}

void DM_Assign(IDataModule* dest, IDataModule* source)
{
    for (int i = 0; i < source->get_DataSourceCount(); ++i)
        dest->AddDataSource(source->get_DataSource(i).get());
    Dump_Assign(dest->get_Params().get(), source->get_Params().get(), QString());
}

void DM_SetParams(IDataModule* module)
{
    IPtr<IDump> params = module->get_Params();
    for (int i = 0; i < module->get_DataSourceCount(); ++i) {
        IPtr<IXDataSource> source = module->get_DataSource(i).query<IXDataSource>();
        IPtr<IDump> target = source ? source->get_Params() : IPtr<IDump>();
        if (target)
            Dump_Assign(target.get(), params.get(), QString());
    }
}
