#include "Variant.h"

#include "Exceptions.h"
#include "Format.h"

#include <atomic>
#include <cmath>
#include <limits>

struct Variant::ArrayData {
    std::atomic<int> ref{1};
    int lowBound = 0;
    std::vector<Variant> items;
};

namespace {
bool isIntegerType(TVarType t)
{
    switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}
}  // namespace

Variant::Variant(const Decimal& v) noexcept : vt_(varDecimal)
{
    u_.dec.lo = quint64(v.Unscaled);
    u_.dec.hi = qint64(v.Unscaled >> 64);
    u_.dec.scale = v.Scale;
}

Variant::Variant(const QString& v) : vt_(varUString)
{
    new (u_.strBuf) QString(v);
}

Variant::Variant(QString&& v) : vt_(varUString)
{
    new (u_.strBuf) QString(std::move(v));
}

Variant::Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}

Variant::Variant(IUnknown* v) : vt_(varUnknown)
{
    u_.intf = v;
    if (v)
        v->_AddRef();
}

Variant::Variant(std::initializer_list<Variant> elements) : vt_(varArray | varVariant)
{
    u_.arr = new ArrayData;
    u_.arr->items.assign(elements.begin(), elements.end());
}

Variant::Variant(const Variant& other) : vt_(varEmpty)
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : vt_(varEmpty)
{
    moveFrom(other);
}

Variant::~Variant()
{
    Clear();
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other);
        Clear();
        moveFrom(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        Clear();
        moveFrom(other);
    }
    return *this;
}

void Variant::Clear()
{
    if (IsStr()) {
        str().~QString();
    } else if (IsInterface()) {
        if (u_.intf)
            u_.intf->_Release();
    } else if (IsArray()) {
        if (u_.arr->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete u_.arr;
    }
    vt_ = varEmpty;
    u_.i64 = 0;
}

void Variant::copyFrom(const Variant& other)
{
    vt_ = other.vt_;
    if (other.IsStr()) {
        new (u_.strBuf) QString(other.str());
    } else if (other.IsInterface()) {
        u_.intf = other.u_.intf;
        if (u_.intf)
            u_.intf->_AddRef();
    } else if (other.IsArray()) {
        u_.arr = other.u_.arr;
        u_.arr->ref.fetch_add(1, std::memory_order_relaxed);
    } else {
        u_ = other.u_;
    }
}

void Variant::moveFrom(Variant& other) noexcept
{
    vt_ = other.vt_;
    if (other.IsStr()) {
        new (u_.strBuf) QString(std::move(other.str()));
        other.str().~QString();
    } else {
        u_ = other.u_;
    }
    other.vt_ = varEmpty;
    other.u_.i64 = 0;
}

bool Variant::IsOrdinal() const
{
    return isIntegerType(vt_) || vt_ == varBoolean;
}

QString Variant::TypeName(TVarType type)
{
    if (type & varArray)
        return QStringLiteral("Array ") + TypeName(type & varTypeMask);
    switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varDecimal: return QStringLiteral("Decimal");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varUInt64: return QStringLiteral("UInt64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    default: return QStringLiteral("$%1").arg(type, 4, 16, QLatin1Char('0')).toUpper();
    }
}

void Variant::castError(TVarType to) const
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(TypeName(vt_), TypeName(to)));
}

namespace {
[[noreturn]] void overflow(TVarType from, TVarType to)
{
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(Variant::TypeName(from), Variant::TypeName(to)));
}
}  // namespace

qint64 Variant::ToInt64() const
{
    switch (vt_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return u_.b ? -1 : 0;  // the automation model's True
    case varUInt64:
        if (u_.u64 > quint64(std::numeric_limits<qint64>::max()))
            overflow(vt_, varInt64);
        return qint64(u_.u64);
    case varSingle:
    case varDouble:
    case varDate: {
        // Floating values round half to even on their way to an integer.
        const double r = std::nearbyint(u_.d);
        if (!std::isfinite(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18)
            overflow(vt_, varInt64);
        return qint64(r);
    }
    case varCurrency: {
        qint64 q = u_.i64 / 10000, r = u_.i64 % 10000;
        if (r > 5000 || r < -5000 || ((r == 5000 || r == -5000) && (q & 1)))
            q += r < 0 ? -1 : 1;
        return q;
    }
    case varDecimal: {
        // Half to even, as for the other fractional kinds: a tie rounded away from zero onto an odd number goes
        // back to the even one.
        const Decimal d = ToDecimal();
        __int128 q = d.Rescaled(0).Unscaled;
        if (q & 1) {
            const Decimal back = d - Decimal(q, 0);
            if (Compare(back, Decimal(5, 1)) == 0 || Compare(back, Decimal(-5, 1)) == 0)
                q -= q > 0 ? 1 : -1;
        }
        if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
            overflow(vt_, varInt64);
        return qint64(q);
    }
    case varString:
    case varUString:
    case varOleStr: {
        qint64 v = 0;
        if (TryStrToInt64(str(), v))
            return v;
        double d = 0;
        if (TryStrToFloat(str(), d))
            return Variant(d).ToInt64();
        castError(varInt64);
    }
    default:
        if (isIntegerType(vt_))
            return u_.i64;
        castError(varInt64);
    }
}

int Variant::ToInt() const
{
    const qint64 v = ToInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        overflow(vt_, varInteger);
    return int(v);
}

double Variant::ToDouble() const
{
    switch (vt_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return u_.b ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
        return u_.d;
    case varCurrency:
        return double(u_.i64) / 10000.0;
    case varDecimal:
        return ToDecimal().ToDouble();
    case varUInt64:
        return double(u_.u64);
    case varString:
    case varUString:
    case varOleStr: {
        double d = 0;
        if (TryStrToFloat(str(), d))
            return d;
        castError(varDouble);
    }
    default:
        if (isIntegerType(vt_))
            return double(u_.i64);
        castError(varDouble);
    }
}

Currency Variant::ToCurrency() const
{
    if (vt_ == varCurrency)
        return Currency::FromScaled(u_.i64);
    if (vt_ == varDecimal || vt_ == varUInt64 || IsStr()) {
        Decimal d;
        try {
            d = ToDecimal();
        } catch (const EVariantTypeCastError&) {
            castError(varCurrency);
        }
        Currency c;
        if (!d.TryToCurrency(c))
            overflow(vt_, varCurrency);
        return c;
    }
    if (isIntegerType(vt_) && vt_ != varUInt64) {
        if (u_.i64 > 922337203685477 || u_.i64 < -922337203685477)
            overflow(vt_, varCurrency);
        return Currency::FromInt(u_.i64);
    }
    try {
        return Currency::FromDouble(ToDouble());
    } catch (const EVariantTypeCastError&) {
        castError(varCurrency);
    } catch (const EVariantOverflowError&) {
        overflow(vt_, varCurrency);
    }
}

Decimal Variant::ToDecimal() const
{
    switch (vt_) {
    case varEmpty:
        return Decimal();
    case varBoolean:
        return Decimal::FromInt(u_.b ? -1 : 0);
    case varCurrency:
        return Decimal::FromCurrency(Currency::FromScaled(u_.i64));
    case varDecimal:
        return Decimal(__int128((unsigned __int128)u_.dec.lo | ((unsigned __int128)u_.dec.hi << 64)), u_.dec.scale);
    case varUInt64:
        return Decimal(__int128(u_.u64), 0);
    case varSingle:
    case varDouble:
    case varDate:
        try {
            return Decimal::FromDouble(u_.d);
        } catch (const EVariantOverflowError&) {
            overflow(vt_, varDecimal);
        }
    case varString:
    case varUString:
    case varOleStr: {
        Decimal d;
        if (Decimal::TryParse(str(), d, FormatSettings.DecimalSeparator) || Decimal::TryParse(str(), d))
            return d;
        double v = 0;
        if (TryStrToFloat(str(), v))
            return Variant(v).ToDecimal();
        castError(varDecimal);
    }
    default:
        if (isIntegerType(vt_))
            return Decimal::FromInt(u_.i64);
        castError(varDecimal);
    }
}

TDateTime Variant::ToDateTime() const
{
    switch (vt_) {
    case varDate:
        return TDateTime(u_.d);
    case varString:
    case varUString:
    case varOleStr: {
        TDateTime dt;
        if (TryStrToDateTime(str(), dt))
            return dt;
        castError(varDate);
    }
    case varBoolean:
        castError(varDate);
    default:
        try {
            return TDateTime(ToDouble());
        } catch (const EVariantTypeCastError&) {
            castError(varDate);
        }
    }
}

bool Variant::ToBool() const
{
    switch (vt_) {
    case varEmpty:
        return false;
    case varBoolean:
        return u_.b;
    case varString:
    case varUString:
    case varOleStr: {
        const QString s = str().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (TryStrToFloat(s, d))
            return d != 0;
        castError(varBoolean);
    }
    default:
        if (IsNumeric() || vt_ == varDate)
            return ToDouble() != 0;
        castError(varBoolean);
    }
}

QString Variant::ToString() const
{
    switch (vt_) {
    case varEmpty:
        return QString();
    case varBoolean:
        return u_.b ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle:
    case varDouble:
        return FloatToStr(u_.d);
    case varCurrency:
        return CurrToStr(Currency::FromScaled(u_.i64));
    case varDecimal:
        return ToDecimal().ToString(FormatSettings.DecimalSeparator);
    case varDate:
        return DateTimeToStr(TDateTime(u_.d));
    case varUInt64:
        return QString::number(u_.u64);
    case varString:
    case varUString:
    case varOleStr:
        return str();
    default:
        if (isIntegerType(vt_))
            return QString::number(u_.i64);
        castError(varUString);
    }
}

IPtr<IUnknown> Variant::ToInterface() const
{
    if (IsInterface())
        return IPtr<IUnknown>(u_.intf);
    if (vt_ <= varNull)
        return {};
    castError(varUnknown);
}

Variant::ArrayData& Variant::array() const
{
    if (!IsArray())
        throw EVariantError(QStringLiteral("Variant is not an array"));
    return *u_.arr;
}

int Variant::ArrayLowBound() const
{
    return array().lowBound;
}

int Variant::ArrayHighBound() const
{
    const ArrayData& a = array();
    return a.lowBound + int(a.items.size()) - 1;
}

int Variant::ArrayCount() const
{
    return int(array().items.size());
}

const Variant& Variant::At(int index) const
{
    const ArrayData& a = array();
    const qint64 pos = qint64(index) - a.lowBound;
    if (pos < 0 || pos >= qint64(a.items.size()))
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    return a.items[size_t(pos)];
}

Variant& Variant::operator[](int index)
{
    ArrayData& a = array();
    const qint64 pos = qint64(index) - a.lowBound;
    if (pos < 0 || pos >= qint64(a.items.size()))
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    if (a.ref.load(std::memory_order_acquire) > 1) {
        auto* copy = new ArrayData;
        copy->lowBound = a.lowBound;
        copy->items = a.items;
        if (a.ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete &a;
        u_.arr = copy;
    }
    return u_.arr->items[size_t(pos)];
}

void Variant::ArrayRedim(int highBound)
{
    ArrayData& a = array();
    if (highBound < a.lowBound - 1)
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    auto* copy = new ArrayData;
    copy->lowBound = a.lowBound;
    copy->items = a.items;
    copy->items.resize(size_t(highBound - a.lowBound + 1));
    if (a.ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete &a;
    u_.arr = copy;
}

Variant Variant::Array(int lowBound, int highBound)
{
    if (highBound < lowBound - 1)
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    Variant v;
    v.vt_ = varArray | varVariant;
    v.u_.arr = new ArrayData;
    v.u_.arr->lowBound = lowBound;
    v.u_.arr->items.resize(size_t(highBound - lowBound + 1));
    return v;
}

Variant Variant::OfType(TVarType type, const Variant& value)
{
    Variant r;
    switch (type) {
    case varEmpty: return r;
    case varNull: return Variant(Null);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: {
        static const struct { TVarType t; qint64 lo, hi; } ranges[] = {
            {varSmallint, -32768, 32767}, {varInteger, INT32_MIN, INT32_MAX}, {varShortInt, -128, 127},
            {varByte, 0, 255}, {varWord, 0, 65535}, {varLongWord, 0, 4294967295LL}};
        const qint64 v = value.ToInt64();
        for (const auto& range : ranges)
            if (range.t == type && (v < range.lo || v > range.hi))
                overflow(value.vt_, type);
        r.vt_ = type;
        r.u_.i64 = v;
        return r;
    }
    case varInt64: return Variant(value.ToInt64());
    case varUInt64: {
        if (value.vt_ == varUInt64)
            return value;
        const qint64 v = value.ToInt64();
        if (v < 0)
            overflow(value.vt_, type);
        return Variant(quint64(v));
    }
    case varSingle: return Variant(float(value.ToDouble()));
    case varDouble: return Variant(value.ToDouble());
    case varCurrency: return Variant(value.ToCurrency());
    case varDecimal: return Variant(value.ToDecimal());
    case varDate: return Variant(value.ToDateTime());
    case varBoolean: return Variant(value.ToBool());
    case varString: case varUString: case varOleStr: {
        r = Variant(value.ToString());
        r.vt_ = type;
        return r;
    }
    case varUnknown: case varDispatch: {
        r = Variant(value.ToInterface().get());
        r.vt_ = type;
        return r;
    }
    default:
        value.castError(type);
    }
}

QVariant Variant::ToQVariant() const
{
    switch (vt_) {
    case varEmpty: return QVariant();
    case varNull: return QVariant(QMetaType(QMetaType::Nullptr));
    case varBoolean: return QVariant(u_.b);
    case varSingle: case varDouble: return QVariant(u_.d);
    case varCurrency: return QVariant(double(u_.i64) / 10000.0);
    case varDecimal: return QVariant(ToDouble());
    case varDate: return QVariant(TDateTime(u_.d).ToQDateTime());
    case varUInt64: return QVariant(quint64(u_.u64));
    case varString: case varUString: case varOleStr: return QVariant(str());
    default:
        if (isIntegerType(vt_))
            return vt_ == varInt64 ? QVariant(qint64(u_.i64)) : QVariant(int(u_.i64));
        if (IsArray()) {
            QVariantList list;
            for (const Variant& item : u_.arr->items)
                list << item.ToQVariant();
            return list;
        }
        return QVariant();
    }
}

Variant Variant::FromQVariant(const QVariant& v)
{
    if (!v.isValid())
        return Variant();
    if (v.isNull())
        return Variant(Null);
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::UShort:
        return Variant(v.toInt());
    case QMetaType::UInt: return Variant(v.toUInt());
    case QMetaType::LongLong: case QMetaType::Long: return Variant(qint64(v.toLongLong()));
    case QMetaType::ULongLong: case QMetaType::ULong: return Variant(quint64(v.toULongLong()));
    case QMetaType::Double: case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QDate: return Variant(TDateTime::FromQDate(v.toDate()));
    case QMetaType::QDateTime: return Variant(TDateTime::FromQDateTime(v.toDateTime()));
    case QMetaType::QTime: return Variant(TDateTime::FromQDateTime(QDateTime(QDate(1899, 12, 30), v.toTime())));
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        Variant r = Array(0, int(list.size()) - 1);
        for (int i = 0; i < list.size(); ++i)
            r[i] = FromQVariant(list[i]);
        return r;
    }
    default:
        return Variant(v.toString());
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}

QString VarToStr(const Variant& v)
{
    return v.IsNull() ? QString() : v.ToString();
}

QString VarToStrDef(const Variant& v, const QString& def)
{
    return v.IsEmptyOrNull() ? def : v.ToString();
}

Variant VarArrayOf(const std::vector<Variant>& elements)
{
    Variant r = Variant::Array(0, int(elements.size()) - 1);
    for (size_t i = 0; i < elements.size(); ++i)
        r[int(i)] = elements[i];
    return r;
}

Variant VarArrayCreate(int lowBound, int highBound)
{
    return Variant::Array(lowBound, highBound);
}

bool VarIsArray(const Variant& v)
{
    return v.IsArray();
}

bool VarIsNull(const Variant& v)
{
    return v.IsNull();
}

bool VarIsEmpty(const Variant& v)
{
    return v.IsEmpty();
}

Variant VarAsType(const Variant& v, TVarType type)
{
    return Variant::OfType(type, v);
}

Variant VarFromDecimal(const Decimal& v)
{
    Currency c;
    if (v.Scale <= 4 && v.TryToCurrency(c))
        return Variant(c);
    return Variant(v);
}

namespace {
template <class T>
TVariantRelationship relate(T a, T b)
{
    return a < b ? TVariantRelationship::vrLessThan
                 : (b < a ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual);
}
}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b)
{
    using R = TVariantRelationship;
    const TVarType ta = a.VarType(), tb = b.VarType();
    if (ta == varEmpty || tb == varEmpty)
        return ta == tb ? R::vrEqual : (ta == varEmpty && b.IsNull()) || (tb == varEmpty && a.IsNull()) ? R::vrNotEqual
               : ta == varEmpty ? R::vrLessThan : R::vrGreaterThan;
    if (ta == varNull || tb == varNull)
        return ta == tb ? R::vrEqual : R::vrNotEqual;
    if (a.IsInterface() || b.IsInterface())
        return a.IsInterface() && b.IsInterface() && a.ToInterface() == b.ToInterface() ? R::vrEqual : R::vrNotEqual;
    if (a.IsArray() || b.IsArray()) {
        if (!a.IsArray() || !b.IsArray() || a.ArrayCount() != b.ArrayCount())
            return R::vrNotEqual;
        for (int i = 0; i < a.ArrayCount(); ++i)
            if (VarCompareValue(a.At(a.ArrayLowBound() + i), b.At(b.ArrayLowBound() + i)) != R::vrEqual)
                return R::vrNotEqual;
        return R::vrEqual;
    }
    if (a.IsStr() && b.IsStr())
        return relate(QString::compare(a.ToString(), b.ToString(), Qt::CaseSensitive), 0);
    // Mixed kinds compare as numbers; a text that holds no number is simply not equal.
    try {
        if (a.IsOrdinal() && b.IsOrdinal() && ta != varUInt64 && tb != varUInt64)
            return relate(a.ToInt64(), b.ToInt64());
        // Exact kinds against each other compare exactly: integers, currency, decimals.
        const auto exact = [](const Variant& v) {
            return (v.IsOrdinal() && v.VarType() != varBoolean) || v.VarType() == varCurrency ||
                   v.VarType() == varDecimal;
        };
        if (exact(a) && exact(b))
            return relate(Compare(a.ToDecimal(), b.ToDecimal()), 0);
        return relate(a.ToDouble(), b.ToDouble());
    } catch (const EVariantError&) {
        return R::vrNotEqual;
    }
}

bool VarSameValue(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}
