#pragma once
// The entity object class of an interface I that derives from IfxEntityObject: the operations I inherits from
// IfxEntityObject go to the entity object's own, so a client unit's class adds only I's own operations. Registered
// with the session under I's GUID, it is what the entity library creates for a description whose intf names I.
#include "EntClasses.h"

template <class I, class Base = TfxEntityObject>
class TfxEntityObjectOf : public Implements<Base, I> {
public:
    using Implements<Base, I>::Implements;

    // IfxEntityBase
    IPtr<IXItem> get_XData() override { return Base::get_XData(); }
    IPtr<IfxEntityWorkSet> get_WS() override { return Base::get_WS(); }
    TDataSet* get_DS() override { return Base::get_DS(); }
    bool get_Active() override { return Base::get_Active(); }

    // IfxEntityObject
    IPtr<IfxEntityInfo> get_EntityInfo() override { return Base::get_EntityInfo(); }
    TUpdateKind get_UK() override { return Base::get_UK(); }
    IPtr<IDump> get_InitParams() override { return Base::get_InitParams(); }
    Variant get_KeyValue() override { return Base::get_KeyValue(); }
    int get_ID() override { return Base::get_ID(); }
    QString get_DisplayText() override { return Base::get_DisplayText(); }
    Variant get_FieldValue(const QString& name) override { return Base::get_FieldValue(name); }
    void set_FieldValue(const QString& name, const Variant& value) override { Base::set_FieldValue(name, value); }
    TfxEntityObjectOnBeforeSaveProc get_OnBeforeSave() override { return Base::get_OnBeforeSave(); }
    void set_OnBeforeSave(const TfxEntityObjectOnBeforeSaveProc& proc) override { Base::set_OnBeforeSave(proc); }
    QString get_Created_By() override { return Base::get_Created_By(); }
    TDateTime get_Create_Time() override { return Base::get_Create_Time(); }
    QString get_Edited_By() override { return Base::get_Edited_By(); }
    TDateTime get_Edit_Time() override { return Base::get_Edit_Time(); }
    void BeginUpdate() override { Base::BeginUpdate(); }
    void EndUpdate() override { Base::EndUpdate(); }
    Variant GetFieldValues(const QString& names) override { return Base::GetFieldValues(names); }
    void Assign(IUnknown* source, const QString& fields, const QString& excludedFields) override
    {
        Base::Assign(source, fields, excludedFields);
    }
    void Assign(IUnknown* source, const QStringList& fields, const QStringList& excludedFields) override
    {
        Base::Assign(source, fields, excludedFields);
    }
    void GetRec(IPtr<IDump>& rec, const QString& names) override { Base::GetRec(rec, names); }
    Variant ExtractValue(const QString& path) override { return Base::ExtractValue(path); }
    void Delete() override { Base::Delete(); }
    void Cancel() override { Base::Cancel(); }
    void Reset() override { Base::Reset(); }
    void Validate() override { Base::Validate(); }
    void Save() override { Base::Save(); }
    IPtr<IfxEntityObject> GetObjItem(const QString& itemName, bool create) override
    {
        return Base::GetObjItem(itemName, create);
    }
    IPtr<IfxEntityItems> GetObjItems(const QString& itemsName, bool create) override
    {
        return Base::GetObjItems(itemsName, create);
    }
};
