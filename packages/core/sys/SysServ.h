#pragma once
// Raising and showing errors, unit guards, opening files with their application, running a command as another
// user, and the message-processing hook.
#include "Exceptions.h"
#include "Format.h"
#include "pkg_core_global.h"

#include <functional>

// Dates, files, environment and application information.
#include "SysDates.h"
#include "SysEnv.h"
#include "SysFiles.h"

class TObject;

inline const QString SBugSentence = QStringLiteral("Невозможная ошибка (BUG). Пожалуйста, обратитесь к разработчикам.");

// An ordinary error with a message for the user.
[[noreturn]] PKG_CORE_EXPORT void DIE(const QString& msg);
[[noreturn]] PKG_CORE_EXPORT void DIE(const QString& fmt, FormatArgs args);
// An internal error that should not happen: the text, two carriage returns, then the fixed sentence.
[[noreturn]] PKG_CORE_EXPORT void BUG(const QString& msg);
[[noreturn]] PKG_CORE_EXPORT void BUG(const QString& fmt, FormatArgs args);

// How a bare system message box is shown. The default shows a modal box when the program has a screen and writes to
// standard error otherwise; tests and services put their own.
using TMessageBoxProc = std::function<void(const QString& caption, const QString& text)>;
PKG_CORE_EXPORT extern TMessageBoxProc FMessageBoxProc;
PKG_CORE_EXPORT void ShowSystemMessageBox(const QString& caption, const QString& text);

// A system message box with OK, no owner and the running program's file name as caption.
PKG_CORE_EXPORT void Alert(const QString& msg);
PKG_CORE_EXPORT void Alert(const QString& fmt, FormatArgs args);

[[noreturn]] PKG_CORE_EXPORT void RTTI_PropReadErr(TObject* obj, const QString& propName);
[[noreturn]] PKG_CORE_EXPORT void RTTI_PropWriteErr(TObject* obj, const QString& propName);
[[noreturn]] PKG_CORE_EXPORT void RTTI_MethodErr(TObject* obj, const QString& methodName);

// Raises the last operating-system error (errno) with the system's text when ok is false.
PKG_CORE_EXPORT void CheckOSError(bool ok);
// The system's text for the code, arguments put into its placeholders, at most 256 characters, trailing blanks,
// control characters and "." removed.
PKG_CORE_EXPORT QString SysErrorMessageFmt(int errorCode, FormatArgs args);

// The module (program or shared object) that holds an address: pass FX_HINSTANCE from the calling unit.
#define FX_HINSTANCE (reinterpret_cast<const void*>(+[] {}))
PKG_CORE_EXPORT QString ModuleFileNameOf(const void* address);
// A unit that must only be linked into the main program.
PKG_CORE_EXPORT void DENY_MODULE_UNIT(const void* instance, const QString& unitName);
// A unit that must only be linked into pkg_core.
PKG_CORE_EXPORT void DENY_EXE_UNIT(const void* instance, const QString& unitName);

// Opens a file or address with the desktop's associated application.
PKG_CORE_EXPORT void SafeExec(const QString& fileName);
// The text for a failing result of opening a file with its application (results up to 32); empty when none.
PKG_CORE_EXPORT QString SafeExecErrorText(int shellResult);
// Starts the command line as a process of another user, with that user's login environment, and waits for its end.
PKG_CORE_EXPORT void RunCmdWithLogon(const QString& userName, const QString& password, const QString& commandLine);

using TProcessMessagesProc = void (*)();
PKG_CORE_EXPORT extern TProcessMessagesProc FApplicationProcessMessagesProc;
// Lets windows repaint during a long operation; does nothing until the form unit sets the hook.
PKG_CORE_EXPORT void ApplicationProcessMessages();

struct TFormatSettingsRec {
    QChar DecimalSeparator;
};
PKG_CORE_EXPORT void SaveFormatSettings(TFormatSettingsRec& settings);
PKG_CORE_EXPORT void RestoreFormatSettings(const TFormatSettingsRec& settings);
