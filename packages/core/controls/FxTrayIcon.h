#pragma once
// An icon in the notification area of the desktop's task bar, with the mouse events of a control and a popup menu
// on the right button. The icon's own activations (click, double click, context request, middle click) arrive as
// the mouse messages they stand for.
#include "Controls.h"
#include "Menus.h"
#include "pkg_core_global.h"

#include <QIcon>
#include <QPointer>

class QSystemTrayIcon;
class TPopupMenu;

class PKG_CORE_EXPORT TfxTrayIcon : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_MOC_INCLUDE("Menus.h")
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER OnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER OnMouseDown)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER OnMouseUp)
public:
    // The mouse messages that the icon passes on.
    enum TrayMessage { tmMouseMove, tmLButtonDown, tmLButtonUp, tmLButtonDblClk, tmRButtonDown, tmRButtonUp,
                       tmRButtonDblClk, tmMButtonDown, tmMButtonUp, tmMButtonDblClk };

    explicit TfxTrayIcon(QObject* AOwner = nullptr);
    ~TfxTrayIcon() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    QIcon Icon() const { return icon_; }
    void SetIcon(const QIcon& value);
    QString Hint() const { return hint_; }
    void SetHint(const QString& value);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value) { popupMenu_ = value; }

    void Show();
    void Hide();
    void Loaded() override;
    // The icon as the desktop shows it (nullptr while hidden), its picture and tip (at most 127 characters).
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    QIcon ShownIcon() const;
    QString ShownHint() const { return hint_.left(127); }
    // One mouse message of the icon, at the cursor.
    void WndProc(TrayMessage message);

    TNotifyEvent OnClick, OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown, OnMouseUp;

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void DoMouseMove(TShiftState shift, int x, int y);
    virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMenu();

private:
    void modify();
    QSystemTrayIcon* tray_ = nullptr;
    QIcon icon_;
    QString hint_;
    QPointer<TPopupMenu> popupMenu_;
    bool active_ = true;
    bool loaded_ = false;
    bool clicked_ = false;
};
