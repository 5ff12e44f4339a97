#pragma once
// Counterparties: groups, bank accounts, links, persons, agent rules of documents and tax systems.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxFaceShape : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{672CB051-E2EE-432E-A2DB-40DCE5B4287E}")
};

struct PKG_BUSINESS_EXPORT IfxFaceGroup : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{BFCF0BEB-F2AE-41CB-A331-AC836FBEBEAE}")
};

struct PKG_BUSINESS_EXPORT IfxFaceGroupAttachItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B4D7758E-8B25-43D8-9F24-8F71ABA0E665}")
};

struct PKG_BUSINESS_EXPORT IfxFaceBankAccountLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D5A532C8-958A-4610-BE79-A40DC5C216F7}")
};

struct PKG_BUSINESS_EXPORT IfxFaceBankAccounts : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{4EFDD532-D713-42D7-B6CB-B09C18EB4436}")
};

struct PKG_BUSINESS_EXPORT IfxFaceLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1ECBC2F4-5AD0-483B-871F-B8CFECB07664}")
};

struct PKG_BUSINESS_EXPORT IfxFaceLinks : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{AB3BCABF-7EC1-4297-8D71-F9F0FFB55A4E}")
};

struct PKG_BUSINESS_EXPORT IfxFacePersonLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{CA31A598-B5B6-46A6-A59B-6CD89B7E9E40}")
};

struct PKG_BUSINESS_EXPORT IfxFacePersonLinks : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{9D677C85-671E-4E3F-BA3F-B909965FC784}")
};

struct PKG_BUSINESS_EXPORT IfxDocAgentRuleItemType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{F740A39D-927E-468A-9F46-A4C9D3D1F8EF}")
};

struct PKG_BUSINESS_EXPORT IfxDocAgentRuleItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{E0A4BA76-E840-4CB9-ABA0-BE4F000E1D5D}")
};

struct PKG_BUSINESS_EXPORT IfxDocAgentRuleItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{035550CF-83BC-473B-BACD-7E27C0456D2E}")
};

struct PKG_BUSINESS_EXPORT IfxDocAgentRule : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{C771B266-30A9-4E6F-81E8-AA2B18F294B4}")
};

struct PKG_BUSINESS_EXPORT IfxDocAgentsRules : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{477BBD3C-462C-4E2B-B361-FE9150B2D504}")
};

struct PKG_BUSINESS_EXPORT IfxFaceTaxSystemLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{CBE6BF84-C4CC-4CC7-8E5F-7BBD2DDC9A51}")
};

struct PKG_BUSINESS_EXPORT IfxFace : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6949C07A-32D9-45D1-B67D-3B43600BF93A}")
};

struct PKG_BUSINESS_EXPORT IfxFaceList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{9C5DD5C7-DF06-4181-B306-99CCD52ECED1}")
};

// The counterparty of the ID: a new work set of the entity library for the database opens entity "FACE"; an ID that
// is not there raises the entity's not-found error.
PKG_BUSINESS_EXPORT IPtr<IfxFace> GetFaceIntf(IDataBase* db, int id);
