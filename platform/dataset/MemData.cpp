#include "MemData.h"
#include "FilterExpr_p.h"
#include "Format.h"
#include "MemStore_p.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

using namespace memstore;

namespace {
const QString SNoIndex = QStringLiteral("No index currently active");
const QString SKeyViolation = QStringLiteral("Key violation. Duplicate value in index '%s'");
const QString SBookmarkNotFound = QStringLiteral("Bookmark not found");
// Every kKeyStride-th packed key goes to the top level of the key cache: small enough to stay in the processor's
// cache, so a search touches the full array only in one or two lines.
constexpr size_t kKeyStride = 16;
}  // namespace

struct TCustomMemDataSet::Buf : TRecBuf {
    uint32_t row = ~0u;
    int pos = -1;
    bool editing = false;
    std::vector<Variant> edit;
};

// ---------------------------------------------------------------------------------------------------------------
// Index definitions and aggregates

TIndexDef& TIndexDefs::operator[](int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)];
}

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    if (IndexOf(name) >= 0)
        DatabaseError(Format(QStringLiteral("Duplicate index name '%s'"), {name}));
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    items_.push_back(def);
    return items_.back();
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TIndexDef* TIndexDefs::Find(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(Format(QStringLiteral("Index '%s' not found"), {name}));
    return &items_[size_t(i)];
}

void TIndexDefs::Delete(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    items_.erase(items_.begin() + index);
}

TAggregate::TAggregate(TCustomMemDataSet* owner) : owner_(owner) {}
TAggregate::~TAggregate() = default;

bool TAggregate::InUse() const { return Active && owner_->aggregatesActive_ && owner_->Active(); }

void TAggregate::SetExpression(const QString& text)
{
    if (owner_->Active()) {
        auto fresh = std::make_unique<memexpr::Expr>();
        fresh->Compile(text, {[this](const QString& name, TFieldType& type) {
                           const int i = owner_->FieldDefs().IndexOf(name);
                           if (i >= 0)
                               type = owner_->FieldDefs()[i].DataType;
                           return i;
                       }},
                       true);
        expr_ = std::move(fresh);
        compiled_ = true;
    } else {
        expr_.reset();
        compiled_ = false;
    }
    expression_ = text;
}

Variant TAggregate::Value()
{
    if (!InUse())
        return Null;
    if (!compiled_)
        SetExpression(expression_);
    owner_->RefreshAggregate(*this);
    return expr_->AggregateValue();
}

TAggregate& TAggregates::operator[](int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return *items_[size_t(index)];
}

TAggregate& TAggregates::Add(const QString& expression, const QString& name)
{
    auto agg = std::make_unique<TAggregate>(owner_);
    agg->AggregateName = name;
    agg->SetExpression(expression);
    items_.push_back(std::move(agg));
    return *items_.back();
}

TAggregate* TAggregates::Find(const QString& name)
{
    for (auto& a : items_)
        if (a->AggregateName.compare(name, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening

namespace {
// The aggregates behind aggregate fields, one per field.
std::map<const void*, std::map<const TField*, std::unique_ptr<TAggregate>>>& FieldAggregates()
{
    static std::map<const void*, std::map<const TField*, std::unique_ptr<TAggregate>>> map;
    return map;
}
}  // namespace

TCustomMemDataSet::TCustomMemDataSet()
    : store_(std::make_unique<memstore::Store>()), masterLink_(std::make_unique<TMasterDataLink>(this)),
      aggregates_(this)
{
    masterLink_->OnMasterChange = [this] { MasterChanged(); };
    masterLink_->OnMasterDisable = [this] { MasterDisabled(); };
}

TCustomMemDataSet::~TCustomMemDataSet()
{
    try {
        Close();
    } catch (...) {
    }
    FieldAggregates().erase(this);
    masterLink_->SetDataSource(nullptr);
}

void TCustomMemDataSet::CreateFields() { TDataSet::CreateFields(); }

void TCustomMemDataSet::CreateDataSet()
{
    CheckInactive();
    created_ = true;
    try {
        Open();
    } catch (...) {
        created_ = false;
        throw;
    }
}

void TCustomMemDataSet::InternalOpen()
{
    view_.clear();
    cur_ = -1;
    log_.clear();
    OpenData();  // a row source fills the field definitions here
    if (FieldDefs().Count() == 0) {
        for (TField* f : Fields())
            if (f->FieldKind == fkData) {
                TFieldDef& d = FieldDefs().Add(f->FieldName, f->DataType(), f->Size(), f->Required);
                if (f->ReadOnly)
                    d.Attributes |= faReadonly;
            }
    }
    if (FieldDefs().Count() == 0)
        DatabaseError(QStringLiteral("Field definitions are missing"), this);
    store_->Define(FieldDefs());
    open_ = true;
}

void TCustomMemDataSet::InternalClose()
{
    locateFields_.clear();
    locateFieldList_.clear();
    keyCache_.clear();
    keyCacheTop_.clear();
    keyCacheView_ = keyCacheStore_ = ~0ull;
    open_ = false;
    created_ = false;
    store_->Clear();
    view_.clear();
    deltaInfo_.clear();
    log_.clear();
    cur_ = -1;
    filterExpr_.reset();
    masterActive_ = false;
    rangeActive_ = false;
    index_.clear();
    indexFields_.clear();
    FieldAggregates().erase(this);
    for (int i = 0; i < aggregates_.Count(); ++i) {
        aggregates_[i].expr_.reset();
        aggregates_[i].compiled_ = false;
    }
}

TRecordBuffer TCustomMemDataSet::AllocRecordBuffer() { return new Buf; }

// ---------------------------------------------------------------------------------------------------------------
// Index, filter, range, master: the view

TField* TCustomMemDataSet::IndexFields(int index) const
{
    if (index < 0 || index >= int(indexFields_.size()))
        ListIndexError(index);
    return indexFields_[size_t(index)];
}

void TCustomMemDataSet::SetupIndex()
{
    std::vector<KeyPart> parts;
    std::vector<TField*> fields;
    bool unique = false;
    auto addPart = [&](const QString& name, bool desc, bool caseIns) {
        const int col = FieldDefs().IndexOf(name);
        if (col < 0)
            DatabaseError(Format(QStringLiteral("Field '%s' not found"), {name}), this);
        parts.push_back({col, desc, caseIns});
        if (Active() || State() == dsOpening)
            if (TField* f = Fields().FindField(name))
                fields.push_back(f);
    };
    if (!indexFieldNames_.trimmed().isEmpty()) {
        for (const QString& item : indexFieldNames_.split(u';', Qt::SkipEmptyParts)) {
            const QString t = item.trimmed();
            if (t.isEmpty())
                continue;
            const qsizetype colon = t.indexOf(u':');
            const QString name = colon < 0 ? t : t.left(colon).trimmed();
            const QString opts = colon < 0 ? QString() : t.mid(colon + 1).toUpper();
            addPart(name, opts.contains(u'D'), opts.contains(u'N') || opts.contains(u'I'));
        }
    } else if (!indexName_.isEmpty()) {
        const TIndexDef* def = IndexDefs.Find(indexName_);
        const QStringList desc = SplitFieldNames(def->DescFields);
        const QStringList ci = SplitFieldNames(def->CaseInsFields);
        for (const QString& name : SplitFieldNames(def->Fields))
            addPart(name, (def->Options & ixDescending) || desc.contains(name, Qt::CaseInsensitive),
                    (def->Options & ixCaseInsensitive) || ci.contains(name, Qt::CaseInsensitive));
        unique = def->Options & (ixUnique | ixPrimary);
    }
    index_ = std::move(parts);
    indexFields_ = std::move(fields);
    uniqueIndex_ = unique;
}

void TCustomMemDataSet::SetIndexFieldNames(const QString& names)
{
    if (names == indexFieldNames_ && indexName_.isEmpty())
        return;
    changeIndex(names, QString());
}

void TCustomMemDataSet::SetIndexName(const QString& name)
{
    if (name == indexName_ && indexFieldNames_.isEmpty())
        return;
    changeIndex(QString(), name);
}

// An index is chosen by field names or by a definition's name, never both; a choice that fails leaves the old one.
void TCustomMemDataSet::changeIndex(const QString& fieldNames, const QString& indexName)
{
    if (Active())
        CheckBrowseMode();
    const QString oldNames = indexFieldNames_, oldName = indexName_;
    indexFieldNames_ = fieldNames;
    indexName_ = indexName;
    if (!Active())
        return;
    try {
        SetupIndex();
    } catch (...) {
        indexFieldNames_ = oldNames;
        indexName_ = oldName;
        SetupIndex();
        throw;
    }
    RebuildView(true);
    Resync();
}

int TCustomMemDataSet::CompareRows(uint32_t a, uint32_t b) const
{
    for (const KeyPart& p : index_) {
        const int c = store_->Compare(a, b, p.col, p.caseIns);
        if (c)
            return p.desc ? -c : c;
    }
    return 0;
}

namespace {
// A key value compared with a stored value of a column; partial compares texts by prefix.
int CompareStoredToKey(const Store& store, uint32_t row, int col, const Variant& key, bool partial, bool caseIns)
{
    const Column& c = store.Col(col);
    const bool rn = c.nulls.get(row), kn = key.IsEmptyOrNull();
    if (rn || kn)
        return rn == kn ? 0 : (rn ? -1 : 1);
    switch (c.kind) {
    case Kind::Int16: case Kind::Int32: case Kind::Int64: {
        const int64_t v = c.kind == Kind::Int32 ? c.i32[row] : (c.kind == Kind::Int16 ? c.i16[row] : c.i64[row]);
        if (key.IsOrdinal() && key.VarType() != varBoolean) {
            const int64_t k = key.ToInt64();
            return v < k ? -1 : (v > k ? 1 : 0);
        }
        const double k = key.ToDouble();
        return double(v) < k ? -1 : (double(v) > k ? 1 : 0);
    }
    case Kind::Str: {
        const StrRef r = c.str[row];
        const char* data = store.arena.Data(r);
        const uint32_t rlen = store.arena.Len(r);
        if (caseIns || !key.IsStr()) {
            QString s = QString::fromUtf8(data, rlen);
            const QString k = key.ToString();
            if (partial && s.size() > k.size())
                s.truncate(k.size());
            const int x = s.compare(k, caseIns ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return x < 0 ? -1 : (x > 0 ? 1 : 0);
        }
        const QByteArray k = key.ToString().toUtf8();
        uint32_t len = rlen;
        if (partial && len > uint32_t(k.size()))
            len = uint32_t(k.size());
        const int x = std::memcmp(data, k.constData(), std::min<size_t>(len, size_t(k.size())));
        if (x)
            return x < 0 ? -1 : 1;
        return len < uint32_t(k.size()) ? -1 : (len > uint32_t(k.size()) ? 1 : 0);
    }
    default: {
        Variant v;
        store.Get(row, col, v);
        if (v.VarType() == varDate && key.VarType() != varDate && !key.IsNumeric())
            return CompareValues(v, key.ToDateTime(), false);
        return CompareValues(v, key, caseIns);
    }
    }
}

}  // namespace

namespace memdata {
// A key prepared once for a column, so that a search compares without going through Variant: `how` names the
// prepared form (an integer, a floating value, UTF-8 text or a 128-bit decimal of the column's scale).
struct KeyVal {
    enum How : uint8_t { General, Int, Dbl, Text, Dec };
    int col = 0;
    Kind kind = Kind::Var;
    How how = General;
    bool null = false;
    bool partial = false;
    bool caseIns = false;
    bool desc = false;
    int64_t i = 0;
    double d = 0;
    __int128 dec = 0;
    QByteArray utf8;
    Variant v;
};

// One leading index part in the key cache: its column and the bits it has in the 64-bit prefix of a row. `width` is
// the size of its full order-preserving form: integer-like values as their distance from the column's least value
// plus one (null is 0), floating values and very wide ranges as all 64 bits, texts as their first eight bytes after
// the prefix all rows share (never the whole text).
struct CachePart {
    int col = 0;
    bool desc = false;
    bool text = false;
    bool ranged = false;  // the integer form from `least`
    int64_t least = 0, most = 0;
    int width = 0;
    int bits = 0;
    int shift = 0;
    uint32_t skip = 0;  // texts: the bytes every stored text begins with (`common`), left out of the prefix
    QByteArray common;
    bool textWhole = false;    // every stored text fits its eight bytes whole (and holds no zero byte)
    bool nullsShared = false;  // a null and some value have the same form
};
}  // namespace memdata

namespace {
using memdata::CachePart;
using memdata::KeyVal;

KeyVal MakeKey(const Store& store, int col, const Variant& key, bool partial, bool caseIns, bool desc)
{
    KeyVal k;
    const Column& c = store.Col(col);
    k.col = col;
    k.kind = c.kind;
    k.null = key.IsEmptyOrNull();
    k.partial = partial;
    k.caseIns = caseIns;
    k.desc = desc;
    k.v = key;
    if (k.null)
        return k;
    const bool ordinal = key.IsOrdinal() && key.VarType() != varBoolean;
    switch (k.kind) {
    case Kind::Int16: case Kind::Int32: case Kind::Int64:
        if (ordinal) {
            k.how = KeyVal::Int;
            k.i = key.ToInt64();
        } else if (key.IsNumeric() || key.VarType() == varDate) {
            k.how = KeyVal::Dbl;
            k.d = key.ToDouble();
        }
        break;
    case Kind::Day: case Kind::Double:
        if (key.IsNumeric() || key.VarType() == varDate) {
            k.how = KeyVal::Dbl;
            k.d = key.ToDouble();
        }
        break;
    case Kind::Money:
        if (key.VarType() == varCurrency) {
            k.how = KeyVal::Int;
            k.i = key.ToCurrency().Scaled;
        }
        break;
    case Kind::Dec:
        if (key.VarType() == varDecimal && key.ToDecimal().Scale == c.scale) {
            k.how = KeyVal::Dec;
            k.dec = key.ToDecimal().Unscaled;
        }
        break;
    case Kind::Str:
        if (!caseIns && key.IsStr()) {
            k.how = KeyVal::Text;
            k.utf8 = key.ToString().toUtf8();
        }
        break;
    default:
        break;
    }
    return k;
}

// The stored value of an integer-like column (Money as its scaled count, Day as whole days).
inline int64_t StoredInt(const Column& c, uint32_t row)
{
    switch (c.kind) {
    case Kind::Int16: return c.i16[row];
    case Kind::Int32: case Kind::Day: return c.i32[row];
    case Kind::Bool: return c.b[row];
    default: return c.i64[row];
    }
}

inline int CompareKey(const Store& store, uint32_t row, const KeyVal& k)
{
    const Column& c = store.Col(k.col);
    const bool rn = c.nulls.get(row);
    if (rn || k.null)
        return rn == k.null ? 0 : (rn ? -1 : 1);
    if (k.how == KeyVal::Int) {
        const int64_t v = StoredInt(c, row);
        return v < k.i ? -1 : (v > k.i ? 1 : 0);
    }
    if (k.how == KeyVal::Dbl) {
        const double v = k.kind == Kind::Double ? c.dbl[row] : double(StoredInt(c, row));
        return v < k.d ? -1 : (v > k.d ? 1 : 0);
    }
    if (k.how == KeyVal::Dec)
        return c.dec[row] < k.dec ? -1 : (c.dec[row] > k.dec ? 1 : 0);
    if (k.how == KeyVal::Text) {
        const StrRef r = c.str[row];
        uint32_t len = store.arena.Len(r);
        const uint32_t klen = uint32_t(k.utf8.size());
        if (k.partial && len > klen)
            len = klen;
        const int x = std::memcmp(store.arena.Data(r), k.utf8.constData(), std::min(len, klen));
        if (x)
            return x < 0 ? -1 : 1;
        return len < klen ? -1 : (len > klen ? 1 : 0);
    }
    return CompareStoredToKey(store, row, k.col, k.v, k.partial, k.caseIns);
}

// Order-preserving bit forms of stored values and keys for the key cache, `width` bits wide (placed at the part's
// position and cut to its bits by PlaceBits).
inline uint64_t DoubleBits(double d)
{
    if (d == 0)
        d = 0;  // -0 is 0
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return (b >> 63) ? ~b : (b | (uint64_t(1) << 63));
}
// The first eight bytes of a text, big-endian, padded with pad: 0 for the least text starting with them, 0xFF for
// the greatest.
inline uint64_t TextBits(const char* data, uint32_t len, unsigned char pad)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < 8; ++i)
        v = (v << 8) | (i < len ? uint8_t(data[i]) : pad);
    return v;
}

// A part's bits of v (its full form of `width` bits) at the part's place in the prefix: the high ones when the part
// has fewer bits, complemented for a descending part.
inline uint64_t PlaceBits(uint64_t v, const CachePart& part)
{
    uint64_t top = part.bits < part.width ? v >> (part.width - part.bits) : v;
    const uint64_t mask = part.bits == 64 ? ~uint64_t(0) : (uint64_t(1) << part.bits) - 1;
    if (part.desc)
        top = ~top;
    return (top & mask) << part.shift;
}

inline int CompareKeys(const Store& store, uint32_t row, const std::vector<KeyVal>& keys)
{
    for (const KeyVal& k : keys) {
        const int c = CompareKey(store, row, k);
        if (c)
            return k.desc ? -c : c;
    }
    return 0;
}
}  // namespace

int TCustomMemDataSet::CompareRowToKey(uint32_t row, const std::vector<Variant>& key, size_t parts, bool partialLast,
                                       bool caseIns) const
{
    for (size_t i = 0; i < parts && i < index_.size(); ++i) {
        const KeyPart& p = index_[i];
        const int c = CompareStoredToKey(*store_, row, p.col, key[i], partialLast && i + 1 == parts,
                                         caseIns || p.caseIns);
        if (c)
            return p.desc ? -c : c;
    }
    return 0;
}

bool TCustomMemDataSet::RowVisible(uint32_t row)
{
    const uint8_t flags = store_->Flags(row);
    if (!(flags & rsLive) || (flags & (rsDeleted | rsImage)))
        return false;
    if (masterActive_) {
        for (size_t i = 0; i < masterValues_.size(); ++i) {
            const int col = i < index_.size() ? index_[i].col : -1;
            if (col < 0)
                return false;
            if (CompareStoredToKey(*store_, row, col, masterValues_[i], false, false) != 0)
                return false;
        }
    }
    if (rangeActive_) {
        auto setParts = [this](const std::vector<Variant>& buf) {
            size_t n = 0;
            while (n < index_.size() && size_t(index_[n].col) < buf.size() && !buf[size_t(index_[n].col)].IsEmpty())
                ++n;
            return n;
        };
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<Variant>& buf = pass == 0 ? rangeStart_ : rangeEnd_;
            const size_t n = setParts(buf);
            std::vector<Variant> key(n);
            for (size_t i = 0; i < n; ++i)
                key[i] = buf[size_t(index_[i].col)];
            const int c = CompareRowToKey(row, key, n, false, false);
            if (pass == 0 ? c < 0 : c > 0)
                return false;
        }
    }
    if (Filtered()) {
        if (filterExpr_ && !filterExpr_->Accepts(*store_, row))
            return false;
        if (OnFilterRecord()) {
            Buf scratch;
            scratch.row = row;
            if (!RecordAccepted(&scratch))
                return false;
        }
    }
    return true;
}

void TCustomMemDataSet::RebuildView(bool keepPosition)
{
    const bool needAll = !index_.empty() || Filtered() || rangeActive_ || masterActive_;
    if (needAll)
        FetchAllRows();
    const uint32_t keepRow = keepPosition ? CurrentRow() : ~0u;
    view_.clear();
    const uint32_t n = store_->RowCount();
    for (uint32_t r = 0; r < n; ++r)
        if (RowVisible(r))
            view_.push_back(r);
    view_.Compact();
    if (!index_.empty()) {
        std::vector<uint32_t>& rows = view_.Explicit();
        std::stable_sort(rows.begin(), rows.end(), [this](uint32_t a, uint32_t b) { return CompareRows(a, b) < 0; });
    }
    cur_ = -1;
    if (keepRow != ~0u) {
        const int p = ViewPos(keepRow);
        cur_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
    }
    InvalidateAggregates();
}

uint32_t TCustomMemDataSet::CurrentRow() const
{
    return cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : ~0u;
}

int TCustomMemDataSet::ViewPos(uint32_t row) const
{
    if (row == ~0u)
        return -1;
    // Most questions are about the current row (a post, a bookmark of the row being edited).
    if (cur_ >= 0 && size_t(cur_) < view_.size() && view_[size_t(cur_)] == row)
        return cur_;
    if (!index_.empty() && row < store_->RowCount() && !view_.IsIdentity()) {
        const std::vector<uint32_t>& rows = view_.Rows();
        auto it = std::lower_bound(rows.begin(), rows.end(), row,
                                   [this](uint32_t a, uint32_t b) { return CompareRows(a, b) < 0; });
        for (; it != rows.end() && CompareRows(*it, row) == 0; ++it)
            if (*it == row)
                return int(it - rows.begin());
    }
    return view_.Find(row);
}

size_t TCustomMemDataSet::SortedInsertPos(uint32_t row) const
{
    const std::vector<uint32_t>& rows = const_cast<RowView&>(view_).Explicit();
    return size_t(std::upper_bound(rows.begin(), rows.end(), row,
                                   [this](uint32_t a, uint32_t b) { return CompareRows(a, b) < 0; }) -
                  rows.begin());
}

void TCustomMemDataSet::RemoveFromView(uint32_t row)
{
    const int p = ViewPos(row);
    if (p >= 0) {
        view_.erase(size_t(p));
        if (cur_ > p)
            --cur_;
    }
}

void TCustomMemDataSet::PlaceInView(uint32_t row, int preferredPos)
{
    if (!RowVisible(row)) {
        cur_ = std::clamp(preferredPos, 0, int(view_.size()));
        return;
    }
    size_t pos = index_.empty() ? size_t(std::clamp(preferredPos, 0, int(view_.size()))) : SortedInsertPos(row);
    view_.insert(pos, row);
    cur_ = int(pos);
}

void TCustomMemDataSet::OpenCursor()
{
    TDataSet::OpenCursor();
    SetupIndex();
    CompileFilter();
    if (masterLink_->Active() && !masterLink_->FieldNames().trimmed().isEmpty())
        ReadMasterValues();
    RebuildView(false);
}

void TCustomMemDataSet::FilterChanged()
{
    CompileFilter();
    if (Active()) {
        RebuildView(false);
        First();
    }
}

void TCustomMemDataSet::CompileFilter()
{
    std::unique_ptr<memexpr::Expr> expr;
    if (Filtered() && !Filter().trimmed().isEmpty()) {
        expr = std::make_unique<memexpr::Expr>();
        expr->Compile(Filter(),
                      {[this](const QString& name, TFieldType& type) {
                          const int i = FieldDefs().IndexOf(name);
                          if (i >= 0)
                              type = FieldDefs()[i].DataType;
                          return i;
                      }},
                      false);
    }
    filterExpr_ = std::move(expr);
}

void TCustomMemDataSet::FetchAllRows()
{
    while (!FetchComplete())
        if (!FetchMore())
            break;
}

uint32_t TCustomMemDataSet::AddLoadedRow(const std::vector<Variant>& values)
{
    const uint32_t row = store_->NewRow(false);
    const int cols = store_->ColumnCount();
    static const Variant null = Null;
    for (int c = 0; c < cols; ++c)
        store_->Set(row, c, size_t(c) < values.size() ? values[size_t(c)] : null);
    return row;
}

void TCustomMemDataSet::RowsLoaded(uint32_t firstNew)
{
    if (!index_.empty()) {
        RebuildView(true);
        return;
    }
    const uint32_t n = store_->RowCount();
    for (uint32_t r = firstNew; r < n; ++r)
        if (RowVisible(r)) {
            view_.push_back(r);
            AggregateRow(r, +1);
        }
}

// ---------------------------------------------------------------------------------------------------------------
// The record-buffer protocol

TGetResult TCustomMemDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    Buf* b = static_cast<Buf*>(buffer);
    const int size = int(view_.size());
    switch (mode) {
    case gmNext:
        if (cur_ < int(view_.size()) - 1) {
            ++cur_;
        } else {
            const size_t before = view_.size();
            while (view_.size() == before && !FetchComplete() && FetchMore()) {
            }
            if (view_.size() > before && cur_ < int(view_.size()) - 1) {
                ++cur_;
            } else {
                cur_ = int(view_.size());
                return grEOF;
            }
        }
        break;
    case gmPrior:
        if (cur_ > size)
            cur_ = size;
        if (cur_ > 0) {
            --cur_;
        } else {
            cur_ = -1;
            return grBOF;
        }
        break;
    case gmCurrent:
        if (cur_ < 0 || cur_ >= size)
            return grError;
        break;
    }
    b->row = view_[size_t(cur_)];
    b->pos = cur_;
    b->editing = false;
    b->edit.clear();
    b->Flag = bfCurrent;
    return grOK;
}

void TCustomMemDataSet::InternalFirst() { cur_ = -1; }

void TCustomMemDataSet::InternalLast()
{
    FetchAllRows();
    cur_ = int(view_.size());
}

void TCustomMemDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    const Buf* b = static_cast<const Buf*>(buffer);
    if (b->pos >= 0 && b->pos < int(view_.size()) && view_[size_t(b->pos)] == b->row) {
        cur_ = b->pos;
        return;
    }
    const int p = ViewPos(b->row);
    if (p >= 0)
        cur_ = p;
}

void TCustomMemDataSet::GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const
{
    const uint32_t row = static_cast<const Buf*>(buffer)->row;
    data = QByteArray(reinterpret_cast<const char*>(&row), sizeof row);
}

namespace {
uint32_t BookmarkRow(const TBookmark& bm)
{
    if (bm.size() != sizeof(uint32_t))
        return ~0u;
    uint32_t row;
    std::memcpy(&row, bm.constData(), sizeof row);
    return row;
}
}  // namespace

void TCustomMemDataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    const int p = ViewPos(BookmarkRow(bookmark));
    if (p < 0)
        DatabaseError(SBookmarkNotFound, this);
    cur_ = p;
}

bool TCustomMemDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && ViewPos(BookmarkRow(bookmark)) >= 0;
}

int TCustomMemDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    const int x = ViewPos(BookmarkRow(a)), y = ViewPos(BookmarkRow(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool TCustomMemDataSet::GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const
{
    if (field->FieldKind == fkAggregate) {
        auto& aggs = FieldAggregates()[this];
        auto it = aggs.find(field);
        auto* self = const_cast<TCustomMemDataSet*>(this);
        const QString expr = static_cast<const TAggregateField*>(field)->Expression;
        if (it == aggs.end() || it->second->Expression() != expr) {
            auto agg = std::make_unique<TAggregate>(self);
            agg->SetExpression(expr);
            it = aggs.insert_or_assign(field, std::move(agg)).first;
        }
        it->second->Active = static_cast<const TAggregateField*>(field)->Active;
        value = it->second->Value();
        return !value.IsEmptyOrNull();
    }
    const int col = field->FieldNo() - 1;
    if (col < 0 || col >= store_->ColumnCount())
        return false;
    if (State() == dsSetKey && editingKey_) {
        value = (*editingKey_)[size_t(col)];
        return !value.IsEmptyOrNull();
    }
    const Buf* b = static_cast<const Buf*>(buffer);
    if (b->editing) {
        value = b->edit[size_t(col)];
        return !value.IsEmptyOrNull();
    }
    if (b->row == ~0u || b->row >= store_->RowCount())
        return false;
    store_->Get(b->row, col, value);
    return !value.IsEmptyOrNull();
}

void TCustomMemDataSet::SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value)
{
    const int col = field->FieldNo() - 1;
    if (col < 0 || col >= store_->ColumnCount())
        DatabaseError(Format(QStringLiteral("Field '%s' cannot be modified"), {field->DisplayName()}), this);
    if (State() == dsSetKey && editingKey_) {
        (*editingKey_)[size_t(col)] = value;
        return;
    }
    Buf* b = static_cast<Buf*>(buffer);
    if (!b->editing) {
        // An internal calculated field is stored when its record is posted; on a record only being read the
        // handler's value is not kept.
        if (field->FieldKind == fkInternalCalc && (State() == dsCalcFields || State() == dsInternalCalc))
            return;
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    }
    b->edit[size_t(col)] = value;
}

bool TCustomMemDataSet::ColumnChanged(uint32_t row, uint32_t image, int col) const
{
    return !store_->SameValue(row, image, col);
}

bool TCustomMemDataSet::GetStateFieldValue(TDataSetState state, const TField* field, Variant& value) const
{
    const int col = field->FieldNo() - 1;
    const Buf* b = static_cast<const Buf*>(CurrentBuffer());
    if (col < 0 || !b || !Active())
        return TDataSet::GetStateFieldValue(state, field, value);
    const uint32_t row = b->row;
    if (isDelta_ && row != ~0u && row < deltaInfo_.size()) {
        const DeltaInfo& info = deltaInfo_[row];
        switch (state) {
        case dsOldValue:
            if (info.status == usInserted)
                return false;
            store_->Get(info.status == usModified ? info.original : row, col, value);
            return true;
        case dsNewValue:
            if (info.status == usDeleted || info.status == usUnmodified)
                return false;
            if (info.status == usModified && !info.changed[size_t(col)])
                return false;  // unchanged: Unassigned
            store_->Get(row, col, value);
            return true;
        default: store_->Get(row, col, value); return true;
        }
    }
    if (state == dsNewValue) {
        if (b->editing) {
            value = b->edit[size_t(col)];
            return true;
        }
        if (row == ~0u)
            return false;
        store_->Get(row, col, value);
        return true;
    }
    if (row == ~0u)
        return false;  // a new record has no old or stored value
    if (state == dsOldValue && !b->editing) {
        const uint8_t flags = store_->Flags(row);
        if (flags & rsInserted)
            return false;
        if (flags & rsModified)
            for (const LogEntry& e : log_)
                if (e.row == row && e.kind == ukModify) {
                    store_->Get(e.image, col, value);
                    return true;
                }
    }
    store_->Get(row, col, value);
    return true;
}

int TCustomMemDataSet::GetRecordCount() const { return int(view_.size()); }

int TCustomMemDataSet::GetRecNo() const
{
    if (State() == dsInsert)
        return cur_ + 1;
    return cur_ >= 0 && cur_ < int(view_.size()) ? cur_ + 1 : 0;
}

void TCustomMemDataSet::InternalSetRecNo(int value)
{
    if (value >= 1 && value <= int(view_.size()))
        cur_ = value - 1;
}

int TCustomMemDataSet::StoredRowCount() const
{
    int n = 0;
    for (uint32_t r = 0; r < store_->RowCount(); ++r)
        if ((store_->Flags(r) & rsLive) && !(store_->Flags(r) & (rsDeleted | rsImage)))
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void TCustomMemDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    Buf* b = static_cast<Buf*>(buffer);
    b->row = ~0u;
    b->editing = true;
    b->edit.assign(size_t(store_->ColumnCount()), Variant(Null));
    if (masterActive_)
        for (size_t i = 0; i < masterValues_.size() && i < index_.size(); ++i)
            b->edit[size_t(index_[i].col)] = masterValues_[i];
}

void TCustomMemDataSet::InternalEdit()
{
    Buf* b = static_cast<Buf*>(CurrentBuffer());
    b->edit.resize(size_t(store_->ColumnCount()));
    for (int c = 0; c < store_->ColumnCount(); ++c)
        store_->Get(b->row, c, b->edit[size_t(c)]);
    b->editing = true;
}

void TCustomMemDataSet::InternalCancel()
{
    Buf* b = static_cast<Buf*>(CurrentBuffer());
    b->editing = false;
    b->edit.clear();
}

void TCustomMemDataSet::WriteBuffer(uint32_t row, const std::vector<Variant>& values)
{
    for (int c = 0; c < store_->ColumnCount(); ++c)
        store_->Set(row, c, values[size_t(c)]);
}

void TCustomMemDataSet::CheckUniqueKeys(const std::vector<Variant>& values, uint32_t self)
{
    for (const TIndexDef& def : IndexDefs) {
        if (!(def.Options & (ixUnique | ixPrimary)))
            continue;
        std::vector<int> cols;
        for (const QString& n : SplitFieldNames(def.Fields)) {
            const int c = FieldDefs().IndexOf(n);
            if (c >= 0)
                cols.push_back(c);
        }
        if (cols.empty())
            continue;
        const bool ci = def.Options & ixCaseInsensitive;
        for (uint32_t r = 0; r < store_->RowCount(); ++r) {
            if (r == self || !(store_->Flags(r) & rsLive) || (store_->Flags(r) & (rsDeleted | rsImage)))
                continue;
            bool same = true;
            for (int c : cols)
                if (CompareStoredToKey(*store_, r, c, values[size_t(c)], false, ci) != 0) {
                    same = false;
                    break;
                }
            if (same)
                DatabaseError(Format(SKeyViolation, {def.Name}), this);
        }
    }
}

void TCustomMemDataSet::Log(TUpdateKind kind, uint32_t row, uint32_t image)
{
    log_.push_back({kind, row, image});
    lastRow_ = row;
}

void TCustomMemDataSet::InternalPost()
{
    Buf* b = static_cast<Buf*>(CurrentBuffer());
    // Values are checked before anything is written, so a refused post changes nothing.
    for (TField* f : Fields())
        if (f->FieldKind == fkData && f->DataType() == ftAutoInc && b->edit[size_t(f->FieldNo() - 1)].IsEmptyOrNull()) {
            int64_t next = 1;
            const int c = f->FieldNo() - 1;
            for (uint32_t r = 0; r < store_->RowCount(); ++r)
                if ((store_->Flags(r) & rsLive) && !store_->IsNull(r, c))
                    next = std::max<int64_t>(next, int64_t(store_->AsDouble(r, c)) + 1);
            b->edit[size_t(c)] = int(next);
        }
    if (State() == dsInsert) {
        CheckUniqueKeys(b->edit, ~0u);
        const int preferred = b->Flag == bfEOF ? int(view_.size()) : std::max(cur_, 0);
        const uint32_t row = store_->NewRow();
        WriteBuffer(row, b->edit);
        if (logChanges_) {
            store_->FlagsRef(row) |= rsInserted;
            Log(ukInsert, row, ~0u);
        }
        PlaceInView(row, preferred);
        if (CurrentRow() == row)
            AggregateRow(row, +1);
        b->row = row;
    } else {
        const uint32_t row = b->row;
        CheckUniqueKeys(b->edit, row);
        const int oldPos = ViewPos(row);
        if (oldPos >= 0)
            AggregateRow(row, -1);
        if (logChanges_) {
            const uint32_t image = store_->CopyRow(row);
            Log(ukModify, row, image);
            if (!(store_->Flags(row) & rsInserted))
                store_->FlagsRef(row) |= rsModified;
        }
        WriteBuffer(row, b->edit);
        if (isDelta_ && row < deltaInfo_.size() && deltaInfo_[row].status == usModified) {
            // A corrected delta row (reconcile) sends what now differs from the original.
            DeltaInfo& info = deltaInfo_[row];
            for (int c = 0; c < store_->ColumnCount() && size_t(c) < info.changed.size(); ++c)
                info.changed[size_t(c)] = ColumnChanged(row, info.original, c);
        }
        if (oldPos >= 0) {
            view_.erase(size_t(oldPos));
            cur_ = oldPos;
        }
        PlaceInView(row, oldPos >= 0 ? oldPos : cur_);
        if (CurrentRow() == row)
            AggregateRow(row, +1);
    }
    b->editing = false;
    b->edit.clear();
}

void TCustomMemDataSet::InternalDelete()
{
    const uint32_t row = CurrentRow();
    if (row == ~0u)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    AggregateRow(row, -1);
    view_.erase(size_t(cur_));
    if (logChanges_) {
        store_->FlagsRef(row) |= rsDeleted;
        Log(ukDelete, row, ~0u);
    } else {
        store_->FreeRow(row);
    }
}

void TCustomMemDataSet::InternalRefresh() { RebuildView(true); }

// ---------------------------------------------------------------------------------------------------------------
// Change log

void TCustomMemDataSet::SetLogChanges(bool value)
{
    logChanges_ = value;
}

int TCustomMemDataSet::ChangeCount() const { return int(log_.size()); }

int TCustomMemDataSet::SavePoint() const { return int(log_.size()); }

void TCustomMemDataSet::UndoEntry(const LogEntry& e)
{
    uint8_t& flags = store_->FlagsRef(e.row);
    switch (e.kind) {
    case ukInsert: store_->FreeRow(e.row); break;
    case ukModify: {
        store_->CopyValues(e.image, e.row);
        store_->FreeRow(e.image);
        bool stillModified = false;
        for (const LogEntry& o : log_)
            if (&o != &e && o.row == e.row && o.kind == ukModify && &o < &e)
                stillModified = true;
        if (!stillModified)
            flags &= uint8_t(~rsModified);
        break;
    }
    case ukDelete: flags &= uint8_t(~rsDeleted); break;
    }
}

void TCustomMemDataSet::ReleaseEntry(const LogEntry& e)
{
    switch (e.kind) {
    case ukInsert: store_->FlagsRef(e.row) &= uint8_t(~rsInserted); break;
    case ukModify:
        store_->FreeRow(e.image);
        store_->FlagsRef(e.row) &= uint8_t(~rsModified);
        break;
    case ukDelete: store_->FreeRow(e.row); break;
    }
}

void TCustomMemDataSet::SetSavePoint(int value)
{
    CheckActive();
    if (value < 0 || value > int(log_.size()))
        DatabaseError(QStringLiteral("Invalid save point %1").arg(value), this);
    Cancel();
    while (int(log_.size()) > value) {
        UndoEntry(log_.back());
        log_.pop_back();
    }
    RebuildView(true);
    Resync();
}

bool TCustomMemDataSet::UndoLastChange(bool followChange)
{
    CheckActive();
    Cancel();
    if (log_.empty())
        return false;
    const LogEntry e = log_.back();
    UndoEntry(log_.back());
    log_.pop_back();
    RebuildView(true);
    if (followChange && e.kind != ukInsert) {
        const int p = ViewPos(e.row);
        if (p >= 0)
            cur_ = p;
    }
    Resync();
    return true;
}

void TCustomMemDataSet::CancelUpdates()
{
    if (Active())
        SetSavePoint(0);
}

void TCustomMemDataSet::MergeChangeLog()
{
    CheckActive();
    CheckBrowseMode();
    for (const LogEntry& e : log_)
        ReleaseEntry(e);
    log_.clear();
}

void TCustomMemDataSet::ClearLog() { log_.clear(); }

bool TCustomMemDataSet::RevertRecord()
{
    CheckActive();
    Cancel();
    const uint32_t row = CurrentRow();
    if (row == ~0u)
        return false;
    bool any = false;
    for (size_t i = log_.size(); i-- > 0;)
        if (log_[i].row == row) {
            UndoEntry(log_[i]);
            log_.erase(log_.begin() + std::ptrdiff_t(i));
            any = true;
        }
    RebuildView(true);
    Resync();
    return any;
}

TUpdateStatus TCustomMemDataSet::UpdateStatus() const
{
    const uint32_t row = State() == dsInsert ? ~0u : CurrentRow();
    if (State() == dsInsert)
        return usInserted;
    if (row == ~0u)
        return usUnmodified;
    if (isDelta_ && row < deltaInfo_.size())
        return deltaInfo_[row].status;
    const uint8_t flags = store_->Flags(row);
    if (flags & rsInserted)
        return usInserted;
    if (flags & rsModified)
        return usModified;
    return usUnmodified;
}

void TCustomMemDataSet::ReplaceRows()
{
    store_->Clear();
    log_.clear();
    deltaInfo_.clear();
    view_.clear();
    cur_ = -1;
    InvalidateAggregates();
}

void TCustomMemDataSet::EmptyDataSet()
{
    CheckActive();
    Cancel();
    store_->Clear();
    log_.clear();
    deltaInfo_.clear();
    view_.clear();
    cur_ = -1;
    InvalidateAggregates();
    First();
}

// ---------------------------------------------------------------------------------------------------------------
// Aggregates

void TCustomMemDataSet::SetAggregatesActive(bool value)
{
    aggregatesActive_ = value;
    InvalidateAggregates();
}

void TCustomMemDataSet::InvalidateAggregates()
{
    for (int i = 0; i < aggregates_.Count(); ++i)
        if (aggregates_[i].expr_)
            aggregates_[i].expr_->InvalidateAggregates();
    auto it = FieldAggregates().find(this);
    if (it != FieldAggregates().end())
        for (auto& [f, a] : it->second)
            if (a->expr_)
                a->expr_->InvalidateAggregates();
}

void TCustomMemDataSet::AggregateRow(uint32_t row, int sign)
{
    auto apply = [&](TAggregate& a) {
        if (a.expr_ && !a.expr_->NeedsRescan())
            a.expr_->AddRow(*store_, row, sign);
    };
    for (int i = 0; i < aggregates_.Count(); ++i)
        apply(aggregates_[i]);
    auto it = FieldAggregates().find(this);
    if (it != FieldAggregates().end())
        for (auto& [f, a] : it->second)
            apply(*a);
}

void TCustomMemDataSet::RefreshAggregate(TAggregate& agg)
{
    if (!agg.expr_ || !agg.expr_->NeedsRescan())
        return;
    FetchAllRows();
    agg.expr_->ResetAggregates();
    const uint32_t size = view_.size();
    for (uint32_t p = 0; p < size; ++p)
        agg.expr_->AddRow(*store_, view_[p], +1);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys and ranges

void TCustomMemDataSet::SetKey()
{
    CheckBrowseMode();
    if (index_.empty())
        DatabaseError(SNoIndex, this);
    keyBuf_.assign(size_t(store_->ColumnCount()), Variant());
    editingKey_ = &keyBuf_;
    SetState(dsSetKey);
    DataEvent(deDataSetChange);
}

bool TCustomMemDataSet::GotoKey()
{
    CheckActive();
    if (State() == dsSetKey)
        Post();
    if (index_.empty())
        DatabaseError(SNoIndex, this);
    size_t n = 0;
    while (n < index_.size() && size_t(index_[n].col) < keyBuf_.size() && !keyBuf_[size_t(index_[n].col)].IsEmpty())
        ++n;
    if (n == 0)
        return false;
    QStringList names;
    Variant values = VarArrayCreate(0, int(n) - 1);
    for (size_t i = 0; i < n; ++i) {
        names << FieldDefs()[index_[i].col].Name;
        values[int(i)] = keyBuf_[size_t(index_[i].col)];
    }
    return Locate(names.join(u';'), n == 1 ? values.At(0) : values, 0);
}

bool TCustomMemDataSet::FindKey(const std::vector<Variant>& keyValues)
{
    SetKey();
    try {
        for (size_t i = 0; i < keyValues.size() && i < index_.size(); ++i)
            Fields().FieldByName(FieldDefs()[index_[i].col].Name)->SetValue(keyValues[i]);
    } catch (...) {
        Cancel();
        throw;
    }
    return GotoKey();
}

void TCustomMemDataSet::EditRangeKey(std::vector<Variant>& key)
{
    CheckBrowseMode();
    if (index_.empty())
        DatabaseError(SNoIndex, this);
    key.assign(size_t(store_->ColumnCount()), Variant());
    editingKey_ = &key;
    SetState(dsSetKey);
}

void TCustomMemDataSet::SetRangeStart() { EditRangeKey(rangeStart_); }

void TCustomMemDataSet::SetRangeEnd() { EditRangeKey(rangeEnd_); }

void TCustomMemDataSet::ApplyRange()
{
    CheckBrowseMode();
    if (index_.empty())
        DatabaseError(SNoIndex, this);
    rangeStart_.resize(size_t(store_->ColumnCount()));
    rangeEnd_.resize(size_t(store_->ColumnCount()));
    rangeActive_ = true;
    RebuildView(false);
    First();
}

void TCustomMemDataSet::CancelRange()
{
    CheckBrowseMode();
    if (!rangeActive_)
        return;
    rangeActive_ = false;
    RebuildView(true);
    Resync();
}

void TCustomMemDataSet::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues)
{
    CheckBrowseMode();
    if (index_.empty())
        DatabaseError(SNoIndex, this);
    std::vector<Variant> start(size_t(store_->ColumnCount())), end(size_t(store_->ColumnCount()));
    for (size_t i = 0; i < index_.size(); ++i) {
        TField* f = Fields().FindField(FieldDefs()[index_[i].col].Name);
        if (i < startValues.size())
            start[size_t(index_[i].col)] = f ? f->ConvertValue(startValues[i]) : startValues[i];
        if (i < endValues.size())
            end[size_t(index_[i].col)] = f ? f->ConvertValue(endValues[i]) : endValues[i];
    }
    rangeStart_ = std::move(start);
    rangeEnd_ = std::move(end);
    rangeActive_ = true;
    RebuildView(false);
    First();
}

// ---------------------------------------------------------------------------------------------------------------
// Master/detail

void TCustomMemDataSet::SetMasterSource(TDataSource* source)
{
    masterLink_->SetDataSource(source);
    if (!source && masterActive_)
        MasterDisabled();
}

void TCustomMemDataSet::SetMasterFields(const QString& names) { masterLink_->SetFieldNames(names); }

void TCustomMemDataSet::MasterChanged()
{
    if (!Active() || !masterLink_->Active() || masterLink_->FieldNames().trimmed().isEmpty())
        return;
    CheckBrowseMode();
    ReadMasterValues();
    RebuildView(false);
    First();
}

void TCustomMemDataSet::ReadMasterValues()
{
    std::vector<TField*> masterFields = masterLink_->Fields();
    // Without an index on the link fields the detail orders by fields named like the master's.
    if (index_.size() < masterFields.size()) {
        QStringList names;
        for (TField* f : masterFields)
            names << f->FieldName;
        indexFieldNames_ = names.join(u';');
        indexName_.clear();
        SetupIndex();
    }
    masterValues_.clear();
    for (TField* f : masterFields)
        masterValues_.push_back(f->Value());
    masterActive_ = true;
}

void TCustomMemDataSet::MasterDisabled()
{
    if (!masterActive_)
        return;
    masterActive_ = false;
    if (Active()) {
        RebuildView(false);
        First();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Locate, Lookup, rows for views

bool TCustomMemDataSet::LocateRows(const std::vector<TField*>& fields, const Variant& keyValues,
                                   TLocateOptions options, int& pos)
{
    FetchAllRows();
    const size_t n = fields.size();
    std::vector<Variant> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const Variant& raw = keyValues.IsArray() ? keyValues.At(keyValues.ArrayLowBound() + int(i)) : keyValues;
        // A partial text key stays text; anything else must fit the field (a wrong-typed key is an error).
        keys[i] = (options & loPartialKey) && raw.IsStr() ? raw : fields[i]->ConvertValue(raw);
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    // The active index answers when the key fields are its leading fields.
    bool byIndex = n <= index_.size();
    for (size_t i = 0; byIndex && i < n; ++i) {
        const int col = fields[i]->FieldNo() - 1;
        const bool isStr = store_->Col(col).kind == Kind::Str;
        byIndex = index_[i].col == col && (!isStr || index_[i].caseIns == ci) &&
                  (!partial || isStr || i + 1 < n) && !(partial && i + 1 < n && isStr);
    }
    std::vector<KeyVal> typed(n);
    for (size_t i = 0; i < n; ++i) {
        const int col = fields[i]->FieldNo() - 1;
        const bool isStr = store_->Col(col).kind == Kind::Str;
        const bool last = i + 1 == n;
        typed[i] = byIndex ? MakeKey(*store_, col, keys[i], partial && last, ci || index_[i].caseIns, index_[i].desc)
                           : MakeKey(*store_, col, keys[i], partial && isStr, ci && isStr, false);
    }
    if (byIndex && IndexKeyCacheUsable()) {
        int cached = -1;
        switch (CachedSearch(typed, cached)) {
        case CacheAnswer::Found: pos = cached; return true;
        case CacheAnswer::Missing: return false;
        case CacheAnswer::Unknown: break;
        }
    }
    if (byIndex) {
        const memstore::Store& store = *store_;
        std::vector<uint32_t>& rows = view_.Explicit();
        auto it = std::lower_bound(rows.begin(), rows.end(), 0u, [&](uint32_t row, uint32_t) {
            return CompareKeys(store, row, typed) < 0;
        });
        if (it != rows.end() && CompareKeys(store, *it, typed) == 0) {
            pos = int(it - rows.begin());
            return true;
        }
        return false;
    }
    const uint32_t size = view_.size();
    for (uint32_t p = 0; p < size; ++p)
        if (CompareKeys(*store_, view_[p], typed) == 0) {
            pos = int(p);
            return true;
        }
    return false;
}

namespace {
// The full form of a stored value or a key of a part (null is 0).
uint64_t PartBits(const CachePart& part, Kind kind, int64_t i, double d, const char* text, uint32_t len)
{
    if (part.text)
        return TextBits(text + part.skip, len - part.skip, 0);
    if (kind == Kind::Double)
        return DoubleBits(d);
    if (part.ranged)
        return uint64_t(i) - uint64_t(part.least) + 1;
    return uint64_t(i) ^ (uint64_t(1) << 63);
}
}  // namespace

bool TCustomMemDataSet::IndexKeyCacheUsable()
{
    if (keyCacheView_ == view_.version && keyCacheStore_ == store_->version)
        return keyCacheOk_;
    keyCache_.clear();
    keyCacheTop_.clear();
    keyCacheParts_.clear();
    keyCacheOk_ = false;
    if (++staleSearches_ < 8)
        return false;  // changes come between searches: not worth building
    staleSearches_ = 0;
    keyCacheView_ = view_.version;
    keyCacheStore_ = store_->version;
    const uint32_t size = view_.size();
    int used = 0;
    for (const KeyPart& p : index_) {
        const Column& c = store_->Col(p.col);
        if (used == 64 || (c.kind == Kind::Str && p.caseIns) || c.kind == Kind::Var || c.kind == Kind::Dec ||
            c.kind == Kind::Bool)
            break;
        CachePart part;
        part.col = p.col;
        part.desc = p.desc;
        bool any = false, hasNulls = false;
        const char* common = nullptr;
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t row = view_[i];
            if (c.nulls.get(row)) {
                hasNulls = true;
                continue;
            }
            if (c.kind == Kind::Str) {
                // The prefix every text of the column shares carries no order: the bits go to the bytes after it.
                const StrRef r = c.str[row];
                const uint32_t len = store_->arena.Len(r);
                const char* data = store_->arena.Data(r);
                if (!any) {
                    common = data;
                    part.skip = len;
                } else {
                    uint32_t k = 0;
                    const uint32_t lim = std::min(part.skip, len);
                    while (k < lim && data[k] == common[k])
                        ++k;
                    part.skip = k;
                }
            } else if (c.kind != Kind::Double) {
                const int64_t v = StoredInt(c, row);
                part.least = any ? std::min(part.least, v) : v;
                part.most = any ? std::max(part.most, v) : v;
            }
            any = true;
        }
        if (c.kind == Kind::Str) {
            part.text = true;
            part.width = 64;
            part.common = any ? QByteArray(common, part.skip) : QByteArray();
            part.nullsShared = hasNulls;
            part.textWhole = true;
            for (uint32_t i = 0; i < size && part.textWhole; ++i) {
                const uint32_t row = view_[i];
                if (c.nulls.get(row))
                    continue;
                const StrRef r = c.str[row];
                const uint32_t tail = store_->arena.Len(r) - part.skip;
                part.textWhole = tail <= 8 && std::memchr(store_->arena.Data(r) + part.skip, 0, tail) == nullptr;
            }
        } else if (c.kind == Kind::Double) {
            part.width = 64;
            part.nullsShared = hasNulls;
        } else {
            const uint64_t span = uint64_t(part.most) - uint64_t(part.least);  // values 1..span+1, null 0
            part.ranged = span < (uint64_t(1) << 63);
            part.width = part.ranged ? std::max(1, 64 - __builtin_clzll(span + 1)) : 64;
            part.nullsShared = !part.ranged && hasNulls;
        }
        part.bits = std::min(part.width, 64 - used);
        part.shift = 64 - used - part.bits;
        used += part.bits;
        keyCacheParts_.push_back(part);
        if (part.text)
            break;  // the rest of the bits belong to the text
    }
    if (keyCacheParts_.empty())
        return false;
    std::vector<uint64_t> cache(size);
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t row = view_[i];
        uint64_t key = 0;
        for (const CachePart& part : keyCacheParts_) {
            const Column& c = store_->Col(part.col);
            if (c.nulls.get(row)) {
                key |= PlaceBits(0, part);
                continue;
            }
            uint64_t v;
            if (part.text) {
                const StrRef r = c.str[row];
                v = PartBits(part, c.kind, 0, 0, store_->arena.Data(r), store_->arena.Len(r));
            } else {
                v = PartBits(part, c.kind, c.kind == Kind::Double ? 0 : StoredInt(c, row),
                             c.kind == Kind::Double ? c.dbl[row] : 0, nullptr, 0);
            }
            key |= PlaceBits(v, part);
        }
        cache[i] = key;
    }
    keyCache_ = std::move(cache);
    for (size_t i = 0; i < keyCache_.size(); i += kKeyStride)
        keyCacheTop_.push_back(keyCache_[i]);
    keyCacheOk_ = true;
    return true;
}

TCustomMemDataSet::CacheAnswer TCustomMemDataSet::CachedSearch(const std::vector<KeyVal>& keys, int& pos) const
{
    // The range of cached prefixes the key's rows can have: its own bits for the parts it gives, anything below.
    uint64_t low = 0, high = 0;
    int covered = 0;
    bool exact = keys.size() <= keyCacheParts_.size();
    for (size_t i = 0; i < keys.size() && i < keyCacheParts_.size(); ++i) {
        const KeyVal& k = keys[i];
        const CachePart& part = keyCacheParts_[i];
        uint64_t lo = 0, hi = 0;
        if (!k.null) {
            const Kind kind = store_->Col(part.col).kind;
            if (part.text) {
                if (k.how != KeyVal::Text || uint32_t(k.utf8.size()) < part.skip ||
                    std::memcmp(k.utf8.constData(), part.common.constData(), part.skip) != 0)
                    return CacheAnswer::Unknown;
                if (part.textWhole && uint32_t(k.utf8.size()) - part.skip > 8)
                    return CacheAnswer::Missing;  // longer than every stored text after their common start
                lo = PartBits(part, kind, 0, 0, k.utf8.constData(), uint32_t(k.utf8.size()));
                hi = k.partial ? TextBits(k.utf8.constData() + part.skip, uint32_t(k.utf8.size()) - part.skip, 0xFF)
                               : lo;
            } else if (kind == Kind::Double) {
                if (k.how != KeyVal::Dbl)
                    return CacheAnswer::Unknown;
                lo = hi = DoubleBits(k.d);
            } else {
                int64_t v = k.i;
                if (k.how == KeyVal::Dbl && kind == Kind::Day && k.d == std::trunc(k.d) && std::fabs(k.d) < 2e9)
                    v = int64_t(k.d);
                else if (k.how != KeyVal::Int)
                    return CacheAnswer::Unknown;
                if (part.ranged && (v < part.least || v > part.most))
                    return CacheAnswer::Missing;  // outside every stored value
                lo = hi = PartBits(part, kind, v, 0, nullptr, 0);
            }
        }
        if (part.desc)
            std::swap(lo, hi);
        low |= PlaceBits(lo, part);
        high |= PlaceBits(hi, part);
        covered += part.bits;
        exact = exact && (!part.text || part.textWhole) && !part.nullsShared && part.bits == part.width;
    }
    if (covered < 64)
        high |= (uint64_t(1) << (64 - covered)) - 1;
    // Two-level bounds: the top level names the stretch of kKeyStride keys to search.
    auto bound = [&](uint64_t key, bool upper) {
        const auto t = size_t((upper ? std::upper_bound(keyCacheTop_.begin(), keyCacheTop_.end(), key)
                                     : std::lower_bound(keyCacheTop_.begin(), keyCacheTop_.end(), key)) -
                              keyCacheTop_.begin());
        const auto from = keyCache_.begin() + std::ptrdiff_t(t > 0 ? (t - 1) * kKeyStride : 0);
        const auto to = keyCache_.begin() + std::ptrdiff_t(std::min(t * kKeyStride, keyCache_.size()));
        return size_t((upper ? std::upper_bound(from, to, key) : std::lower_bound(from, to, key)) - keyCache_.begin());
    };
    const size_t lo = bound(low, false);
    if (lo == keyCache_.size() || keyCache_[lo] > high)
        return CacheAnswer::Missing;
    if (exact) {
        pos = int(lo);
        return CacheAnswer::Found;
    }
    // Rows whose prefixes match: the full comparison decides among them (positions, so the view stays as it is).
    const size_t hi = bound(high, true);
    const memstore::Store& store = *store_;
    size_t first = lo, count = hi - lo;
    while (count > 0) {
        const size_t step = count / 2;
        if (CompareKeys(store, view_[first + step], keys) < 0) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    if (first == hi || CompareKeys(store, view_[first], keys) != 0)
        return CacheAnswer::Missing;
    pos = int(first);
    return CacheAnswer::Found;
}

bool TCustomMemDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    if (keyFields != locateFields_ || locateFieldList_.empty()) {
        std::vector<TField*> list;
        GetFieldList(list, keyFields);
        locateFieldList_ = std::move(list);
        locateFields_ = keyFields;
    }
    const std::vector<TField*>& fields = locateFieldList_;
    for (TField* f : fields)
        if (f->FieldNo() <= 0)
            return TDataSet::Locate(keyFields, keyValues, options);  // calculated fields: walk the rows
    if (fields.size() > 1 && (!keyValues.IsArray() || keyValues.ArrayCount() < int(fields.size())))
        DatabaseError(QStringLiteral("Locate on '%1' needs %2 key values").arg(keyFields).arg(fields.size()), this);
    int pos = -1;
    if (!LocateRows(fields, keyValues, options, pos))
        return false;
    DoBeforeScroll();
    cur_ = pos;
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

Variant TCustomMemDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    CheckActive();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    for (TField* f : fields)
        if (f->FieldNo() <= 0)
            return TDataSet::Lookup(keyFields, keyValues, resultFields);
    int pos = -1;
    if (!LocateRows(fields, keyValues, 0, pos))
        return Null;
    Variant result = Null;
    ReadRow(pos, [&] { result = FieldValues(resultFields); });
    return result;
}

bool TCustomMemDataSet::ReadRow(int row, const std::function<void()>& reader)
{
    if (!Active() || row < 0)
        return false;
    if (State() == dsEdit && row == cur_) {
        reader();  // the row being edited shows its pending values
        return true;
    }
    if (row >= int(view_.size())) {
        while (row >= int(view_.size()) && !FetchComplete() && FetchMore()) {
        }
        if (row >= int(view_.size()))
            return false;
    }
    Buf scratch;
    scratch.row = view_[size_t(row)];
    scratch.pos = row;
    CalculateFields(&scratch);
    TDataSetState saved;
    TRecordBuffer savedBuf;
    SetTempState(dsBlockRead, &scratch, saved, savedBuf);
    try {
        reader();
    } catch (...) {
        RestoreState(saved, savedBuf);
        throw;
    }
    RestoreState(saved, savedBuf);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// TMemTable

TMemTable::TMemTable() { SetLogChanges(false); }
TMemTable::~TMemTable() = default;

int TMemTable::LoadFromDataSet(TDataSet* source, bool copyStructure)
{
    if (!source->Active())
        source->Open();
    if (!Active()) {
        if (copyStructure) {
            FieldDefs().Clear();
            for (TField* f : source->Fields())
                if (f->FieldKind == fkData || f->FieldKind == fkInternalCalc)
                    FieldDefs().Add(f->FieldName, f->DataType(), f->Size(), false);
        }
        CreateDataSet();
    }
    // Per source field: its column here and the own field that converts its values (none: taken as they are).
    struct Column {
        TField* source;
        int col;
        TField* own;
    };
    std::vector<Column> map;
    for (TField* f : source->Fields()) {
        const int col = FieldDefs().IndexOf(f->FieldName);
        if (col >= 0)
            map.push_back({f, col, Fields().FindField(FieldDefs()[col].Name)});
    }
    const TBookmark saved = source->Bookmark();
    int count = 0;
    const uint32_t first = Store().RowCount();
    std::vector<Variant> values(size_t(FieldDefs().Count()));
    WithControlsDisabled(source, [&] {
        for (source->First(); !source->Eof(); source->Next()) {
            std::fill(values.begin(), values.end(), Variant(Null));
            for (const Column& c : map)
                values[size_t(c.col)] = c.own ? c.own->ConvertValue(c.source->Value()) : c.source->Value();
            AddLoadedRow(values);
            ++count;
        }
        if (!saved.isEmpty() && source->BookmarkValid(saved))
            source->GotoBookmark(saved);
    });
    RowsLoaded(first);
    First();
    return count;
}
