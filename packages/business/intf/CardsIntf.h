#pragma once
// Discount cards and their operations.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT ICard : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6735F4D7-D60F-4B60-A9B2-B7F2CC29661F}")
};

struct PKG_BUSINESS_EXPORT IfxCardOpers : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{2D12A9BE-EE61-4FE4-9EC5-AAAF697DF2E9}")
};

struct PKG_BUSINESS_EXPORT IfxCardOper : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{46DB5B0F-77C5-49C7-AB47-EB648078657C}")
};

struct PKG_BUSINESS_EXPORT IfxCardOperType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{E4A7A65E-E3EC-4060-84A2-1E5A3C0E35FA}")
};

enum TCardType : int {
    ctEmptyCard,
    ctDiscountCard,
    ctNextGoodDiscount,
    ctCertificate,
    ctEmptyCardTemplate,
    ctDiscountCardTemplate
};
