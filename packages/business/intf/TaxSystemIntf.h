#pragma once
// Tax systems of organisations and counterparties.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxTaxSystem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{36DFD7D0-01CC-4E2E-A3AB-CAF73DFDF746}")
};
