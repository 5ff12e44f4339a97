#include "ActnList.h"

#include "Forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeySequence>

namespace {

// Hooks the idle updates once into the event loop of the window thread.
void installIdleUpdates()
{
    static bool installed = false;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
    if (!dispatcher)
        return;
    installed = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [] { UpdateVisibleActions(); });
}

}  // namespace

void LinkAction(QObject* client, QPointer<TContainedAction>& current, QMetaObject::Connection& link,
                TContainedAction* action, const std::function<void()>& changed)
{
    if (current == action)
        return;
    if (link)
        QObject::disconnect(link);
    current = action;
    if (action) {
        link = QObject::connect(action, &QAction::changed, client, changed);
        changed();
    }
}

void UpdateVisibleActions()
{
    static bool running = false;
    if (running)
        return;
    running = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        for (TContainedAction* a : w->findChildren<TContainedAction*>())
            SafeHandle([a] { a->Update(); });
    }
    running = false;
}

TContainedAction::TContainedAction(QObject* AOwner) : QAction(AOwner)
{
    InitComponent(this, AOwner);
    connect(this, &QAction::triggered, this, [this] { SafeHandle([this] { Execute(); }); });
    installIdleUpdates();
}

TContainedAction::~TContainedAction()
{
    if (list_)
        list_->actions_.removeAll(this);
}

void TContainedAction::SetCategory(const QString& value)
{
    category_ = value;
}

void TContainedAction::SetActionList(TActionList* list)
{
    if (list_ == list)
        return;
    if (list_)
        list_->actions_.removeAll(this);
    list_ = list;
    if (list)
        list->actions_.append(this);
}

int TContainedAction::Index() const
{
    return list_ ? list_->IndexOf(this) : -1;
}

bool TContainedAction::Execute()
{
    if (OnExecute.Assigned()) {
        OnExecute(this);
        return true;
    }
    QObject* target = FindTarget();
    if (!target)
        return false;
    ExecuteTarget(target);
    return true;
}

bool TContainedAction::Update()
{
    if (OnUpdate.Assigned()) {
        OnUpdate(this);
        return true;
    }
    QObject* target = FindTarget();
    if (!target)
        return false;
    UpdateTarget(target);
    return true;
}

bool TContainedAction::HandlesTarget(QObject*)
{
    return false;
}

void TContainedAction::UpdateTarget(QObject*) {}

void TContainedAction::ExecuteTarget(QObject*) {}

QObject* TContainedAction::FindTarget()
{
    QWidget* window = QApplication::activeWindow();
    if (!window)
        for (QObject* o = parent(); o && !window; o = o->parent())
            if (auto* w = qobject_cast<QWidget*>(o))
                window = w->window();
    if (window) {
        for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
            if (HandlesTarget(w))
                return w;
        if (HandlesTarget(window))
            return window;
    }
    if (QCoreApplication* app = QCoreApplication::instance(); app && HandlesTarget(app))
        return app;
    return nullptr;
}

QObject* TContainedAction::GetParentComponent() const
{
    return list_.data();
}

bool TContainedAction::SetParentComponent(QObject* parent)
{
    if (auto* list = qobject_cast<TActionList*>(parent)) {
        SetActionList(list);
        return true;
    }
    return false;
}

TCustomAction::TCustomAction(QObject* AOwner) : TContainedAction(AOwner) {}

void TCustomAction::SetImageIndex(int value)
{
    if (imageIndex_ != value) {
        imageIndex_ = value;
        emit changed();
    }
}

void TCustomAction::SetHint(const QString& value)
{
    hint_ = value;
    setToolTip(value);
}

int TCustomAction::ShortCut() const
{
    return shortcut().isEmpty() ? 0 : shortcut()[0].toCombined();
}

void TCustomAction::SetShortCut(int value)
{
    setShortcut(value ? QKeySequence(value) : QKeySequence());
}

void TCustomAction::SetChecked(bool value)
{
    if (value && !isCheckable())
        setCheckable(true);
    setChecked(value);
}

// Without an update handler, an action that nothing executes is disabled (unless told otherwise).
bool TCustomAction::Update()
{
    if (TContainedAction::Update())
        return true;
    if (DisableIfNoHandler)
        setEnabled(HasExecuteHandler());
    return false;
}

TAction::TAction(QObject* AOwner) : TCustomAction(AOwner) {}

TActionList::TActionList(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TActionList::~TActionList()
{
    for (TContainedAction* a : actions_)
        a->list_ = nullptr;
}

TContainedAction* TActionList::Actions(int index) const
{
    if (index < 0 || index >= actions_.size())
        ListIndexError(index);
    return actions_[index];
}

void TActionList::AddAction(TContainedAction* action)
{
    action->SetActionList(this);
}

void TActionList::RemoveAction(TContainedAction* action)
{
    if (action->ActionList() == this)
        action->SetActionList(nullptr);
}

int TActionList::IndexOf(const TContainedAction* action) const
{
    return int(actions_.indexOf(const_cast<TContainedAction*>(action)));
}
