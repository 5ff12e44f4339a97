#pragma once
// Warehouse documents and their lines.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IWMSDocItem : IUnknown {
    FX_INTERFACE(IUnknown, "{155E8BFA-07FA-43A7-A72C-4CD06F95810E}")
};

struct PKG_BUSINESS_EXPORT IWMSDocument : IUnknown {
    FX_INTERFACE(IUnknown, "{E2E4E008-4DCB-4CA6-9B48-4E0112F72FB0}")
};
