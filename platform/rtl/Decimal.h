#pragma once
// Decimal: an exact decimal number, a 128-bit count of units of 10^-Scale (up to 38 digits, Scale 0..MaxScale).
// Sums, differences and products are exact or raise EVariantOverflowError; fewer decimals round half away from zero.
#include "Currency.h"
#include "platform_rtl_global.h"

#include <QString>
#include <cstdint>

struct RTL_EXPORT Decimal {
    static constexpr int MaxScale = 18;

    __int128 Unscaled = 0;  // value * 10^Scale
    int Scale = 0;

    constexpr Decimal() = default;
    constexpr Decimal(__int128 unscaled, int scale) : Unscaled(unscaled), Scale(scale) {}
    static constexpr Decimal FromInt(int64_t value) { return Decimal(value, 0); }
    static constexpr Decimal FromCurrency(Currency value) { return Decimal(value.Scaled, 4); }
    // The shortest decimal text that reads back as value, rounded to scale decimals when scale >= 0.
    static Decimal FromDouble(double value, int scale = -1);
    // "[+|-]digits[<separator>digits][e[+|-]digits]", blanks around allowed; more than MaxScale decimals are rounded.
    static bool TryParse(QStringView text, Decimal& value, QChar decimalSeparator = u'.');

    // The same value with scale decimals: more are exact (or overflow), fewer round half away from zero.
    Decimal Rescaled(int scale) const;
    bool TryToCurrency(Currency& value) const;  // rounded to four decimals; false outside the currency range
    double ToDouble() const;                    // the nearest double
    // Digits with the separator; trailing zeros of the fraction dropped ("12.5", "-0.000001", "3").
    QString ToString(QChar decimalSeparator = u'.') const;
    int Sign() const { return Unscaled < 0 ? -1 : (Unscaled > 0 ? 1 : 0); }

    friend RTL_EXPORT Decimal operator+(const Decimal& a, const Decimal& b);
    friend RTL_EXPORT Decimal operator-(const Decimal& a, const Decimal& b);
    friend RTL_EXPORT Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a) { return Decimal(-a.Unscaled, a.Scale); }
    // -1, 0, 1 by value, whatever the scales ("1.50" equals "1.5").
    friend RTL_EXPORT int Compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return Compare(a, b) < 0; }
};
