#pragma once
// Contracts: document schedules, their rules, counterparties, items and documents.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxDocsShed : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{84908B7B-2D32-45FD-B608-3E571335F56F}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedRule : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B9F24852-1E6F-4E4E-8D75-FF3EDDD748B7}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedRuleDocClassItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{E917636B-968D-49AA-AE7D-80A36CA53167}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedRuleDocClass : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{4B70B599-0459-40C1-8437-9CA1CE4A9D9C}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedDocTemplate : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{2DC7B315-4DBD-4DCF-BB4E-538DEAAF61EE}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedFaceItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{4B75A8DD-2506-48E0-9931-7ACEA59333B7}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedFace : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9348449D-E038-4773-8238-BE818D48428E}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{7C18C481-1245-4816-A785-6A8A6FB18AB0}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1E40A994-AED8-4A29-BE6D-11A3B702D287}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedDocTemplateItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{324D3428-13FC-43B8-B267-879E3BD07416}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedDocTemplateItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6A823A76-5A8D-45C7-80EC-73B91D984ECD}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedDocumentItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{91608CE3-F474-47ED-BA3D-5E9029EC0458}")
};

struct PKG_BUSINESS_EXPORT IfxDocsShedDocument : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{22FB60A6-2304-428A-BE42-BFD5B4EBC395}")
};

struct PKG_BUSINESS_EXPORT IfxBuildingContrType : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{50729FF7-1741-446C-9E89-D4E2E8D1F77F}")
};

struct PKG_BUSINESS_EXPORT IfxDocContrSegment : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{E5254439-EC1D-41C3-A59F-33D6B95B3BF4}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocEx_Contr : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6450C258-83FA-4ABF-9952-DB1447E0E20C}")
};

enum TPeriodType : int { ptDay, ptWeek, ptMonth, ptQuarter, ptYear };
enum TCalcType : int { ctEqualShares, ctNumberDays };
