#include "SysServ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>

namespace {
const char* const ctrlNames[] = {"drNone",    "drHalfEven", "drHalfPos", "drHalfNeg", "drHalfDown",
                                 "drHalfUp",  "drRndNeg",   "drRndPos",  "drRndDown", "drRndUp"};

// Inputs are doubles, as amounts arrive from the database and from edits; expected values are the decimal results
// as long double literals, which the division N / 10^d produces exactly when the rounding is right.
struct RoundCase {
    double value;
    int digits;
    TDecimalRoundingCtrl ctrl;
    long double expected;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    os->precision(17);
    *os << "RoundExt(" << c.value << ", " << c.digits << ", " << ctrlNames[c.ctrl] << ")";
}
}  // namespace

class RoundExtTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundExtTest, GivesTheDecimalResult)
{
    const RoundCase& c = GetParam();
    EXPECT_EQ(RoundExt(c.value, c.digits, c.ctrl), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, RoundExtTest,
    testing::Values(
        // decimal ties that have no exact binary form are rounded as the decimal they stand for
        RoundCase{2.675, 2, drHalfUp, 2.68L}, RoundCase{-2.675, 2, drHalfUp, -2.68L},
        RoundCase{1.005, 2, drHalfUp, 1.01L}, RoundCase{0.285, 2, drHalfUp, 0.29L},
        RoundCase{1.115, 2, drHalfUp, 1.12L}, RoundCase{-1.115, 2, drHalfUp, -1.12L},
        RoundCase{123456789.125, 2, drHalfUp, 123456789.13L}, RoundCase{0.045, 2, drHalfUp, 0.05L},
        RoundCase{2.665, 2, drHalfEven, 2.66L}, RoundCase{2.675, 2, drHalfEven, 2.68L},
        // exact ties by every rule
        RoundCase{2.5, 0, drHalfEven, 2}, RoundCase{3.5, 0, drHalfEven, 4}, RoundCase{-2.5, 0, drHalfEven, -2},
        RoundCase{0.125, 2, drHalfEven, 0.12L}, RoundCase{2.5, 0, drHalfPos, 3}, RoundCase{-2.5, 0, drHalfPos, -2},
        RoundCase{2.5, 0, drHalfNeg, 2}, RoundCase{-2.5, 0, drHalfNeg, -3}, RoundCase{2.5, 0, drHalfDown, 2},
        RoundCase{-2.5, 0, drHalfDown, -2}, RoundCase{2.5, 0, drHalfUp, 3}, RoundCase{-2.5, 0, drHalfUp, -3},
        // not a tie: the tolerance is far too small to move it
        RoundCase{1.4999999, 0, drHalfUp, 1}, RoundCase{-1.4999999, 0, drHalfUp, -1},
        RoundCase{2.6749999, 2, drHalfUp, 2.67L},
        // floor, ceiling, truncation, away from zero
        RoundCase{-2.1, 0, drRndNeg, -3}, RoundCase{2.1, 0, drRndPos, 3}, RoundCase{-2.1, 0, drRndPos, -2},
        RoundCase{-2.9, 0, drRndDown, -2}, RoundCase{2.9, 0, drRndDown, 2}, RoundCase{2.1, 0, drRndUp, 3},
        RoundCase{-2.1, 0, drRndUp, -3}, RoundCase{2.99, 0, drRndNeg, 2},
        // within the tolerance a value counts as the whole number it approximates
        RoundCase{2.9999999999999996, 0, drRndNeg, 3}, RoundCase{2.0000000000000004, 0, drRndPos, 2},
        RoundCase{0.29 * 100, 0, drRndDown, 29}, RoundCase{1.1 * 3, 1, drRndUp, 3.3L},
        // tens and hundreds
        RoundCase{1234.5, -2, drHalfUp, 1200}, RoundCase{1250, -2, drHalfUp, 1300}, RoundCase{-1250, -2, drHalfUp, -1300},
        RoundCase{1299, -2, drRndDown, 1200}, RoundCase{1201, -2, drRndPos, 1300},
        // large amounts: exact values stay, the tolerance never reaches whole units
        RoundCase{1e15, 0, drHalfUp, 1e15L}, RoundCase{1e15, 0, drRndNeg, 1e15L}, RoundCase{1e15, 0, drRndPos, 1e15L},
        RoundCase{1e15 + 0.25, 0, drHalfUp, 1e15L}, RoundCase{1e15 + 1.375, 0, drHalfUp, 1e15L + 1},
        RoundCase{9e12 + 0.005, 2, drHalfUp, 9000000000000.01L}, RoundCase{-9e12 - 0.005, 2, drHalfUp, -9000000000000.01L},
        // zero and no rounding
        RoundCase{0, 2, drHalfUp, 0}, RoundCase{2.675, 2, drNone, 2.675}));

TEST(SysNum, RoundingEdges)
{
    EXPECT_EQ(RoundF(2.675L, 15), 2.675L);
    EXPECT_EQ(RoundF(2.675L, 20), 2.675L);
    EXPECT_TRUE(std::isnan(RoundF(std::numeric_limits<long double>::quiet_NaN(), 2)));
    EXPECT_EQ(RoundF(std::numeric_limits<long double>::infinity(), 2), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(rnd4(1.23455), 1.2346L);
    EXPECT_EQ(rnd8(0.1 + 0.2), 0.3L);
    EXPECT_EQ(rnd(0.1 + 0.2, 15), 0.1 + 0.2);  // 15 decimals or more: as given
    EXPECT_EQ(RoundStep(2), 0.01L);
    EXPECT_EQ(RoundStep(0), 1);
    EXPECT_EQ(RoundStep(-2), 100);
    EXPECT_EQ(Power10(3, 1.5), 1500);
    EXPECT_EQ(Power10(-2, 1500), 15);

    // A program that switched the floating-point rounding mode does not change the result.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(RoundF(2.5, 0), 3);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(SysNum, ComparisonToDecimals)
{
    EXPECT_EQ(cmp8(0.1 + 0.2, 0.3), 0);
    EXPECT_TRUE(equ8(0.1 + 0.2, 0.3));
    EXPECT_EQ(cmpf(1.004, 1.0, 2), 0);
    EXPECT_EQ(cmpf(1.0051, 1.0, 2), 1);  // the difference rounds to 0.01
    EXPECT_EQ(cmpf(1.0, 1.0051, 2), -1);
    EXPECT_TRUE(equf(100.001, 100, 2));
    EXPECT_FALSE(equf(100.01, 100, 2));
    EXPECT_EQ(CompareSum(5, 4.99, 2), 1);

    EXPECT_EQ(estf(-1, 5, 2), -1);
    EXPECT_EQ(estf(0.001, 5, 2), 0);
    EXPECT_EQ(estf(3, 5, 2), 1);
    EXPECT_EQ(estf(5.001, 5, 2), 2);
    EXPECT_EQ(estf(7, 5, 2), 3);
    EXPECT_EQ(est8(1e-9, 5), 0);

    EXPECT_EQ(Sign(-0.0L), 0);
    EXPECT_EQ(Sign(-1e-300L), -1);
    EXPECT_EQ(BoolToSign(false), -1);
    EXPECT_EQ(CompareInt(3, 2), 1);
}

TEST(SysNum, VariantComparison)
{
    EXPECT_EQ(CompareVar(u"abc"_qs, u"ABC"_qs, true), 0);
    EXPECT_GT(CompareVar(u"abc"_qs, u"ABC"_qs, false), 0);
    EXPECT_LT(CompareVar(u"яблоко"_qs, u"ЯЩИК"_qs, true), 0);
    EXPECT_EQ(CompareVar(2, 2.0, false), 0);
    EXPECT_EQ(CompareVar(3, 2.5, false), 1);
    EXPECT_EQ(CompareVar(Variant{1, u"b"_qs}, Variant{1, u"a"_qs}, false), 1);
    EXPECT_EQ(CompareVar(Variant{1, u"A"_qs}, Variant{1, u"a"_qs}, true), 0);

    EXPECT_EQ(CompareVarEx(1, 2, false), 1);
    EXPECT_EQ(CompareVarEx(2, 1, false), 2);
    EXPECT_EQ(CompareVarEx(u"A"_qs, u"a"_qs, true), 0);
    EXPECT_EQ(CompareVarEx(Variant{1}, 1, false), 3);
    EXPECT_EQ(CompareVarEx(Variant(Null), 1, false), 3);
    EXPECT_EQ(CompareVarEx(Variant{1, 2}, Variant{1, 3}, false), 1);
}

struct TaxCase {
    const char* what;
    long double (*f)(long double, long double, int);
    double a, b;
    int digits;
    long double expected;
};

void PrintTo(const TaxCase& c, std::ostream* os)
{
    *os << c.what << "(" << c.a << ", " << c.b << ", " << c.digits << ")";
}

class TaxTest : public testing::TestWithParam<TaxCase> {};

TEST_P(TaxTest, Computes)
{
    const TaxCase& c = GetParam();
    EXPECT_EQ(c.f(c.a, c.b, c.digits), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    PercentAndTax, TaxTest,
    testing::Values(TaxCase{"TaxSum", TaxSum, 118, -18, 2, 18}, TaxCase{"TaxSum", TaxSum, 100, 18, 2, 18},
                    TaxCase{"TaxSum", TaxSum, 10.05, 20, 2, 2.01L},     // 2.01 exactly
                    TaxCase{"TaxSum", TaxSum, 10.15, -20, 2, 1.69L},    // 1.691666...
                    TaxCase{"TaxSum", TaxSum, 0.05, 10, 2, 0.01L},      // the half cent goes up
                    TaxCase{"TaxSum", TaxSum, -100, 18, 2, -18},        // returns
                    TaxCase{"TaxApply", TaxApply, 118, -18, 2, 100}, TaxCase{"TaxApply", TaxApply, 100, 18, 2, 118},
                    TaxCase{"TaxApply", TaxApply, 100.005, 0, 2, 100.01L},
                    TaxCase{"TaxCalc", TaxCalc, 118, -18, 2, 18}, TaxCase{"TaxCalc", TaxCalc, 100, 18, 2, 18},
                    TaxCase{"TaxCalc", TaxCalc, 18, -18, 2, 0},  // nothing left besides the tax
                    TaxCase{"TaxCalc", TaxCalc, 0, 5, 2, 0}),
    CaseNames(&TaxCase::what));

TEST(SysNum, Percent)
{
    EXPECT_EQ(PercentBack(110, 10), 100);
    EXPECT_EQ(PercentBack(5, -100), 0);
    EXPECT_EQ(RoundF(PercentApply(200, 15), 2), 230);
    EXPECT_EQ(RoundF(PercentApply(200, -15), 2), 170);
    EXPECT_EQ(RoundF(PercentCalc(200, 150), 2), 25);
    EXPECT_THROW(PercentCalc(0, 5), EZeroDivide);
}

TEST(SysNum, FormattingAmounts)
{
    const QChar nbsp(0x00A0);
    EXPECT_EQ(FToStr(1234.5, 0, 2, false), u"1"_qs + nbsp + u"234,5"_qs);
    EXPECT_EQ(FToStr(2, 0, 2, false), u"2"_qs);
    EXPECT_EQ(FToStr(2, 2, 2, false), u"2,00"_qs);
    EXPECT_EQ(FToStr(1.005, 2, 2, true), u"~1,01"_qs);
    EXPECT_EQ(FToStr(1.5, 2, 2, true), u"1,50"_qs);
    EXPECT_EQ(FToStr(-0.004, 0, 2, false), u"0"_qs);
    EXPECT_EQ(FToStr(1.25, 1, 3, false), u"1,25"_qs);
    EXPECT_EQ(FToStr(1.2, 2, 3, false), u"1,20"_qs);
    // No binary noise: at most 15 significant digits.
    EXPECT_EQ(FToStr(0.1 + 0.2, 0, 15, false), u"0,3"_qs);
    EXPECT_EQ(FToStr(1234.5678, 15, 15, false), u"1"_qs + nbsp + u"234,567800000000000"_qs);

    EXPECT_EQ(FToStrSymb(5, 2, 2, 0, u"$"_qs, false), u"$5,00"_qs);
    EXPECT_EQ(FToStrSymb(5, 2, 2, 3, u"р."_qs, false), u"5,00 р."_qs);
    EXPECT_EQ(FToStrSymb(5, 2, 2, 2, u"€"_qs, false), u"€ 5,00"_qs);
    EXPECT_EQ(FToStrSymb(5, 2, 2, 7, u"$"_qs, false), u"5,00"_qs);
    CurrencySymbol = false;
    EXPECT_EQ(FToStrSymb(5, 2, 2, 0, u"$"_qs, false), u"5,00"_qs);
    CurrencySymbol = true;

    EXPECT_EQ(Int0Str(5, 3), u"005"_qs);
    EXPECT_EQ(Int0Str(12345, 3), u"123"_qs);
    EXPECT_EQ(MemSizeStr(1536, -1), u"2 kB"_qs);
    EXPECT_EQ(MemSizeStr(3 * 1024 * 1024, -1), u"3,00 MB"_qs);
    EXPECT_EQ(MemSizeStr(500, -1), u"500 B"_qs);
    EXPECT_EQ(MemSizeStr(3 * 1024 * 1024, 1), u"3"_qs + nbsp + u"072 kB"_qs);
}

TEST(SysNum, CurrencyHooksAreEmptyUntilSet)
{
    EXPECT_EQ(CrcToStr(5, true), QString());
    VerifyCrcSystemParams();  // nothing to call

    int verified = 0;
    FCrcToStr = [](Extended value, bool withSymbol, QString& text) {
        text = FToStr(value, 2, 2, false) + (withSymbol ? u" р."_qs : QString());
    };
    FVerifyCrcSystemParams = [&] { ++verified; };
    EXPECT_EQ(CrcToStr(5, true), u"5,00 р."_qs);
    VerifyCrcSystemParams();
    EXPECT_EQ(verified, 1);
    FCrcToStr = nullptr;
    FVerifyCrcSystemParams = nullptr;
    EXPECT_EQ(Currency_ID, 1);
    EXPECT_EQ(CurrencyDecimRnd, 2);
}

TEST(SysNum, TextToValue)
{
    EXPECT_EQ(HexToInt(u"FF"_qs), 255);
    EXPECT_EQ(HexToInt(u"$10"_qs), 16);
    EXPECT_THROW(HexToInt(u"zz"_qs), EConvertError);
    EXPECT_THROW(HexToInt(QString()), EConvertError);
    EXPECT_EQ(HexToInt(u"zz"_qs, -1), -1);
    EXPECT_EQ(SetBitMask(0b0101, 0b0011, true), 0b0111);
    EXPECT_EQ(SetBitMask(0b0101, 0b0011, false), 0b0100);
    EXPECT_EQ(SetBitFlags(0b1111, 0b0110, 0b1010), 0b1011);

    for (const QString& yes : {u"1"_qs, u"t"_qs, u"True"_qs, u"y"_qs, u"yes"_qs, u"д"_qs, u"да"_qs, u"ДА"_qs, u"ok"_qs,
                               u"On"_qs})
        EXPECT_TRUE(Str2Bool(yes)) << yes.toStdString();
    for (const QString& no : {u"2"_qs, QString(), u"нет"_qs, u" да"_qs, u"false"_qs})
        EXPECT_FALSE(Str2Bool(no)) << no.toStdString();

    Extended v = 7;
    EXPECT_TRUE(TryExtractNum(u"Цена: 12,50 руб."_qs, v));
    EXPECT_EQ(v, 12.5L);
    EXPECT_TRUE(TryExtractNum(u"-5 шт"_qs, v));
    EXPECT_EQ(v, 5);  // the minus sign separates
    EXPECT_TRUE(TryExtractNum(u"N 1.5"_qs, v));
    EXPECT_EQ(v, 1);  // "." is not the decimal separator here
    EXPECT_FALSE(TryExtractNum(u"без цены"_qs, v));
    EXPECT_EQ(v, 0);
}

TEST(SysNum, VariantConversion)
{
    const Variant null(Null), empty;
    EXPECT_FALSE(VarAsBool(null));
    EXPECT_EQ(VarAsFloat(null), 0);
    EXPECT_EQ(VarAsInt(null), 0);
    EXPECT_EQ(VarAsStr(null), QString());
    EXPECT_EQ(VarAsFloat(empty, 1.5), 1.5L);
    EXPECT_EQ(VarAsFloat(null, 1.5), 0);  // null is not empty
    EXPECT_EQ(VarAsInt(empty, 9), 9);
    EXPECT_EQ(VarAsStr(empty, u"def"_qs), u"def"_qs);
    EXPECT_EQ(VarAsFloat(u"2,5"_qs), 2.5L);
    EXPECT_THROW(VarAsInt(u"abc"_qs), EVariantTypeCastError);

    const TDateTime day = EncodeDate(2021, 3, 15);
    EXPECT_EQ(VarAsStr(Variant(day)), u"15.03.2021"_qs);
    EXPECT_EQ(VarAsStr(Variant(day + 0.5)), u"15.03.2021 12:00"_qs);

    EXPECT_EQ(VarAsChar(QString()), QChar(0));
    EXPECT_EQ(VarAsChar(null), QChar(0));
    EXPECT_EQ(VarAsChar(u"Яблоко"_qs), QChar(u'Я'));
    EXPECT_TRUE(IntToVar(-1, -1).IsNull());
    EXPECT_EQ(IntToVar(3, -1).VarType(), varInteger);
    EXPECT_EQ(VarIfEmpty(empty, 4).ToInt(), 4);
    EXPECT_TRUE(VarIfEmpty(null, 4).IsNull());

    Variant merged;
    VarMerge(merged, 1);
    EXPECT_EQ(merged.VarType(), varInteger);
    VarMerge(merged, u"b"_qs);
    ASSERT_TRUE(merged.IsArray());
    VarMerge(merged, 3);
    ASSERT_EQ(merged.ArrayCount(), 3);
    EXPECT_EQ(merged.ArrayLowBound(), 0);
    EXPECT_EQ(merged[1].ToString(), u"b"_qs);
    EXPECT_EQ(merged[2].ToInt(), 3);
}

TEST(SysNum, Extremes)
{
    EXPECT_EQ(MaxInteger({3, 9, 9, 1}), 9);
    EXPECT_EQ(MinInteger({3, -9, 1}), -9);
    EXPECT_EQ(MaxFloat({1.5L, 2.5L}), 2.5L);
    EXPECT_EQ(MinOfDT({TDateTime(5), TDateTime(2)}).Value, 2);
    // The first of equal extremes wins: the double, not the integer.
    EXPECT_EQ(MaxVariant({1, 2.0, 2}).VarType(), varDouble);
    EXPECT_EQ(MinVariant({u"b"_qs, u"a"_qs}).ToString(), u"a"_qs);
    EXPECT_THROW(MaxInteger({}), EListError);
    EXPECT_EQ(Max(2, 3), 3);
    EXPECT_EQ(ALZero(-3), 0);
    QString a = u"a"_qs, b = u"b"_qs;
    SwapStr(a, b);
    EXPECT_EQ(a, u"b"_qs);
}

TEST(SysNum, ListQuickSortSortsAnyRange)
{
    std::mt19937 gen(42);
    for (int size : {1, 2, 3, 10, 257}) {
        std::vector<int> v(static_cast<size_t>(size));
        for (int& x : v)
            x = int(gen() % 20);  // many duplicates
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        ListQuickSort(
            &v, 0, size - 1,
            [](void* list, int i, int j, void*) {
                auto& l = *static_cast<std::vector<int>*>(list);
                return CompareInt(l[size_t(i)], l[size_t(j)]);
            },
            [](void* list, int i, int j, void*) {
                auto& l = *static_cast<std::vector<int>*>(list);
                std::swap(l[size_t(i)], l[size_t(j)]);
            },
            nullptr);
        EXPECT_EQ(v, expected) << "size " << size;
    }
}
