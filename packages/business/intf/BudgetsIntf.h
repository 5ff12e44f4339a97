#pragma once
// Centres of financial responsibility, budget clauses and payment clauses as entity objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

namespace BudgetsIntf {
struct PKG_BUSINESS_EXPORT IfxCFR : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9C8DCA1F-92BB-4CF8-8340-5919BF4F2240}")
};
}  // namespace BudgetsIntf

struct PKG_BUSINESS_EXPORT IfxBudgetClause : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{EEE6AE18-DAA0-460B-891A-D4309ADD801D}")
};

struct PKG_BUSINESS_EXPORT IfxPayClause : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{30194E02-40B0-4AB0-961F-3E4C36EB3011}")
};
