#pragma once
// Warehouse cells and cell types.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxCellType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1AFEFCFC-9E36-4026-A50B-BE657961C9D5}")
};

struct PKG_BUSINESS_EXPORT IfxCell : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1B5F53AF-8188-41B9-9141-F8D497BB9692}")
};
