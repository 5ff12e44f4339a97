#include "Interfaces.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

TObject::~TObject() = default;

QString TObject::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    // Modules keep their classes in namespaces of their own; messages show the bare class name.
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

bool Supports(IUnknown* intf, const GUID& iid)
{
    void* out = nullptr;
    if (!intf || intf->QueryInterface(iid, &out) != S_OK)
        return false;
    // Every interface pointer is an IUnknown pointer; the found one may belong to an aggregated part, so it is
    // released through itself.
    static_cast<IUnknown*>(out)->_Release();
    return true;
}

HRESULT TInterfacedObject::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = GetInterfaceEntry(iid);
    if (!*obj)
        return E_NOINTERFACE;
    _AddRef();
    return S_OK;
}

int32_t TInterfacedObject::_AddRef()
{
    return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TInterfacedObject::_Release()
{
    const int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

void* TInterfacedObject::GetInterfaceEntry(const GUID& iid)
{
    if (iid == IUnknown::IID)
        return AsUnknown();
    return nullptr;
}
