#pragma once
// The central bank's currency-rate service.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IfxCBRRatios : IUnknown {
    FX_INTERFACE(IUnknown, "{7DBE0344-A5DE-4AF2-9FD2-B2F8DABCEBA2}")
};

struct PKG_BUSINESS_EXPORT IfxCBR : IUnknown {
    FX_INTERFACE(IUnknown, "{217A39A7-131D-4A38-BB93-2FC9D1B59DA5}")
};

// Set by the client programs: the central bank's rate service.
using TGetCBRIntfProc = void (*)(IPtr<IfxCBR>& service);
PKG_BUSINESS_EXPORT extern TGetCBRIntfProc FGetCBRIntf;
// Raises "FGetCBRIntf is not assigned" while the procedure is unset.
PKG_BUSINESS_EXPORT void GetCBRIntf(IPtr<IfxCBR>& service);
