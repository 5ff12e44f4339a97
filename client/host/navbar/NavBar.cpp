#include "NavBar.h"

#include "Exceptions.h"
#include "FxForms.h"
#include "fxDraw.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

QList<TfxNavBarViewStyleInfo>& viewStyles()
{
    static QList<TfxNavBarViewStyleInfo> styles;
    return styles;
}

// The bar's own styles live as long as the library.
struct TNavBarStylesUnit {
    TNavBarStylesUnit()
    {
        RegisterNavBarViewStyle(nbvsOutlookBar, QStringLiteral("fxOutlookBarView"),
                                QStringLiteral("TfxNavBarOutlookBarPainter"));
        RegisterNavBarViewStyle(nbvsExplorerBar, QStringLiteral("fxExplorerBarView"),
                                QStringLiteral("TfxNavBarExplorerBarPainter"));
        RegisterNavBarViewStyle(nbvsNavigatorPane, QStringLiteral("fxNavigatorPaneView"),
                                QStringLiteral("TfxNavBarNavigatorPanePainter"));
    }
    ~TNavBarStylesUnit()
    {
        UnregisterNavBarViewStyle(nbvsOutlookBar);
        UnregisterNavBarViewStyle(nbvsExplorerBar);
        UnregisterNavBarViewStyle(nbvsNavigatorPane);
    }
};
const TNavBarStylesUnit navBarStylesUnit;

// Spacing of the explorer style: between groups, the link indent and the edge margin.
constexpr int kExplorerGroupSpace = 4;
constexpr int kExplorerLinkIndent = 4;
constexpr int kExplorerEdge = 8;

}  // namespace

void RegisterNavBarViewStyle(int id, const QString& name, const QString& painter)
{
    UnregisterNavBarViewStyle(id);
    viewStyles().append(TfxNavBarViewStyleInfo{id, name, painter});
}

void UnregisterNavBarViewStyle(int id)
{
    viewStyles().removeIf([id](const TfxNavBarViewStyleInfo& s) { return s.ID == id; });
}

bool FindNavBarViewStyle(int id, TfxNavBarViewStyleInfo& info)
{
    for (const auto& s : viewStyles())
        if (s.ID == id) {
            info = s;
            return true;
        }
    return false;
}

QList<TfxNavBarViewStyleInfo> NavBarViewStyles() { return viewStyles(); }

// ---------------------------------------------------------------------------------------------------------------------
int TfxNavBarLink::Index() const { return group_ ? group_->links_.indexOf(const_cast<TfxNavBarLink*>(this)) : -1; }

TfxNavBarGroup::~TfxNavBarGroup() { qDeleteAll(links_); }

TfxNavBarLink* TfxNavBarGroup::CreateLink(TfxNavBarItem* item)
{
    auto* link = new TfxNavBarLink(this, item);
    links_.append(link);
    if (bar_)
        bar_->Refresh();
    return link;
}

int TfxNavBarGroup::Index() const { return bar_ ? bar_->groups_.indexOf(const_cast<TfxNavBarGroup*>(this)) : -1; }

// ---------------------------------------------------------------------------------------------------------------------
TfxNavBar::TfxNavBar(QObject* AOwner) : TCustomControl(AOwner)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    SetViewStyle(nbvsOutlookBar);
}

TfxNavBar::~TfxNavBar()
{
    updateCount_ = 1;  // no repaint while going
    ClearAll();
}

TfxNavBarGroup* TfxNavBar::AddGroup()
{
    auto* group = new TfxNavBarGroup(this);
    groups_.append(group);
    if (!activeGroup_)
        activeGroup_ = group;
    Refresh();
    return group;
}

TfxNavBarItem* TfxNavBar::AddItem()
{
    auto* item = new TfxNavBarItem;
    items_.append(item);
    return item;
}

void TfxNavBar::ClearAll()
{
    selectedLink_ = nullptr;
    hotLink_ = nullptr;
    activeGroup_ = nullptr;
    topOffset_ = 0;
    qDeleteAll(groups_);
    groups_.clear();
    qDeleteAll(items_);
    items_.clear();
    Refresh();
}

void TfxNavBar::SetLargeImages(TCustomImageList* images)
{
    largeImages_ = images;
    Refresh();
}

void TfxNavBar::SetSmallImages(TCustomImageList* images)
{
    smallImages_ = images;
    Refresh();
}

void TfxNavBar::BeginUpdate() { ++updateCount_; }

void TfxNavBar::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Refresh();
}

void TfxNavBar::Refresh()
{
    layoutValid_ = false;
    if (updateCount_ == 0)
        update();
}

void TfxNavBar::SetViewStyle(int style)
{
    TfxNavBarViewStyleInfo info;
    if (!FindNavBarViewStyle(style, info))
        throw Exception(QStringLiteral("Стиль панели навигации %1 не зарегистрирован").arg(style));
    BeginUpdate();
    viewStyle_ = style;
    QFont base = font();
    if (AppStyle && !AppStyle->FontName.isEmpty())
        base.setFamily(AppStyle->FontName);
    const int scaling = AppStyle ? AppStyle->Scaling : 100;
    const int size = base.pointSize() > 0 ? base.pointSize() : 9;
    for (int i = 0; i < nbsDefaultStyleCount; ++i) {
        TfxNavBarStyle& s = styles_[i];
        s.Font = base;
        s.Font.setPointSize(qMax(1, size * scaling / 100));
        s.FontColor = palette().color(QPalette::WindowText);
        s.BackColor = ToQColor(clBtnFace);
        s.BackColor2 = ToQColor(clBtnFace);
    }
    styles_[nbsGroupHeader].Font.setBold(true);
    styles_[nbsGroupHeaderActive].Font.setBold(true);
    styles_[nbsGroupHeaderHot].Font.setBold(true);
    styles_[nbsBackground].BackColor = ToQColor(clWindow);
    styles_[nbsBackground].BackColor2 = ToQColor(clWindow);
    styles_[nbsItemHot].FontColor = ToQColor(clHighlight);
    AdjustDefaultStyles();
    EndUpdate();
}

void TfxNavBar::AdjustDefaultStyles()
{
    if (viewStyle_ != nbvsExplorerBar)
        return;
    const TfxCustomDrawTheme* theme = DrawTheme();
    styles_[nbsBackground].BackColor = ToQColor(theme->TBGradientStartColor());
    styles_[nbsBackground].BackColor2 = ToQColor(theme->TBGradientEndColor());
    styles_[nbsGroupHeaderHot].FontColor = ToQColor(clWindow);
    styles_[nbsGroupHeaderHot].BackColor = ToQColor(theme->FaceDkColor());
    styles_[nbsGroupHeaderHot].BackColor2 = ToQColor(theme->FixedColor());
}

void TfxNavBar::ChangeScale(int numerator, int denominator)
{
    if (denominator == 0)
        return;
    BeginUpdate();
    for (auto& s : styles_) {
        const int size = s.Font.pointSize();
        if (size > 0)
            s.Font.setPointSize(qMax(1, size * numerator / denominator));
    }
    EndUpdate();
}

void TfxNavBar::SetActiveGroup(TfxNavBarGroup* group)
{
    if (activeGroup_ == group)
        return;
    activeGroup_ = group;
    topOffset_ = 0;
    Refresh();
}

void TfxNavBar::SetSelectedLink(TfxNavBarLink* link)
{
    if (selectedLink_ == link)
        return;
    selectedLink_ = link;
    update();
}

void TfxNavBar::SetTopOffset(int value)
{
    CalcLayout();
    const int maxOffset = qMax(0, contentHeight_ - linkArea_.height());
    value = qBound(0, value, maxOffset);
    if (value == topOffset_)
        return;
    topOffset_ = value;
    layoutValid_ = false;
    update();
}

bool TfxNavBar::MakeLinkVisible(TfxNavBarLink* link)
{
    const QRect r = LinkRect(link);
    if (r.isEmpty())
        return false;
    const int old = topOffset_;
    if (r.bottom() > linkArea_.bottom())
        SetTopOffset(topOffset_ + (r.bottom() - linkArea_.bottom()));
    else if (r.top() < linkArea_.top())
        SetTopOffset(topOffset_ - (linkArea_.top() - r.top()));
    return old != topOffset_;
}

bool TfxNavBar::useSmall(TfxNavBarGroup* group) const { return group->UseSmallImages; }

int TfxNavBar::linkHeight(TfxNavBarGroup* group) const
{
    const QFontMetrics fm(styles_[nbsItem].Font);
    if (useSmall(group))
        return qMax(16, fm.height()) + 6;
    return 32 + fm.height() + 12;
}

void TfxNavBar::CalcLayout()
{
    if (layoutValid_)
        return;
    layoutValid_ = true;
    groupRects_.clear();
    linkRects_.clear();
    const QRect client = rect();
    const int headerH = QFontMetrics(styles_[nbsGroupHeader].Font).height() + 10;
    const QFontMetrics fmItem(styles_[nbsItem].Font);

    auto placeLinks = [&](TfxNavBarGroup* group, int left, int width, int y) {
        for (int i = 0; i < group->LinkCount(); ++i) {
            TfxNavBarLink* link = group->Links(i);
            const int h = linkHeight(group);
            LinkGeom g{link, QRect(left, y, width, h), {}, {}};
            if (useSmall(group)) {
                g.Image = QRect(left + 4, y + (h - 16) / 2, 16, 16);
                const int tw = fmItem.horizontalAdvance(link->Item()->Caption) + 4;
                g.Caption = QRect(g.Image.right() + 5, y + (h - fmItem.height()) / 2,
                                  qMin(tw, qMax(0, left + width - g.Image.right() - 6)), fmItem.height());
            } else {
                g.Image = QRect(left + (width - 32) / 2, y + 4, 32, 32);
                const int tw = qMin(width - 4, fmItem.horizontalAdvance(link->Item()->Caption) + 4);
                g.Caption = QRect(left + (width - tw) / 2, g.Image.bottom() + 3, tw, fmItem.height());
            }
            linkRects_.append(g);
            y += h;
        }
        return y;
    };

    QList<TfxNavBarGroup*> visible;
    for (auto* g : groups_)
        if (g->Visible)
            visible.append(g);

    if (viewStyle_ == nbvsExplorerBar) {
        linkArea_ = client;
        int y = kExplorerEdge - topOffset_;
        const int left = kExplorerEdge;
        const int width = qMax(0, client.width() - 2 * kExplorerEdge);
        const int start = y;
        for (auto* group : visible) {
            groupRects_.append({group, QRect(left, y, width, headerH)});
            y += headerH;
            y = placeLinks(group, left + kExplorerLinkIndent, width - kExplorerLinkIndent, y);
            y += kExplorerGroupSpace;
        }
        contentHeight_ = y - start + kExplorerEdge;
        return;
    }

    const int activeIndex = int(visible.indexOf(activeGroup_));
    if (viewStyle_ == nbvsOutlookBar) {
        int y = 0;
        for (int i = 0; i <= activeIndex; ++i) {
            groupRects_.append({visible[i], QRect(0, y, client.width(), headerH)});
            y += headerH;
        }
        const int below = int(visible.size()) - activeIndex - 1;
        int bottom = client.height() - below * headerH;
        for (int i = activeIndex + 1; i < visible.size(); ++i) {
            groupRects_.append({visible[i], QRect(0, bottom, client.width(), headerH)});
            bottom += headerH;
        }
        linkArea_ = QRect(0, y, client.width(), qMax(0, client.height() - below * headerH - y));
    } else {
        // navigation pane: the active group's caption on top, the group buttons at the bottom
        const int buttons = int(visible.size());
        int bottom = client.height() - buttons * headerH;
        for (auto* group : visible) {
            groupRects_.append({group, QRect(0, bottom, client.width(), headerH)});
            bottom += headerH;
        }
        const int top = activeGroup_ ? headerH + 2 : 0;
        linkArea_ = QRect(0, top, client.width(), qMax(0, client.height() - buttons * headerH - top));
    }
    if (activeGroup_ && activeIndex >= 0) {
        const int start = linkArea_.top() + 2;
        const int end = placeLinks(activeGroup_, 2, client.width() - 4, start - topOffset_);
        contentHeight_ = end + topOffset_ - start + 4;
    } else {
        contentHeight_ = 0;
    }
}

QRect TfxNavBar::GroupCaptionRect(TfxNavBarGroup* group)
{
    CalcLayout();
    for (const auto& [g, r] : groupRects_)
        if (g == group)
            return r;
    return {};
}

QRect TfxNavBar::LinkRect(TfxNavBarLink* link)
{
    CalcLayout();
    for (const auto& g : linkRects_)
        if (g.Link == link)
            return g.Bounds;
    return {};
}

QRect TfxNavBar::LinkImageRect(TfxNavBarLink* link)
{
    CalcLayout();
    for (const auto& g : linkRects_)
        if (g.Link == link)
            return g.Image;
    return {};
}

QRect TfxNavBar::LinkCaptionRect(TfxNavBarLink* link)
{
    CalcLayout();
    for (const auto& g : linkRects_)
        if (g.Link == link)
            return g.Caption;
    return {};
}

QRect TfxNavBar::LinkArea()
{
    CalcLayout();
    return linkArea_;
}

bool TfxNavBar::LinkVisible(TfxNavBarLink* link)
{
    const QRect r = LinkRect(link);
    return !r.isEmpty() && linkArea_.intersects(r);
}

TfxNavBarLink* TfxNavBar::LinkAtPoint(const QPoint& point)
{
    CalcLayout();
    if (!linkArea_.contains(point))
        return nullptr;
    for (const auto& g : linkRects_)
        if (g.Bounds.contains(point) && (g.Image.contains(point) || g.Caption.contains(point)))
            return g.Link;
    return nullptr;
}

TfxNavBarGroup* TfxNavBar::GroupAtPoint(const QPoint& point)
{
    CalcLayout();
    for (const auto& [g, r] : groupRects_)
        if (g->Visible && r.contains(point))
            return g;
    return nullptr;
}

void TfxNavBar::resizeEvent(QResizeEvent* e)
{
    layoutValid_ = false;
    TCustomControl::resizeEvent(e);
}

void TfxNavBar::paintGroupHeader(QPainter& p, TfxNavBarGroup* group, const QRect& r)
{
    const bool active = group == activeGroup_;
    const TfxNavBarStyle& s =
        viewStyle_ == nbvsExplorerBar ? styles_[nbsGroupHeaderHot] : styles_[active ? nbsGroupHeaderActive : nbsGroupHeader];
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    QColor c1 = s.BackColor, c2 = s.BackColor2;
    if (viewStyle_ != nbvsExplorerBar) {
        c1 = active ? ToQColor(clHighlight).lighter(170) : QColor(0xE4, 0xE4, 0xE4);
        c2 = active ? ToQColor(clHighlight).lighter(140) : QColor(0xC8, 0xC8, 0xC8);
    }
    grad.setColorAt(0, c1);
    grad.setColorAt(1, c2);
    p.fillRect(r, grad);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    int x = r.left() + 6;
    TCustomImageList* images = smallImages_;
    if (images && group->SmallImageIndex >= 0) {
        images->Draw(&p, x, r.top() + (r.height() - images->Height()) / 2, group->SmallImageIndex);
        x += images->Width() + 4;
    }
    p.setFont(s.Font);
    p.setPen(viewStyle_ == nbvsExplorerBar ? s.FontColor : palette().color(QPalette::WindowText));
    p.drawText(QRect(x, r.top(), r.right() - x - 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               group->Caption);
}

void TfxNavBar::paintLink(QPainter& p, const LinkGeom& g)
{
    TfxNavBarGroup* group = g.Link->Group();
    TfxNavBarItem* item = g.Link->Item();
    const bool small = useSmall(group);
    if (g.Link == selectedLink_) {
        QRect sel = small ? g.Bounds.adjusted(1, 1, -1, -1) : g.Image.adjusted(-3, -3, 3, 3);
        p.fillRect(sel, ToQColor(clHighlight).lighter(175));
        p.setPen(ToQColor(clHighlight));
        p.drawRect(sel.adjusted(0, 0, -1, -1));
    } else if (g.Link == hotLink_) {
        QRect hot = small ? g.Bounds.adjusted(1, 1, -1, -1) : g.Image.adjusted(-3, -3, 3, 3);
        p.setPen(ToQColor(clHighlight).lighter(130));
        p.drawRect(hot.adjusted(0, 0, -1, -1));
    }
    TCustomImageList* images = small ? smallImages_ : largeImages_;
    const int index = small ? item->SmallImageIndex : item->LargeImageIndex;
    if (images && index >= 0)
        images->Draw(&p, g.Image.left(), g.Image.top(), index);
    const TfxNavBarStyle& s = styles_[g.Link == hotLink_ ? nbsItemHot : nbsItem];
    p.setFont(s.Font);
    p.setPen(s.FontColor);
    QFont f = s.Font;
    if (g.Link == hotLink_) {
        f.setUnderline(true);
        p.setFont(f);
    }
    p.drawText(g.Caption, (small ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(item->Caption, Qt::ElideRight, g.Caption.width()));
}

void TfxNavBar::Paint()
{
    CalcLayout();
    QPainter p(this);
    const TfxNavBarStyle& bg = styles_[nbsBackground];
    if (viewStyle_ == nbvsExplorerBar) {
        QLinearGradient grad(rect().topLeft(), rect().bottomLeft());
        grad.setColorAt(0, bg.BackColor);
        grad.setColorAt(1, bg.BackColor2);
        p.fillRect(rect(), grad);
    } else {
        p.fillRect(rect(), bg.BackColor);
    }
    p.save();
    p.setClipRect(linkArea_);
    for (const auto& g : linkRects_)
        if (g.Bounds.intersects(linkArea_))
            paintLink(p, g);
    p.restore();
    if (viewStyle_ == nbvsNavigatorPane && activeGroup_) {
        const int headerH = linkArea_.top() - 2;
        const QRect top(0, 0, width(), headerH);
        p.fillRect(top, ToQColor(clHighlight).lighter(160));
        QFont f = styles_[nbsGroupHeader].Font;
        f.setPointSize(f.pointSize() + 2);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(top.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, activeGroup_->Caption);
    }
    for (const auto& [group, r] : groupRects_)
        paintGroupHeader(p, group, r);
    if (ShowBorder) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TfxNavBar::DoLinkClick(TfxNavBarLink* link)
{
    if (AllowSelectLinks)
        SetSelectedLink(link);
    if (OnLinkClick.Assigned())
        OnLinkClick(this, link);
}

void TfxNavBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    const QPoint pt(x, y);
    if (TfxNavBarGroup* group = GroupAtPoint(pt)) {
        if (viewStyle_ != nbvsExplorerBar)
            SetActiveGroup(group);
        return;
    }
    if (TfxNavBarLink* link = LinkAtPoint(pt))
        DoLinkClick(link);
}

void TfxNavBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    TfxNavBarLink* link = LinkAtPoint(QPoint(x, y));
    if (link != hotLink_) {
        hotLink_ = link;
        setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TfxNavBar::enterEvent(QEnterEvent* e) { TCustomControl::enterEvent(e); }

void TfxNavBar::leaveEvent(QEvent* e)
{
    TCustomControl::leaveEvent(e);
    DoMouseLeave();
}

void TfxNavBar::DoMouseLeave()
{
    if (hotLink_) {
        hotLink_ = nullptr;
        update();
    }
}

void TfxNavBar::wheelEvent(QWheelEvent* e)
{
    SetTopOffset(topOffset_ - e->angleDelta().y() / 4);
    e->accept();
}
