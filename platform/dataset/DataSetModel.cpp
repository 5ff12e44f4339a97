#include "DataSetModel.h"
#include "DBClient.h"

class TDataSetModel::Link : public TDataLink {
public:
    explicit Link(TDataSetModel* model) : model_(model) {}

protected:
    void ActiveChanged() override { model_->Reset(); }
    void LayoutChanged() override { model_->Reset(); }
    void DataSetChanged() override
    {
        model_->RowsChanged();
        emit model_->currentRowChanged(model_->CurrentRow());
    }
    void DataSetScrolled(int) override { DataSetChanged(); }
    void RecordChanged(TField* field) override { model_->RecordChanged(field); }

private:
    TDataSetModel* model_;
};

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent), link_(std::make_unique<Link>(this)) {}

TDataSetModel::~TDataSetModel()
{
    destroying_ = true;  // leaving the data source must not make a dying model signal its views
    link_.reset();
}

TDataSource* TDataSetModel::DataSource() const { return link_->DataSource(); }

void TDataSetModel::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    Reset();
}

void TDataSetModel::Reset()
{
    if (destroying_)
        return;
    beginResetModel();
    columns_.clear();
    rows_ = 0;
    TDataSet* ds = link_->DataSet();
    if (ds && ds->Active()) {
        for (TField* f : ds->Fields())
            if (f->Visible)
                columns_.push_back(f);
        rows_ = ds->RecordCount();
        if (ds->State() == dsInsert)
            ++rows_;  // the record being inserted has a row of its own until it is posted or cancelled
    }
    endResetModel();
}

void TDataSetModel::RowsChanged()
{
    if (destroying_)
        return;
    TDataSet* ds = link_->DataSet();
    const int rows = ds && ds->Active() ? ds->RecordCount() : 0;
    if ((ds && ds->State() == dsInsert) || rows < rows_ || (rows_ > 0 && rows > rows_ && ds->State() != dsBrowse)) {
        Reset();
        return;
    }
    if (rows > rows_) {
        // Rows fetched at the end (a packet, or the rows a scroll to the end brought): the view keeps its place.
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    auto* cds = dynamic_cast<TClientDataSet*>(link_->DataSet());
    return !parent.isValid() && cds && cds->Active() && !cds->IsFetchComplete();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    auto* cds = dynamic_cast<TClientDataSet*>(link_->DataSet());
    if (parent.isValid() || !cds || !cds->Active() || cds->State() != dsBrowse)
        return;
    try {
        cds->GetNextPacket();
    } catch (const Exception& e) {
        lastError_ = e.Message();
    }
    RowsChanged();
}

void TDataSetModel::RecordChanged(TField* field)
{
    const int row = CurrentRow();
    if (row < 0 || row >= rows_)
        return;
    const int col = field ? ColumnOfField(field) : -1;
    if (col >= 0)
        emit dataChanged(index(row, col), index(row, col));
    else if (!columns_.empty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

TField* TDataSetModel::FieldOfColumn(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : nullptr;
}

int TDataSetModel::ColumnOfField(const TField* field) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == field)
            return int(i);
    return -1;
}

int TDataSetModel::CurrentRow() const
{
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return -1;
    return ds->RecNo() - 1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TField* field = FieldOfColumn(index.column());
    TDataSet* ds = link_->DataSet();
    if (!field || !ds || !ds->Active())
        return QVariant();
    if (role == Qt::TextAlignmentRole) {
        switch (field->Alignment) {
        case taRightJustify: return int(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return QVariant();
    QVariant result;
    auto read = [&] {
        if (role == Qt::DisplayRole)
            result = field->DisplayText();
        else if (role == Qt::EditRole)
            result = field->Text();
        else
            result = field->Value().ToQVariant();
    };
    try {
        // While a record is inserted it has a row of its own and the rows after it move down by one.
        const int insertRow = ds->State() == dsInsert ? ds->RecNo() - 1 : -1;
        if (index.row() == insertRow)
            read();
        else
            ds->ReadRow(insertRow >= 0 && index.row() > insertRow ? index.row() - 1 : index.row(), read);
    } catch (const Exception&) {
        return QVariant();  // a handler failing while painting must not take the view down
    }
    return result;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TField* field = FieldOfColumn(index.column());
    TDataSet* ds = link_->DataSet();
    if (role != Qt::EditRole || !field || !ds || !ds->Active())
        return false;
    lastError_.clear();
    try {
        if (ds->RecNo() - 1 != index.row()) {
            ds->CheckBrowseMode();
            ds->SetRecNo(index.row() + 1);
        }
        ds->Edit();
        if (value.isNull())
            field->Clear();
        else
            field->SetText(value.toString());
        ds->Post();
    } catch (const Exception& e) {
        // A refused value or post leaves the data set where it was (the edit, if any, is kept for correction).
        lastError_ = e.Message();
        return false;
    }
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (TField* f = FieldOfColumn(section))
            return f->DisplayLabel();
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (TField* field = FieldOfColumn(index.column()))
        if (field->CanModify())
            f |= Qt::ItemIsEditable;
    return f;
}

void TDataSetModel::sort(int column, Qt::SortOrder order)
{
    TField* field = FieldOfColumn(column);
    auto* mem = dynamic_cast<TCustomMemDataSet*>(link_->DataSet());
    if (!field || !mem || field->FieldNo() <= 0)
        return;
    try {
        mem->SetIndexFieldNames(field->FieldName + (order == Qt::DescendingOrder ? QStringLiteral(":D") : QString()));
    } catch (const Exception& e) {
        lastError_ = e.Message();
    }
}
