#pragma once
// The pager frame: a set of views shown as pages of one frame, described in XML (a "pager" element with "caption",
// "options" and "items"). A selector tree of page captions on the left, a title bar with the current page's caption
// and a drop-down of all pages, and the page area of card pages. The frame checks every page into an error list,
// stores the pages' values into a result bag, and keeps its layout and the pages' states in a settings storage.
#include "DetailPages.h"
#include "fxExtCtrls.h"

class TActionList;
class TAction;
class TPopupMenu;
class TfxTitleBar;
class TfxVirtualTree;
struct TVirtualNode;

// Page state bits read from a page's view.
enum : quint32 {
    psStateRead = 1,      // the state was read from the page's view
    psDataSet = 0x20,     // the view reports data
    psGroupSet = 0x40,    // the view reports a group selection
};

class CLIENT_HOST_EXPORT TfrPager : public TFrame,
                                    public IfxEventHandler,
                                    public IfxViewHook,
                                    public IfxViewHost,
                                    public IfxViewNotify {
    Q_OBJECT
public:
    explicit TfrPager(QObject* AOwner = nullptr);
    ~TfrPager() override;

    // The frame is a component freed by its owner: no reference count.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

    // Opens the description with a copy of the bag; with a storage, the stored layout and page states come back
    // (unless openAll, which refreshes every page at once and reads its state).
    void Open(IXItem* description, IDump* params, IPersistStg* storage, bool openAll);
    // With a storage the state is stored first; then every page's view site is closed.
    void SaveAndClose(IPersistStg* storage);
    // The description's "caption" translated, else the default.
    QString GetCaption(const QString& defaultCaption) const;
    static bool GetPageStorage(const QString& storageName, IXItem* item, IPtr<IPersistStg>& storage);
    bool GetStorage(const QString& storageName, IPtr<IPersistStg>& storage) const;
    // Every page checks itself into an error list ("__errlist__"); errors stop the operation (silent abort after
    // the error monitor showed them). The entries not beginning with "__" go back into the bag.
    void Validate(IDump* params);
    // Every page stores its values ("__result__" = result); the result gets the pages' view data under the view's
    // id followed by the entry's name and "pager.state".
    void Apply(IDump* params, IDump* result);
    void SetStorageKey(const QString& key);
    void RefreshActivePage();
    void InvalidatePages();
    void SetTitleBarVisible(bool visible);
    void SetInfoText(const QString& text);
    IDump* GetParams() const;
    IPtr<IfxViewSite> GetActivePageSite() const;

    // IfxViewHost
    IPtr<IfxViewSite> GetSite() override { return GetActivePageSite(); }
    void Navigate(const QString&, IDump*) override {}
    void NavigateByKey(int, IDump*) override {}
    // IfxViewNotify (the frame's own view) and IfxViewHook (the pages' views); the two share one signature, so one
    // operation serves both: negative kinds and kinds from a page's view are hook calls.
    void Notify(int kind, IfxViewInstance* view, IDump* params) override;
    void ViewNotify(int kind, IfxViewInstance* view, IDump* params);
    void ViewHook(int kind, IfxViewInstance* view, IDump* params);
    // IfxEventHandler
    void HandleEvent(int code, const QString& subCode, IDump* params) override;

    // ---- parts of the frame
    TCustomControl* layData = nullptr;
    TfxVirtualTree* trvSelector = nullptr;
    TfxTitleBar* TitleBar = nullptr;
    TPopupMenu* mnuSelectorItems = nullptr;
    TPopupMenu* mnuShortCuts = nullptr;
    QWidget* pnCards = nullptr;
    TActionList* ActionList = nullptr;
    TAction* actResetData = nullptr;
    TAction* actShowSelectorSep = nullptr;
    TAction* actSpecConfig = nullptr;
    TAction* actShowSelector = nullptr;
    TAction* actSep1 = nullptr;
    TAction* actSelectView = nullptr;
    TCustomImageList* SelectorImages = nullptr;

    TfrCardsDetailsWizard* Wizard() const { return wizard_; }
    IXItem* Description() const { return description_.get(); }
    // The page whose key equals the view id (case-insensitively); nullptr when none.
    TCardDetailsPage* PageByViewID(const QString& viewID) const;
    // The state picture of the page's selector node (1 unread, 2 group set, 1 data set, 3 otherwise).
    static int StateImageOf(quint32 state);
    bool SelectorShown() const;
    int SelectorNodeCount() const;
    QString SelectorNodeText(int index) const;
    TCardDetailsPage* SelectorNodePage(int index) const;
    IfxEventPoint* EventPoint() const { return eventPoint_.get(); }
    // Reads a page's state from its view's IfxViewData2 (bit 1 added).
    void ReadPageState(TCardDetailsPage* page);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildSelector(bool openAll);
    void pageShown(TDetailsPage* page);
    void layoutParts();
    void activatePageIndex(int index);
    void selectorFocusChanged(TVirtualNode* node);
    TVirtualNode* nodeOfPage(TDetailsPage* page) const;
    void resetData();
    bool hasMasterView(IPtr<IfxViewInstance>& frameView, IPtr<IfxViewInstance>& master) const;
    void cycleViews(bool forward);

    TfrCardsDetailsWizard* wizard_ = nullptr;
    IPtr<IXItem> description_;
    bool titleBarEnabled_ = false;
    bool openAll_ = false;
    bool selectorSync_ = false;
    QPointer<TDetailsPage> focusedPage_;
    QList<QPointer<TCardDetailsPage>> nodePages_;
    IPtr<IfxEventPoint> eventPoint_;
};
