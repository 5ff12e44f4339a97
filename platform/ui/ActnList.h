#pragma once
// Actions and action lists: commands with a caption, category, picture and state that menus and buttons show.
#include "Graphics.h"

#include <QAction>
#include <QPointer>
#include <functional>

class TActionList;

// Base of actions: QAction carries the caption, state and shortcut; the action adds its list and category. An action
// without a handler is offered to a target: the focused control of the active window, its parents up to the window,
// the window, then the application; the first for which HandlesTarget holds is updated or executed. Actions of the
// visible windows update whenever the event loop runs out of events.
class UI_EXPORT TContainedAction : public QAction, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
    Q_PROPERTY(TNotifyEvent OnExecute MEMBER OnExecute)
    Q_PROPERTY(TNotifyEvent OnUpdate MEMBER OnUpdate)
public:
    explicit TContainedAction(QObject* AOwner = nullptr);
    ~TContainedAction() override;

    QString Category() const { return category_; }
    void SetCategory(const QString& value);
    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* list);
    int Index() const;
    bool HasExecuteHandler() const { return OnExecute.Assigned(); }

    // Runs OnExecute, or without it ExecuteTarget on the first target that the action handles; false when neither.
    virtual bool Execute();
    // Runs OnUpdate, or without it UpdateTarget on the first target that the action handles; false when neither.
    virtual bool Update();
    // Whether the action acts on the target; none by default.
    virtual bool HandlesTarget(QObject* target);
    virtual void UpdateTarget(QObject* target);
    virtual void ExecuteTarget(QObject* target);
    // The first target the action handles, or nullptr.
    QObject* FindTarget();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    QObject* GetParentComponent() const override;
    bool SetParentComponent(QObject* parent) override;

private:
    friend class TActionList;
    QString category_;
    QPointer<TActionList> list_;
};

// Points a client (menu item, button) at an action: the link to the old action's changes is dropped and the new
// action's changes call changed, which also runs once now. Nothing happens when the action is the same.
UI_EXPORT void LinkAction(QObject* client, QPointer<TContainedAction>& current, QMetaObject::Connection& link,
                          TContainedAction* action, const std::function<void()>& changed);

// Updates the actions owned by the visible windows (what the idle hook does).
UI_EXPORT void UpdateVisibleActions();

class UI_EXPORT TCustomAction : public TContainedAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ isChecked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool DisableIfNoHandler MEMBER DisableIfNoHandler)
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
public:
    explicit TCustomAction(QObject* AOwner = nullptr);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    QString Hint() const { return hint_; }
    void SetHint(const QString& value);
    int ShortCut() const;
    void SetShortCut(int value);
    void SetChecked(bool value);
    bool Update() override;

    bool DisableIfNoHandler = true;
    int HelpContext = 0;

private:
    int imageIndex_ = -1;
    QString hint_;
};

class UI_EXPORT TAction : public TCustomAction {
    Q_OBJECT
public:
    explicit TAction(QObject* AOwner = nullptr);
};

class UI_EXPORT TActionList : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
public:
    explicit TActionList(QObject* AOwner = nullptr);
    ~TActionList() override;

    int ActionCount() const { return int(actions_.size()); }
    TContainedAction* Actions(int index) const;
    void AddAction(TContainedAction* action);
    void RemoveAction(TContainedAction* action);
    int IndexOf(const TContainedAction* action) const;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images) { images_ = images; }

private:
    friend class TContainedAction;
    QList<TContainedAction*> actions_;
    QPointer<TCustomImageList> images_;
};
