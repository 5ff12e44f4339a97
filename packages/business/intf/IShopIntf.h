#pragma once
// Internet shops, their settings, synchronisation tasks and objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"
#include <QString>

struct PKG_BUSINESS_EXPORT IfxIShopRootGroups : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{4EDA5D6A-2E19-4534-9C0D-BCBF5444A49C}")
};

struct PKG_BUSINESS_EXPORT IfxIShopStocks : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{F482917C-2E2C-45EF-97F8-EBF59DD0FA07}")
};

struct PKG_BUSINESS_EXPORT IfxIShopDeliveryTypes : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{175171AC-1BEF-4E63-BF25-63E84575B796}")
};

struct PKG_BUSINESS_EXPORT IfxIShopPriceLists : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{8D4A22A0-41A5-4A73-A7B5-17B266672174}")
};

struct PKG_BUSINESS_EXPORT IfxIShopsGoodsPropsValues : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{A97302A1-8F1C-4740-A143-619CD8150D9B}")
};

struct PKG_BUSINESS_EXPORT IfxIShopGoodsProps : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{4EE9CC9A-1BB4-48EB-9FBD-5C18CCA06B79}")
};

struct PKG_BUSINESS_EXPORT IfxIShopProductAttrsSetList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{DF7655FF-F923-451B-8996-6A133A224229}")
};

struct PKG_BUSINESS_EXPORT IfxIShopProductAttrsSetGoodsPropsFilter : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{7F608977-C1A0-4D66-ACB9-6D90A0FFB943}")
};

struct PKG_BUSINESS_EXPORT IfxIShopFaceList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{940FA4FB-F588-4E74-AD1B-FDA69B63B522}")
};

struct PKG_BUSINESS_EXPORT IfxIShopPropDataList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{3E1E263E-054E-46BA-9F24-D763322DBCCE}")
};

struct PKG_BUSINESS_EXPORT IfxIShopDocStateList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{2BC2575E-84E0-491B-9DB7-61DAB4A678C2}")
};

struct PKG_BUSINESS_EXPORT IfxIShopPaysDocidens : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{CC22AB7E-91D3-43DC-943F-7DAEC6263BB9}")
};

struct PKG_BUSINESS_EXPORT IfxIshopAcntSumsRulesLinks : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{2D2797A2-D899-40FD-B3D9-18B750B66EFB}")
};

struct PKG_BUSINESS_EXPORT IfxIShopSyncTask : IfxEntity {
    FX_INTERFACE(IfxEntity, "{0AE4ADC8-72CB-4CAA-AFDA-0134F8A2219A}")
    // Task -1: a new task of the shop.
    virtual void OpenTask(int task_ID, int iShop_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IfxIShopSyncTaskGroups : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{BCEDCC87-782F-4E13-ACDD-9A05EC464C54}")
};

struct PKG_BUSINESS_EXPORT IfxIShopSyncParams : IfxEntity {
    FX_INTERFACE(IfxEntity, "{DEA05933-F2FC-4E8D-85D5-F410D5D6D096}")
};

struct PKG_BUSINESS_EXPORT IfxIShop : IfxEntity {
    FX_INTERFACE(IfxEntity, "{47EF8F33-199B-4E24-8AF8-5CFB8D44A448}")
};

struct PKG_BUSINESS_EXPORT IfxIShopObj : IfxEntity {
    FX_INTERFACE(IfxEntity, "{6DB659B5-645F-486E-8221-352CBEB5E31C}")
    virtual void OpenObject(const QString& objCode, int obj_ID, int iShop_ID) = 0;
};

// The text of a quantity mode of an internet shop (0 to 3); empty for other values.
PKG_BUSINESS_EXPORT QString IShopStrQntMode(int mode);

// The internet shop of the ID (-1: a new one), a synchronisation task of a shop, the shop's record of an object.
PKG_BUSINESS_EXPORT IPtr<IfxIShop> GetIShopIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IfxIShopSyncTask> GetIShopSyncTaskIntf(IDataBase* db, int task_ID, int iShop_ID);
PKG_BUSINESS_EXPORT IPtr<IfxIShopObj> GetIShopObjIntf(IDataBase* db, const QString& objCode, int obj_ID, int iShop_ID);
