#pragma once
// The entity model's classes: the library and its descriptions, the entity object over a one-row data set, the work
// set that owns objects and saves them in dependency order, and the item lists with their cursors and indexes.
//
// Objects live in a work set, which is their controller and owner: an object is freed with its work set, or, once
// released from it, with its last reference.
#include "EntIntf.h"
#include "FxClientQuery.h"
#include "GenCache.h"
#include "KeyIndex.h"
#include "SysClasses.h"

#include <map>
#include <memory>
#include <vector>

class TfxEntityWorkSet;
class TfxEntityItems;
class TfxEntityObject;
class TfxEntityLib;

// Not found when an object is opened by its key.
class PKG_BUSINESS_EXPORT EfxEntityError : public EEntityError {
public:
    using EEntityError::EEntityError;
    ~EfxEntityError() override;
};

// The four record-edit fields.
PKG_BUSINESS_EXPORT extern const QStringList REC_EDITINFO_FIELDS;

class PKG_BUSINESS_EXPORT TfxEntityInfo : public Implements<TfxObject, IfxEntityInfo> {
public:
    TfxEntityInfo(TfxEntityLib* lib, IXItem* description);
    ~TfxEntityInfo() override;

    IPtr<IXItem> get_XData() override { return description_; }
    IPtr<IXItemList> get_Attrs() override { return attrs_; }
    QString get_Name() override;
    QString get_Caption() override;
    void set_Caption(const QString& caption) override;
    QString get_TableName() override;
    QString get_KeyFields() override;
    GUID GetObjGUID() override;
    bool GetAttrInfo(const QString& name, IPtr<IXItem>& item, bool must) override;
    bool GetItemInfo(const QString& name, IPtr<IXItem>& item, bool must) override;
    bool GetSelectItem(IPtr<IXItem>& item, bool must) override;
    QString GenBaseSQL() override;

    // The key fields as a trimmed list.
    const QStringList& KeyFieldList();
    // The names of the attributes, in order, and of those that are written (readonly absent or not above 0).
    const QStringList& AttrNames() const { return attrNames_; }
    const QString& UpdateFieldNames() const { return updateFields_; }
    bool IsKeyField(const QString& name);
    bool AttrReadOnly(const QString& name);
    bool AttrNullValClear(const QString& name);
    // The select of one row by the key fields, made once.
    const QString& KeySQL();
    // The columns of the table on a connection, as the driver describes them; read once per connection name.
    const TFieldDefs& FieldDefsFor(IDataBase* db);
    // The generated INSERT of a record: the same text for every record whose update fields are Null in the same
    // places, so it is generated and checked once for each such shape. False when there is nothing to write.
    bool InsertStatement(IDump* values, TSQLText& text);

private:
    void loadAttrs();
    void loadItems();

    IPtr<IXItem> description_;
    IPtr<IXItemList> attrs_;
    IPtr<IXItemIndex> attrIndex_;
    IPtr<IXItemIndex> itemIndex_;
    IPtr<IUnknown> rdbObj_;
    QStringList attrNames_;
    QString updateFields_;
    QStringList keyFields_;
    bool keysRead_ = false;
    QString keySQL_;
    QString tableName_;
    QStringList updateFieldList_;
    std::map<QString, TFieldDefs> fieldDefs_;
    std::map<quint64, TSQLText> insertSQL_;
};

class PKG_BUSINESS_EXPORT TfxEntityLib : public Implements<TfxInterfacedObject, IfxEntityLib> {
public:
    TfxEntityLib();
    ~TfxEntityLib() override;

    IPtr<IXItemIndex> get_Index() override { return index_; }
    void GetInfo(const QString& name, IPtr<IfxEntityInfo>& info) override;
    void GetWorkSet(IDataBase* db, IPtr<IfxEntityWorkSet>& workSet) override;
    void New(IDataBase* db, const QString& name, IPtr<IfxEntityObject>& obj) override;
    void Open(IDataBase* db, const QString& name, const Variant& key, IPtr<IfxEntityObject>& obj) override;
    bool Select(IDataBase* db, const QString& name, IDump* params) override;
    bool SelectItem(IDataBase* db, const QString& entityName, const QString& itemName, IDump* params) override;

    TfxEntityInfo* Info(const QString& name);

private:
    IPtr<IXItemIndex> index_;
    // Upper-cased name to the description, a part of this library.
    std::map<QString, TfxEntityInfo*> cache_;
};

class PKG_BUSINESS_EXPORT TfxEntityBase : public Implements<TfxInterfacedObject, IfxEntityBase> {
public:
    TfxEntityBase(TfxEntityWorkSet* workSet, IDataBase* db);
    ~TfxEntityBase() override;

    IPtr<IXItem> get_XData() override { return xdata_; }
    IPtr<IfxEntityWorkSet> get_WS() override;
    TDataSet* get_DS() override;
    bool get_Active() override { return ds_ && ds_->Active(); }

    TfxEntityWorkSet* WorkSet() const { return ws_; }
    IDataBase* DB() const { return db_; }
    IfxDSPr* DSPr();
    IDump* InitParams();
    [[noreturn]] void DoRaise(const QString& message);

protected:
    virtual TDataSet* CreateDS() { return nullptr; }
    // Frees an owned data set.
    void FreeDS();

    TfxEntityWorkSet* ws_;  // not counted
    IPtr<IXItem> xdata_;
    IDataBase* db_;  // not counted
    TDataSet* ds_ = nullptr;
    bool ownsDS_ = true;
    IPtr<IfxDSPr> dsPr_;
    IPtr<IDump> initParams_;
};

// The one-row data set of an entity object; its interfaces come first, then the object's.
class PKG_BUSINESS_EXPORT TfxEntityDataSet : public TfxClientQuery {
public:
    explicit TfxEntityDataSet(TfxEntityObject* obj);
    ~TfxEntityDataSet() override;
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    TfxEntityObject* Obj() const { return obj_; }

private:
    TfxEntityObject* obj_;
};

class PKG_BUSINESS_EXPORT TfxEntityObject : public Implements<TfxEntityBase, IfxDataBaseSubscriber, IfxEntityObject> {
public:
    enum : int { esNew = 1, esOpening = 2, esValidating = 4, esCommitWait = 16 };

    explicit TfxEntityObject(IDataBase* db);
    ~TfxEntityObject() override;

    // IfxEntityBase
    IPtr<IXItem> get_XData() override { return TfxEntityBase::get_XData(); }
    IPtr<IfxEntityWorkSet> get_WS() override { return TfxEntityBase::get_WS(); }
    TDataSet* get_DS() override { return TfxEntityBase::get_DS(); }
    bool get_Active() override { return TfxEntityBase::get_Active(); }

    // IfxDataBaseSubscriber
    void Notify(int event) override { DBNotify(event); }

    // IfxEntityObject
    IPtr<IfxEntityInfo> get_EntityInfo() override { return info_; }
    TUpdateKind get_UK() override { return uk_; }
    IPtr<IDump> get_InitParams() override { return IPtr<IDump>(InitParams()); }
    Variant get_KeyValue() override;
    int get_ID() override;
    QString get_DisplayText() override { return GetDisplayText(); }
    Variant get_FieldValue(const QString& name) override;
    void set_FieldValue(const QString& name, const Variant& value) override { SetFieldValue(name, value); }
    TfxEntityObjectOnBeforeSaveProc get_OnBeforeSave() override { return onBeforeSave_; }
    void set_OnBeforeSave(const TfxEntityObjectOnBeforeSaveProc& proc) override { onBeforeSave_ = proc; }
    QString get_Created_By() override;
    TDateTime get_Create_Time() override;
    QString get_Edited_By() override;
    TDateTime get_Edit_Time() override;
    void BeginUpdate() override { ++updateCount_; }
    void EndUpdate() override;
    Variant GetFieldValues(const QString& names) override;
    void Assign(IUnknown* source, const QString& fields, const QString& excludedFields) override;
    void Assign(IUnknown* source, const QStringList& fields, const QStringList& excludedFields) override;
    void GetRec(IPtr<IDump>& rec, const QString& names) override;
    Variant ExtractValue(const QString& path) override;
    void Delete() override { Edit(ukDelete); }
    void Cancel() override { DoCancelUpdates(); }
    void Reset() override { DoReset(); }
    void Validate() override;
    void Save() override;
    IPtr<IfxEntityObject> GetObjItem(const QString& itemName, bool create) override;
    IPtr<IfxEntityItems> GetObjItems(const QString& itemsName, bool create) override;

    // Creation and loading (the work set calls these).
    void Init(TfxEntityWorkSet* workSet, IfxEntityInfo* info);
    void New() { Edit(ukInsert); }
    void Open(const Variant& key);
    void Wrap(TDataSet* dataSet, TUpdateKind uk);
    void Edit(TUpdateKind uk);
    bool RecChanged();

    // Field access.
    void GetFieldValue(const QString& name, Variant& value);
    int GetFieldInt(const QString& name);
    double GetFieldFloat(const QString& name);
    QString GetFieldStr(const QString& name);
    TDateTime GetFieldDate(const QString& name);
    bool GetFieldBool(const QString& name);
    void SetFieldValue(const QString& name, const Variant& value);
    void AssignFieldValue(const QString& name, const Variant& value);

    // Related objects and item lists.
    TfxEntityObject* GetRelObj(const QString& itemName, int flags);  // 1 may open, 2 may create
    TfxEntityObject* GetEntityItem(const QString& itemName, bool create);
    TfxEntityItems* GetEntityItems(const QString& itemsName, bool create);
    TObject* FindSubItem(const QString& kind, const QString& name) const;
    void RegSubItem(const QString& kind, const QString& name, TObject* obj);
    // Drops every cache entry that holds the object (it leaves the work set).
    void ForgetSubItem(TObject* obj);
    IPtr<IXItem> GetEntityItemInfo(const QString& itemName);

    // Saving.
    void DBNotify(int code);
    void SubscribeOnCommit();
    void DoRecUpdated();

    TfxEntityInfo* Info() const { return info_.get() ? static_cast<TfxEntityInfo*>(info_.get()) : nullptr; }
    int State() const { return state_; }
    bool HasState(int flag) const { return (state_ & flag) != 0; }
    bool Wrapped() const { return wrapped_; }
    bool IsDeleted() const { return uk_ == ukDelete; }
    IDump* OldRec() const { return oldRec_.get(); }
    TfxEntityItems* OwnerItems() const { return ownerItems_; }
    void SetOwnerItems(TfxEntityItems* items) { ownerItems_ = items; }
    const TBookmark& ItemsBookmark() const { return itemsBookmark_; }
    void SetItemsBookmark(const TBookmark& bookmark) { itemsBookmark_ = bookmark; }
    IDBGenCache* GenCache();
    // The object's current key under the description's key fields (Null when it has no data set).
    Variant CurrentKey();

    // Virtual operations, in slot order.
    virtual QString GetDisplayText();
    virtual void DoGenKey();
    virtual void DoNew() {}
    virtual void DoEdit(TUpdateKind uk) {}
    virtual void DoDelete() {}
    virtual void DoResolveUpdateOrder(TfxEntityObject* other, const QString& fieldName, int& order) {}
    virtual bool DoGetFieldValue(const QString& name, Variant& value);
    virtual void DoSetFieldValue(const QString& name, const Variant& newValue, const Variant& oldValue) {}
    virtual void DoPostUpdates() {}
    virtual void DoApplyUpdates();
    virtual void DoTotalize() {}
    virtual void DoMergeUpdates();
    virtual TfxEntityItems* CreateEntityItems(const QString& itemsName);  // the class of GetEntityItemsClass
    virtual void DoCancelUpdates();
    virtual void DoReset();

    // Posts pending edits of the data set.
    void PostDS();

protected:
    TDataSet* CreateDS() override;
    void InternalOpen();
    IDump* EditInfo();

private:
    void LeaveWorkSet();

    IPtr<IfxEntityInfo> info_;
    int state_ = 0;
    int updateCount_ = 0;
    TfxEntityItems* ownerItems_ = nullptr;  // not counted
    std::map<QString, TObject*> subItems_;  // "item." / "items." + upper-cased name
    IPtr<IDBGenCache> genCache_;
    TUpdateKind uk_ = ukInsert;
    bool wrapped_ = false;
    IPtr<IDump> editInfo_;
    IPtr<IDump> oldRec_;
    TBookmark itemsBookmark_;
    IPtr<IfxEntityWorkSet> wsHold_;
    TfxEntityObjectOnBeforeSaveProc onBeforeSave_;
    friend class TfxEntityWorkSet;
};

class TfxEntityUpdateSet;

class PKG_BUSINESS_EXPORT TfxEntityUpdateNode : public TObject {
public:
    TfxEntityUpdateNode(TfxEntityUpdateSet* set, TfxEntityObject* obj);
    ~TfxEntityUpdateNode() override;
    TfxEntityObject* Obj() const { return obj_; }
    std::vector<TfxEntityUpdateNode*>& Before() { return before_; }
    std::vector<TfxEntityUpdateNode*>& After() { return after_; }
    bool Visited = false;
    // This node's object must go before (1) or after (2, the default) the other's, as the other object decides.
    void Relate(TfxEntityUpdateNode* other, const QString& fieldName);

    // Adds the nodes of the related objects and items and relates them to this one.
    void Build();

private:
    TfxEntityUpdateSet* set_;
    TfxEntityObject* obj_;
    std::vector<TfxEntityUpdateNode*> before_;
    std::vector<TfxEntityUpdateNode*> after_;
};

class PKG_BUSINESS_EXPORT TfxEntityUpdateSet : public TObject {
public:
    explicit TfxEntityUpdateSet(TfxEntityWorkSet* workSet);
    ~TfxEntityUpdateSet() override;
    TfxEntityUpdateNode* AddObj(TfxEntityObject* obj);
    TfxEntityUpdateNode* FindNode(TfxEntityObject* obj) const;
    void DoArrangeList();
    void Save(IDataBase* db);
    const std::vector<TfxEntityUpdateNode*>& Nodes() const { return nodes_; }
    TfxEntityWorkSet* WorkSet() const { return ws_; }

private:
    friend class TfxEntityUpdateNode;
    TfxEntityWorkSet* ws_;
    std::vector<TfxEntityUpdateNode*> nodes_;  // owned
    std::map<TfxEntityObject*, TfxEntityUpdateNode*> byObj_;
};

class PKG_BUSINESS_EXPORT TfxEntityWorkSet : public Implements<TfxInterfacedObject, IfxEntityWorkSet> {
public:
    explicit TfxEntityWorkSet(IDataBase* db);
    ~TfxEntityWorkSet() override;

    IPtr<IDataBase> get_DB() override { return IPtr<IDataBase>(db_); }
    void New(const QString& entityName, IPtr<IfxEntityObject>& obj) override;
    void Open(const QString& entityName, const Variant& key, IPtr<IfxEntityObject>& obj) override;
    void Wrap(const QString& entityName, TDataSet* dataSet, TUpdateKind uk, IPtr<IfxEntityObject>& obj) override;
    bool Select(const QString& entityName, IDump* params) override;
    bool SelectItem(const QString& entityName, const QString& itemName, IDump* params) override;
    QString GetDisplayText(const QString& entityName, const Variant& key) override;
    bool Locate(const QString& entityName, const QString& fieldNames, const Variant& values, const GUID& iid,
                void** intf) override;
    bool InTransaction() override { return transList_ != nullptr; }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void LookupData(IfxDSPr* dsPr, IDump* changedValues) override;
    void LookupKey(IfxDSPr* dsPr, const QString& fieldName) override;

    IDataBase* DB() const { return db_; }
    TfxEntityObject* CreateObj(const QString& entityName, IDump* params);
    TfxEntityObject* NewObj(const QString& entityName, IDump* params);
    TfxEntityObject* OpenObj(const QString& entityName, const Variant& key);
    TfxEntityObject* OpenOrFind(const QString& entityName, const Variant& key);
    bool FindObj(const QString& entityName, const Variant& key, TfxEntityObject*& obj);
    void PutObj(TfxEntityObject* obj, const Variant& key);
    void RemoveObj(TfxEntityObject* obj);
    // Takes the object's current key out of its entity's index, leaving the transaction list as it is.
    void RemoveKey(TfxEntityObject* obj);
    void ReleaseObj(TfxEntityObject* obj);
    void RegInTransaction(TfxEntityObject* obj);
    void GetContainerItems(const QString& entityName, TfxEntityItems* items, std::vector<TfxEntityObject*>& list);
    bool DoSelect(IXItem* select, IDump* params);
    // The next key of the table's generator through the object's cache. A work set that makes many objects of one
    // table reserves the generator's values in growing blocks (up to 64) in the connection's pool, from which the
    // caches take them, instead of one round trip per object.
    qint64 NextKey(IDBGenCache* cache, const QString& tableName);

private:
    TfxKeyIndex* KeyIndex(const QString& entityName, bool create);

    IDataBase* db_;  // not counted
    std::map<QString, std::unique_ptr<TfxKeyIndex>> indexes_;
    std::unique_ptr<std::vector<TfxEntityObject*>> transList_;
    std::map<QString, int> keyBlocks_;  // upper-cased table name to the size of the next block
};

class PKG_BUSINESS_EXPORT TfxEntityCursor : public Implements<TfxEntityBase, IfxEntityCursor> {
public:
    using Implements::Implements;

    IPtr<IXItem> get_XData() override { return TfxEntityBase::get_XData(); }
    IPtr<IfxEntityWorkSet> get_WS() override { return TfxEntityBase::get_WS(); }
    TDataSet* get_DS() override { return TfxEntityBase::get_DS(); }
    bool get_Active() override { return TfxEntityBase::get_Active(); }

    int get_Count() override { return get_DS()->RecordCount(); }
    bool IsEmpty() override { return get_DS()->IsEmpty(); }
    bool BOF() override { return get_DS()->Bof(); }
    bool Eof() override { return get_DS()->Eof(); }
    void First() override { get_DS()->First(); }
    void Last() override { get_DS()->Last(); }
    void Next() override { get_DS()->Next(); }
    void Prior() override { get_DS()->Prior(); }
    bool Locate(const QString& fieldNames, const Variant& value, TLocateOptions options) override;
    bool Locate(const QString& fieldNames, const std::vector<Variant>& values, TLocateOptions options) override;
    void BeginUpdate() override { get_DS()->DisableControls(); }
    void EndUpdate() override { get_DS()->EnableControls(); }
};

// The item lists' and indexes' interfaces repeat the cursor's operations: they are answered here, once.
template <class Intf>
class TfxEntityCursorOf : public Implements<TfxEntityCursor, Intf> {
public:
    using Implements<TfxEntityCursor, Intf>::Implements;

    IPtr<IXItem> get_XData() override { return TfxEntityBase::get_XData(); }
    IPtr<IfxEntityWorkSet> get_WS() override { return TfxEntityBase::get_WS(); }
    TDataSet* get_DS() override { return TfxEntityBase::get_DS(); }
    bool get_Active() override { return TfxEntityBase::get_Active(); }
    int get_Count() override { return TfxEntityCursor::get_Count(); }
    bool IsEmpty() override { return TfxEntityCursor::IsEmpty(); }
    bool BOF() override { return TfxEntityCursor::BOF(); }
    bool Eof() override { return TfxEntityCursor::Eof(); }
    void First() override { TfxEntityCursor::First(); }
    void Last() override { TfxEntityCursor::Last(); }
    void Next() override { TfxEntityCursor::Next(); }
    void Prior() override { TfxEntityCursor::Prior(); }
    bool Locate(const QString& f, const Variant& v, TLocateOptions o) override { return TfxEntityCursor::Locate(f, v, o); }
    bool Locate(const QString& f, const std::vector<Variant>& v, TLocateOptions o) override
    {
        return TfxEntityCursor::Locate(f, v, o);
    }
    void BeginUpdate() override { TfxEntityCursor::BeginUpdate(); }
    void EndUpdate() override { TfxEntityCursor::EndUpdate(); }
};

class TfxEntityIndex;

class PKG_BUSINESS_EXPORT TfxEntityItems : public TfxEntityCursorOf<IfxEntityItems> {
public:
    // An empty list whose description is an element "items".
    explicit TfxEntityItems(IDataBase* db);
    // The owner's list of that name; registers itself in the owner.
    TfxEntityItems(TfxEntityObject* owner, const QString& itemsName);
    ~TfxEntityItems() override;

    QString get_DisplaySQL() override;
    void set_DisplaySQL(const QString& sql) override;
    QString get_IndexFieldNames() override;
    void set_IndexFieldNames(const QString& names) override;
    void GetItem(IPtr<IfxEntityObject>& obj) override;
    void Add(IPtr<IfxEntityObject>& obj) override;
    void Delete() override;
    void DeleteItems() override;
    void RefreshRec() override;
    void GetIndex(const QString& fieldNames, IPtr<IfxEntityIndex>& index) override;
    void SetCalcFieldsEvent(const TDataSetNotifyEvent& event) override;

    QString get_EntityName();
    IfxEntityInfo* get_EntityInfo();
    TfxEntityObject* Owner() const { return owner_; }
    TfxEntityObject* EditItem(TUpdateKind uk);

    // Calls from the entity objects.
    void NewRec(TfxEntityObject* obj);
    void EditRec(TfxEntityObject* obj);
    void OnPostRec(TfxEntityObject* obj);
    void OnRemoveRec(TfxEntityObject* obj);

    // Indexes attached to the rows (at most 6); each follows the rows as they change.
    void AttachIndex(TfxEntityIndex* index);
    void DetachIndex(TfxEntityIndex* index);
    static constexpr int MaxIndexes = 6;

protected:
    TDataSet* CreateDS() override;

private:
    void RowsChanged();
    TfxEntityObject* owner_ = nullptr;  // not counted
    IPtr<IfxEntityInfo> info_;
    std::vector<TfxEntityIndex*> indexes_;
    TDataSetNotifyEvent calcFields_;
};

class PKG_BUSINESS_EXPORT TfxEntityIndex : public TfxEntityCursorOf<IfxEntityIndex> {
public:
    TfxEntityIndex(TfxEntityItems* items, const QString& fieldNames);
    ~TfxEntityIndex() override;

    // Takes the list's rows again (the list calls it after each change of its rows).
    void Refill();
    void Detach() { items_ = nullptr; }

protected:
    TDataSet* CreateDS() override;

private:
    TfxEntityItems* items_;  // the list holds a reference for it through the work set
    IPtr<IfxEntityItems> itemsRef_;
    QString fieldNames_;
};
