#pragma once
// The object behind an interface and the binding through which scripts reach an object's members by name.
#include "Interfaces.h"

class QString;
class Variant;

struct IObjectReference : IUnknown {
    FX_INTERFACE(IUnknown, "{FFB00251-6807-4C72-BB9B-DB108C80F6DE}")
    virtual TObject* GetInstance() = 0;
};

// The script binding of an object: names come in upper case, arguments as a variant array whose element 0 is the
// first argument; a method without a result leaves it empty.
struct IObjectRTTI : IUnknown {
    FX_INTERFACE(IUnknown, "{F0C6F874-ABCC-4A4A-98B4-FC54428BBA1C}")
    virtual Variant GetProp(TObject* instance, const QString& classType, const QString& name) = 0;
    virtual void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) = 0;
    virtual Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) = 0;
};

// The object behind an interface (through IObjectReference); nullptr for nil and for an interface that does not say.
// The caller holds a reference to intf.
COM_EXPORT TObject* InstanceOf(IUnknown* intf);

// An object's binding (holding a reference, so the object lives while it is used) with the object behind it, as
// InstanceOf gives it; an empty binding when the object has none. The caller holds a reference to intf.
struct ObjectBinding {
    IPtr<IObjectRTTI> rtti;
    TObject* instance = nullptr;
};
COM_EXPORT ObjectBinding BindingOf(IUnknown* intf);
