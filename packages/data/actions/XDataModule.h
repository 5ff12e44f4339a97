#pragma once
// Data modules described in XML: a module element with parameters and data sources (SQL queries or scripts), some
// of them details of others. The client program implements the module and its data sources; the routines here read
// the parameters, create each data source through the factory the database offers, and link details to masters.
//   <module>
//     <params><param name="DATE1" type="Date">...</param></params>
//     <datasource name="HEAD"><sql>...</sql></datasource>
//     <datasource name="LINES" master="HEAD" master_fields="DOC_ID" master_delay="0"><sql>...</sql></datasource>
//   </module>
#include "DBIntf.h"
#include "SysClasses.h"
#include "XIntf.h"
#include "pkg_data_global.h"

struct IXDataSource;

// Makes the data source an element describes; the database offers it by its identity.
struct PKG_DATA_EXPORT IXDSFactory : IUnknown {
    FX_INTERFACE(IUnknown, "{B0E1F56D-F22F-4725-82B2-8AE48B5CD89A}")
    virtual IPtr<IDataSource> CreateDataSource(IXItem* element) = 0;
};

struct PKG_DATA_EXPORT IXParamItem : IfxVarItem {
    FX_INTERFACE(IfxVarItem, "{672E9FAF-8339-4ADA-A8A5-90406C46702A}")
    virtual IPtr<IXItem> get_XItem() = 0;
    virtual TFieldType get_DataType() = 0;
};

struct PKG_DATA_EXPORT IXParamList : IfxVarList {
    FX_INTERFACE(IfxVarList, "{C70A8B8C-70F7-4EC3-8E3F-FDDF329F478E}")
};

struct PKG_DATA_EXPORT IXDataModule : IDataModule {
    FX_INTERFACE(IDataModule, "{DA47BB3A-727E-40C6-B66A-618B7AAA4643}")
    virtual IPtr<IXItem> get_XItem() = 0;
};

// A data source of an XML module. The parameter bag and the master link are asked of it here (the plain data source
// interface of this layer carries no operations).
struct PKG_DATA_EXPORT IXDataSource : IDataSource {
    FX_INTERFACE(IDataSource, "{91E6474C-A3B2-4B60-A1C9-DB57F013DA86}")
    virtual IPtr<IXItem> get_XItem() = 0;
    // The data source's parameters; none for a source that has no parameters.
    virtual IPtr<IDump> get_Params() = 0;
    // Follows the master by its fields, refreshing delay milliseconds after the master moves.
    virtual void SetMaster(IDataSource* master, const QString& masterFields, int delay) = 0;
};

// A named variable that keeps its XML element.
class PKG_DATA_EXPORT TXParamItem : public Implements<TfxVarItem, IXParamItem> {
public:
    TXParamItem(const QString& name, IXItem* element) : Implements(name), element_(element) {}
    QString get_Name() override { return TfxVarItem::get_Name(); }
    Variant get_Value() override { return TfxVarItem::get_Value(); }
    void set_Value(const Variant& value) override { TfxVarItem::set_Value(value); }
    IPtr<IXItem> get_XItem() override { return element_; }
    TFieldType get_DataType() override;

private:
    IPtr<IXItem> element_;
};

// The parameters of an XML module.
class PKG_DATA_EXPORT TXParamList : public Implements<TfxVarList, IXParamList> {
public:
    QString get_Name(int index) override { return TfxVarList::get_Name(index); }
    int get_Count() override { return TfxVarList::get_Count(); }
    TArrayOfVariant get_Values() override { return TfxVarList::get_Values(); }
    Variant get_Value(int index) override { return TfxVarList::get_Value(index); }
    void set_Value(int index, const Variant& value) override { TfxVarList::set_Value(index, value); }
    Variant get_ByName(const QString& name) override { return TfxVarList::get_ByName(name); }
    void set_ByName(const QString& name, const Variant& value) override { TfxVarList::set_ByName(name, value); }
    int IndexOf(const QString& name) override { return TfxVarList::IndexOf(name); }
    bool IsEmpty() override { return TfxVarList::IsEmpty(); }
    void Delete(int index) override { TfxVarList::Delete(index); }
    IPtr<IfxVarItem> get_Item(int index) override { return TfxVarList::get_Item(index); }
    int Add(IfxVarItem* item) override { return TfxVarList::Add(item); }
    int Remove(IfxVarItem* item) override { return TfxVarList::Remove(item); }
};

// "type", or "sql" / "fs" by the element's children when it has none.
PKG_DATA_EXPORT QString GetDSItemType(IXItem* element);
PKG_DATA_EXPORT void LoadXParams(IfxVarList* list, IXItem* moduleElement);
PKG_DATA_EXPORT void GetXDataSourceIntf(IDataBase* db, IXItem* element, IPtr<IDataSource>& source);
PKG_DATA_EXPORT void LoadXDataSources(IDataBase* db, IDataModule* module, IXItem* moduleElement);
PKG_DATA_EXPORT void LoadXDataLinks(IDataModule* module);
PKG_DATA_EXPORT void LoadXDataModule(IDataModule* module, IXItem* moduleElement);
PKG_DATA_EXPORT void DM_Assign(IDataModule* dest, IDataModule* source);
PKG_DATA_EXPORT void DM_SetParams(IDataModule* module);
