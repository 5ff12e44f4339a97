#pragma once
// Currencies and currency formulas.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IfxCurrency : IUnknown {
    FX_INTERFACE(IUnknown, "{18C83CEA-5726-45A3-8078-F879D3D684D7}")
};

struct PKG_BUSINESS_EXPORT IfxCrcFormula : IUnknown {
    FX_INTERFACE(IUnknown, "{56C45C9D-1C62-4CE2-87E2-FECFACAA8896}")
};
