// The pager frame, its card pages and page configuration, the pager parameters and the pager dialog, over a small view
// site of the test (views whose frames record the commands they get and hold one edit each).
#include "LogonTestUtil.h"
#include "DeskOptions.h"
#include "PagerDlg.h"
#include "StgFile.h"
#include "StoreTestUtil.h"

#include "ErrListFm.h"
#include "Exceptions.h"
#include "FxVTCtrls.h"
#include "SysDump.h"
#include "SysServ.h"
#include "XData.h"
#include "fxComCtrls.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QStringList& pagerLog()
{
    static QStringList log;
    return log;
}

class TPgTestSite;

// A page's frame: one edit; "required" views report an empty edit as an error, every view stores its text.
class TPgTestFrame : public TFrame, public IfxViewNotify, public IfxViewData2 {
public:
    TPgTestFrame(QWidget* parent, const QString& id, bool required) : TFrame(nullptr), id_(id), required_(required)
    {
        setParent(parent);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt_") + id);
        edit->setGeometry(8, 8, 200, 24);
    }
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (iid == IUnknown::IID || iid == IfxViewNotify::IID)
            *obj = static_cast<IfxViewNotify*>(this);
        else if (iid == IfxViewData::IID || iid == IfxViewData2::IID)
            *obj = static_cast<IfxViewData2*>(this);
        else {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    void Notify(int kind, IfxViewInstance* view, IDump* params) override
    {
        pagerLog() << QStringLiteral("%1:%2").arg(id_).arg(kind);
        if (kind == 102 && required_ && edit->text().isEmpty()) {
            IPtr<IfxErrList> list;
            Dump_GetIntf(params, QStringLiteral("__errlist__"), list);
            list->AddMsg(2, QStringLiteral("Не заполнено поле \"%1\"").arg(id_), ELCtrl(edit).get());
        }
        if (kind == 103 && !edit->text().isEmpty()) {
            IPtr<IDump> data;
            view->GetViewData(data);
            data->set_ByName(QStringLiteral("value"), Variant(edit->text()));
            view->GetParams()->set_ByName(QStringLiteral("__vew.data__"), Variant(data));
        }
    }
    bool GetData(IDump* params) override
    {
        params->set_ByName(QStringLiteral("value"), Variant(edit->text()));
        return !edit->text().isEmpty();
    }
    void GetDataFlags(int& flags) override
    {
        if (!edit->text().isEmpty())
            flags |= 0x20;
    }
    void ClearData() override { edit->clear(); }
    QLineEdit* edit;

private:
    QString id_;
    bool required_;
};

class TPgTestView : public Implements<TInterfacedObject, IfxViewInstance> {
public:
    TPgTestSite* site = nullptr;
    IPtr<IfxViewInstance> owner;
    QPointer<QWidget> host;
    QString id, caption;
    IPtr<IXItem> item;
    IPtr<IDump> params = GetDumpIntf();
    QPointer<QWidget> control;
    bool opened = false;
    bool shownAlone = false;

    IPtr<IfxViewSite> GetSite() override;
    void SetSite(IfxViewSite*) override {}
    IPtr<IfxViewInstance> GetOwnerView() override { return owner; }
    void SetOwnerView(IfxViewInstance* view) override { owner = view; }
    QWidget* GetHost() override { return host; }
    void SetHost(QWidget* control) override { host = control; }
    QString GetID() override { return id; }
    void SetID(const QString& value) override { id = value; }
    QString GetCaption() override { return caption; }
    void SetCaption(const QString& value) override { caption = value; }
    IPtr<IXItem> GetXItem() override { return item; }
    IPtr<IXItem> GetInstanceItem() override { return FindXItem(item.get(), QStringLiteral("instance"), false); }
    IPtr<IXItem> GetParamsItem() override { return FindXItem(item.get(), QStringLiteral("params"), false); }
    QString GetPrefix() override { return {}; }
    void SetPrefix(const QString&) override {}
    IPtr<IDump> GetParams() override { return params; }
    int GetIndex() override;
    bool IsOpened() override { return opened; }
    bool IsActive() override;
    bool OwnsControl() override { return true; }
    void SetOwnsControl(bool) override {}
    QWidget* GetControl() override { return control; }
    void CreateControl() override
    {
        if (control)
            return;
        IPtr<IXItem> instance = GetInstanceItem();
        const bool required = instance && VarToStr(instance->get_Attr(QStringLiteral("required"))) == "1";
        control = new TPgTestFrame(host, id, required);
        SetVInst(control, this);
        pagerLog() << id + QStringLiteral(":1");
    }
    void Load() override { CreateControl(); }
    void Open(IDump*) override
    {
        CreateControl();
        opened = true;
        pagerLog() << id + QStringLiteral(":3");
    }
    void Done(IDump*) override { opened = false; }
    void Save(IDump*) override {}
    void Show(IDump* bag) override;
    void Hide(IDump*) override
    {
        if (control)
            control->hide();
    }
    void Notify(int kind, IDump* bag) override
    {
        CreateControl();
        if (auto* notify = dynamic_cast<IfxViewNotify*>(control.data()))
            notify->Notify(kind, this, bag);
    }
    bool GetParamValues(IPtr<IDump>& out, const QString&) override
    {
        out = params;
        return true;
    }
    bool GetAllParamValues(IPtr<IDump>& out) override
    {
        out = params;
        return true;
    }
    bool ApplyDetailParams(IDump* bag) override
    {
        if (bag)
            Dump_Assign(params.get(), bag, QString());
        return true;
    }
    void GetViewData(IPtr<IDump>& data) override
    {
        const int at = params->IndexOf(QStringLiteral("__vew.data__"));
        data = at >= 0 ? VariantAsIDump(params->get_Value(at)) : IPtr<IDump>();
        if (!data)
            data = GetDumpIntf();
    }
    bool GetViewHost(IPtr<IfxViewHost>&) override { return false; }
    void MergeActions() override {}
    QWidget* GetToolBar() override { return nullptr; }
    void PostViewEvent() override {}
    void AssignXItem(IXItem* value) override { item = value; }
};

class TPgTestSite : public Implements<TInterfacedObject, IfxViewSite> {
public:
    IUnknown* owner = nullptr;
    QPointer<QWidget> parent;
    QList<IPtr<TPgTestView>> views;
    IPtr<TPgTestView> active;
    IPtr<IDump> params = GetDumpIntf();
    int updates = 0;

    IPtr<IUnknown> GetOwner() override { return IPtr<IUnknown>(owner); }
    QWidget* GetControl() override { return parent; }
    int GetOptions() override { return 0; }
    void SetOptions(int) override {}
    IPtr<IfxViewInstance> GetView(int index) override { return IPtr<IfxViewInstance>(views.value(index).get()); }
    int Count() override { return int(views.size()); }
    int GetActiveIndex() override { return int(views.indexOf(active)); }
    IPtr<IfxViewInstance> GetActiveView() override { return IPtr<IfxViewInstance>(active.get()); }
    IPtr<IDump> GetParams() override { return params; }
    void SetParams(IDump* bag) override
    {
        if (bag && bag != params.get()) {
            Dump_Assign(bag, params.get(), QString());
            params = bag;
        }
    }
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }
    void AddView(const QString& id, IfxViewInstance* view) override
    {
        if (FindView(id))
            DIE(QStringLiteral("Просмотровый объект \"%s\" уже зарегистрирован с id = \"%s\" "), {view->GetCaption(), id});
        views << IPtr<TPgTestView>(static_cast<TPgTestView*>(view));
    }
    IPtr<IfxViewInstance> CreateView(IXItem* item) override
    {
        IPtr<TPgTestView> view(new TPgTestView);
        view->site = this;
        view->host = parent;
        view->item = item;
        view->id = VarToStr(item->get_Attr(QStringLiteral("id")));
        view->caption = VarToStr(XValue(item, QStringLiteral("caption"), Variant(QStringLiteral("???"))));
        Dump_Assign(view->params.get(), params.get(), QString());
        AddView(view->id, view.get());
        return IPtr<IfxViewInstance>(view.get());
    }
    void ShowView(int index, IDump*) override
    {
        IPtr<TPgTestView> view = views.value(index);
        if (!view)
            return;
        hook(-4, view.get());
        if (active && active != view)
            active->Hide(nullptr);
        active = view;
        view->CreateControl();
        view->control->setGeometry(parent->rect());
        view->control->show();
        pagerLog() << view->id + QStringLiteral(":4");
        hook(4, view.get());
    }
    void HideActive() override
    {
        if (active)
            active->Hide(nullptr);
        active = nullptr;
    }
    void DoneActive() override {}
    void Close() override
    {
        HideActive();
        for (auto& v : views) {
            delete v->control.data();
            v->site = nullptr;
        }
        views.clear();
    }
    void Broadcast(int, IDump*, bool) override {}
    IPtr<IfxViewInstance> FindView(const QString& id) override
    {
        for (auto& v : views)
            if (v->id == id)
                return IPtr<IfxViewInstance>(v.get());
        return {};
    }
    bool GetViewHost(IPtr<IfxViewHost>&) override { return false; }
    void hook(int kind, IfxViewInstance* view)
    {
        if (auto* h = dynamic_cast<IfxViewHook*>(owner))
            h->Notify(kind, view, nullptr);
    }
};

IPtr<IfxViewSite> TPgTestView::GetSite() { return IPtr<IfxViewSite>(site); }
int TPgTestView::GetIndex() { return site ? int(site->views.indexOf(IPtr<TPgTestView>(this))) : -1; }
bool TPgTestView::IsActive() { return site ? site->active.get() == this : shownAlone; }
void TPgTestView::Show(IDump* bag)
{
    if (site)
        site->ShowView(GetIndex(), bag);
    else
        shownAlone = true;
}

void provideTestSite(IUnknown* owner, QWidget* control, IPtr<IfxViewSite>& out)
{
    IPtr<TPgTestSite> site(new TPgTestSite);
    site->owner = owner;
    site->parent = control;
    out = IPtr<IfxViewSite>(site.get());
}

// Events the frames subscribe to.
class TPgTestEventHost : public Implements<TInterfacedObject, IfxEventHost> {
public:
    static inline QList<IfxEventHandler*> Handlers;
    bool IsSuspended() override { return false; }
    void Suspend() override {}
    void Resume() override {}
    int CreateEventPoint(IfxEventHandler* handler, IPtr<IfxEventPoint>& point) override
    {
        Handlers << handler;
        point = nullptr;
        return int(Handlers.size());
    }
    void FireEvent(int code, const QString& subCode, bool, IDump* params) override
    {
        for (auto* h : Handlers)
            h->HandleEvent(code, subCode, params);
    }
    static void Get(IPtr<IfxEventHost>& host) { host = make_intf<TPgTestEventHost, IfxEventHost>(); }
};

// The view hooks, the error list, the settings file and the pager hook for each test.
class PagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        pagerLog().clear();
        TPgTestEventHost::Handlers.clear();
        TStoreTestEnv::Values.clear();
        TStoreTestEnv::Values[QStringLiteral("dsk_file")] = dir_.filePath(QStringLiteral("user.dsk"));
        TShownErrors::Messages.clear();
        StgFile_Startup();
        ErrListUnit_Startup();
        PagerUnit_Startup();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfmErrList*>(w))
                delete w;
        PagerUnit_Shutdown();
        ErrListUnit_Shutdown();
        StgFile_Shutdown();
    }
    static IPtr<IXItem> xml(const QString& text)
    {
        IPtr<IXItem> item;
        GetXItemIntf(item);
        item->set_XML(text);
        return item;
    }
    // Three pages (the second required, the third only for "kind" = 2), a separator between them.
    static QString threePages(const QString& options = QString())
    {
        return QStringLiteral(
                   "<pager id=\"test.pager\"><caption>Параметры отчета</caption>%1<items>"
                   "<item id=\"goods\" CAPTION=\"Товары\"><instance type=\"test\"/></item>"
                   "<separator/>"
                   "<item id=\"stocks\"><caption>Склады</caption><instance type=\"test\" required=\"1\"/></item>"
                   "<item id=\"banks\" CAPTION=\"Банки\"><instance type=\"test\"/>"
                   "<page.matches><match><param name=\"kind\">2</param></match></page.matches></item>"
                   "</items></pager>")
            .arg(options);
    }
    QTemporaryDir dir_;
    StoreHookGuard<TGetEnvIntfProc> env_{FGetEnvIntf, TStoreTestEnv::Get};
    StoreHookGuard<THandleExceptionProc> shown_{FHandleExceptionProc, TShownErrors::Show};
    StoreHookGuard<TGetViewSiteIntfProc> site_{FGetViewSiteIntf, provideTestSite};
    StoreHookGuard<TGetEventHostIntfProc> events_{FGetEventHostIntf, TPgTestEventHost::Get};
};

TPgTestFrame* frameOf(TCardDetailsPage* page)
{
    return page && page->View() ? dynamic_cast<TPgTestFrame*>(page->View()->GetControl()) : nullptr;
}

}  // namespace

TEST_F(PagerTest, OpenMakesPagesOfTheItemsThatApplyAndBuildsTheSelector)
{
    QWidget host;
    host.resize(560, 360);
    auto* pager = new TfrPager(&host);
    pager->setGeometry(host.rect());
    pager->SetTitleBarVisible(true);
    IPtr<IXItem> description = xml(threePages());
    pager->Open(description.get(), nullptr, nullptr, false);
    host.show();
    QTest::qWaitForWindowExposed(&host);

    TfrCardsDetailsWizard* wizard = pager->Wizard();
    ASSERT_EQ(wizard->PageCount(), 2);
    IPtr<IXItem> items = FindXItem(description.get(), QStringLiteral("items"), true);
    EXPECT_EQ(VarToStr(items->get_Items(0)->get_Attr(QStringLiteral("Skip"))).toLower(), QStringLiteral("false"));
    EXPECT_EQ(VarToStr(items->get_Items(3)->get_Attr(QStringLiteral("Skip"))).toLower(), QStringLiteral("true"));
    // a page without CAPTION takes its view's caption, written back into the item
    EXPECT_EQ(VarToStr(items->get_Items(2)->get_Attr(QStringLiteral("CAPTION"))), QStringLiteral("Склады"));
    EXPECT_EQ(pager->SelectorNodeCount(), 2);
    EXPECT_EQ(pager->SelectorNodeText(1), QStringLiteral("Склады"));
    EXPECT_TRUE(pager->SelectorShown());
    EXPECT_TRUE(pager->TitleBar->isVisible());
    // page menu: the first page, the separator, the second page
    ASSERT_EQ(pager->mnuSelectorItems->Items()->Count(), 3);
    EXPECT_TRUE(pager->mnuSelectorItems->Items()->Items(1)->IsLine());
    EXPECT_EQ(pager->GetCaption(QStringLiteral("x")), QStringLiteral("Параметры отчета"));
    EXPECT_EQ(pager->PageByViewID(QStringLiteral("STOCKS")), wizard->CardPage(1));
    EXPECT_EQ(pager->PageByViewID(QStringLiteral("banks")), nullptr);
    // views are created with their pages but opened only when shown
    EXPECT_TRUE(pagerLog().contains(QStringLiteral("goods:3"))) << pagerLog().join(u' ').toStdString();
    EXPECT_FALSE(pagerLog().contains(QStringLiteral("stocks:3")));

    // a click on the selector's second node shows that page
    PVirtualNode second = pager->trvSelector->GetNextSibling(pager->trvSelector->GetFirst());
    const TRect r = pager->trvSelector->GetDisplayRect(second);
    pager->trvSelector->setFocus();
    QTest::mouseClick(pager->trvSelector->viewport(), Qt::LeftButton, {}, QPoint(r.Left + 40, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(wizard->ActivePage(), wizard->Pages(1));
    EXPECT_TRUE(pagerLog().contains(QStringLiteral("stocks:4")));
    EXPECT_EQ(pager->TitleBar->Caption(), QStringLiteral("Склады"));
    typeText(frameOf(wizard->CardPage(1))->edit, QStringLiteral("main"));
    EXPECT_EQ(frameOf(wizard->CardPage(1))->edit->text(), QStringLiteral("main"));
    saveScreenshot(&host, QStringLiteral("PagerFrame"));
    // the page menu goes back to the first page
    pager->mnuSelectorItems->Items()->Items(0)->Click();
    EXPECT_EQ(wizard->ActivePage(), wizard->Pages(0));
    EXPECT_TRUE(pager->mnuSelectorItems->Items()->Items(0)->Checked());
}

TEST_F(PagerTest, ParametersDecideWhichPagesExistAndOnePageHidesSelectorAndTitle)
{
    QWidget host;
    auto* pager = new TfrPager(&host);
    pager->SetTitleBarVisible(true);
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("kind"), Variant(2));
    pager->Open(xml(threePages()).get(), params.get(), nullptr, false);
    EXPECT_EQ(pager->Wizard()->PageCount(), 3);

    auto* single = new TfrPager(&host);
    single->SetTitleBarVisible(true);
    single->Open(xml(QStringLiteral("<pager id=\"one\"><items><item id=\"goods\"><instance type=\"test\"/></item>"
                                    "<bogus/></items></pager>"))
                     .get(),
                 nullptr, nullptr, false);
    EXPECT_EQ(single->Wizard()->PageCount(), 1);  // a child that is neither a page nor a separator adds nothing
    EXPECT_FALSE(single->SelectorShown());
    EXPECT_FALSE(single->TitleBar->isVisibleTo(single));
    EXPECT_EQ(single->mnuSelectorItems->Items()->Count(), 1);
}

TEST_F(PagerTest, SelectorOptionAndItsStoredStateAcrossOpens)
{
    const QString described = threePages(QStringLiteral("<options selector=\"False\"/>"));
    IPtr<IPersistStg> stg;
    ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("PagerTest"), stg));
    {
        QWidget host;
        auto* pager = new TfrPager(&host);
        pager->Open(xml(described).get(), nullptr, stg.get(), false);
        EXPECT_FALSE(pager->actShowSelector->isChecked());
        EXPECT_FALSE(pager->SelectorShown());
        pager->Wizard()->SelectByKey(Variant(QStringLiteral("stocks")));
        pager->actShowSelector->Execute();  // the user shows the selector
        EXPECT_TRUE(pager->SelectorShown());
        pager->SaveAndClose(stg.get());
    }
    {
        QWidget host;
        auto* pager = new TfrPager(&host);
        pager->Open(xml(described).get(), nullptr, stg.get(), false);
        EXPECT_TRUE(pager->actShowSelector->isChecked());
        EXPECT_TRUE(pager->SelectorShown());
        EXPECT_EQ(pager->Wizard()->GetActiveKey().ToString(), QStringLiteral("stocks"));
        pager->SaveAndClose(nullptr);
    }
}

TEST_F(PagerTest, ValidateCollectsPageErrorsAndApplyFillsTheResult)
{
    QWidget host;
    host.resize(500, 300);
    auto* pager = new TfrPager(&host);
    pager->setGeometry(host.rect());
    pager->Open(xml(threePages()).get(), nullptr, nullptr, false);
    host.show();
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName(QStringLiteral("kept"), Variant(1));
    // the required page is empty: the error list stops the check
    EXPECT_THROW(pager->Validate(bag.get()), EAbort);
    TfxErrList* list = TfxErrList::Find(pager);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(2), 1);
    EXPECT_EQ(list->Items().last().Text, QStringLiteral("Не заполнено поле \"stocks\""));
    EXPECT_TRUE(pagerLog().contains(QStringLiteral("goods:102")));
    EXPECT_TRUE(pagerLog().contains(QStringLiteral("stocks:102")));
    list->Hide();

    TCardDetailsPage* stocks = pager->Wizard()->CardPage(1);
    frameOf(stocks)->edit->setFocus();
    typeText(frameOf(stocks)->edit, QStringLiteral("Основной"));
    pager->Validate(bag.get());  // no errors now
    EXPECT_EQ(bag->IndexOf(QStringLiteral("__errlist__")), -1);
    EXPECT_EQ(bag->get_ByName(QStringLiteral("kept")).ToInt(), 1);

    IPtr<IDump> result = GetDumpIntf();
    pager->Apply(bag.get(), result.get());
    EXPECT_EQ(result->get_ByName(QStringLiteral("stocksvalue")).ToString(), QStringLiteral("Основной"));
    EXPECT_EQ(result->IndexOf(QStringLiteral("goodsvalue")), -1);
    EXPECT_EQ(result->get_ByName(QStringLiteral("pager.state")).ToInt(), 0x21);
    EXPECT_EQ(bag->get_ByName(QStringLiteral("pager.state")).ToInt(), 0x21);
    EXPECT_EQ(bag->IndexOf(QStringLiteral("__result__")), -1);
    EXPECT_EQ(TfrPager::StateImageOf(stocks->State), 1);
    EXPECT_EQ(TfrPager::StateImageOf(0x41), 2);
    EXPECT_EQ(TfrPager::StateImageOf(1), 3);
    EXPECT_EQ(TfrPager::StateImageOf(0), 1);
}

TEST_F(PagerTest, SelectModeStopsOnAPageWithoutData)
{
    QWidget host;
    auto* pager = new TfrPager(&host);
    pager->Open(xml(threePages(QStringLiteral("<options select_mode=\"True\"/>"))).get(), nullptr, nullptr, false);
    EXPECT_TRUE(Dump_IfDef(pager->GetParams(), QStringLiteral("__view.select_mode__")));
    IPtr<IDump> result = GetDumpIntf();
    try {
        pager->Apply(nullptr, result.get());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Товары\r\nНет данных для выбора"));
    }
}

TEST_F(PagerTest, TwoPagersKeepTheirOwnPagesAndData)
{
    QWidget host;
    host.resize(800, 300);
    auto* orders = new TfrPager(&host);
    orders->setGeometry(0, 0, 400, 300);
    auto* goods = new TfrPager(&host);
    goods->setGeometry(400, 0, 400, 300);
    orders->Open(xml(QStringLiteral("<pager id=\"orders.detail\"><items>"
                                    "<item id=\"lines\" CAPTION=\"Строки\"><instance type=\"test\"/></item>"
                                    "<item id=\"payments\" CAPTION=\"Оплаты\"><instance type=\"test\"/></item>"
                                    "</items></pager>"))
                     .get(),
                 nullptr, nullptr, false);
    goods->Open(xml(QStringLiteral("<pager id=\"goods.detail\"><items>"
                                   "<item id=\"prices\" CAPTION=\"Цены\"><instance type=\"test\"/></item>"
                                   "</items></pager>"))
                    .get(),
                nullptr, nullptr, false);
    host.show();
    QTest::qWaitForWindowExposed(&host);
    typeText(frameOf(orders->Wizard()->CardPage(0))->edit, QStringLiteral("12"));
    typeText(frameOf(goods->Wizard()->CardPage(0))->edit, QStringLiteral("99,50"));
    saveScreenshot(&host, QStringLiteral("PagerTwoDetails"));
    IPtr<IDump> a = GetDumpIntf(), b = GetDumpIntf();
    orders->Apply(nullptr, a.get());
    goods->Apply(nullptr, b.get());
    ASSERT_GE(a->IndexOf(QStringLiteral("linesvalue")), 0);
    EXPECT_EQ(a->get_ByName(QStringLiteral("linesvalue")).ToString(), QStringLiteral("12"));
    EXPECT_EQ(a->IndexOf(QStringLiteral("pricesvalue")), -1);
    EXPECT_EQ(b->get_ByName(QStringLiteral("pricesvalue")).ToString(), QStringLiteral("99,50"));
    EXPECT_EQ(b->IndexOf(QStringLiteral("linesvalue")), -1);
    EXPECT_EQ(orders->Wizard()->PageCount(), 2);
    EXPECT_EQ(goods->Wizard()->PageCount(), 1);
    EXPECT_EQ(goods->GetActivePageSite()->GetActiveView()->GetID(), QStringLiteral("prices"));
}

TEST_F(PagerTest, AsADetailPagerItFollowsItsMasterView)
{
    QWidget host;
    host.resize(400, 300);
    auto* pager = new TfrPager(&host);
    pager->setGeometry(host.rect());
    pager->Open(xml(QStringLiteral("<pager id=\"d\"><items><item id=\"lines\" CAPTION=\"Строки\">"
                                   "<instance type=\"test\"/></item></items></pager>"))
                    .get(),
                nullptr, nullptr, false);
    host.show();
    // the frame's own view with a master view
    IPtr<TPgTestView> own(new TPgTestView), master(new TPgTestView), other(new TPgTestView);
    own->id = QStringLiteral("d");
    own->control = pager;
    own->owner = master.get();
    SetVInst(pager, own.get());
    pager->Notify(3, own.get(), nullptr);
    EXPECT_EQ(TPgTestEventHost::Handlers.size(), 1);
    pager->Notify(4, own.get(), nullptr);
    TCardDetailsPage* page = pager->Wizard()->CardPage(0);
    EXPECT_EQ(page->View()->GetOwnerView().get(), static_cast<IfxViewInstance*>(master.get()));
    const int shown = int(pagerLog().count(QStringLiteral("lines:3")));
    // the master announces a new current record: the page is opened again; another view's event changes nothing
    IPtr<IDump> event = GetDumpIntf();
    event->set_ByName(QStringLiteral("view"), Variant(static_cast<IfxViewInstance*>(other.get())));
    pager->HandleEvent(20090617, QString(), event.get());
    EXPECT_EQ(pagerLog().count(QStringLiteral("lines:3")), shown);
    event->set_ByName(QStringLiteral("view"), Variant(static_cast<IfxViewInstance*>(master.get())));
    pager->HandleEvent(20090617, QString(), event.get());
    EXPECT_EQ(pagerLog().count(QStringLiteral("lines:3")), shown + 1);
    pager->Notify(6, own.get(), nullptr);
    EXPECT_FALSE(pager->GetActivePageSite()->GetActiveView());
    SetVInst(pager, nullptr);
}

TEST_F(PagerTest, BadDescriptionsAreReportedClearly)
{
    QWidget host;
    auto* pager = new TfrPager(&host);
    EXPECT_THROW(pager->Open(xml(QStringLiteral("<pager id=\"x\"><caption>Без страниц</caption></pager>")).get(),
                             nullptr, nullptr, false),
                 Exception);
    TCardDetailsPage page(nullptr, Variant(QStringLiteral("not an item")), nullptr);
    try {
        page.Init();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка структуры конфигурационного файла"));
    }
    EXPECT_EQ(page.Site(), nullptr);
}

TEST_F(PagerTest, PageConfigurationHidesPagesAndStorageKeysAreCut)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"{3B02F74C-C42A-4C3F-8177-2066DFD02D5A}", "3B02F74CC42A4C3F81772066DFD02D5"},
                 {"desk.options", "desk.options"},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(PagerStorageKey(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    QWidget host;
    auto* pager = new TfrPager(&host);
    pager->SetStorageKey(QStringLiteral("{ab-cd}"));
    pager->Open(xml(threePages()).get(), nullptr, nullptr, false);
    TfrCardsDetailsWizard* wizard = pager->Wizard();
    EXPECT_EQ(wizard->ConfigPath(), QStringLiteral("QWidgetTfrCardsDetailsWizard"));
    EXPECT_EQ(wizard->ConfigName(), QStringLiteral("abcd"));

    // the dialog lists the pages (not the skipped child), the user unticks "Товары" and presses OK
    ModalScript script;
    QStringList listed;
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmConfig*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройка вкладок"));
        for (int i = 0; i < dlg->NodeCount(); ++i)
            listed << dlg->NodeText(i) + (dlg->NodeChecked(i) ? "+" : "-");
        dlg->SetNodeChecked(0, false);
        saveScreenshot(dlg, QStringLiteral("PagerConfig"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    };
    pager->actSpecConfig->Execute();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Товары+"), QStringLiteral("Склады+")}));
    EXPECT_FALSE(wizard->Pages(0)->TabVisible());
    EXPECT_TRUE(wizard->Pages(1)->TabVisible());
    EXPECT_EQ(pager->SelectorNodeCount(), 1);  // the selector was rebuilt

    // switching every page off hides the wizard; Cancel writes nothing
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmConfig*>(w);
        EXPECT_FALSE(dlg->NodeChecked(0));
        dlg->SetNodeChecked(1, false);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    };
    pager->actSpecConfig->Execute();
    EXPECT_FALSE(wizard->FrameVisible());
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmConfig*>(w);
        dlg->SetNodeChecked(0, true);
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
    };
    EXPECT_FALSE(wizard->Configure());
    EXPECT_FALSE(wizard->FrameVisible());
}

TEST_F(PagerTest, PagerDumpWithoutShowingCollectsEveryPage)
{
    IPtr<IXItem> description = xml(QStringLiteral("<pager id=\"collect\"><items>"
                                                  "<item id=\"a\" CAPTION=\"A\"><instance type=\"test\"/></item>"
                                                  "<item id=\"b\" CAPTION=\"B\"><instance type=\"test\"/></item>"
                                                  "</items></pager>"));
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("period"), Variant(QStringLiteral("2026")));
    IPtr<IfxPagerDump> dump;
    GetPagerDumpIntf(description.get(), params.get(), dump);
    ASSERT_TRUE(dump);
    dump->SetValue(QStringLiteral("stock"), Variant(7));
    EXPECT_TRUE(dump->Execute(false, nullptr));
    // each page's view was created, shown and asked to store its data
    for (const char* id : {"a", "b"}) {
        EXPECT_TRUE(pagerLog().contains(QStringLiteral("%1:4").arg(id))) << id;
        EXPECT_TRUE(pagerLog().contains(QStringLiteral("%1:103").arg(id))) << id;
    }
    IPtr<IDump> result;
    dump->GetDump(result);
    EXPECT_EQ(result->get_ByName(QStringLiteral("period")).ToString(), QStringLiteral("2026"));
    EXPECT_EQ(result->get_ByName(QStringLiteral("pager.state")).ToInt(), 1);
    Variant v;
    dump->GetValue(QStringLiteral("stock"), v);
    EXPECT_EQ(v.ToInt(), 7);
    dump->GetValue(QStringLiteral("nothing"), v);
    EXPECT_TRUE(v.IsNull());
    // the last result wins over the parameters given at creation
    result->set_ByName(QStringLiteral("period"), Variant(QStringLiteral("2027")));
    dump->GetValue(QStringLiteral("period"), v);
    EXPECT_EQ(v.ToString(), QStringLiteral("2027"));
}

TEST_F(PagerTest, ASingleViewRunsAsASelectModePager)
{
    IPtr<IXItem> view = xml(QStringLiteral("<VIEW id=\"goods.select\"><caption>Выбор товара</caption>"
                                           "<instance type=\"test\"/></VIEW>"));
    IPtr<IXItem> pager = PagerFromDescription(view.get());
    EXPECT_EQ(pager->get_Name(), QStringLiteral("pager"));
    EXPECT_EQ(VarToStr(pager->get_Attr(QStringLiteral("id"))), QStringLiteral("goods.select"));
    EXPECT_EQ(VarToStr(XValue(pager.get(), QStringLiteral("caption"))), QStringLiteral("Выбор товара"));
    IPtr<IXItem> options = FindXItem(pager.get(), QStringLiteral("options"), true);
    EXPECT_EQ(VarToStr(options->get_Attr(QStringLiteral("select_mode"))), QStringLiteral("True"));
    EXPECT_EQ(VarToStr(options->get_Attr(QStringLiteral("selector"))), QStringLiteral("False"));
    EXPECT_EQ(FindXItem(pager.get(), QStringLiteral("items"), true)->get_Items(0)->get_Name(), QStringLiteral("item"));

    IPtr<IfxPagerDump> dump;
    GetPagerDumpIntf(view.get(), nullptr, dump);
    try {
        dump->Execute(false, nullptr);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Выбор товара\r\nНет данных для выбора"));
    }
}

TEST_F(PagerTest, TheDialogChecksOnOkAndCloseOnlyModeGivesNoResult)
{
    IPtr<IXItem> description = xml(threePages());
    IPtr<IfxPagerDump> dump;
    GetPagerDumpIntf(description.get(), nullptr, dump);
    ModalScript script;
    // OK with the required page empty keeps the dialog open; after typing, OK closes it
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmPagerDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры отчета"));
        EXPECT_EQ(dlg->btnOk->text(), QStringLiteral("OK"));
        EXPECT_EQ(dlg->btnCancel->text(), QStringLiteral("Отмена"));
        saveScreenshot(dlg, QStringLiteral("PagerDialog"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        TfxErrList* list = TfxErrList::Find(dlg->frPager);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(2), 1);
        list->Hide();
        TCardDetailsPage* stocks = dlg->frPager->Wizard()->CardPage(1);
        dlg->frPager->Wizard()->pcDetails->SetActivePage(stocks);
        typeText(frameOf(stocks)->edit, QStringLiteral("Главный"));
        saveScreenshot(dlg, QStringLiteral("PagerDialogFilled"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    };
    EXPECT_TRUE(dump->Execute(true, nullptr));
    IPtr<IDump> result;
    dump->GetDump(result);
    EXPECT_EQ(result->get_ByName(QStringLiteral("stocksvalue")).ToString(), QStringLiteral("Главный"));

    // "dlg_btns_mode" = 2: only "Закрыть", in OK's place; closing gives false and keeps the last result
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("dlg_btns_mode"), Variant(2));
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmPagerDlg*>(w);
        EXPECT_FALSE(dlg->btnOk->isVisible());
        EXPECT_EQ(dlg->btnCancel->text(), QStringLiteral("Закрыть"));
        EXPECT_EQ(dlg->btnCancel->pos(), dlg->btnOk->pos());
        saveScreenshot(dlg, QStringLiteral("PagerDialogClose"));
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
    };
    EXPECT_FALSE(dump->Execute(true, params.get()));
    dump->GetDump(result);
    EXPECT_EQ(result->get_ByName(QStringLiteral("stocksvalue")).ToString(), QStringLiteral("Главный"));
}

TEST_F(PagerTest, TheDeskSettingsPagerAndItsApplicationStylePage)
{
    // the shipped catalogue: "desk.options" with one page of a registered frame class
    QFile file(QStringLiteral(FX_CATALOGS_DIR "/desk.dm.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(0, text.indexOf(QLatin1String("?>")) + 2);  // the UTF-8 declaration: the text is already decoded
    IPtr<IXItem> root = xml(text);
    IPtr<IXItem> pager = FindXItem(root.get(), QStringLiteral("pager"), QStringLiteral("id"),
                                   Variant(QStringLiteral("desk.options")), true);
    EXPECT_EQ(VarToStr(XValue(pager.get(), QStringLiteral("caption"))), QStringLiteral("Настройка"));
    IPtr<IXItem> items = FindXItem(pager.get(), QStringLiteral("items"), true);
    ASSERT_GT(items->get_Count(), 0);
    for (int i = 0; i < items->get_Count(); ++i) {
        IPtr<IXItem> instance = FindXItem(items->get_Items(i).get(), QStringLiteral("instance"), true);
        EXPECT_EQ(VarToStr(instance->get_Attr(QStringLiteral("type"))), QStringLiteral("class"));
        EXPECT_NE(FindClass(VarToStr(instance->get_Attr(QStringLiteral("src")))), nullptr);
    }

    ScopedConfigHome home;  // the style is saved into a registry of the test's own
    ASSERT_NE(AppStyle, nullptr);
    const int savedScaling = AppStyle->Scaling;
    const bool savedShortCuts = AppStyle->MainMenuShortCuts;
    auto* frame = qobject_cast<TfrAppStyleOptions*>(CreateComponent(QStringLiteral("TfrAppStyleOptions"), nullptr));
    ASSERT_NE(frame, nullptr);
    std::unique_ptr<TfrAppStyleOptions> owner(frame);
    frame->show();
    saveScreenshot(frame, QStringLiteral("PagerDeskOptions"));
    EXPECT_EQ(frame->edtScaling->text(), QString::number(AppStyle->Scaling));
    IPtr<IfxErrList> list;
    GetErrListIntf(frame, QString(), list);
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName(QStringLiteral("__errlist__"), Variant(list));
    for (const char* bad : {"", "abc", "49", "301"}) {
        frame->edtScaling->setText(QString::fromLatin1(bad));
        list->Clear();
        frame->Notify(102, nullptr, bag.get());
        EXPECT_EQ(list->Count(2), 1) << bad;
        frame->Notify(103, nullptr, bag.get());  // a bad value is never applied
        EXPECT_EQ(AppStyle->Scaling, savedScaling) << bad;
    }
    frame->edtScaling->setFocus();
    frame->edtScaling->clear();
    typeText(frame->edtScaling, QStringLiteral("125"));
    frame->chkShortCuts->setChecked(!savedShortCuts);
    list->Clear();
    frame->Notify(102, nullptr, bag.get());
    EXPECT_EQ(list->Count(2), 0);
    frame->Notify(103, nullptr, bag.get());
    EXPECT_EQ(AppStyle->Scaling, 125);
    EXPECT_EQ(AppStyle->MainMenuShortCuts, !savedShortCuts);
    AppStyle->Scaling = 0;
    AppStyle->Load();  // saved
    EXPECT_EQ(AppStyle->Scaling, 125);
    AppStyle->setMainMenuShortCuts(savedShortCuts);
    AppStyle->Update(AppStyle->FontName, savedScaling, AppStyle->get_BorderStyle());
}
