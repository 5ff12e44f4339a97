// Barcodes: prefix masks, the EAN-13 check digit, code lists, and the codes of goods items on the real stored
// procedures through a barcode service stand-in.
#include "BCodesServ.h"
#include "DataObjs.h"
#include "GdsServ.h"
#include "GoodsTestUtil.h"

using namespace goodstest;

namespace {

struct EanCase {
    const char* code;
    bool valid;
    const char* corrected;
};

class CheckEAN13Cases : public ::testing::TestWithParam<EanCase> {};

TEST_P(CheckEAN13Cases, GivesTheCodeWithItsCheckDigit)
{
    const EanCase& c = GetParam();
    QString corrected;
    EXPECT_EQ(TfxBarCodePr::CheckEAN13(QString::fromUtf8(c.code), corrected), c.valid) << c.code;
    EXPECT_EQ(corrected, QString::fromUtf8(c.corrected)) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CheckEAN13Cases,
    ::testing::Values(EanCase{"4600000000015", true, "4600000000015"},
                      EanCase{"4006381333931", true, "4006381333931"},
                      EanCase{"4006381333932", false, "4006381333931"},  // wrong check digit
                      EanCase{"400638133393", false, "4006381333931"},   // 12 digits: the check digit added
                      EanCase{"40063813339310", false, "4006381333931"}, // 14: the first 13 checked
                      EanCase{"40063A1333931", false, "4006301333935"},  // a letter counts as "0"
                      EanCase{"", false, "0000000000000"},
                      EanCase{"0000000000000", true, "0000000000000"}));

struct MaskCase {
    const char* prefix;
    const char* mask;
    int length;
    bool quantity;
    const char* result;
};

class ValidateMaskCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ValidateMaskCases, FillsTheMaskToTheCodeLength)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(TfxBCPrefixPr::ValidateMask(QString::fromUtf8(c.prefix), QString::fromUtf8(c.mask), c.length, c.quantity),
              QString::fromUtf8(c.result))
        << c.prefix << " / " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ValidateMaskCases,
    ::testing::Values(MaskCase{"21", "", 13, true, "2100000XXXXX#"},    // five quantity digits at most
                      MaskCase{"21", "", 13, false, "210000000000#"},   // no quantity without the flag
                      MaskCase{"23", "XX#", 10, true, "2300000XX#"},    // rest 8: five "0", two "X", "#"
                      MaskCase{"2", "", 5, true, "20XX#"},              // the quantity leaves a "0" and the "#"
                      MaskCase{"460", "0X", 8, true, "460000X#"},       // "#" added, the "X" given kept
                      MaskCase{"46", "0000000000XX#", 8, true, "46000XX#"},  // too long: its tail kept
                      MaskCase{"4600123456789", "#", 8, true, "46001234"},   // prefix longer than the code
                      MaskCase{"12345678", "", 8, true, "12345678"}));      // nothing left: the "#" is cut

struct ListCase {
    const char* list;
    const char* result;
};

class EnumCheckCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(EnumCheckCases, DropsPiecesOfZeros)
{
    EXPECT_EQ(TfxBarCodePr::EnumCheck(QString::fromUtf8(GetParam().list)), QString::fromUtf8(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(Lists, EnumCheckCases,
                         ::testing::Values(ListCase{"4600000000017;0;4006381333931", "4600000000017;4006381333931"},
                                           ListCase{"0;000; 0 ;", ""},
                                           ListCase{";;123;;", "123"},
                                           ListCase{"100; A0", "100; A0"},
                                           ListCase{"", ""}));

TEST(GoodSeriesMode, FirstOfSixtyFourFourOne)
{
    EXPECT_EQ(TfxGoodSerPr::GetMode(69), 64);
    EXPECT_EQ(TfxGoodSerPr::GetMode(5), 4);
    EXPECT_EQ(TfxGoodSerPr::GetMode(3), 1);
    EXPECT_EQ(TfxGoodSerPr::GetMode(2), 0);
}

// ---- codes of goods items on the database

class GoodsBarcodes : public GoodsTest {
protected:
    QString Codes(int goodID)
    {
        QStringList rows;
        std::unique_ptr<TfxClientQuery> q(fxCreateClientQuery(
            nullptr, db_.get(),
            u"select CODE, NAME, TAG, DEFAULTFLAG, LIST_ID from CODES where OBJ_ID = :ID and TYPE_ID = 1 order by ID"_qs,
            PutParam(u"ID"_qs, goodID), true));
        for (q->First(); !q->Eof(); q->Next())
            rows << u"%1|%2|%3|%4|%5"_qs.arg(q->FieldByName(u"CODE"_qs)->AsString(),
                                             q->FieldByName(u"NAME"_qs)->AsString(),
                                             q->FieldByName(u"TAG"_qs)->AsString(),
                                             q->FieldByName(u"DEFAULTFLAG"_qs)->AsString(),
                                             q->FieldByName(u"LIST_ID"_qs)->AsString());
        return rows.join(u';');
    }
    QString MainCode(int goodID) { return Scalar(u"select BARCODE from GOODS where ID = %1"_qs.arg(goodID)); }
};

TEST_F(GoodsBarcodes, NewCodesRegisterAndTheMainOneGoesIntoTheGoodsRow)
{
    const int good = NewGood(u"A-1"_qs, u"Чай"_qs);
    const int first = Good_NewBarCode(db_.get(), good, 0, u"4600000000017"_qs, u"основной"_qs, true);
    const int second = Good_NewBarCode(db_.get(), good, 0, u"4006381333931"_qs, QString(), false);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(Codes(good), u"4600000000017|основной|0|1|;4006381333931||0|0|"_qs);
    EXPECT_EQ(MainCode(good), u"4600000000017"_qs);
    EXPECT_EQ(Good_BarCode(db_.get(), good, 0), u"4600000000017"_qs);
    // The same code again is the same row.
    EXPECT_EQ(Good_NewBarCode(db_.get(), good, 0, u"4006381333931"_qs, u"другой"_qs, true), second);
    EXPECT_EQ(MainCode(good), u"4006381333931"_qs);
    EXPECT_EQ(Codes(good), u"4600000000017|основной|0|0|;4006381333931|другой|0|1|"_qs);
    EXPECT_FALSE(db_->InTransaction());
}

TEST_F(GoodsBarcodes, ASeriesCodeIsNamedAfterTheSeriesAndIsTheSeriesMainCode)
{
    const int good = NewGood(u"A-2"_qs, u"Кофе"_qs);
    int series = 0;
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u"Партия 7"_qs, 0, true, series));
    Good_NewBarCode(db_.get(), good, 0, u"4600000000017"_qs, QString(), true);
    Good_NewBarCode(db_.get(), good, series, u"4006381333931"_qs, QString(), false);
    EXPECT_EQ(Codes(good), u"4600000000017||0|1|;4006381333931|Партия 7|%1|0|"_qs.arg(series));
    EXPECT_EQ(Good_BarCode(db_.get(), good, series), u"4006381333931"_qs);
    EXPECT_EQ(Good_BarCode(db_.get(), good, 0), u"4600000000017"_qs);
}

TEST_F(GoodsBarcodes, DeletingTheMainCodeMakesTheNextOneMain)
{
    const int good = NewGood(u"A-3"_qs, u"Сахар"_qs);
    Good_NewBarCode(db_.get(), good, 0, u"111"_qs, QString(), true);
    Good_NewBarCode(db_.get(), good, 0, u"222"_qs, QString(), false);
    Good_NewBarCode(db_.get(), good, 0, u"333"_qs, QString(), false);

    Good_DelBarCode(db_.get(), good, u"222"_qs, true);  // not the main one: the main code stays
    EXPECT_EQ(MainCode(good), u"111"_qs);
    Good_DelBarCode(db_.get(), good, u"111"_qs, true);
    EXPECT_EQ(MainCode(good), u"333"_qs);
    EXPECT_EQ(Codes(good), u"333||0|1|"_qs);
    Good_DelBarCode(db_.get(), good, u"333"_qs, true);
    EXPECT_EQ(MainCode(good), u"<null>"_qs);
    EXPECT_EQ(Codes(good), QString());
    EXPECT_FALSE(db_->InTransaction());
}

TEST_F(GoodsBarcodes, DeletingWithoutUpdateLeavesTheGoodsRow)
{
    const int good = NewGood(u"A-4"_qs, u"Соль"_qs);
    Good_NewBarCode(db_.get(), good, 0, u"111"_qs, QString(), true);
    Good_DelBarCode(db_.get(), good, u"111"_qs, false);
    EXPECT_EQ(MainCode(good), u"111"_qs);
    EXPECT_EQ(Codes(good), QString());
}

TEST_F(GoodsBarcodes, AFailedDeleteRollsBackTheTransactionItStarted)
{
    const int good = NewGood(u"A-5"_qs, u"Мука"_qs);
    Good_NewBarCode(db_.get(), good, 0, u"111"_qs, QString(), true);
    TTestBCServ::FailAfterDelete = true;
    EXPECT_THROW(Good_DelBarCode(db_.get(), good, u"111"_qs, true), Exception);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Codes(good), u"111||0|1|"_qs);
    EXPECT_EQ(MainCode(good), u"111"_qs);
}

TEST_F(GoodsBarcodes, ACallersTransactionIsLeftToTheCaller)
{
    const int good = NewGood(u"A-6"_qs, u"Рис"_qs);
    Good_NewBarCode(db_.get(), good, 0, u"111"_qs, QString(), true);
    db_->StartTransaction(1);
    Good_DelBarCode(db_.get(), good, u"111"_qs, true);
    EXPECT_TRUE(db_->InTransaction());
    db_->Rollback(1);
    EXPECT_EQ(Codes(good), u"111||0|1|"_qs);

    db_->StartTransaction(1);
    TTestBCServ::FailAfterDelete = true;
    EXPECT_THROW(Good_DelBarCode(db_.get(), good, u"111"_qs, true), Exception);
    EXPECT_TRUE(db_->InTransaction());  // the caller decides
    db_->Rollback(1);
}

TEST_F(GoodsBarcodes, AnEmptyCodeIsRefusedByTheDatabase)
{
    const int good = NewGood(u"A-7"_qs, u"Мёд"_qs);
    EXPECT_THROW(Good_NewBarCode(db_.get(), good, 0, u"  "_qs, QString(), true), Exception);
    EXPECT_EQ(Codes(good), QString());
    EXPECT_EQ(MainCode(good), u"<null>"_qs);
}

TEST_F(GoodsBarcodes, CodesOfGoodsListsAreInsertedChangedAndDeleted)
{
    const int good = NewGood(u"L-1"_qs, u"Вода"_qs);
    Good_ListUpdateBarcode(db_.get(), ukInsert, good, 5, u"111"_qs);
    Good_ListUpdateBarcode(db_.get(), ukInsert, good, 6, u"999"_qs);
    EXPECT_EQ(Codes(good), u"111||0|0|5;999||0|0|6"_qs);
    Good_ListUpdateBarcode(db_.get(), ukModify, good, 5, u"222"_qs);
    EXPECT_EQ(Codes(good), u"222||0|0|5;999||0|0|6"_qs);
    Good_ListUpdateBarcode(db_.get(), ukModify, good, 5, QString());  // an empty code deletes
    EXPECT_EQ(Codes(good), u"999||0|0|6"_qs);
    Good_ListUpdateBarcode(db_.get(), ukDelete, good, 6, u"999"_qs);
    EXPECT_EQ(Codes(good), QString());
    try {
        Good_ListUpdateBarcode(db_.get(), ukInsert, good, 5, QString());
        FAIL() << "an empty code was inserted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SBugSentence);  // the internal error without a text
    }
}

// ---- RegBarCodes and generated codes

int generated = 0;
QString seenAuto;

bool GenBarcodeStandIn(IUnknown*, IfxDataParams* params)
{
    seenAuto = VarToStr(params->get_ByName(u"def$bc_auto"_qs));
    params->set_ByName(u"BARCODE"_qs, Variant(u"2000000%1"_qs.arg(++generated, 6, 10, QChar(u'0'))));
    return true;
}

class GoodsRegBarCodes : public GoodsBarcodes {
protected:
    void SetUp() override
    {
        GoodsBarcodes::SetUp();
        generated = 0;
        seenAuto.clear();
        RegisterDataHandlerProc(u"GOOD.GENBCODE"_qs, &GenBarcodeStandIn);
    }
    TestAppDataScope appData_{
        {.actions = u"<actions><action code=\"GOOD.GENBCODE\"><exec type=\"default\"/></action></actions>"_qs}};
};

TEST_F(GoodsRegBarCodes, OnlyTheFirstOfTheListBecomesMain)
{
    const int good = NewGood(u"R-1"_qs, u"Хлеб"_qs);
    TfxGoodPr::RegBarCodes(ws_.get(), good, 0, Variant(), u"111;;222;333"_qs, u"имя"_qs, true, nullptr);
    EXPECT_EQ(Codes(good), u"111||0|1|;222||0|0|;333||0|0|"_qs);
    EXPECT_EQ(MainCode(good), u"111"_qs);
}

TEST_F(GoodsRegBarCodes, TheNameOptionsNameOrGenerateTheCodes)
{
    const int good = NewGood(u"R-2"_qs, u"Батон"_qs);
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(u"def$reg_barcode_name"_qs, Variant(true));
    TfxGoodPr::RegBarCodes(ws_.get(), good, 0, Variant(7), u"111"_qs, u"имя"_qs, false, params.get());
    EXPECT_EQ(Codes(good), u"111|имя|0|0|7"_qs);
    EXPECT_EQ(MainCode(good), u"<null>"_qs);

    params = GetDumpIntf();
    params->set_ByName(u"def$use_barcode_name"_qs, Variant(true));
    TfxGoodPr::RegBarCodes(ws_.get(), good, 0, Variant(), u"целый;половина"_qs, QString(), true, params.get());
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(seenAuto, u"True"_qs);
    EXPECT_EQ(Codes(good), u"111|имя|0|0|7;2000000000001|целый|0|1|;2000000000002|половина|0|0|"_qs);
    EXPECT_EQ(MainCode(good), u"2000000000001"_qs);
}

TEST_F(GoodsRegBarCodes, GenBarCodeSetsTheAutoFlagInTheCallersBag)
{
    IPtr<IDump> params = GetDumpIntf();
    EXPECT_EQ(TfxBarCodePr::GenBarCode(ws_.get(), params.get()), u"2000000000001"_qs);
    EXPECT_TRUE(params->get_ByName(u"def$bc_auto"_qs).ToBool());
    EXPECT_EQ(TfxBarCodePr::GenBarCode(ws_.get(), nullptr), u"2000000000002"_qs);
    EXPECT_EQ(TfxBarCodePr::GenerateCode(db_.get(), 1), QString());
}

TEST_F(GoodsBarcodes, TheBarcodeServiceIsAskedOfTheDatabase)
{
    EXPECT_TRUE(fxBCServ(db_.get()));
    EXPECT_FALSE(fxBCTypes(db_.get()));  // nothing registered
    EXPECT_FALSE(fxBCServ(nullptr));
}

}  // namespace
