#pragma once
// Expressions over the rows of an in-memory data set: filters ("GOOD_ID=5 AND NAME<>'x'"), and aggregates
// ("SUM(PRICE_I * QUANT)"). The text is compiled once into a tree that reads the typed columns directly.
#include "MemStore_p.h"

#include <string>

namespace memexpr {

// Dec: an exact number (currency and decimal columns, literals with a fraction); integers and Dec values compute
// and compare exactly with each other, anything with a Float in it as floating values.
enum class T : uint8_t { Null, Int, Float, Str, Bool, Dec };

struct Val {
    T t = T::Null;
    bool isDate = false;
    int64_t i = 0;
    double d = 0;
    const char* s = nullptr;
    uint32_t n = 0;
    Decimal dec;
    double num() const { return t == T::Int || t == T::Bool ? double(i) : (t == T::Dec ? dec.ToDouble() : d); }
    bool exact() const { return t == T::Int || t == T::Dec; }
    Decimal asDec() const { return t == T::Int ? Decimal::FromInt(i) : dec; }
};

enum class Op : uint8_t {
    Const, Field, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Like, IsNull, IsNotNull, In,
    Upper, Lower, Trim, Agg
};
enum class AggKind : uint8_t { Sum, Count, Avg, Min, Max };

struct Node {
    Op op = Op::Const;
    Val val;               // Const
    std::string text;      // string constant storage; scratch for string functions
    int col = -1;          // Field
    bool dateCol = false;  // Field of a date kind
    AggKind agg = AggKind::Sum;
    bool star = false;     // COUNT(*)
    bool fieldVsConst = false;  // a comparison of a stored field with a constant: compared in place
    std::vector<std::unique_ptr<Node>> kids;
    // running state of an aggregate
    double sum = 0;
    Decimal exactSum;         // the same sum while every value added is exact
    bool sumExact = true;
    bool sumHasDec = false;   // some value was a Dec: the sum answers as one
    int64_t count = 0;
    bool dirty = true;
    Val extreme;
    std::string extremeText;
};

// Resolves a field name to a column (and its type); returns -1 when the name is not a stored field.
struct FieldResolver {
    std::function<int(const QString& name, TFieldType& type)> resolve;
};

class Expr {
public:
    // Compiles text; EFilterError "... at position N" for bad syntax, "Field 'X' not found" for an unknown name.
    // With allowAggregates the text may (and must) use SUM/COUNT/AVG/MIN/MAX over row expressions.
    void Compile(const QString& text, const FieldResolver& resolver, bool allowAggregates);
    bool Empty() const { return !root_; }
    // Filters: true only when the expression is true for the row (null counts as false).
    bool Accepts(const memstore::Store& store, uint32_t row);
    // Aggregates
    void ResetAggregates();
    void InvalidateAggregates();  // the next read scans the rows again
    void AddRow(const memstore::Store& store, uint32_t row, int sign);  // sign -1 takes a row back out
    bool NeedsRescan() const;  // MIN/MAX lost their extreme, or a running sum was never computed
    Variant AggregateValue();
    QString Text() const { return text_; }

private:
    std::unique_ptr<Node> root_;
    QString text_;
    std::vector<Node*> aggs_;
};

Val Eval(Node* n, const memstore::Store& store, uint32_t row);

}  // namespace memexpr
