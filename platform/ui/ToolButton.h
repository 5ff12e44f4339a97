#pragma once
// Tool buttons: a button of a tool bar that shows an action or a menu item, a check or drop-down button, or a
// separator.
#include "Controls.h"
#include "Menus.h"

#include <QToolButton>

class TMenuItem;
class TContainedAction;

FX_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

class UI_EXPORT TToolButton : public QToolButton, public TComponentHooks {
    Q_OBJECT
    Q_MOC_INCLUDE("Menus.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TToolButtonStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Grouped MEMBER Grouped)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TContainedAction* Action READ Action WRITE SetAction)
    Q_PROPERTY(TMenuItem* MenuItem READ MenuItem WRITE SetMenuItem)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TToolButton(QObject* AOwner = nullptr);
    ~TToolButton() override;

    TToolBar* ToolBar() const { return toolBar_; }
    // Puts the button on the bar at that position (at the end when out of range); nullptr takes it off.
    void SetToolBar(TToolBar* bar, int index = -1);
    int Index() const;
    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Down() const { return isChecked(); }
    void SetDown(bool value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    TContainedAction* Action() const { return action_; }
    void SetAction(TContainedAction* value);
    // The menu item the button shows: its caption, and its sub-menu dropped down under the button when clicked.
    TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* value);
    void Click();
    // The button's size on its bar (a separator is its width wide).
    void UpdateSize();

    bool Grouped = false;
    TNotifyEvent OnClick;

    QObject* GetParentComponent() const override;
    bool SetParentComponent(QObject* parent) override;

private:
    friend class TToolBar;
    void clicked_();
    void syncFromSources();
    QPointer<TToolBar> toolBar_;
    QPointer<TContainedAction> action_;
    QPointer<TMenuItem> menuItem_;
    QMetaObject::Connection actionConn_;
    QString caption_;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool autoSize_ = false;
};
