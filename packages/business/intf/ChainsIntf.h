#pragma once
// Approval chains of document states.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxDocStateChainItemCondition : IfxEntity {
    FX_INTERFACE(IfxEntity, "{94EC93BE-C635-4E59-BA99-84465EE6E619}")
};

struct PKG_BUSINESS_EXPORT IfxDocStateChainItemConditionList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{809B1B3A-9BE9-4A15-878B-9A4D2FF2AD49}")
};

struct PKG_BUSINESS_EXPORT IfxDocStateChainItems : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{A22637B7-F804-4004-9C38-0576B3C9DAF6}")
};

struct PKG_BUSINESS_EXPORT IfxDocStateChain : IfxEntity {
    FX_INTERFACE(IfxEntity, "{095D9868-87EB-42D9-B5C7-AF891A697539}")
};

struct PKG_BUSINESS_EXPORT IfxDocStateChainList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{0F37F882-7436-472C-86F2-70466651CC7E}")
    // The object whose attached chains the list selects.
    virtual void SetObject(const QString& objCode, int obj_ID) = 0;
};

// The approval chain of the ID (-1: a new chain); the chains attached to an object.
PKG_BUSINESS_EXPORT IPtr<IfxDocStateChain> GetChainIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IfxDocStateChainList> GetDocStateChainList(IDataBase* db, const QString& objCode, int obj_ID);
