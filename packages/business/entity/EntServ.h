#pragma once
// Services of the entity model: sharing one work set along a chain of handlers, and the older table-based entity
// classes (TfxEntity, TfxEntityList) that save each object in a transaction of their own.
#include "EntIntf.h"
#include "SysClasses.h"

class PKG_BUSINESS_EXPORT TfxEntityPr {
public:
    TfxEntityPr() = delete;
    // The work set kept in the parameters under "_ws_"; without one a new work set for the parameters' database
    // (IfxDataParams) or the session's main database, stored there for the next handler.
    static void GetWorkSetFromParams(IDump* params, IPtr<IfxEntityWorkSet>& workSet);
};

class TClientQuery;
struct IDBGenCache;

// One row of a table over a client query of its own, or over the current row of an external data set. Descendants
// set the SQL, table and key settings (or take them from the entity library's description) and override the hooks.
class PKG_BUSINESS_EXPORT TfxEntity : public Implements<TfxInterfacedObject, IfxEntity> {
public:
    TfxEntity(IDataBase* db, TDataSet* extDS, const QString& entityName);
    TfxEntity(IDataBase* db, const QString& entityName);
    TfxEntity(IDataBase* db, TDataSet* extDS);
    ~TfxEntity() override;

    // IfxEntity; Open, Close, Save and Delete are the virtual operations below.
    int get_ID() override;
    void InitDataSource(TDataSource* dataSource) override;

    TDataSet* get_DS();
    IDataBase* DB() const { return db_.get(); }
    TUpdateKind UK() const { return uk_; }
    // 1: a new row's ID from the generator at creation; 2: max(ID)+1 of the table at save; others: none.
    int KeySource = 1;

    Variant get_FieldValue(const QString& name);
    int GetFieldInt(const QString& name);
    double GetFieldFloat(const QString& name);
    QString GetFieldStr(const QString& name);
    TDateTime GetFieldDate(const QString& name);
    bool GetFieldBool(const QString& name);
    void set_FieldValue(const QString& name, const Variant& value);
    void SetKeyFieldValue(const QString& name, const Variant& value);

    // Settings kept in the description.
    QString get_Caption();
    void set_Caption(const QString& value);
    QString get_SQL();
    void set_SQL(const QString& value);
    QString get_UpdateFields();
    void set_UpdateFields(const QString& value);
    QString get_TableName();
    void set_TableName(const QString& value);
    QString get_KeyFields();
    void set_KeyFields(const QString& value);
    QString get_ObjCode();
    void set_ObjCode(const QString& value);

    // Virtual operations, in slot order.
    virtual TClientQuery* CreateDS();
    virtual void OnNewRecord(TDataSet* dataSet) {}
    virtual void OnCalcFields(TDataSet* dataSet) {}
    virtual void BeforeOpen(TDataSet* dataSet);
    virtual void BeforePost(TDataSet* dataSet) {}
    void Close() override;
    virtual void CheckBeforeSave() {}
    virtual void ApplyUpdates();
    virtual void CheckBeforeDelete() {}
    virtual void ApplyDelete();
    void Open(int id) override;
    virtual void Open(TUpdateKind uk);
    void Save() override;
    void Delete() override;

protected:
    IPtr<IDataBase> db_;
    IPtr<IDBGenCache> genCache_;
    IPtr<IXItem> description_;
    TUpdateKind uk_ = ukInsert;
    TClientQuery* ds_ = nullptr;  // owned
    TDataSet* extDS_ = nullptr;   // the caller's
    int id_ = -1;
    IPtr<IDump> oldRec_;

private:
    void init(const QString& entityName);
    QString setting(const QString& child) const;
    void setSetting(const QString& child, const QString& value);
    QString rdbAttr(const QString& elem, const QString& attr) const;
    void setRdbAttr(const QString& elem, const QString& attr, const QString& value);
};

// A set of rows over a data set of its own or the caller's, or mirroring an external data set's rows.
class PKG_BUSINESS_EXPORT TfxEntityList : public Implements<TfxInterfacedObject, IfxEntityList> {
public:
    TfxEntityList(IDataBase* db, TDataSet* dataSet, TDataSet* extDS);
    ~TfxEntityList() override;

    int get_Count() override;
    int get_Index() override;
    void set_Index(int index) override;
    int get_ID() override;
    void set_ID(int id) override;
    bool IsEmpty() override { return DS()->IsEmpty(); }
    void First() override { DS()->First(); }
    void Last() override { DS()->Last(); }
    void Next() override { DS()->Next(); }
    void Prior() override { DS()->Prior(); }
    bool BOF() override { return DS()->Bof(); }
    bool Eof() override { return DS()->Eof(); }
    bool FindBy_ID(int id) override;
    bool Locate(const QString& fieldNames, const Variant& values, TLocateOptions options) override;
    void Insert() override { DS()->Insert(); }
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Delete() override { DS()->Delete(); }
    void Clear() override;
    void LookupKey_ID() override;
    void LookupAll() override;
    void Save() override;
    void InitDataSource(TDataSource* dataSource) override;

    TDataSet* DS();
    Variant get_FieldValue(const QString& name);
    void set_FieldValue(const QString& name, const Variant& value);
    void SetKeyFieldValue(const QString& name, const Variant& value);
    void LookupKeyField(const QString& name);

    // Settings, set by descendants.
    QString SQLText;
    QString UpdateFields;
    QString KeyField = QStringLiteral("ID");
    QString TableName;
    QString IndexFieldNames;
    QString IDFieldName = QStringLiteral("ID");

    // Virtual operations, in slot order (the data set's events of the same names call the first ten).
    virtual void OnNewRecord(TDataSet*) {}
    virtual void BeforeOpen(TDataSet*) {}
    virtual void AfterOpen(TDataSet*) {}
    virtual void AfterScroll(TDataSet*) {}
    virtual void OnCalcFields(TDataSet*) {}
    virtual void BeforeEdit(TDataSet*) {}
    virtual void BeforeInsert(TDataSet*) {}
    virtual void BeforePost(TDataSet*) {}
    virtual void AfterPost(TDataSet*) {}
    virtual void BeforeDelete(TDataSet*) {}
    virtual TDataSet* CreateDS();
    virtual void CheckBeforeSave() {}
    virtual void ApplyUpdates();

protected:
    IPtr<IDataBase> db_;
    TDataSet* ds_ = nullptr;
    bool ownsDS_ = false;
    TDataSet* extDS_ = nullptr;
};
