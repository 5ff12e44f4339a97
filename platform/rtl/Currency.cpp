#include "Currency.h"

#include "Exceptions.h"

#include <cmath>

Currency Currency::FromDouble(double value)
{
    const double scaled = std::nearbyint(value * 10000.0);  // the default rounding mode: half to even
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18)
        throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Double) into type (Currency)"));
    return FromScaled(int64_t(scaled));
}

Currency operator*(Currency a, Currency b)
{
    const __int128 product = (__int128)a.Scaled * b.Scaled;
    __int128 q = product / 10000;
    const __int128 r = product % 10000;
    // Half to even on the dropped digits.
    const __int128 twice = r < 0 ? -2 * r : 2 * r;
    if (twice > 10000 || (twice == 10000 && (q & 1)))
        q += product < 0 ? -1 : 1;
    return Currency::FromScaled(int64_t(q));
}

Currency operator/(Currency a, Currency b)
{
    if (b.Scaled == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return Currency::FromDouble(double(a.Scaled) / double(b.Scaled));
}
