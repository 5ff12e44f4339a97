#pragma once
// CRM contacts.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxContact : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{61BE0AB6-B629-47A8-A386-EEB70AFEE4ED}")
};
