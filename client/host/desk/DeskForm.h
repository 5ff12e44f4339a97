#pragma once
// The desk: the main window of the client. A menu bar and the navigation tool bar, the navigation panel on the left
// (the navigation bar or the jump tree), a title bar, the client panel in which views are shown through the desk's
// view site, and a detail pane below it with the pager tied to the current view. It opens views by name for the
// views and modules (IfxViewHost), follows the views of its site (IfxViewHook), moves between desk items and keeps
// the history behind Back and Forward.
#include "ActnList.h"
#include "DeskHistory.h"
#include "DeskItems.h"
#include "DeskShell.h"
#include "FxForms.h"
#include "NavBar.h"
#include "ViewIntf.h"
#include "client_host_global.h"

#include <QPointer>
#include <memory>

class QMenu;
class QSplitter;
class TfxRebar;
class TfxMenuBar;
class TfxToolBar;
class TfxTitleBar;
class TfxVirtualTree;
class TfxPanel;
class TfxMemo;
class TfrPager;
class TToolButton;

// The desk answers IfxViewHost and IfxViewHook through parts of its own, so that the form keeps one IUnknown base
// and is found as an interface of the main form (MainVHost).
class CLIENT_HOST_EXPORT TfmDesk : public TfxForm, public TfxDeskShell, public TfxDeskNavSource {
    Q_OBJECT
public:
    explicit TfmDesk(QObject* AOwner = nullptr);
    ~TfmDesk() override;

    IfxViewHost* ViewHost() { return &hostPart_; }
    // IfxViewHost: the main site; Navigate opens a view by name; NavigateByKey opens the first item whose view
    // matches a bag holding "key".
    IPtr<IfxViewSite> GetSite() { return site_; }
    void NavigateByKey(int key, IDump* params);
    // IfxViewHook: after a main view was shown the detail follows it; after it was hidden the detail closes.
    void ViewCommand(int kind, IfxViewInstance* view, IDump* params);

    // ---- navigation
    void NavigateTo(TfxDeskItem* item, IDump* params);
    void NavigateIfChanged(TfxDeskItem* item) override;
    void OpenByName(const QString& viewName, IDump* params);
    void OpenByParams(IDump* match, IDump* params);
    void ItemClicked(TfxDeskItem* item) override;
    void GoHome();
    void GoRoot();
    void Back();
    void Forward();
    void GoToHistory();
    void UpdateHistoryActions();
    // Navigates to the start item (the first show does it).
    void StartDesk();
    // The history drop-downs as they would open now: (caption, item).
    QList<QPair<QString, TfxDeskItem*>> HistoryList(bool back);
    void ChooseHistory(TfxDeskItem* item);

    // ---- TfxDeskShell
    TfxDeskItems* DeskItems() override { return items_.get(); }
    TfxDeskItem* ShownRoot() override { return shownRoot_; }
    TfxDeskItem* StartupItem() override { return startupItem_; }
    bool TreeMode() override { return actJumpPanAsTree->isChecked(); }
    TfxVirtualTree* JumpTree() override { return trvJump; }
    TAction* DeskAction(const char* name) override;

    // ---- TfxDeskNavSource
    TfxDeskItem* NavRoot(TfxDeskItem* item) override { return item ? item->Root() : nullptr; }
    QList<TfxDeskItem*> NavChildren(TfxDeskItem* item) override { return item->Children(); }
    QString NavCaption(TfxDeskItem* item) override { return item->Caption(); }
    int NavLoadIcon(TCustomImageList* images, TfxDeskItem* item, int size) override
    {
        return LoadDeskIcon(images, item, size);
    }
    bool NavContains(TfxDeskItem* item, TfxDeskItem* other) override { return item->Contains(other); }
    void NavFillMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images,
                     const TNotifyEvent& onClick) override;
    TfxDeskItem* NavMenuItemData(TMenuItem* menuItem) override { return DeskItemOf(menuItem); }

    // ---- the window
    void ShowRoot(TfxDeskItem* item);
    void ShowJumpPanel();
    void SetNavBarStyle(int style);
    void UpdateCaption();
    bool HasDetail();
    void UpdateDetail();
    void ShowDetail(bool visible, int height);
    void OpenDetail();
    void CloseDetail();
    TfrPager* DetailPager() const;
    IPtr<IfxViewSite> DetailSite() const { return detailSite_; }
    TfxDeskHistory* History() const { return history_.get(); }
    TfxDeskItem* LastTarget() const { return lastTarget_; }
    void LoadSettings();
    void SaveSettings();
    void ShowSettings();
    void ShowPanEditor();
    void JumpDialog();
    int DetailHeight() const;

    // Parts of the window.
    TfxRebar* Rebar = nullptr;
    TfxMenuBar* MenuBar = nullptr;
    TMainMenu* mnuMain = nullptr;
    TfxToolBar* tbrNavigator = nullptr;
    TToolButton* btnJumpPrev = nullptr;
    TToolButton* btnJumpNext = nullptr;
    TToolButton* btnJumpRoot = nullptr;
    TToolButton* btnJumpHome = nullptr;
    TToolButton* btnBarShow = nullptr;
    QMenu* mnuHistoryPrev = nullptr;
    QMenu* mnuHistoryNext = nullptr;
    QMenu* mnuJumpHome = nullptr;
    TfxToolBar* tbrDetConfig = nullptr;
    TToolButton* btnSpecConfig = nullptr;
    QSplitter* splNavBar = nullptr;
    TfxVirtualTree* trvJump = nullptr;
    TfxPanel* panLeft = nullptr;
    TfxDeskNavBar* NavBar = nullptr;
    TfxPanel* panConsultant = nullptr;
    TfxPanel* panClient = nullptr;
    TfxTitleBar* TitleBar = nullptr;
    QSplitter* splDetail = nullptr;
    TfxPanel* panView = nullptr;
    TfxPanel* panDetail = nullptr;
    TActionList* ActionList = nullptr;
    TPopupMenu* mnuHotKeys = nullptr;
    TPopupMenu* mnuNavBar = nullptr;
    TCustomImageList* JumpImages = nullptr;

    TAction *actJumpPrev, *actJumpNext, *actJumpRoot, *actJumpHome, *actJumpDlg, *actJumpPan, *actJumpPanAsBar,
        *actJumpPanAsTree, *actJumpPanSep1, *actBarShow, *actSettings, *actPanEditor, *actExit, *actDetailShow,
        *actSpecConfig, *actHelp, *actHelpContext, *actHelpOnline, *actHelpSep1, *actHelpSep2, *actNews, *actAbout,
        *actNavBarLinksUseSmallImages, *actNavBarStyleSep, *actNavBarStyle, *actNavBarStyleExplorer,
        *actNavBarStyleOutlook, *actNavBarStyleNavigatorPane, *actNextListCtrl, *actViewSystemMonitor,
        *actPanConsultant;

protected:
    void* GetInterfaceEntry(const GUID& iid) override;
    bool CloseQuery() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class THostPart : public IfxViewHost {
    public:
        explicit THostPart(TfmDesk* desk) : desk_(desk) {}
        HRESULT QueryInterface(const GUID& iid, void** obj) override { return desk_->QueryInterface(iid, obj); }
        int32_t _AddRef() override { return desk_->_AddRef(); }
        int32_t _Release() override { return desk_->_Release(); }
        IPtr<IfxViewSite> GetSite() override { return desk_->site_; }
        void Navigate(const QString& name, IDump* params) override { desk_->OpenByName(name, params); }
        void NavigateByKey(int key, IDump* params) override { desk_->NavigateByKey(key, params); }

    private:
        TfmDesk* desk_;
    };
    class THookPart : public IfxViewHook {
    public:
        explicit THookPart(TfmDesk* desk) : desk_(desk) {}
        HRESULT QueryInterface(const GUID& iid, void** obj) override { return desk_->QueryInterface(iid, obj); }
        int32_t _AddRef() override { return desk_->_AddRef(); }
        int32_t _Release() override { return desk_->_Release(); }
        void Notify(int kind, IfxViewInstance* view, IDump* params) override { desk_->ViewCommand(kind, view, params); }

    private:
        TfmDesk* desk_;
    };
    THostPart hostPart_{this};
    THookPart hookPart_{this};

    void buildParts();
    void buildActions();
    void buildMenus();
    void initToolImages();
    void buildPanelMenu();
    void fillHistoryMenu(QMenu* menu, bool back);
    void showItem(TfxDeskItem* item, IDump* params);
    void afterNavigate();
    void addHistory(TfxDeskItem* item);
    void fillTree(TfxDeskItem* item);
    void switchMode();
    void navBarPopup(const QPoint& at);
    IPtr<IPersistStg> storage(const QString& sub = QString());

    std::unique_ptr<TfxDeskItems> items_;
    std::unique_ptr<TfxDeskHistory> history_;
    IPtr<IfxViewSite> site_;
    IPtr<IfxViewSite> detailSite_;
    TfxDeskItem* lastTarget_ = nullptr;
    TfxDeskItem* prevLastTarget_ = nullptr;
    TfxDeskItem* prevCurrent_ = nullptr;
    TfxDeskItem* shownRoot_ = nullptr;
    TfxDeskItem* startupItem_ = nullptr;
    int depth_ = 0;
    bool started_ = false;
    QPointer<TfrPager> pager_;
};

// Fills the desk's hooks of the framework: views and sites, the event host, the jump frame's class.
CLIENT_HOST_EXPORT void Desk_Startup();
CLIENT_HOST_EXPORT void Desk_Shutdown();
