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

// Buttons, icons and default button of the message box, and the codes of the pressed button.
enum : int {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The application's message box: a modal box over the active window with the text, the caption and the buttons and
// icon of the flags; returns the code of the pressed button. Closing it without a button gives the code of its
// cancelling button (Cancel, No, or OK when that is the only one).
UI_EXPORT int ApplicationMessageBox(const QString& text, const QString& caption, int flags);
// A modal box with the caption, the prompt and a line edit that starts with value: OK (or Enter) puts the typed text
// into value and answers true; Cancel (or Esc) leaves value alone and answers false.
UI_EXPORT bool InputQuery(const QString& caption, const QString& prompt, QString& value);

class UI_EXPORT TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an exception is handled and the delivery counts as not done.
    static bool SafeDeliver(const std::function<bool()>& deliver);
};
