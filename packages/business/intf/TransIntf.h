#pragma once
// Accounting transactions and their form.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include <functional>

struct PKG_BUSINESS_EXPORT IBxTransactions : IUnknown {
    FX_INTERFACE(IUnknown, "{5789CE4C-96F5-4E34-9BEA-939C9B57FD5B}")
};

struct PKG_BUSINESS_EXPORT ITransactionsForm : IUnknown {
    FX_INTERFACE(IUnknown, "{156088D8-7FA2-466B-B369-B82E0182AF18}")
};

using TBxTransSyncFilterCtrlProc = std::function<void(int filter_ID)>;
