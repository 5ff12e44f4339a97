#pragma once
// The checks of the database's own access system that run once the server has accepted the user: the password age
// (reminding, and changing the password on the server and in the user's record) and the user records.
#include "DBIntf.h"
#include "client_host_global.h"

struct IDBSysData;

// Returns when the logon may go on; the silent abort when the user cancels.
CLIENT_HOST_EXPORT void CheckPasswordAge(IDataBase* db);
// Returns when the records allow the logon; EDBAccessError with the reason, or the silent abort.
CLIENT_HOST_EXPORT void CheckUserRecords(IDBSysData* sysData);
