#pragma once
// The component behind an interface: a plug-in module hands out the form or frame it made through this interface.
#include "Interfaces.h"

class QObject;

struct IInterfaceComponentReference : IUnknown {
    FX_INTERFACE(IUnknown, "{E28B1858-EC86-4559-8FCD-6B4F824151ED}")
    virtual QObject* GetComponent() = 0;
};
