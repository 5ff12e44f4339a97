#pragma once
// The framework's own window messages as Qt events with their original numbers, sent to an object and answered with
// a result, as SendMessage did.
#include "platform_ui_global.h"

#include <QEvent>
#include <QObject>

enum : int {
    CM_APPSTYLECHANGED = 1524,  // application style changed, to every framework form
    CM_FITSIZE = 45556,         // a control reports the growth it needs (TCMFitSize)
    CM_BARCODESCANNED = 48429,  // a barcode was read, to the reader's owner
    CM_SERIALPORT = 1347,       // serial-port events
    CM_TRAYICON = 1912,         // tray-icon callback
};

class UI_EXPORT TMessageEvent : public QEvent {
public:
    TMessageEvent(int msg, qintptr wParam, qintptr lParam);
    ~TMessageEvent() override;
    int Msg() const { return int(type()); }
    qintptr WParam;
    qintptr LParam;
    qintptr Result = 0;
};

// Delivers the message at once and returns the receiver's result (0 when nobody answered).
UI_EXPORT qintptr SendMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Queues the message for the receiver's event loop.
UI_EXPORT void PostMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
