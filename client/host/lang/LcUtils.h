#pragma once
// The numeric keypad's decimal key types the locale's decimal separator, and the amount-in-words settings are
// loaded from sys.locales.xml and from the database's currency names.
#include "DBIntf.h"
#include "client_host_global.h"

// With the environment flag "decimal_hook" (default true): an application event filter, installed once.
CLIENT_HOST_EXPORT void InstallDecimalHook();
CLIENT_HOST_EXPORT void RemoveDecimalHook();
CLIENT_HOST_EXPORT bool DecimalHookInstalled();

// Every "locale" element with a "numtotext" child, of every sys.locales.xml in file and document order.
CLIENT_HOST_EXPORT void LoadNumToText();
// The currency names of "currencyreference" for the language "ru"; an error is shown and ends the loading.
CLIENT_HOST_EXPORT void LoadCurrencyNames(IDataBase* db);
