#pragma once
// Currency services over the default currency table: column accessors, formatting and rounding by currency, rates
// against the national currency through a small cache, and the conversions of amounts kept in a document currency
// and in the national one.
#include "CrcCtrls.h"
#include "DB.h"
#include "DateTime.h"
#include "SysIntf.h"
#include "Variant.h"
#include "pkg_business_global.h"

#include <QString>

// The name under which currency formulas call the rate function.
inline const QString SCrcRatioFunc = QStringLiteral("Курс");
inline const QString SCrcRatioNull = QStringLiteral("Не задан курс валюты.");
inline const QString SCrcRatioNotPositive = QStringLiteral("Курс валюты должен быть больше 0.");

// Data_SetCrcData's date that stands for today.
inline constexpr double CrcToday = -2147483647.0;

PKG_BUSINESS_EXPORT int CrcByCode(const QString& code);
PKG_BUSINESS_EXPORT QString CrcName(int id);
PKG_BUSINESS_EXPORT QString CrcTxtCode(int id);
PKG_BUSINESS_EXPORT QString CrcCbrCode(int id);
PKG_BUSINESS_EXPORT QString CrcSymbol(int id);
PKG_BUSINESS_EXPORT QString CrcSymbInt(int id);
PKG_BUSINESS_EXPORT QString CrcSymbFrc(int id);
PKG_BUSINESS_EXPORT QString CrcFormula(int id);
PKG_BUSINESS_EXPORT int CrcFormat(int id);  // the low byte
PKG_BUSINESS_EXPORT int CrcDecimals(int id);
PKG_BUSINESS_EXPORT int CrcDecimRnd(int id);
PKG_BUSINESS_EXPORT int CrcFlags(int id);

PKG_BUSINESS_EXPORT QString CrcToStrID(int id, Extended value, bool useRnd);
PKG_BUSINESS_EXPORT QString CrcToStrID(int id, Extended value, int digits, bool approx);
PKG_BUSINESS_EXPORT QString CrcToStr_N(Extended value);
PKG_BUSINESS_EXPORT Extended CrcRound(int id, Extended value);
PKG_BUSINESS_EXPORT Extended CrcRound_N(Extended value);

// The rate of the currency against the national one at the date-time (1 for the national currency).
PKG_BUSINESS_EXPORT Extended CrcRatio_N(int id, TDateTime dt);
// A rate typed by a user: Null "Не задан курс валюты.", not above 0 "Курс валюты должен быть больше 0.".
PKG_BUSINESS_EXPORT void CrcRatio_CheckValue(const Variant& value);
PKG_BUSINESS_EXPORT void ClearCrcRatioCache();
// The number of rates the cache holds.
PKG_BUSINESS_EXPORT int CrcRatioCacheCount();

// An amount of fromID in the currency id on dt, rounded to id when rnd; any failure gives 0.
PKG_BUSINESS_EXPORT Extended CrcValue(int id, int fromID, TDateTime dt, Extended value, bool rnd);
PKG_BUSINESS_EXPORT Extended CalcCrcValue(int id, int crcID, TDateTime dt, Extended valueI, Extended valueN);
PKG_BUSINESS_EXPORT Extended CalcCrcValue2(int id, Extended ratio, int crcID, Extended valueI, Extended valueN);
PKG_BUSINESS_EXPORT Extended CalcCrcValue2Rnd(int id, Extended ratio, int rndI, int rndN, int crcID, Extended valueI,
                                              Extended valueN);
// An amount of crcID in id, where the document keeps its own rate docRatio for its currency docCrcID.
PKG_BUSINESS_EXPORT Extended CalcDocCrcValue(int id, int crcID, Extended value, TDateTime dt, int docCrcID,
                                             Extended docRatio);
PKG_BUSINESS_EXPORT QString CrcLabelText(int id, Extended ratio, int id2);
PKG_BUSINESS_EXPORT QString CrcLabelText_N(int id, Extended ratio);
// CURRENCY_ID, CRCRATIO_N, CRCRND_I and CRCRND_N of the current record; a negative ratio takes the rate on dt
// (today for CrcToday).
PKG_BUSINESS_EXPORT void Data_SetCrcData(TDataSet* dataSet, int crcID, Extended ratio, TDateTime dt);

class PKG_BUSINESS_EXPORT TfxCrcPr {
public:
    TfxCrcPr() = delete;
    static Extended GetRatio_N(int id, TDateTime dt);
    static Extended GetRatio_N(TDateTime dt);  // of Currency_ID
    static Extended GetTodayRatio_N();
    // An amount of id2 in id: value * ratio2 / ratio when the currencies differ and the value is not 0.
    static Extended RecalcValue(int id, Extended ratio, int id2, Extended ratio2, Extended value);
    static Extended RecalcValue(int id, Extended ratio, TDateTime dt, int id2, Extended value);
    static Extended RecalcValue(int id, TDateTime dt, int id2, Extended ratio2, Extended value);
    static Extended RecalcValue(int id, TDateTime dt, int id2, Extended value);
    // The amount kept as NAME_I (in crcID) and NAME_N (national) shown in id.
    static Extended CalcField(int id, int crcID, TDateTime dt, IDump* source, const QString& name, bool rnd);
    static Extended CalcField(int id, int crcID, TDateTime dt, const TDataSet* source, const QString& name, bool rnd);
    // The same where the field may be missing: false then. Always rounded.
    static bool CalcField(int id, int crcID, TDateTime dt, const TDataSet* source, const QString& name,
                          Variant& value);
    // DT and CURRENCY_ID from header.
    static Extended CalcFieldEx(int id, const TDataSet* header, const TDataSet* values, const QString& name);
};
