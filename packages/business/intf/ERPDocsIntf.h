#pragma once
// Payment and supply rules of ERP documents and VAT operations of invoices.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxERPDocPayRule : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D9DB7E78-D4C4-45AD-B5BE-3C780170F54D}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocSuppRule : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{669F0E94-AF1A-49D4-8A26-873464321DC2}")
};

struct PKG_BUSINESS_EXPORT IfxAfNdsOper : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{CF7DBA49-ABDE-4C0C-AB8D-4A16BC15C605}")
};
