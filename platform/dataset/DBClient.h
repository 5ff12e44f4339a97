#pragma once
// The client data set: rows come from a data provider (the database driver implements TDataProvider), are fetched in
// packets as the user scrolls, and every change goes to a change log until ApplyUpdates sends it back through the
// provider, record by record, with a per-record handler and reconcile on failure.
#include "MemData.h"

#include <memory>

class TClientDataSet;

// A forward-only cursor over the rows of one statement. The driver returns one from TDataProvider::Open.
class DATASET_EXPORT TRowCursor {
public:
    virtual ~TRowCursor();
    // The columns, in the order Fetch delivers values. Called once, before the first Fetch.
    virtual void GetFieldDefs(TFieldDefs& defs) = 0;
    // The next row: one value per column (Null for a null), row resized by the cursor. False at the end; after that
    // the cursor is not asked again.
    virtual bool Fetch(std::vector<Variant>& row) = 0;
};

// What a client data set needs from the data access layer. Keep implementations thin: the client data set does the
// bookkeeping (packets, change log, delta, reconcile).
//
// Reading: Open(commandText, params) runs the statement and returns a cursor; the client data set fetches from it
// PacketRecords rows at a time (all at once when PacketRecords is -1) and drops it after the last row.
//
// Writing: ApplyUpdates calls BeginApply once, then ApplyRecord once per change in change-log order (inserted rows,
// modified rows, deleted rows as they happened), then EndApply(true) to commit or EndApply(false) to roll back when
// the number of errors exceeded the caller's limit. ApplyRecord receives the delta positioned on the change:
// delta.UpdateStatus() is usInserted, usModified or usDeleted; for every field OldValue() is the value read from the
// database (Null for an insert) and NewValue() the value to write (Unassigned when the field did not change). It
// raises an exception when the change could not be written (no row affected, constraint violated ...).
class DATASET_EXPORT TDataProvider {
public:
    virtual ~TDataProvider();
    virtual std::unique_ptr<TRowCursor> Open(const QString& commandText, const TParams& params) = 0;
    virtual void BeginApply() {}
    virtual void ApplyRecord(TUpdateKind updateKind, TClientDataSet& delta) = 0;
    virtual void EndApply(bool commit) {}
};

enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

using TReconcileErrorEvent =
    std::function<void(TClientDataSet* DataSet, Exception& E, TUpdateKind UpdateKind, TReconcileAction& Action)>;
// Runs before the provider for each change; setting Applied skips the provider for that change.
using TBeforeUpdateRecordEvent =
    std::function<void(TClientDataSet* Sender, TClientDataSet& DeltaDS, TUpdateKind UpdateKind, bool& Applied)>;

class DATASET_EXPORT TClientDataSet : public TCustomMemDataSet {
    Q_OBJECT
    Q_PROPERTY(QString CommandText MEMBER CommandText)
    Q_PROPERTY(int PacketRecords MEMBER PacketRecords)
    Q_PROPERTY(bool FetchOnDemand MEMBER FetchOnDemand)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(TDataSource* MasterSource READ MasterSource WRITE SetMasterSource)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(bool LogChanges READ LogChanges WRITE SetLogChanges)
    Q_PROPERTY(TDataSetNotifyEvent OnFetchComplete MEMBER OnFetchComplete)
public:
    explicit TClientDataSet(QObject* AOwner = nullptr);
    ~TClientDataSet() override;

    std::shared_ptr<TDataProvider> Provider;
    QString CommandText;
    TParams& Params() { return params_; }
    int PacketRecords = -1;   // rows per packet; -1 fetches everything on open
    bool FetchOnDemand = true;  // fetch the next packet when the cursor reaches the end of the fetched rows
    void FetchAll();
    int GetNextPacket();  // the number of rows fetched
    bool IsFetchComplete() const { return cursor_ == nullptr; }

    // A data set of the pending changes, one row per inserted and deleted record and two per modified record (the
    // original, usUnmodified, then the changed one, usModified), in the order of the first change to each record.
    std::unique_ptr<TClientDataSet> Delta();
    // Sends the change log through the provider. Returns the number of records that failed. Applied changes leave
    // the log; failed ones stay unless OnReconcileError cancels or merges them. More than maxErrors failures (-1: no
    // limit) roll the whole apply back and leave the log as it was; without OnReconcileError the error is raised.
    virtual int ApplyUpdates(int maxErrors);

    TReconcileErrorEvent OnReconcileError;
    TBeforeUpdateRecordEvent BeforeUpdateRecord;
    TDataSetNotifyEvent OnFetchComplete;

protected:
    void OpenData() override;
    bool FetchMore() override;
    bool FetchComplete() const override { return cursor_ == nullptr; }
    void InternalClose() override;
    // Reads the rows again from the provider, keeping the position by record number. Pending changes must be
    // applied or cancelled first.
    void InternalRefresh() override;

private:
    struct DeltaRow {
        uint32_t row;       // row in this data set (current values)
        uint32_t original;  // before-image, ~0u for an insert
        TUpdateStatus status;
        std::vector<size_t> entries;
        bool dropped = false;  // inserted and deleted again: nothing to send  // log entries folded into this change
    };
    std::vector<DeltaRow> CollectChanges() const;
    std::unique_ptr<TClientDataSet> MakeDelta(const std::vector<DeltaRow>& changes, std::vector<int>& deltaRowOfChange);
    int FetchRows(int count);

    TParams params_;
    std::unique_ptr<TRowCursor> cursor_;
    std::vector<Variant> fetchRow_;
};
