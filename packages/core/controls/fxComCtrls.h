#pragma once
// The framework's common controls: a page control whose page changes can be vetoed or redirected, a tree view with
// three-state check boxes, tool bars in the framework's drawing style, a menu bar that shows a main menu as buttons and
// merges the menus of embedded forms, and small routines for image lists, pages, tool bars, trees, lists and status
// bars.
#include "ListView.h"
#include "PageControl.h"
#include "StatusBar.h"
#include "ToolButton.h"
#include "TreeView.h"
#include "fxDraw.h"

class TActionList;
class TCustomAction;

FX_EVENT(TfxPageChangingEvent, QObject*, TTabSheet*&)
FX_EVENT(TfxPageChangeEvent, QObject*, TTabSheet*)

class PKG_CORE_EXPORT TfxPageControl : public TPageControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoBorder READ AutoBorder WRITE SetAutoBorder)
    Q_PROPERTY(bool MultiSelect MEMBER MultiSelect)
    Q_PROPERTY(bool HideTabs MEMBER HideTabs)
    Q_PROPERTY(TfxPageChangingEvent OnPageChanging MEMBER OnPageChanging)
    Q_PROPERTY(TfxPageChangeEvent OnPageChange MEMBER OnPageChange)
    Q_PROPERTY(bool AdjustClient READ AdjustClient WRITE SetAdjustClient STORED false)
public:
    explicit TfxPageControl(QObject* AOwner = nullptr);
    // Unless loading, OnPageChanging may replace the page; OnPageChange follows when the active page really changed.
    void SetActivePage(TTabSheet* page) override;
    void ShowControl(QWidget* control) override;
    // The listed sheets come first, in list order, with visible tabs; every other page's tab is hidden.
    void ShowTabs(const QList<TTabSheet*>& pages);
    bool HasVisibleTabs() const;
    // 8 for a client-aligned page control directly on a top-level form, else 0 (with AutoBorder).
    void CalcBorderWidth();
    bool AutoBorder() const { return autoBorder_; }
    void SetAutoBorder(bool value);
    bool AdjustClient() const { return false; }
    void SetAdjustClient(bool) {}
    void AdjustClientRect(QRect& rect) override;
    void Loaded() override;
    void ChangeScale(int M, int D) override;
    bool IsPropStored(const QString& name) const override;

    bool MultiSelect = false;
    bool HideTabs = false;
    TfxPageChangingEvent OnPageChanging;
    TfxPageChangeEvent OnPageChange;

protected:
    virtual void PageChanging(TTabSheet*& newPage);
    virtual void PageChange(TTabSheet* prevPage);
    void resizeEvent(QResizeEvent* e) override;

private:
    bool autoBorder_ = true;
};

FX_ENUM(TTreeNodeCheckState, chkNone, chkGray, chkFull)

class PKG_CORE_EXPORT TfxCustomTreeView : public TCustomTreeView {
    Q_OBJECT
public:
    explicit TfxCustomTreeView(QObject* AOwner = nullptr);
    ~TfxCustomTreeView() override;

    static TTreeNodeCheckState GetCheckState(const TTreeNode* node);
    // The node, its whole subtree and then its ancestors (from the parent up) take their states.
    void SetCheckState(TTreeNode* node, TTreeNodeCheckState state);
    static bool GetChecked(const TTreeNode* node) { return GetCheckState(node) != chkNone; }
    // Stores the state without touching other nodes.
    static void CheckToState(TTreeNode* node, TTreeNodeCheckState state);
    // Unchecked becomes checked; grey or checked becomes unchecked.
    void SwitchCheckNode(TTreeNode* node);
    // The state that the node's children give it.
    TTreeNodeCheckState ScanCheckState(const TTreeNode* node) const;
    static TTreeNode* RootForNode(TTreeNode* node);
    void InitCheckBoxes();
    void InitCheckBoxesImages();
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckboxes(bool value);
    bool HalfCheck() const { return halfCheck_; }
    void SetHalfCheck(bool value) { halfCheck_ = value; }
    // nullptr while the built-in check-box pictures are in use; setting nullptr brings them back.
    TCustomImageList* GetStateImages() const;
    void SetStateImages(TCustomImageList* value);
    TCustomImageList* CheckImages() const { return checkImages_; }

    bool CollapseSingleRoot = true;
    bool NoDblClickExpand = false;

    void Loaded() override;

protected:
    void Added(TTreeNode* node) override;
    bool CanExpand(TTreeNode* node) override;
    bool CanCollapse(TTreeNode* node) override;
    void Collapse(TTreeNode* node) override;
    void KeyPress(QChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Change(TTreeNode* node) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    TCustomImageList* checkImages_;
    bool checkBoxes_ = false;
    bool halfCheck_ = true;
    bool lastDblClick_ = false;
};

class PKG_CORE_EXPORT TfxTreeView : public TfxCustomTreeView {
    Q_OBJECT
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE SetCheckboxes)
    Q_PROPERTY(bool HalfCheck READ HalfCheck WRITE SetHalfCheck)
    Q_PROPERTY(bool RightClickSelect READ RightClickSelect WRITE SetRightClickSelect)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle STORED false)
    Q_PROPERTY(TCustomImageList* StateImages READ GetStateImages WRITE SetStateImages)
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(TTVChangedEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TTVExpandingEvent OnExpanding MEMBER OnExpanding)
    Q_PROPERTY(TTVExpandingEvent OnCollapsing MEMBER OnCollapsing)
    Q_PROPERTY(TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem MEMBER OnAdvancedCustomDrawItem)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER OnMouseDown)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
public:
    explicit TfxTreeView(QObject* AOwner = nullptr) : TfxCustomTreeView(AOwner) {}
    TfxBorderStyle BorderStyle() const { return xbsDefault; }
    void SetBorderStyle(TfxBorderStyle) {}
};

// Sizing and look shared by every tool bar.
class PKG_CORE_EXPORT TfxToolBarHelper {
public:
    static void InitDrawStyle(TToolBar* bar);
    static int CalcButtonSize(const TToolBar* bar);
    static void UpdateButtonSize(TToolBar* bar);
    static int CalcClientWidth(const TToolBar* bar);
    static int CalcClientHeight(const TToolBar* bar);
    static void DoAutoSize(TToolBar* bar, bool force);
};

class PKG_CORE_EXPORT TfxToolBar : public TToolBar {
    Q_OBJECT
public:
    explicit TfxToolBar(QObject* AOwner = nullptr);
    static void InitDrawStyle(TToolBar* bar) { TfxToolBarHelper::InitDrawStyle(bar); }
    int CalcButtonSize() const { return TfxToolBarHelper::CalcButtonSize(this); }
    void UpdateButtonSize() { TfxToolBarHelper::UpdateButtonSize(this); }
    int CalcClientWidth() const { return TfxToolBarHelper::CalcClientWidth(this); }
    int CalcClientHeight() const { return TfxToolBarHelper::CalcClientHeight(this); }
    void DoAutoSize(bool force) { TfxToolBarHelper::DoAutoSize(this, force); }
    // The size the bar takes: unless it wraps, the height and width of its content.
    virtual bool CanAutoSize(int& newWidth, int& newHeight);

protected:
    void changeEvent(QEvent* e) override;
};

// A menu-bar button: shows a top-level item of the main menu it was added for.
class PKG_CORE_EXPORT TfxMenuToolButton : public TToolButton {
    Q_OBJECT
public:
    explicit TfxMenuToolButton(QObject* AOwner = nullptr) : TToolButton(AOwner) {}
    QPointer<TMainMenu> Menu;
};

class PKG_CORE_EXPORT TfxMenuBar : public TfxToolBar {
    Q_OBJECT
    Q_PROPERTY(TMainMenu* Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(bool ShortCuts READ ShortCuts WRITE SetShortCuts)
public:
    explicit TfxMenuBar(QObject* AOwner = nullptr);
    ~TfxMenuBar() override;
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* value);
    bool ShortCuts() const { return shortCuts_; }
    void SetShortCuts(bool value);
    // Shows the menu's top-level items as buttons, ordered by group index, and merges its items into the bar's menu.
    void Merge(TMainMenu* menu);
    void Unmerge(TMainMenu* menu);
    // The last button that shows the item.
    bool FindButtonByMenuItem(TMenuItem* item, TToolButton*& button) const;
    void SyncToSystemFont();
    // The key is one of the bar's menu's shortcuts (then it has been run).
    bool IsShortCut(TShortCut shortCut);
    bool IsPropStored(const QString& name) const override;

protected:
    bool event(QEvent* e) override;

private:
    QPointer<TMainMenu> menu_;
    bool shortCuts_ = true;
    bool syncing_ = false;
};

PKG_CORE_EXPORT TCustomImageList* IL_Create(QObject* owner, int width, int height);
PKG_CORE_EXPORT bool IL_AddResBitmap(TCustomImageList* list, HMODULE instance, const QString& name);
FX_ENUM(TResType, rtBitmap, rtCursor, rtIcon)
PKG_CORE_EXPORT void IL_AddResImages(TCustomImageList* list, HMODULE instance, TResType resType, const QString& names,
                                     const QString& extra = QString());
PKG_CORE_EXPORT int IL_AddIcon(TCustomImageList* list, HMODULE instance, const QString& name);
PKG_CORE_EXPORT bool IL_InstLoadResource(TCustomImageList* list, HMODULE instance, const QString& name,
                                         TResType resType, TColor maskColor, int flags = 0);

PKG_CORE_EXPORT void Pages_TabSpacing(TPageControl* pageControl, int n);
PKG_CORE_EXPORT void Pages_InitTabs(TPageControl* pageControl, const QList<TTabSheet*>& pages, bool tabVisible);

PKG_CORE_EXPORT TToolButton* TB_AddAction(TToolBar* toolBar, TCustomAction* action, int position);
PKG_CORE_EXPORT void TB_AddActions(TToolBar* toolBar, const QList<TCustomAction*>& actions, int position);
PKG_CORE_EXPORT void TB_AddActions(TToolBar* toolBar, TActionList* actionList, const QString& categories,
                                   int position);
PKG_CORE_EXPORT TToolButton* TB_FindAction(TToolBar* toolBar, QAction* action);

PKG_CORE_EXPORT TTreeNode* TV_GetSelected(TCustomTreeView* treeView);
PKG_CORE_EXPORT bool TV_CheckRecurse(TTreeNode* node, TTreeNode* other);
using TTVNodeProc = std::function<bool(TTreeNode* node, void* data)>;
PKG_CORE_EXPORT void TV_NodeProc(TCustomTreeView* treeView, const TTVNodeProc& proc, void* data, bool checkedOnly,
                                 bool halfChecked, bool fullChecked, bool skipChecked);
// A custom-draw handler for nodes "name:value": the name part regular, the value bold.
PKG_CORE_EXPORT void TV_DrawValue(TCustomTreeView* sender, TTreeNode* node, TCustomDrawState state,
                                  TCustomDrawStage stage);

PKG_CORE_EXPORT void LV_FirstFocus(TListView* listView);
PKG_CORE_EXPORT void LV_MoveFocused(TListView* listView, int index);
PKG_CORE_EXPORT void LV_DrawItemFocused(TListView* listView, TListItem* item, TCustomDrawStateLVSet state,
                                        bool& defaultDraw, bool firstColumnOnly);

PKG_CORE_EXPORT void StatusBar_Clear(TStatusBar* statusBar);
PKG_CORE_EXPORT void StatusBar_ResizeOnText(TStatusBar* statusBar, int index, const QString& text);
PKG_CORE_EXPORT void StatusBar_PaintTxt(TStatusBar* statusBar, int index, TRect& rect, const QString& text, bool red,
                                        bool bold);
