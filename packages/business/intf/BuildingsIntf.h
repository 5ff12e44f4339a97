#pragma once
// Buildings, building groups and their equipment.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxBuildingEquip : IfxEntity {
    FX_INTERFACE(IfxEntity, "{F3F1C8CF-5EDE-4478-BAE5-AF78B1AB4FAD}")
};

struct PKG_BUSINESS_EXPORT IfxBuildingEquipList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{3E7673A1-ECCF-4C9D-B70C-A8BA0753A32B}")
};

struct PKG_BUSINESS_EXPORT IfxBuildingsGroup : IfxEntity {
    FX_INTERFACE(IfxEntity, "{44D19953-B8D3-4780-830D-832A5BA57582}")
    using IfxEntity::Open;
    // -1 with the parent of the new group.
    virtual void Open(int id, int parent_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IfxBuilding : IfxEntity {
    FX_INTERFACE(IfxEntity, "{4DD4B021-73BA-48F0-9646-D4148F51730B}")
    using IfxEntity::Open;
    // -1 with the group of the new building.
    virtual void Open(int id, int group_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IfxBuildingsList : IfxEntityList {
    FX_INTERFACE(IfxEntityList, "{638C5F6B-ECA0-4731-92FE-EB8EA48A106D}")
};

enum TfxBuildingEquipKind : int { bekVent, bekCond, bekATM, bekFireAlarm };

PKG_BUSINESS_EXPORT IPtr<IfxBuildingsGroup> GetBuildingsGroupIntf(IDataBase* db, int id, int parent_ID);
PKG_BUSINESS_EXPORT IPtr<IfxBuilding> GetBuildingIntf(IDataBase* db, int id, int group_ID);
