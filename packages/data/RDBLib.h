#pragma once
// The relational description library: database objects (a table, its key, its attributes and links) described in
// the "*.rdb.xml" catalogues. It expands the relation macros of hand-written SELECTs ({rdb#GOODS}, {rdb#GOODS.*},
// {rdb#GOODS.fields}, {rdb#GOODS.#alias}), gives the select builder the flattened list of links, and keeps one lookup
// data set per object. One process-wide library, loaded on first use.
#include "DBIntf.h"
#include "SysClasses.h"
#include "XIntf.h"

#include <memory>
#include <vector>

class TDataSource;
class TfxRDBLink;
struct IfxRDBObj;

struct PKG_DATA_EXPORT IfxRDBDataModule : IUnknown {
    FX_INTERFACE(IUnknown, "{34B2E3EC-8070-44C5-9600-7DA98516B0E2}")
    // The lookup data set of an object (the name may carry "rdb#"), made and filled on first use.
    virtual void GetDataSet(const QString& name, IPtr<IDataSet>& ds) = 0;
    virtual void get_DataModule(IPtr<IDataModule>& module) = 0;
    virtual void GetDataSet2(const QString& name, IPtr<IDataSet>& ds) = 0;  // the same operation
    // Reopens the lookup data sets of a ";"-separated list of object names that have been made.
    virtual void Refresh(const QString& names) = 0;
};

struct PKG_DATA_EXPORT IfxRDBObj : IUnknown {
    FX_INTERFACE(IUnknown, "{D53876FB-C191-400E-9F06-6D7E90310507}")
    virtual void get_Item(IPtr<IXItem>& item) = 0;
    virtual void get_Name(QString& name) = 0;
    virtual void get_TableName(QString& name) = 0;
    virtual void get_KeyField(QString& name) = 0;
    virtual int get_AttrCount() = 0;
    virtual void get_Attr(int index, IPtr<IXItem>& item) = 0;
    // The links that start at this object, and those that point to it.
    virtual const std::vector<TfxRDBLink*>& get_Links() = 0;
    virtual const std::vector<TfxRDBLink*>& get_RefLinks() = 0;
    virtual bool FindAttr(const QString& name, IPtr<IXItem>& item) = 0;
    // The select list of the object's attributes, one column a line.
    virtual void GetFieldsSQL(const QString& alias, bool withLookups, QString& sql) = 0;
};

struct PKG_DATA_EXPORT IfxRDBLib : IUnknown {
    FX_INTERFACE(IUnknown, "{D4ECFAD6-9765-4B65-BB77-163C5A51534E}")
    virtual void get_Index(IPtr<IXItemIndex>& index) = 0;
    virtual void get_Links(IPtr<IXItemList>& links) = 0;
    virtual const std::vector<std::unique_ptr<TfxRDBLink>>& get_LinkObjs() = 0;
    virtual void get_DataModule(IPtr<IfxRDBDataModule>& module) = 0;
    virtual bool GetObj(const QString& name, IPtr<IfxRDBObj>& obj, bool mustExist) = 0;
    // Expands the relation macros of the data set's SQL; true when anything was replaced.
    virtual bool ExpandMacros(TDataSet* component) = 0;
    virtual void BeforeOpen(TDataSet* dataSet) = 0;
};

// One "object/attributes/attribute/link" of the catalogue: from the object holding the attribute to the object "to".
class PKG_DATA_EXPORT TfxRDBLink {
public:
    TfxRDBLink(IfxRDBLib* lib, IXItem* item, const QString& objName);

    IPtr<IXItem> Item;
    QString ObjName;
    QString RefObjName;
    QString Key;

    void SetObj(IfxRDBObj* obj) { obj_ = obj; }
    void SetRefObj(IfxRDBObj* obj) { refObj_ = obj; }
    // Looked up (must exist) on first use.
    IPtr<IfxRDBObj> get_Obj();
    IPtr<IfxRDBObj> get_RefObj();

private:
    IfxRDBLib* lib_;
    IfxRDBObj* obj_ = nullptr;     // objects live as long as the library
    IfxRDBObj* refObj_ = nullptr;
};

PKG_DATA_EXPORT void RDBLib(IPtr<IfxRDBLib>& lib);
PKG_DATA_EXPORT IPtr<IfxRDBLib> RDBLib();
// Drops the process-wide library, so that the next call loads the catalogues again.
PKG_DATA_EXPORT void RDBLib_Reset();
// A library over the "object" elements of a document list; the process-wide one reads "*.rdb.xml".
PKG_DATA_EXPORT IPtr<IfxRDBLib> CreateRDBLib(IXItemList* objects);

// True and the rest of the text when it begins with "rdb#" (in any case); otherwise false and the text unchanged.
PKG_DATA_EXPORT bool ExtractRDBName(const QString& text, QString& name);
PKG_DATA_EXPORT QString ExtractRDBName(const QString& text);

// Expands the relation macros of a statement; true when anything was replaced.
PKG_DATA_EXPORT bool RDB_ExpandSQL(IfxRDBLib* lib, QString& sql);

// The first data source owned by the data set, or a new one owned by it and pointing to it.
PKG_DATA_EXPORT TDataSource* GetTDataSource(TDataSet* dataSet);
PKG_DATA_EXPORT TDataSource* GetTDataSource(IDataSource* source);
