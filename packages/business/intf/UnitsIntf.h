#pragma once
// Units of measure, the unit captions row (UNIT_CAPS) of an object and its services.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct IfxDSPr;
struct IDBGenCache;

struct PKG_BUSINESS_EXPORT IfxUnitCaps : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{81C9FED5-0215-48B1-BA38-D22873B88990}")
};

struct PKG_BUSINESS_EXPORT IfxUnit : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{41E1F257-1F3A-48EC-B2D0-26884E1BE2E8}")
};

// The UNIT_CAPS row that a form's data set joins to an object's row (the object's row keeps the row's ID in a link
// field of its own).
class PKG_BUSINESS_EXPORT TfxUnitCapsPr {
public:
    // "Label: <b>text</b>" for every non-empty column field of the UNIT_CAPS table of the SQL (found by the alias, or
    // by the table name when the alias is empty) other than ID, joined with three blanks; empty without field
    // attributes or rows.
    static QString GetBoldText(const QString& alias, IfxDSPr* dsPr, TDataSet* dataSet);
    // Writes the row for a modify or insert of the object's record: a link field of 0 or less gets the row that
    // already belongs to the object (modify) or a new one from the generator (insert); a linked row is updated when
    // it belongs to the object. A delete writes nothing.
    static void UpdateRec(TUpdateKind uk, IfxDSPr* dsPr, IDBGenCache* genCache, const QString& linkField,
                          const QString& alias, int objType_ID, int obj_ID);
};
