#pragma once
// Logic of document processes.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IfxDocRLogicItem : IUnknown {
    FX_INTERFACE(IUnknown, "{8FB31283-4540-4FC3-910B-83E11087A2FD}")
};

struct PKG_BUSINESS_EXPORT IfxDocRLogic : IUnknown {
    FX_INTERFACE(IUnknown, "{C620C4D7-0976-4245-8356-51B6037DAEF0}")
};
