#pragma once
// Properties, their value lists and the property values of objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "Variant.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IProps : IUnknown {
    FX_INTERFACE(IUnknown, "{99AB16EE-45C0-4937-8469-A36BE3633E18}")
};

struct IPropValueList;
struct IPropValueListItem;
struct IObjPropItem;

// One analytics property (PROP$OBJS) with its list of values.
struct PKG_BUSINESS_EXPORT IProp : IUnknown {
    FX_INTERFACE(IUnknown, "{DFDBDC6D-0C70-4636-93C1-A497CE5AF8F8}")
    // Reads the property; an unknown ID is an error.
    virtual void Load(int propID) = 0;
    virtual int get_ID() = 0;
    // The value type, one letter ("P": files).
    virtual QString get_VType() = 0;
    virtual IPtr<IPropValueList> get_Values() = 0;
    // Writes the values added since the property was read.
    virtual void SaveValues() = 0;
};

struct PKG_BUSINESS_EXPORT IPropValueList : IUnknown {
    FX_INTERFACE(IUnknown, "{D20DD504-1617-48BB-9FF2-EB5EF0CD98D4}")
    // A new value after the last one; it gets its ID when the property's values are saved.
    virtual IPtr<IPropValueListItem> Append() = 0;
};

struct PKG_BUSINESS_EXPORT IPropValueListItem : IUnknown {
    FX_INTERFACE(IUnknown, "{0E59A27F-F923-4605-A2F1-2287335FEC88}")
    virtual int get_ID() = 0;
    virtual void set_Value(const Variant& value) = 0;
    virtual void set_Info(const QString& info) = 0;
};

// The analytics properties attached to one object (PROP$ATTACH by object code and ID).
struct PKG_BUSINESS_EXPORT IObjProps : IUnknown {
    FX_INTERFACE(IUnknown, "{F78652D6-AF99-40C7-BA61-8DF9918D0E4B}")
    virtual void Open(const QString& objCode, int objID) = 0;
    // The number of properties attached to the object.
    virtual int get_Count() = 0;
    // The attachment of the property; nil when it is not attached.
    virtual IPtr<IObjPropItem> FindProp(int propID) = 0;
};

struct PKG_BUSINESS_EXPORT IObjPropItem : IUnknown {
    FX_INTERFACE(IUnknown, "{4EA215A0-AC3B-405D-8774-11455CFB96FB}")
    // The ID of the PROP$ATTACH row.
    virtual int get_ID() = 0;
};

struct PKG_BUSINESS_EXPORT IObjPropValue : IUnknown {
    FX_INTERFACE(IUnknown, "{B85BBB23-2973-4DC9-8835-B05B17E2D482}")
};
