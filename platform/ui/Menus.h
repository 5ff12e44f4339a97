#pragma once
// Menu items as components: a tree of items, each optionally bound to an action whose caption, state and picture it
// follows. A menu renders its items into Qt menus (QMenuBar for a main menu, QMenu for a pop-up).
#include "ActnList.h"

#include <QMenu>
#include <QMenuBar>

class TMenu;

class UI_EXPORT TMenuItem : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(TContainedAction* Action READ Action WRITE SetAction)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TMenuItem(QObject* AOwner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; sync(); }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) { radioItem_ = v; sync(); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    int ShortCut() const { return shortCut_; }
    void SetShortCut(int v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    QString Hint() const { return hint_; }
    void SetHint(const QString& v) { hint_ = v; sync(); }
    TContainedAction* Action() const { return action_; }
    void SetAction(TContainedAction* action);
    QImage Bitmap;
    int Tag() const { return property("_fx_tag").toInt(); }
    void SetTag(int v) { setProperty("_fx_tag", v); }

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;
    void Insert(int index, TMenuItem* item);
    void Add(TMenuItem* item) { Insert(Count(), item); }
    void Remove(TMenuItem* item);
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const { return int(items_.indexOf(const_cast<TMenuItem*>(item))); }
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    TMenu* GetParentMenu() const;
    bool IsLine() const { return caption_ == QLatin1String("-"); }
    // Clicks the item: the action's execution, else OnClick.
    void Click();

    // The Qt action that shows this item (with a sub-menu when the item has items).
    QAction* QtAction();

    TNotifyEvent OnClick;

    QObject* GetParentComponent() const override;
    bool SetParentComponent(QObject* parent) override;
    bool IsPropStored(const QString& name) const override;

private:
    friend class TMenu;
    void sync();
    void actionChanged();
    void rebuildSubMenu();

    QString caption_;
    QString hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, default_ = false, radioItem_ = false;
    int groupIndex_ = 0, shortCut_ = 0, imageIndex_ = -1;
    QPointer<TContainedAction> action_;
    QMetaObject::Connection actionConn_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on a menu's root item
    QList<TMenuItem*> items_;
    QPointer<QAction> qaction_;
    QPointer<QMenu> qmenu_;
};

class UI_EXPORT TMenu : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
public:
    explicit TMenu(QObject* AOwner = nullptr);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images) { images_ = images; }
    // Finds the item bound to the shortcut and clicks it; false when none.
    virtual bool IsShortCut(TShortCut shortCut);
    virtual void Changed() {}

private:
    TMenuItem* items_;
    QPointer<TCustomImageList> images_;
};

class UI_EXPORT TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(QObject* AOwner = nullptr);
    ~TMainMenu() override;
    // The menu bar that shows the items (created on first use, a child of the parent given then).
    QMenuBar* MenuBar(QWidget* parent);
    void Changed() override;
    // Merging by group index: the top-level items of a merged menu take the place of this menu's items of the same
    // group index and go between the others in group-index order; unmerging brings the own items back.
    void Merge(TMainMenu* menu);
    void Unmerge(TMainMenu* menu);
    // The top-level items shown, with the merged menus' items in their places.
    QList<TMenuItem*> MergedItems() const;
    bool IsShortCut(TShortCut shortCut) override;

private:
    QPointer<QMenuBar> bar_;
    QList<QPointer<TMenu>> merged_;
};

class UI_EXPORT TPopupMenu : public TMenu {
    Q_OBJECT
    Q_PROPERTY(TNotifyEvent OnPopup MEMBER OnPopup)
public:
    explicit TPopupMenu(QObject* AOwner = nullptr);
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
};
