#pragma once
// Budgets, budget items and clauses of the older object model.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IDBObjItems : IUnknown {
    FX_INTERFACE(IUnknown, "{D8EA474B-14CF-470C-9C05-F217FAEFD393}")
};

struct PKG_BUSINESS_EXPORT IDBObjItem : IUnknown {
    FX_INTERFACE(IUnknown, "{0B475C15-2142-404D-8085-E16D13C4C5D1}")
};

struct PKG_BUSINESS_EXPORT IBudgetItem : IDBObjItem {
    FX_INTERFACE(IDBObjItem, "{D9C7C091-5E7C-459D-99F3-374D48B06FE7}")
};

struct PKG_BUSINESS_EXPORT IBudget : IUnknown {
    FX_INTERFACE(IUnknown, "{87238474-48AE-4CC6-BDCB-93B696AC7B5A}")
};

struct PKG_BUSINESS_EXPORT IBudgetClause : IDBObjItem {
    FX_INTERFACE(IDBObjItem, "{A0C9A981-3060-4E69-A6FD-835FA97EC060}")
};

struct PKG_BUSINESS_EXPORT IBudgetClauses : IUnknown {
    FX_INTERFACE(IUnknown, "{E113F06A-64F7-49E9-9DAE-A575B7954B88}")
};

namespace BudgetIntf {
struct PKG_BUSINESS_EXPORT IfxCFR : IfxEntity {
    FX_INTERFACE(IfxEntity, "{5B4388D5-5180-4BF4-ADE5-D0C4E02B2100}")
};
}  // namespace BudgetIntf
