#include "Decimal.h"
#include "Exceptions.h"
#include "Variant.h"

#include <gtest/gtest.h>

namespace {
Decimal Dec(const char* text)
{
    Decimal d;
    EXPECT_TRUE(Decimal::TryParse(QString::fromLatin1(text), d)) << text;
    return d;
}
}  // namespace

TEST(Decimal, ParsesAndWritesEveryDigit)
{
    const struct {
        const char* text;
        const char* written;
        int scale;
    } cases[] = {
        {"12345678901234.5678", "12345678901234.5678", 4},
        {"922337203685477.5807", "922337203685477.5807", 4},
        {"-922337203685477.5808", "-922337203685477.5808", 4},
        {"9223372036854.775807", "9223372036854.775807", 6},
        {"-9223372036854.775808", "-9223372036854.775808", 6},
        {"1.500000", "1.5", 6},
        {"-0.000001", "-0.000001", 6},
        {" +7 ", "7", 0},
        {".25", "0.25", 2},
        {"1.5e3", "1500", 0},
        {"25E-3", "0.025", 3},
        {"0.0000000000000000004", "0", 18},  // past MaxScale: rounded
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        const Decimal d = Dec(c.text);
        EXPECT_EQ(d.ToString(), QString::fromLatin1(c.written)) << c.text;
        EXPECT_EQ(d.Scale, c.scale) << c.text;
    }
    for (const char* bad : {"", "-", "1.2.3", "1e", "12a", "1,5", "999999999999999999999999999999999999999999"}) {
        Decimal d;
        EXPECT_FALSE(Decimal::TryParse(QString::fromLatin1(bad), d)) << bad;
    }
    Decimal d;
    ASSERT_TRUE(Decimal::TryParse(u"-1,25", d, u','));
    EXPECT_EQ(d.ToString(u','), u"-1,25"_qs);
}

TEST(Decimal, ArithmeticIsExactAndRoundsHalfAwayFromZero)
{
    EXPECT_EQ((Dec("922337203685477.5807") + Dec("922337203685477.5807")).ToString(), u"1844674407370955.1614"_qs);
    EXPECT_EQ((Dec("0.1") + Dec("0.2")).ToString(), u"0.3"_qs);
    EXPECT_EQ((Dec("9223372036854.775807") - Dec("-9223372036854.775808")).ToString(), u"18446744073709.551615"_qs);
    EXPECT_EQ((Dec("12345678901234.5678") * Dec("3")).ToString(), u"37037036703703.7034"_qs);
    EXPECT_EQ((Dec("1.000000001") * Dec("1.000000001")).Scale, Decimal::MaxScale);
    const struct {
        const char* value;
        int scale;
        const char* rounded;
    } rounding[] = {{"2.5", 0, "3"}, {"-2.5", 0, "-3"}, {"1.23449", 4, "1.2345"}, {"1.23445", 4, "1.2345"},
                    {"-1.00005", 4, "-1.0001"}, {"7", 3, "7"}};
    for (const auto& r : rounding)
        EXPECT_EQ(Dec(r.value).Rescaled(r.scale).ToString(), QString::fromLatin1(r.rounded)) << r.value;
    EXPECT_THROW(Dec("170141183460469231731687303715884105727") + Dec("1"), EVariantOverflowError);
    EXPECT_THROW(Dec("99999999999999999999").Rescaled(18) * Dec("1e20"), EVariantOverflowError);
    EXPECT_EQ(Compare(Dec("1.50"), Dec("1.5")), 0);
    EXPECT_LT(Compare(Dec("-99999999999999999999999999999999999999"), Dec("-0.000000000000000001")), 0);
    EXPECT_GT(Compare(Dec("99999999999999999999999999999999999999"), Dec("0.5")), 0);
}

TEST(Decimal, ConvertsToCurrencyAndDoubles)
{
    Currency c;
    ASSERT_TRUE(Dec("922337203685477.5807").TryToCurrency(c));
    EXPECT_EQ(c.Scaled, INT64_MAX);
    ASSERT_TRUE(Dec("1.00005").TryToCurrency(c));
    EXPECT_EQ(c.Scaled, 10001);
    EXPECT_FALSE(Dec("922337203685477.5808").TryToCurrency(c));
    EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), u"0.1"_qs);
    EXPECT_EQ(Decimal::FromDouble(1.005, 2).ToString(), u"1.01"_qs);  // the shortest text, then rounded
    EXPECT_EQ(Decimal::FromDouble(1e20).ToString(), u"100000000000000000000"_qs);
    EXPECT_THROW(Decimal::FromDouble(1e300), EVariantOverflowError);
    EXPECT_DOUBLE_EQ(Dec("12345678901234.5678").ToDouble(), 12345678901234.5678);
    EXPECT_EQ(Dec("0.3").ToDouble(), 0.3);
    EXPECT_EQ(Dec("123456789012345678.9").ToDouble(), 123456789012345678.9);
}

TEST(Decimal, TravelsInVariants)
{
    const Variant v(Dec("9223372036854.775807"));
    EXPECT_EQ(v.VarType(), varDecimal);
    EXPECT_EQ(v.TypeName(), u"Decimal"_qs);
    EXPECT_TRUE(v.IsNumeric());
    EXPECT_EQ(v.ToString(), u"9223372036854,775807"_qs);  // the regional separator
    Variant copy = v;
    Variant moved = std::move(copy);
    EXPECT_EQ(moved.ToDecimal().Unscaled, v.ToDecimal().Unscaled);
    moved.Assign(Variant(5));
    EXPECT_EQ(moved.VarType(), varInteger);
    Variant target(5);
    target.Assign(v);  // a decimal is not a one-word payload
    EXPECT_EQ(target.ToDecimal().ToString(), u"9223372036854.775807"_qs);

    const struct {
        Variant value;
        qint64 integer;
    } toInt[] = {{Variant(Dec("2.5")), 2}, {Variant(Dec("3.5")), 4}, {Variant(Dec("-2.5")), -2},
                 {Variant(Dec("-2.51")), -3}, {Variant(Dec("7.000001")), 7}};
    for (const auto& c : toInt)
        EXPECT_EQ(c.value.ToInt64(), c.integer) << c.value.ToString().toStdString();
    EXPECT_THROW(Variant(Dec("99999999999999999999")).ToInt64(), EVariantOverflowError);

    EXPECT_EQ(Variant("922337203685477,5807").ToCurrency().Scaled, INT64_MAX);  // texts convert exactly
    EXPECT_EQ(Variant(Dec("12345678901234.5678")).ToCurrency().Scaled, 123456789012345678LL);
    EXPECT_THROW(Variant(Dec("922337203685478")).ToCurrency(), EVariantOverflowError);
    EXPECT_THROW(Variant("abc").ToCurrency(), EVariantTypeCastError);
    EXPECT_EQ(VarAsType(Variant(Currency::FromScaled(15)), varDecimal).ToDecimal().ToString(), u"0.0015"_qs);
    EXPECT_EQ(Variant(1.25).ToDecimal().ToString(), u"1.25"_qs);

    EXPECT_EQ(VarFromDecimal(Dec("1.2345")).VarType(), varCurrency);
    EXPECT_EQ(VarFromDecimal(Dec("1.23456")).VarType(), varDecimal);
    EXPECT_EQ(VarFromDecimal(Dec("92233720368547758.07")).VarType(), varDecimal);  // too large for a currency

    // Integers, currencies and decimals compare exactly with each other.
    EXPECT_EQ(Variant(Dec("1.5")), Variant(Currency::FromScaled(15000)));
    EXPECT_EQ(Variant(Dec("3")), Variant(3));
    EXPECT_FALSE(Variant(Dec("9007199254740993")) == Variant(qint64(9007199254740992)));
    EXPECT_EQ(VarCompareValue(Variant(Dec("9223372036854.775807")), Variant(Dec("9223372036854.775806"))),
              TVariantRelationship::vrGreaterThan);
    EXPECT_EQ(Variant(Dec("0.5")), Variant(0.5));
}
