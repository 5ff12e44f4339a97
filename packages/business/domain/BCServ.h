#pragma once
// The kinds of objects that codes belong to: the data "bc_obj_types" of "bcodes.dm.xml", loaded once.
#include "XIntf.h"
#include "pkg_business_global.h"

class PKG_BUSINESS_EXPORT BCObjTypes {
public:
    BCObjTypes() = delete;
    static int Count();
    // The "caption" of the kind with that ID (the XML library's not-found error when there is none).
    static QString GetName(int id);
    // The attributes of the kind at the index, with its "scan.sql" text under "scan.sql" when it has one.
    static void GetRec(int index, IPtr<IDump>& rec);
    static IPtr<IXItem> Data();
    // Forgets the loaded element (the next call loads it again).
    static void Reset();
};
