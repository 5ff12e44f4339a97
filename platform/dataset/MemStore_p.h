#pragma once
// Typed column storage of the in-memory data sets. Rows are numbered; each column keeps its values in fixed-size
// chunks of its own type (so growth never copies and never doubles the footprint), texts as UTF-8 in a shared arena,
// and nulls in a bit set. A row costs the width of its values and nothing per cell beyond that.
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
    void resize(uint32_t n)
    {
        while (uint64_t(chunks_.size()) * kChunkSize < n)
            chunks_.emplace_back(new T[kChunkSize]());
        size_ = n;
    }
    uint32_t size() const { return size_; }
    void clear()
    {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t size_ = 0;
};

class BitSet {
public:
    bool get(uint32_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    void set(uint32_t i, bool v)
    {
        uint64_t& w = words_[i >> 6];
        w = v ? (w | (uint64_t(1) << (i & 63))) : (w & ~(uint64_t(1) << (i & 63)));
    }
    void resize(uint32_t n) { words_.resize((n + 63) >> 6); }
    void clear() { words_.clear(); }

private:
    Chunked<uint64_t> words_;
};

// UTF-8 texts in 64 KB blocks; a long text gets a block of its own. Replaced texts leave garbage that Compact()
// reclaims once it outweighs the live texts.
struct StrRef {
    uint32_t pos = 0;  // block << 16 | offset for pooled texts; block << 16 for a text with a block of its own
    uint32_t len = 0;
};

class StrArena {
public:
    StrRef Add(const char* data, uint32_t len);
    const char* Data(StrRef r) const { return blocks_[r.pos >> 16].get() + (r.pos & 0xFFFF); }
    void Release(StrRef r) { garbage_ += r.len; }
    uint64_t Garbage() const { return garbage_; }
    uint64_t Used() const { return used_; }
    void Clear()
    {
        blocks_.clear();
        fill_ = kBlock;
        garbage_ = used_ = 0;
    }

private:
    static constexpr uint32_t kBlock = 1u << 16;
    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t fill_ = kBlock;    // bytes used in the last pooled block
    int32_t poolBlock_ = -1;    // the block new short texts go to
    uint64_t garbage_ = 0;
    uint64_t used_ = 0;
};

enum class Kind : uint8_t { Int32, Int64, Double, Money, Bool, Str, Var };

Kind KindOf(TFieldType type);

class Column {
public:
    explicit Column(Kind kind, bool isDate = false) : kind(kind), isDate(isDate) {}
    Kind kind;
    bool isDate;  // a Double column of dates: values read back as TDateTime
    BitSet nulls;  // set = null
    Chunked<int32_t> i32;
    Chunked<int64_t> i64;  // Int64 and Money (scaled by 10000)
    Chunked<double> dbl;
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

    uint32_t NewRow(bool reuse = true);  // a row of nulls, reusing a freed one unless asked not to
    void FreeRow(uint32_t row);
    uint32_t CopyRow(uint32_t row);  // a copy flagged rsImage (a before-image of the change log)
    void CopyValues(uint32_t from, uint32_t to);
    uint8_t& Flags(uint32_t row) { return flags_[row]; }
    uint8_t Flags(uint32_t row) const { return flags_[row]; }

    bool IsNull(uint32_t row, int c) const { return cols_[size_t(c)]->nulls.get(row); }
    void Get(uint32_t row, int c, Variant& value) const;  // Null for null
    void Set(uint32_t row, int c, const Variant& value);  // value already converted to the field's type
    bool SameValue(uint32_t a, uint32_t b, int c) const;
    int Compare(uint32_t a, uint32_t b, int c, bool caseInsensitive) const;
    double AsDouble(uint32_t row, int c) const;  // numbers and dates as a double
    QString AsString(uint32_t row, int c) const;
    void CompactStrings();

    StrArena arena;

private:
    std::vector<std::unique_ptr<Column>> cols_;
    Chunked<uint8_t> flags_;
    std::vector<uint32_t> free_;
    uint32_t rows_ = 0;
};

}  // namespace memstore
