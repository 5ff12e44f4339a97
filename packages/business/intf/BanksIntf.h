#pragma once
// Banks and bank accounts as entity objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxBank : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{37F747CC-7D86-4B81-87B8-2DA11F504D90}")
};

struct PKG_BUSINESS_EXPORT IfxBankAccount : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{DCBC19ED-80AE-4B66-A7DC-4A3B7EE15FD4}")
};
