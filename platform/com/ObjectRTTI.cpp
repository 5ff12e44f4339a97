#include "ObjectRTTI.h"

namespace {

// Asks for an interface of an object the caller keeps alive; the found reference is handed over.
template <class I>
IPtr<I> queryHeld(IUnknown* intf)
{
    void* out = nullptr;
    if (intf->QueryInterface(I::IID, &out) != S_OK)
        return {};
    return IPtr<I>::attach(static_cast<I*>(out));
}

}  // namespace

TObject* InstanceOf(IUnknown* intf)
{
    if (!intf)
        return nullptr;
    IPtr<IObjectReference> ref = queryHeld<IObjectReference>(intf);
    return ref ? ref->GetInstance() : nullptr;
}

ObjectBinding BindingOf(IUnknown* intf)
{
    ObjectBinding b;
    if (!intf)
        return b;
    b.rtti = queryHeld<IObjectRTTI>(intf);
    if (b.rtti)
        b.instance = InstanceOf(intf);
    return b;
}
