#include "ObjectRTTI.h"

TObject* InstanceOf(IUnknown* intf)
{
    if (!intf)
        return nullptr;
    IPtr<IObjectReference> ref = IPtr<IUnknown>(intf).query<IObjectReference>();
    return ref ? ref->GetInstance() : nullptr;
}
