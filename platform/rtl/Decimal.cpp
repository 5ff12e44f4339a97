#include "Decimal.h"

#include "Exceptions.h"

#include <QLocale>
#include <cmath>

namespace {
using u128 = unsigned __int128;

constexpr int kMaxDigits = 38;

// 10^0 .. 10^38
struct Powers {
    __int128 p[kMaxDigits + 1];
    constexpr Powers() : p()
    {
        p[0] = 1;
        for (int i = 1; i <= kMaxDigits; ++i)
            p[i] = p[i - 1] * 10;
    }
};
constexpr Powers kPow;

[[noreturn]] void decimalOverflow()
{
    throw EVariantOverflowError(QStringLiteral("Decimal overflow"));
}

// value * 10^n, false when it does not fit.
bool scaleUp(__int128 value, int n, __int128& out)
{
    if (n > kMaxDigits)
        return value == 0 ? (out = 0, true) : false;
    return !__builtin_mul_overflow(value, kPow.p[n], &out);
}

// value / 10^n rounded half away from zero.
__int128 scaleDown(__int128 value, int n)
{
    if (n > kMaxDigits)
        return 0;
    const __int128 d = kPow.p[n];
    __int128 q = value / d;
    const __int128 r = value % d;
    const u128 twice = u128(r < 0 ? -r : r) * 2;
    if (twice >= u128(d))
        q += value < 0 ? -1 : 1;
    return q;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
}  // namespace

Decimal Decimal::Rescaled(int scale) const
{
    if (scale < 0 || scale > MaxScale)
        throw EVariantOverflowError(QStringLiteral("Decimal scale %1 is out of range").arg(scale));
    if (scale == Scale)
        return *this;
    if (scale < Scale)
        return Decimal(scaleDown(Unscaled, Scale - scale), scale);
    __int128 v;
    if (!scaleUp(Unscaled, scale - Scale, v))
        decimalOverflow();
    return Decimal(v, scale);
}

bool Decimal::TryToCurrency(Currency& value) const
{
    __int128 v;
    if (Scale > 4)
        v = scaleDown(Unscaled, Scale - 4);
    else if (!scaleUp(Unscaled, 4 - Scale, v))
        return false;
    if (v > INT64_MAX || v < INT64_MIN)
        return false;
    value = Currency::FromScaled(int64_t(v));
    return true;
}

double Decimal::ToDouble() const
{
    constexpr __int128 exact = __int128(1) << 53;
    if (Unscaled < exact && Unscaled > -exact)  // both operands exact: one correctly rounded division
        return double(Unscaled) / double(kPow.p[Scale]);
    return ToString().toDouble();
}

QString Decimal::ToString(QChar decimalSeparator) const
{
    u128 abs = Unscaled < 0 ? u128(0) - u128(Unscaled) : u128(Unscaled);
    char digits[kMaxDigits + 2];
    int n = 0;
    do {
        digits[n++] = char('0' + int(abs % 10));
        abs /= 10;
    } while (abs);
    while (n <= Scale)
        digits[n++] = '0';
    // digits holds the number backwards; the first Scale of them are the fraction.
    int fracStart = 0;
    while (fracStart < Scale && digits[fracStart] == '0')
        ++fracStart;
    QString text;
    text.reserve(n + 2);
    if (Unscaled < 0)
        text += u'-';
    for (int i = n - 1; i >= Scale; --i)
        text += QLatin1Char(digits[i]);
    if (fracStart < Scale) {
        text += decimalSeparator;
        for (int i = Scale - 1; i >= fracStart; --i)
            text += QLatin1Char(digits[i]);
    }
    return text;
}

Decimal Decimal::FromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Double) into type (Decimal)"));
    Decimal d;
    if (!TryParse(QString::number(value, 'g', QLocale::FloatingPointShortest), d))
        throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Double) into type (Decimal)"));
    return scale >= 0 ? d.Rescaled(scale) : d;
}

bool Decimal::TryParse(QStringView text, Decimal& value, QChar decimalSeparator)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    __int128 mantissa = 0;
    int digits = 0, fraction = 0;
    bool inFraction = false, overflow = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            ++digits;
            if (mantissa == 0 && c == u'0') {
                if (inFraction)
                    ++fraction;
                continue;
            }
            if (__builtin_mul_overflow(mantissa, 10, &mantissa) ||
                __builtin_add_overflow(mantissa, c.unicode() - u'0', &mantissa))
                overflow = true;
            if (inFraction)
                ++fraction;
        } else if (c == decimalSeparator && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (digits == 0 || overflow)
        return false;
    int exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negExp = text[i++] == u'-';
        if (i == text.size())
            return false;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i].unicode() - u'0');
            if (exponent > 1000)
                return false;
        }
        if (negExp)
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    int scale = fraction - exponent;
    if (scale < 0) {
        if (!scaleUp(mantissa, -scale, mantissa))
            return false;
        scale = 0;
    } else if (scale > MaxScale) {
        mantissa = scaleDown(mantissa, scale - MaxScale);
        scale = MaxScale;
    }
    value = Decimal(negative ? -mantissa : mantissa, scale);
    return true;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    const int scale = std::max(a.Scale, b.Scale);
    const Decimal x = a.Rescaled(scale), y = b.Rescaled(scale);
    __int128 r;
    if (__builtin_add_overflow(x.Unscaled, y.Unscaled, &r))
        decimalOverflow();
    return Decimal(r, scale);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    const int scale = std::max(a.Scale, b.Scale);
    const Decimal x = a.Rescaled(scale), y = b.Rescaled(scale);
    __int128 r;
    if (__builtin_sub_overflow(x.Unscaled, y.Unscaled, &r))
        decimalOverflow();
    return Decimal(r, scale);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    __int128 r;
    if (__builtin_mul_overflow(a.Unscaled, b.Unscaled, &r))
        decimalOverflow();
    const int scale = a.Scale + b.Scale;
    if (scale > Decimal::MaxScale)
        return Decimal(scaleDown(r, scale - Decimal::MaxScale), Decimal::MaxScale);
    return Decimal(r, scale);
}

int Compare(const Decimal& a, const Decimal& b)
{
    const int sa = a.Sign(), sb = b.Sign();
    if (sa != sb)
        return sa < sb ? -1 : 1;
    __int128 x = a.Unscaled, y = b.Unscaled;
    // The one with fewer decimals is brought up; if that overflows, it is the larger in magnitude.
    if (a.Scale < b.Scale && !scaleUp(x, b.Scale - a.Scale, x))
        return sa;
    if (b.Scale < a.Scale && !scaleUp(y, a.Scale - b.Scale, y))
        return -sb;
    return x < y ? -1 : (x > y ? 1 : 0);
}
