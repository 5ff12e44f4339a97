#pragma once
// Shows any data set in a Qt item view: one row per record in the data set's current order, one column per visible
// field. The model follows the data set through a data link (scrolls, edits, filters, opening and closing reset or
// update it), reads rows without moving the cursor, and edits through the fields (text conversion, validation and
// events all apply).
#include "DB.h"

#include <QAbstractTableModel>
#include <memory>

class DATASET_EXPORT TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TField* FieldOfColumn(int column) const;
    int ColumnOfField(const TField* field) const;
    // The message of the last edit the data set refused (setData answers false then).
    QString LastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorting orders an in-memory data set by the column's field (an index on it); other data sets ignore it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // A client data set that fetches in packets gives the view its next packet when the view scrolls to the end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The current record of the data set as a model row (-1 when there is none).
    int CurrentRow() const;

signals:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void Reset();
    void RowsChanged();  // the same layout, maybe more rows
    void RecordChanged(TField* field);
    std::unique_ptr<Link> link_;
    std::vector<TField*> columns_;
    int rows_ = 0;
    QString lastError_;
    bool destroying_ = false;
};
