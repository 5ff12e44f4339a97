#pragma once
// The class of the fixtures' document lines: counts its field changes and answers the save tree's order question
// with a code the test sets.
#include "EntClasses.h"

// The identity the lines are registered under.
struct ITestLine : IUnknown {
    FX_INTERFACE(IUnknown, "{5E0B3C1A-2D4F-4E61-9A7B-0C1D2E3F4A5B}")
};

class TestLine : public Implements<TfxEntityObject, ITestLine> {
public:
    using Implements::Implements;
    static inline int OrderCode = 2;
    int SetCount = 0;

    void DoSetFieldValue(const QString&, const Variant&, const Variant&) override { ++SetCount; }
    void DoResolveUpdateOrder(TfxEntityObject*, const QString&, int& order) override { order = OrderCode; }

    static TestLine* Of(const IPtr<IfxEntityObject>& obj)
    {
        return dynamic_cast<TestLine*>(IPtr<IObjectReference>(obj.query<IObjectReference>())->GetInstance());
    }
};
