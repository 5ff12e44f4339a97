#pragma once
// The application object of the window programs: its event loop shows an error that escapes an event handler and
// goes on, and ignores the silent abort.
#include "platform_ui_global.h"

#include <QApplication>
#include <exception>
#include <functional>

// How an error that escaped an event handler is shown; the default shows a message box when there is a screen and
// writes to standard error otherwise. Tests and services put their own.
using THandleExceptionProc = std::function<void(const std::exception& e)>;
UI_EXPORT extern THandleExceptionProc FHandleExceptionProc;
// Shows the error through FHandleExceptionProc; the silent abort shows nothing.
UI_EXPORT void HandleException(const std::exception& e);

// Runs code that Qt calls (a signal, an event handler): an exception must not pass through Qt's own frames, so it is
// shown here and the event counts as handled.
UI_EXPORT void SafeHandle(const std::function<void()>& handler);

class UI_EXPORT TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an exception is handled and the delivery counts as not done.
    static bool SafeDeliver(const std::function<bool()>& deliver);
};
