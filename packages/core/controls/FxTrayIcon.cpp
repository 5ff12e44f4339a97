#include "FxTrayIcon.h"

#include "Forms.h"
#include "Menus.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TfxTrayIcon::TfxTrayIcon(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TfxTrayIcon::~TfxTrayIcon()
{
    Hide();
}

void TfxTrayIcon::Loaded()
{
    loaded_ = true;
    if (active_)
        Show();
}

void TfxTrayIcon::SetActive(bool value)
{
    if (!loaded_) {
        active_ = value;
        return;
    }
    if (value == active_ && (value == (tray_ != nullptr)))
        return;
    if (value)
        Show();
    else
        Hide();
}

QIcon TfxTrayIcon::ShownIcon() const
{
    return icon_.isNull() ? QApplication::windowIcon() : icon_;
}

void TfxTrayIcon::Show()
{
    loaded_ = true;
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                WndProc(tmLButtonDown);
                WndProc(tmLButtonUp);
                break;
            case QSystemTrayIcon::DoubleClick: WndProc(tmLButtonDblClk); break;
            case QSystemTrayIcon::Context:
                WndProc(tmRButtonDown);
                WndProc(tmRButtonUp);
                break;
            case QSystemTrayIcon::MiddleClick:
                WndProc(tmMButtonDown);
                WndProc(tmMButtonUp);
                break;
            default: break;
            }
        });
        modify();
        tray_->show();
    }
    active_ = tray_ != nullptr;
}

void TfxTrayIcon::Hide()
{
    if (tray_) {
        tray_->hide();
        delete tray_;
        tray_ = nullptr;
    }
    active_ = false;
}

void TfxTrayIcon::modify()
{
    if (!tray_)
        return;
    tray_->setIcon(ShownIcon());
    tray_->setToolTip(ShownHint());
}

void TfxTrayIcon::SetIcon(const QIcon& value)
{
    if (value.cacheKey() == icon_.cacheKey())
        return;
    icon_ = value;
    modify();
}

void TfxTrayIcon::SetHint(const QString& value)
{
    if (value == hint_)
        return;
    hint_ = value;
    modify();
}

void TfxTrayIcon::WndProc(TrayMessage message)
{
    SafeHandle([&] {
        const QPoint pos = QCursor::pos();
        const TShiftState shift = ShiftStateOf(QApplication::keyboardModifiers(), QApplication::mouseButtons());
        const int x = pos.x(), y = pos.y();
        switch (message) {
        case tmMouseMove: DoMouseMove(shift, x, y); break;
        case tmLButtonDown:
            DoMouseDown(mbLeft, shift + TShiftState{ssLeft}, x, y);
            clicked_ = true;
            break;
        case tmLButtonUp:
            if (clicked_) {
                clicked_ = false;
                Click();
            }
            DoMouseUp(mbLeft, shift, x, y);
            break;
        case tmLButtonDblClk:
            DblClick();
            DoMouseDown(mbLeft, shift + TShiftState{ssLeft, ssDouble}, x, y);
            break;
        case tmRButtonDown: DoMouseDown(mbRight, shift + TShiftState{ssRight}, x, y); break;
        case tmRButtonUp:
            DoMouseUp(mbRight, shift, x, y);
            DoMenu();
            break;
        case tmRButtonDblClk: DoMouseDown(mbRight, shift + TShiftState{ssRight, ssDouble}, x, y); break;
        case tmMButtonDown: DoMouseDown(mbMiddle, shift + TShiftState{ssMiddle}, x, y); break;
        case tmMButtonUp: DoMouseUp(mbMiddle, shift, x, y); break;
        case tmMButtonDblClk: DoMouseDown(mbMiddle, shift + TShiftState{ssMiddle, ssDouble}, x, y); break;
        }
    });
}

void TfxTrayIcon::Click()
{
    if (OnClick)
        OnClick(this);
}

void TfxTrayIcon::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TfxTrayIcon::DoMouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TfxTrayIcon::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TfxTrayIcon::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TfxTrayIcon::DoMenu()
{
    if (!popupMenu_)
        return;
    if (QWidget* main = QApplication::activeWindow())
        main->raise();
    QApplication::processEvents();
    popupMenu_->Popup(QCursor::pos().x(), QCursor::pos().y());
}
