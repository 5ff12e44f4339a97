#pragma once
// Overhead types, overheads and the overheads of documents.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IOverheadType : IUnknown {
    FX_INTERFACE(IUnknown, "{50007F34-43F4-4148-BC9B-6432E5B2BB8D}")
};

struct PKG_BUSINESS_EXPORT IOverheadTypes : IUnknown {
    FX_INTERFACE(IUnknown, "{6A55407E-1F72-455F-8915-5E0A6E8CE6B5}")
};

struct PKG_BUSINESS_EXPORT IOverhead : IUnknown {
    FX_INTERFACE(IUnknown, "{7014BF58-B90A-4797-A8DC-6B1E829F3091}")
};

struct PKG_BUSINESS_EXPORT IDocOverhead : IOverhead {
    FX_INTERFACE(IOverhead, "{0E5AB379-6809-49DB-8EC2-DD160E0022D4}")
};

struct PKG_BUSINESS_EXPORT IDocOverheadList : IUnknown {
    FX_INTERFACE(IUnknown, "{3A832EFD-3F56-419A-9D71-0FDA27B3583F}")
};
