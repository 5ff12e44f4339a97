#pragma once
// The module access points: every plug-in module, its exports and its main interface are reached through these
// routines, which pkg_core binds at start-up to the module list (FxModules).
#include "Interfaces.h"
#include "pkg_core_global.h"

#include <QString>
#include <type_traits>

// A loaded module; it stays loaded while a reference to its link exists.
struct IfxModuleLink : IUnknown {
    FX_INTERFACE(IUnknown, "{D763195E-923F-453D-BBF4-EA7092F35B58}")
    // The full path of the loaded shared object.
    virtual QString get_FileName() = 0;
    // The address of the named export; a missing export raises.
    virtual void* GetProc(const QString& name) = 0;
};

// Every export reached through GetModuleIntf: the controller (the caller's interface, or the module's link when the
// caller gave none) and the out result. A module declares it as
//   FX_MODULE_EXPORT void get_intf(IUnknown* controller, IPtr<IUnknown>& intf) { ... }
using TfxModuleProc = void (*)(IUnknown* controller, IPtr<IUnknown>& intf);
#define FX_MODULE_EXPORT extern "C" Q_DECL_EXPORT

using TGetModuleLinkProc = void (*)(const QString& name, IPtr<IfxModuleLink>& link);
using TGetModuleIntfProc = void (*)(const QString& moduleName, const QString& procName, IUnknown* controller,
                                    IPtr<IUnknown>& intf);
PKG_CORE_EXPORT extern TGetModuleLinkProc FGetModuleLink;
PKG_CORE_EXPORT extern TGetModuleIntfProc FGetModuleIntf;

// Each clears its out argument first and raises "...: not implemented" while its access point is empty.
PKG_CORE_EXPORT void GetModuleLink(const QString& name, IPtr<IfxModuleLink>& link);
PKG_CORE_EXPORT void GetModuleIntf(const QString& moduleName, const QString& procName, IUnknown* controller,
                                   IPtr<IUnknown>& intf);
PKG_CORE_EXPORT void GetModuleIntf(const QString& moduleName, const QString& procName, IPtr<IUnknown>& intf);
// The export "get_intf".
PKG_CORE_EXPORT void GetModuleIntf(const QString& moduleName, IPtr<IUnknown>& intf);
// The result queried for iid; raises "GetModuleIntf: interface "{...}" not supported" when it lacks it, leaving *obj
// empty. *obj receives a counted reference of the interface iid.
PKG_CORE_EXPORT void GetModuleIntf(const QString& moduleName, const QString& procName, const GUID& iid, void** obj);
PKG_CORE_EXPORT void GetModuleIntf(const QString& moduleName, const GUID& iid, void** obj);

// Loads a library outside the module list and returns the address of its export; the caller owns handle and unloads
// the library with dlclose(handle).
PKG_CORE_EXPORT void* GetDLLProc(const QString& libName, const QString& procName, void*& handle);

template <class T>
    requires(!std::is_same_v<T, IUnknown>)
void GetModuleIntf(const QString& moduleName, const QString& procName, IPtr<T>& obj)
{
    obj = nullptr;
    void* out = nullptr;
    GetModuleIntf(moduleName, procName, T::IID, &out);
    obj = IPtr<T>::attach(static_cast<T*>(out));
}

template <class T>
    requires(!std::is_same_v<T, IUnknown>)
void GetModuleIntf(const QString& moduleName, IPtr<T>& obj)
{
    GetModuleIntf(moduleName, QStringLiteral("get_intf"), obj);
}
