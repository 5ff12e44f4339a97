#pragma once
// Types of relations between documents.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IfxDocRel_Type : IUnknown {
    FX_INTERFACE(IUnknown, "{4E72E95D-6D04-45FE-9A75-81C0E7C8D0DA}")
};

struct PKG_BUSINESS_EXPORT IfxDocRel_Types : IUnknown {
    FX_INTERFACE(IUnknown, "{647E074D-1779-4B7C-88C3-21C9E019510B}")
};
