#include "DeskForm.h"

#include "AppActns.h"
#include "LcLib.h"
#include "SysClasses.h"
#include "AppServ.h"
#include "ComponentModel.h"
#include "EventHost.h"
#include "Forms.h"
#include "FxVTCtrls.h"
#include "HtmlHelp.h"
#include "JumpDlg.h"
#include "Pager.h"
#include "SysDump.h"
#include "SysServ.h"
#include "ViewInst.h"
#include "XData.h"
#include "fxComCtrls.h"
#include "fxExtCtrls.h"
#include "fxMenus.h"
#include "fxStdCtrls.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kStorage = QStringLiteral("TfmDesk");
constexpr int kStorageKind = 772;
constexpr int kHistoryCapacity = 20;
constexpr int kDefaultNavBarStyle = nbvsExplorerBar;
const char* const kDeskItemProp = "_fx_deskitem";

template <class T>
T* newPart(QObject* owner, const QString& name, QWidget* parent = nullptr)
{
    auto* part = new T(owner);
    if (parent)
        static_cast<QWidget*>(static_cast<QObject*>(part))->setParent(parent);
    SetComponentName(part, name);
    return part;
}

TfxDeskItem* actionItem(QAction* action)
{
    return reinterpret_cast<TfxDeskItem*>(action->property(kDeskItemProp).value<quintptr>());
}

void setActionItem(QAction* action, TfxDeskItem* item)
{
    action->setProperty(kDeskItemProp, QVariant::fromValue(quintptr(item)));
}

using TShowPanEditorProc = void (*)(IDump* params);

// The rebar sizes itself to its bands; inside the window's layout its height is held at the bands' bottom.
class TRebarHeight : public QObject {
public:
    explicit TRebarHeight(TfxRebar* rebar) : QObject(rebar), rebar_(rebar) { rebar->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            Sync();
            break;
        default:
            break;
        }
        return false;
    }
    void Sync()
    {
        rebar_->ArrangeBands();
        const int h = qMax(rebar_->BandsBottom(), 1);
        if (rebar_->minimumHeight() != h || rebar_->maximumHeight() != h)
            rebar_->setFixedHeight(h);
    }

private:
    TfxRebar* rebar_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfmDesk::TfmDesk(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmDesk"));
    SetCaption(QStringLiteral("Desk"));
    buildActions();
    buildParts();
    buildMenus();
    actJumpPanAsBar->setChecked(true);
    items_ = std::make_unique<TfxDeskItems>();
    history_ = std::make_unique<TfxDeskHistory>(kHistoryCapacity);
    Form_InitActions(this);
    initToolImages();
    buildPanelMenu();
    GetViewSiteIntf(ViewHost(), panView, site_);
    site_->GetParams()->set_ByName(QStringLiteral("host"), Variant(ViewHost()));
    InitForm();
    LoadSettings();
    ShowJumpPanel();
    panConsultant->hide();
    UpdateHistoryActions();
    UpdateCaption();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfmDesk::~TfmDesk()
{
    if (JumpImages)
        JumpImages->Clear();
    try {
        CloseDetail();
    } catch (const std::exception& e) {
        HandleException(e);
    }
    try {
        // The pagers close their pages while they are whole, then the site frees them.
        if (detailSite_)
            for (int i = 0; i < detailSite_->Count(); ++i)
                if (auto* pager = qobject_cast<TfrPager*>(detailSite_->GetView(i)->GetControl())) {
                    IPtr<IPersistStg> stg;
                    pager->GetStorage(QStringLiteral("Detail"), stg);
                    pager->SaveAndClose(stg.get());
                }
        if (detailSite_)
            detailSite_->Close();
        detailSite_ = nullptr;
        if (site_) {
            site_->Close();
            Dump_Clear(site_->GetParams().get());
        }
        site_ = nullptr;
    } catch (const std::exception& e) {
        HandleException(e);
    }
    history_.reset();
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        try {
            ErrDlg(QStringLiteral("TfmDesk.Destroy\r\r") + QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
    if (NavBar)
        NavBar->ClearAll();
    items_.reset();
}

void* TfmDesk::GetInterfaceEntry(const GUID& iid)
{
    if (iid == IfxViewHost::IID)
        return static_cast<IfxViewHost*>(&hostPart_);
    if (iid == IfxViewHook::IID)
        return static_cast<IfxViewHook*>(&hookPart_);
    return TfxForm::GetInterfaceEntry(iid);
}

TAction* TfmDesk::DeskAction(const char* name)
{
    return qobject_cast<TAction*>(FindComponent(this, QString::fromLatin1(name)));
}

void TfmDesk::buildActions()
{
    ActionList = newPart<TActionList>(this, QStringLiteral("ActionList"));
    auto make = [this](const char* name, const QString& category, const QString& caption,
                       std::function<void()> run = {}) {
        auto* a = newPart<TAction>(this, QString::fromLatin1(name));
        a->SetActionList(ActionList);
        a->SetCategory(category);
        a->setText(caption);
        if (run)
            a->OnExecute = [run](QObject*) { run(); };
        return a;
    };
    actJumpPrev = make("actJumpPrev", "Jump", _("Назад"), [this] { Back(); });
    actJumpNext = make("actJumpNext", "Jump", _("Далеее"), [this] { Forward(); });
    actJumpRoot = make("actJumpRoot", "Jump", _("К началу раздела"), [this] { GoRoot(); });
    actJumpHome = make("actJumpHome", "Jump", _("К списку разделов"), [this] { GoHome(); });
    actJumpDlg = make("actJumpDlg", "Jump", _("Перейти к..."), [this] { JumpDialog(); });
    actJumpPan = make("actJumpPan", "Jump", _("Панель переходов"), [] {});
    actJumpPanAsBar = make("actJumpPanAsBar", ">JumpPan", _("Значки"), [this] {
        actJumpPanAsBar->setChecked(true);
        actJumpPanAsTree->setChecked(false);
        switchMode();
    });
    actJumpPanAsTree = make("actJumpPanAsTree", ">JumpPan", _("Дерево"), [this] {
        actJumpPanAsTree->setChecked(true);
        actJumpPanAsBar->setChecked(false);
        switchMode();
    });
    actJumpPanAsBar->setCheckable(true);
    actJumpPanAsTree->setCheckable(true);
    actJumpPanSep1 = make("actJumpPanSep1", ">JumpPan", QStringLiteral("-"));
    actBarShow = make("actBarShow", ">JumpPan", _("Показать панель переходов"), [this] {
        ShowJumpPanel();  // a checkable action is toggled before it runs
    });
    actBarShow->setCheckable(true);
    actBarShow->setChecked(true);
    actBarShow->SetHint(_("Вкл./Выкл. область переходов"));
    actSettings = make("actSettings", "File", _("Настройки приложения..."), [this] { ShowSettings(); });
    actPanEditor = make("actPanEditor", "File", _("Редактор панелей..."), [this] { ShowPanEditor(); });
    actExit = make("actExit", "File", _("В&ыход"), [this] { Close(); });
    actDetailShow = make("actDetailShow", "Detail", _("Показать"), [this] {
        ShowDetail(actDetailShow->isChecked(), DetailHeight());
    });
    actDetailShow->setCheckable(true);
    actSpecConfig = make("actSpecConfig", "Detail", _("Настройка спецификации..."), [this] {
        if (TfrPager* pager = DetailPager(); pager && pager->actSpecConfig)
            pager->actSpecConfig->Execute();
    });
    actHelp = make("actHelp", "Help", _("Вызов справки..."), [this] { THelpIntf::ShowHelpFile(QString(), this); });
    actHelpContext = make("actHelpContext", "Help", _("Что это такое?"), [this] { Form_HelpContext(this); });
    actHelpOnline = make("actHelpOnline", "Help", _("Онлайн справка"), [] {
        const QString url = Env()->GetStrDef(QStringLiteral("help_online_url"), QString());
        if (!url.isEmpty() && FOpenHelpUrl)
            FOpenHelpUrl(url);
    });
    actHelpSep1 = make("actHelpSep1", "Help", QStringLiteral("-"));
    actHelpSep2 = make("actHelpSep2", "Help", QStringLiteral("-"));
    actNews = make("actNews", "Help", _("Что нового?"), [this] { OpenByName(QStringLiteral("__news__"), nullptr); });
    actAbout = make("actAbout", "Help", _("&О программе..."), [] { AppActns::ShowAboutDlg(); });
    actNavBarLinksUseSmallImages = make("actNavBarLinksUseSmallImages", "NavBar", _("Маленькие значки для ссылок"),
                                        [this] {
                                            if (TfxNavBarGroup* g = NavBar->ActiveGroup()) {
                                                g->UseSmallImages = actNavBarLinksUseSmallImages->isChecked();
                                                NavBar->Refresh();
                                            }
                                        });
    actNavBarLinksUseSmallImages->setCheckable(true);
    actNavBarStyleSep = make("actNavBarStyleSep", "NavBar", QStringLiteral("-"));
    actNavBarStyle = make("actNavBarStyle", "NavBar", _("Вид панели"), [] {});
    actNavBarStyleExplorer = make("actNavBarStyleExplorer", ">NavBarStyle", _("Проводник"),
                                  [this] { SetNavBarStyle(nbvsExplorerBar); });
    actNavBarStyleOutlook = make("actNavBarStyleOutlook", ">NavBarStyle", QStringLiteral("Outlook"),
                                 [this] { SetNavBarStyle(nbvsOutlookBar); });
    actNavBarStyleNavigatorPane = make("actNavBarStyleNavigatorPane", ">NavBarStyle", QStringLiteral("MSOffice"),
                                       [this] { SetNavBarStyle(nbvsNavigatorPane); });
    for (TAction* a : {actNavBarStyleExplorer, actNavBarStyleOutlook, actNavBarStyleNavigatorPane})
        a->setCheckable(true);
    actNextListCtrl = newPart<TNextListCtrlAction>(this, QStringLiteral("actNextListCtrl"));
    actNextListCtrl->SetActionList(ActionList);
    actNextListCtrl->SetCategory(QStringLiteral("HotKeys"));
    actViewSystemMonitor = make("actViewSystemMonitor", "HotKeys", _("Системный монитор"),
                                [] { ExecDataAction(QStringLiteral("adm.sysmonitor"), nullptr); });
    actPanConsultant = make("actPanConsultant", QString(), _("Связаться с консультантом"),
                            [this] { panConsultant->setVisible(!panConsultant->isVisible()); });
}

void TfmDesk::buildParts()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Rebar = newPart<TfxRebar>(this, QStringLiteral("Rebar"), this);
    root->addWidget(Rebar);
    mnuMain = newPart<TMainMenu>(this, QStringLiteral("mnuMain"));
    MenuBar = newPart<TfxMenuBar>(this, QStringLiteral("MenuBar"), Rebar);
    tbrNavigator = newPart<TfxToolBar>(this, QStringLiteral("tbrNavigator"), Rebar);
    tbrNavigator->setWindowTitle(_("Навигатор"));
    auto button = [this](TfxToolBar* bar, const char* name, TAction* action) {
        auto* b = newPart<TToolButton>(this, QString::fromLatin1(name));
        b->SetToolBar(bar);
        b->SetAction(action);
        return b;
    };
    auto separator = [this](TfxToolBar* bar) {
        auto* s = new TToolButton(this);
        s->SetStyle(tbsSeparator);
        s->SetToolBar(bar);
    };
    btnJumpPrev = button(tbrNavigator, "btnJumpPrev", actJumpPrev);
    btnJumpNext = button(tbrNavigator, "btnJumpNext", actJumpNext);
    separator(tbrNavigator);
    btnJumpRoot = button(tbrNavigator, "btnJumpRoot", actJumpRoot);
    btnJumpHome = button(tbrNavigator, "btnJumpHome", actJumpHome);
    separator(tbrNavigator);
    btnBarShow = button(tbrNavigator, "btnBarShow", actBarShow);
    mnuHistoryPrev = new QMenu(this);
    mnuHistoryPrev->setObjectName(QStringLiteral("mnuHistoryPrev"));
    mnuHistoryNext = new QMenu(this);
    mnuHistoryNext->setObjectName(QStringLiteral("mnuHistoryNext"));
    mnuJumpHome = new QMenu(this);
    mnuJumpHome->setObjectName(QStringLiteral("mnuJumpHome"));
    for (auto [b, m] : {std::pair{btnJumpPrev, mnuHistoryPrev}, std::pair{btnJumpNext, mnuHistoryNext},
                        std::pair{btnJumpHome, mnuJumpHome}}) {
        b->setMenu(m);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(mnuHistoryPrev, &QMenu::aboutToShow, this, [this] { fillHistoryMenu(mnuHistoryPrev, true); });
    connect(mnuHistoryNext, &QMenu::aboutToShow, this, [this] { fillHistoryMenu(mnuHistoryNext, false); });
    connect(mnuJumpHome, &QMenu::aboutToShow, this, [this] {
        bool marked = false;
        for (QAction* a : mnuJumpHome->actions()) {
            TfxDeskItem* item = actionItem(a);
            const bool mark = !marked && item && shownRoot_ && items_->FindPanel(item->Code()) == shownRoot_;
            a->setChecked(mark);
            marked = marked || mark;
        }
    });
    tbrDetConfig = newPart<TfxToolBar>(this, QStringLiteral("tbrDetConfig"), Rebar);
    btnSpecConfig = button(tbrDetConfig, "btnSpecConfig", actSpecConfig);
    tbrDetConfig->hide();
    (new TRebarHeight(Rebar))->Sync();

    splNavBar = new QSplitter(Qt::Horizontal, this);
    splNavBar->setObjectName(QStringLiteral("splNavBar"));
    root->addWidget(splNavBar, 1);
    trvJump = newPart<TfxVirtualTree>(this, QStringLiteral("trvJump"));
    JumpImages = newPart<TCustomImageList>(this, QStringLiteral("JumpImages"));
    JumpImages->SetWidth(16);
    JumpImages->SetHeight(16);
    trvJump->SetImages(JumpImages);
    InitDeskTree(trvJump);
    splNavBar->addWidget(trvJump);
    panLeft = newPart<TfxPanel>(this, QStringLiteral("panLeft"));
    panLeft->BevelOuter = bvNone;
    splNavBar->addWidget(panLeft);
    auto* leftLayout = new QVBoxLayout(panLeft);
    leftLayout->setContentsMargins(1, 0, 0, 0);
    leftLayout->setSpacing(0);
    NavBar = new TfxDeskNavBar(this, this);
    SetComponentName(NavBar, QStringLiteral("desknavbar"));
    leftLayout->addWidget(NavBar, 1);
    panConsultant = newPart<TfxPanel>(this, QStringLiteral("panConsultant"), panLeft);
    panConsultant->BevelOuter = bvNone;
    panConsultant->SetCaption(_("Связаться с консультантом"));
    auto* consultant = new QVBoxLayout(panConsultant);
    for (auto [name, caption, verb] : {std::tuple{"lnkCallToSkype", "Позвонить через Skype >>>", "call"},
                                       std::tuple{"lnkMessageToSkype", "Начать чат в Skype >>>", "chat"}}) {
        auto* link = newPart<TfxHyperLink>(this, QString::fromLatin1(name), panConsultant);
        link->SetCaption(_(caption));
        const QString command = QString::fromLatin1(verb);
        link->OnNavigate = [command](QObject*, QString& url, bool& cancel) {
            const QString account = Env()->GetStrDef(QStringLiteral("consultant_account"), QString());
            cancel = true;
            if (!account.isEmpty() && !account.startsWith(u'-'))
                QProcess::startDetached(QStringLiteral("xdg-open"), {QStringLiteral("skype:") + account + u'?' + command});
            (void)url;
        };
        consultant->addWidget(link);
    }
    auto* memo = newPart<TfxMemo>(this, QStringLiteral("memConsultant"), panConsultant);
    memo->setPlainText(_("Уважаемые пользователи!") + u'\n' +
                       _("Обращаем Ваше внимание, что онлайн консультации оказываются с 10-00 по 18-00 в будние дни "
                         "по московскому времени."));
    memo->setReadOnly(true);
    consultant->addWidget(memo);
    leftLayout->addWidget(panConsultant);

    panClient = newPart<TfxPanel>(this, QStringLiteral("panClient"));
    panClient->BevelOuter = bvNone;
    splNavBar->addWidget(panClient);
    splNavBar->setStretchFactor(2, 1);
    auto* clientLayout = new QVBoxLayout(panClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    TitleBar = newPart<TfxTitleBar>(this, QStringLiteral("TitleBar"), panClient);
    TitleBar->AdjustBounds(false);
    TitleBar->setFixedHeight(qMax(TitleBar->height(), 20));
    clientLayout->addWidget(TitleBar);
    splDetail = new QSplitter(Qt::Vertical, panClient);
    splDetail->setObjectName(QStringLiteral("splDetail"));
    clientLayout->addWidget(splDetail, 1);
    panView = newPart<TfxPanel>(this, QStringLiteral("panView"));
    panView->BevelOuter = bvNone;
    splDetail->addWidget(panView);
    panDetail = newPart<TfxPanel>(this, QStringLiteral("panDetail"));
    panDetail->BevelOuter = bvNone;
    splDetail->addWidget(panDetail);
    splDetail->setStretchFactor(0, 1);
    panDetail->hide();

    TitleBar->OnPopupInit = [this](QObject*, TRect&) {
        if (!TreeMode() || !trvJump->isVisible())
            fillTree(items_->Current());
    };
    TitleBar->OnPopupClose = [this](QObject*, bool) {
        if (!TreeMode())
            trvJump->Clear();
    };

    NavBar->OnMenuClick = [this](TMenuItem* entry) {
        if (entry && entry->Count() == 0)
            NavigateIfChanged(DeskItemOf(entry));
    };
    NavBar->OnLinkClick = [this](QObject*, TfxNavBarLink* link) {
        if (TfxDeskItem* item = NavBar->LinkItem(link))
            ItemClicked(item);
    };
    mnuNavBar = newPart<TPopupMenu>(this, QStringLiteral("mnuNavBar"));
    NavBar->SetPopupMenu(mnuNavBar);
    NavBar->installEventFilter(this);
    mnuHotKeys = newPart<TPopupMenu>(this, QStringLiteral("mnuHotKeys"));

    trvJump->OnClick = [this](QObject*) {
        if (TfxDeskItem* item = DeskNodeItem(trvJump, trvJump->FocusedNode()))
            ItemClicked(item);
    };
    trvJump->OnDblClick = [this](QObject*) {
        if (TfxDeskItem* item = DeskNodeItem(trvJump, trvJump->FocusedNode()))
            NavigateIfChanged(item);
    };
    trvJump->OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode node, int) {
        if (TfxDeskItem* item = DeskNodeItem(trvJump, node); item && depth_ == 0)
            NavigateIfChanged(item);
    };
    trvJump->installEventFilter(this);
    trvJump->resize(160, trvJump->height());

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] { SafeHandle([this] { THelpIntf::ShowHelpFile(QString(), this); }); });
}

void TfmDesk::initToolImages()
{
    // Actions without a picture of the picture module take the style's standard icons.
    TCustomImageList* images = ActionList->Images();
    if (!images) {
        images = newPart<TCustomImageList>(this, QStringLiteral("NavImages"));
        images->SetWidth(16);
        images->SetHeight(16);
        ActionList->SetImages(images);
    }
    const std::pair<TAction*, QStyle::StandardPixmap> pictures[] = {
        {actJumpPrev, QStyle::SP_ArrowBack},        {actJumpNext, QStyle::SP_ArrowForward},
        {actJumpRoot, QStyle::SP_ArrowUp},          {actJumpHome, QStyle::SP_DirHomeIcon},
        {actBarShow, QStyle::SP_FileDialogListView}, {actSpecConfig, QStyle::SP_FileDialogDetailedView},
        {actHelp, QStyle::SP_DialogHelpButton}};
    auto blank = [images](int index) {
        if (index < 0 || index >= images->Count())
            return true;
        const QImage image = images->GetImage(index);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return false;
        return true;
    };
    for (const auto& [action, picture] : pictures)
        if (blank(action->ImageIndex()))
            action->SetImageIndex(images->Add(style()->standardIcon(picture).pixmap(images->Width(), images->Height()).toImage()));
    tbrNavigator->SetImages(images);
    tbrDetConfig->SetImages(images);
    for (TToolButton* b : {btnJumpPrev, btnJumpNext, btnJumpRoot, btnJumpHome, btnBarShow, btnSpecConfig})
        if (TContainedAction* action = b->Action()) {
            b->SetAction(nullptr);  // the button takes its picture again from the bar's images
            b->SetAction(action);
        }
    tbrNavigator->DoAutoSize(true);
    tbrDetConfig->DoAutoSize(true);
}

void TfmDesk::buildMenus()
{
    auto top = [this](const QString& caption) {
        auto* item = new TMenuItem(mnuMain);
        item->SetCaption(caption);
        mnuMain->Items()->Add(item);
        return item;
    };
    auto add = [](TMenuItem* parent, TContainedAction* action) {
        auto* item = new TMenuItem(parent);
        if (action)
            item->SetAction(action);
        else
            item->SetCaption(QStringLiteral("-"));
        parent->Add(item);
        return item;
    };
    TMenuItem* file = top(_("&Файл"));
    add(file, actSettings);
    add(file, actPanEditor);
    add(file, nullptr);
    add(file, actExit);
    TMenuItem* jump = top(_("Пере&ход"));
    for (TAction* a : {actJumpPrev, actJumpNext, (TAction*)nullptr, actJumpRoot, (TAction*)nullptr, actJumpHome,
                       (TAction*)nullptr, actJumpDlg, (TAction*)nullptr})
        add(jump, a);
    TMenuItem* pan = add(jump, actJumpPan);
    for (TAction* a : {actJumpPanAsBar, actJumpPanAsTree, actJumpPanSep1, actBarShow}) {
        TMenuItem* entry = add(pan, a == actJumpPanSep1 ? nullptr : a);
        if (a == actBarShow)
            entry->SetImageIndex(-1);
    }
    TMenuItem* detail = top(_("П&еречень"));
    add(detail, actDetailShow);
    add(detail, actSpecConfig);
    TMenuItem* help = top(_("Спр&авка"));
    for (TAction* a : {actHelp, actHelpContext, actHelpSep1, actHelpOnline, actNews, actHelpSep2, actAbout})
        add(help, (a == actHelpSep1 || a == actHelpSep2) ? nullptr : a);
    add(mnuHotKeys->Items(), actNextListCtrl);
    add(mnuHotKeys->Items(), actViewSystemMonitor);
    add(mnuNavBar->Items(), actNavBarLinksUseSmallImages);
    add(mnuNavBar->Items(), nullptr);
    TMenuItem* style = add(mnuNavBar->Items(), actNavBarStyle);
    for (TAction* a : {actNavBarStyleExplorer, actNavBarStyleOutlook, actNavBarStyleNavigatorPane})
        add(style, a);
    MenuBar->SetMenu(mnuMain);
}

void TfmDesk::buildPanelMenu()
{
    mnuJumpHome->clear();
    auto* group = new QActionGroup(mnuJumpHome);
    TfxDeskItem* start = items_->StartSection();
    for (TfxDeskItem* section = start->NextChild(); section; section = start->NextChild(section)) {
        for (TfxDeskItem* c = section->NextChild(); c; c = section->NextChild(c)) {
            QAction* a = mnuJumpHome->addAction(c->Caption());
            a->setCheckable(true);
            group->addAction(a);
            setActionItem(a, c);
            connect(a, &QAction::triggered, this, [this, c] { SafeHandle([this, c] { ItemClicked(c); }); });
        }
        mnuJumpHome->addSeparator();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Navigation

void TfmDesk::NavigateTo(TfxDeskItem* item, IDump* params)
{
    if (TitleBar->DroppedDown())
        TitleBar->CloseUp(false);
    QCoreApplication::processEvents();
    if (depth_ >= 1)
        return;  // a navigation started from inside a navigation
    prevCurrent_ = items_->Current();
    prevLastTarget_ = lastTarget_;
    if (item)
        item->SetSelectedPath();
    TfxDeskItem* target = items_->Resolve(item);
    if (!target)
        return;
    lastTarget_ = target;
    if (target->IsAction()) {
        TfxDeskItem* current = items_->Current();
        target = current && current->Contains(target) ? current : target->Parent();
    }
    ++depth_;
    try {
        items_->SetCurrent(target);
        showItem(target, params);
    } catch (...) {
        items_->SetCurrent(prevCurrent_);
        lastTarget_ = prevLastTarget_;
        try {
            afterNavigate();
        } catch (...) {
        }
        --depth_;
        throw;
    }
    try {
        afterNavigate();
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
    if (lastTarget_ && lastTarget_->IsAction()) {
        IPtr<IXItem> actionParams;
        lastTarget_->XItem()->FindItem(QStringLiteral("params"), actionParams);
        ExecDataAction(lastTarget_->Code(), actionParams.get());
    }
}

void TfmDesk::NavigateIfChanged(TfxDeskItem* item)
{
    if (item != items_->Current())
        NavigateTo(item, nullptr);
}

void TfmDesk::OpenByName(const QString& viewName, IDump* params)
{
    if (!items_->Current())
        items_->SetCurrent(items_->Home());
    TfxDeskItem* item = items_->FindByView(viewName);
    if (!item)
        DIE(QStringLiteral("Ошибка навигации:\r\rРесурс \"%s\" не найден"), {viewName});
    NavigateTo(item, params);
}

void TfmDesk::OpenByParams(IDump* match, IDump* params)
{
    if (!items_->Current())
        items_->SetCurrent(items_->Home());
    QList<TfxDeskItem*> found;
    if (items_->FindByParams(match, found))
        NavigateTo(found.first(), params);
}

void TfmDesk::NavigateByKey(int key, IDump* params)
{
    IPtr<IDump> match = GetDumpIntf();
    match->set_ByName(QStringLiteral("key"), Variant(key));
    OpenByParams(match.get(), params);
}

void TfmDesk::ItemClicked(TfxDeskItem* item)
{
    if (!item)
        return;
    if (panLeft->isVisible() && !item->IsStartSection() && item->Depth() <= 2 && item->IsSection() &&
        (item->HasSingleChild() || item->SelectedChild())) {
        item = item->StartItem();
        while (item && item->IsAction())
            item = item->Parent();
    }
    NavigateIfChanged(item);
}

void TfmDesk::GoHome()
{
    NavigateIfChanged(items_->Home());
}

void TfmDesk::GoRoot()
{
    NavigateIfChanged(shownRoot_);
}

void TfmDesk::Back()
{
    if (history_->Current() == items_->Current())
        history_->Older();
    GoToHistory();
}

void TfmDesk::Forward()
{
    if (history_->Current() == items_->Current())
        history_->Newer();
    GoToHistory();
}

void TfmDesk::GoToHistory()
{
    struct Update {
        TfmDesk* desk;
        ~Update() { desk->UpdateHistoryActions(); }
    } update{this};
    NavigateIfChanged(history_->Current());
}

void TfmDesk::UpdateHistoryActions()
{
    const int shift = history_->Current() != items_->Current() ? 1 : 0;
    actJumpPrev->setEnabled(history_->Position() - shift < history_->Count() - 1);
    actJumpNext->setEnabled(history_->Position() > 0);
}

QList<QPair<QString, TfxDeskItem*>> TfmDesk::HistoryList(bool back)
{
    QList<QPair<QString, TfxDeskItem*>> out;
    auto caption = [this](TfxDeskItem* item) {
        QString text = item->Parent() ? item->Root()->Caption() + u'\\' + item->Caption() : item->Caption();
        if (item->ChildCount() > 0 || item == items_->Home())
            text += QStringLiteral("...");
        return text;
    };
    if (back) {
        const int from = history_->Position() + (history_->Current() == items_->Current() ? 1 : 0);
        for (int i = from; i < history_->Count(); ++i)
            out.append({caption(history_->Items(i)), history_->Items(i)});
    } else {
        for (int i = history_->Position() - 1; i >= 0; --i)
            out.append({caption(history_->Items(i)), history_->Items(i)});
    }
    return out;
}

void TfmDesk::ChooseHistory(TfxDeskItem* item)
{
    history_->SetPosition(item);
    GoToHistory();
}

void TfmDesk::fillHistoryMenu(QMenu* menu, bool back)
{
    menu->clear();
    for (const auto& [text, item] : HistoryList(back)) {
        QAction* a = menu->addAction(text);
        setActionItem(a, item);
        TfxDeskItem* chosen = item;
        connect(a, &QAction::triggered, this, [this, chosen] { SafeHandle([this, chosen] { ChooseHistory(chosen); }); });
    }
}

void TfmDesk::showItem(TfxDeskItem* item, IDump* params)
{
    site_->BeginUpdate();
    struct Unlock {
        IfxViewSite* site;
        ~Unlock() { site->EndUpdate(); }
    } unlock{site_.get()};
    if (!item) {
        site_->HideActive();
        return;
    }
    if (item->Root() != shownRoot_)
        ShowRoot(item);
    IPtr<IfxViewInstance> view;
    bool created = false;
    if (item->HasView()) {
        const QString name = item->ViewName();
        view = site_->FindView(name);
        if (!view) {
            IPtr<IXItem> description;
            if (!TfxViewPr::GetItem(name, description, false)) {
                GetXItemIntf(description);
                description->set_Name(QStringLiteral("view"));
                description->set_Attr(QStringLiteral("id"), Variant(name));
            }
            IPtr<IXItem> own;
            if (item->XItem()->FindItem(QStringLiteral("instance"), own)) {
                IPtr<IXItem> target;
                if (!description->FindItem(QStringLiteral("instance"), target))
                    target = description->Add(QStringLiteral("instance"));
                XAssign(target.get(), own.get());
            }
            if (item->XItem()->FindItem(QStringLiteral("params"), own)) {
                IPtr<IXItem> target;
                if (!description->FindItem(QStringLiteral("params"), target))
                    target = description->Add(QStringLiteral("params"));
                XMerge(target.get(), own.get(), nullptr);
            }
            view = site_->CreateView(description.get());
            created = true;
        }
    } else {
        view = site_->FindView(QStringLiteral("__jump__"));
        if (!view) {
            IPtr<IXItem> description;
            TfxViewPr::GetItem(QStringLiteral("__jump__"), description, true);
            view = site_->CreateView(description.get());
            created = true;
        }
        params = nullptr;
    }
    try {
        view->Open(params);
    } catch (...) {
        try {
            site_->HideActive();
        } catch (...) {
        }
        if (created)
            view->SetSite(nullptr);  // no half-made view stays in the site
        throw;
    }
    view->Show(params);
}

void TfmDesk::afterNavigate()
{
    addHistory(items_->Current());
    UpdateHistoryActions();
    UpdateCaption();
    if (!lastTarget_)
        return;
    if (TreeMode()) {
        if (PVirtualNode node = FindDeskNode(trvJump, lastTarget_)) {
            ++depth_;
            struct Down {
                int& d;
                ~Down() { --d; }
            } down{depth_};
            trvJump->SelectNode(node, true, true);
        }
    } else {
        NavBar->SelectItem(lastTarget_->StartItemOrSelf());
    }
}

void TfmDesk::addHistory(TfxDeskItem* item)
{
    if (!item || item == history_->Current())
        return;
    if (!item->HasView() && !(item->IsRoot() || item->IsSection()))
        return;
    history_->Add(item);
}

void TfmDesk::StartDesk()
{
    started_ = true;
    TfxDeskItem* target = items_->Home();
    if (startupItem_ && startupItem_->Root() != target->Root()) {
        target = startupItem_;
        while (target->Parent() && target->HasView())
            target = target->Parent();
    }
    NavigateIfChanged(target);
    if (Env()->GetBool(QStringLiteral("sysmonitor"), false))
        ExecDataAction(QStringLiteral("adm.sysmonitor"), nullptr);
}

void TfmDesk::showEvent(QShowEvent* e)
{
    TfxForm::showEvent(e);
    if (!started_) {
        QPointer<TfmDesk> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->started_)
                SafeHandle([&] { self->StartDesk(); });
        });
    }
}

bool TfmDesk::CloseQuery()
{
    if (!TfxForm::CloseQuery())
        return false;
    if (DevEnvRunning())
        return true;
    if (LogoutProc)
        return LogoutProc();
    return ReqDlg(_("Завершить работу?"), true);
}

void TfmDesk::JumpDialog()
{
    TfxDeskItem* item = nullptr;
    if (TfmDeskJumpDlg::Choose(items_.get(), item))
        NavigateIfChanged(item);
}

// ---------------------------------------------------------------------------------------------------------------------
// The window

void TfmDesk::NavFillMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images, const TNotifyEvent& onClick)
{
    FillDeskMenu(menu, item, images, [onClick](TMenuItem* entry) {
        if (onClick.Assigned())
            onClick(entry);
    });
}

void TfmDesk::ShowRoot(TfxDeskItem* item)
{
    if (!item)
        return;
    if (TreeMode())
        fillTree(item);
    else
        NavBar->Fill(item);
    shownRoot_ = item->Root();
}

void TfmDesk::fillTree(TfxDeskItem* item)
{
    if (!item)
        return;
    ++depth_;
    struct Down {
        int& d;
        ~Down() { --d; }
    } down{depth_};
    JumpImages->Clear();
    FillDeskTree(trvJump, item->Root(), item, true, false);
}

void TfmDesk::ShowJumpPanel()
{
    const bool shown = actBarShow->isChecked();
    const bool tree = TreeMode();
    if (shown && tree) {
        TitleBar->SetPopupControl(nullptr);
        if (trvJump->parentWidget() != splNavBar)
            splNavBar->insertWidget(0, trvJump);
    }
    trvJump->setVisible(shown && tree);
    panLeft->setVisible(shown && !tree);
    const bool treeVisible = shown && tree;
    TitleBar->setEnabled(!treeVisible);
    if (!treeVisible)
        TitleBar->SetPopupControl(trvJump);
}

void TfmDesk::switchMode()
{
    ShowRoot(items_->Current() ? items_->Current() : shownRoot_);
    actBarShow->setChecked(true);
    ShowJumpPanel();
}

void TfmDesk::SetNavBarStyle(int style)
{
    NavBar->SetViewStyle(style);
    actNavBarStyleOutlook->setChecked(style == nbvsOutlookBar);
    actNavBarStyleExplorer->setChecked(style == nbvsExplorerBar);
    actNavBarStyleNavigatorPane->setChecked(style == nbvsNavigatorPane);
    if (TfxDeskItem* current = items_->Current())
        ShowRoot(current);
}

bool TfmDesk::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == NavBar && e->type() == QEvent::ContextMenu) {
        const QPoint at = static_cast<QContextMenuEvent*>(e)->pos();
        if (TfxNavBarGroup* group = NavBar->GroupAtPoint(at))
            NavBar->SetActiveGroup(group);
        actNavBarLinksUseSmallImages->setChecked(NavBar->ActiveGroup() && NavBar->ActiveGroup()->UseSmallImages);
        const int style = NavBar->ViewStyle();
        actNavBarStyleOutlook->setChecked(style == nbvsOutlookBar);
        actNavBarStyleExplorer->setChecked(style == nbvsExplorerBar);
        actNavBarStyleNavigatorPane->setChecked(style == nbvsNavigatorPane);
    } else if (watched == trvJump && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (TfxDeskItem* item = DeskNodeItem(trvJump, trvJump->FocusedNode())) {
                SafeHandle([&] { ItemClicked(item); });
                return true;
            }
        }
    }
    return TfxForm::eventFilter(watched, e);
}

void TfmDesk::UpdateCaption()
{
    QString caption = Format(QStringLiteral("%s [%s: %s]"),
                             {QGuiApplication::applicationDisplayName(), Env()->GetStr(QStringLiteral("APP$UID"), QString()),
                              Env()->GetStr(QStringLiteral("APP$DBN"), QString())});
    if (shownRoot_)
        caption += QStringLiteral(" - ") + shownRoot_->Caption();
    SetCaption(caption);
    TitleBar->SetCaption(items_->Current() ? items_->Current()->Caption() : QString());
}

// ---------------------------------------------------------------------------------------------------------------------
// The detail pane

void TfmDesk::ViewCommand(int kind, IfxViewInstance* view, IDump*)
{
    if (!view || !site_ || view->GetSite().get() != site_.get())
        return;
    if (kind == vnShow)
        UpdateDetail();
    else if (kind == vnHide)
        CloseDetail();
}

bool TfmDesk::HasDetail()
{
    IPtr<IfxViewInstance> view = site_ ? site_->GetActiveView() : IPtr<IfxViewInstance>();
    IPtr<IXItem> detail;
    return view && view->GetXItem() && view->GetXItem()->FindItem(QStringLiteral("detail"), detail);
}

int TfmDesk::DetailHeight() const
{
    return panDetail->isVisible() ? panDetail->height() : panClient->height() / 3;
}

void TfmDesk::UpdateDetail()
{
    const bool has = HasDetail();
    tbrDetConfig->setVisible(has);
    if (has)
        tbrDetConfig->DoAutoSize(true);
    TToolButton* button = nullptr;
    TMenuItem* detailMenu = nullptr;
    for (int i = 0; i < mnuMain->Items()->Count(); ++i)
        if (mnuMain->Items()->Items(i)->Caption() == _("П&еречень"))
            detailMenu = mnuMain->Items()->Items(i);
    if (!detailMenu || !MenuBar->FindButtonByMenuItem(detailMenu, button))
        BUG(QStringLiteral("TfmDesk.UpdateDetail: menu bar button \"П&еречень\" not found"));
    button->setVisible(has);
    const int defaultHeight = panClient->height() / 3;
    if (!has) {
        ShowDetail(false, defaultHeight);
        return;
    }
    bool visible = true;
    int height = defaultHeight;
    if (IPtr<IPersistStg> stg = storage(QStringLiteral("Detail"))) {
        const QString id = site_->GetActiveView()->GetID();
        Variant value;
        if (stg->ReadValue(id + QStringLiteral(".visible"), value) && !value.IsEmptyOrNull())
            visible = value.ToInt() > 0;
        if (stg->ReadValue(id + QStringLiteral(".height"), value) && !value.IsEmptyOrNull())
            height = value.ToInt();
    }
    ShowDetail(visible, height);
}

void TfmDesk::ShowDetail(bool visible, int height)
{
    actDetailShow->setChecked(visible);
    if (visible)
        OpenDetail();
    else
        CloseDetail();
    panDetail->setVisible(visible);
    if (visible && height > 8) {
        const int total = splDetail->height();
        splDetail->setSizes({qMax(0, total - height - splDetail->handleWidth()), height});
        panDetail->resize(panDetail->width(), height);
    }
}

TfrPager* TfmDesk::DetailPager() const
{
    if (!detailSite_ || !detailSite_->GetActiveView())
        return nullptr;
    return qobject_cast<TfrPager*>(detailSite_->GetActiveView()->GetControl());
}

void TfmDesk::OpenDetail()
{
    IPtr<IfxViewInstance> main = site_->GetActiveView();
    if (!main || !main->GetXItem())
        return;
    IPtr<IXItem> detail;
    if (!main->GetXItem()->FindItem(QStringLiteral("detail"), detail))
        return;
    const QString idref = VarToStr(detail->get_Attr(QStringLiteral("idref")));
    const QString pagerID = idref.isEmpty() ? main->GetID() : idref;
    if (!detailSite_)
        GetViewSiteIntf(ViewHost(), panDetail, detailSite_);
    if (IPtr<IfxViewInstance> shown = detailSite_->GetActiveView(); shown && shown->GetID() != pagerID)
        CloseDetail();
    IPtr<IfxViewInstance> view = detailSite_->FindView(pagerID);
    if (!view) {
        IPtr<IXItem> description;
        if (!idref.isEmpty()) {
            const QString url = VarToStr(detail->get_Attr(QStringLiteral("url")));
            if (url.isEmpty())
                DIE(QStringLiteral("Просмотровый объект \"%s\": не задан атрибут \"url\" описания \"detail\""),
                    {main->GetID()});
            description = XLib_LoadXItem(url, QStringLiteral("pager"), QStringLiteral("id"), Variant(idref), true);
        } else {
            GetXItemIntf(description, FindXItem(detail.get(), QStringLiteral("pager"), true).get());
            description->set_Attr(QStringLiteral("id"), Variant(pagerID));
        }
        auto* pager = new TfrPager(nullptr);
        try {
            pager->SetCaption(VarToStr(description->get_Attr(QStringLiteral("ID"))));
            IPtr<IPersistStg> pageStg;
            TfrPager::GetPageStorage(QStringLiteral("Detail"), description.get(), pageStg);
            IPtr<IDump> params = GetDumpIntf();
            params->set_ByName(QStringLiteral("host"), Variant(ViewHost()));
            pager->Open(description.get(), params.get(), pageStg.get(), false);
            if (IDump* own = pager->GetParams())
                own->set_ByName(QStringLiteral("host"), Variant(ViewHost()));
        } catch (...) {
            delete pager;
            throw;
        }
        view = static_cast<TfxViewSite*>(detailSite_.get())
                   ->AddControl(pagerID, pager->GetCaption(pagerID), true, pager);
    }
    view->SetOwnerView(main.get());
    view->Show(nullptr);
    actDetailShow->setChecked(bool(detailSite_->GetActiveView()));
}

void TfmDesk::CloseDetail()
{
    if (!detailSite_ || !detailSite_->GetActiveView())
        return;
    IPtr<IfxViewInstance> detail = detailSite_->GetActiveView();
    IPtr<IfxViewInstance> main = site_ ? site_->GetActiveView() : IPtr<IfxViewInstance>();
    if (main)
        if (IPtr<IPersistStg> stg = storage(QStringLiteral("Detail"))) {
            stg->WriteValue(main->GetID() + QStringLiteral(".visible"), Variant(actDetailShow->isChecked() ? 1 : 0));
            stg->WriteValue(main->GetID() + QStringLiteral(".height"), Variant(panDetail->height()));
        }
    detail->SetOwnerView(nullptr);
    if (auto* pager = qobject_cast<TfrPager*>(detail->GetControl())) {
        IPtr<IPersistStg> stg;
        if (pager->GetStorage(QStringLiteral("Detail"), stg) && stg)
            stg->SaveComponent(pager, QString());
        if (IPtr<IfxViewSite> pages = pager->GetActivePageSite())
            pages->HideActive();
    }
    detailSite_->HideActive();
}

// ---------------------------------------------------------------------------------------------------------------------
// Settings and other actions

IPtr<IPersistStg> TfmDesk::storage(const QString& sub)
{
    IPtr<IPersistStg> stg;
    if (!FGetPersistIntf)
        return stg;
    GetPersistStgIntf(kStorageKind, kStorage, sub, stg);
    return stg;
}

void TfmDesk::LoadSettings()
{
    if (AppStyle)
        MenuBar->SetShortCuts(AppStyle->MainMenuShortCuts);
    IPtr<IPersistStg> stg = storage();
    int style = kDefaultNavBarStyle;
    if (stg) {
        GetPersistObjs(stg.get(), {this, panLeft, trvJump});
        style = Stg_Load(stg.get(), QStringLiteral("navbar.view"), kDefaultNavBarStyle);
        for (TAction* a : {actJumpPanAsTree, actJumpPanAsBar, actBarShow}) {
            Variant value;
            if (stg->ReadValue(a->objectName(), value) && !value.IsEmptyOrNull())
                a->setChecked(value.ToBool());
        }
    }
    if (panLeft->width() < 1)
        panLeft->resize(1, panLeft->height());
    if (!FindNavBarViewStyle(style, *std::make_unique<TfxNavBarViewStyleInfo>()))
        style = kDefaultNavBarStyle;
    SetNavBarStyle(style);
    if (stg) {
        const QString url = Stg_Load(stg.get(), QStringLiteral("url"), QString());
        if (!url.isEmpty())
            if (TfxDeskItem* found = items_->FindByUrl(url)) {
                found->SetSelectedPath();
                startupItem_ = found->IsAction() ? found->Root() : found;
            }
    }
}

void TfmDesk::SaveSettings()
{
    IPtr<IPersistStg> stg = storage();
    if (!stg)
        return;
    PutPersistObjs(stg.get(), {this, panLeft, trvJump});
    stg->WriteValue(QStringLiteral("navbar.view"), Variant(NavBar->ViewStyle()));
    for (TAction* a : {actJumpPanAsTree, actJumpPanAsBar, actBarShow})
        stg->WriteValue(a->objectName(), Variant(a->isChecked()));
    if (TfxDeskItem* current = items_ ? items_->Current() : nullptr) {
        TfxDeskItem* item = current->HasView() ? current : current->StartItem();
        stg->WriteValue(QStringLiteral("url"),
                        Variant(current->RootCode() + u'/' + (item ? item->ViewName() : QString())));
    }
}

void TfmDesk::ShowSettings()
{
    IPtr<IDump> params = GetDumpIntf();
    GetPagerDump(QStringLiteral("desk.dm.xml"), QStringLiteral("desk.options"), params.get(), true);
}

void TfmDesk::ShowPanEditor()
{
    IPtr<IfxModuleLink> link;
    GetModuleLink(QStringLiteral("ui_tools.dll"), link);
    auto proc = reinterpret_cast<TShowPanEditorProc>(link->GetProc(QStringLiteral("show_pan_editor")));
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("pan_id"), Variant(shownRoot_ ? shownRoot_->Code() : QString()));
    proc(params.get());
}

// ---------------------------------------------------------------------------------------------------------------------
void Desk_Startup()
{
    EventHost_Startup();
    ViewInst_Startup();
    if (!FindClass(QStringLiteral("TfrJump")))
        RegisterClass(&TfrJump::staticMetaObject, [](QObject* o) -> QObject* { return new TfrJump(o); },
                      [](QObject* o) -> QObject* { return new TfrJump(o); });
}

void Desk_Shutdown()
{
    ViewInst_Shutdown();
    EventHost_Shutdown();
}
