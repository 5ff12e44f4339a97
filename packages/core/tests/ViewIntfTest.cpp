#include "AppTestUtil.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "ViewIntf.h"

#include <QWidget>
#include <functional>

namespace {

// A view instance as a host keeps it: attached to its control while it holds it.
class TestView : public Implements<TInterfacedObject, IfxViewInstance> {
public:
    explicit TestView(QWidget* control) : control_(control) { SetVInst(control_, this); }
    ~TestView() override { SetVInst(control_, nullptr); }

    IPtr<IfxViewHost> host;
    IPtr<IDump> params = GetDumpIntf();
    IPtr<IXItem> item;
    QStringList calls;

    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void SetSite(IfxViewSite*) override {}
    IPtr<IfxViewInstance> GetOwnerView() override { return nullptr; }
    void SetOwnerView(IfxViewInstance*) override {}
    QWidget* GetHost() override { return hostControl_; }
    void SetHost(QWidget* control) override { hostControl_ = control; }
    QString GetID() override { return VarToStr(item ? item->get_Attr("id") : Variant()); }
    void SetID(const QString&) override {}
    QString GetCaption() override { return {}; }
    void SetCaption(const QString&) override {}
    IPtr<IXItem> GetXItem() override { return item; }
    IPtr<IXItem> GetInstanceItem() override { return nullptr; }
    IPtr<IXItem> GetParamsItem() override { return nullptr; }
    QString GetPrefix() override { return {}; }
    void SetPrefix(const QString&) override {}
    IPtr<IDump> GetParams() override { return params; }
    int GetIndex() override { return -1; }
    bool IsOpened() override { return false; }
    bool IsActive() override { return false; }
    bool OwnsControl() override { return false; }
    void SetOwnsControl(bool) override {}
    QWidget* GetControl() override { return control_; }
    void CreateControl() override { calls << "CreateControl"; }
    void Load() override {}
    void Open(IDump*) override {}
    void Done(IDump*) override {}
    void Save(IDump*) override {}
    void Show(IDump*) override {}
    void Hide(IDump*) override {}
    void Notify(int, IDump*) override {}
    bool GetParamValues(IPtr<IDump>& out, const QString&) override
    {
        out = Dump_Clone(params.get());
        return !out->IsEmpty();
    }
    bool GetAllParamValues(IPtr<IDump>& out) override { return GetParamValues(out, QString()); }
    bool ApplyDetailParams(IDump*) override { return false; }
    void GetViewData(IPtr<IDump>& data) override { data = GetDumpIntf(); }
    bool GetViewHost(IPtr<IfxViewHost>& out) override
    {
        out = host;
        return bool(host);
    }
    void MergeActions() override {}
    QWidget* GetToolBar() override { return nullptr; }
    void PostViewEvent() override {}
    void AssignXItem(IXItem* description) override
    {
        item = description;
        calls << "AssignXItem";
    }

private:
    QWidget* control_;
    QWidget* hostControl_ = nullptr;
};

class TestHost : public Implements<TInterfacedObject, IfxViewHost, IfxViewCommand> {
public:
    QString navigated;
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void Navigate(const QString& name, IDump*) override { navigated = name; }
    void NavigateByKey(int, IDump*) override {}
    int Execute(int command, IDump*) override { return command * 2; }
};

// A main window that is also a view host, as the desk window is.
class TestDesk : public QWidget, public IfxViewHost {
public:
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (iid == IUnknown::IID || iid == IfxViewHost::IID) {
            *obj = static_cast<IfxViewHost*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void Navigate(const QString&, IDump*) override {}
    void NavigateByKey(int, IDump*) override {}
};

TEST(ViewIntf, EmptyHooksFailWithTheirOwnText)
{
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { IPtr<IfxViewInstance> v; GetViewIntf(nullptr, v); }, "Handler \"GetViewIntf\" not assigned"},
        {[] { IPtr<IfxViewSite> s; GetViewSiteIntf(nullptr, nullptr, s); }, "Handler \"GetViewSiteIntf\" not assigned"},
        {[] { IPtr<IfxViewPager> p; GetViewPagerIntf(nullptr, nullptr, nullptr, p); },
         "Handler \"GetViewPagerIntf\" not assigned"},
        {[] { ShowTabPager(nullptr, nullptr); }, "Handler \"FShowTabPagerProc\" not assigned"},
        {[] { MainVHost(); }, "MainVHost: IfxViewHost not implemented"},
    };
    for (const auto& [call, message] : cases)
        EXPECT_EQ(ErrorOf(call), QString::fromUtf8(message));
}

TEST(ViewIntf, TheInstanceIsFoundOnItsControlOnly)
{
    QWidget frame;
    frame.setObjectName("frGoods");
    auto* child = new QWidget(&frame);
    child->setObjectName("edName");

    IPtr<IfxViewInstance> view;
    EXPECT_FALSE(VInst(&frame, false));
    EXPECT_EQ(ErrorOf([&] { VInst(&frame, true); }),
              "Control \"frGoods\" do not support interface IfxViewInstance");
    IPtr<IDump> params = GetDumpIntf();
    EXPECT_FALSE(GetVInstParams(&frame, params));
    EXPECT_FALSE(params);

    auto* raw = new TestView(&frame);
    IPtr<IfxViewInstance> held(raw);
    EXPECT_EQ(held->_AddRef(), 2);  // attaching counted no reference
    held->_Release();
    raw->params->set_ByName("id", 5);

    ASSERT_TRUE(GetVInst(&frame, view, true));
    EXPECT_EQ(view.get(), held.get());
    EXPECT_FALSE(VInst(child, false));  // a child control has no instance of its own
    EXPECT_EQ(ErrorOf([&] { VInst(child, true); }), "Control \"edName\" do not support interface IfxViewInstance");
    ASSERT_TRUE(GetVInstParams(&frame, params));
    EXPECT_EQ(params->get_ByName("id").ToInt(), 5);

    // Without a host.
    IPtr<IfxViewHost> host;
    EXPECT_FALSE(GetVHost(&frame, host));
    EXPECT_FALSE(VHost(&frame, false));
    EXPECT_EQ(ErrorOf([&] { VHost(&frame, true); }), "VHost: IfxViewHost not implemented");
    EXPECT_FALSE(NavigateFromInst(&frame, "docs", nullptr));

    auto testHost = make_intf<TestHost, IfxViewHost>();
    raw->host = testHost;
    EXPECT_EQ(VHost(&frame, true).get(), testHost.get());
    EXPECT_TRUE(NavigateFromInst(&frame, "docs", nullptr));
    EXPECT_EQ(static_cast<TestHost*>(testHost.get())->navigated, "docs");
    EXPECT_FALSE(NavigateFromInst(child, "docs", nullptr));

    view = nullptr;
    raw->host = nullptr;
    held = nullptr;  // the instance drops its control
    EXPECT_FALSE(VInst(&frame, false));
}

TEST(ViewIntf, SameViewComparesTheControlsAddress)
{
    QWidget control;
    const qint64 address = qint64(quintptr(&control));
    EXPECT_TRUE(SameView(Dump_ByValues("view", Variant(address)).get(), &control));
    EXPECT_FALSE(SameView(Dump_ByValues("view", Variant(address + 8)).get(), &control));
    EXPECT_FALSE(SameView(GetDumpIntf().get(), &control));  // absent counts as 0
    EXPECT_TRUE(SameView(GetDumpIntf().get(), nullptr));
    EXPECT_FALSE(SameView(Dump_ByValues("view", Variant("frame")).get(), &control));
    IPtr<IDump> withInterface = GetDumpIntf();
    IPtr<IDump> other = GetDumpIntf();
    withInterface->set_ByName("view", Variant(other.get()));
    EXPECT_FALSE(SameView(withInterface.get(), &control));
}

TEST(ViewIntf, CommandsGoToTargetsThatTakeThem)
{
    IPtr<IUnknown> host = make_intf<TestHost, IfxViewHost>();
    int result = -1;
    EXPECT_TRUE(SendCommand(host.get(), 21, nullptr, result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(SendCommand(host.get(), 5, nullptr, true), 10);

    IPtr<IUnknown> plain = GetDumpIntf();
    result = -1;
    EXPECT_FALSE(SendCommand(plain.get(), 5, nullptr, result));
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(SendCommand(nullptr, 5, nullptr, result));
    EXPECT_EQ(SendCommand(plain.get(), 5, nullptr, false), 0);
    EXPECT_EQ(ErrorOf([&] { SendCommand(plain.get(), 5, nullptr, true); }),
              "SendCommand: IfxViewCommand is not supported");
}

QWidget* createFirst(IXItem*, IDump*)
{
    return nullptr;
}
QWidget* createSecond(IXItem*, IDump*)
{
    return nullptr;
}

TEST(ViewIntf, ViewCreatingProceduresKeepTheFirstRegistration)
{
    RegisterViewCreateProc("dll", &createFirst);
    RegisterViewCreateProc("DLL", &createSecond);
    TViewCreateProc proc = nullptr;
    ASSERT_TRUE(GetViewCreateProc("Dll", proc));
    EXPECT_EQ(proc, &createFirst);
    EXPECT_FALSE(GetViewCreateProc("report", proc));
    EXPECT_EQ(proc, nullptr);
}

TEST(ViewIntf, PagersByLibraryAndTabbedPagersGoThroughTheHost)
{
    TestLib::Doc = XParse("<pagers><pager id=\"period\"/><pager id=\"goods\"/></pagers>");
    HookGuard<TGetXLibIntfProc> libHook(FGetXLibIntf, &TestLibHook);
    static QString pagerID;
    HookGuard<TGetViewPagerIntfProc> pagerHook(FGetViewPagerIntf,
                                               [](QWidget*, IXItem* item, IDump*, IPtr<IfxViewPager>& pager) {
                                                   pagerID = VarToStr(item->get_Attr("id"));
                                                   pager = nullptr;
                                               });
    IPtr<IfxViewPager> pager;
    GetViewPagerIntf(nullptr, "*.pan.xml", "goods", nullptr, pager);
    EXPECT_EQ(pagerID, "goods");
    EXPECT_EQ(ErrorOf([&] { GetViewPagerIntf(nullptr, "*.pan.xml", "none", nullptr, pager); }),
              "Tag <pager id=\"none\"> not found");

    static const QMetaObject* shown = nullptr;
    HookGuard<TShowTabPagerProc> tabHook(FShowTabPagerProc, [](const QMetaObject* cls, IDump*) { shown = cls; });
    ShowTabPager(&QWidget::staticMetaObject, nullptr);
    EXPECT_EQ(shown, &QWidget::staticMetaObject);
    TestLib::Doc = nullptr;
}

TEST(ViewIntf, MainFormAsViewHost)
{
    TestDesk desk;
    QWidget plain;
    SetMainForm(&plain);
    EXPECT_EQ(ErrorOf([] { MainVHost(); }), "MainVHost: IfxViewHost not implemented");
    SetMainForm(&desk);
    EXPECT_EQ(MainVHost().get(), static_cast<IfxViewHost*>(&desk));
    SetMainForm(nullptr);
}

class ViewCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestAppData::Views = XParse(
            "<views>"
            "<view id=\"goods\" caption=\"Товары\"><instance type=\"dll\" module=\"goods\"/>"
            "<params><param name=\"kind\">1</param><param name=\"store\">2</param></params>"
            "<page.matches><match><param name=\"kind\">1</param></match></page.matches></view>"
            "<view id=\"plain\"><instance type=\"class\"/></view>"
            "</views>");
    }
    void TearDown() override { TestAppData::Views = nullptr; }
    HookGuard<TGetAppDataIntfProc> dataHook{FGetAppDataIntf, &TestAppData::Hook};
};

TEST_F(ViewCatalogue, ItemsAreCopiesOfTheRegisteredDescription)
{
    IPtr<IXItem> item;
    ASSERT_TRUE(TfxViewPr::GetItem("GOODS", item, true));
    EXPECT_EQ(VarToStr(item->get_Attr("caption")), u"Товары"_qs);
    item->set_Attr("caption", "changed");
    IPtr<IXItem> again;
    ASSERT_TRUE(GetViewSrc("goods", again, false));
    EXPECT_EQ(VarToStr(again->get_Attr("caption")), u"Товары"_qs);

    EXPECT_FALSE(TfxViewPr::GetItem("none", item, false));
    EXPECT_FALSE(item);
    EXPECT_EQ(ErrorOf([&] { TfxViewPr::GetItem("none", item, true); }),
              u"Просмотровый объект с id = \"none\" не зарегистрирован"_qs);
}

TEST_F(ViewCatalogue, ReferencesAreCompletedFromTheCatalogue)
{
    IPtr<IXItem> complete = XParse("<view id=\"x\"><instance type=\"class\"/></view>");
    IPtr<IXItem> merged;
    TfxViewPr::Merge(complete.get(), merged);
    EXPECT_EQ(merged.get(), complete.get());

    IPtr<IXItem> ref = XParse("<view id=\"goods\"><params><param name=\"store\">9</param></params>"
                              "<page.matches><match><param name=\"kind\">3</param></match></page.matches></view>");
    TfxViewPr::Merge(ref.get(), merged);
    ASSERT_NE(merged.get(), ref.get());
    EXPECT_EQ(VarToStr(XAttr(FindXItem(merged.get(), "instance", true).get(), "module")), "goods");
    IPtr<IXItem> params = FindXItem(merged.get(), "params", true);
    ASSERT_EQ(params->get_Count(), 2);  // the parameter is matched by its name
    EXPECT_EQ(VarToStr(params->get_Items(1)->get_Value()), "9");
    ASSERT_EQ(merged->get_Count(), 4);  // the reference's page conditions are appended after the registered ones
    EXPECT_EQ(merged->get_Items(3)->get_Name(), "page.matches");
    EXPECT_EQ(VarToStr(XValue(merged->get_Items(3)->get_Items(0).get(), "param")), "3");
    EXPECT_EQ(ErrorOf([&] { TfxViewPr::Merge(XParse("<view id=\"none\"/>").get(), merged); }),
              u"Просмотровый объект с id = \"none\" не зарегистрирован"_qs);
}

TEST_F(ViewCatalogue, ViewsApplyWhenTheirPageConditionsHold)
{
    IPtr<IXItem> merged;
    IPtr<IXItem> goods = XParse("<view id=\"goods\"/>");
    EXPECT_TRUE(TfxViewPr::AddTest(goods.get(), Dump_ByValues("kind", Variant(1)).get(), merged));
    EXPECT_FALSE(TfxViewPr::AddTest(goods.get(), Dump_ByValues("kind", Variant(2)).get(), merged));
    EXPECT_TRUE(TfxViewPr::AddTest(goods.get(), nullptr, merged));
    IPtr<IXItem> plain = XParse("<view id=\"plain\"/>");
    EXPECT_TRUE(TfxViewPr::AddTest(plain.get(), Dump_ByValues("kind", Variant(2)).get(), merged));
}

TEST_F(ViewCatalogue, EditorViewsTakeTheirDescriptionAndCreateTheirControl)
{
    static IPtr<IfxViewInstance> made;
    HookGuard<TGetViewIntfProc> hook(FGetViewIntf, [](QWidget* control, IPtr<IfxViewInstance>& view) {
        EXPECT_EQ(control, nullptr);
        made = make_intf<TestView, IfxViewInstance>(control);
        view = made;
    });
    IPtr<IfxViewInstance> view;
    GetViewForEditor("goods", view);
    EXPECT_EQ(view.get(), made.get());
    EXPECT_EQ(static_cast<TestView*>(view.get())->calls, QStringList({"AssignXItem", "CreateControl"}));
    EXPECT_EQ(view->GetID(), "goods");
    EXPECT_EQ(ErrorOf([&] { GetViewForEditor("none", view); }),
              u"Просмотровый объект с id = \"none\" не зарегистрирован"_qs);
    EXPECT_FALSE(view);  // cleared first
    made = nullptr;

    QWidget host;
    HookGuard<TGetViewIntfProc> hostHook(FGetViewIntf, [](QWidget* control, IPtr<IfxViewInstance>& v) {
        v = make_intf<TestView, IfxViewInstance>(control);
    });
    QWidget control;
    GetViewIntf(&host, &control, view);
    EXPECT_EQ(view->GetHost(), &host);
    EXPECT_EQ(VInst(&control, true).get(), view.get());
    view = nullptr;
}

}  // namespace
