#include "DBClient.h"
#include "FilterExpr_p.h"
#include "MemStore_p.h"

#include <climits>

TRowCursor::~TRowCursor() = default;
TDataProvider::~TDataProvider() = default;

TClientDataSet::TClientDataSet(QObject* AOwner)
{
    InitComponent(this, AOwner);
}

namespace {
const bool clientDataSetRegistered = (RegisterClass<TClientDataSet>(), true);
}  // namespace

TClientDataSet::~TClientDataSet()
{
    try {
        Close();
    } catch (...) {
    }
}

void TClientDataSet::OpenData()
{
    if (!Provider) {
        if (!Created())
            DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
        return;
    }
    cursor_ = Provider->Open(CommandText, params_);
    if (!cursor_)
        DatabaseError(QStringLiteral("The data provider returned no cursor"), this);
    TFieldDefs defs;
    cursor_->GetFieldDefs(defs);
    FieldDefs().Assign(defs);
}

void TClientDataSet::InternalClose()
{
    cursor_.reset();
    TCustomMemDataSet::InternalClose();
}

void TClientDataSet::InternalRefresh()
{
    if (!Provider) {
        TCustomMemDataSet::InternalRefresh();
        return;
    }
    if (ChangeCount() > 0)
        DatabaseError(QStringLiteral("Must apply updates before refreshing data"), this);
    const int recNo = RecNo();
    std::unique_ptr<TRowCursor> fresh = Provider->Open(CommandText, params_);
    if (!fresh)
        DatabaseError(QStringLiteral("The data provider returned no cursor"), this);
    TFieldDefs defs;
    fresh->GetFieldDefs(defs);
    if (defs.Count() != FieldDefs().Count())
        DatabaseError(QStringLiteral("The data provider changed the columns; reopen the data set"), this);
    ReplaceRows();
    cursor_ = std::move(fresh);
    RebuildView(false);
    while (RecordCount() < recNo && FetchRows(PacketRecords > 0 ? PacketRecords : INT_MAX) > 0) {
    }
    if (RecordCount() > 0)
        InternalSetRecNo(std::min(recNo, RecordCount()));
}

int TClientDataSet::FetchRows(int count)
{
    if (!cursor_)
        return 0;
    const uint32_t first = Store().RowCount();
    int fetched = 0;
    while (fetched < count) {
        if (!cursor_->Fetch(fetchRow_)) {
            cursor_.reset();
            break;
        }
        AddLoadedRow(fetchRow_);
        ++fetched;
    }
    if (fetched)
        RowsLoaded(first);
    if (!cursor_ && OnFetchComplete)
        OnFetchComplete(this);
    return fetched;
}

bool TClientDataSet::FetchMore()
{
    if (!FetchOnDemand || !cursor_)
        return false;
    return FetchRows(PacketRecords > 0 ? PacketRecords : INT_MAX) > 0 || !cursor_;
}

int TClientDataSet::GetNextPacket()
{
    CheckActive();
    return FetchRows(PacketRecords > 0 ? PacketRecords : INT_MAX);
}

void TClientDataSet::FetchAll()
{
    CheckActive();
    FetchRows(INT_MAX);
}

// ---------------------------------------------------------------------------------------------------------------
// Delta and applying

std::vector<TClientDataSet::DeltaRow> TClientDataSet::CollectChanges() const
{
    std::vector<DeltaRow> changes;
    changes.reserve(log_.size());
    // Change number of each stored row (~0u: none yet); log rows are rows of the store.
    std::vector<uint32_t> byRow(Store().RowCount(), ~0u);
    for (size_t i = 0; i < log_.size(); ++i) {
        const LogEntry& e = log_[i];
        if (e.row >= byRow.size())
            byRow.resize(size_t(e.row) + 1, ~0u);
        if (byRow[e.row] == ~0u) {
            DeltaRow d{e.row, ~0u, usUnmodified, {i}, false};
            switch (e.kind) {
            case ukInsert: d.status = usInserted; break;
            case ukModify: d.status = usModified; d.original = e.image; break;
            case ukDelete: d.status = usDeleted; d.original = e.row; break;
            }
            byRow[e.row] = uint32_t(changes.size());
            changes.push_back(std::move(d));
            continue;
        }
        DeltaRow& d = changes[byRow[e.row]];
        d.entries.push_back(i);
        if (e.kind == ukDelete) {
            if (d.status == usInserted)
                d.dropped = true;
            else
                d.status = usDeleted;  // the original stays the first before-image
        }
    }
    return changes;
}

std::unique_ptr<TClientDataSet> TClientDataSet::MakeDelta(const std::vector<DeltaRow>& changes,
                                                          std::vector<int>& deltaRowOfChange)
{
    auto delta = std::make_unique<TClientDataSet>();
    delta->setObjectName(objectName().isEmpty() ? QString() : objectName() + QStringLiteral("Delta"));
    delta->FieldDefs().Assign(FieldDefs());
    delta->SetLogChanges(false);
    delta->isDelta_ = true;
    delta->CreateDataSet();
    const int cols = FieldDefs().Count();
    memstore::Store& target = delta->Store();
    // Rows go across column by column in their stored form; a column layout that differs (never expected) falls
    // back to copying through values.
    bool sameLayout = target.ColumnCount() == Store().ColumnCount() && cols == Store().ColumnCount();
    for (int c = 0; sameLayout && c < cols; ++c)
        sameLayout = target.Col(c).kind == Store().Col(c).kind && target.Col(c).isDate == Store().Col(c).isDate;
    std::vector<Variant> values;
    auto copyRow = [&](uint32_t row) -> uint32_t {
        if (sameLayout) {
            const uint32_t r = target.NewRow(false);
            target.CopyValuesFrom(Store(), row, r);
            return r;
        }
        values.resize(size_t(cols));
        for (int c = 0; c < cols; ++c)
            Store().Get(row, c, values[size_t(c)]);
        return delta->AddLoadedRow(values);
    };
    size_t deltaRows = 0;
    for (const DeltaRow& ch : changes)
        if (!ch.dropped)
            deltaRows += ch.status == usModified ? 2 : 1;
    delta->deltaInfo_.reserve(deltaRows);
    auto infoOf = [&](uint32_t r) -> DeltaInfo& {
        if (delta->deltaInfo_.size() <= r)
            delta->deltaInfo_.resize(r + 1);
        return delta->deltaInfo_[r];
    };
    deltaRowOfChange.assign(changes.size(), -1);
    for (size_t i = 0; i < changes.size(); ++i) {
        const DeltaRow& ch = changes[i];
        if (ch.dropped)
            continue;
        uint32_t orig = ~0u;
        if (ch.status == usModified) {
            orig = copyRow(ch.original);
            infoOf(orig).status = usUnmodified;
        }
        const uint32_t r = copyRow(ch.status == usDeleted ? ch.original : ch.row);
        DeltaInfo& info = infoOf(r);
        info.status = ch.status;
        if (ch.status == usModified) {
            info.original = orig;
            info.changed.resize(size_t(cols));
            for (int c = 0; c < cols; ++c)
                info.changed[size_t(c)] = ColumnChanged(ch.row, ch.original, c);
        }
        deltaRowOfChange[i] = int(r);  // rows are appended in order, so the row number is its position
    }
    delta->RowsLoaded(0);
    delta->First();
    return delta;
}

std::unique_ptr<TClientDataSet> TClientDataSet::Delta()
{
    CheckActive();
    CheckBrowseMode();
    std::vector<int> rows;
    return MakeDelta(CollectChanges(), rows);
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckBrowseMode();
    if (log_.empty())
        return 0;
    if (!Provider)
        DatabaseError(QStringLiteral("Missing data provider or data packet"), this);
    const std::vector<DeltaRow> changes = CollectChanges();
    std::vector<int> deltaRow;
    std::unique_ptr<TClientDataSet> delta = MakeDelta(changes, deltaRow);

    enum Outcome : uint8_t { Kept, Applied, Cancelled };
    std::vector<Outcome> outcome(changes.size(), Kept);
    int errors = 0;
    bool aborted = false;
    QString lastError;
    Provider->BeginApply();
    try {
        for (size_t i = 0; i < changes.size() && !aborted; ++i) {
            if (changes[i].dropped) {
                outcome[i] = Applied;
                continue;
            }
            const TUpdateKind kind = changes[i].status == usInserted
                                         ? ukInsert
                                         : (changes[i].status == usDeleted ? ukDelete : ukModify);
            for (int attempt = 0;; ++attempt) {
                delta->SetRecNo(deltaRow[i] + 1);
                try {
                    bool applied = false;
                    if (BeforeUpdateRecord)
                        BeforeUpdateRecord(this, *delta, kind, applied);
                    if (!applied)
                        Provider->ApplyRecord(kind, *delta);
                    outcome[i] = Applied;
                    break;
                } catch (Exception& e) {
                    ++errors;
                    lastError = e.Message();
                    TReconcileAction action = raSkip;
                    if (OnReconcileError)
                        OnReconcileError(this, e, kind, action);
                    if (action == raCorrect && attempt == 0) {
                        --errors;  // the handler corrected the values: try once more
                        continue;
                    }
                    if (action == raAbort)
                        aborted = true;
                    else if (action == raMerge)
                        outcome[i] = Applied;
                    else if (action == raCancel || action == raRefresh)
                        outcome[i] = Cancelled;
                    break;
                }
            }
            if (maxErrors >= 0 && errors > maxErrors)
                aborted = true;
        }
        if (aborted)
            Provider->EndApply(false);
        else
            Provider->EndApply(true);
    } catch (...) {
        try {
            Provider->EndApply(false);
        } catch (...) {
        }
        throw;
    }
    if (aborted) {
        // Nothing was written: the change log stays as it was.
        if (!OnReconcileError)
            DatabaseError(lastError, this);
        return errors;
    }
    std::vector<bool> drop(log_.size(), false);
    for (size_t i = 0; i < changes.size(); ++i) {
        if (outcome[i] == Kept)
            continue;
        const auto& entries = changes[i].entries;
        if (outcome[i] == Applied) {
            for (size_t e : entries)
                ReleaseEntry(log_[e]);
        } else {
            for (auto it = entries.rbegin(); it != entries.rend(); ++it)
                UndoEntry(log_[*it]);
        }
        for (size_t e : entries)
            drop[e] = true;
    }
    std::vector<LogEntry> kept;
    for (size_t e = 0; e < log_.size(); ++e)
        if (!drop[e])
            kept.push_back(log_[e]);
    log_.swap(kept);
    RebuildView(true);
    Resync();
    return errors;
}
