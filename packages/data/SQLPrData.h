#pragma once
// A parsed SELECT kept as an XML item tree, on which the field-annotation layer works:
//   <sql>
//     <fields><field name= origin= tableAlias= source= extra=/>...</fields>
//     <tables><table name= alias= source= join_type= join_cond=/>...</tables>
//   </sql>
// Element indexes are 0-based; names are compared without case.
#include "SQLParser.h"
#include "SysClasses.h"
#include "XIntf.h"
#include "pkg_data_global.h"

struct PKG_DATA_EXPORT IfxSQLPrData : IUnknown {
    FX_INTERFACE(IUnknown, "{62B17709-11B0-4217-BA31-EDF8FD6D39AB}")
    virtual QString get_SQL() = 0;
    virtual IPtr<IXItem> get_XData() = 0;
    // A fresh empty model, with a copy of the item when one is given.
    virtual void SetXData(IXItem* item) = 0;
    // No fields/field element.
    virtual bool IsEmpty() = 0;
    // Stores the text and parses the select list, then the FROM list.
    virtual void set_SQL(const QString& text) = 0;

    virtual int get_TableCount() = 0;
    virtual IPtr<IXItem> GetTableItem(int index) = 0;
    virtual void GetTableItemInfo(IXItem* item, TSQLTableInfo& info) = 0;
    virtual void GetTableInfo(int index, TSQLTableInfo& info) = 0;
    // The first table whose alias (byAlias) or name equals the name; an empty name is the first table.
    virtual bool FindTable(const QString& name, bool byAlias, int& index, TSQLTableInfo& info) = 0;
    virtual bool FindTable(const QString& name, bool byAlias, TSQLTableInfo& info) = 0;
    virtual QString GetTableAlias(const QString& tableName, bool nameWhenNoAlias) = 0;
    virtual QString GetTableNameByAlias(const QString& alias) = 0;
    // The alias a table reference stands for: an alias itself, the alias of a table of that name, or the reference.
    virtual QString ResolveTableAlias(const QString& reference) = 0;
    virtual bool TableExists(const QString& reference) = 0;
    virtual bool IsNotJoined(IXItem* item) = 0;

    virtual int get_FieldCount() = 0;
    virtual IPtr<IXItem> GetFieldItem(int index) = 0;
    virtual IPtr<IXItem> get_Fields() = 0;
    virtual void GetFieldItemInfo(IXItem* item, TSQLFieldInfo& info) = 0;
    virtual void GetFieldInfo(int index, TSQLFieldInfo& info) = 0;
    // By result name.
    virtual bool FindField(const QString& name, TSQLFieldInfo& info) = 0;
    // By table alias and column.
    virtual bool FindField(const QString& tableAlias, const QString& origin, int& index, TSQLFieldInfo& info) = 0;
    virtual bool FindField(const QString& tableAlias, const QString& origin, TSQLFieldInfo& info) = 0;
    // Raises "Field with table alias "%s" and origin name "%s" not found" when there is no such field.
    virtual QString GetFieldName(const QString& tableAlias, const QString& origin) = 0;
    // The columns (useOrigin) or result names of every field of the table alias, joined with the separator.
    virtual QString GetFieldList(const QString& tableAlias, QChar separator, bool useOrigin) = 0;
    virtual bool HasAnnotations() = 0;
    // A field whose source begins with "." exists only in the data set.
    virtual bool HasPseudoFields() = 0;
};

class PKG_DATA_EXPORT TfxSQLPrDataIntf : public Implements<TInterfacedObject, IfxSQLPrData> {
public:
    TfxSQLPrDataIntf();
    ~TfxSQLPrDataIntf() override;

    QString get_SQL() override { return sql_; }
    IPtr<IXItem> get_XData() override { return root_; }
    void SetXData(IXItem* item) override;
    bool IsEmpty() override;
    void set_SQL(const QString& text) override;

    int get_TableCount() override;
    IPtr<IXItem> GetTableItem(int index) override;
    void GetTableItemInfo(IXItem* item, TSQLTableInfo& info) override;
    void GetTableInfo(int index, TSQLTableInfo& info) override;
    bool FindTable(const QString& name, bool byAlias, int& index, TSQLTableInfo& info) override;
    bool FindTable(const QString& name, bool byAlias, TSQLTableInfo& info) override;
    QString GetTableAlias(const QString& tableName, bool nameWhenNoAlias) override;
    QString GetTableNameByAlias(const QString& alias) override;
    QString ResolveTableAlias(const QString& reference) override;
    bool TableExists(const QString& reference) override;
    bool IsNotJoined(IXItem* item) override;

    int get_FieldCount() override;
    IPtr<IXItem> GetFieldItem(int index) override;
    IPtr<IXItem> get_Fields() override;
    void GetFieldItemInfo(IXItem* item, TSQLFieldInfo& info) override;
    void GetFieldInfo(int index, TSQLFieldInfo& info) override;
    bool FindField(const QString& name, TSQLFieldInfo& info) override;
    bool FindField(const QString& tableAlias, const QString& origin, int& index, TSQLFieldInfo& info) override;
    bool FindField(const QString& tableAlias, const QString& origin, TSQLFieldInfo& info) override;
    QString GetFieldName(const QString& tableAlias, const QString& origin) override;
    QString GetFieldList(const QString& tableAlias, QChar separator, bool useOrigin) override;
    bool HasAnnotations() override;
    bool HasPseudoFields() override;

private:
    // The elements of that name under the child of the root of that name.
    QList<IPtr<IXItem>> elements(const QString& listName, const QString& itemName);
    QString sql_;
    IPtr<IXItem> root_;
};

// A new parsed statement; the text is parsed when it is not empty.
PKG_DATA_EXPORT void GetSQLPrDataIntf(const QString& sql, IPtr<IfxSQLPrData>& data);
