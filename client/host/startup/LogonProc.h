#pragma once
// The logon of the client programs: a database name, user name and password become a checked connection (database
// version, password age, server function library, server clock, the user records of the database's access system),
// directly from the environment or through the logon dialog; then the session is set up. Also the text the program
// shows for an error that reaches its window loop (a broken constraint explained from *.msg.xml).
#include "DBIntf.h"
#include "LogonDlg.h"
#include "client_host_global.h"

#include <exception>

namespace LogonProc {

// Checks of Connect (the main client passes all three).
enum : int { lcDBVersion = 1, lcUDFVersion = 2, lcServerTime = 4, lcAll = 7 };

// Handed through the logon dialog to Connect.
struct TLogonData {
    int Checks = 0;
    IPtr<IDataBase> DataBase;  // filled on success
};

// With useEnv and the environment holding DBN, UID and a password (PWD): connects directly; otherwise through the
// logon dialog. False on failure (already shown) or Cancel; nothing is left connected then.
CLIENT_HOST_EXPORT bool Logon(int checks, IPtr<IDataBase>& db, bool useEnv);
// Connects to the configured database of that name; any error is shown and gives false.
CLIENT_HOST_EXPORT bool ConnectByName(int checks, const QString& dbName, const QString& userName,
                                      const QString& password, IPtr<IDataBase>& db);
// The connect procedure (userData: a TLogonData); raises on any failure, leaving nothing connected.
CLIENT_HOST_EXPORT void Connect(const QString& dbName, IDump* params, void* userData);
// The session's set-up after a logon.
CLIENT_HOST_EXPORT void InitSession(IDataBase* db);

// The error's text, with the catalogue message of the broken constraint in front when there is one.
CLIENT_HOST_EXPORT QString ExplainConstraintError(const std::exception& e);
// The text of an error as the program shows it: explained, with a full stop added after a letter or digit.
CLIENT_HOST_EXPORT QString AppExceptionText(const std::exception& e);
// Shows the error in the application's message box (the silent abort shows nothing).
CLIENT_HOST_EXPORT void HandleAppException(const std::exception& e);

// "major.minor" of a version packed as major << 16 | minor.
CLIENT_HOST_EXPORT QString VersionText(quint32 version);

}  // namespace LogonProc
