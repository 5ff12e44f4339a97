// Document sums and their names, the calculated fields of in-memory document lines under a header, and the text
// handlers that field annotations name.
#include "CrcTestUtil.h"
#include "DocEvnts.h"

#include "DataSetHelpers.h"
#include "FieldAnnotations.h"
#include "FieldExtraProps.h"
#include "MemData.h"
#include "UiTypes.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString CrcTestDbName()
{
    return QStringLiteral("DocSumsDB");
}

// The text handlers read the currency table; the annotations' field types need the application data.
class DocEventsTest : public CrcTest {
    TestAppDataScope appData_{{.attributes = QStringLiteral(
                                    "<attributes><attribute id=\"string\"><type>String</type><size>40</size></attribute>"
                                    "<attribute id=\"integer\"><type>Integer</type></attribute>"
                                    "<attribute id=\"float\"><type>Float</type></attribute></attributes>")}};
};

// A data field made before the data set is created, beside calculated ones.
TField* dataField(TDataSet* ds, const char* name, TFieldType type)
{
    return TFieldDef(QString::fromLatin1(name), type).CreateField(ds);
}

void expectSums(const TDocSumRec& r, Extended sum0, Extended nds, Extended sum)
{
    EXPECT_DOUBLE_EQ(double(r.Sum0), double(sum0));
    EXPECT_DOUBLE_EQ(double(r.SumNDS), double(nds));
    EXPECT_DOUBLE_EQ(double(r.SumWNDS), double(sum0 + nds));
    EXPECT_EQ(double(r.SumNSP), 0);
    EXPECT_DOUBLE_EQ(double(r.SumWNSP), double(sum0 + nds));
    EXPECT_DOUBLE_EQ(double(r.Sum), double(sum));
}

// Presses the button of the next message box and keeps its text.
struct BoxAnswer {
    QMessageBox::StandardButton Button;
    QString Text;
};

void answerNextBox(BoxAnswer& a)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&a, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        a.Text = box->text();
        QAbstractButton* button = box->button(a.Button);
        if (!button)
            button = box->buttons().value(0);
        // A press and a release at the button's middle, as a user's click arrives.
        const QPointF at = QRectF(button->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
    });
    timer->start();
}

}  // namespace

TEST(DocSums, SumFamilyFromNetSumsAtEachRateSign)
{
    struct Case {
        const char* name;
        Extended sum, rate;
        int digits;
        Extended sum0, nds, shown;
    };
    const Case cases[] = {
        {"positive rate shows the gross sum", 100, 20, 2, 100, 20, 120},
        {"negative rate shows the net sum", 100, -20, 2, 100, 20, 100},
        {"zero rate", 100, 0, 2, 100, 0, 100},
        {"tax rounding moves into the net sum", 10.005L, 18, 2, 10.01L, 1.8L, 11.81L},
        {"negative rate: the net sum is the rounded input", 10.005L, -18, 2, 10.01L, 1.8L, 10.01L},
        {"15 digits: nothing is rounded", 10.015L, 20, 15, 10.015L, 2.003L, 12.018L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocSumRec r;
        EXPECT_DOUBLE_EQ(double(DocCalcSumRec(c.sum, c.rate, c.digits, r)), double(c.shown));
        expectSums(r, c.sum0, c.nds, c.shown);
    }

    const std::tuple<TDocSumFlags, Extended, Extended, Extended> nets[] = {
        {DSI, 120, 20, 100}, {DSI, 100, 0, 100}, {DSI, 100, -20, 100}, {DS0, 120, 20, 120},
        {DSWNDS, 120, -20, 100}, {DSWNSP, 120, 20, 100}};
    for (const auto& [flag, sum, rate, net] : nets)
        EXPECT_DOUBLE_EQ(double(DocCalcS0(flag, sum, rate)), double(net)) << flag << " " << double(rate);
    EXPECT_DOUBLE_EQ(double(DocCalcS0(120, 20)), 100);
    EXPECT_EQ(messageOf([] { DocCalcS0(TDocSumFlags(7), 1, 1); }), u"error"_qs);
    EXPECT_DOUBLE_EQ(double(DocCalcSumInput(100, 20, 1)), 120);
    EXPECT_DOUBLE_EQ(double(DocCalcSumInput(100, 20, 8)), 100);
    EXPECT_DOUBLE_EQ(double(DocCalcEditSumInput(100, 20)), 120);
    EXPECT_DOUBLE_EQ(double(DocCalcEditSumInput(100, -20)), 100);
}

TEST(DocSums, PriceRoundingMakesTheShownPriceRound)
{
    // 10.01 x 3 at 20 %: the shown price is 12.01, the net price whatever gives it exactly.
    Extended price = 10.01L;
    ASSERT_TRUE(DocCalcPrcRnd(price, 3, 20, 2));
    EXPECT_NEAR(double(price), 36.03 / 1.2 / 3, 1e-12);
    TDocSumRec r;
    DocCalcSumRec(price * 3, 20, 2, r);
    EXPECT_DOUBLE_EQ(double(r.Sum), 36.03);
    EXPECT_DOUBLE_EQ(double(RoundF(r.Sum / 3, 2)), 12.01);

    Extended unchanged = 10.01L;
    EXPECT_FALSE(DocCalcPrcRnd(unchanged, 0, 20, 2));
    EXPECT_FALSE(DocCalcPrcRnd(unchanged, -1, 20, 2));
    EXPECT_EQ(double(unchanged), double(10.01L));
}

TEST(DocSums, SumNamesParseWithoutCase)
{
    struct Case {
        const char* name;
        bool known, isPrice;
        TDocSumFlags flag;
    };
    const Case cases[] = {
        {"SUM", true, false, DSI},         {"sum0", true, false, DS0},      {"SumWNDS", true, false, DSWNDS},
        {"PRICEWNSP", true, true, DSWNSP}, {"price", true, true, DSI},      {"Price0", true, true, DS0},
        {"SUMNDS", false, false, DSI},     {"SUM1", false, false, DSI},     {"QUANT", false, false, DSI},
        {"", false, false, DSI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocSumInfo info;
        ASSERT_EQ(DocSumFieldToFlags(QString::fromLatin1(c.name), info, false), c.known);
        if (c.known) {
            EXPECT_EQ(info.IsPrice, c.isPrice);
            EXPECT_EQ(info.Flag, c.flag);
        }
    }
    TDocSumInfo info;
    EXPECT_EQ(messageOf([&] { DocSumFieldToFlags(u"SumX"_qs, info, true); }),
              u"Неизвестное имя суммы документа: \"SumX\""_qs);
}

TEST(DocSums, LineSumsInBothCurrencies)
{
    Currency_N = RUB;
    TDocItem_SumData national;
    ASSERT_TRUE(Doc_CalcSumDataEx(RUB, 1, 2, 2, false, 10, 3, 20, national));
    EXPECT_DOUBLE_EQ(double(national.Price_N), 10);
    expectSums(national.Sum_N, 30, 6, 36);

    // The shown sum is converted and taken back to the net in the national currency.
    TDocItem_SumData foreign;
    Doc_CalcSumDataEx(USD, 90.5L, 2, 2, false, 10, 3, 20, foreign);
    expectSums(foreign.Sum_I, 30, 6, 36);
    expectSums(foreign.Sum_N, 2715, 543, 3258);
    EXPECT_DOUBLE_EQ(double(foreign.Price_N), 905);

    // With price rounding the national shown price is rounded before it is multiplied.
    TDocItem_SumData rounded;
    Doc_CalcSumDataEx(USD, 90.5L, 2, 2, true, 10.01L, 3, 20, rounded);
    EXPECT_DOUBLE_EQ(double(rounded.Sum_I.Sum), 36.03);
    EXPECT_NEAR(double(rounded.Sum_N.Sum), 1086.91 * 3, 1e-9);
    EXPECT_NEAR(double(rounded.Sum_N.Sum0 + rounded.Sum_N.SumNDS), 1086.91 * 3, 1e-9);

    // Without a quantity the national price is the price at the rate.
    TDocItem_SumData empty;
    Doc_CalcSumDataEx(USD, 90, 2, 2, true, 10, 0, 20, empty);
    EXPECT_DOUBLE_EQ(double(empty.Price_N), 900);
    EXPECT_EQ(double(empty.Sum_N.Sum), 0);

    // The bag form writes the same values back.
    IPtr<IDump> line = GetDumpIntf();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
             {"QUANT", Variant(3)}, {"P0_I", Variant(10.01)}, {"NDS", Variant(20)}, {"CRCRND_I", Variant(2)},
             {"CURRENCY_ID", Variant(USD)}, {"CRCRATIO_N", Variant(90.5)}, {"CRCRND_N", Variant(2)}})
        line->set_ByName(QString::fromLatin1(name), value);
    DocItem_CalcSumData(8, line.get());
    EXPECT_NEAR(VarAsFloat(line->get_ByName(u"P0_I"_qs)), double(36.03L / 1.2L / 3), 1e-12);
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"SUM_I"_qs)), double(rounded.Sum_I.Sum));
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"SUM_N"_qs)), double(rounded.Sum_N.Sum));
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"SUMNDS_N"_qs)), double(rounded.Sum_N.SumNDS));
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"P0_N"_qs)), double(rounded.Price_N));
    line->set_ByName(u"CURRENCY_ID"_qs, Variant(RUB));
    line->set_ByName(u"P0_I"_qs, Variant(10.0));
    DocItem_CalcSumData(0, line.get());
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"SUM_N"_qs)), 36);
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"SUM0_N"_qs)), 30);
    EXPECT_DOUBLE_EQ(VarAsFloat(line->get_ByName(u"P0_N"_qs)), 10);
}

TEST(DocSums, TypedTaxRatesAreCheckedWithTheirMessages)
{
    struct Case {
        const char* name;
        std::function<void()> check;
        bool asks;
        QMessageBox::StandardButton answer;
        QString text;
        bool aborts;
    };
    const Case cases[] = {
        {"VAT below 0", [] { NDS_CheckValue(-1); }, true, QMessageBox::Ok,
         u"Значение НДС не может быть меньше 0."_qs, true},
        {"VAT of 100 declined", [] { NDS_CheckValue(100); }, true, QMessageBox::No,
         u"Значение НДС превышает 100%.\r\rПродолжить?"_qs, true},
        {"VAT of 150 accepted", [] { NDS_CheckValue(150); }, true, QMessageBox::Yes,
         u"Значение НДС превышает 100%.\r\rПродолжить?"_qs, false},
        {"sales tax below 0", [] { NSP_CheckValue(-0.5); }, true, QMessageBox::Ok,
         u"Значение налога с продаж не может быть меньше 0."_qs, true},
        {"sales tax over 100 declined", [] { NSP_CheckValue(120); }, true, QMessageBox::No,
         u"Значение налога с продаж превышает 100%.\r\rПродолжить?"_qs, true},
        {"ordinary VAT", [] { NDS_CheckValue(20); }, false, QMessageBox::Ok, QString(), false},
        {"zero sales tax", [] { NSP_CheckValue(0); }, false, QMessageBox::Ok, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswer a{c.answer, QString()};
        if (c.asks)
            answerNextBox(a);
        bool aborted = false;
        try {
            c.check();
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(a.Text, c.text);
    }
}

// ---- calculated fields

namespace {

// A document header and its lines in memory; the lines' master is the header, so the header's fields are found
// through the lines. The lines' calculated fields are filled by the full routine in their calculation event.
class DocLinesTest : public CrcTest {
protected:
    void SetUp() override
    {
        CrcTest::SetUp();
        header_.FieldDefs().Add(u"DT"_qs, ftDateTime);
        header_.FieldDefs().Add(u"CURRENCY_ID"_qs, ftInteger);
        header_.FieldDefs().Add(u"CRCRATIO_N"_qs, ftFloat);
        header_.CreateDataSet();
        header_.AppendRecord({Variant(CrcTestDate(2024, 1, 5)), Variant(USD), Variant(95.0)});

        for (const char* name : {"CURRENCY_ID", "PayType_ID", "GOOD_ID", "SERIES_ID"})
            dataField(&lines_, name, ftInteger);
        for (const char* name : {"QUANT", "NDS", "NSP", "SUM0_I", "SUM0_N", "SUMNDS_I", "SUMNDS_N", "P0_I", "P0_N",
                                 "DISCOUNT", "PACKQUANT", "uc_weight", "SUMJOIN_N", "SUMRMN_N", "SUMAFS_N", "RSUM_I"})
            dataField(&lines_, name, ftFloat);
        for (const char* name : {"SUM0", "SUMNDS", "SUMWNDS", "SUM", "PRICE", "PRICE0", "P0", "SUMDIS0", "PRICEDIS0",
                                 "PAKQNT", "WEIGHT", "SUMJOIN", "SUMRMN", "SUMAFS", "RSUM"})
            Data_AddCalcField(&lines_, QString::fromLatin1(name), ftFloat);
        for (const char* name : {"EST_SUMJOIN", "EST1", "COLOR1", "COLOR2", "REQ1"})
            Data_AddCalcField(&lines_, QString::fromLatin1(name), ftInteger);
        Data_AddCalcField(&lines_, u"CRCCODE"_qs, ftString, 10);
        Data_AddCalcField(&lines_, u"PayTypeName"_qs, ftString, 60);
        Data_AddCalcField(&lines_, u"PACKDESC"_qs, ftString, 60);
        Data_AddCalcField(&lines_, u"BARCODE"_qs, ftString, 40);
        setCalc(u"RSUM"_qs, u"rule_sum_by_i"_qs, QString());
        setCalc(u"EST1"_qs, u"est"_qs, u"SUMJOIN_N;SUMNDS_N"_qs);
        setCalc(u"COLOR1"_qs, u"est_color"_qs, u"SUMJOIN_N;SUM0_N"_qs);
        setCalc(u"COLOR2"_qs, u"est_color"_qs, u"SUMJOIN_N;SUM0_N;;;777"_qs);
        setCalc(u"REQ1"_qs, u"req_color"_qs, u"QUANT;PACKQUANT"_qs);
        lines_.CreateDataSet();
        lines_.SetMasterSource(&headerSource_);
        lines_.OnCalcFields = [this](TDataSet* ds) {
            DocCalcFields(Display, ds, ds, true, false, false, CalcSums);
        };
    }

    void setCalc(const QString& field, const QString& kind, const QString& params)
    {
        TfxFieldExtraProps* props = get_ExtraProps(lines_.FieldByName(field));
        props->CalcExpr = kind;
        props->SetCalcParams(params);
    }

    // One line: 3 at 10 USD net, VAT 20 %, the document rate 95.
    void appendLine()
    {
        lines_.Append();
        const std::pair<const char*, Variant> values[] = {
            {"CURRENCY_ID", Variant(USD)}, {"PayType_ID", Variant(1)},   {"QUANT", Variant(3.0)},
            {"NDS", Variant(20.0)},        {"NSP", Variant(0.0)},        {"SUM0_I", Variant(30.0)},
            {"SUM0_N", Variant(2850.0)},   {"SUMNDS_I", Variant(6.0)},   {"SUMNDS_N", Variant(570.0)},
            {"P0_I", Variant(10.0)},       {"P0_N", Variant(950.0)},     {"DISCOUNT", Variant(10.0)},
            {"PACKQUANT", Variant(1.5)},   {"uc_weight", Variant(0.25)}, {"SUMJOIN_N", Variant(570.0)},
            {"SUMRMN_N", Variant(2850.0)}, {"SUMAFS_N", Variant(190.0)}, {"RSUM_I", Variant(30.0)},
            {"GOOD_ID", Variant(7)},       {"SERIES_ID", Variant(8)}};
        for (const auto& [name, value] : values)
            lines_.FieldByName(QString::fromLatin1(name))->SetValue(value);
        lines_.Post();
    }

    Variant value(const char* name) const { return lines_.FieldByName(QString::fromLatin1(name))->Value(); }
    double number(const char* name) const { return lines_.FieldByName(QString::fromLatin1(name))->AsFloat(); }

    int Display = USD;
    bool CalcSums = true;
    TMemTable header_;
    TDataSource headerSource_{&header_};
    TMemTable lines_;
};

}  // namespace

TEST_F(DocLinesTest, LinesShowTheirSumsInTheDisplayCurrency)
{
    struct Case {
        int display;
        double sum0, nds, sum, price, price0, sumDis0, sumJoin, sumRmn, sumAfs, rsum;
    };
    const Case cases[] = {
        // The document currency: the _I values; payments shared out by the national total.
        {USD, 30, 6, 36, 12, 10, 40, 6, 30, 2, 30},
        // The national currency: the _N values; the document rate for the rule field.
        {RUB, 2850, 570, 3420, 1140, 950, 3800, 570, 2850, 190, 2850},
        // Another currency: national values at its rate of the document date (0.6).
        {JPY, 4750, 950, 5700, 1900, 1583, 6333, 950, 4750, 317, 4750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        Display = c.display;
        lines_.EmptyTable();
        appendLine();
        EXPECT_DOUBLE_EQ(number("SUM0"), c.sum0);
        EXPECT_DOUBLE_EQ(number("SUMNDS"), c.nds);
        EXPECT_DOUBLE_EQ(number("SUMWNDS"), c.sum0 + c.nds);
        EXPECT_DOUBLE_EQ(number("SUM"), c.sum);
        EXPECT_DOUBLE_EQ(number("PRICE"), c.price);
        EXPECT_DOUBLE_EQ(number("PRICE0"), c.price0);
        EXPECT_DOUBLE_EQ(number("SUMDIS0"), c.sumDis0);
        EXPECT_DOUBLE_EQ(number("SUMJOIN"), c.sumJoin);
        EXPECT_DOUBLE_EQ(number("SUMRMN"), c.sumRmn);
        EXPECT_EQ(value("EST_SUMJOIN").ToInt(), 1) << "part paid";
        EXPECT_DOUBLE_EQ(number("SUMAFS"), c.sumAfs);
        EXPECT_DOUBLE_EQ(number("RSUM"), c.rsum);
        EXPECT_EQ(value("CRCCODE").ToString(), u"USD"_qs);
        EXPECT_EQ(value("PayTypeName").ToString(), u"безналичный расчет"_qs);
        EXPECT_DOUBLE_EQ(number("PAKQNT"), 2);
        EXPECT_DOUBLE_EQ(number("WEIGHT"), 0.75);
        EXPECT_EQ(value("EST1").ToInt(), 2);
        EXPECT_EQ(value("COLOR1").ToInt(), int(clGreen));
        EXPECT_EQ(value("COLOR2").ToInt(), 777);
        EXPECT_EQ(value("REQ1").ToInt(), int(clInfoBk));
    }
    // The price before the discount in the document currency: P0 with VAT (the header has no FLAGS), 12 / 0.9.
    Display = USD;
    lines_.EmptyTable();
    appendLine();
    EXPECT_DOUBLE_EQ(number("PRICEDIS0"), 13.33);
    EXPECT_DOUBLE_EQ(number("P0"), 10);
}

TEST_F(DocLinesTest, WithoutSumCalculationOnlyTheOtherFieldsAreFilled)
{
    // Packing and barcode come from the goods services when they are there.
    {
        HookGuard<TDocPackInfoStrProc> noPack(FDocPackInfoStr, nullptr);
        HookGuard<TDocGoodBarCodeProc> noBarcode(FDocGoodBarCode, nullptr);
        appendLine();
        EXPECT_TRUE(value("PACKDESC").IsEmptyOrNull());
        EXPECT_TRUE(value("BARCODE").IsEmptyOrNull());
    }
    HookGuard<TDocPackInfoStrProc> pack(FDocPackInfoStr, [](TDataSet* ds) {
        return u"уп. по "_qs + ds->FieldByName(u"PACKQUANT"_qs)->AsString();
    });
    HookGuard<TDocGoodBarCodeProc> barcode(FDocGoodBarCode, [](int good, int series) {
        return u"46%1%2"_qs.arg(good).arg(series);
    });
    CalcSums = false;
    lines_.EmptyTable();
    appendLine();
    EXPECT_EQ(VarToStr(value("PACKDESC")), u"уп. по 1,5"_qs);
    EXPECT_EQ(VarToStr(value("BARCODE")), u"4678"_qs);
    for (const char* name : {"SUM0", "SUMNDS", "SUMWNDS", "SUM", "PRICE", "PRICE0", "SUMDIS0", "SUMJOIN", "SUMAFS",
                             "EST_SUMJOIN"})
        EXPECT_TRUE(value(name).IsEmptyOrNull()) << name;
    EXPECT_EQ(value("CRCCODE").ToString(), u"USD"_qs);
    EXPECT_EQ(value("PayTypeName").ToString(), u"безналичный расчет"_qs);
    EXPECT_DOUBLE_EQ(number("PAKQNT"), 2);
    EXPECT_DOUBLE_EQ(number("WEIGHT"), 0.75);
    EXPECT_DOUBLE_EQ(number("RSUM"), 30);
    EXPECT_EQ(value("EST1").ToInt(), 2);
}

TEST_F(DocLinesTest, PaymentStatesAndPaymentKinds)
{
    struct Case {
        double joinN;
        int est;
    };
    // Nothing paid, part paid, all paid, overpaid.
    const Case cases[] = {{0, 0}, {570, 1}, {3420, 2}, {4000, 3}};
    Display = RUB;
    for (const Case& c : cases) {
        lines_.EmptyTable();
        appendLine();
        lines_.Edit();
        lines_.FieldByName(u"SUMJOIN_N"_qs)->SetValue(Variant(c.joinN));
        lines_.Post();
        EXPECT_EQ(value("EST_SUMJOIN").ToInt(), c.est) << c.joinN;
    }
    const std::pair<Variant, QString> kinds[] = {
        {Variant(Null), u"несколько типов оплаты"_qs}, {Variant(0), u"наличный расчет"_qs},
        {Variant(2), u"продажа в кредит"_qs},          {Variant(3), u"оплата кредитной картой"_qs},
        {Variant(4), u"оплата с накопительного счёта"_qs}, {Variant(9), QString()}};
    for (const auto& [kind, text] : kinds) {
        lines_.EmptyTable();
        appendLine();
        lines_.Edit();
        lines_.FieldByName(u"PayType_ID"_qs)->SetValue(kind);
        lines_.Post();
        EXPECT_EQ(VarToStr(value("PayTypeName")), text) << VarToStr(kind).toStdString();
    }
}

TEST_F(DocLinesTest, QuantityZeroTakesPricesFromP0AndMissingRequiredFieldsRaise)
{
    appendLine();
    lines_.Edit();
    lines_.FieldByName(u"QUANT"_qs)->SetValue(Variant(0.0));
    lines_.Post();
    // From P0 through the sum family at 8 digits: 10 net, 12 with VAT.
    EXPECT_DOUBLE_EQ(number("PRICE0"), 10);
    EXPECT_DOUBLE_EQ(number("PRICE"), 12);
    EXPECT_TRUE(value("PAKQNT").ToDouble() == 0);

    // A data set without any known field: nothing written, nothing raised.
    TMemTable bare;
    dataField(&bare, "ID", ftInteger);
    Data_AddCalcField(&bare, u"NOTE"_qs, ftString, 10);
    bare.CreateDataSet();
    bare.OnCalcFields = [](TDataSet* ds) { DocCalcFields(USD, TDateTime(), USD, true, 1, ds, true, false, true); };
    bare.AppendRecord({Variant(1)});
    EXPECT_TRUE(bare.FieldByName(u"NOTE"_qs)->IsNull());

    // The header form does nothing without DT and CURRENCY_ID.
    TMemTable noHeader;
    noHeader.FieldDefs().Add(u"X"_qs, ftInteger);
    noHeader.CreateDataSet();
    lines_.Edit();
    EXPECT_NO_THROW(DocCalcFields(USD, &noHeader, &lines_, true, false, false, true));
    lines_.Cancel();

    // A currency code needs the line's currency; a payment sum needs its national parts.
    auto calc = [](TDataSet* ds) { DocCalcFields(USD, TDateTime(), USD, true, 1, ds, true, false, true); };
    TMemTable strict;
    dataField(&strict, "X", ftInteger);
    Data_AddCalcField(&strict, u"CRCCODE"_qs, ftString, 10);
    strict.CreateDataSet();
    strict.OnCalcFields = calc;
    EXPECT_EQ(messageOf([&] { strict.AppendRecord({Variant(1)}); }), u"Нет поля с именем \"CURRENCY_ID\""_qs);
    TMemTable payments;
    dataField(&payments, "SUM_I", ftFloat);
    Data_AddCalcField(&payments, u"SUM"_qs, ftFloat);
    Data_AddCalcField(&payments, u"SUMJOIN"_qs, ftFloat);
    payments.CreateDataSet();
    payments.OnCalcFields = calc;
    EXPECT_EQ(messageOf([&] { payments.AppendRecord({Variant(5.0)}); }), u"Нет поля с именем \"SUMJOIN_N\""_qs);
}

TEST_F(DocEventsTest, OldAndNewPricesAndPriceFieldsInTheDisplayCurrency)
{
    TMemTable header;
    header.FieldDefs().Add(u"DT"_qs, ftDateTime);
    header.FieldDefs().Add(u"CURRENCY_ID"_qs, ftInteger);
    header.CreateDataSet();
    header.AppendRecord({Variant(CrcTestDate(2024, 1, 5)), Variant(USD)});
    TDataSource source(&header);
    TMemTable data;
    for (const char* name : {"QUANT", "PRICE_I", "PRICE_N", "PRICE_OLD_I", "PRICE_OLD_N", "PRICE0_I", "PRICE0_N"})
        dataField(&data, name, ftFloat);
    for (const char* name : {"PRICE", "PRICE_OLD", "SUM", "SUM_OLD", "SUM_RSS", "PRICE0"})
        Data_AddCalcField(&data, QString::fromLatin1(name), ftFloat);
    data.CreateDataSet();
    data.SetMasterSource(&source);
    int display = JPY;
    bool prcOnly = false;
    data.OnCalcFields = [&](TDataSet* ds) {
        if (prcOnly)
            DocCalcPrcFields(display, ds);
        else
            DocCalcRssFields(display, &header, ds);
    };
    data.AppendRecord({Variant(2.0), Variant(11.0), Variant(990.0), Variant(10.0), Variant(900.0), Variant(9.0),
                       Variant(810.0)});
    // National prices at the yen's rate of the header's date (0.6), sums by the quantity, and their difference.
    EXPECT_DOUBLE_EQ(data.FieldByName(u"PRICE"_qs)->AsFloat(), 1650);
    EXPECT_DOUBLE_EQ(data.FieldByName(u"PRICE_OLD"_qs)->AsFloat(), 1500);
    EXPECT_DOUBLE_EQ(data.FieldByName(u"SUM"_qs)->AsFloat(), 3300);
    EXPECT_DOUBLE_EQ(data.FieldByName(u"SUM_RSS"_qs)->AsFloat(), 300);
    EXPECT_TRUE(data.FieldByName(u"PRICE0"_qs)->IsNull()) << "not a field of the old and new prices";
    // The document's own currency shows the _I values.
    display = USD;
    data.Refresh();
    EXPECT_DOUBLE_EQ(data.FieldByName(u"SUM_RSS"_qs)->AsFloat(), 2);
    prcOnly = true;
    data.Refresh();
    EXPECT_DOUBLE_EQ(data.FieldByName(u"PRICE0"_qs)->AsFloat(), 9);
    EXPECT_DOUBLE_EQ(data.FieldByName(u"PRICE"_qs)->AsFloat(), 11);
    EXPECT_TRUE(data.FieldByName(u"SUM"_qs)->IsNull());

    // Without the header's currency nothing is guessed.
    TMemTable noCurrency;
    dataField(&noCurrency, "PRICE_I", ftFloat);
    dataField(&noCurrency, "PRICE_N", ftFloat);
    Data_AddCalcField(&noCurrency, u"PRICE"_qs, ftFloat);
    noCurrency.CreateDataSet();
    noCurrency.OnCalcFields = [&](TDataSet* ds) { DocCalcPrcFields(USD, ds); };
    EXPECT_EQ(messageOf([&] { noCurrency.AppendRecord({Variant(1.0), Variant(90.0)}); }),
              u"Нет поля с именем \"DT\""_qs);
}

TEST_F(DocEventsTest, AreFoundByAnnotationsAndFormatTheirFields)
{
    TMemTable table;
    ConstructFields(&table,
                    u"select d.SUM_I [@float t=GetTextCrcI], d.SUM_N [@float t=GetTextCrcN],"
                    " d.TOTAL [@float t=GetTextCrc], d.CURRENCY_ID [@integer], d.QUANT [@float t=GetTextQuant],"
                    " d.PACKQUANT [@float], d.SUBPACKQUANT [@float], d.NDS [@float t=GetTextNDS],"
                    " d.NUM [@string t=GetTextDocNumber], d.DISC [@float t=GetTextPerc],"
                    " d.TAXSETUP [@float t=GetTextTaxSetup], d.NOTE [@string t=GetTextRemark]"
                    " from DOCS d"_qs,
                    {});
    ASSERT_EQ(table.FieldCount(), 12);
    table.Open();
    table.AppendRecord({Variant(1234.5), Variant(111105.0), Variant(7.0), Variant(USD), Variant(12.0), Variant(6.0),
                        Variant(1.0), Variant(-20.0), Variant(Null), Variant(12.345), Variant(Null),
                        Variant(u"две\r\nстроки"_qs)});
    const QString nb(QChar(0x00A0));
    auto display = [&](const char* name) { return table.FieldByName(QString::fromLatin1(name))->DisplayText(); };
    EXPECT_EQ(display("SUM_I"), u"$1"_qs + nb + u"234,50"_qs);
    EXPECT_EQ(display("SUM_N"), u"111"_qs + nb + u"105,00 р."_qs);
    EXPECT_EQ(display("TOTAL"), u"7,00 р."_qs) << "the application's current currency while Crc_ID is 0";
    DocEvents()->SetCrc_ID(JPY);
    EXPECT_EQ(display("TOTAL"), u"7иен"_qs);
    DocEvents()->SetCrc_ID(0);
    EXPECT_EQ(display("QUANT"), u"12 (2)"_qs);
    EXPECT_EQ(display("NDS"), u"20%"_qs);
    EXPECT_EQ(display("NUM"), u"(нет)"_qs);
    EXPECT_EQ(display("DISC"), u"~12,35%"_qs);
    EXPECT_EQ(display("TAXSETUP"), u"из тов."_qs);
    EXPECT_EQ(display("NOTE"), u"две  строки"_qs);
    // Editing shows the plain text.
    EXPECT_EQ(table.FieldByName(u"SUM_I"_qs)->Text(), u"1234,5"_qs);
    EXPECT_EQ(table.FieldByName(u"QUANT"_qs)->Text(), u"12"_qs);

    table.Edit();
    table.FieldByName(u"SUBPACKQUANT"_qs)->SetValue(Variant(4.0));
    table.FieldByName(u"TAXSETUP"_qs)->SetValue(Variant(0.0));
    table.FieldByName(u"NUM"_qs)->SetValue(Variant(u" 17 "_qs));
    table.Post();
    EXPECT_EQ(display("QUANT"), u"12 (2; 3)"_qs);
    EXPECT_EQ(display("TAXSETUP"), u"не учит."_qs);
    EXPECT_EQ(display("NUM"), u"17"_qs);

    // Texts that depend on other fields of the record.
    TMemTable docs;
    ConstructFields(&docs,
                    u"select d.NUM [@string t=GetTextDocNumberAuto], d.CLOSED [@integer],"
                    " d.DT_CLOSED [@string t=GetTextDTClosed], d.LOADED [@integer], d.DT_LOADED [@string t=GetTextDTx],"
                    " d.AMOUNT [@float t=GetTextNumFmt], d.EDQ [@float t=GetTextEditQuant] from DOCS d"_qs,
                    {});
    docs.Open();
    docs.AppendRecord({Variant(u"  "_qs), Variant(0), Variant(u"01.02.2024"_qs), Variant(1), Variant(u"03.02.2024"_qs),
                       Variant(1.0 / 3), Variant(0.0)});
    auto docText = [&](const char* name) { return docs.FieldByName(QString::fromLatin1(name))->DisplayText(); };
    EXPECT_EQ(docText("NUM"), u"<авто>"_qs);
    EXPECT_EQ(docText("DT_CLOSED"), QString()) << "not closed";
    EXPECT_EQ(docText("DT_LOADED"), u"03.02.2024"_qs);
    EXPECT_EQ(docText("AMOUNT"), u"0,333333333333333"_qs);
    EXPECT_EQ(docText("EDQ"), QString());
    docs.Edit();
    docs.FieldByName(u"CLOSED"_qs)->SetValue(Variant(1));
    docs.FieldByName(u"LOADED"_qs)->SetValue(Variant(0));
    docs.Post();
    EXPECT_EQ(docText("DT_CLOSED"), u"01.02.2024"_qs);
    EXPECT_EQ(docText("DT_LOADED"), QString());

    // The rate check as a field's validation.
    TMemTable rates;
    rates.FieldDefs().Add(u"CRCRATIO_N"_qs, ftFloat);
    rates.CreateDataSet();
    rates.FieldByName(u"CRCRATIO_N"_qs)->OnValidate = [](TField* f) { DocEvents()->ValidateCrcRatio(f); };
    rates.Append();
    EXPECT_EQ(messageOf([&] { rates.FieldByName(u"CRCRATIO_N"_qs)->SetValue(Variant(0.0)); }),
              u"Курс валюты должен быть больше 0."_qs);
    EXPECT_EQ(messageOf([&] { rates.FieldByName(u"CRCRATIO_N"_qs)->SetValue(Variant(Null)); }),
              u"Не задан курс валюты."_qs);
    EXPECT_NO_THROW(rates.FieldByName(u"CRCRATIO_N"_qs)->SetValue(Variant(91.5)));
    rates.Post();
}
