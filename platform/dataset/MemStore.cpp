#include "MemStore_p.h"

#include <cmath>

namespace memstore {

StrRef StrArena::Add(const char* data, uint32_t len)
{
    unsigned char prefix[5];
    uint32_t plen = 0;
    for (uint32_t v = len;; v >>= 7) {
        prefix[plen++] = uint8_t((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
        if (v < 0x80)
            break;
    }
    const uint32_t total = plen + len;
    StrRef r;
    used_ += len;
    if (total > kBlock / 4) {
        blocks_.emplace_back(new char[total]);
        std::memcpy(blocks_.back().get(), prefix, plen);
        std::memcpy(blocks_.back().get() + plen, data, len);
        r.pos = uint32_t(blocks_.size() - 1) << 16;
        return r;
    }
    if (poolBlock_ < 0 || fill_ + total > kBlock) {
        blocks_.emplace_back(new char[kBlock]);
        poolBlock_ = int32_t(blocks_.size() - 1);
        fill_ = 0;
    }
    char* dst = blocks_[size_t(poolBlock_)].get() + fill_;
    std::memcpy(dst, prefix, plen);
    if (len)
        std::memcpy(dst + plen, data, len);
    r.pos = (uint32_t(poolBlock_) << 16) | fill_;
    fill_ += total;
    return r;
}

uint8_t& Store::FlagsRef(uint32_t row)
{
    if (!flagsUsed_) {
        flagsUsed_ = true;
        flags_.resize(rows_);
        for (uint32_t r = 0; r < rows_; ++r)
            flags_[r] = rsLive;
    }
    return flags_[row];
}

Kind KindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: return Kind::Int16;
    case ftInteger: case ftWord: case ftAutoInc: return Kind::Int32;
    case ftLargeint: return Kind::Int64;
    case ftDate: return Kind::Day;
    case ftFloat: case ftCurrency: case ftTime: case ftDateTime: case ftTimeStamp: return Kind::Double;
    case ftBCD: return Kind::Money;
    case ftFMTBcd: return Kind::Dec;
    case ftBoolean: return Kind::Bool;
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: case ftGuid: return Kind::Str;
    default: return Kind::Var;
    }
}

void Column::Resize(uint32_t n)
{
    nulls.resize(n);
    switch (kind) {
    case Kind::Int16: i16.resize(n); break;
    case Kind::Int32: case Kind::Day: i32.resize(n); break;
    case Kind::Int64: case Kind::Money: i64.resize(n); break;
    case Kind::Double: dbl.resize(n); break;
    case Kind::Dec: dec.resize(n); break;
    case Kind::Bool: b.resize(n); break;
    case Kind::Str: str.resize(n); break;
    case Kind::Var: var.resize(n); break;
    }
}

void Store::Define(const TFieldDefs& defs)
{
    Clear();
    cols_.clear();
    for (const TFieldDef& d : defs)
        cols_.push_back(std::make_unique<Column>(
            KindOf(d.DataType),
            d.DataType == ftDate || d.DataType == ftTime || d.DataType == ftDateTime || d.DataType == ftTimeStamp,
            d.DataType == ftFMTBcd ? DecimalFieldScale(d.Size) : 0));
}

void Store::Clear()
{
    ++version;
    for (auto& c : cols_) {
        const Kind k = c->kind;
        c = std::make_unique<Column>(k, c->isDate, c->scale);
    }
    flags_.clear();
    flagsUsed_ = false;
    free_.clear();
    arena.Clear();
    rows_ = 0;
}

uint32_t Store::NewRow(bool reuse)
{
    uint32_t row;
    if (reuse && !free_.empty()) {
        row = free_.back();
        free_.pop_back();
    } else {
        row = rows_++;
        if (flagsUsed_)
            flags_.resize(rows_);
        for (auto& c : cols_)
            c->Resize(rows_);
    }
    if (flagsUsed_)
        flags_[row] = rsLive;
    return row;
}

void Store::FreeRow(uint32_t row)
{
    ++version;
    for (size_t c = 0; c < cols_.size(); ++c) {
        Column& col = *cols_[c];
        if (col.kind == Kind::Str) {
            if (!col.nulls.get(row))
                arena.Release(col.str[row]);
            col.str[row] = StrRef();
        } else if (col.kind == Kind::Var)
            col.var[row] = Variant();
        col.nulls.set(row, true);
    }
    FlagsRef(row) = 0;
    free_.push_back(row);
}

void Store::CopyValues(uint32_t from, uint32_t to)
{
    ++version;
    for (size_t ci = 0; ci < cols_.size(); ++ci) {
        Column& c = *cols_[ci];
        if (c.kind == Kind::Str && !c.nulls.get(to))
            arena.Release(c.str[to]);
        if (c.kind == Kind::Str)
            c.str[to] = StrRef();
        const bool isNull = c.nulls.get(from);
        c.nulls.set(to, isNull);
        switch (c.kind) {
        case Kind::Int16: c.i16[to] = c.i16[from]; break;
        case Kind::Int32: case Kind::Day: c.i32[to] = c.i32[from]; break;
        case Kind::Int64: case Kind::Money: c.i64[to] = c.i64[from]; break;
        case Kind::Double: c.dbl[to] = c.dbl[from]; break;
        case Kind::Dec: c.dec[to] = c.dec[from]; break;
        case Kind::Bool: c.b[to] = c.b[from]; break;
        case Kind::Str:
            if (!isNull) {
                const StrRef r = c.str[from];
                std::string copy(arena.Data(r), arena.Len(r));  // the arena may grow a block while adding
                c.str[to] = arena.Add(copy.data(), uint32_t(copy.size()));
            }
            break;
        case Kind::Var: c.var[to] = c.var[from]; break;
        }
    }
}

void Store::CopyValuesFrom(const Store& src, uint32_t from, uint32_t to)
{
    ++version;
    for (size_t ci = 0; ci < cols_.size(); ++ci) {
        Column& c = *cols_[ci];
        const Column& s = *src.cols_[ci];
        const bool isNull = s.nulls.get(from);
        c.nulls.set(to, isNull);
        if (isNull) {
            if (c.kind == Kind::Var)
                c.var[to] = Variant();
            continue;
        }
        switch (c.kind) {
        case Kind::Int16: c.i16[to] = s.i16[from]; break;
        case Kind::Int32: case Kind::Day: c.i32[to] = s.i32[from]; break;
        case Kind::Int64: case Kind::Money: c.i64[to] = s.i64[from]; break;
        case Kind::Double: c.dbl[to] = s.dbl[from]; break;
        case Kind::Dec: c.dec[to] = s.dec[from]; break;
        case Kind::Bool: c.b[to] = s.b[from]; break;
        case Kind::Str: {
            const StrRef r = s.str[from];
            c.str[to] = arena.Add(src.arena.Data(r), src.arena.Len(r));
            break;
        }
        case Kind::Var: c.var[to] = s.var[from]; break;
        }
    }
}

uint32_t Store::CopyRow(uint32_t row)
{
    const uint32_t copy = NewRow();
    CopyValues(row, copy);
    FlagsRef(copy) = rsImage;
    return copy;
}

void Store::Get(uint32_t row, int ci, Variant& value) const
{
    const Column& c = *cols_[size_t(ci)];
    if (c.nulls.get(row)) {
        value = Null;
        return;
    }
    switch (c.kind) {
    case Kind::Int16: value = int(c.i16[row]); break;
    case Kind::Int32: value = int(c.i32[row]); break;
    case Kind::Day: value = TDateTime(double(c.i32[row])); break;
    case Kind::Int64: value = (long long)c.i64[row]; break;
    case Kind::Money: value = Currency::FromScaled(c.i64[row]); break;
    case Kind::Dec: value = Decimal(c.dec[row], c.scale); break;
    case Kind::Double: value = c.isDate ? Variant(TDateTime(c.dbl[row])) : Variant(c.dbl[row]); break;
    case Kind::Bool: value = bool(c.b[row]); break;
    case Kind::Str: {
        const StrRef r = c.str[row];
        value = QString::fromUtf8(arena.Data(r), qsizetype(arena.Len(r)));
        break;
    }
    case Kind::Var: value = c.var[row]; break;
    }
}

void Store::Set(uint32_t row, int ci, const Variant& value)
{
    ++version;
    Column& c = *cols_[size_t(ci)];
    if (c.kind == Kind::Str && !c.nulls.get(row)) {
        arena.Release(c.str[row]);
        c.str[row] = StrRef();
    }
    if (value.IsEmptyOrNull()) {
        c.nulls.set(row, true);
        if (c.kind == Kind::Var)
            c.var[row] = Variant();
        return;
    }
    switch (c.kind) {
    case Kind::Int16: c.i16[row] = int16_t(value.ToInt()); break;
    case Kind::Int32: c.i32[row] = value.ToInt(); break;
    case Kind::Day: c.i32[row] = int32_t(std::trunc(value.ToDateTime().Value)); break;
    case Kind::Int64: c.i64[row] = value.ToInt64(); break;
    case Kind::Money: c.i64[row] = value.ToCurrency().Scaled; break;
    case Kind::Dec: c.dec[row] = value.ToDecimal().Rescaled(c.scale).Unscaled; break;
    case Kind::Double:
        c.dbl[row] = value.VarType() == varDate ? value.ToDateTime().Value : value.ToDouble();
        break;
    case Kind::Bool: c.b[row] = value.ToBool() ? 1 : 0; break;
    case Kind::Str: {
        const QByteArray utf8 = value.ToString().toUtf8();
        c.str[row] = arena.Add(utf8.constData(), uint32_t(utf8.size()));
        break;
    }
    case Kind::Var: c.var[row] = value; break;
    }
    c.nulls.set(row, false);
    if (arena.Garbage() > (1u << 20) && arena.Garbage() > arena.Used() / 2)
        CompactStrings();
}

bool Store::SameValue(uint32_t a, uint32_t b, int ci) const
{
    const Column& c = *cols_[size_t(ci)];
    if (c.kind == Kind::Var) {
        Variant x, y;
        Get(a, ci, x);
        Get(b, ci, y);
        return x.IsEmptyOrNull() ? y.IsEmptyOrNull() : (!y.IsEmptyOrNull() && x.VarType() == y.VarType() && x == y);
    }
    return Compare(a, b, ci, false) == 0;
}

int Store::Compare(uint32_t a, uint32_t b, int ci, bool caseInsensitive) const
{
    const Column& c = *cols_[size_t(ci)];
    const bool na = c.nulls.get(a), nb = c.nulls.get(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (c.kind) {
    case Kind::Int16: return c.i16[a] < c.i16[b] ? -1 : (c.i16[a] > c.i16[b] ? 1 : 0);
    case Kind::Int32: case Kind::Day: return c.i32[a] < c.i32[b] ? -1 : (c.i32[a] > c.i32[b] ? 1 : 0);
    case Kind::Int64: case Kind::Money: return c.i64[a] < c.i64[b] ? -1 : (c.i64[a] > c.i64[b] ? 1 : 0);
    case Kind::Double: return c.dbl[a] < c.dbl[b] ? -1 : (c.dbl[a] > c.dbl[b] ? 1 : 0);
    case Kind::Dec: return c.dec[a] < c.dec[b] ? -1 : (c.dec[a] > c.dec[b] ? 1 : 0);
    case Kind::Bool: return int(c.b[a]) - int(c.b[b]);
    case Kind::Str: {
        const StrRef x = c.str[a], y = c.str[b];
        if (caseInsensitive) {
            const int r = QString::fromUtf8(arena.Data(x), arena.Len(x))
                              .compare(QString::fromUtf8(arena.Data(y), arena.Len(y)), Qt::CaseInsensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        const uint32_t xl = arena.Len(x), yl = arena.Len(y);
        const int r = std::memcmp(arena.Data(x), arena.Data(y), std::min(xl, yl));
        if (r)
            return r < 0 ? -1 : 1;
        return xl < yl ? -1 : (xl > yl ? 1 : 0);
    }
    case Kind::Var: {
        Variant x, y;
        Get(a, ci, x);
        Get(b, ci, y);
        try {
            return CompareValues(x, y, caseInsensitive);
        } catch (const Exception&) {
            return 0;
        }
    }
    }
    return 0;
}

double Store::AsDouble(uint32_t row, int ci) const
{
    const Column& c = *cols_[size_t(ci)];
    switch (c.kind) {
    case Kind::Int16: return c.i16[row];
    case Kind::Int32: case Kind::Day: return c.i32[row];
    case Kind::Int64: return double(c.i64[row]);
    case Kind::Money: return double(c.i64[row]) / 10000.0;
    case Kind::Dec: return Decimal(c.dec[row], c.scale).ToDouble();
    case Kind::Double: return c.dbl[row];
    case Kind::Bool: return c.b[row];
    default: {
        Variant v;
        Get(row, ci, v);
        return v.ToDouble();
    }
    }
}

QString Store::AsString(uint32_t row, int ci) const
{
    Variant v;
    Get(row, ci, v);
    return VarToStr(v);
}

void Store::CompactStrings()
{
    StrArena fresh;
    for (auto& cp : cols_) {
        Column& c = *cp;
        if (c.kind != Kind::Str)
            continue;
        for (uint32_t r = 0; r < rows_; ++r)
            if (Flags(r) && !c.nulls.get(r) && c.str[r].pos != StrRef::kNone) {
                const StrRef old = c.str[r];
                c.str[r] = fresh.Add(arena.Data(old), arena.Len(old));
            }
    }
    arena = std::move(fresh);
}

}  // namespace memstore
