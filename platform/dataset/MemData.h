#pragma once
// The in-memory data set that client data sets and memory tables share: rows held in typed columns, an order from
// index definitions or IndexFieldNames ("GOOD_ID;SERIES_ID", "NAME:D" for descending), filter expressions, ranges,
// master/detail by index fields, Locate/Lookup that use the active index, maintained aggregates, and a change log
// with save points.
#include "DB.h"

#include <memory>

namespace memstore {
class Store;
}
namespace memdata {
struct KeyVal;
struct CachePart;
}  // namespace memdata
namespace memexpr {
class Expr;
}

enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8, ixExpression = 16,
                    ixNonMaintained = 32 };
using TIndexOptions = int;

class DATASET_EXPORT TIndexDef {
public:
    QString Name;
    QString Fields;         // "GOOD_ID;SERIES_ID"
    QString DescFields;     // fields sorted descending
    QString CaseInsFields;  // text fields compared without case
    TIndexOptions Options = 0;
    QString DisplayName() const { return Name; }
};

class DATASET_EXPORT TIndexDefs {
public:
    int Count() const { return int(items_.size()); }
    TIndexDef& operator[](int index);
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options = 0);
    int IndexOf(const QString& name) const;
    TIndexDef* Find(const QString& name);  // "Index 'X' not found"
    void Delete(int index);
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TIndexDef> items_;
};

class TCustomMemDataSet;

// One maintained aggregate: an expression over all rows in view ("SUM(PRICE_I * QUANT)", "COUNT(*)",
// "SUM(A) / COUNT(*)"), kept current as rows are posted and deleted.
class DATASET_EXPORT TAggregate {
public:
    explicit TAggregate(TCustomMemDataSet* owner);
    ~TAggregate();
    QString AggregateName;
    QString Expression() const { return expression_; }
    void SetExpression(const QString& text);
    bool Active = true;
    bool InUse() const;
    Variant Value();  // Null while the data set is closed

private:
    friend class TCustomMemDataSet;
    TCustomMemDataSet* owner_;
    QString expression_;
    std::unique_ptr<memexpr::Expr> expr_;
    bool compiled_ = false;
};

class DATASET_EXPORT TAggregates {
public:
    explicit TAggregates(TCustomMemDataSet* owner) : owner_(owner) {}
    int Count() const { return int(items_.size()); }
    TAggregate& operator[](int index);
    TAggregate& Add(const QString& expression, const QString& name = QString());
    TAggregate* Find(const QString& name);
    void Clear() { items_.clear(); }

private:
    TCustomMemDataSet* owner_;
    std::vector<std::unique_ptr<TAggregate>> items_;
};

class DATASET_EXPORT TCustomMemDataSet : public TDataSet {
public:
    TCustomMemDataSet();
    ~TCustomMemDataSet() override;

    // Opens an empty data set from FieldDefs (or, when there are none, from the data fields already made).
    void CreateDataSet();
    // Removes every row; the change log goes too.
    void EmptyDataSet();

    // Order
    TIndexDefs IndexDefs;
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);
    int IndexFieldCount() const { return int(indexFields_.size()); }
    TField* IndexFields(int index) const;

    // Keys and ranges on the active index
    void SetKey();
    bool GotoKey();
    bool FindKey(const std::vector<Variant>& keyValues);
    void SetRangeStart();
    void SetRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
    bool RangeActive() const { return rangeActive_; }

    // Master/detail: the detail shows the rows whose first index fields (or, without an index, the fields named like
    // the master's) equal the master's MasterFields.
    TDataSource* MasterSource() const { return masterLink_->DataSource(); }
    void SetMasterSource(TDataSource* source);
    QString MasterFields() const { return masterLink_->FieldNames(); }
    void SetMasterFields(const QString& names);

    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options = 0) override;
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields) override;

    // Aggregates
    TAggregates& Aggregates() { return aggregates_; }
    bool AggregatesActive() const { return aggregatesActive_; }
    void SetAggregatesActive(bool value);

    // Change log
    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool value);
    int ChangeCount() const;
    int SavePoint() const;
    void SetSavePoint(int value);  // undoes every change made after that point
    bool UndoLastChange(bool followChange);
    void CancelUpdates();
    void MergeChangeLog();
    bool RevertRecord();
    TUpdateStatus UpdateStatus() const;

    bool ReadRow(int row, const std::function<void()>& reader) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;

    // Compiled-filter hook for descendants and tests: number of stored rows (live, not deleted).
    int StoredRowCount() const;

protected:
    struct Buf;
    TRecordBuffer AllocRecordBuffer() override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override {}
    void InternalFirst() override;
    void InternalLast() override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override;
    bool GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const override;
    void SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value) override;
    bool GetStateFieldValue(TDataSetState state, const TField* field, Variant& value) const override;
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void InternalSetRecNo(int value) override;
    bool HandlesFilter() const override { return true; }
    void FilterChanged() override;
    TDataSource* GetDataSource() const override { return masterLink_->DataSource(); }
    void CreateFields() override;
    void OpenCursor() override;

    // Row sources for descendants: called while opening (after the columns exist) and when more rows are wanted.
    virtual void OpenData() {}
    virtual bool FetchMore() { return false; }  // true when rows were added
    virtual bool FetchComplete() const { return true; }
    void FetchAllRows();
    // Adds a loaded row (no change-log mark) from values in field-definition order.
    uint32_t AddLoadedRow(const std::vector<Variant>& values);
    // Loaded rows join the view (in natural order) without a full rebuild.
    void RowsLoaded(uint32_t firstNewRowCount);

    bool Created() const { return created_; }
    // Drops every row (the structure stays) before a row source loads them again.
    void ReplaceRows();
    memstore::Store& Store() { return *store_; }
    const memstore::Store& Store() const { return *store_; }
    void RebuildView(bool keepPosition = true);
    // Puts the data set into key entry for a range bound, starting from an empty key.
    void EditRangeKey(std::vector<Variant>& key);
    uint32_t CurrentRow() const;

    // Delta support (descendants build and read deltas)
    struct LogEntry {
        TUpdateKind kind;
        uint32_t row;
        uint32_t image;  // before-image row for modify and delete; ~0u for insert
    };
    std::vector<LogEntry> log_;
    // Per-row status of a delta data set: update status, the before-image row of a modified row, changed columns.
    struct DeltaInfo {
        TUpdateStatus status = usUnmodified;
        uint32_t original = ~0u;
        std::vector<bool> changed;
    };
    std::vector<DeltaInfo> deltaInfo_;  // indexed by row; empty for an ordinary data set
    bool isDelta_ = false;
    void UndoEntry(const LogEntry& e);
    void ReleaseEntry(const LogEntry& e);  // the entry is merged: its before-image goes
    bool ColumnChanged(uint32_t row, uint32_t image, int col) const;

private:
    void changeIndex(const QString& fieldNames, const QString& indexName);
    friend class TAggregate;
    // The rows in view, in order. While the data set shows every stored row in natural order the view is implicit
    // (row i at position i) and costs nothing; anything else makes it an explicit list.
    class RowView {
    public:
        uint64_t version = 0;  // changes with every change of the view
        uint32_t size() const { return identity_ ? n_ : uint32_t(v_.size()); }
        bool empty() const { return size() == 0; }
        uint32_t operator[](size_t i) const { return identity_ ? uint32_t(i) : v_[i]; }
        void clear()
        {
            ++version;
            v_.clear();
            v_.shrink_to_fit();
            identity_ = true;
            n_ = 0;
        }
        void push_back(uint32_t row)
        {
            ++version;
            if (identity_ && row == n_) {
                ++n_;
                return;
            }
            Explicit().push_back(row);
        }
        void insert(size_t pos, uint32_t row)
        {
            ++version;
            if (identity_ && pos == n_ && row == n_) {
                ++n_;
                return;
            }
            auto& v = Explicit();
            v.insert(v.begin() + std::ptrdiff_t(pos), row);
        }
        void erase(size_t pos)
        {
            ++version;
            if (identity_ && pos + 1 == n_) {
                --n_;
                return;
            }
            auto& v = Explicit();
            v.erase(v.begin() + std::ptrdiff_t(pos));
        }
        int Find(uint32_t row) const
        {
            if (identity_)
                return row < n_ ? int(row) : -1;
            for (size_t i = 0; i < v_.size(); ++i)
                if (v_[i] == row)
                    return int(i);
            return -1;
        }
        std::vector<uint32_t>& Explicit()
        {
            ++version;  // the caller may reorder it
            if (identity_) {
                v_.resize(n_);
                for (uint32_t i = 0; i < n_; ++i)
                    v_[i] = i;
                identity_ = false;
            }
            return v_;
        }
        bool IsIdentity() const { return identity_; }
        const std::vector<uint32_t>& Rows() const { return v_; }  // only while explicit
        void Compact()
        {
            if (!identity_)
                v_.shrink_to_fit();
        }

    private:
        std::vector<uint32_t> v_;
        uint32_t n_ = 0;
        bool identity_ = true;
    };
    struct KeyPart {
        int col;
        bool desc;
        bool caseIns;
    };
    void SetupIndex();
    bool RowVisible(uint32_t row);
    int CompareRows(uint32_t a, uint32_t b) const;
    int CompareRowToKey(uint32_t row, const std::vector<Variant>& key, size_t parts, bool partialLast,
                        bool caseIns) const;
    size_t SortedInsertPos(uint32_t row) const;
    int ViewPos(uint32_t row) const;
    void RemoveFromView(uint32_t row);
    void PlaceInView(uint32_t row, int preferredPos);
    void CheckUniqueKeys(const std::vector<Variant>& values, uint32_t self);
    void AggregateRow(uint32_t row, int sign);
    void InvalidateAggregates();
    void RefreshAggregate(TAggregate& agg);
    void MasterChanged();
    void ReadMasterValues();
    void CompileFilter();
    void MasterDisabled();
    bool IndexKeyCacheUsable();
    enum class CacheAnswer { Found, Missing, Unknown };  // Unknown: the key has no form in the cache
    CacheAnswer CachedSearch(const std::vector<memdata::KeyVal>& keys, int& pos) const;
    bool LocateRows(const std::vector<TField*>& fields, const Variant& keyValues, TLocateOptions options, int& pos);
    void Log(TUpdateKind kind, uint32_t row, uint32_t image);
    void WriteBuffer(uint32_t row, const std::vector<Variant>& values);
    void ClearLog();

    std::unique_ptr<memstore::Store> store_;
    RowView view_;
    int cur_ = -1;
    bool open_ = false;
    bool created_ = false;
    QString indexName_;
    QString indexFieldNames_;
    std::vector<KeyPart> index_;
    std::vector<TField*> indexFields_;
    bool uniqueIndex_ = false;
    std::unique_ptr<memexpr::Expr> filterExpr_;
    std::vector<Variant> keyBuf_, rangeStart_, rangeEnd_;
    std::vector<Variant>* editingKey_ = nullptr;
    bool rangeActive_ = false;
    std::unique_ptr<TMasterDataLink> masterLink_;
    std::vector<Variant> masterValues_;
    bool masterActive_ = false;
    TAggregates aggregates_;
    bool aggregatesActive_ = false;
    bool logChanges_ = true;
    uint32_t lastRow_ = ~0u;
    // A 64-bit order-preserving prefix of the index key of every row in view order (the leading parts that fit, a
    // text by its bytes after the prefix all rows share), so repeated keyed Locate calls search one contiguous array
    // and compare rows only among equal prefixes. Built after a few searches without changes in between; any change
    // of view or data drops it.
    std::vector<uint64_t> keyCache_;
    std::vector<uint64_t> keyCacheTop_;  // every 16th key: the first steps of a search stay in cache
    std::vector<memdata::CachePart> keyCacheParts_;
    QString locateFields_;               // the field list of the last Locate, resolved
    std::vector<TField*> locateFieldList_;
    uint64_t keyCacheView_ = ~0ull, keyCacheStore_ = ~0ull;
    bool keyCacheOk_ = false;
    int staleSearches_ = 0;  // row of the last change, for UndoLastChange(followChange)
};

// The memory table: the same in-memory data set, created empty from field definitions, loaded without change-log
// marks (LogChanges is off until switched on).
class DATASET_EXPORT TMemTable : public TCustomMemDataSet {
public:
    TMemTable();
    ~TMemTable() override;
    void EmptyTable() { EmptyDataSet(); }
    // Copies the structure (when the table is closed) and every row of source; returns the number of rows copied.
    int LoadFromDataSet(TDataSet* source, bool copyStructure = true);
};
