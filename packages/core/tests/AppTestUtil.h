#pragma once
// Fakes of the host services for the tests of the application services and views.
#include "AppIntf.h"
#include "XTestUtil.h"

// Restores a hook variable when the test ends.
template <class T>
class HookGuard {
public:
    HookGuard(T& hook, T value) : hook_(hook), saved_(hook) { hook_ = value; }
    ~HookGuard() { hook_ = saved_; }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    T& hook_;
    T saved_;
};

// Application data whose view catalogue is one document.
class TestAppData : public Implements<TInterfacedObject, IfxAppData> {
public:
    static inline IPtr<IXItem> Views;  // <views><view id=...>...</views>

    void GetAttributes(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetViews(IPtr<IXItemIndex>& index) override
    {
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        list->AddItems(Views.get());
        GetXItemIndexIntf(list.get(), QStringLiteral("id"), index);
    }
    void GetCommands(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetProviders(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetActions(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetObjects(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void Reset() override {}

    static void Hook(IPtr<IfxAppData>& data) { data = make_intf<TestAppData, IfxAppData>(); }
};
