// The currency table, formatting and rounding by currency, conversions and the rate cache over the real rates of an
// embedded database.
#include "CrcTestUtil.h"

#include "Menus.h"
#include "Controls.h"
#include "MemData.h"
#include "Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

QString CrcTestDbName()
{
    return QStringLiteral("CrcServDB");
}

// A combo box's side of the table: records what the table asks of it.
class TCrcLinkProbe : public TCrcParamsLink {
public:
    bool Allow = true;
    QList<int> Synced;
    bool AllowSync() const override { return Allow; }
    void SyncCurrency(int crcID) override { Synced << crcID; }
};

// A form that records the currency messages it receives.
class TCrcMessageForm : public TForm {
public:
    QList<qintptr> Received;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Type(CM_CURRENCYCHANGED))
            Received << static_cast<TMessageEvent*>(e)->LParam;
        return TForm::event(e);
    }
};

}  // namespace

TEST_F(CrcTest, TableIsSortedByNameAndLooksUpByIdCodeAndName)
{
    TCrcParams* params = DefaultCrcParams();
    ASSERT_EQ(params->Count(), 4);
    QStringList names;
    for (int i = 0; i < params->Count(); ++i)
        names << params->CrcInfoAt(i).NAME;
    EXPECT_EQ(names, (QStringList{u"Доллар США"_qs, u"Золото"_qs, u"Иена"_qs, u"Рубль"_qs}));
    EXPECT_EQ(params->CrcInfoAt(params->Find(XAU)).FORMULA, u"Курс(2)*70"_qs);
    EXPECT_EQ(params->Find(-1), -1);
    EXPECT_EQ(params->Find(99), -1);
    EXPECT_EQ(params->FindByCODE(u"usd"_qs), params->Find(USD));
    EXPECT_EQ(params->FindName(u"иена"_qs), params->Find(JPY));
    EXPECT_EQ(params->CurCurrency(), RUB) << "the national currency is current after the first read";

    EXPECT_EQ(CrcByCode(u"jpy"_qs), JPY);
    EXPECT_EQ(CrcTxtCode(USD), u"USD"_qs);
    EXPECT_EQ(CrcCbrCode(USD), u"R01235"_qs);
    EXPECT_EQ(CrcSymbol(JPY), u"иен"_qs);
    EXPECT_EQ(CrcFormat(XAU), 2);
    EXPECT_EQ(CrcDecimals(JPY), 0);
    EXPECT_EQ(CrcDecimRnd(XAU), 15);
    EXPECT_EQ(CrcFlags(XAU), 16);
    EXPECT_EQ(CrcName(RUB), u"Рубль"_qs);

    // Unknown currencies raise their texts; nothing falls back to another currency.
    EXPECT_EQ(messageOf([] { CrcByCode(u"EUR"_qs); }), u"Валюта с кодом \"EUR\" не нейдена"_qs);
    EXPECT_EQ(messageOf([] { CrcName(99); }), u"ID валюты не найден"_qs);
    EXPECT_EQ(messageOf([] { CrcRound(99, 1.5); }), u"ID валюты не найден"_qs);
    EXPECT_EQ(messageOf([] { CrcToStrID(99, 1.5, true); }), u"ID валюты не найден"_qs);
    EXPECT_EQ(messageOf([&] { params->CrcInfoAt(4); }), u"Индекс валюты !"_qs);
    EXPECT_EQ(messageOf([&] { params->CrcInfoAt(-1); }), u"Индекс валюты !"_qs);
}

TEST_F(CrcTest, AmountsAreFormattedAndRoundedPerCurrency)
{
    const QString nb(QChar(0x00A0));
    struct Case {
        int id;
        Extended value;
        bool useRnd;
        QString text;
    };
    const Case cases[] = {
        {RUB, 1234.5L, false, u"1"_qs + nb + u"234,50 р."_qs},
        {USD, 1.005L, false, u"$1,005"_qs},  // precision 15: not rounded
        {USD, 1.005L, true, u"$1,01"_qs},
        {USD, -2.5L, true, u"$-2,50"_qs},
        {JPY, 1234.5L, true, u"1"_qs + nb + u"235иен"_qs},
        {JPY, 1234.5L, false, u"1"_qs + nb + u"234,5иен"_qs},
        {XAU, 1.23456L, true, u"Au 1,23456"_qs},  // DECIMRND 15: no rounding, at least 3 decimals
        {XAU, 2.0L, true, u"Au 2,000"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CrcToStrID(c.id, c.value, c.useRnd), c.text);
    }
    EXPECT_EQ(CrcToStrID(USD, 1.005L, 2, true), u"$~1,01"_qs);
    EXPECT_EQ(CrcToStr_N(7), u"7,00 р."_qs);

    const std::tuple<int, Extended, Extended> rounding[] = {
        {RUB, 2.345L, 2.35L}, {RUB, -2.345L, -2.35L}, {JPY, 2.5L, 3}, {JPY, 1234.49L, 1234},
        {XAU, 1.23456789L, 1.23456789L}};
    for (const auto& [id, value, rounded] : rounding)
        EXPECT_DOUBLE_EQ(double(CrcRound(id, value)), double(rounded)) << id << " " << double(value);
    EXPECT_DOUBLE_EQ(double(CrcRound_N(0.125L)), 0.13);

    // The core's currency text goes through the table in the current currency once the package is loaded.
    Currency_ID = USD;
    EXPECT_EQ(CrcToStr(1234.5L, true), u"$1"_qs + nb + u"234,50"_qs);
    EXPECT_EQ(CrcLabelText(USD, 90.5L, RUB), u"1$=90,5р."_qs);
    EXPECT_EQ(CrcLabelText_N(JPY, -1), u"1иен=(..)р."_qs);
}

TEST_F(CrcTest, ConversionsBetweenCurrenciesUseTheRatesOfTheDate)
{
    const TDateTime d5 = CrcTestDate(2024, 1, 5);
    // CalcDocCrcValue: equal currencies unrounded; the document's own rate for its currency; the rest by the table.
    struct Case {
        const char* name;
        int id, crcID;
        Extended value;
        int docCrc;
        Extended docRatio, expected;
    };
    const Case cases[] = {
        {"same currency, unrounded", USD, USD, 1.23456L, USD, 95, 1.23456L},
        {"document currency into national", RUB, USD, 10, USD, 95, 950},
        {"document currency into another", JPY, USD, 10, USD, 95, 1583},  // 950 / 0.6 = 1583.33
        {"national into the document currency", USD, RUB, 1000, USD, 95, 10.53L},
        {"third currency by table rates", USD, JPY, 1000, XAU, 7000, 6.67L},  // 1000 * 0.6 / 90
        {"third currency unrounded by the table", XAU, USD, 1, RUB, 1, 0.015L},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(double(CalcDocCrcValue(c.id, c.crcID, c.value, d5, c.docCrc, c.docRatio)), double(c.expected),
                    1e-9)
            << c.name;

    EXPECT_DOUBLE_EQ(double(CalcCrcValue(USD, USD, d5, 5, 450)), 5);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue(JPY, USD, d5, 5, 450)), 750);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue(RUB, USD, d5, 5, 450)), 450);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue2(RUB, 90, USD, 5, 450)), 450);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue2(JPY, 0.6L, USD, 5, 450)), 750);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue2(USD, 90, USD, 5, 450)), 5);
    EXPECT_DOUBLE_EQ(double(CalcCrcValue2Rnd(USD, 70, 2, 0, JPY, 5, 100)), 1.43);
    EXPECT_DOUBLE_EQ(double(CrcValue(USD, JPY, d5, 1000, true)), 6.67);
    EXPECT_DOUBLE_EQ(double(CrcValue(USD, USD, d5, 3, true)), 3);
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::RecalcValue(USD, 90, JPY, 0.6L, 1000)), 1000 * 0.6 / 90);
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::RecalcValue(USD, d5, JPY, 1000)), 1000 * 0.6 / 90);
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::RecalcValue(USD, d5, USD, 1000)), 1000);

    IPtr<IDump> line = GetDumpIntf();
    line->set_ByName(u"SUM_I"_qs, Variant(12.5));
    line->set_ByName(u"SUM_N"_qs, Variant(1125.0));
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::CalcField(USD, USD, d5, line.get(), u"SUM"_qs, true)), 12.5);
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::CalcField(JPY, USD, d5, line.get(), u"SUM"_qs, true)), 1875);
    EXPECT_DOUBLE_EQ(double(TfxCrcPr::CalcField(JPY, USD, d5, line.get(), u"SUM"_qs, false)), 1125);
}

TEST_F(CrcTest, RateCacheKeepsThirtyRatesByCurrencyAndTime)
{
    // The national currency has the rate 1 without asking the database, also where no rate exists.
    EXPECT_EQ(double(CrcRatio_N(RUB, CrcTestDate(1990, 1, 1))), 1);
    EXPECT_EQ(CrcRatioCacheCount(), 0);

    // The rate of the latest date not after the time asked; two times of one day are two entries.
    EXPECT_EQ(double(CrcRatio_N(USD, CrcTestDate(2024, 1, 10, 11, 0))), 90);
    EXPECT_EQ(double(CrcRatio_N(USD, CrcTestDate(2024, 1, 10, 12, 0))), 91);
    EXPECT_EQ(CrcRatioCacheCount(), 2);

    ClearCrcRatioCache();
    auto pair = [](int i) { return CrcTestDate(2024, 2, 1, 0, i); };
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(double(CrcRatio_N(USD, pair(i))), 91);
    EXPECT_EQ(CrcRatioCacheCount(), 30);
    ASSERT_EQ(double(CrcRatio_N(USD, pair(0))), 91);  // a hit: pair 0 is now the most recent
    ASSERT_EQ(double(CrcRatio_N(USD, pair(30))), 91);  // the 31st pair drops the least recent, pair 1
    EXPECT_EQ(CrcRatioCacheCount(), 30);

    // A new rate in the database is seen only where the cache has to ask.
    RunSQL(db_.get(), u"insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_N) values (2, '2024-01-20', 99)"_qs);
    EXPECT_EQ(double(CrcRatio_N(USD, pair(2))), 91) << "still cached";
    EXPECT_EQ(double(CrcRatio_N(USD, pair(0))), 91) << "kept by its hit";
    EXPECT_EQ(double(CrcRatio_N(USD, pair(1))), 99) << "evicted, read again";
    ClearCrcRatioCache();
    EXPECT_EQ(CrcRatioCacheCount(), 0);
    EXPECT_EQ(double(CrcRatio_N(USD, pair(0))), 99);
    RunSQL(db_.get(), u"delete from CURRENCYRATIOUS where CURRENCY_ID = 2 and DT = '2024-01-20'"_qs);
}

TEST_F(CrcTest, FailingRateProcedureLeavesTheCacheAsItWas)
{
    const TDateTime known = CrcTestDate(2024, 1, 5);
    ASSERT_EQ(double(CrcRatio_N(USD, known)), 90);
    ASSERT_EQ(CrcRatioCacheCount(), 1);
    const TDateTime before = CrcTestDate(2023, 6, 1);
    const QString message = messageOf([&] { CrcRatio_N(USD, before); });
    EXPECT_TRUE(message.contains(u"Нет курса валюты (ID = 2)"_qs)) << message.toStdString();
    EXPECT_EQ(CrcRatioCacheCount(), 1);
    EXPECT_EQ(double(CrcRatio_N(USD, known)), 90);
    EXPECT_EQ(CrcRatioCacheCount(), 1) << "the earlier rate is still a hit";

    // CrcValue turns any failure into 0; the other conversions let it pass.
    EXPECT_EQ(double(CrcValue(RUB, USD, before, 100, true)), 0);
    EXPECT_THROW(CalcCrcValue(USD, RUB, before, 1, 100), Exception);
    EXPECT_EQ(CrcRatioCacheCount(), 1);
}

TEST_F(CrcTest, TypedRatesAreCheckedWithTheirMessages)
{
    const std::pair<Variant, QString> cases[] = {
        {Variant(Null), u"Не задан курс валюты."_qs},
        {Variant(), u"Не задан курс валюты."_qs},
        {Variant(0.0), u"Курс валюты должен быть больше 0."_qs},
        {Variant(-3), u"Курс валюты должен быть больше 0."_qs},
        {Variant(0.0001), u"<no exception>"_qs},
        {Variant(91.5), u"<no exception>"_qs},
    };
    for (const auto& [value, message] : cases)
        EXPECT_EQ(messageOf([&] { CrcRatio_CheckValue(value); }), message) << VarToStr(value).toStdString();
}

TEST_F(CrcTest, CurrentCurrencySetsTheProcessAndTellsFormsAndBoxes)
{
    TCrcParams* params = DefaultCrcParams();
    TCrcLinkProbe follows, stays;
    stays.Allow = false;
    params->AttachLink(&follows);
    params->AttachLink(&stays);
    TCrcMessageForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_EQ(QApplication::activeWindow(), &form);

    params->SetCurCurrency(USD);
    EXPECT_EQ(Currency_ID, USD);
    EXPECT_EQ(CurrencyDecimRnd, 2);
    EXPECT_EQ(FormatSettings.CurrencyString, u"$"_qs);
    EXPECT_EQ(form.Received, QList<qintptr>{qintptr(params)});
    EXPECT_EQ(follows.Synced, QList<int>{USD});
    EXPECT_TRUE(stays.Synced.isEmpty());

    // The core's check of the process settings puts the table's current currency back.
    Currency_ID = RUB;
    VerifyCrcSystemParams();
    EXPECT_EQ(Currency_ID, USD);

    // The same currency again: no message, no box touched.
    params->SetCurCurrency(USD);
    EXPECT_EQ(form.Received.size(), 1);
    EXPECT_EQ(follows.Synced.size(), 1);

    params->SetCurIndex(params->Find(JPY));
    EXPECT_EQ(Currency_ID, JPY);
    EXPECT_EQ(FormatSettings.CurrencyDecimals, 0);
    EXPECT_EQ(CurrencyDecimRnd, 0);
    params->SetCurIndex(99);  // ignored
    EXPECT_EQ(params->CurCurrency(), JPY);

    // A table that does not change the process only tells.
    params->ModifySystemInfo = false;
    params->SendChangedMessage = false;
    params->SetCurCurrency(XAU);
    EXPECT_EQ(Currency_ID, JPY);
    EXPECT_EQ(form.Received.size(), 2);
    EXPECT_TRUE(params->SetupSystemParams());
    params->SetCurCurrency(99);
    EXPECT_FALSE(params->SetupSystemParams());
    params->DetachLink(&follows);
    params->DetachLink(&stays);
    CurrencyDecimRnd = 2;
}

TEST_F(CrcTest, DataSetGetsTheCurrencyItsRateAndRounding)
{
    TMemTable table;
    table.FieldDefs().Add(u"CURRENCY_ID"_qs, ftInteger);
    table.FieldDefs().Add(u"CRCRATIO_N"_qs, ftFloat);
    table.FieldDefs().Add(u"CRCRND_I"_qs, ftInteger);
    table.FieldDefs().Add(u"CRCRND_N"_qs, ftInteger);
    table.CreateDataSet();
    table.Append();
    Data_SetCrcData(&table, JPY, 0.65L, CrcTestDate(2024, 1, 5));
    EXPECT_EQ(table.FieldByName(u"CURRENCY_ID"_qs)->AsInteger(), JPY);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"CRCRATIO_N"_qs)->AsFloat(), 0.65);
    EXPECT_EQ(table.FieldByName(u"CRCRND_I"_qs)->AsInteger(), 0);
    EXPECT_EQ(table.FieldByName(u"CRCRND_N"_qs)->AsInteger(), 2);
    // A negative rate takes the rate of the date, of today for the date that stands for it.
    Data_SetCrcData(&table, USD, -1, CrcTestDate(2024, 1, 5));
    EXPECT_DOUBLE_EQ(table.FieldByName(u"CRCRATIO_N"_qs)->AsFloat(), 90);
    Data_SetCrcData(&table, USD, -1, TDateTime(CrcToday));
    EXPECT_DOUBLE_EQ(table.FieldByName(u"CRCRATIO_N"_qs)->AsFloat(), 91);
    EXPECT_EQ(table.FieldByName(u"CRCRND_I"_qs)->AsInteger(), 2);
    table.Post();
}
