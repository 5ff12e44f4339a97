#pragma once
// Packings, packing items and tares.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxPack : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{DAA33D2D-7CBD-4B69-9D1C-4E3BA6C35AC2}")
};

struct PKG_BUSINESS_EXPORT IfxPackItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{FC56F70B-B287-4983-A7F3-3E44322635C0}")
};

struct PKG_BUSINESS_EXPORT IfxTare : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{30959D3F-46B6-4821-803E-EB6780BB6E7F}")
};
