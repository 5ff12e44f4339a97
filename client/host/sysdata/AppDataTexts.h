#pragma once
// The application texts of a database (SYS$APPDATA): the reminders' set-up, hooked into the document handlers of the
// application's catalogue after logon, and the library of scripts with its "globalobjects" script.
#include "DBIntf.h"
#include "XIntf.h"
#include "client_host_global.h"

// REMINDER_DATA parsed (an empty text gives an element "lib"), with a child "rmds" made when missing. The row of
// SYS$APPDATA must exist.
CLIENT_HOST_EXPORT void LoadReminderData(IDataBase* db, IPtr<IXItem>& root);
// For every action value a reminder watches, the export that the object catalogue names for it becomes a step of the
// handler "DOC." + action code in the handler catalogue held in memory: first for "delete", last otherwise, once.
// A missing required element raises the lookup's error and changes nothing.
CLIENT_HOST_EXPORT void RegisterReminderHooks(IDataBase* db);
// The "script" child with code "globalobjects" of SCRIPT_DATA's "scripts" (both made when missing).
CLIENT_HOST_EXPORT void GetGlobalObjectsScript(IDataBase* db, IPtr<IXItem>& script);
