#pragma once
// The start-up table of the client programs: each unit's step fills the hooks and registries its unit provides
// (framework hooks, session services, factories by interface GUID) once per process, in the table's order, before
// the program block; the clean-up steps run once at exit, in reverse order.
#include "client_host_global.h"

#include <QStringList>

struct TClientStartupStep {
    const char* Unit;
    bool Guarded;  // begins with the packaging guard under the unit's name
    void (*Startup)();
    void (*Shutdown)();  // may be nullptr
};

// The table in its order.
CLIENT_HOST_EXPORT const QList<TClientStartupStep>& ClientStartupSteps();
// Runs every step that has not run yet. program: an address in the calling program (FX_HINSTANCE); a guarded unit
// whose table is run from another module than the main program says so (and start-up goes on).
CLIENT_HOST_EXPORT void ClientStartup_Run(const void* program);
// The clean-up steps of what ran, last first; then the table may run again.
CLIENT_HOST_EXPORT void ClientStartup_Done();
// The units whose steps have run, in order.
CLIENT_HOST_EXPORT QStringList ClientStartup_Ran();
