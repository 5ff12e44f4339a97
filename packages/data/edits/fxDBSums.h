#pragma once
// The summator keeps running totals of numeric fields of a source data set in a second data set (one total row, or
// one row per group): it sums everything when it opens, then follows the source's edits, posts and deletes, so that
// a form shows the totals of a grid being edited without reading anything again.
#include "DB.h"
#include "pkg_data_global.h"

#include <QPointer>

class TfxDBSummator;

class PKG_DATA_EXPORT TfxDBSummaryItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(QString ResultFieldName MEMBER ResultFieldName)
public:
    explicit TfxDBSummaryItem(TCollection* collection) : TCollectionItem(collection) {}
    bool Active = true;
    QString FieldName;
    QString ResultFieldName;
    QString DisplayName() const;
    // The result field's name: ResultFieldName, else FieldName.
    QString CurrentResultName() const { return ResultFieldName.isEmpty() ? FieldName : ResultFieldName; }

private:
    friend class TfxDBSummator;
    TField* field_ = nullptr;
    TField* resultField_ = nullptr;
    Variant new_, old_;
};

class PKG_DATA_EXPORT TfxDBSummaryItems : public TCollection {
    Q_OBJECT
public:
    explicit TfxDBSummaryItems(TfxDBSummator* owner);
    TfxDBSummaryItem* Items(int index) const { return static_cast<TfxDBSummaryItem*>(TCollection::Items(index)); }
    TfxDBSummaryItem* Add() { return static_cast<TfxDBSummaryItem*>(TCollection::Add()); }
};

class PKG_DATA_EXPORT TfxDBSummator : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TfxDBSummaryItems* Items READ Items)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TDataSet* ResultDataSet READ ResultDataSet WRITE SetResultDataSet)
    Q_PROPERTY(QString GroupBy MEMBER GroupBy)
    Q_PROPERTY(QString ResultKeyFields MEMBER ResultKeyFields)
    Q_PROPERTY(bool ClearZeroValues MEMBER ClearZeroValues)
public:
    explicit TfxDBSummator(QObject* AOwner = nullptr);
    ~TfxDBSummator() override;
    void Loaded() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool IsOpen() const { return open_; }
    void Recalc(bool force);
    void Totalize();
    TfxDBSummaryItems* Items() const { return items_; }
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value);
    TDataSet* ResultDataSet() const { return resultDataSet_; }
    void SetResultDataSet(TDataSet* value) { resultDataSet_ = value; }
    TfxDBSummaryItem* FindByResultFieldName(const QString& name, bool raise) const;

    QString GroupBy;
    QString ResultKeyFields;
    bool ClearZeroValues = false;

private:
    void DoOpen();
    void DoClose();
    void HookOpenEvents(bool on);
    void HookEditEvents(bool on);
    QString KeyNames() const;
    void SaveGroup();
    void SaveNew();
    void SaveOld(bool nulls);
    void Sum(double newFactor, double oldFactor);
    void SumAll();
    void ClearResult();

    TfxDBSummaryItems* items_;
    QPointer<TDataSet> dataSet_;
    QPointer<TDataSet> resultDataSet_;
    bool active_ = false;
    bool open_ = false;
    bool totalizing_ = false;
    bool createdFields_ = false;
    bool resultWasEmpty_ = false;
    bool openHooked_ = false;
    bool editHooked_ = false;
    bool inEvent_ = false;
    Variant group_;
    TDataSetNotifyEvent prevAfterOpen_, prevAfterClose_, prevAfterEdit_, prevBeforePost_, prevAfterPost_,
        prevBeforeDelete_, prevAfterDelete_;
};
