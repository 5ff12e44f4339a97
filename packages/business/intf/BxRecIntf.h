#pragma once
// Business operations and the documents they stand for.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "TransIntf.h"
#include "pkg_business_global.h"
#include "DateTime.h"

struct PKG_BUSINESS_EXPORT IBxObj : IUnknown {
    FX_INTERFACE(IUnknown, "{3EE12728-3330-4727-98B9-767C119BFC9D}")
};

struct PKG_BUSINESS_EXPORT IBxRecItems : IBxTransactions {
    FX_INTERFACE(IBxTransactions, "{17DE49A0-8726-415F-8C35-40C85061EEB8}")
};

struct PKG_BUSINESS_EXPORT IBxRec : IUnknown {
    FX_INTERFACE(IUnknown, "{9523B9D1-643D-446F-AFB0-BC24AA31F4A6}")
};

// The default date of business operations: the current date when the package is loaded.
PKG_BUSINESS_EXPORT extern TDateTime BxRecDefaultDT;
