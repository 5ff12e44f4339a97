#pragma once
// What the session dialogs ask of the operating system: power off, reboot (through the login manager) and the
// workstation clock. One small interface, so that tests put a recorder in its place.
#include "SysDump.h"
#include "client_host_global.h"

#include <QDateTime>

struct ISysControl {
    virtual ~ISysControl() = default;
    // force: ignore the programs that hold the shutdown back. True when the request was taken.
    virtual bool PowerOff(bool force) = 0;
    virtual bool Reboot(bool force) = 0;
    // The workstation's local time.
    virtual QDateTime LocalNow() = 0;
    // Sets the local time; raises with the system's reason on failure.
    virtual void SetLocalClock(const QDateTime& localTime) = 0;
};

// The one in use: the login manager's by default.
CLIENT_HOST_EXPORT ISysControl* SysControl();
// Puts another in place (not owned); nullptr goes back to the default.
CLIENT_HOST_EXPORT void SetSysControl(ISysControl* control);

// Starts the command line (program and arguments, split as a shell would but never run by one) and does not wait;
// with a dump, its entries are the whole environment of the program. Raises with the system's text on failure.
CLIENT_HOST_EXPORT void RunProgram(const QString& commandLine, int showMode, IDump* environment);
// Sets the clock; a failure raises when asked, otherwise gives false.
CLIENT_HOST_EXPORT bool SetLocalClock(const QDateTime& localTime, bool raiseErrors);
CLIENT_HOST_EXPORT bool PowerOff(bool force);
CLIENT_HOST_EXPORT bool Reboot(bool force);
