#pragma once
// Document sums: the family of sums of a line (net, VAT, with VAT, sales tax, with both, shown) in the document and
// the national currency, the names that address one member of the family, the calculated fields of document data
// sets filled by field name, and TDocEvents, whose published methods the field annotations name as text handlers.
//
// A tax rate's sign is data: a positive rate shows the sum with the tax, a zero or negative one the net sum; the tax
// itself is always computed from the absolute rate.
#include "DB.h"
#include "SysIntf.h"
#include "SysNum.h"
#include "pkg_business_global.h"

#include <QObject>
#include <QString>
#include <functional>

inline const QString SDocSumNameUnknown = QStringLiteral("Неизвестное имя суммы документа: \"%s\"");
inline const QString SNDSBelowZero = QStringLiteral("Значение НДС не может быть меньше 0.");
inline const QString SNDSAbove100 = QStringLiteral("Значение НДС превышает 100%.\r\rПродолжить?");
inline const QString SNSPBelowZero = QStringLiteral("Значение налога с продаж не может быть меньше 0.");
inline const QString SNSPAbove100 = QStringLiteral("Значение налога с продаж превышает 100%.\r\rПродолжить?");
inline const QString _SNone = QStringLiteral("(нет)");
inline const QString _SErrDocItemNotKit = QStringLiteral("Товар \"%s\" не является комплектом");
inline const QString _SReqDocItemAccQnt = QStringLiteral("%s\r\rКоличество превышает доступное!\r\rПродолжить?");

// ---- the sum family

struct TDocSumRec {
    Extended Sum0 = 0;
    Extended SumNDS = 0;
    Extended SumWNDS = 0;
    Extended SumNSP = 0;
    Extended SumWNSP = 0;
    Extended Sum = 0;
};

struct TDocItem_SumData {
    Extended Price = 0;
    Extended Price_N = 0;
    TDocSumRec Sum_I;
    TDocSumRec Sum_N;
};

enum TDocSumFlags { DSI, DS0, DSWNDS, DSWNSP };

struct TDocSumInfo {
    bool IsPrice = false;
    TDocSumFlags Flag = DSI;
};

// Fills the family from a net sum; the shown sum.
PKG_BUSINESS_EXPORT Extended DocCalcSumRec(Extended sum, Extended rate, int digits, TDocSumRec& rec);
// The net part of a sum that holds the tax at a positive rate (unrounded); the sum itself otherwise.
PKG_BUSINESS_EXPORT Extended DocCalcS0(Extended sum, Extended rate);
// The net part of a sum of the kind the flag names.
PKG_BUSINESS_EXPORT Extended DocCalcS0(TDocSumFlags flag, Extended sum, Extended rate);
// Corrects a net price so that the shown price is round; false and no change for a quantity that is not positive.
PKG_BUSINESS_EXPORT bool DocCalcPrcRnd(Extended& price, Extended quant, Extended rate, int digits);
// Net sum plus tax when the document shows sums with the tax (flags bit 1), else the net sum.
PKG_BUSINESS_EXPORT Extended DocCalcSumInput(Extended sum0, Extended tax, int docFlags);
PKG_BUSINESS_EXPORT Extended DocCalcEditSumInput(Extended sum, Extended rate);
// "SUM" or "PRICE" followed by "", "0", "WNDS" or "WNSP" (case ignored).
PKG_BUSINESS_EXPORT bool DocSumFieldToFlags(const QString& name, TDocSumInfo& info, bool raiseError);
// The sums of a line in both currencies; always true.
PKG_BUSINESS_EXPORT bool Doc_CalcSumDataEx(int crcID, Extended ratio, int rndI, int rndN, bool roundPrice,
                                           Extended price, Extended quant, Extended rate, TDocItem_SumData& data);
// The same on the line values of a bag (QUANT, P0_I, NDS, CRCRND_I, CURRENCY_ID, CRCRATIO_N, CRCRND_N), written back
// as P0_I, P0_N and the twelve sums SUM0_I ... SUM_N. Flags: bit 8 rounds the price.
PKG_BUSINESS_EXPORT void DocItem_CalcSumData(int docFlags, IDump* line);
// Rates typed by a user: below 0 an error that ends the action; 100 or more a question whose No ends it.
PKG_BUSINESS_EXPORT void NDS_CheckValue(Extended rate);
PKG_BUSINESS_EXPORT void NSP_CheckValue(Extended rate);

// ---- calculated fields of document data sets

// The full routine on the current record of the data set; displayCrc is the currency the values are shown in.
PKG_BUSINESS_EXPORT void DocCalcFields(int displayCrc, TDateTime dt, int docCrc, bool pricesWithVAT, Extended docRatio,
                                       TDataSet* data, bool taxesByRate, bool pricesFromP0, bool calcSums);
// Takes DT, CURRENCY_ID, CRCRATIO_N and FLAGS from the header (or its masters); nothing without DT and CURRENCY_ID.
PKG_BUSINESS_EXPORT void DocCalcFields(int displayCrc, TDataSet* header, TDataSet* data, bool taxesByRate,
                                       bool pricesFromP0, bool ratesOfToday, bool calcSums);
PKG_BUSINESS_EXPORT void DocCalcRssFields(int displayCrc, TDataSet* header, TDataSet* data);
PKG_BUSINESS_EXPORT void DocCalcPrcFields(int displayCrc, TDataSet* data);
PKG_BUSINESS_EXPORT void DocCalcSerFields(TDataSet* data);

// What the goods services give the calculated fields: the packing description of the current record and the main
// barcode of a goods item and series (over the session's default database). They start as the goods routines
// (GdPack_InfoStr, Good_BarCode); emptied, PACKDESC and BARCODE are left as they are.
using TDocPackInfoStrProc = std::function<QString(TDataSet* data)>;
using TDocGoodBarCodeProc = std::function<QString(int goodID, int seriesID)>;
PKG_BUSINESS_EXPORT extern TDocPackInfoStrProc FDocPackInfoStr;
PKG_BUSINESS_EXPORT extern TDocGoodBarCodeProc FDocGoodBarCode;

// Text and validation handlers of document fields, found by the field annotations by name.
class PKG_BUSINESS_EXPORT TDocEvents : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Crc_ID READ Crc_ID WRITE SetCrc_ID)
public:
    explicit TDocEvents(QObject* owner = nullptr);
    ~TDocEvents() override;

    // The application's current currency while 0.
    int Crc_ID() const;
    void SetCrc_ID(int id) { crcID_ = id; }

    void CalcDocFields(TDataSet* header, TDataSet* data, bool taxesByRate, bool pricesFromP0, bool ratesOfToday,
                       bool calcSums);

public slots:
    void GetTextCrc(TField* sender, QString& text, bool displayText);
    void GetTextCrcI(TField* sender, QString& text, bool displayText);
    void GetTextCrcN(TField* sender, QString& text, bool displayText);
    void GetTextCrcL(TField* sender, QString& text, bool displayText);
    void GetTextSerCrcI(TField* sender, QString& text, bool displayText);
    void GetTextTimeStr(TField* sender, QString& text, bool displayText);
    void GetTextQuant(TField* sender, QString& text, bool displayText);
    void GetTextEditQuant(TField* sender, QString& text, bool displayText);
    void GetTextNumFmt(TField* sender, QString& text, bool displayText);
    void GetTextPackDesc(TField* sender, QString& text, bool displayText);
    void GetTextNDS(TField* sender, QString& text, bool displayText);
    void GetTextPerc(TField* sender, QString& text, bool displayText);
    void GetTextTaxSetup(TField* sender, QString& text, bool displayText);
    void GetTextDocNumber(TField* sender, QString& text, bool displayText);
    void GetTextDocNumberAuto(TField* sender, QString& text, bool displayText);
    void GetTextDTClosed(TField* sender, QString& text, bool displayText);
    void GetTextDTx(TField* sender, QString& text, bool displayText);
    void GetTextRemark(TField* sender, QString& text, bool displayText);
    // A rate field's check: "Не задан курс валюты." for Null, "Курс валюты должен быть больше 0." for a value not above 0.
    void ValidateCrcRatio(TField* sender);

private:
    int crcID_ = 0;
};

// The process's handlers, registered with the field annotations while the package is loaded.
PKG_BUSINESS_EXPORT TDocEvents* DocEvents();
