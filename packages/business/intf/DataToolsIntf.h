#pragma once
// Data modules and data sources of the data export tools.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IExpDataModule : IUnknown {
    FX_INTERFACE(IUnknown, "{D292FF9C-E7C7-4FDA-A6A9-F36A0D77AC00}")
};

struct PKG_BUSINESS_EXPORT IExpDataSource : IUnknown {
    FX_INTERFACE(IUnknown, "{6477FE69-9833-4C4A-A04F-15DD0ACDCC57}")
};
