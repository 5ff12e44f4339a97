#pragma once
// The person of the logged-on user.
#include "DBIntf.h"
#include "pkg_business_global.h"

class PKG_BUSINESS_EXPORT TfxPersonPr {
public:
    TfxPersonPr() = delete;
    // PERSON_ID of the session's user ("APP$UID") through the entity "USER" of the database's global work set; without
    // a session user personID keeps its value. True when personID is above 0.
    static bool GetUserPerson_ID(IDataBase* db, int& personID);
};
