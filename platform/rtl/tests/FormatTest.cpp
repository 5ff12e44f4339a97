#include "Exceptions.h"
#include "Format.h"
#include "Variant.h"

#include <gtest/gtest.h>

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expected;
};

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FormatsAsTheOriginal)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(QString::fromUtf8(c.fmt), QList<FormatArg>(c.args.begin(), c.args.end())), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatCases,
    ::testing::Values(FormatCase{"%s=%d", {"ID", 42}, "ID=42"}, FormatCase{"%5d|%-5d|", {42, 42}, "   42|42   |"},
                      FormatCase{"%.3d", {7}, "007"}, FormatCase{"%d", {-15}, "-15"},
                      FormatCase{"%f", {1.005}, "1,00"}, FormatCase{"%.2f", {2.345}, "2,35"},
                      FormatCase{"%.0f", {2.5}, "2"}, FormatCase{"%.4f", {-0.00001}, "0,0000"},
                      FormatCase{"%n", {1234567.891}, "1\u00A0234\u00A0567,89"}, FormatCase{"%x", {255}, "FF"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
                      FormatCase{"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
                      FormatCase{"%.4x", {255}, "00FF"}, FormatCase{"%e", {1234.5}, "1,23450000000000E+003"},
                      FormatCase{"%g", {0.5}, "0,5"}, FormatCase{"%.3s", {"abcdef"}, "abc"},
                      FormatCase{"%1:s %0:s", {"a", "b"}, "b a"}, FormatCase{"%*d", {4, 7}, "   7"},
                      FormatCase{"100%%", {}, "100%"}, FormatCase{"Объект \"%s\" (ID=%d)", {"Товар", 5}, "Объект \"Товар\" (ID=5)"},
                      FormatCase{"%s", {Variant(1.5)}, "1,5"}, FormatCase{"%d", {Variant("12")}, "12"}));

TEST(Format, RejectsMismatchedArguments)
{
    EXPECT_THROW(Format(u"%d"_qs, {"text"}), EConvertError);
    EXPECT_THROW(Format(u"%s"_qs, {5}), EConvertError);
    EXPECT_THROW(Format(u"%f"_qs, {"1.5"}), EConvertError);
    EXPECT_THROW(Format(u"%d %d"_qs, {1}), EConvertError);
    EXPECT_THROW(Format(u"%q"_qs, {1}), EConvertError);
    EXPECT_THROW(Format(u"50%"_qs, {}), EConvertError);
}

TEST(Format, InvariantSettingsWriteMachineText)
{
    EXPECT_EQ(Format(u"%.2f"_qs, {1234.5}, InvariantFormatSettings()), u"1234.50"_qs);
    EXPECT_EQ(FloatToStr(0.1, InvariantFormatSettings()), u"0.1"_qs);
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
}

TEST(Parsing, NumbersAndDates)
{
    EXPECT_EQ(StrToInt(u" -12"_qs), -12);
    EXPECT_EQ(StrToInt(u"$FF"_qs), 255);
    EXPECT_THROW(StrToInt(u"12a"_qs), EConvertError);
    EXPECT_THROW(StrToInt(u"3000000000"_qs), EConvertError);
    EXPECT_THROW(StrToFloat(u"1,2,3"_qs), EConvertError);
    EXPECT_THROW(StrToFloat(u"inf"_qs), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat(u"-1,25E2"_qs), -125);
    EXPECT_EQ(StrToDate(u"29.02.2024"_qs), EncodeDate(2024, 2, 29));
    EXPECT_THROW(StrToDate(u"29.02.2023"_qs), EConvertError);
    EXPECT_THROW(StrToDate(u"31/13/2023"_qs), EConvertError);
    EXPECT_EQ(StrToDateTime(u"01.01.2000 12:30:15.250"_qs), EncodeDate(2000, 1, 1) + EncodeTime(12, 30, 15, 250).Value);
}

TEST(DateTime, CountsDaysFromTheEpoch)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1).Value, 36526);
    int h, m, s, ms;
    DecodeTime(TDateTime(-1.25), h, m, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(TDateTime(-1.25).ToQDate(), QDate(1899, 12, 29));
    EXPECT_EQ(FormatDateTime(u"dd mmmm yyyy hh:nn:ss.zzz"_qs, EncodeDate(2026, 3, 5) + EncodeTime(7, 8, 9, 10).Value),
              u"05 Март 2026 07:08:09.010"_qs);
    EXPECT_EQ(TDateTime::FromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(12, 0))).Value, EncodeDate(2026, 12, 17).Value + 0.5);
}

TEST(CurrencyValue, RoundsToTheNearestAndMultipliesExactly)
{
    EXPECT_EQ(Currency::FromDouble(12.34567).Scaled, 123457);
    EXPECT_EQ(Currency::FromDouble(-1.00004).Scaled, -10000);
    EXPECT_EQ((Currency::FromDouble(1.5) * Currency::FromDouble(2.25)).Scaled, 33750);
    EXPECT_EQ(CurrToStr(Currency::FromDouble(-0.5)), u"-0,5"_qs);
    EXPECT_THROW(Currency::FromDouble(1e300), EVariantOverflowError);
}
