#pragma once
// Currency: a fixed-point money value, an int64 count of ten-thousandths. Conversion from floating values rounds half
// to even, as the automation model does.
#include "platform_rtl_global.h"

#include <QString>
#include <compare>
#include <cstdint>

struct RTL_EXPORT Currency {
    int64_t Scaled = 0;  // value * 10000

    constexpr Currency() = default;
    static constexpr Currency FromScaled(int64_t scaled) { Currency c; c.Scaled = scaled; return c; }
    static Currency FromDouble(double value);  // EVariantOverflowError outside the range
    static constexpr Currency FromInt(int64_t value) { return FromScaled(value * 10000); }

    double ToDouble() const { return double(Scaled) / 10000.0; }

    friend constexpr Currency operator+(Currency a, Currency b) { return FromScaled(a.Scaled + b.Scaled); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromScaled(a.Scaled - b.Scaled); }
    friend constexpr Currency operator-(Currency a) { return FromScaled(-a.Scaled); }
    friend RTL_EXPORT Currency operator*(Currency a, Currency b);
    friend RTL_EXPORT Currency operator/(Currency a, Currency b);
    friend constexpr auto operator<=>(Currency a, Currency b) = default;
};
