#pragma once
// Production entity classes: routes, technological operations and operations with their document links.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxProd_Route : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6F0D97CC-4BA9-44A5-8708-580313BD3B19}")
};

struct PKG_BUSINESS_EXPORT IfxProd_TOper : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{112FB44E-5C6B-427F-B3FB-663EC1F4D9CD}")
};

struct PKG_BUSINESS_EXPORT IfxProd_TOperGoodItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{2B57C4E3-46D4-4B6A-91BF-29647304D030}")
};

struct PKG_BUSINESS_EXPORT IfxProd_Oper : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1E599333-0628-47DF-B78F-3510A47CFF39}")
};

struct PKG_BUSINESS_EXPORT IfxProd_Oper_Doc_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{12E1FF33-BA7E-4FF1-A22F-24153075D44A}")
};

struct PKG_BUSINESS_EXPORT IfxProd_Oper_DocItem_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{F051E370-2928-4E40-97C0-5B0A3C4E48DA}")
};
