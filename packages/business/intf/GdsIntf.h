#pragma once
// Goods: kits, goods lists, groups, properties, series, kit kinds, alternative names, analogues,
// certificates, and the goods search service.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"
#include "DomainPrstIntf.h"

struct PKG_BUSINESS_EXPORT IGOODKitItems : IUnknown {
    FX_INTERFACE(IUnknown, "{A2B7AD1B-504F-47DB-8E21-B3E515BF993C}")
};

// The read-only goods object the database makes; it reads its goods item when first asked.
struct PKG_BUSINESS_EXPORT IGOOD : IUnknown {
    FX_INTERFACE(IUnknown, "{50741122-6C60-4AA9-9D9B-5CDF739301B3}")
    // Binds the object to the goods item (a different ID drops what was read).
    virtual void Init(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IGoodListItem : IUnknown {
    FX_INTERFACE(IUnknown, "{260C82F5-9FFE-4E2F-BDF5-BD57775CECDD}")
};

struct PKG_BUSINESS_EXPORT IGoodListItems : IItemsCursor {
    FX_INTERFACE(IItemsCursor, "{3E78FE82-11DA-45F1-95EF-75CC9DB54E61}")
};

struct PKG_BUSINESS_EXPORT IGoodList : IUnknown {
    FX_INTERFACE(IUnknown, "{4AB12990-5B14-4C23-98B8-746FFF70E4C4}")
};

struct PKG_BUSINESS_EXPORT IGoodLists : IItemsCursor {
    FX_INTERFACE(IItemsCursor, "{35F788A4-3C2B-4A74-99D6-55171A64F2D4}")
};

struct PKG_BUSINESS_EXPORT IfxCustomGdGroup : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{28973DB6-EBBE-46E8-9489-F5D5157639CF}")
};

struct PKG_BUSINESS_EXPORT IfxGdGroup : IfxCustomGdGroup {
    FX_INTERFACE(IfxCustomGdGroup, "{98F2CA89-7F3F-42E8-8F30-A620951E177A}")
};

struct PKG_BUSINESS_EXPORT IfxGdShortcutAttach : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{2524CEB2-70DE-4C3E-B84E-19E437A403CA}")
};

struct PKG_BUSINESS_EXPORT IfxGdProp : IfxCustomGdGroup {
    FX_INTERFACE(IfxCustomGdGroup, "{3B392DDA-D05A-4A2D-8CED-ADF2C2211FE1}")
};

struct PKG_BUSINESS_EXPORT IfxGdPropValue : IfxCustomGdGroup {
    FX_INTERFACE(IfxCustomGdGroup, "{47EA13D2-8044-4477-BC80-7C70E32D8CE6}")
};

struct PKG_BUSINESS_EXPORT IfxGdPropAttach : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{4E535CC6-287D-4B52-A45B-942ACA4555B0}")
};

struct PKG_BUSINESS_EXPORT IfxGdFacesAttach : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D4905438-0BAF-4F8E-A80B-5932E5B3D8BC}")
};

struct PKG_BUSINESS_EXPORT IfxGOOD : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{DF18A608-04F5-4531-84A2-AA9AC396A60B}")
};

struct PKG_BUSINESS_EXPORT IfxGdSeries : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{F6F677B1-AACD-458D-9BA7-F8FB0767D901}")
};

struct PKG_BUSINESS_EXPORT IfxGDList : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6D1AC002-209E-4AEF-ACF4-2E60BF1144B4}")
};

struct PKG_BUSINESS_EXPORT IfxGDListItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{C99A7A11-9D9A-4001-9F3B-D1AA1DDF63EF}")
};

struct PKG_BUSINESS_EXPORT IfxGDPropFilter : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{89F43445-3F19-43D6-92DB-6B1F527A3393}")
};

struct PKG_BUSINESS_EXPORT IfxGDPropFilterItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{BDEB7144-2179-497F-96FF-D578A5B45351}")
};

struct PKG_BUSINESS_EXPORT IfxGDKitKindType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{F3CC8E00-7F08-434F-8154-619123251B80}")
};

struct PKG_BUSINESS_EXPORT IfxGDKitKind : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{F4CF5C07-A0A0-4FC1-B228-1831BC758619}")
};

struct PKG_BUSINESS_EXPORT IfxGDKitItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{E0A71754-0E16-460C-8256-A7D827FD5D59}")
};

struct PKG_BUSINESS_EXPORT IfxGDAltName : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B4683277-24AA-47CC-A3EC-0EF474E38203}")
};

struct PKG_BUSINESS_EXPORT IfxGdAnalogue : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{3638C9ED-FA56-49AA-80A1-DFB88BC8F50E}")
};

struct PKG_BUSINESS_EXPORT IfxGDCertificate : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9050FD5F-722B-4B92-992A-038D34D108C1}")
};

struct PKG_BUSINESS_EXPORT IfxGdCertificateItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9970E8B2-F4FE-4DDE-B758-82D86D08C295}")
};

struct PKG_BUSINESS_EXPORT IGDSearch : IUnknown {
    FX_INTERFACE(IUnknown, "{1AC71696-95E2-47AA-A38D-8A38E6A15EED}")
};

// Made by the goods module for a database and a number.
using TGetGDSearchIntfProc = void (*)(IDataBase* db, int number, IPtr<IGDSearch>& search);
PKG_BUSINESS_EXPORT extern TGetGDSearchIntfProc FGetGDSearchIntf;
// Raises "IGDSearch: not implemented" while FGetGDSearchIntf is unset.
PKG_BUSINESS_EXPORT void GetGDSearchIntf(IDataBase* db, int number, IPtr<IGDSearch>& search);
