#pragma once
// Cheques, cheque lines and cheque payments.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include <QString>
#include <functional>

struct PKG_BUSINESS_EXPORT IChequeItem : IUnknown {
    FX_INTERFACE(IUnknown, "{97561E8E-B587-44F1-BB55-131AD50429E3}")
};

struct PKG_BUSINESS_EXPORT IdbChequePays : IUnknown {
    FX_INTERFACE(IUnknown, "{19AB8D53-05DB-4E8C-ABC2-450F89F65A78}")
};

struct PKG_BUSINESS_EXPORT IdbCheque : IUnknown {
    FX_INTERFACE(IUnknown, "{9E341BCA-A902-4812-A1BD-928144DA4F7B}")
};

struct PKG_BUSINESS_EXPORT IboCheque : IdbCheque {
    FX_INTERFACE(IdbCheque, "{7B7FE967-78C1-4B1A-AE40-B3296E84CA47}")
};

using TOnGetGoodProp = std::function<QString(int good_ID, int propIdx)>;
