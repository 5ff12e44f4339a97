#pragma once
// Typed column storage of the in-memory data sets. Rows are numbered; each column keeps its values in fixed-size
// chunks of its own type (past the first chunk growth never copies and never doubles the footprint), texts as UTF-8
// in a shared arena, and nulls in a bit set. A row costs the width of its values and nothing per cell beyond that.
#include "DB.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace memstore {

constexpr unsigned kChunkShift = 12;
constexpr uint32_t kChunkSize = 1u << kChunkShift;
constexpr uint32_t kChunkMask = kChunkSize - 1;

template <class T>
class Chunked {
public:
    T& operator[](uint32_t i) { return chunks_[i >> kChunkShift][i & kChunkMask]; }
    const T& operator[](uint32_t i) const { return chunks_[i >> kChunkShift][i & kChunkMask]; }
    // The first chunk grows with the rows up to its full size, so that a table of a few rows stays small; the
    // chunks after it are whole and never move.
    void resize(uint32_t n)
    {
        if (n > first_)
            growFirst(n < kChunkSize ? n : kChunkSize);
        while (uint64_t(chunks_.size()) * kChunkSize < n)
            chunks_.emplace_back(new T[kChunkSize]());
        size_ = n;
    }
    uint32_t size() const { return size_; }
    void clear()
    {
        chunks_.clear();
        size_ = 0;
        first_ = 0;
    }

private:
    void growFirst(uint32_t n)
    {
        uint32_t capacity = first_ ? first_ : 8;
        while (capacity < n)
            capacity *= 2;
        std::unique_ptr<T[]> chunk(new T[capacity]());
        if (chunks_.empty()) {
            chunks_.push_back(std::move(chunk));
        } else {
            for (uint32_t i = 0; i < first_; ++i)
                chunk[i] = std::move(chunks_[0][i]);
            chunks_[0] = std::move(chunk);
        }
        first_ = capacity;
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t size_ = 0;
    uint32_t first_ = 0;  // the capacity of the first chunk
};

// Bits that cost nothing until the first one is set (a column without nulls has no null map).
class BitSet {
public:
    bool get(uint32_t i) const { return used_ && ((words_[i >> 6] >> (i & 63)) & 1u); }
    void set(uint32_t i, bool v)
    {
        if (!used_) {
            if (!v)
                return;
            used_ = true;
            words_.resize((n_ + 63) >> 6);
        }
        uint64_t& w = words_[i >> 6];
        w = v ? (w | (uint64_t(1) << (i & 63))) : (w & ~(uint64_t(1) << (i & 63)));
    }
    void resize(uint32_t n)
    {
        n_ = n;
        if (used_)
            words_.resize((n + 63) >> 6);
    }
    void clear()
    {
        words_.clear();
        used_ = false;
        n_ = 0;
    }

private:
    Chunked<uint64_t> words_;
    uint32_t n_ = 0;
    bool used_ = false;
};

// UTF-8 texts in 64 KB blocks, each behind its length (a variable-length prefix: one byte below 128); a long text
// gets a block of its own. Replaced texts leave garbage that CompactStrings() reclaims once it outweighs the live ones.
struct StrRef {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t pos = kNone;  // block << 16 | offset of the length prefix; kNone before a text is written
};

class StrArena {
public:
    StrRef Add(const char* data, uint32_t len);
    const char* Data(StrRef r) const
    {
        const unsigned char* p = Raw(r);
        while (*p & 0x80)
            ++p;
        return reinterpret_cast<const char*>(p + 1);
    }
    uint32_t Len(StrRef r) const
    {
        const unsigned char* p = Raw(r);
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            len |= uint32_t(*p & 0x7F) << shift;
            if (!(*p++ & 0x80))
                return len;
        }
    }
    void Release(StrRef r)
    {
        if (r.pos != StrRef::kNone)
            garbage_ += Len(r);
    }
    uint64_t Garbage() const { return garbage_; }
    uint64_t Used() const { return used_; }
    void Clear()
    {
        blocks_.clear();
        fill_ = kBlock;
        garbage_ = used_ = 0;
    }

private:
    const unsigned char* Raw(StrRef r) const
    {
        return reinterpret_cast<const unsigned char*>(blocks_[r.pos >> 16].get()) + (r.pos & 0xFFFF);
    }
    static constexpr uint32_t kBlock = 1u << 16;
    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t fill_ = kBlock;    // bytes used in the last pooled block
    int32_t poolBlock_ = -1;    // the block new short texts go to
    uint64_t garbage_ = 0;
    uint64_t used_ = 0;
};

enum class Kind : uint8_t { Int16, Int32, Int64, Day, Double, Money, Dec, Bool, Str, Var };

Kind KindOf(TFieldType type);

class Column {
public:
    explicit Column(Kind kind, bool isDate = false, int scale = 0) : kind(kind), isDate(isDate), scale(scale) {}
    Kind kind;
    bool isDate;  // a Double column of dates: values read back as TDateTime
    int scale;    // a Dec column: the decimals every value has
    BitSet nulls;  // set = null
    Chunked<int16_t> i16;
    Chunked<int32_t> i32;  // Int32 and Day (whole days of a date)
    Chunked<int64_t> i64;  // Int64 and Money (scaled by 10000)
    Chunked<double> dbl;
    Chunked<__int128> dec;  // Dec: value * 10^scale
    Chunked<uint8_t> b;
    Chunked<StrRef> str;
    Chunked<Variant> var;  // memo, blob and variant values
    void Resize(uint32_t n);
};

// Row flags
enum : uint8_t { rsLive = 1, rsDeleted = 2, rsInserted = 4, rsModified = 8, rsImage = 16 };

class Store {
public:
    void Define(const TFieldDefs& defs);
    void Clear();
    uint32_t RowCount() const { return rows_; }
    int ColumnCount() const { return int(cols_.size()); }
    Column& Col(int c) { return *cols_[size_t(c)]; }
    const Column& Col(int c) const { return *cols_[size_t(c)]; }

    // A new row (reusing a freed one unless asked not to); the caller writes every column of it (Set or CopyValues).
    uint32_t NewRow(bool reuse = true);
    void FreeRow(uint32_t row);
    uint32_t CopyRow(uint32_t row);  // a copy flagged rsImage (a before-image of the change log)
    void CopyValues(uint32_t from, uint32_t to);
    // Writes row `from` of src (a store of the same columns) into row `to`, a fresh row of this store.
    void CopyValuesFrom(const Store& src, uint32_t from, uint32_t to);
    // Row flags are kept only once a row is something other than a plain live row.
    uint8_t Flags(uint32_t row) const { return flagsUsed_ ? flags_[row] : uint8_t(rsLive); }
    uint8_t& FlagsRef(uint32_t row);

    bool IsNull(uint32_t row, int c) const { return cols_[size_t(c)]->nulls.get(row); }
    void Get(uint32_t row, int c, Variant& value) const;  // Null for null
    void Set(uint32_t row, int c, const Variant& value);  // value already converted to the field's type
    bool SameValue(uint32_t a, uint32_t b, int c) const;
    int Compare(uint32_t a, uint32_t b, int c, bool caseInsensitive) const;
    double AsDouble(uint32_t row, int c) const;  // numbers and dates as a double
    QString AsString(uint32_t row, int c) const;
    void CompactStrings();

    StrArena arena;
    uint64_t version = 0;  // changes with every write

private:
    std::vector<std::unique_ptr<Column>> cols_;
    Chunked<uint8_t> flags_;
    bool flagsUsed_ = false;
    std::vector<uint32_t> free_;
    uint32_t rows_ = 0;
};

}  // namespace memstore
