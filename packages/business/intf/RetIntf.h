#pragma once
// Cash registers: sections, set-up and the register objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT ICashLaysCache : IUnknown {
    FX_INTERFACE(IUnknown, "{0355B927-4EB1-422A-B5E1-1E34188216CD}")
};

struct PKG_BUSINESS_EXPORT IECRSection : IUnknown {
    FX_INTERFACE(IUnknown, "{BF29B94A-3918-492F-B3EF-EDF29E30E63F}")
};

struct PKG_BUSINESS_EXPORT IECRSections : IUnknown {
    FX_INTERFACE(IUnknown, "{3D4E003A-88C2-4FDA-A673-21CECC62E0F2}")
};

struct PKG_BUSINESS_EXPORT IECRSetup : IUnknown {
    FX_INTERFACE(IUnknown, "{B4BAE6D8-188B-431C-B4B0-CD40AE02CBFB}")
};

struct PKG_BUSINESS_EXPORT IdbECR : IUnknown {
    FX_INTERFACE(IUnknown, "{F88B2670-29F0-4950-8477-FE3B4E43DD51}")
};

struct PKG_BUSINESS_EXPORT IboECR : IdbECR {
    FX_INTERFACE(IdbECR, "{6DE52A64-E0EB-4DA4-9539-A88C2D2945C1}")
};

enum TTypeInvoice : int { tiPayDesk, tiReturn, tiAll };
