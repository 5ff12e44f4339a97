#pragma once
// Numbers: decimal rounding with an explicit rule and a tolerance for binary representation errors, comparison to a
// number of decimals, percent and tax, amounts as text, conversion of variants read from data sets and dumps,
// extremes of arrays and a generic quicksort.
//
// Money, quantities and prices are extended-precision values (long double, 64-bit mantissa on x86-64); they are
// rounded with RoundF and compared with cmpf/equf, never with ==.
#include "DateTime.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <QString>
#include <functional>
#include <vector>

using Extended = long double;

enum TDecimalRoundingCtrl {
    drNone,
    drHalfEven,  // ties to even
    drHalfPos,   // ties towards +infinity
    drHalfNeg,   // ties towards -infinity
    drHalfDown,  // ties towards zero
    drHalfUp,    // ties away from zero
    drRndNeg,    // floor
    drRndPos,    // ceiling
    drRndDown,   // truncate
    drRndUp      // away from zero
};

// Relative tolerance by which a binary approximation of a decimal tie is moved to the decimal it stands for.
inline constexpr Extended Eps = 5.481726184209375E-16L;

// Currency settings of the process, set by the business package when a session starts.
PKG_CORE_EXPORT extern int Currency_ID;       // the accounting currency
PKG_CORE_EXPORT extern int Currency_N;        // the national currency
PKG_CORE_EXPORT extern bool CurrencySymbol;   // FToStrSymb adds symbols
PKG_CORE_EXPORT extern int CurrencyDecimRnd;  // decimals of currency amounts

using TCrcToStrProc = std::function<void(Extended value, bool withSymbol, QString& text)>;
using TVerifyCrcSystemParamsProc = std::function<void()>;
PKG_CORE_EXPORT extern TCrcToStrProc FCrcToStr;
PKG_CORE_EXPORT extern TVerifyCrcSystemParamsProc FVerifyCrcSystemParams;

// Rounding
PKG_CORE_EXPORT Extended RoundExt(Extended value, int digits, TDecimalRoundingCtrl ctrl);
PKG_CORE_EXPORT Extended RoundF(Extended value, int digits);  // half away from zero; 15 digits or more: unchanged
PKG_CORE_EXPORT Extended rnd(Extended value, int digits);
PKG_CORE_EXPORT Extended rnd4(Extended value);
PKG_CORE_EXPORT Extended rnd8(Extended value);
PKG_CORE_EXPORT Extended RoundStep(int digits);
PKG_CORE_EXPORT Extended Power10(int n, Extended x);

// Comparison: -1, 0, 1
PKG_CORE_EXPORT int cmpf(Extended x, Extended y, int digits);
PKG_CORE_EXPORT int cmp8(Extended x, Extended y);
PKG_CORE_EXPORT int CompareSum(Extended x, Extended y, int digits);
PKG_CORE_EXPORT bool equf(Extended x, Extended y, int digits);
PKG_CORE_EXPORT bool equ8(Extended x, Extended y);
// -1 or 0 for a negative or zero x; otherwise 1, 2 or 3 for x below, equal to or above y.
PKG_CORE_EXPORT int estf(Extended x, Extended y, int digits);
PKG_CORE_EXPORT int est8(Extended x, Extended y);
PKG_CORE_EXPORT int Sign(Extended x);
PKG_CORE_EXPORT int BoolToSign(bool b);
PKG_CORE_EXPORT int CompareInt(int a, int b);
PKG_CORE_EXPORT int CompareVar(const Variant& a, const Variant& b, bool ignoreCase);
// 0 equal, 1 less, 2 greater, 3 not comparable.
PKG_CORE_EXPORT int CompareVarEx(const Variant& a, const Variant& b, bool ignoreCase);

// Percent and tax. A negative tax rate means the tax is included in the sum.
PKG_CORE_EXPORT Extended PercentCalc(Extended a, Extended b);  // EZeroDivide for a = 0
PKG_CORE_EXPORT Extended PercentApply(Extended amount, Extended percent);
PKG_CORE_EXPORT Extended PercentBack(Extended amount, Extended percent);
PKG_CORE_EXPORT Extended TaxSum(Extended sum, Extended rate, int digits);
PKG_CORE_EXPORT Extended TaxApply(Extended sum, Extended rate, int digits);
PKG_CORE_EXPORT Extended TaxCalc(Extended sum, Extended tax, int digits);

// Formatting
PKG_CORE_EXPORT QString FToStr(Extended value, int minDec, int maxDec, bool approx);
PKG_CORE_EXPORT QString FToStrSymb(Extended value, int minDec, int maxDec, uint8_t symbolPos, const QString& symbol,
                                   bool approx);
PKG_CORE_EXPORT QString CrcToStr(Extended value, bool withSymbol);
PKG_CORE_EXPORT void VerifyCrcSystemParams();
PKG_CORE_EXPORT QString Int0Str(int value, int width);
PKG_CORE_EXPORT QString MemSizeStr(qint64 size, int units);
PKG_CORE_EXPORT int HexToInt(const QString& s);
PKG_CORE_EXPORT int HexToInt(const QString& s, int def);
PKG_CORE_EXPORT int SetBitMask(int value, int mask, bool flag);
PKG_CORE_EXPORT int SetBitFlags(int value, int mask, int flags);

// Text to value
PKG_CORE_EXPORT bool Str2Bool(const QString& s);
PKG_CORE_EXPORT bool TryExtractNum(const QString& s, Extended& value);

// Variants: null is the database null (converted to false, 0, ""); empty is an unassigned value.
PKG_CORE_EXPORT bool VarAsBool(const Variant& v);
PKG_CORE_EXPORT Extended VarAsFloat(const Variant& v);
PKG_CORE_EXPORT Extended VarAsFloat(const Variant& v, Extended def);
PKG_CORE_EXPORT int VarAsInt(const Variant& v);
PKG_CORE_EXPORT int VarAsInt(const Variant& v, int def);
PKG_CORE_EXPORT QString VarAsStr(const Variant& v);
PKG_CORE_EXPORT QString VarAsStr(const Variant& v, const QString& def);
PKG_CORE_EXPORT Variant VarIfEmpty(const Variant& v, const Variant& def);
PKG_CORE_EXPORT QChar VarAsChar(const Variant& v);
PKG_CORE_EXPORT Variant IntToVar(int value, int nullValue);
PKG_CORE_EXPORT void VarMerge(Variant& v, const Variant& value);

// Minimum, maximum and sorting. The array forms take the first of equal extremes and need a non-empty array.
PKG_CORE_EXPORT int Max(int a, int b);
PKG_CORE_EXPORT int Min(int a, int b);
PKG_CORE_EXPORT int ALZero(int a);
PKG_CORE_EXPORT void SwapInt(int& a, int& b);
PKG_CORE_EXPORT void SwapStr(QString& a, QString& b);
PKG_CORE_EXPORT int MaxInteger(const std::vector<int>& values);
PKG_CORE_EXPORT int MinInteger(const std::vector<int>& values);
PKG_CORE_EXPORT Extended MaxFloat(const std::vector<Extended>& values);
PKG_CORE_EXPORT Extended MinFloat(const std::vector<Extended>& values);
PKG_CORE_EXPORT TDateTime MaxOfDT(const std::vector<TDateTime>& values);
PKG_CORE_EXPORT TDateTime MinOfDT(const std::vector<TDateTime>& values);
PKG_CORE_EXPORT Variant MaxVariant(const std::vector<Variant>& values);
PKG_CORE_EXPORT Variant MinVariant(const std::vector<Variant>& values);

using TListSortCompareProc = int (*)(void* list, int i, int j, void* data);
using TListSortExchangeProc = void (*)(void* list, int i, int j, void* data);
// Sorts positions l..r of any list through the two callbacks; not stable.
PKG_CORE_EXPORT void ListQuickSort(void* list, int l, int r, TListSortCompareProc compare,
                                   TListSortExchangeProc exchange, void* data);
