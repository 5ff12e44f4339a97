#pragma once
// Departments and the persons of a department.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxDepartment : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D2AF19AD-4F53-49BD-99A3-F6A7DAE9014E}")
};

struct PKG_BUSINESS_EXPORT IfxDepartmentPerson : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{C131F546-72D7-4A39-A0EA-1ECDB90C9840}")
};

// The department of the ID through entity "DEPART" (see GetFaceIntf).
PKG_BUSINESS_EXPORT IPtr<IfxDepartment> GetDepartmentIntf(IDataBase* db, int id);
