#include "Menus.h"

#include "Forms.h"

#include <QKeySequence>
#include <QSet>

TMenuItem::TMenuItem(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TMenuItem::~TMenuItem()
{
    for (TMenuItem* item : std::as_const(items_))
        item->parent_ = nullptr;
    // Children without an owner go with their parent item.
    const QList<TMenuItem*> children = items_;
    items_.clear();
    for (TMenuItem* item : children)
        if (!Owner(item) && item->parent() != this)
            delete item;
    if (parent_)
        parent_->Remove(this);
    delete qaction_.data();
    delete qmenu_.data();
}

void TMenuItem::SetCaption(const QString& v)
{
    caption_ = v;
    sync();
}

void TMenuItem::SetChecked(bool v)
{
    checked_ = v;
    if (action_ && action_->isChecked() != v)
        action_->setChecked(v);
    sync();
}

void TMenuItem::SetEnabled(bool v)
{
    enabled_ = v;
    sync();
}

void TMenuItem::SetVisible(bool v)
{
    visible_ = v;
    sync();
}

void TMenuItem::SetShortCut(int v)
{
    shortCut_ = v;
    sync();
}

void TMenuItem::SetImageIndex(int v)
{
    imageIndex_ = v;
    sync();
}

// The item follows its action's caption, state, shortcut and picture.
void TMenuItem::SetAction(TContainedAction* action)
{
    LinkAction(this, action_, actionConn_, action, [this] { actionChanged(); });
}

void TMenuItem::actionChanged()
{
    if (!action_)
        return;
    caption_ = action_->text();
    enabled_ = action_->isEnabled();
    visible_ = action_->isVisible();
    checked_ = action_->isChecked();
    if (auto* ca = qobject_cast<TCustomAction*>(action_.data())) {
        hint_ = ca->Hint();
        shortCut_ = ca->ShortCut();
        imageIndex_ = ca->ImageIndex();
    }
    sync();
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= items_.size())
        ListIndexError(index);
    return items_[index];
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (item->parent_)
        item->parent_->Remove(item);
    index = qBound(0, index, Count());
    items_.insert(index, item);
    item->parent_ = this;
    rebuildSubMenu();
    if (TMenu* m = GetParentMenu())
        m->Changed();
}

void TMenuItem::Remove(TMenuItem* item)
{
    if (items_.removeAll(item) == 0)
        return;
    item->parent_ = nullptr;
    if (item->qaction_ && qmenu_)
        qmenu_->removeAction(item->qaction_);
    rebuildSubMenu();
    if (TMenu* m = GetParentMenu())
        m->Changed();
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    Remove(item);
}

void TMenuItem::Clear()
{
    while (Count() > 0)
        delete items_.last();
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->menu_;
}

void TMenuItem::Click()
{
    if (action_ && action_->Execute())
        return;
    OnClick(this);
}

QAction* TMenuItem::QtAction()
{
    if (!qaction_) {
        qaction_ = new QAction(this);
        connect(qaction_, &QAction::triggered, this, [this] { SafeHandle([this] { Click(); }); });
        sync();
        rebuildSubMenu();
    }
    return qaction_;
}

void TMenuItem::sync()
{
    if (!qaction_)
        return;
    qaction_->setSeparator(IsLine());
    qaction_->setText(caption_);
    qaction_->setEnabled(enabled_);
    qaction_->setVisible(visible_);
    qaction_->setCheckable(checked_ || radioItem_);
    qaction_->setChecked(checked_);
    qaction_->setToolTip(hint_);
    qaction_->setShortcut(shortCut_ ? QKeySequence(shortCut_) : QKeySequence());
    if (TMenu* m = GetParentMenu(); m && m->Images() && imageIndex_ >= 0)
        qaction_->setIcon(QIcon(QPixmap::fromImage(m->Images()->GetImage(imageIndex_))));
    QFont f = qaction_->font();
    f.setBold(default_);
    qaction_->setFont(f);
}

void TMenuItem::rebuildSubMenu()
{
    if (!qaction_)
        return;
    if (items_.isEmpty()) {
        qaction_->setMenu(nullptr);
        return;
    }
    if (!qmenu_) {
        qmenu_ = new QMenu;
        qaction_->setMenu(qmenu_);
    }
    qmenu_->clear();
    for (TMenuItem* item : std::as_const(items_))
        qmenu_->addAction(item->QtAction());
}

QObject* TMenuItem::GetParentComponent() const
{
    if (!parent_)
        return nullptr;
    if (parent_->menu_)
        return parent_->menu_;
    return parent_;
}

// What the action gives is not stored with the item.
bool TMenuItem::IsPropStored(const QString& name) const
{
    static const QStringList linked = {"Caption", "Checked", "Enabled", "Visible", "ShortCut", "ImageIndex", "Hint"};
    return !action_ || !linked.contains(name);
}

bool TMenuItem::SetParentComponent(QObject* parent)
{
    if (auto* item = qobject_cast<TMenuItem*>(parent)) {
        item->Add(this);
        return true;
    }
    if (auto* menu = qobject_cast<TMenu*>(parent)) {
        menu->Items()->Add(this);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------------
TMenu::TMenu(QObject* AOwner) : QObject(AOwner), items_(new TMenuItem(nullptr))
{
    InitComponent(this, AOwner);
    items_->setParent(this);
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    delete items_;
}

namespace {
TMenuItem* findShortCut(TMenuItem* item, TShortCut shortCut)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->ShortCut() == shortCut && child->Enabled() && child->Visible())
            return child;
        if (TMenuItem* found = findShortCut(child, shortCut))
            return found;
    }
    return nullptr;
}
}  // namespace

bool TMenu::IsShortCut(TShortCut shortCut)
{
    if (!shortCut)
        return false;
    TMenuItem* item = findShortCut(items_, shortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

TMainMenu::TMainMenu(QObject* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() = default;

QMenuBar* TMainMenu::MenuBar(QWidget* parent)
{
    if (!bar_) {
        bar_ = new QMenuBar(parent);
        Changed();
    }
    return bar_;
}

void TMainMenu::Changed()
{
    if (!bar_)
        return;
    bar_->clear();
    for (TMenuItem* item : MergedItems())
        bar_->addAction(item->QtAction());
}

void TMainMenu::Merge(TMainMenu* menu)
{
    if (!menu || menu == this || merged_.contains(menu))
        return;
    merged_.append(menu);
    Changed();
}

void TMainMenu::Unmerge(TMainMenu* menu)
{
    if (merged_.removeAll(menu))
        Changed();
}

QList<TMenuItem*> TMainMenu::MergedItems() const
{
    QList<TMenuItem*> others;
    QSet<int> groups;
    for (const QPointer<TMenu>& m : merged_)
        if (m)
            for (int i = 0; i < m->Items()->Count(); ++i) {
                others.append(m->Items()->Items(i));
                groups.insert(m->Items()->Items(i)->GroupIndex());
            }
    QList<TMenuItem*> result;
    for (int i = 0; i < Items()->Count(); ++i)
        if (!groups.contains(Items()->Items(i)->GroupIndex()))
            result.append(Items()->Items(i));
    for (TMenuItem* item : std::as_const(others)) {
        qsizetype at = result.size();
        while (at > 0 && result[at - 1]->GroupIndex() > item->GroupIndex())
            --at;
        result.insert(at, item);
    }
    return result;
}

bool TMainMenu::IsShortCut(TShortCut shortCut)
{
    if (TMenu::IsShortCut(shortCut))
        return true;
    for (const QPointer<TMenu>& m : std::as_const(merged_))
        if (m && m->IsShortCut(shortCut))
            return true;
    return false;
}

TPopupMenu::TPopupMenu(QObject* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int x, int y)
{
    OnPopup(this);
    QMenu menu;
    for (int i = 0; i < Items()->Count(); ++i)
        menu.addAction(Items()->Items(i)->QtAction());
    menu.exec(QPoint(x, y));
}
