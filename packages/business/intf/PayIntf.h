#pragma once
// Payments and the links between payments and documents.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IPayLink : IUnknown {
    FX_INTERFACE(IUnknown, "{79A073F2-B2E4-477C-A3EE-C06BF9A71BAA}")
};

struct PKG_BUSINESS_EXPORT IPayLinks : IUnknown {
    FX_INTERFACE(IUnknown, "{0F39D5AB-3981-464C-AB71-263B52B06AF6}")
};

struct PKG_BUSINESS_EXPORT IPayDoc : IPayLinks {
    FX_INTERFACE(IPayLinks, "{B954CD4F-A9CA-465C-B732-1FA9B861D0BB}")
};

struct PKG_BUSINESS_EXPORT IPayItem : IPayLinks {
    FX_INTERFACE(IPayLinks, "{0E3E782E-3987-4CCE-A546-19357C2D2774}")
};

struct PKG_BUSINESS_EXPORT IPay : IUnknown {
    FX_INTERFACE(IUnknown, "{3087C603-15D3-4155-BE94-26BC99A68EBF}")
};

struct PKG_BUSINESS_EXPORT IPaidLink : IUnknown {
    FX_INTERFACE(IUnknown, "{C9C0756D-D143-4503-989B-661BCBDD1D6C}")
};

struct PKG_BUSINESS_EXPORT IPaidLinks : IUnknown {
    FX_INTERFACE(IUnknown, "{108C5F30-CA6D-4CA9-B0D5-8727515F1A58}")
};

struct PKG_BUSINESS_EXPORT IPaidDoc : IPaidLinks {
    FX_INTERFACE(IPaidLinks, "{F3B1D90A-69AF-4F5A-871F-1B24198EBC6A}")
};

struct PKG_BUSINESS_EXPORT IPaidItem : IPaidLinks {
    FX_INTERFACE(IPaidLinks, "{200B7FCE-4719-4C84-B151-865056208708}")
};
