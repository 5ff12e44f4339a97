#pragma once
// Business directions and delivery types.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxBusinessDirection : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{331ADD4E-D07E-451B-B328-D29102DB40BD}")
};

struct PKG_BUSINESS_EXPORT IfxDeliveryType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{68E8F8E9-7BA6-4961-9FE0-C5B2A5CEEF67}")
};
