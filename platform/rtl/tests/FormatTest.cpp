#include "Exceptions.h"
#include "Format.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <cmath>

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expected;
};

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FormatsTheArguments)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(QString::fromUtf8(c.fmt), QList<FormatArg>(c.args.begin(), c.args.end())), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatCases,
    ::testing::Values(FormatCase{"%s=%d", {"ID", 42}, "ID=42"}, FormatCase{"%5d|%-5d|", {42, 42}, "   42|42   |"},
                      FormatCase{"%.3d", {7}, "007"}, FormatCase{"%d", {-15}, "-15"},
                      FormatCase{"%f", {1.004}, "1,00"}, FormatCase{"%.2f", {2.345}, "2,35"},
                      FormatCase{"%.0f", {2.4}, "2"}, FormatCase{"%.4f", {-0.00001}, "0,0000"},
                      FormatCase{"%n", {1234567.891}, "1\u00A0234\u00A0567,89"}, FormatCase{"%x", {255}, "FF"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
                      FormatCase{"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
                      FormatCase{"%.4x", {255}, "00FF"}, FormatCase{"%e", {1234.5}, "1,23450000000000E+003"},
                      FormatCase{"%g", {0.5}, "0,5"}, FormatCase{"%.3s", {"abcdef"}, "abc"},
                      FormatCase{"%1:s %0:s", {"a", "b"}, "b a"}, FormatCase{"%*d", {4, 7}, "   7"},
                      FormatCase{"100%%", {}, "100%"}, FormatCase{"Объект \"%s\" (ID=%d)", {"Товар", 5}, "Объект \"Товар\" (ID=5)"},
                      FormatCase{"%s", {Variant(1.5)}, "1,5"}, FormatCase{"%d", {Variant("12")}, "12"}),
    CaseNames(&FormatCase::fmt));

// Decimal ties round half away from zero in every routine, whether the value comes as a floating value (read as the
// decimal it was written as), a currency, or a decimal text that no double could hold.
struct TieCase {
    const char* what;
    QString text;
    const char* expected;
};

class TieCases : public ::testing::TestWithParam<TieCase> {};

TEST_P(TieCases, RoundHalfAwayFromZero)
{
    EXPECT_EQ(GetParam().text, QString::fromUtf8(GetParam().expected)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TieCases,
    ::testing::Values(
        TieCase{"%.2f 0.125", Format(u"%.2f"_qs, {0.125}), "0,13"},
        TieCase{"%.2f -0.125", Format(u"%.2f"_qs, {-0.125}), "-0,13"},
        TieCase{"%.0f 2.5", Format(u"%.0f"_qs, {2.5}), "3"},
        TieCase{"%.0f -2.5", Format(u"%.0f"_qs, {-2.5}), "-3"},
        TieCase{"%.0f 0.5", Format(u"%.0f"_qs, {0.5}), "1"},
        TieCase{"%.2f 10.125", Format(u"%.2f"_qs, {10.125}), "10,13"},
        TieCase{"%.2f 1.005 (binary below)", Format(u"%.2f"_qs, {1.005}), "1,01"},
        TieCase{"%.2f 2.675 (binary below)", Format(u"%.2f"_qs, {2.675}), "2,68"},
        TieCase{"%.2f 9.995 carries", Format(u"%.2f"_qs, {9.995}), "10,00"},
        TieCase{"%.2f -0.004 loses its sign", Format(u"%.2f"_qs, {-0.004}), "0,00"},
        TieCase{"%.3f 0.0005", Format(u"%.3f"_qs, {0.0005}), "0,001"},
        TieCase{"%.0n 999.5", Format(u"%.0n"_qs, {999.5}), "1\u00A0000"},
        TieCase{"%m 0.125", Format(u"%m"_qs, {0.125}), "0,13 р."},
        TieCase{"%.2e 1.125", Format(u"%.3e"_qs, {1.125}), "1,13E+000"},
        TieCase{"%.2g 0.125", Format(u"%.2g"_qs, {0.125}), "0,13"},
        TieCase{"%.1g 2.5", Format(u"%.1g"_qs, {2.5}), "3"},
        TieCase{"%.2f currency 10.125", Format(u"%.2f"_qs, {Currency::FromScaled(101250)}), "10,13"},
        TieCase{"%.2f currency -0.005", Format(u"%.2f"_qs, {Currency::FromScaled(-50)}), "-0,01"},
        TieCase{"%.2f variant currency", Format(u"%.2f"_qs, {Variant(Currency::FromScaled(101250))}), "10,13"},
        TieCase{"%.2f variant text tie", Format(u"%.2f"_qs, {Variant("10.125")}), "10,13"},
        TieCase{"%.2f variant text just below a tie", Format(u"%.2f"_qs, {Variant("1.0049999999999999999")}), "1,00"},
        TieCase{"%.2f variant text just above a tie", Format(u"%.2f"_qs, {Variant("1.0050000000000000001")}), "1,01"},
        TieCase{"%.0f variant integer", Format(u"%.0f"_qs, {Variant(9007199254740993LL)}), "9007199254740993"},
        TieCase{"ffFixed 0.125", FloatToStrF(0.125, TFloatFormat::ffFixed, 15, 2), "0,13"},
        TieCase{"ffFixed -2.5", FloatToStrF(-2.5, TFloatFormat::ffFixed, 15, 0), "-3"},
        TieCase{"ffNumber 1234.565", FloatToStrF(1234.565, TFloatFormat::ffNumber, 15, 2), "1\u00A0234,57"},
        TieCase{"ffCurrency 0.125", FloatToStrF(0.125, TFloatFormat::ffCurrency, 15, 2), "0,13 р."},
        TieCase{"ffGeneral 0.125 to 2 digits", FloatToStrF(0.125, TFloatFormat::ffGeneral, 2, 0), "0,13"},
        TieCase{"ffGeneral 125 to 2 digits", FloatToStrF(125, TFloatFormat::ffGeneral, 2, 0), "1,3E2"},
        TieCase{"ffExponent 1.125", FloatToStrF(1.125, TFloatFormat::ffExponent, 3, 2), "1,13E+00"},
        TieCase{"CurrToStrF 10.125", CurrToStrF(Currency::FromScaled(101250), TFloatFormat::ffFixed, 2), "10,13"},
        TieCase{"CurrToStrF -2.5", CurrToStrF(Currency::FromInt(-5) / Currency::FromInt(2), TFloatFormat::ffNumber, 0), "-3"},
        TieCase{"FormatFloat 0.00 10.125", FormatFloat(u"0.00"_qs, 10.125), "10,13"},
        TieCase{"FormatFloat 0 -2.5", FormatFloat(u"0"_qs, -2.5), "-3"},
        TieCase{"FormatFloat #,##0.00 1234.565", FormatFloat(u"#,##0.00"_qs, 1234.565), "1\u00A0234,57"},
        TieCase{"FormatFloat 0.0# 2.5", FormatFloat(u"0.0#"_qs, 2.5), "2,5"},
        TieCase{"FormatFloat 0.## 2.0049", FormatFloat(u"0.##"_qs, 2.0049), "2"},
        TieCase{"FormatFloat 000.0 5.25", FormatFloat(u"000.0"_qs, 5.25), "005,3"},
        TieCase{"FormatFloat negative section", FormatFloat(u"0.00;(0.00)"_qs, -0.125), "(0,13)"},
        TieCase{"FormatFloat zero section", FormatFloat(u"0.00;(0.00);\"нет\""_qs, 0.004), "нет"},
        TieCase{"FormatFloat text around", FormatFloat(u"\"Итого: \"0.00\" р.\""_qs, 0.125), "Итого: 0,13 р."},
        TieCase{"FormatFloat decimal text", FormatFloat(u"0.00"_qs, u"10.125"_qs), "10,13"},
        TieCase{"FormatFloat currency", FormatFloat(u"0.0"_qs, Currency::FromScaled(-2500)), "-0,3"},
        TieCase{"FormatFloat variant currency", FormatFloat(u"0.00"_qs, Variant(Currency::FromScaled(101250))), "10,13"}),
    CaseNames(&TieCase::what));

TEST(Format, NumbersThatAreNotFinite)
{
    EXPECT_EQ(Format(u"%.2f"_qs, {std::nan("")}), u"NAN"_qs);
    EXPECT_EQ(FloatToStrF(-HUGE_VAL, TFloatFormat::ffFixed, 15, 2), u"-INF"_qs);
    EXPECT_EQ(FormatFloat(u"0.00"_qs, HUGE_VAL), u"INF"_qs);
    EXPECT_EQ(FloatToStr(1e20), u"1E20"_qs);
    EXPECT_EQ(FloatToStr(1e-5), u"1E-5"_qs);
    EXPECT_EQ(FloatToStr(-0.0), u"0"_qs);
    EXPECT_THROW(FormatFloat(u"0.00"_qs, u"abc"_qs), EConvertError);
}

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
