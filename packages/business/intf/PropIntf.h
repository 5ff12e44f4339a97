#pragma once
// Properties, their value lists and the property values of objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IProps : IUnknown {
    FX_INTERFACE(IUnknown, "{99AB16EE-45C0-4937-8469-A36BE3633E18}")
};

struct PKG_BUSINESS_EXPORT IProp : IUnknown {
    FX_INTERFACE(IUnknown, "{DFDBDC6D-0C70-4636-93C1-A497CE5AF8F8}")
};

struct PKG_BUSINESS_EXPORT IPropValueList : IUnknown {
    FX_INTERFACE(IUnknown, "{D20DD504-1617-48BB-9FF2-EB5EF0CD98D4}")
};

struct PKG_BUSINESS_EXPORT IPropValueListItem : IUnknown {
    FX_INTERFACE(IUnknown, "{0E59A27F-F923-4605-A2F1-2287335FEC88}")
};

struct PKG_BUSINESS_EXPORT IObjProps : IUnknown {
    FX_INTERFACE(IUnknown, "{F78652D6-AF99-40C7-BA61-8DF9918D0E4B}")
};

struct PKG_BUSINESS_EXPORT IObjPropItem : IUnknown {
    FX_INTERFACE(IUnknown, "{4EA215A0-AC3B-405D-8774-11455CFB96FB}")
};

struct PKG_BUSINESS_EXPORT IObjPropValue : IUnknown {
    FX_INTERFACE(IUnknown, "{B85BBB23-2973-4DC9-8835-B05B17E2D482}")
};
