#pragma once
// Persons, employees and lists of persons.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxPerson : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{95BAD0B5-90A2-4DB0-A9C8-0E19CE474611}")
};

struct PKG_BUSINESS_EXPORT IfxEmployee : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D1E9535B-96D1-49C0-8D8A-CD5A01505914}")
};

struct PKG_BUSINESS_EXPORT IfxPersonList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{1495ED31-170A-4FC2-B3B1-5B7828D9CEE9}")
};
