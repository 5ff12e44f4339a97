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
    static inline IPtr<IXItem> Commands;  // <cmds><cmd code=...>...</cmds>, or none
    void GetCommands(IPtr<IXItemIndex>& index) override
    {
        index = nullptr;
        if (!Commands)
            return;
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        list->AddItems(Commands.get());
        GetXItemIndexIntf(list.get(), QStringLiteral("code"), index);
    }
    void GetProviders(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetActions(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetObjects(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void Reset() override {}

    static void Hook(IPtr<IfxAppData>& data) { data = make_intf<TestAppData, IfxAppData>(); }
};

// A library of one document.
class TestLib : public Implements<TInterfacedObject, IXLib> {
public:
    static inline IPtr<IXItem> Doc;
    int get_Count() override { return 1; }
    IPtr<IXItem> get_Items(int) override { return Doc; }
    QString get_Names(int) override { return "rep.pan.xml"; }
    QString get_FileNames(int) override { return "rep.pan.xml"; }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>& root) override
    {
        root = Doc;
        return true;
    }
    int IndexOfPrefix(const QString&) override { return 0; }
    bool SelectByMask(const QString&, const QString&, IPtr<IXItemList>&) override { return false; }
    bool Select(const QString&, IPtr<IXItemList>&) override { return false; }
    bool SelectIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    bool GetIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
};

inline void TestLibHook(const QString&, IPtr<IXLib>& lib)
{
    lib = make_intf<TestLib, IXLib>();
}
