#pragma once
// The order of a data set as the sort dialog sees it: read from the data set (the ORDER BY of its SQL, or the index of
// a client data set), shown as field names, display labels or column positions, and applied either as column
// positions in the SQL text (then reopened) or as a new index of the client data set.
#include "DB.h"
#include "pkg_data_global.h"

#include <QObject>
#include <QPointer>

// (DS, var AOrder): replaces the default reading of the order.
FX_EVENT(TOnGetDataOrderEvent, TDataSet*, QString&)

enum TSortConvertType { ctSql, ctName, ctLabel };

class PKG_DATA_EXPORT TSortSQL : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString Order READ Order WRITE SetOrder)
    Q_PROPERTY(bool UpdateSQL MEMBER UpdateSQL)
    Q_PROPERTY(bool ReopenSQL MEMBER ReopenSQL)
    Q_PROPERTY(TNotifyEvent OnReorder MEMBER OnReorder)
    Q_PROPERTY(TOnGetDataOrderEvent OnGetDataOrder MEMBER OnGetDataOrder)
public:
    explicit TSortSQL(QObject* AOwner = nullptr);
    ~TSortSQL() override;

    TDataSet* DataSet() const { return dataSet_; }
    // Another data set starts with no order.
    void SetDataSet(TDataSet* value);
    // Field names; writing takes the ORDER BY body of a whole statement, or the text itself.
    QString Order() const { return OrderFld(); }
    void SetOrder(const QString& value);
    QString OrderFld() const;
    QString OrderSQL() const;
    QString OrderLab() const;
    // The order as it was last written (before any conversion).
    QString RawOrder() const { return order_; }
    // Sets the order and applies it.
    void Sort(const QString& value);
    bool UpdateSQL = false;
    bool ReopenSQL = false;
    TNotifyEvent OnReorder;
    TOnGetDataOrderEvent OnGetDataOrder;

    virtual void UpdateOrder();
    virtual void UpdateQuerySQL();
    virtual void Reorder();
    void DefGetDataOrder(TDataSet* dataSet, QString& order);
    void DefReorder();
    // Keeps only the items that name a field of the data set.
    void VerifyOrder();
    // The sort dialog of the common dialogs library; true when the user confirmed it.
    bool Execute();

private:
    QPointer<TDataSet> dataSet_;
    QString order_;
};

// The ORDER BY body of a statement, or the text itself when it has none.
PKG_DATA_EXPORT QString DelOrder(const QString& text);
// Trims the item and takes a trailing " DESC" (any case) off it; true when there was one.
PKG_DATA_EXPORT bool DelDesc(QString& item);
// The field an order item names: an item of digits names the field by its number, any other by its name.
PKG_DATA_EXPORT bool FindOrderField(const QString& item, const TDataSet* dataSet, TField*& field, bool& descending);
PKG_DATA_EXPORT QString ConvertOrderStr(const QString& order, const TDataSet* dataSet, TSortConvertType convertType);
PKG_DATA_EXPORT bool ClientGetDataOrder(TDataSet* dataSet, QString& order);
PKG_DATA_EXPORT bool ClientSetDataOrder(TDataSet* dataSet, const QString& order);
