#pragma once
// The navigation bar: groups of links with large and small pictures, painted by the control itself in one of the
// registered view styles, and the desk's bar over it that shows the sections of the current desk panel and opens a
// menu of a link's sub-items when the mouse rests on the link.
#include "Controls.h"
#include "Graphics.h"
#include "Menus.h"
#include "client_host_global.h"

#include <QFont>
#include <QList>
#include <QPointer>

#include <functional>

class QMenu;
class QTimer;
class TfxNavBar;
class TfxNavBarGroup;

// The registered view styles of the bar.
enum : int {
    nbvsOutlookBar = 101,     // group headers stacked; the active group's links between them
    nbvsExplorerBar = 102,    // every group open, one under the other, small pictures
    nbvsNavigatorPane = 103,  // the active group's links above, the group headers as buttons at the bottom
};

// A view style: its number, its name and the kind of painter that draws it.
struct TfxNavBarViewStyleInfo {
    int ID = 0;
    QString Name;
    QString Painter;
};

// The registry of view styles. The bar's three styles are registered when the library loads and removed when it is
// unloaded.
CLIENT_HOST_EXPORT void RegisterNavBarViewStyle(int id, const QString& name, const QString& painter);
CLIENT_HOST_EXPORT void UnregisterNavBarViewStyle(int id);
CLIENT_HOST_EXPORT bool FindNavBarViewStyle(int id, TfxNavBarViewStyleInfo& info);
CLIENT_HOST_EXPORT QList<TfxNavBarViewStyleInfo> NavBarViewStyles();

// The default styles of a bar (index into TfxNavBar::DefaultStyle).
enum : int {
    nbsBackground = 0,
    nbsGroupBackground = 1,
    nbsGroupHeader = 2,
    nbsGroupHeaderActive = 3,
    nbsItem = 4,
    nbsItemHot = 5,
    nbsGroupHeaderHot = 6,
    nbsDefaultStyleCount = 7,
};

struct TfxNavBarStyle {
    QFont Font;
    QColor FontColor;
    QColor BackColor;
    QColor BackColor2;
};

// An entry of the bar: a caption, a picture in each list and the caller's data. Links show it in groups.
class CLIENT_HOST_EXPORT TfxNavBarItem {
public:
    QString Caption;
    int LargeImageIndex = -1;
    int SmallImageIndex = -1;
    void* Tag = nullptr;
};

// An item shown in a group.
class CLIENT_HOST_EXPORT TfxNavBarLink {
public:
    TfxNavBarLink(TfxNavBarGroup* group, TfxNavBarItem* item) : group_(group), item_(item) {}
    TfxNavBarGroup* Group() const { return group_; }
    TfxNavBarItem* Item() const { return item_; }
    int Index() const;

private:
    TfxNavBarGroup* group_;
    TfxNavBarItem* item_;
};

class CLIENT_HOST_EXPORT TfxNavBarGroup {
public:
    explicit TfxNavBarGroup(TfxNavBar* bar) : bar_(bar) {}
    ~TfxNavBarGroup();
    TfxNavBar* Bar() const { return bar_; }
    QString Caption;
    int LargeImageIndex = -1;
    int SmallImageIndex = -1;
    bool UseSmallImages = false;
    bool Visible = true;
    void* Tag = nullptr;
    int LinkCount() const { return int(links_.size()); }
    TfxNavBarLink* Links(int index) const { return links_.at(index); }
    TfxNavBarLink* CreateLink(TfxNavBarItem* item);
    int Index() const;

private:
    friend class TfxNavBarLink;
    TfxNavBar* bar_;
    QList<TfxNavBarLink*> links_;
};

FX_EVENT(TfxNavBarLinkEvent, QObject*, TfxNavBarLink*)

// The bar: a painted control with groups (headers) and their links. The bar owns its groups and items.
class CLIENT_HOST_EXPORT TfxNavBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(int ViewStyle READ ViewStyle WRITE SetViewStyle)
    Q_PROPERTY(bool AllowSelectLinks MEMBER AllowSelectLinks)
    Q_PROPERTY(bool DragDropEnabled MEMBER DragDropEnabled)
    Q_PROPERTY(bool NavigationPaneCollapsible MEMBER NavigationPaneCollapsible)
    Q_PROPERTY(bool ShowBorder MEMBER ShowBorder)
    Q_PROPERTY(TfxNavBarLinkEvent OnLinkClick MEMBER OnLinkClick)
public:
    explicit TfxNavBar(QObject* AOwner = nullptr);
    ~TfxNavBar() override;

    // ---- contents
    int GroupCount() const { return int(groups_.size()); }
    TfxNavBarGroup* Groups(int index) const { return groups_.at(index); }
    TfxNavBarGroup* AddGroup();
    int ItemCount() const { return int(items_.size()); }
    TfxNavBarItem* Items(int index) const { return items_.at(index); }
    TfxNavBarItem* AddItem();
    // Removes every group, link and item.
    void ClearAll();

    TCustomImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TCustomImageList* images);
    TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* images);

    // Counted; the bar is laid out and repainted once when the last lock goes.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    void Refresh();

    // ---- view and default styles
    int ViewStyle() const { return viewStyle_; }
    // A style id that is not registered is refused with an error. The default styles take the application style's
    // font name and its size scaled by the application's scaling.
    virtual void SetViewStyle(int style);
    TfxNavBarStyle& DefaultStyle(int index) { return styles_[index]; }
    const TfxNavBarStyle& DefaultStyle(int index) const { return styles_[index]; }
    // Scales every default style's font size by numerator/denominator.
    void ChangeScale(int numerator, int denominator);

    // ---- state
    TfxNavBarGroup* ActiveGroup() const { return activeGroup_; }
    void SetActiveGroup(TfxNavBarGroup* group);
    TfxNavBarLink* SelectedLink() const { return selectedLink_; }
    void SetSelectedLink(TfxNavBarLink* link);
    TfxNavBarLink* HotLink() const { return hotLink_; }
    // The vertical scroll offset of the link area (explorer style: the whole bar).
    int TopOffset() const { return topOffset_; }
    void SetTopOffset(int value);
    // Scrolls so that the link lies inside the visible part; true when the offset changed.
    bool MakeLinkVisible(TfxNavBarLink* link);

    // ---- geometry (client coordinates; empty rectangles for what is not shown)
    QRect GroupCaptionRect(TfxNavBarGroup* group);
    QRect LinkRect(TfxNavBarLink* link);
    QRect LinkImageRect(TfxNavBarLink* link);
    QRect LinkCaptionRect(TfxNavBarLink* link);
    // The area in which links are shown (used to tell whether a link lies below the visible part).
    QRect LinkArea();
    TfxNavBarLink* LinkAtPoint(const QPoint& point);
    // The first visible group whose caption rectangle holds the point; nullptr otherwise.
    TfxNavBarGroup* GroupAtPoint(const QPoint& point);
    bool LinkVisible(TfxNavBarLink* link);

    bool AllowSelectLinks = true;
    bool DragDropEnabled = false;
    bool NavigationPaneCollapsible = true;
    bool ShowBorder = false;
    TfxNavBarLinkEvent OnLinkClick;

    // Platform leave handling: clears the hot link and repaints.
    virtual void DoMouseLeave();

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // After the default styles are set for a view style: a style may change them (the explorer style's colours).
    virtual void AdjustDefaultStyles();
    virtual void DoLinkClick(TfxNavBarLink* link);
    void CalcLayout();

private:
    friend class TfxNavBarGroup;
    struct LinkGeom {
        TfxNavBarLink* Link;
        QRect Bounds, Image, Caption;
    };
    bool useSmall(TfxNavBarGroup* group) const;
    void paintGroupHeader(QPainter& p, TfxNavBarGroup* group, const QRect& r);
    void paintLink(QPainter& p, const LinkGeom& g);
    int linkHeight(TfxNavBarGroup* group) const;

    QList<TfxNavBarGroup*> groups_;
    QList<TfxNavBarItem*> items_;
    QPointer<TCustomImageList> largeImages_, smallImages_;
    TfxNavBarStyle styles_[nbsDefaultStyleCount];
    int viewStyle_ = nbvsOutlookBar;
    int updateCount_ = 0;
    TfxNavBarGroup* activeGroup_ = nullptr;
    TfxNavBarLink* selectedLink_ = nullptr;
    TfxNavBarLink* hotLink_ = nullptr;
    int topOffset_ = 0;
    bool layoutValid_ = false;
    QList<QPair<TfxNavBarGroup*, QRect>> groupRects_;
    QList<LinkGeom> linkRects_;
    QRect linkArea_;
    int contentHeight_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// The desk's bar. It knows the desk items only through TfxDeskNavSource, which the desk window gives it.

class TfxDeskItem;

// What the bar reads of the desk item catalogue.
class CLIENT_HOST_EXPORT TfxDeskNavSource {
public:
    virtual ~TfxDeskNavSource() = default;
    // The item's root panel (the item itself for a root).
    virtual TfxDeskItem* NavRoot(TfxDeskItem* item) = 0;
    virtual QList<TfxDeskItem*> NavChildren(TfxDeskItem* item) = 0;
    virtual QString NavCaption(TfxDeskItem* item) = 0;
    // Appends the item's icon at that size to the list; the index, -1 when there is none.
    virtual int NavLoadIcon(TCustomImageList* images, TfxDeskItem* item, int size) = 0;
    // The item is the other item or an ancestor of it.
    virtual bool NavContains(TfxDeskItem* item, TfxDeskItem* other) = 0;
    // Fills the menu with the item's sub-items (the desk's menu filler), each calling onClick with its menu item.
    virtual void NavFillMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images,
                             const TNotifyEvent& onClick) = 0;
    // The desk item a menu item of NavFillMenu stands for.
    virtual TfxDeskItem* NavMenuItemData(TMenuItem* menuItem) = 0;
};

using TfxDeskMenuClickProc = std::function<void(TMenuItem* menuItem)>;

class CLIENT_HOST_EXPORT TfxDeskNavBar : public TfxNavBar {
    Q_OBJECT
public:
    // No border, links selectable, dragging off, the navigation pane collapsible, 32 and 16 pixel image lists, the
    // 500 ms hover timer (stopped).
    TfxDeskNavBar(QWidget* desk, TfxDeskNavSource* source);
    ~TfxDeskNavBar() override;

    // The desk navigates to the item of a menu entry that has no sub-items.
    TfxDeskMenuClickProc OnMenuClick;

    // Rebuilds the groups from the children of the item's root panel.
    void Fill(TfxDeskItem* item);
    // Group tagged with the item (no link), else the first link of a group whose item contains the item.
    bool FindLink(TfxDeskItem* item, TfxNavBarGroup*& group, TfxNavBarLink*& link);
    void SelectItem(TfxDeskItem* item);
    void SetViewStyle(int style) override;

    TfxDeskItem* GroupItem(TfxNavBarGroup* group) const;
    TfxDeskItem* LinkItem(TfxNavBarLink* link) const;
    TfxDeskItem* FilledItem() const { return filled_; }

    // Clicking an entry of the hover menu: selects its link, then OnMenuClick.
    void MenuItemClick(TMenuItem* menuItem);

    QTimer* HoverTimer() const { return hoverTimer_; }
    TPopupMenu* HoverMenu() const { return hoverMenu_; }
    // The Qt menu while the hover menu is open, else nullptr.
    QMenu* OpenMenu() const;
    TfxNavBarLink* MenuLink() const;
    bool MouseInside() const { return mouseInside_; }
    TCustomImageList* LargeImageList() const { return largeList_; }
    TCustomImageList* SmallImageList() const { return smallList_; }

    void DoMouseLeave() override;

protected:
    void MouseMove(TShiftState shift, int x, int y) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void AdjustDefaultStyles() override;

private:
    void hoverTimerFired();
    bool menuMouseMoved(const QPoint& globalPos);
    friend class TfxNavHoverFilter;

    QWidget* desk_;
    TfxDeskNavSource* source_;
    QTimer* hoverTimer_;
    TPopupMenu* hoverMenu_ = nullptr;
    TCustomImageList* menuImages_ = nullptr;
    TCustomImageList* largeList_;
    TCustomImageList* smallList_;
    bool mouseInside_ = false;
    TfxDeskItem* filled_ = nullptr;
};
