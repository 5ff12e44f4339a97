#pragma once
// Codes of objects and their item lists.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxCode : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{C2D59D2C-EFA7-4E69-8E9B-B6E2949FD4CA}")
};

struct PKG_BUSINESS_EXPORT IfxCodeItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{FE919231-8AE6-46FC-9BAF-3936458A4FC7}")
};
