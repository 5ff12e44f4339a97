#pragma once
// Production: technological operations, routes, progress, plans of resources and update logs.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include <QString>

struct IDataBase;

struct PKG_BUSINESS_EXPORT IfxDataUpdates : IUnknown {
    FX_INTERFACE(IUnknown, "{D12E473C-E93F-49E3-809C-E9F77445B15C}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOper : IUnknown {
    FX_INTERFACE(IUnknown, "{A1475950-7738-4842-A30F-7DBEBFC09B13}")
    // 0 or less opens a new operation; without noLock an existing one is locked for editing.
    virtual bool Open(int id, bool noLock) = 0;
};

struct PKG_BUSINESS_EXPORT IfxProdTOperItems : IUnknown {
    FX_INTERFACE(IUnknown, "{181BC627-4557-43E2-B1B1-C505F21C89E0}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperGoodsItems : IfxProdTOperItems {
    FX_INTERFACE(IfxProdTOperItems, "{9DAF2080-0347-439E-BD33-6263FDCA4A7F}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperResrcsItems : IfxProdTOperItems {
    FX_INTERFACE(IfxProdTOperItems, "{D73D65C2-3AAA-4456-8D40-132D7C06DFD6}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperItem : IUnknown {
    FX_INTERFACE(IUnknown, "{42CE6EE9-682A-452E-8C19-466A13D8782E}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperGoodsItem : IfxProdTOperItem {
    FX_INTERFACE(IfxProdTOperItem, "{7E5423E7-B721-41EF-91FB-FDF317E8201A}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperResrcsItem : IfxProdTOperItem {
    FX_INTERFACE(IfxProdTOperItem, "{29F49C85-B55A-4D2C-A676-EF2A706470AC}")
};

struct PKG_BUSINESS_EXPORT IfxProdRoute : IUnknown {
    FX_INTERFACE(IUnknown, "{424AF90F-9E41-435F-9779-A03A5E1E459F}")
    virtual bool Open(int id, bool noLock) = 0;
};

struct PKG_BUSINESS_EXPORT IfxProdTOperLinks : IUnknown {
    FX_INTERFACE(IUnknown, "{A7E8D4A6-6B53-4AA4-B101-13501B689C33}")
};

struct PKG_BUSINESS_EXPORT IfxProdTOperLinksEdit : IfxProdTOperLinks {
    FX_INTERFACE(IfxProdTOperLinks, "{A79BD394-C357-4D81-BBEB-67957794D96E}")
};

struct PKG_BUSINESS_EXPORT IfxProdOperProgress : IUnknown {
    FX_INTERFACE(IUnknown, "{EB8ADB67-514F-4B22-9CC7-CB43189821B8}")
};

struct PKG_BUSINESS_EXPORT IfxProdOperProgressList : IUnknown {
    FX_INTERFACE(IUnknown, "{8A989730-434D-4E56-82D0-0E728A3D6FC4}")
};

struct PKG_BUSINESS_EXPORT IfxProdPlanMove : IUnknown {
    FX_INTERFACE(IUnknown, "{FF9746BF-C6C3-43F9-B369-B47105FB9BE4}")
};

struct PKG_BUSINESS_EXPORT IfxProdOperUpdateItem : IUnknown {
    FX_INTERFACE(IUnknown, "{0E80CC1C-857F-4942-9C83-0D5C2B370A58}")
};

struct PKG_BUSINESS_EXPORT IfxProdOperUpdateItemAccess : IUnknown {
    FX_INTERFACE(IUnknown, "{2831ED2C-DAA3-452C-9C6D-08BBB2703688}")
};

struct PKG_BUSINESS_EXPORT IfxProdOpersUpdateLog : IUnknown {
    FX_INTERFACE(IUnknown, "{A65D872D-9E1A-4C07-9852-DAD20627FDD5}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlanOper : IUnknown {
    FX_INTERFACE(IUnknown, "{076CA4C1-4F89-414C-9380-17E77F99CDE9}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlanOperAccess : IUnknown {
    FX_INTERFACE(IUnknown, "{751B325E-8EEE-4A35-9ED5-BA6BA1324880}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlanOpers : IUnknown {
    FX_INTERFACE(IUnknown, "{2963F9E7-3DF5-4081-B3F2-ADDED4D5C1E3}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlanItem : IUnknown {
    FX_INTERFACE(IUnknown, "{70E0D016-1B04-4770-B6C0-1EF5C3C61724}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlanAxis : IUnknown {
    FX_INTERFACE(IUnknown, "{DA252158-7826-4ED3-84B4-3FCDD6324859}")
};

struct PKG_BUSINESS_EXPORT IfxProdResourcePlan : IUnknown {
    FX_INTERFACE(IUnknown, "{158A155E-A32E-4577-92FB-0D3287589D9A}")
};

enum TUpdateEventType : int { evBefore, evAfter };

struct TfxProdTOperLinksEditData {
    QString Caption;
    QString Info;
};

// The result of a search for a margin of technological operations: -1, 0 or 1.
using TOPER_FIND_MARGIN_RESULT = int;

// The registered technological operation (route) opened with the ID (0 or less: a new one) and the read-only flag;
// the result is the open's. Errors of the open pass on and leave the out argument empty.
PKG_BUSINESS_EXPORT bool GetProdTechOperIntf(IDataBase* db, int id, bool readOnly, IPtr<IfxProdTOper>& tOper);
PKG_BUSINESS_EXPORT bool GetProdRouteIntf(IDataBase* db, int id, bool readOnly, IPtr<IfxProdRoute>& route);
