// The desk window: start, navigation by link, tree node and jump search, history, nested navigations, actions,
// panel references, the detail pane with its pagers, settings kept across windows, closing and the jump dialog.
#include "ComponentModel.h"
#include "Controls.h"
#include "DeskForm.h"
#include "PagerDlg.h"
#include "DeskTestCatalog.h"
#include "FxVTCtrls.h"
#include "JumpDlg.h"
#include "LogonTestUtil.h"
#include "Menus.h"
#include "Pager.h"
#include "PagerDlg.h"
#include "StgFile.h"
#include "SysDump.h"
#include "fxEditLookupList.h"
#include "fxEdits.h"
#include "fxComCtrls.h"
#include "AppServ.h"
#include "ToolButton.h"

#include <QSplitter>
#include <gtest/gtest.h>

// A view of the desk tests: logs its commands, gives view data, and can fail or navigate from its init.
class TfrDeskProbe : public TFrame, public IfxViewNotify, public IfxViewData {
    Q_OBJECT
public:
    explicit TfrDeskProbe(QObject* owner = nullptr) : TFrame(owner) {}
    static inline QString FailID;
    static inline std::function<void(const QString& id)> OnInit;
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (iid == IUnknown::IID || iid == IfxViewNotify::IID) {
            *obj = static_cast<IfxViewNotify*>(this);
            return S_OK;
        }
        if (iid == IfxViewData::IID) {
            *obj = static_cast<IfxViewData*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    void Notify(int kind, IfxViewInstance* view, IDump*) override
    {
        if (kind != vnOpen)
            return;
        if (view->GetID() == FailID)
            throw Exception(QStringLiteral("Вид не открылся"));
        if (OnInit)
            OnInit(view->GetID());
    }
    bool GetData(IDump* params) override
    {
        params->set_ByName("id", Variant(5));
        return true;
    }
};

namespace {

struct DataActionLog {
    static inline QStringList Runs;
    static void Record(const QString& action, IXItem* item)
    {
        QString text = action;
        if (item)
            text += u':' + VarToStr(XValue(item, QStringLiteral("param"), Variant()));
        Runs << text;
    }
};

struct DeskFixture : ::testing::Test {
    ScopedConfigHome config;
    QTemporaryDir dsk;
    std::unique_ptr<EnvSandbox> box;
    TDataActionProc savedAction = FDataActionProc;
    TLogoutProc savedLogout = LogoutProc;
    THandleExceptionProc savedHandler = FHandleExceptionProc;
    QStringList shown;

    void SetUp() override
    {
        box = std::make_unique<EnvSandbox>(DeskTestMembers());
        IPtr<IDump> vars = Env()->GetVars();
        vars->set_ByName("dsk_file", Variant(dsk.path() + "/user.dsk"));
        vars->set_ByName("APP$UID", Variant(QStringLiteral("ivanov")));
        vars->set_ByName("APP$DBN", Variant(QStringLiteral("demo")));
        StgFile_Startup();
        Desk_Startup();
        PagerUnit_Startup();
        if (!FindClass("TfrDeskProbe"))
            RegisterClass(&TfrDeskProbe::staticMetaObject, [](QObject* o) -> QObject* { return new TfrDeskProbe(o); },
                          [](QObject* o) -> QObject* { return new TfrDeskProbe(o); });
        DataActionLog::Runs.clear();
        FDataActionProc = DataActionLog::Record;
        FHandleExceptionProc = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        TfrDeskProbe::FailID.clear();
        TfrDeskProbe::OnInit = nullptr;
    }
    void TearDown() override
    {
        SetMainForm(nullptr);
        PagerUnit_Shutdown();
        Desk_Shutdown();
        StgFile_Shutdown();
        box.reset();
        FDataActionProc = savedAction;
        LogoutProc = savedLogout;
        FHandleExceptionProc = savedHandler;
    }
    std::unique_ptr<TfmDesk> makeDesk()
    {
        auto desk = std::make_unique<TfmDesk>(nullptr);
        SetMainForm(desk.get());
        desk->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return desk->DeskItems()->Current() != nullptr; }, 3000));
        return desk;
    }
    static TfxDeskItem* byUrl(TfmDesk* desk, const char* url) { return desk->DeskItems()->FindByUrl(url); }
    static QString activeID(TfmDesk* desk)
    {
        IPtr<IfxViewInstance> view = desk->GetSite()->GetActiveView();
        return view ? view->GetID() : QStringLiteral("<none>");
    }
    static QString currentCode(TfmDesk* desk)
    {
        TfxDeskItem* item = desk->DeskItems()->Current();
        return item ? item->Code() : QStringLiteral("<none>");
    }
    static void clickLink(TfmDesk* desk, TfxDeskItem* item)
    {
        TfxNavBarGroup* group = nullptr;
        TfxNavBarLink* link = nullptr;
        ASSERT_TRUE(desk->NavBar->FindLink(item, group, link) && link) << item->Code().toStdString();
        desk->NavBar->SetActiveGroup(group);
        desk->NavBar->MakeLinkVisible(link);
        QTest::mouseClick(desk->NavBar, Qt::LeftButton, {}, desk->NavBar->LinkRect(link).center());
    }
    static void clickNode(TfxVirtualTree* tree, TfxDeskItem* item, bool twice = false)
    {
        PVirtualNode node = FindDeskNode(tree, item);
        ASSERT_TRUE(node) << item->Code().toStdString();
        tree->ScrollIntoView(node, false);
        const QPoint at = tree->GetDisplayRect(node).ToQRect().center();
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
};

}  // namespace

TEST_F(DeskFixture, OpensTheHomePanelInBarAndTreeMode)
{
    auto desk = makeDesk();
    EXPECT_EQ(currentCode(desk.get()), "home");  // nothing stored: the home panel
    EXPECT_EQ(desk->NavBar->ViewStyle(), nbvsExplorerBar);
    EXPECT_EQ(activeID(desk.get()), "__jump__");
    EXPECT_TRUE(desk->Caption().endsWith("[ivanov: demo] - Главная")) << desk->Caption().toStdString();
    auto* jump = qobject_cast<TfrJump*>(desk->GetSite()->GetActiveView()->GetControl());
    ASSERT_TRUE(jump);
    EXPECT_TRUE(jump->HomeShown());
    EXPECT_TRUE(jump->labWelcome->isVisible());
    EXPECT_EQ(jump->labWelcome->Caption(), " Здравствуйте, ivanov");
    EXPECT_FALSE(desk->actJumpPrev->isEnabled());  // a single entry
    EXPECT_FALSE(desk->actJumpNext->isEnabled());
    EXPECT_TRUE(desk->panLeft->isVisible());
    EXPECT_FALSE(desk->trvJump->isVisible());
    saveScreenshot(desk.get(), "desk_bar_mode");

    desk->actJumpPanAsTree->trigger();
    EXPECT_TRUE(desk->TreeMode());
    EXPECT_TRUE(desk->trvJump->isVisible());
    EXPECT_FALSE(desk->panLeft->isVisible());
    desk->NavigateTo(byUrl(desk.get(), "sales/v.clients"), nullptr);
    EXPECT_EQ(DeskNodeItem(desk->trvJump, desk->trvJump->FocusedNode())->ViewName(), "v.clients");
    saveScreenshot(desk.get(), "desk_tree_mode");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

TEST_F(DeskFixture, NavigatesByLinkTreeNodeAndJumpSearch)
{
    auto desk = makeDesk();
    desk->NavigateTo(desk->DeskItems()->PanelById("sales"), nullptr);
    ASSERT_EQ(desk->ShownRoot()->Code(), "sales");
    clickLink(desk.get(), byUrl(desk.get(), "sales/v.clients"));
    EXPECT_EQ(activeID(desk.get()), "v.clients");
    EXPECT_EQ(desk->TitleBar->Caption(), "Клиенты");

    desk->actJumpPanAsTree->trigger();
    clickNode(desk->trvJump, byUrl(desk.get(), "sales/v.orders"));
    EXPECT_EQ(activeID(desk.get()), "v.orders");

    desk->actJumpPanAsBar->trigger();
    desk->NavigateTo(desk->DeskItems()->PanelById("beta"), nullptr);
    auto* jump = qobject_cast<TfrJump*>(desk->GetSite()->GetActiveView()->GetControl());
    ASSERT_TRUE(jump);
    struct Case {
        const char* text;
        int entries;
        int down;
        const char* view;
    };
    // three letters: captions that start with them; five: captions that contain them
    for (const Case c : {Case{"зак", 4, 2, "v.beta"}, Case{"заказ", 6, 5, "v.orders"}}) {
        jump->edtJump->setFocus();
        jump->edtJump->SetText(QString());
        typeText(jump->edtJump->InplaceEdit(), QString::fromUtf8(c.text));
        ASSERT_TRUE(QTest::qWaitFor([&] { return jump->edtJump->GetLookupListVisible(); }, 3000)) << c.text;
        EXPECT_EQ(jump->edtJump->LookupList()->RootNodeCount(), c.entries) << c.text;
        for (int i = 0; i < c.down; ++i)
            QTest::keyClick(jump->edtJump->InplaceEdit(), Qt::Key_Down);
        QTest::keyClick(jump->edtJump->InplaceEdit(), Qt::Key_Return);
        EXPECT_EQ(activeID(desk.get()), c.view) << c.text;
        desk->NavigateTo(desk->DeskItems()->PanelById("beta"), nullptr);
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

TEST_F(DeskFixture, BackAndForwardFollowTheHistory)
{
    auto desk = makeDesk();
    TfxDeskItem* a = byUrl(desk.get(), "alpha/v.alpha");
    TfxDeskItem* b = byUrl(desk.get(), "sales/v.invoices");
    TfxDeskItem* c = byUrl(desk.get(), "sales/v.orders");
    TfxDeskItem* d = byUrl(desk.get(), "sales/v.clients");
    TfxDeskItem* e = byUrl(desk.get(), "beta/v.beta");
    for (TfxDeskItem* item : {d, c, b, a})
        desk->NavigateIfChanged(item);
    EXPECT_TRUE(desk->actJumpPrev->isEnabled());
    QTest::mouseClick(desk->btnJumpPrev, Qt::LeftButton, {}, QPoint(6, desk->btnJumpPrev->height() / 2));
    QTest::mouseClick(desk->btnJumpPrev, Qt::LeftButton, {}, QPoint(6, desk->btnJumpPrev->height() / 2));
    EXPECT_EQ(desk->History()->Position(), 2);
    EXPECT_EQ(desk->DeskItems()->Current(), c);
    EXPECT_TRUE(desk->actJumpNext->isEnabled());
    const auto forward = desk->HistoryList(false);
    ASSERT_EQ(forward.size(), 2);
    EXPECT_EQ(forward[0].first, "Продажи\\Счета");
    desk->NavigateIfChanged(e);
    QList<TfxDeskItem*> order;
    for (int i = 0; i < desk->History()->Count(); ++i)
        order << desk->History()->Items(i);
    EXPECT_EQ(order.mid(0, 5), (QList<TfxDeskItem*>{e, c, b, a, d}));
    EXPECT_FALSE(desk->actJumpNext->isEnabled());
    desk->Back();
    EXPECT_EQ(desk->DeskItems()->Current(), c);
    desk->Forward();
    EXPECT_EQ(desk->DeskItems()->Current(), e);
    desk->ChooseHistory(a);
    EXPECT_EQ(desk->DeskItems()->Current(), a);
}

TEST_F(DeskFixture, NestedNavigationsAreIgnoredAndActionsRunWhereTheyBelong)
{
    auto desk = makeDesk();
    TfmDesk* raw = desk.get();
    TfrDeskProbe::OnInit = [raw](const QString& id) {
        if (id == "v.info")
            raw->OpenByName("v.clients", nullptr);
    };
    desk->NavigateTo(byUrl(raw, "home/v.info"), nullptr);
    EXPECT_EQ(activeID(raw), "v.info");
    EXPECT_FALSE(desk->GetSite()->FindView("v.clients"));
    TfrDeskProbe::OnInit = nullptr;

    TfxDeskItem* orders = byUrl(raw, "sales/v.orders");
    desk->NavigateTo(orders, nullptr);
    desk->NavigateTo(orders->NextChild(), nullptr);  // an action inside the current view
    EXPECT_EQ(desk->DeskItems()->Current(), orders);
    EXPECT_EQ(activeID(raw), "v.orders");
    TfxDeskItem* report = desk->DeskItems()->PanelById("sales")->Children().last();
    desk->NavigateTo(report, nullptr);  // an action elsewhere: its parent opens first
    EXPECT_EQ(currentCode(raw), "sales");
    EXPECT_EQ(activeID(raw), "__jump__");
    EXPECT_EQ(DataActionLog::Runs, (QStringList{"act.print:2", "act.report"}));

    TfxDeskItem* ref = desk->DeskItems()->StartSection()->NextChild()->NextChild();
    ASSERT_TRUE(ref->IsPanelRef());
    desk->NavigateTo(byUrl(raw, "beta"), nullptr);
    desk->ItemClicked(ref);
    EXPECT_EQ(currentCode(raw), "sales");
    EXPECT_EQ(desk->History()->Items(0), desk->DeskItems()->PanelById("sales"));
}

TEST_F(DeskFixture, AFailedOpenLeavesThePreviousItemAndNoHalfMadeView)
{
    auto desk = makeDesk();
    desk->NavigateTo(byUrl(desk.get(), "sales/v.clients"), nullptr);
    TfrDeskProbe::FailID = "v.beta";
    const int views = desk->GetSite()->Count();
    EXPECT_THROW(desk->NavigateTo(byUrl(desk.get(), "beta/v.beta"), nullptr), Exception);
    EXPECT_EQ(desk->DeskItems()->Current()->ViewName(), "v.clients");
    EXPECT_EQ(desk->GetSite()->GetActiveIndex(), -1);
    EXPECT_EQ(desk->GetSite()->Count(), views);
    try {
        desk->OpenByName("v.none", nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Ошибка навигации:\r\rРесурс \"v.none\" не найден");
    }
    desk->OpenByName("v.alpha", nullptr);  // the desk stays usable
    EXPECT_EQ(activeID(desk.get()), "v.alpha");
    EXPECT_EQ(MainVHost().get(), desk->ViewHost());  // views and modules reach the desk through the main form
}

TEST_F(DeskFixture, DetailPaneFollowsTheViewAndItsStoredState)
{
    auto desk = makeDesk();
    desk->resize(1000, 700);
    QTest::qWait(20);
    desk->NavigateTo(byUrl(desk.get(), "sales/v.orders"), nullptr);
    ASSERT_TRUE(desk->panDetail->isVisible());
    TfrPager* orderPager = desk->DetailPager();
    ASSERT_TRUE(orderPager);
    EXPECT_EQ(desk->DetailSite()->GetActiveView()->GetID(), "v.orders");
    EXPECT_TRUE(desk->tbrDetConfig->isVisible());
    saveScreenshot(desk.get(), "desk_detail");

    desk->actDetailShow->trigger();  // the user hides it
    EXPECT_FALSE(desk->panDetail->isVisible());
    desk->NavigateTo(byUrl(desk.get(), "sales/v.clients"), nullptr);
    EXPECT_FALSE(desk->tbrDetConfig->isVisible());
    EXPECT_FALSE(desk->panDetail->isVisible());
    desk->NavigateTo(byUrl(desk.get(), "sales/v.orders"), nullptr);
    EXPECT_FALSE(desk->panDetail->isVisible());  // stays hidden for this view
    desk->actDetailShow->trigger();
    EXPECT_TRUE(desk->panDetail->isVisible());
    EXPECT_EQ(desk->DetailPager(), orderPager);

    IPtr<IPersistStg> stg;
    GetPersistStgIntf(772, "TfmDesk", "Detail", stg);
    stg->WriteValue("v.invoices.height", Variant(150));
    stg = nullptr;  // kept when the last reference goes
    desk->NavigateTo(byUrl(desk.get(), "sales/v.invoices"), nullptr);
    QTest::qWait(20);
    TfrPager* invoicePager = desk->DetailPager();
    ASSERT_TRUE(invoicePager);
    EXPECT_NE(invoicePager, orderPager);  // another view, another pager
    EXPECT_NEAR(desk->panDetail->height(), 150, 2);
    desk->NavigateTo(byUrl(desk.get(), "sales/v.orders"), nullptr);
    EXPECT_EQ(desk->DetailPager(), orderPager);  // its pager frame is reused
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

TEST_F(DeskFixture, SettingsComeBackInANewWindow)
{
    {
        auto desk = makeDesk();
        desk->actJumpPanAsTree->trigger();
        desk->actNavBarStyleOutlook->trigger();
        desk->NavigateTo(byUrl(desk.get(), "sales/v.clients"), nullptr);
    }
    StgFile_Shutdown();  // written to the file and read again
    StgFile_Startup();
    auto desk = makeDesk();
    EXPECT_TRUE(desk->TreeMode());
    EXPECT_EQ(desk->NavBar->ViewStyle(), nbvsOutlookBar);
    ASSERT_TRUE(desk->StartupItem());
    EXPECT_EQ(desk->StartupItem()->ViewName(), "v.clients");
    EXPECT_EQ(currentCode(desk.get()), "refs");  // the section holding the last used view
    desk->GoHome();
    auto* jump = qobject_cast<TfrJump*>(desk->GetSite()->GetActiveView()->GetControl());
    ASSERT_TRUE(jump && jump->HomeShown());
    TfxDeskItem* selected = DeskNodeItem(jump->trvData, jump->trvData->GetFirstSelected());
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->IsPanelRef());  // the panel last used is preselected
    EXPECT_EQ(selected->Code(), "sales");
}

TEST_F(DeskFixture, PanelDropDownAndHoverMenuNavigate)
{
    auto desk = makeDesk();
    QStringList captions;
    for (QAction* a : desk->mnuJumpHome->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions.join(u'|'), "Продажи|-|Главная|Альфа|Бета|Ключи включены|Без порядка|-");
    desk->mnuJumpHome->actions().first()->trigger();
    EXPECT_EQ(currentCode(desk.get()), "sales");
    emit desk->mnuJumpHome->aboutToShow();
    EXPECT_TRUE(desk->mnuJumpHome->actions().first()->isChecked());  // the shown panel is marked

    TMenuItem menu;
    desk->NavFillMenu(&menu, byUrl(desk.get(), "sales/v.orders")->Parent(), nullptr,
                      [&](QObject* entry) { desk->NavBar->MenuItemClick(static_cast<TMenuItem*>(entry)); });
    ASSERT_EQ(menu.Count(), 2);
    menu.Items(1)->Click();  // a hover-menu entry without sub-items opens its item
    EXPECT_EQ(activeID(desk.get()), "v.invoices");
}

TEST_F(DeskFixture, ClosingAsksTheLogoutProcedureOrTheUser)
{
    auto desk = makeDesk();
    LogoutProc = [] { return false; };
    desk->Close();
    EXPECT_TRUE(desk->isVisible());
    LogoutProc = nullptr;
    ModalScript script;
    script.BoxKeys = {Qt::Key_N};
    desk->Close();
    EXPECT_TRUE(desk->isVisible());
    ASSERT_EQ(script.Boxes.size(), 1);
    EXPECT_EQ(script.Boxes[0], "Завершить работу?");
    script.BoxKeys = {Qt::Key_Y};
    desk->Close();
    EXPECT_FALSE(desk->isVisible());
}

TEST_F(DeskFixture, JumpDialogClosesOnAViewNodeOnly)
{
    auto desk = makeDesk();
    desk->NavigateTo(byUrl(desk.get(), "sales/v.clients"), nullptr);
    ModalScript script;
    bool sectionKeptOpen = false;
    script.Steps << [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmDeskJumpDlg*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->Caption(), "Навигатор");
        saveScreenshot(dlg, "desk_jump_dialog");
        TfxDeskItems* items = desk->DeskItems();
        clickNode(dlg->trvData, items->FindByUrl("sales/v.clients")->Parent());
        clickNode(dlg->trvData, items->FindByUrl("sales/v.clients")->Parent(), true);
        sectionKeptOpen = dlg->isVisible();
        clickNode(dlg->trvData, items->FindByUrl("sales/v.orders"));
        clickNode(dlg->trvData, items->FindByUrl("sales/v.orders"), true);
        if (dlg->isVisible()) {
            ADD_FAILURE() << "a view node did not close the dialog";
            dlg->reject();
        }
    };
    desk->actJumpDlg->trigger();
    EXPECT_TRUE(sectionKeptOpen);
    EXPECT_EQ(activeID(desk.get()), "v.orders");
}

TEST_F(DeskFixture, SettingsActionShowsTheDeskOptionsPager)
{
    Members members = DeskTestMembers();
    members.emplace_back("desk.dm.xml", ReadText(QStringLiteral(FX_CATALOGS_DIR "/desk.dm.xml")));
    StgFile_Shutdown();
    box.reset();
    box = std::make_unique<EnvSandbox>(members);
    Env()->GetVars()->set_ByName("dsk_file", Variant(dsk.path() + "/user.dsk"));
    StgFile_Startup();
    auto desk = makeDesk();
    ModalScript script;
    QString caption;
    script.Steps << [&](QWidget* w) {
        caption = w->windowTitle();
        saveScreenshot(w, "desk_settings_pager");
        QTest::keyClick(w, Qt::Key_Escape);
    };
    desk->actSettings->trigger();
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

#include "DeskWindowTest.moc"
