#pragma once
// Accounting reports.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IBxRep : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{13B8F800-CE92-46A8-AE20-3758CC49E978}")
};
