#pragma once
// Wares of the ripening warehouse, their operations and document links.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxWare : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{637CA436-EE74-4C2A-8193-AD1DF0328A00}")
};

struct PKG_BUSINESS_EXPORT IfxWareItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{4C0D0859-5BBE-491E-8157-CB82529FB665}")
};

struct PKG_BUSINESS_EXPORT IfxWOper : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{BB52926D-331E-4C23-9262-A1BEC83C5BC3}")
};

struct PKG_BUSINESS_EXPORT IfxWOperItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{CF43B7A2-89DF-41BB-A4CF-E47C965866F6}")
};

struct PKG_BUSINESS_EXPORT IfxDocWOperRel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{28315321-8D6A-48AF-8E06-F54CEA89BBFC}")
};
