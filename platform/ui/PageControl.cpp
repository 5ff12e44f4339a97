#include "PageControl.h"

#include "Forms.h"

#include <QTabBar>

TTabSheet::TTabSheet(QObject* AOwner) : TCustomControl(AOwner)
{
    setVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->removePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value)
{
    if (pageControl_ == value)
        return;
    if (pageControl_)
        pageControl_->removePage(this);
    if (value)
        value->insertPage(this);
}

int TTabSheet::PageIndex() const
{
    return pageControl_ ? int(pageControl_->pages_.indexOf(const_cast<TTabSheet*>(this))) : -1;
}

void TTabSheet::SetPageIndex(int value)
{
    if (!pageControl_)
        return;
    const int from = PageIndex();
    const int to = qBound(0, value, pageControl_->PageCount() - 1);
    if (from == to)
        return;
    pageControl_->pages_.move(from, to);
    pageControl_->changing_ = true;
    pageControl_->tabBar()->moveTab(from, to);
    pageControl_->changing_ = false;
}

void TTabSheet::SetTabVisible(bool value)
{
    tabVisible_ = value;
    if (pageControl_)
        pageControl_->updateTab(this);
}

QObject* TTabSheet::GetParentComponent() const
{
    return pageControl_;
}

bool TTabSheet::SetParentComponent(QObject* parent)
{
    auto* pc = qobject_cast<TPageControl*>(parent);
    if (!pc)
        return false;
    SetPageControl(pc);
    return true;
}

void TTabSheet::TextChanged()
{
    if (pageControl_)
        pageControl_->updateTab(this);
}

// ---------------------------------------------------------------------------------------------------------------------
TPageControl::TPageControl(QObject* AOwner) : QTabWidget(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::currentTabChanged);
}

TPageControl::~TPageControl()
{
    for (TTabSheet* page : std::as_const(pages_))
        page->pageControl_ = nullptr;
}

void TPageControl::insertPage(TTabSheet* page)
{
    page->pageControl_ = this;
    pages_.append(page);
    changing_ = true;
    addTab(page, page->Caption());
    changing_ = false;
    updateTab(page);
}

void TPageControl::removePage(TTabSheet* page)
{
    const int index = int(pages_.indexOf(page));
    page->pageControl_ = nullptr;
    if (index < 0)
        return;
    pages_.removeAt(index);
    changing_ = true;
    removeTab(index);
    changing_ = false;
    if (active_ == page)
        ChangeActivePage(nullptr);
    updateTabBar();
}

void TPageControl::updateTab(TTabSheet* page)
{
    const int index = page->PageIndex();
    changing_ = true;
    setTabText(index, page->Caption());
    setTabVisible(index, page->TabVisible());
    changing_ = false;
    updateTabBar();
}

void TPageControl::updateTabBar()
{
    bool any = false;
    for (TTabSheet* page : std::as_const(pages_))
        any = any || page->TabVisible();
    tabBar()->setVisible(any);
    // Hiding a tab lets the tab bar pick another current tab; the active page stays what it was.
    const int index = active_ ? active_->PageIndex() : -1;
    if (index != currentIndex() && index >= 0) {
        changing_ = true;
        setCurrentIndex(index);
        changing_ = false;
    }
    for (TTabSheet* page : std::as_const(pages_))
        page->setVisible(page == active_);
}

TTabSheet* TPageControl::ActivePage() const
{
    return active_;
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    ChangeActivePage(page);
}

void TPageControl::ChangeActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this)
        return;
    active_ = page;
    changing_ = true;
    setCurrentIndex(page ? page->PageIndex() : -1);
    changing_ = false;
    for (TTabSheet* p : std::as_const(pages_))
        p->setVisible(p == page);
}

int TPageControl::ActivePageIndex() const
{
    return active_ ? active_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    SetActivePage(Pages(index));
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    const int count = PageCount();
    if (!count)
        return nullptr;
    int start = current ? current->PageIndex() : -1;
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = (i + (goForward ? 1 : count - 1)) % count;
        if (!checkTabVisible || pages_[i]->TabVisible())
            return pages_[i];
    }
    return nullptr;
}

void TPageControl::ShowControl(QWidget* control)
{
    for (QWidget* w = control; w && w != this; w = w->parentWidget())
        if (auto* page = qobject_cast<TTabSheet*>(w); page && page->pageControl_ == this) {
            ChangeActivePage(page);
            return;
        }
}

void TPageControl::TabClicked(TTabSheet* page)
{
    bool allow = true;
    OnChanging(this, allow);
    if (!allow)
        return;
    SetActivePage(page);
    OnChange(this);
}

void TPageControl::currentTabChanged(int index)
{
    if (changing_)
        return;
    // The tab bar changed its current tab by itself (a click, a key): the change goes through the page control's
    // activation, which may refuse it or pick another page.
    TTabSheet* target = Pages(index);
    changing_ = true;
    setCurrentIndex(active_ ? active_->PageIndex() : -1);
    changing_ = false;
    if (target && target != active_)
        SafeHandle([&] { TabClicked(target); });
}

void TPageControl::SetStyle(TTabStyle value)
{
    style_ = value;
    setDocumentMode(value != tsTabs);
}

void TPageControl::SetTabPosition(TTabPosition value)
{
    tabPosition_ = value;
    static const QTabWidget::TabPosition positions[] = {North, South, West, East};
    setTabPosition(positions[value]);
}

void TPageControl::SetTabWidth(int value)
{
    tabWidth_ = value;
    setStyleSheet(value > 0 ? QStringLiteral("QTabBar::tab { width: %1px; }").arg(value) : QString());
}

void TPageControl::SetBorderWidth(int value)
{
    borderWidth_ = qMax(0, value);
    setContentsMargins(borderWidth_, borderWidth_, borderWidth_, borderWidth_);
}
