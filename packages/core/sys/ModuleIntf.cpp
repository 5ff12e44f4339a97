#include "ModuleIntf.h"

#include "SysServ.h"

TGetModuleLinkProc FGetModuleLink = nullptr;
TGetModuleIntfProc FGetModuleIntf = nullptr;

void GetModuleLink(const QString& name, IPtr<IfxModuleLink>& link)
{
    link = nullptr;
    if (!FGetModuleLink)
        DIE(QStringLiteral("GetModuleLink: not implemented"));
    FGetModuleLink(name, link);
}

void GetModuleIntf(const QString& moduleName, const QString& procName, IUnknown* controller, IPtr<IUnknown>& intf)
{
    intf = nullptr;
    if (!FGetModuleIntf)
        DIE(QStringLiteral("GetModuleIntf: not implemented"));
    FGetModuleIntf(moduleName, procName, controller, intf);
}

void GetModuleIntf(const QString& moduleName, const QString& procName, IPtr<IUnknown>& intf)
{
    GetModuleIntf(moduleName, procName, nullptr, intf);
}

void GetModuleIntf(const QString& moduleName, IPtr<IUnknown>& intf)
{
    GetModuleIntf(moduleName, QStringLiteral("get_intf"), nullptr, intf);
}

void GetModuleIntf(const QString& moduleName, const QString& procName, const GUID& iid, void** obj)
{
    *obj = nullptr;
    IPtr<IUnknown> intf;
    GetModuleIntf(moduleName, procName, nullptr, intf);
    if (!intf || intf->QueryInterface(iid, obj) != S_OK) {
        *obj = nullptr;
        DIE(QStringLiteral("GetModuleIntf: interface \"%1\" not supported").arg(iid.toString()));
    }
}

void GetModuleIntf(const QString& moduleName, const GUID& iid, void** obj)
{
    GetModuleIntf(moduleName, QStringLiteral("get_intf"), iid, obj);
}
