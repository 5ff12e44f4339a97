#pragma once
// Colours and state texts of CRM contacts.
#include "DB.h"
#include "UiTypes.h"
#include "pkg_business_global.h"

// The colour of a contact row: button face when inactive (ACTIVED 0), window text when not planned (PLANNED not 1),
// red when a planned contact's DT_BEGIN has passed, green when it lies ahead.
PKG_BUSINESS_EXPORT TColor GetApptColor(TDataSet* dataSet);
// The text of a contact state 0..3; empty for other values.
PKG_BUSINESS_EXPORT QString Crm_Contact_State_Str(int state);
