#pragma once
// Services of the entity model: sharing one work set along a chain of handlers, and the older table-based entity
// classes (TfxEntity, TfxEntityList) that save each object in a transaction of their own.
#include "EntIntf.h"

class PKG_BUSINESS_EXPORT TfxEntityPr {
public:
    TfxEntityPr() = delete;
    // The work set kept in the parameters under "_ws_"; without one a new work set for the parameters' database
    // (IfxDataParams) or the session's main database, stored there for the next handler.
    static void GetWorkSetFromParams(IDump* params, IPtr<IfxEntityWorkSet>& workSet);
};
