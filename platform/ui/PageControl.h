#pragma once
// Tabbed pages: a page control holds tab sheets, each with a tab that may be hidden while the sheet stays a page.
#include "Controls.h"
#include "Menus.h"

#include <QTabWidget>

FX_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
FX_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)

class TPageControl;

class UI_EXPORT TTabSheet : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TPageControl* PageControl READ PageControl WRITE SetPageControl)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex STORED false)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
public:
    explicit TTabSheet(QObject* AOwner = nullptr);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* value);
    // The sheet's place among the control's pages; -1 without a page control.
    int PageIndex() const;
    void SetPageIndex(int value);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    int ImageIndex = -1;

    QObject* GetParentComponent() const override;
    bool SetParentComponent(QObject* parent) override;

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    QPointer<TPageControl> pageControl_;
    bool tabVisible_ = true;
};

FX_EVENT(TTabChangingEvent, QObject*, bool&)

class UI_EXPORT TPageControl : public QTabWidget, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TTabSheet* ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(TTabStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(int TabHeight MEMBER TabHeight)
    Q_PROPERTY(bool MultiLine MEMBER MultiLine)
    Q_PROPERTY(bool HotTrack MEMBER HotTrack)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TTabChangingEvent OnChanging MEMBER OnChanging)
public:
    explicit TPageControl(QObject* AOwner = nullptr);
    ~TPageControl() override;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.value(index); }
    TTabSheet* ActivePage() const;
    // Activates the page (nullptr: none); the user's choice of a tab comes here as well.
    virtual void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The page that follows (or precedes) the current one among the pages with visible tabs.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // Shows a control that lies on the page control: its page becomes active.
    virtual void ShowControl(QWidget* control);

    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle value);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition value);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);

    int TabHeight = 0;
    bool MultiLine = false;
    bool HotTrack = false;
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    // The class library's activation of a page, without events.
    void ChangeActivePage(TTabSheet* page);
    // The user picked the tab of another page: OnChanging may refuse, then the page is activated and OnChange fires.
    virtual void TabClicked(TTabSheet* page);

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* page);
    void removePage(TTabSheet* page);
    void updateTab(TTabSheet* page);
    void currentTabChanged(int index);
    void updateTabBar();
    QList<TTabSheet*> pages_;
    QPointer<TTabSheet> active_;
    TTabStyle style_ = tsTabs;
    TTabPosition tabPosition_ = tpTop;
    int tabWidth_ = 0;
    int borderWidth_ = 0;
    bool changing_ = false;
};
