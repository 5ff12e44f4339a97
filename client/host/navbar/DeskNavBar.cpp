#include "NavBar.h"

#include "fxDraw.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

// The open hover menu of the process (one at a time) and the filter that watches the mouse while it is open.
class TfxNavHoverFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove && Bar)
            Bar->menuMouseMoved(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return QObject::eventFilter(watched, e);
    }
    QPointer<TfxDeskNavBar> Bar;
};

namespace {

struct THoverState {
    QPointer<TfxDeskNavBar> Bar;
    TfxNavBarLink* Link = nullptr;
    QPoint LastPos;
    TfxNavHoverFilter* Filter = nullptr;
    QPointer<QMenu> Menu;
};

THoverState& hover()
{
    static THoverState state;
    return state;
}

constexpr int kHoverInterval = 500;

}  // namespace

TfxDeskNavBar::TfxDeskNavBar(QWidget* desk, TfxDeskNavSource* source)
    : TfxNavBar(desk), desk_(desk), source_(source)
{
    ShowBorder = false;
    AllowSelectLinks = true;
    DragDropEnabled = false;
    NavigationPaneCollapsible = true;
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setInterval(kHoverInterval);
    hoverTimer_->setSingleShot(false);
    connect(hoverTimer_, &QTimer::timeout, this, [this] { hoverTimerFired(); });
    largeList_ = new TCustomImageList(this);
    largeList_->SetWidth(32);
    largeList_->SetHeight(32);
    smallList_ = new TCustomImageList(this);
    smallList_->SetWidth(16);
    smallList_->SetHeight(16);
    SetLargeImages(largeList_);
    SetSmallImages(smallList_);
}

TfxDeskNavBar::~TfxDeskNavBar()
{
    if (hover().Bar == this) {
        if (hover().Menu)
            hover().Menu->close();
        hover().Bar = nullptr;
        hover().Link = nullptr;
    }
}

TfxDeskItem* TfxDeskNavBar::GroupItem(TfxNavBarGroup* group) const
{
    return group ? static_cast<TfxDeskItem*>(group->Tag) : nullptr;
}

TfxDeskItem* TfxDeskNavBar::LinkItem(TfxNavBarLink* link) const
{
    return link ? static_cast<TfxDeskItem*>(link->Item()->Tag) : nullptr;
}

QMenu* TfxDeskNavBar::OpenMenu() const { return hover().Bar == this ? hover().Menu.data() : nullptr; }

TfxNavBarLink* TfxDeskNavBar::MenuLink() const { return hover().Bar == this ? hover().Link : nullptr; }

void TfxDeskNavBar::Fill(TfxDeskItem* item)
{
    filled_ = item;
    BeginUpdate();
    ClearAll();
    largeList_->Clear();
    smallList_->Clear();
    if (item && source_) {
        TfxDeskItem* root = source_->NavRoot(item);
        for (TfxDeskItem* section : source_->NavChildren(root)) {
            TfxNavBarGroup* group = AddGroup();
            group->Caption = source_->NavCaption(section);
            group->Tag = section;
            group->LargeImageIndex = source_->NavLoadIcon(largeList_, section, 32);
            group->SmallImageIndex = source_->NavLoadIcon(smallList_, section, 16);
            const QList<TfxDeskItem*> children = source_->NavChildren(section);
            group->UseSmallImages = ViewStyle() == nbvsExplorerBar || children.size() > 8;
            for (TfxDeskItem* child : children) {
                TfxNavBarItem* entry = AddItem();
                entry->Caption = source_->NavCaption(child);
                entry->Tag = child;
                entry->LargeImageIndex = source_->NavLoadIcon(largeList_, child, 32);
                entry->SmallImageIndex = source_->NavLoadIcon(smallList_, child, 16);
                group->CreateLink(entry);
            }
        }
    }
    EndUpdate();
    Refresh();
}

void TfxDeskNavBar::SetViewStyle(int style)
{
    TfxNavBar::SetViewStyle(style);
    if (filled_)
        Fill(filled_);
}

void TfxDeskNavBar::AdjustDefaultStyles() { TfxNavBar::AdjustDefaultStyles(); }

bool TfxDeskNavBar::FindLink(TfxDeskItem* item, TfxNavBarGroup*& group, TfxNavBarLink*& link)
{
    group = nullptr;
    link = nullptr;
    if (!item || !source_)
        return false;
    for (int i = 0; i < GroupCount(); ++i) {
        TfxNavBarGroup* g = Groups(i);
        if (GroupItem(g) == item) {
            group = g;
            return true;
        }
        for (int j = 0; j < g->LinkCount(); ++j) {
            TfxNavBarLink* l = g->Links(j);
            TfxDeskItem* linkItem = LinkItem(l);
            if (linkItem && source_->NavContains(linkItem, item)) {
                group = g;
                link = l;
                return true;
            }
        }
    }
    return false;
}

void TfxDeskNavBar::SelectItem(TfxDeskItem* item)
{
    TfxNavBarGroup* group = nullptr;
    TfxNavBarLink* link = nullptr;
    if (FindLink(item, group, link) && (!link || (link != SelectedLink() && link != HotLink()))) {
        SetActiveGroup(group);
        if (link) {
            const QRect r = LinkRect(link);
            if (!r.isEmpty() && r.bottom() > LinkArea().bottom())
                MakeLinkVisible(link);
            SetSelectedLink(link);
        }
    }
    Refresh();
}

void TfxDeskNavBar::MouseMove(TShiftState shift, int x, int y)
{
    TfxNavBar::MouseMove(shift, x, y);
    hover().LastPos = mapToGlobal(QPoint(x, y));
    hoverTimer_->start();
    if (!LinkAtPoint(QPoint(x, y)) && hover().Bar == this && !hover().Menu)
        hover().Link = nullptr;
}

void TfxDeskNavBar::hoverTimerFired()
{
    hoverTimer_->stop();
    const QPoint local = mapFromGlobal(hover().LastPos);
    TfxNavBarLink* link = LinkAtPoint(local);
    if (!link || (hover().Bar == this && hover().Link == link && hover().Menu))
        return;
    if (hover().Menu)
        return;  // another bar's menu is still open
    const QRect caption = LinkCaptionRect(link);
    const QRect image = LinkImageRect(link);
    QPoint at = caption.left() < image.left() ? QPoint(caption.right() + 1 + 8, LinkRect(link).top())
                                              : QPoint(image.right() + 1 + 4, LinkRect(link).top());
    at = mapToGlobal(at);

    if (!hoverMenu_) {
        hoverMenu_ = new TPopupMenu(this);
        menuImages_ = new TCustomImageList(hoverMenu_);
        menuImages_->SetWidth(16);
        menuImages_->SetHeight(16);
        hoverMenu_->SetImages(menuImages_);
    }
    hoverMenu_->Items()->Clear();
    menuImages_->Clear();
    if (TfxDeskItem* item = LinkItem(link); item && source_) {
        TNotifyEvent onClick;
        onClick = [this](QObject* sender) {
            if (auto* mi = qobject_cast<TMenuItem*>(sender))
                MenuItemClick(mi);
        };
        source_->NavFillMenu(hoverMenu_->Items(), item, menuImages_, onClick);
    }
    if (hoverMenu_->Items()->Count() == 0)
        return;

    auto* filter = new TfxNavHoverFilter;
    filter->Bar = this;
    qApp->installEventFilter(filter);
    THoverState& state = hover();
    state.Filter = filter;
    state.LastPos = QCursor::pos();
    state.Bar = this;
    state.Link = link;
    QPointer<TfxDeskNavBar> self(this);
    {
        QMenu menu(this);
        for (int i = 0; i < hoverMenu_->Items()->Count(); ++i)
            menu.addAction(hoverMenu_->Items()->Items(i)->QtAction());
        state.Menu = &menu;
        menu.exec(at);
        state.Menu = nullptr;
    }
    state.Bar = nullptr;
    state.Link = nullptr;
    if (self && !self->mouseInside_)
        self->TfxNavBar::DoMouseLeave();
    QApplication::processEvents();
    qApp->removeEventFilter(filter);
    delete filter;
    state.Filter = nullptr;
    if (self) {
        self->hoverMenu_->Items()->Clear();
        self->menuImages_->Clear();
    }
}

bool TfxDeskNavBar::menuMouseMoved(const QPoint& globalPos)
{
    THoverState& state = hover();
    if (state.Bar != this || !state.Menu || globalPos == state.LastPos)
        return false;
    state.LastPos = globalPos;
    if (state.Menu->geometry().contains(globalPos))
        return false;
    QWidget* under = QApplication::widgetAt(globalPos);
    bool cancel = false;
    if (under == this) {
        cancel = LinkAtPoint(mapFromGlobal(globalPos)) != state.Link;
    } else if (under && under != state.Menu && !state.Menu->isAncestorOf(under)) {
        cancel = true;
    }
    if (cancel) {
        hoverTimer_->stop();
        state.Menu->close();
    }
    return cancel;
}

void TfxDeskNavBar::MenuItemClick(TMenuItem* menuItem)
{
    TfxDeskItem* item = source_ ? source_->NavMenuItemData(menuItem) : nullptr;
    TfxNavBarGroup* group = nullptr;
    TfxNavBarLink* link = nullptr;
    if (item && FindLink(item, group, link) && link)
        SetSelectedLink(link);
    if (OnMenuClick)
        OnMenuClick(menuItem);
}

void TfxDeskNavBar::enterEvent(QEnterEvent* e)
{
    mouseInside_ = true;
    TfxNavBar::enterEvent(e);
}

void TfxDeskNavBar::leaveEvent(QEvent* e)
{
    mouseInside_ = false;
    TCustomControl::leaveEvent(e);
    DoMouseLeave();
}

void TfxDeskNavBar::DoMouseLeave()
{
    if (hover().Bar == this && hover().Menu)
        return;
    TfxNavBar::DoMouseLeave();
}
