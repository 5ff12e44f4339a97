#pragma once
// Budget planning: limits, period constants, week and year plans, analysis types.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct IDataBase;

struct PKG_BUSINESS_EXPORT IBpLimit : IUnknown {
    FX_INTERFACE(IUnknown, "{C3F92605-B206-4127-96C0-2F6FAF9FD29A}")
    virtual void Open(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IBpPeriodConst : IUnknown {
    FX_INTERFACE(IUnknown, "{BB153DAD-824B-4047-BEF5-E1A1459B9671}")
    virtual void Open(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IBpWeekPlans : IUnknown {
    FX_INTERFACE(IUnknown, "{27F350D8-0D84-4873-B75B-6745B60419FB}")
};

struct PKG_BUSINESS_EXPORT IBpYearPlan : IUnknown {
    FX_INTERFACE(IUnknown, "{AE25EE8E-4CD4-409C-87BE-D4C792F39719}")
    // New when the process or the year is below 1; fixed reads the fixed plan.
    virtual void Open(int tProc_ID, int year, bool fixed) = 0;
};

struct PKG_BUSINESS_EXPORT IBpAnalisisTypeItems : IUnknown {
    FX_INTERFACE(IUnknown, "{96FC7C38-0693-4619-8F29-431AD85A867C}")
};

struct PKG_BUSINESS_EXPORT IBpAnalisisType : IUnknown {
    FX_INTERFACE(IUnknown, "{2603D493-65ED-402F-96FE-9D77B4AF1AD6}")
    virtual void Open(int id) = 0;
};

// Planning objects opened by ID (0 or less: a new one); the yearly plan of a process.
PKG_BUSINESS_EXPORT IPtr<IBpLimit> GetBpLimitIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IBpPeriodConst> GetBpPeriodConstIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IBpAnalisisType> GetBpAnalisisTypeIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IBpYearPlan> GetBpYearPlanIntf(IDataBase* db, int tProc_ID, int year, bool fixed);
