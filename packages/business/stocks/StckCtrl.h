#pragma once
// List views filled from an SQL query (one item per row, keyed by a column), and the warehouse picker over it: stock
// groups and warehouses with their pictures, a double click opening a group and leaving it again.
#include "DBGrids.h"
#include "DBIntf.h"
#include "ListView.h"
#include "SysIntf.h"
#include "pkg_business_global.h"

#include <functional>

// csDefault, csCustomized: the same states as a grid's columns.
using TDBListViewColumnsState = TDBGridColumnsState;
FX_ENUM(TChecksStyle, chDefault, chStateImages)

class PKG_BUSINESS_EXPORT TDBListItem : public TListItem {
public:
    Variant Key;
    void Assign(const TDBListItem* source);
};

class TCustomDBListView;
using TDBListLoadItemEvent = std::function<void(QObject* sender, IQuery* dataSet, TDBListItem* item)>;

class PKG_BUSINESS_EXPORT TCustomDBListView : public TListView {
    Q_OBJECT
public:
    explicit TCustomDBListView(QObject* owner = nullptr);

    bool Active() const { return active_; }
    void SetActive(bool value);
    QString DataBaseName() const { return dataBaseName_; }
    void SetDataBaseName(const QString& value);
    QString SQL() const { return sql_; }
    void SetSQL(const QString& value);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& value);
    QString ListField() const { return listField_; }
    void SetListField(const QString& value);
    QString NullValueText() const { return nullValueText_; }
    void SetNullValueText(const QString& value);
    TDBListViewColumnsState ColumnsState = csDefault;
    TDBListLoadItemEvent OnLoadItem;

    void Rebuild();
    // An empty key clears the focus; a key not in the list raises.
    void SetKeyValue(const Variant& key);
    Variant GetKeyValue() const;
    int FindKeyValueIndex(const Variant& key) const;
    TDBListItem* FindKeyValueItem(const Variant& key) const;
    void MoveFocused(int index);
    void RebuildColumns(const QStringList& fields);
    TDBListItem* DBItem(int index) const;

protected:
    virtual void DoInitSQL(QString& sql, IDump* params);
    virtual void LoadItem(IQuery* dataSet);
    virtual void DoLoadItem(IQuery* dataSet, TDBListItem* item);

private:
    bool active_ = false;
    QString dataBaseName_;
    QString sql_;
    QString keyField_ = QStringLiteral("ID");
    QString listField_;
    QString nullValueText_;
};

class PKG_BUSINESS_EXPORT TStocksListView : public TCustomDBListView {
    Q_OBJECT
public:
    explicit TStocksListView(QObject* owner = nullptr);

    int Root_ID() const { return rootID_; }
    void SetRoot_ID(int value);
    bool AccBrowseFilter() const { return accBrowseFilter_; }
    void SetAccBrowseFilter(bool value);
    // With check boxes: whether the item with key 0 is checked; otherwise whether the focused key is 0.
    bool AllStocks() const;

protected:
    void DoInitSQL(QString& sql, IDump* params) override;
    void DoLoadItem(IQuery* dataSet, TDBListItem* item) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rootID_ = -1;
    bool accBrowseFilter_ = false;
};

// The pictures of the warehouse picker: 0 a warehouse, 1 a group, 2 the opened group.
PKG_BUSINESS_EXPORT QIcon StockIcon(int index);
