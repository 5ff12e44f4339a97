#pragma once
// The entity model's contracts: business objects described in "*.ent.xml" files, created, opened, changed and saved
// through interfaces without a class of their own per table. The library (IfxEntityLib) gives the descriptions
// (IfxEntityInfo); a work set (IfxEntityWorkSet) owns the objects (IfxEntityObject) and saves them together; item
// lists (IfxEntityItems) show an object's dependent objects as a data set. The older table-based pair IfxEntity and
// IfxEntityList saves each object in a transaction of its own.
//
// The operations of every interface keep their order: descendant interfaces of the client units continue them.
#include "DB.h"
#include "DBIntf.h"
#include "XIntf.h"
#include "pkg_business_global.h"

#include <QStringList>
#include <functional>

class TDataSource;
struct IfxDSPr;
struct IfxEntityWorkSet;
struct IfxEntityObject;
struct IfxEntityItems;
struct IfxEntityIndex;

struct PKG_BUSINESS_EXPORT IfxEntityInfo : IUnknown {
    FX_INTERFACE(IUnknown, "{4292C6A6-9DAE-497A-B793-F2F3F54F8A12}")
    virtual IPtr<IXItem> get_XData() = 0;
    virtual IPtr<IXItemList> get_Attrs() = 0;
    virtual QString get_Name() = 0;
    virtual QString get_Caption() = 0;
    virtual void set_Caption(const QString& caption) = 0;
    virtual QString get_TableName() = 0;
    // ";"-separated; "id" when the relation description names none.
    virtual QString get_KeyFields() = 0;
    virtual GUID GetObjGUID() = 0;
    virtual bool GetAttrInfo(const QString& name, IPtr<IXItem>& item, bool must) = 0;
    virtual bool GetItemInfo(const QString& name, IPtr<IXItem>& item, bool must) = 0;
    virtual bool GetSelectItem(IPtr<IXItem>& item, bool must) = 0;
    virtual QString GenBaseSQL() = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityLib : IUnknown {
    FX_INTERFACE(IUnknown, "{B3D60350-BBA5-4AA6-A4B1-5CA633EC6EFF}")
    virtual IPtr<IXItemIndex> get_Index() = 0;
    virtual void GetInfo(const QString& name, IPtr<IfxEntityInfo>& info) = 0;
    // A new work set on every call.
    virtual void GetWorkSet(IDataBase* db, IPtr<IfxEntityWorkSet>& workSet) = 0;
    virtual void New(IDataBase* db, const QString& name, IPtr<IfxEntityObject>& obj) = 0;
    virtual void Open(IDataBase* db, const QString& name, const Variant& key, IPtr<IfxEntityObject>& obj) = 0;
    virtual bool Select(IDataBase* db, const QString& name, IDump* params) = 0;
    virtual bool SelectItem(IDataBase* db, const QString& entityName, const QString& itemName, IDump* params) = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityBase : IUnknown {
    FX_INTERFACE(IUnknown, "{6FA04003-B71E-4DDC-A634-FA7D6531971B}")
    virtual IPtr<IXItem> get_XData() = 0;
    virtual IPtr<IfxEntityWorkSet> get_WS() = 0;
    // Made on first use.
    virtual TDataSet* get_DS() = 0;
    virtual bool get_Active() = 0;
};

// (update kind, table name, update field names, key field names, new record, old record)
using TfxEntityObjectOnBeforeSaveProc = std::function<void(TUpdateKind uk, const QString& tableName,
                                                           const QString& updateFieldNames, const QString& keyFields,
                                                           IDump* newRec, IDump* oldRec)>;

struct PKG_BUSINESS_EXPORT IfxEntityObject : IfxEntityBase {
    FX_INTERFACE(IfxEntityBase, "{00000000-0000-0000-0000-EEEEEEEEEEEE}")
    virtual IPtr<IfxEntityInfo> get_EntityInfo() = 0;
    virtual TUpdateKind get_UK() = 0;
    virtual IPtr<IDump> get_InitParams() = 0;
    virtual Variant get_KeyValue() = 0;
    virtual int get_ID() = 0;
    virtual QString get_DisplayText() = 0;
    virtual Variant get_FieldValue(const QString& name) = 0;
    virtual void set_FieldValue(const QString& name, const Variant& value) = 0;
    virtual TfxEntityObjectOnBeforeSaveProc get_OnBeforeSave() = 0;
    virtual void set_OnBeforeSave(const TfxEntityObjectOnBeforeSaveProc& proc) = 0;
    virtual QString get_Created_By() = 0;
    virtual TDateTime get_Create_Time() = 0;
    virtual QString get_Edited_By() = 0;
    virtual TDateTime get_Edit_Time() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual Variant GetFieldValues(const QString& names) = 0;
    virtual void Assign(IUnknown* source, const QString& fields, const QString& excludedFields) = 0;
    virtual void Assign(IUnknown* source, const QStringList& fields, const QStringList& excludedFields) = 0;
    virtual void GetRec(IPtr<IDump>& rec, const QString& names) = 0;
    virtual Variant ExtractValue(const QString& path) = 0;
    virtual void Delete() = 0;
    virtual void Cancel() = 0;
    virtual void Reset() = 0;
    virtual void Validate() = 0;
    virtual void Save() = 0;
    virtual IPtr<IfxEntityObject> GetObjItem(const QString& itemName, bool create) = 0;
    virtual IPtr<IfxEntityItems> GetObjItems(const QString& itemsName, bool create) = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityWorkSet : IUnknown {
    FX_INTERFACE(IUnknown, "{83A5514B-838C-4F29-BBD2-9331E46F0A27}")
    virtual IPtr<IDataBase> get_DB() = 0;
    virtual void New(const QString& entityName, IPtr<IfxEntityObject>& obj) = 0;
    virtual void Open(const QString& entityName, const Variant& key, IPtr<IfxEntityObject>& obj) = 0;
    virtual void Wrap(const QString& entityName, TDataSet* dataSet, TUpdateKind uk, IPtr<IfxEntityObject>& obj) = 0;
    virtual bool Select(const QString& entityName, IDump* params) = 0;
    virtual bool SelectItem(const QString& entityName, const QString& itemName, IDump* params) = 0;
    virtual QString GetDisplayText(const QString& entityName, const Variant& key) = 0;
    virtual bool Locate(const QString& entityName, const QString& fieldNames, const Variant& values, const GUID& iid,
                        void** intf) = 0;
    virtual bool InTransaction() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void LookupData(IfxDSPr* dsPr, IDump* changedValues) = 0;
    virtual void LookupKey(IfxDSPr* dsPr, const QString& fieldName) = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityCursor : IfxEntityBase {
    FX_INTERFACE(IfxEntityBase, "{D83F76FE-572E-4FAD-9907-5B955BED7492}")
    virtual int get_Count() = 0;
    virtual bool IsEmpty() = 0;
    virtual bool BOF() = 0;
    virtual bool Eof() = 0;  // the end of the rows (EOF is a macro of the C library)
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Locate(const QString& fieldNames, const Variant& value, TLocateOptions options) = 0;
    virtual bool Locate(const QString& fieldNames, const std::vector<Variant>& values, TLocateOptions options) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityItems : IfxEntityCursor {
    FX_INTERFACE(IfxEntityCursor, "{B2F3C363-314D-4608-A131-6D9F52545887}")
    virtual QString get_DisplaySQL() = 0;
    virtual void set_DisplaySQL(const QString& sql) = 0;
    virtual QString get_IndexFieldNames() = 0;
    virtual void set_IndexFieldNames(const QString& names) = 0;
    virtual void GetItem(IPtr<IfxEntityObject>& obj) = 0;
    virtual void Add(IPtr<IfxEntityObject>& obj) = 0;
    virtual void Delete() = 0;
    virtual void DeleteItems() = 0;
    virtual void RefreshRec() = 0;
    virtual void GetIndex(const QString& fieldNames, IPtr<IfxEntityIndex>& index) = 0;
    virtual void SetCalcFieldsEvent(const TDataSetNotifyEvent& event) = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityIndex : IfxEntityCursor {
    FX_INTERFACE(IfxEntityCursor, "{1CD19762-CE1E-4D3E-8C00-BC7DCF131510}")
};

struct PKG_BUSINESS_EXPORT IfxEntity : IUnknown {
    FX_INTERFACE(IUnknown, "{81F272FD-488A-4BA7-9DC7-02CFA1E535CB}")
    virtual int get_ID() = 0;
    virtual void Open(int id) = 0;
    virtual void Close() = 0;
    virtual void Save() = 0;
    virtual void Delete() = 0;
    virtual void InitDataSource(TDataSource* dataSource) = 0;
};

struct PKG_BUSINESS_EXPORT IfxEntityList : IUnknown {
    FX_INTERFACE(IUnknown, "{C4CC21D5-977B-42E6-977F-C66A876514F2}")
    virtual int get_Count() = 0;
    virtual int get_Index() = 0;
    virtual void set_Index(int index) = 0;
    virtual int get_ID() = 0;
    virtual void set_ID(int id) = 0;
    virtual bool IsEmpty() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool BOF() = 0;
    virtual bool Eof() = 0;
    virtual bool FindBy_ID(int id) = 0;
    virtual bool Locate(const QString& fieldNames, const Variant& values, TLocateOptions options) = 0;
    virtual void Insert() = 0;
    virtual void Edit() = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Delete() = 0;
    virtual void Clear() = 0;
    virtual void LookupKey_ID() = 0;
    virtual void LookupAll() = 0;
    virtual void Save() = 0;
    virtual void InitDataSource(TDataSource* dataSource) = 0;
};

// An error about one entity object; the handler can show or focus the object it carries.
class PKG_BUSINESS_EXPORT EEntityError : public Exception {
public:
    EEntityError(IfxEntityObject* obj, const QString& message);
    ~EEntityError() override;
    IPtr<IfxEntityObject> Obj;
};

// The process-wide library: made on first call through FGetEntityLibIntf (set when the package loads);
// "EntityLib: GetEntityLibIntf not assigned" while it is unset.
using TGetEntityLibIntfProc = void (*)(IPtr<IfxEntityLib>& lib);
PKG_BUSINESS_EXPORT extern TGetEntityLibIntfProc FGetEntityLibIntf;
PKG_BUSINESS_EXPORT IPtr<IfxEntityLib> EntityLib();
PKG_BUSINESS_EXPORT void EntityLib(IPtr<IfxEntityLib>& lib);
// Lets the library go, so that the next call reads the description files again.
PKG_BUSINESS_EXPORT void EntityLib_Reset();

// The one work set kept per database connection (in the connection's context under "workset").
PKG_BUSINESS_EXPORT void GetDBGlobalWorkSet(IDataBase* db, IPtr<IfxEntityWorkSet>& workSet);
PKG_BUSINESS_EXPORT IPtr<IfxEntityWorkSet> GetDBGlobalWorkSet(IDataBase* db);
