#include "SysNum.h"

#include "Exceptions.h"
#include "Format.h"
#include "SysStr.h"

#include <cfenv>
#include <cmath>

int Currency_ID = 1;
int Currency_N = 1;
bool CurrencySymbol = true;
int CurrencyDecimRnd = 2;

TCrcToStrProc FCrcToStr;
TVerifyCrcSystemParamsProc FVerifyCrcSystemParams;

// ---- Rounding

namespace {
// Whole part plus the fraction rounded to nearest, ties to even.
Extended roundHalfEven(Extended x)
{
    Extended whole = 0;
    const Extended frac = std::modf(x, &whole);
    return whole + std::nearbyint(frac);
}
}  // namespace

Extended RoundExt(Extended value, int digits, TDecimalRoundingCtrl ctrl)
{
    if (!std::isfinite(value) || ctrl == drNone)
        return value;
    // The tie rules below rely on round-to-nearest; a library that switched the mode must not change our sums.
    if (std::fegetround() != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    Extended p = 1;
    for (int i = 0, n = std::abs(digits); i < n; ++i)
        p *= 10;
    const Extended e = digits >= 0 ? value * p : value / p;
    // The tolerance grows with the value; past about 3e13 units of the last decimal it would reach whole units and
    // move exact values (RoundF(1e15, 0) would give 1e15 + 1). Representation errors are far smaller than the cap.
    const Extended d = std::min(digits >= 0 ? std::fabs(value * Eps) * p : std::fabs(value * Eps) / p, 1.0L / 64);
    Extended n = 0;
    switch (ctrl) {
    case drHalfEven: {
        n = roundHalfEven(e - d);
        if (std::fmod(n, 2.0L) != 0)
            n = roundHalfEven(e + d);
        break;
    }
    case drHalfPos: n = roundHalfEven(e + d); break;
    case drHalfNeg: n = roundHalfEven(e - d); break;
    case drHalfDown: n = roundHalfEven(std::fabs(e) - d); break;
    case drHalfUp: n = roundHalfEven(std::fabs(e) + d); break;
    case drRndNeg: n = roundHalfEven(e + d - 0.5L); break;
    case drRndPos: n = roundHalfEven(e - d + 0.5L); break;
    case drRndDown: n = roundHalfEven(std::fabs(e) + d - 0.5L); break;
    case drRndUp: n = roundHalfEven(std::fabs(e) - d + 0.5L); break;
    case drNone: return value;
    }
    Extended r = digits >= 0 ? n / p : n * p;
    if ((ctrl == drHalfDown || ctrl == drHalfUp || ctrl == drRndDown || ctrl == drRndUp) && value < 0)
        r = -r;
    return r;
}

Extended RoundF(Extended value, int digits)
{
    return digits < 15 ? RoundExt(value, digits, drHalfUp) : value;
}

Extended rnd(Extended value, int digits)
{
    return RoundF(value, digits);
}

Extended rnd4(Extended value)
{
    return RoundF(value, 4);
}

Extended rnd8(Extended value)
{
    return RoundF(value, 8);
}

Extended RoundStep(int digits)
{
    return Power10(-digits, 1);
}

Extended Power10(int n, Extended x)
{
    for (int i = 0; i < n; ++i)
        x *= 10;
    for (int i = 0; i < -n; ++i)
        x /= 10;
    return x;
}

// ---- Comparison

int cmpf(Extended x, Extended y, int digits)
{
    return Sign(RoundF(x - y, digits));
}

int cmp8(Extended x, Extended y)
{
    return cmpf(x, y, 8);
}

int CompareSum(Extended x, Extended y, int digits)
{
    return cmpf(x, y, digits);
}

bool equf(Extended x, Extended y, int digits)
{
    return cmpf(x, y, digits) == 0;
}

bool equ8(Extended x, Extended y)
{
    return equf(x, y, 8);
}

int estf(Extended x, Extended y, int digits)
{
    const int s = cmpf(x, 0, digits);
    return s <= 0 ? s : 2 + cmpf(x, y, digits);
}

int est8(Extended x, Extended y)
{
    return estf(x, y, 8);
}

int Sign(Extended x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

int BoolToSign(bool b)
{
    return b ? 1 : -1;
}

int CompareInt(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {
bool bothStrings(const Variant& a, const Variant& b)
{
    return a.IsStr() && b.IsStr();
}

int signOf(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

int CompareVar(const Variant& a, const Variant& b, bool ignoreCase)
{
    if (a.IsArray()) {
        for (int k = 0; k <= a.ArrayHighBound(); ++k)
            if (const int c = CompareVar(a.At(k), b.At(k), ignoreCase))
                return c;
        return 0;
    }
    if (ignoreCase && bothStrings(a, b))
        return a.ToString().compare(b.ToString(), Qt::CaseInsensitive);
    switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrGreaterThan: return 1;
    case TVariantRelationship::vrLessThan: return -1;
    default: return 0;
    }
}

int CompareVarEx(const Variant& a, const Variant& b, bool ignoreCase)
{
    if (a.IsArray()) {
        if (!b.IsArray())
            return 3;
        for (int k = 0; k <= a.ArrayHighBound(); ++k)
            if (const int c = CompareVarEx(a.At(k), b.At(k), ignoreCase))
                return c;
        return 0;
    }
    if (ignoreCase && bothStrings(a, b)) {
        const int c = signOf(a.ToString().compare(b.ToString(), Qt::CaseInsensitive));
        return c == 0 ? 0 : (c < 0 ? 1 : 2);
    }
    switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrEqual: return 0;
    case TVariantRelationship::vrLessThan: return 1;
    case TVariantRelationship::vrGreaterThan: return 2;
    default: return 3;
    }
}

// ---- Percent and tax

Extended PercentCalc(Extended a, Extended b)
{
    if (a == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return (a - b) * 100 / a;
}

Extended PercentApply(Extended amount, Extended percent)
{
    const int s = percent > 0 ? 1 : -1;
    return amount + s * amount * std::fabs(percent) / 100;
}

Extended PercentBack(Extended amount, Extended percent)
{
    if (percent == -100)
        return 0;
    return amount * 100 / (percent + 100);
}

Extended TaxSum(Extended sum, Extended rate, int digits)
{
    const Extended tax = rate >= 0 ? sum * rate / 100 : sum * std::fabs(rate) / (std::fabs(rate) + 100);
    return RoundF(tax, digits);
}

Extended TaxApply(Extended sum, Extended rate, int digits)
{
    return RoundF(sum + Sign(rate) * TaxSum(sum, rate, digits), digits);
}

Extended TaxCalc(Extended sum, Extended tax, int digits)
{
    const Extended base = tax >= 0 ? sum : sum - std::fabs(tax);
    if (base == 0)
        return 0;
    return RoundF(std::fabs(tax) / base * 100, digits);
}

// ---- Formatting

namespace {
// The number format of the locale with the given decimals, showing at most 15 significant digits (further
// decimals are zeros rather than the binary noise of the value).
QString numberText(Extended value, int decimals)
{
    int allowed = decimals;
    if (value != 0 && std::isfinite(value)) {
        const int intDigits = std::max(0, int(std::floor(std::log10(std::fabs(value)))) + 1);
        allowed = std::clamp(15 - intDigits, 0, decimals);
    }
    QString text = FloatToStrF(double(value), TFloatFormat::ffNumber, 15, allowed);
    if (allowed < decimals) {
        if (allowed == 0)
            text += FormatSettings.DecimalSeparator;
        text += QString(decimals - allowed, u'0');
    }
    return text;
}
}  // namespace

QString FToStr(Extended value, int minDec, int maxDec, bool approx)
{
    QString prefix;
    if (maxDec < 15) {
        const Extended rounded = RoundF(value, maxDec);
        if (approx && std::fabs(rounded - value) >= std::fabs(value) * 1E-12L + 1E-15L)
            prefix = QStringLiteral("~");
        value = rounded;
    }
    minDec = std::clamp(minDec, 0, 15);
    maxDec = std::min(maxDec, 15);
    QString text = numberText(value, std::max(minDec, maxDec));
    if (minDec < maxDec) {
        const qsizetype sep = text.lastIndexOf(FormatSettings.DecimalSeparator);
        if (sep >= 0 && text.size() - sep - 1 == maxDec) {
            qsizetype keep = text.size();
            while (keep > sep + 1 + minDec && text[keep - 1] == u'0')
                --keep;
            if (keep == sep + 1)
                keep = sep;
            text.truncate(keep);
        }
    }
    return prefix + text;
}

QString FToStrSymb(Extended value, int minDec, int maxDec, uint8_t symbolPos, const QString& symbol, bool approx)
{
    const QString text = FToStr(value, minDec, maxDec, approx);
    if (!CurrencySymbol)
        return text;
    switch (symbolPos) {
    case 0: return symbol + text;
    case 1: return text + symbol;
    case 2: return symbol + u' ' + text;
    case 3: return text + u' ' + symbol;
    default: return text;
    }
}

QString CrcToStr(Extended value, bool withSymbol)
{
    QString text;
    if (FCrcToStr)
        FCrcToStr(value, withSymbol, text);
    return text;
}

void VerifyCrcSystemParams()
{
    if (FVerifyCrcSystemParams)
        FVerifyCrcSystemParams();
}

QString Int0Str(int value, int width)
{
    return PadLeftCh(QString::number(value), u'0', width);
}

QString MemSizeStr(qint64 size, int units)
{
    Extended v = Extended(size);
    int n = 0;
    if (units >= 0 && units <= 8) {
        for (; n < units; ++n)
            v /= 1024;
    } else {
        while (v >= 1024 && n < 8) {
            v /= 1024;
            ++n;
        }
    }
    QString text = FloatToStrF(double(v), TFloatFormat::ffNumber, 15, n < 2 ? 0 : 2) + u' ';
    if (n > 0)
        text += QLatin1Char("kMGTPEZY"[n - 1]);
    return text + u'B';
}

int HexToInt(const QString& s)
{
    return StrToInt(s.isEmpty() || s.startsWith(u'$') ? s : u'$' + s);
}

int HexToInt(const QString& s, int def)
{
    try {
        return HexToInt(s);
    } catch (const Exception&) {
        return def;
    }
}

int SetBitMask(int value, int mask, bool flag)
{
    return flag ? (value | mask) : (value & ~mask);
}

int SetBitFlags(int value, int mask, int flags)
{
    return (value & ~mask) | (flags & mask);
}

// ---- Text to value

bool Str2Bool(const QString& s)
{
    static const QStringList yes = {QStringLiteral("1"), QStringLiteral("T"),  QStringLiteral("TRUE"),
                                    QStringLiteral("Y"), QStringLiteral("YES"), QStringLiteral("Д"),
                                    QStringLiteral("ДА"), QStringLiteral("OK"), QStringLiteral("ON")};
    return StrEnum(s, yes, true) >= 0;
}

bool TryExtractNum(const QString& s, Extended& value)
{
    value = 0;
    bool hasDigit = false;
    for (QChar c : s)
        hasDigit = hasDigit || (c >= u'0' && c <= u'9');
    if (!hasDigit)
        return false;
    // Everything printable except digits and the decimal separator separates the parts.
    TSysCharSet separators = TSysCharSet::Range(32, 47) + TSysCharSet::Range(58, 255);
    separators = separators - TSysCharSet{FormatSettings.DecimalSeparator.unicode()};
    auto isSeparator = [&](QChar c) { return AnsiCode(c) < 0 || separators.Contains(c); };
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSeparator(s[i]))
            ++i;
        const qsizetype start = i;
        bool partDigit = false;
        while (i < s.size() && !isSeparator(s[i])) {
            partDigit = partDigit || (s[i] >= u'0' && s[i] <= u'9');
            ++i;
        }
        double d = 0;
        if (partDigit && TryStrToFloat(s.mid(start, i - start), d)) {
            value = d;
            return true;
        }
    }
    return false;
}

// ---- Variants

bool VarAsBool(const Variant& v)
{
    return v.IsNull() ? false : v.ToBool();
}

Extended VarAsFloat(const Variant& v)
{
    return v.IsNull() ? 0 : Extended(v.ToDouble());
}

Extended VarAsFloat(const Variant& v, Extended def)
{
    return v.IsEmpty() ? def : VarAsFloat(v);
}

int VarAsInt(const Variant& v)
{
    return v.IsNull() ? 0 : v.ToInt();
}

int VarAsInt(const Variant& v, int def)
{
    return v.IsEmpty() ? def : VarAsInt(v);
}

QString VarAsStr(const Variant& v)
{
    if (v.IsNull())
        return QString();
    if (v.VarType() == varDate) {
        const TDateTime dt = v.ToDateTime();
        if (TimeOf(dt).Value != 0)
            return DateToStr(dt) + u' ' + FormatDateTime(QStringLiteral("t"), dt);
        return DateToStr(dt);
    }
    return v.ToString();
}

QString VarAsStr(const Variant& v, const QString& def)
{
    return v.IsEmpty() ? def : VarAsStr(v);
}

Variant VarIfEmpty(const Variant& v, const Variant& def)
{
    return v.IsEmpty() ? def : v;
}

QChar VarAsChar(const Variant& v)
{
    const QString s = VarToStr(v);
    return s.isEmpty() ? QChar(0) : s[0];
}

Variant IntToVar(int value, int nullValue)
{
    return value == nullValue ? Variant(Null) : Variant(value);
}

void VarMerge(Variant& v, const Variant& value)
{
    if (v.IsEmpty()) {
        v = value;
    } else if (v.IsArray()) {
        const int high = v.ArrayHighBound() + 1;
        v.ArrayRedim(high);
        v[high] = value;
    } else {
        v = Variant{v, value};
    }
}

// ---- Minimum, maximum and sorting

int Max(int a, int b)
{
    return a > b ? a : b;
}

int Min(int a, int b)
{
    return a < b ? a : b;
}

int ALZero(int a)
{
    return a > 0 ? a : 0;
}

void SwapInt(int& a, int& b)
{
    std::swap(a, b);
}

void SwapStr(QString& a, QString& b)
{
    a.swap(b);
}

namespace {
// The first element that no later one beats.
template <class T, class Better>
T extreme(const std::vector<T>& values, Better better)
{
    if (values.empty())
        ListIndexError(0);
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (better(values[i], values[best]))
            best = i;
    return values[best];
}
}  // namespace

int MaxInteger(const std::vector<int>& values)
{
    return extreme(values, [](int a, int b) { return a > b; });
}

int MinInteger(const std::vector<int>& values)
{
    return extreme(values, [](int a, int b) { return a < b; });
}

Extended MaxFloat(const std::vector<Extended>& values)
{
    return extreme(values, [](Extended a, Extended b) { return a > b; });
}

Extended MinFloat(const std::vector<Extended>& values)
{
    return extreme(values, [](Extended a, Extended b) { return a < b; });
}

TDateTime MaxOfDT(const std::vector<TDateTime>& values)
{
    return extreme(values, [](TDateTime a, TDateTime b) { return a > b; });
}

TDateTime MinOfDT(const std::vector<TDateTime>& values)
{
    return extreme(values, [](TDateTime a, TDateTime b) { return a < b; });
}

Variant MaxVariant(const std::vector<Variant>& values)
{
    return extreme(values, [](const Variant& a, const Variant& b) {
        return VarCompareValue(a, b) == TVariantRelationship::vrGreaterThan;
    });
}

Variant MinVariant(const std::vector<Variant>& values)
{
    return extreme(values, [](const Variant& a, const Variant& b) {
        return VarCompareValue(a, b) == TVariantRelationship::vrLessThan;
    });
}

void ListQuickSort(void* list, int l, int r, TListSortCompareProc compare, TListSortExchangeProc exchange, void* data)
{
    int i = 0;
    do {
        i = l;
        int j = r;
        int p = int((unsigned(l) + unsigned(r)) >> 1);
        do {
            while (compare(list, i, p, data) < 0)
                ++i;
            while (compare(list, j, p, data) > 0)
                --j;
            if (i <= j) {
                exchange(list, i, j, data);
                // The pivot moved with the exchange.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            ListQuickSort(list, l, j, compare, exchange, data);
        l = i;
    } while (i < r);
}
