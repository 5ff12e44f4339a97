#pragma once
// Variant: the tagged value of the automation type system that crosses every boundary of the suite. Type codes are
// the automation ones. Conversions: empty converts to 0, "" and false; null converts to nothing
// and raises (VarToStr gives "" for it); a text converts to a number when it holds one; an interface converts only to
// an interface. Arrays are one-dimensional variant arrays with value semantics (copied on write).
#include "Currency.h"
#include "DateTime.h"
#include "Decimal.h"
#include "Interfaces.h"
#include "platform_rtl_global.h"

#include <QString>
#include <cstdint>
#include <QVariant>
#include <initializer_list>
#include <vector>

using TVarType = uint16_t;
enum : TVarType {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varDecimal = 0x000E,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

struct NullTag {};
inline constexpr NullTag Null{};

class RTL_EXPORT Variant {
public:
    Variant() noexcept : vt_(varEmpty) { u_.i64 = 0; }
    Variant(NullTag) noexcept : vt_(varNull) { u_.i64 = 0; }
    Variant(bool v) noexcept : vt_(varBoolean) { u_.b = v; }
    Variant(int v) noexcept : vt_(varInteger) { u_.i64 = v; }
    Variant(unsigned v) noexcept : vt_(varLongWord) { u_.i64 = v; }
    Variant(long v) noexcept : vt_(varInt64) { u_.i64 = v; }
    Variant(long long v) noexcept : vt_(varInt64) { u_.i64 = v; }
    Variant(unsigned long long v) noexcept : vt_(varUInt64) { u_.u64 = v; }
    Variant(unsigned long v) noexcept : vt_(varUInt64) { u_.u64 = v; }
    Variant(double v) noexcept : vt_(varDouble) { u_.d = v; }
    Variant(float v) noexcept : vt_(varSingle) { u_.d = v; }
    Variant(Currency v) noexcept : vt_(varCurrency) { u_.i64 = v.Scaled; }
    Variant(const Decimal& v) noexcept;
    Variant(TDateTime v) noexcept : vt_(varDate) { u_.d = v.Value; }
    Variant(const QString& v);
    Variant(QString&& v);
    Variant(const char* utf8);
    Variant(QLatin1String v) : Variant(QString(v)) {}
    Variant(QStringView v) : Variant(v.toString()) {}
    Variant(IUnknown* v);
    // Any interface pointer is kept as its IUnknown; other pointers would silently become Booleans, so they do not
    // convert at all.
    template <class T>
        requires(std::is_convertible_v<T*, IUnknown*> && !std::is_same_v<T, IUnknown>)
    Variant(T* v) : Variant(static_cast<IUnknown*>(v))
    {
    }
    template <class T>
        requires(!std::is_convertible_v<T*, IUnknown*> && !std::is_same_v<std::remove_cv_t<T>, char>)
    Variant(T*) = delete;
    template <class T>
    Variant(const IPtr<T>& v) : Variant(static_cast<IUnknown*>(v.get()))
    {
    }
    Variant(std::initializer_list<Variant> elements);  // a variant array 0..n-1
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    ~Variant();

    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    // Small integer kinds and typed strings, for code that must reproduce a type code exactly.
    static Variant OfType(TVarType type, const Variant& value);  // VarAsType
    static Variant Array(int lowBound, int highBound);            // VarArrayCreate([lo, hi], varVariant)

    TVarType VarType() const { return vt_; }
    bool IsEmpty() const { return vt_ == varEmpty; }
    bool IsNull() const { return vt_ == varNull; }
    bool IsEmptyOrNull() const { return vt_ <= varNull; }
    bool IsArray() const { return vt_ & varArray; }
    bool IsStr() const { return vt_ == varString || vt_ == varUString || vt_ == varOleStr; }
    bool IsOrdinal() const;  // integer kinds and Boolean
    bool IsFloat() const { return vt_ == varSingle || vt_ == varDouble || vt_ == varCurrency || vt_ == varDecimal; }
    bool IsNumeric() const { return IsOrdinal() || IsFloat(); }
    bool IsInterface() const { return vt_ == varUnknown || vt_ == varDispatch; }

    // Conversions; EVariantTypeCastError "Could not convert variant of type (X) into type (Y)" when impossible,
    // EVariantOverflowError when the value does not fit.
    int ToInt() const;
    qint64 ToInt64() const;
    double ToDouble() const;
    Currency ToCurrency() const;
    Decimal ToDecimal() const;  // exact for integers, currency and decimals; a double by its shortest text
    TDateTime ToDateTime() const;
    bool ToBool() const;
    QString ToString() const;
    IPtr<IUnknown> ToInterface() const;  // empty and null give an empty reference
    template <class T>
    IPtr<T> ToIntf() const
    {
        return ToInterface().template query<T>();
    }

    // Array access (bounds as created). EVariantBadIndexError outside the bounds, EVariantError on a non-array.
    int ArrayLowBound() const;
    int ArrayHighBound() const;
    int ArrayCount() const;
    const Variant& At(int index) const;
    Variant& operator[](int index);  // detaches a shared array first
    const Variant& operator[](int index) const { return At(index); }
    void ArrayRedim(int highBound);

    // Hot paths of interpreters: the payload without conversion (valid only for the matching VarType()) and stores
    // that skip the general assignment while neither side owns a string, an interface or an array.
    qint64 RawInt64() const noexcept { return u_.i64; }
    double RawDouble() const noexcept { return u_.d; }
    bool RawBool() const noexcept { return u_.b; }
    // A payload of one 64-bit word: the small kinds below 32 other than OleStr, Dispatch, Unknown and Decimal.
    bool IsPlain() const noexcept { return vt_ < 32 && ((1u << vt_) & 0x6300u) == 0; }
    IUnknown* RawUnknown() const noexcept { return u_.intf; }
    Q_ALWAYS_INLINE void SetInt64(qint64 v)
    {
        if (IsPlain()) {
            vt_ = (v >= INT32_MIN && v <= INT32_MAX) ? varInteger : varInt64;
            u_.i64 = v;
        } else {
            assignSlow(v);
        }
    }
    Q_ALWAYS_INLINE void SetDouble(double v)
    {
        if (IsPlain()) {
            vt_ = varDouble;
            u_.d = v;
        } else {
            assignSlow(v);
        }
    }
    Q_ALWAYS_INLINE void SetBool(bool v)
    {
        if (IsPlain()) {
            vt_ = varBoolean;
            u_.i64 = 0;
            u_.b = v;
        } else {
            assignSlow(v);
        }
    }
    Q_ALWAYS_INLINE void Assign(const Variant& o)
    {
        if (IsPlain() && o.IsPlain()) {
            vt_ = o.vt_;
            u_.i64 = o.u_.i64;
        } else {
            *this = o;
        }
    }

    QVariant ToQVariant() const;
    static Variant FromQVariant(const QVariant& v);

    // Type name as messages show it: "Empty", "Null", "Integer", "Double", "String", "Array Variant" ...
    static QString TypeName(TVarType type);
    QString TypeName() const { return TypeName(vt_); }

    // Same value in the sense of the variant comparison: numbers compare numerically across kinds, texts exactly,
    // empty equals empty and null equals null (and nothing else).
    friend RTL_EXPORT bool operator==(const Variant& a, const Variant& b);

    void Clear();

private:
    template <class T>
    Q_NEVER_INLINE void assignSlow(T v)
    {
        if constexpr (std::is_same_v<T, qint64>)
            *this = (v >= INT32_MIN && v <= INT32_MAX) ? Variant(int(v)) : Variant(v);
        else
            *this = Variant(v);
    }
    struct ArrayData;
    void copyFrom(const Variant& other);
    void moveFrom(Variant& other) noexcept;
    [[noreturn]] void castError(TVarType to) const;
    const QString& str() const { return *reinterpret_cast<const QString*>(u_.strBuf); }
    QString& str() { return *reinterpret_cast<QString*>(u_.strBuf); }
    ArrayData& array() const;

    TVarType vt_;
    union U {
        qint64 i64;
        quint64 u64;
        double d;
        bool b;
        IUnknown* intf;
        ArrayData* arr;
        struct {
            quint64 lo;
            qint64 hi;
            int32_t scale;
        } dec;
        alignas(QString) unsigned char strBuf[sizeof(QString)];
    } u_;
    static_assert(sizeof(U) == sizeof(QString), "a variant stays four words");
};

using OleVariant = Variant;
using TArrayOfVariant = std::vector<Variant>;

RTL_EXPORT QString VarToStr(const Variant& v);                       // "" for null
RTL_EXPORT QString VarToStrDef(const Variant& v, const QString& def);  // def for empty and null
RTL_EXPORT Variant VarArrayOf(const std::vector<Variant>& elements);
RTL_EXPORT Variant VarArrayCreate(int lowBound, int highBound);
RTL_EXPORT bool VarIsArray(const Variant& v);
RTL_EXPORT bool VarIsNull(const Variant& v);
RTL_EXPORT bool VarIsEmpty(const Variant& v);
RTL_EXPORT TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
RTL_EXPORT bool VarSameValue(const Variant& a, const Variant& b);
RTL_EXPORT Variant VarAsType(const Variant& v, TVarType type);
// An exact number as a variant: a currency when it has at most four decimals and fits, else a decimal.
RTL_EXPORT Variant VarFromDecimal(const Decimal& v);
