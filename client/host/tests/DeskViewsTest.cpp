// View instances and view sites: the order of view commands, parameters through the site and the prefix, the
// create procedures "class" and "dll", and the errors that leave no half-made view behind.
#include "ComponentModel.h"
#include "Controls.h"
#include "FxForms.h"
#include "Menus.h"
#include "EnvTestSupport.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "ViewInst.h"
#include "XData.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

QStringList& commandLog()
{
    static QStringList log;
    return log;
}

}  // namespace

// A view frame that logs every command it receives.
class TfrDeskTestView : public TFrame, public IfxViewNotify {
    Q_OBJECT
public:
    explicit TfrDeskTestView(QObject* owner = nullptr) : TFrame(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (iid == IUnknown::IID || iid == IfxViewNotify::IID) {
            *obj = static_cast<IfxViewNotify*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    void Notify(int kind, IfxViewInstance*, IDump* params) override
    {
        commandLog() << QString::number(kind);
        if (kind == vnOpen && params) {
            LastParams = GetDumpIntf();
            Dump_Assign(LastParams.get(), params, QString());
            params->set_ByName("answer", Variant(42));  // results flow back to the caller's bag
        }
        if (kind == FailOn)
            throw Exception(QStringLiteral("view refused %1").arg(kind));
    }
    IPtr<IDump> LastParams;
    int FailOn = 0;
};

namespace {

class RecordingHook : public Implements<TInterfacedObject, IfxViewHook> {
public:
    void Notify(int kind, IfxViewInstance*, IDump*) override { commandLog() << "h" + QString::number(kind); }
};

IPtr<IXItem> viewItem(const QString& xml)
{
    IPtr<IXItem> item;
    GetXItemIntf(item);
    item->set_XML(xml);
    return item;
}

struct ViewsFixture : ::testing::Test {
    QWidget parent;
    IPtr<RecordingHook> hook = IPtr<RecordingHook>(new RecordingHook);
    IPtr<IfxViewSite> site;
    void SetUp() override
    {
        ViewInst_Startup();
        if (!FindClass("TfrDeskTestView"))
            RegisterClass(&TfrDeskTestView::staticMetaObject, [](QObject* o) -> QObject* { return new TfrDeskTestView(o); },
                          [](QObject* o) -> QObject* { return new TfrDeskTestView(o); });
        GetViewSiteIntf(static_cast<IfxViewHook*>(hook.get()), &parent, site);
        commandLog().clear();
    }
    void TearDown() override
    {
        site = nullptr;
        ViewInst_Shutdown();
    }
    IPtr<IfxViewInstance> classView(const QString& id, const QString& extra = QString())
    {
        return site->CreateView(viewItem(QStringLiteral("<view id=\"%1\"><caption>Вид %1</caption>"
                                                        "<instance type=\"class\" src=\"TfrDeskTestView\"/>%2</view>")
                                             .arg(id, extra))
                                    .get());
    }
    static QString log() { return commandLog().join(u' '); }
};

}  // namespace

TEST_F(ViewsFixture, CommandsComeInOrderAndTheOwnerHookSurroundsEach)
{
    IPtr<IfxViewInstance> view = classView("a");
    view->Open(nullptr);
    EXPECT_EQ(log(), "h-1 1 h1 h-2 2 h2 h-3 3 h3");
    commandLog().clear();
    view->Load();  // a second load sends no 2
    view->Open(nullptr);  // Open always sends 3
    EXPECT_EQ(log(), "h-3 3 h3");
    commandLog().clear();
    view->Show(nullptr);
    EXPECT_EQ(log(), "h-4 4 h4");
    EXPECT_TRUE(view->IsActive());
    commandLog().clear();
    view->Show(nullptr);  // the active view: nothing at all
    EXPECT_EQ(log(), "");
    view->Hide(nullptr);  // hide always ends with done
    EXPECT_EQ(log(), "h-5 5 h5 h-6 6 h6");
    commandLog().clear();
    view->Show(nullptr);  // show after hide re-inits
    EXPECT_EQ(log(), "h-3 3 h3 h-4 4 h4");
}

TEST_F(ViewsFixture, ShowingAnotherViewHidesAndDonesTheActiveOne)
{
    IPtr<IfxViewInstance> a = classView("a");
    IPtr<IfxViewInstance> b = classView("b");
    a->Show(nullptr);
    commandLog().clear();
    b->Show(nullptr);
    EXPECT_EQ(log(), "h-5 5 h5 h-6 6 h6 h-1 1 h1 h-2 2 h2 h-3 3 h3 h-4 4 h4");
    EXPECT_EQ(site->GetActiveIndex(), 1);
    EXPECT_FALSE(a->GetControl()->isVisible());
    EXPECT_EQ(b->GetControl()->parentWidget(), &parent);
}

TEST_F(ViewsFixture, SiteParamsFollowThePrefixAndResultsFlowBack)
{
    IPtr<IfxViewInstance> view =
        classView("a", "<params prefix=\"p.\"><param name=\"own\">7</param><param name=\"renamed\" "
                       "name-on-site=\"site.name\"/></params>");
    IPtr<IDump> siteBag = GetDumpIntf();
    for (auto [name, value] : {std::pair{"x", 1}, {"p.x", 2}, {"p.", 3}, {"y", 4}, {"site.name", 5}})
        siteBag->set_ByName(name, Variant(value));
    site->SetParams(siteBag.get());
    IPtr<IDump> given = GetDumpIntf();
    given->set_ByName("y", Variant(40));
    view->Open(given.get());
    auto* frame = static_cast<TfrDeskTestView*>(view->GetControl());
    IDump* got = frame->LastParams.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->get_ByName("x").ToInt(), 2);        // a prefixed entry wins over the plain one
    EXPECT_EQ(got->get_ByName("y").ToInt(), 40);       // the given bag wins
    EXPECT_EQ(got->get_ByName("own").ToInt(), 7);      // the view's own parameter
    EXPECT_EQ(got->get_ByName("renamed").ToInt(), 5);  // name-on-site
    EXPECT_LT(got->IndexOf(""), 0);                    // "p." alone gives nothing
    EXPECT_EQ(given->get_ByName("answer").ToInt(), 42);
}

TEST_F(ViewsFixture, DescriptionWithoutCaptionAndControlWithoutNotify)
{
    IPtr<IfxViewInstance> plain =
        site->CreateView(viewItem("<view id=\"w\"><instance type=\"class\" src=\"TPanel\"/></view>").get());
    EXPECT_EQ(plain->GetCaption(), "???");
    plain->Show(nullptr);
    EXPECT_TRUE(plain->GetControl());
    EXPECT_EQ(log(), "");  // neither the control nor the hook hear anything
}

TEST_F(ViewsFixture, LeavingTheSiteFreesOnlyAnOwnedControl)
{
    IPtr<IfxViewInstance> owned = classView("owned");
    owned->Show(nullptr);
    QPointer<QWidget> ownedControl = owned->GetControl();
    auto* foreign = new TfrDeskTestView;
    QPointer<QWidget> foreignControl = foreign;
    IPtr<IfxViewInstance> lent = static_cast<TfxViewSite*>(site.get())->AddControl("lent", "Чужой", false, foreign);
    lent->Show(nullptr);
    commandLog().clear();
    owned->SetSite(nullptr);
    lent->SetSite(nullptr);
    EXPECT_TRUE(ownedControl.isNull());
    ASSERT_FALSE(foreignControl.isNull());
    EXPECT_EQ(site->Count(), 0);
    // the owned view was hidden already when the other one was shown
    EXPECT_EQ(log(), "h-7 7 h7 h-8 8 h8 h-5 5 h5 h-6 6 h6 h-7 7 h7");
    delete foreign;
}

TEST_F(ViewsFixture, BadDescriptionsFailWithTheirMessages)
{
    IPtr<IfxViewInstance> unknown =
        site->CreateView(viewItem("<view id=\"u\"><instance type=\"odd\"/></view>").get());
    try {
        unknown->Open(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неизвестный тип просмотрового объекта \"odd\"");
    }
    EXPECT_FALSE(unknown->GetControl());

    classView("same");
    auto* control = new TfrDeskTestView;
    try {
        static_cast<TfxViewSite*>(site.get())->AddControl("same", "Второй", true, control);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Просмотровый объект \"Второй\" уже зарегистрирован с id = \"same\" ");
    }
    delete control;
    EXPECT_EQ(site->Count(), 2);

    IPtr<IfxViewInstance> form = site->CreateView(
        viewItem("<view id=\"f\"><instance type=\"class\" src=\"TfrDeskTestView\"><form/></instance></view>").get());
    EXPECT_ANY_THROW(form->Open(nullptr));
}

TEST_F(ViewsFixture, DllViewsComeFromAModuleExport)
{
    for (const char* module : {"fixture_desk_views", "fixture_desk_views.so"}) {
        IPtr<IfxViewInstance> view = site->CreateView(
            viewItem(QStringLiteral("<view id=\"%1\"><instance type=\"dll\" module=\"%1\" proc=\"make_view\"/></view>")
                         .arg(module))
                .get());
        view->Show(nullptr);
        ASSERT_TRUE(view->GetControl()) << module;
        EXPECT_EQ(view->GetControl()->property("codes").toString(), "1 2 3 4 ");
        EXPECT_TRUE(view->GetParams()->get_ByName("__imodulelink__").IsInterface());
    }
    struct Bad {
        const char* module;
        const char* proc;
        const char* error;
    };
    for (const Bad bad : {Bad{"no_such_module", "make_view", "no_such_module"},
                          Bad{"fixture_desk_views", "no_such_export", "no_such_export"},
                          Bad{"fixture_desk_views", "make_nothing", "BUG"}}) {
        IPtr<IfxViewInstance> view = site->CreateView(
            viewItem(QStringLiteral("<view id=\"x%1\"><instance type=\"dll\" module=\"%2\" proc=\"%1\"/></view>")
                         .arg(bad.proc, bad.module))
                .get());
        try {
            view->Show(nullptr);
            ADD_FAILURE() << bad.proc;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(bad.error)) << e.Message().toStdString();
        }
        EXPECT_FALSE(view->GetControl());
        EXPECT_EQ(site->GetActiveIndex(), -1);
    }
}

TEST_F(ViewsFixture, DetailViewTakesItsParametersFromTheMastersData)
{
    IPtr<IfxViewInstance> master = classView(
        "m", "<detail><params><param name=\"doc_id\" origin=\"id\"/><param name=\"gone\"/></params></detail>");
    IPtr<IDump> data = GetDumpIntf();
    data->set_ByName("id", Variant(12));
    master->GetParams()->set_ByName("__vew.data__", Variant(data));
    IPtr<IfxViewInstance> detail = classView("d");
    detail->SetOwnerView(master.get());
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName("gone", Variant(1));
    EXPECT_TRUE(detail->ApplyDetailParams(bag.get()));
    EXPECT_EQ(bag->get_ByName("doc_id").ToInt(), 12);
    EXPECT_LT(bag->IndexOf("gone"), 0);
}

TEST_F(ViewsFixture, ActivatingAControlOfAHiddenViewShowsTheView)
{
    IPtr<IfxViewInstance> a = classView("a");
    IPtr<IfxViewInstance> b = classView("b");
    a->Show(nullptr);
    auto* edit = new TEdit(a->GetControl());
    b->Show(nullptr);
    ASSERT_FALSE(a->IsActive());
    ActivateCtrl(edit);  // no form around the site here, so nothing takes the focus
    EXPECT_TRUE(a->IsActive());
    EXPECT_EQ(a->GetControl()->parentWidget(), &parent);
}

#include "DeskViewsTest.moc"
