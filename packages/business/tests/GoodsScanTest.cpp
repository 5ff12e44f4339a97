// Goods scanning through the "SCAN" action, search flags of the goods columns, and the search statistics.
#include "DataObjs.h"
#include "GdsScan.h"
#include "GoodsTestUtil.h"

using namespace goodstest;

namespace {

// The stand-in handler: "BARCODE" 111 finds goods 5 series 6; "FAIL" reports failure with the ID in "FAIL"; "RAISE"
// raises after writing into its parameters.
int seenFlags = 0;
bool ScanStandIn(IUnknown*, IfxDataParams* p)
{
    seenFlags = p->IndexOf(u"FLAGS"_qs) < 0 ? -1 : p->get_ByName(u"FLAGS"_qs).ToInt();
    if (p->IndexOf(u"RAISE"_qs) >= 0) {
        p->set_ByName(u"ID"_qs, Variant(77));
        DIE(u"scanner broke"_qs);
    }
    if (p->IndexOf(u"FAIL"_qs) >= 0) {
        p->set_ByName(u"ID"_qs, p->get_ByName(u"FAIL"_qs));
        return false;
    }
    const bool found = p->IndexOf(u"BARCODE"_qs) >= 0 && VarToStr(p->get_ByName(u"BARCODE"_qs)) == u"111"_qs;
    p->set_ByName(u"ID"_qs, Variant(found ? 5 : 0));
    p->set_ByName(u"SERIES_ID"_qs, Variant(found ? 6 : 0));
    return true;
}

class GoodsScan : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        RegisterDataHandlerProc(u"GOOD.SCAN"_qs, &ScanStandIn);
        RunSQL(db_.get(), u"delete from GOODSSTAT"_qs);
        RunSQL(db_.get(), u"delete from SYS$DEFINES where CODE starting with 'GOOD.NAME.' or CODE starting with 'GOOD.CODE.'"
                          " or CODE starting with 'GOOD.DESCRIPTION2.'"_qs);
        for (const char* key : {"GDSTAT.BARCODE", "GDSTAT.CODE", "GDSTAT.NAME", "GDSTAT.ENABLE_MASK"})
            Set(QString::fromLatin1(key), u"B"_qs, 0);
        Set(u"GDSTAT.MIN_LENGTH"_qs, u"I"_qs, -1);
        for (const char* key : {"GDSTAT.FILTER_ON_BARCODE", "GDSTAT.FILTER_ON_CODE_", "GDSTAT.FILTER_ON_NAME_"})
            SetText(QString::fromLatin1(key), QString());
    }
    void Set(const QString& key, const QString& type, int value)
    {
        RunSQL(db_.get(), u"update or insert into SYS$DEFINES (CODE, VTYPE, VN) values (:C, :T, :V) matching (CODE)"_qs,
               PutParam(u"C"_qs, key, PutParam(u"T"_qs, type, PutParam(u"V"_qs, value))));
    }
    void SetText(const QString& key, const QString& value)
    {
        RunSQL(db_.get(), u"update or insert into SYS$DEFINES (CODE, VTYPE, VS) values (:C, 'S', :V) matching (CODE)"_qs,
               PutParam(u"C"_qs, key, PutParam(u"V"_qs, value.isEmpty() ? Variant(Null) : Variant(value))));
    }
    IPtr<IDump> Bag(std::initializer_list<std::pair<const char*, Variant>> entries)
    {
        IPtr<IDump> bag = GetDumpIntf();
        for (const auto& [name, value] : entries)
            bag->set_ByName(QString::fromLatin1(name), value);
        return bag;
    }
    TestAppDataScope appData_{
        {.actions = u"<actions><action code=\"GOOD.SCAN\"><exec type=\"default\"/></action></actions>"_qs}};
};

TEST_F(GoodsScan, ScanResultsAndChecks)
{
    IPtr<IDump> found = Bag({{"BARCODE", Variant(u"111"_qs)}, {"EXTRA", Variant(3)}});
    int good = -1, series = -1;
    EXPECT_TRUE(GoodScan(db_.get(), found.get(), good, series));
    EXPECT_EQ(good, 5);
    EXPECT_EQ(series, 6);
    EXPECT_EQ(found->get_ByName(u"EXTRA"_qs).ToInt(), 3);

    // Success with ID 0: nothing found for the scan, a passed check.
    IPtr<IDump> none = Bag({{"BARCODE", Variant(u"222"_qs)}});
    EXPECT_FALSE(GoodScan(db_.get(), none.get()));
    EXPECT_TRUE(GoodScanCheck(db_.get(), none.get()));
    EXPECT_EQ(seenFlags, 0x100);
    IPtr<IDump> flagged = Bag({{"FLAGS", Variant(0x400)}, {"FAIL", Variant(0)}});
    EXPECT_TRUE(GoodScanCheck(db_.get(), flagged.get()));
    EXPECT_EQ(seenFlags, 0x500);
    IPtr<IDump> refused = Bag({{"FAIL", Variant(9)}});
    EXPECT_FALSE(GoodScanCheck(db_.get(), refused.get()));
    EXPECT_FALSE(GoodScan(db_.get(), refused.get()));

    // A handler error leaves the caller's bag as it was.
    IPtr<IDump> broken = Bag({{"RAISE", Variant(1)}, {"ID", Variant(1)}});
    EXPECT_THROW(GoodScan(db_.get(), broken.get()), Exception);
    EXPECT_EQ(broken->get_ByName(u"ID"_qs).ToInt(), 1);
    EXPECT_EQ(broken->get_Count(), 2);
}

TEST_F(GoodsScan, SearchModesAndColumnFlags)
{
    EXPECT_EQ(ScanFieldName(1), u"NAME"_qs);
    EXPECT_EQ(ScanFieldName(2), u"CODE"_qs);
    EXPECT_EQ(ScanFieldName(3), u"BARCODE"_qs);
    for (int bad : {0, 4, -1}) {
        try {
            ScanFieldName(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(u"Некорректный режим поиска товара"_qs));
        }
    }
    EXPECT_THROW(GOOD_DefSrchMode(db_.get(), u"PRICE"_qs), Exception);

    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"NAME"_qs), 4);
    Set(u"GOOD.NAME.SEARCHMODE"_qs, u"I"_qs, 7);
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"NAME"_qs), 3 | 4);
    Set(u"GOOD.NAME.CASESENSITIVE"_qs, u"B"_qs, 1);
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"NAME"_qs), 3);
    Set(u"GOOD.NAME.UNIFIEDSEARCH"_qs, u"B"_qs, 1);
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"NAME"_qs), 15);
    Set(u"GOOD.CODE.UNIFIEDSEARCH"_qs, u"B"_qs, 1);
    Set(u"GOOD.CODE.SEARCHMODE"_qs, u"I"_qs, 2);
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"code"_qs), 4 | 2);  // the key spelled as given: no CODE settings read
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"CODE"_qs), 2 | 4);
    EXPECT_EQ(GOOD_DefSrchMode(db_.get(), u"Barcode.Name"_qs), 4);
}

TEST_F(GoodsScan, StatisticsDecision)
{
    int type = 0;
    QString text;
    Set(u"GDSTAT.BARCODE"_qs, u"B"_qs, 1);
    Set(u"GDSTAT.CODE"_qs, u"B"_qs, 1);
    Set(u"GDSTAT.NAME"_qs, u"B"_qs, 1);
    Good_StatParams(db_.get(), u"Хлеб"_qs, u"X-1"_qs, u"4600"_qs, type, text);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(text, u"4600"_qs);

    IPtr<IDump> check = Bag({{"FLAGS", Variant(0x400 | 0x100)}, {"BARCODE", Variant(u"4600"_qs)}});
    Good_StatParams(db_.get(), check.get(), type, text);
    EXPECT_EQ(type, -1);
    EXPECT_TRUE(text.isEmpty());
    IPtr<IDump> unflagged = Bag({{"BARCODE", Variant(u"4600"_qs)}});
    Good_StatParams(db_.get(), unflagged.get(), type, text);
    EXPECT_EQ(type, -1);
    IPtr<IDump> nullBarcode = Bag({{"FLAGS", Variant(0x400)}, {"BARCODE", Variant(Null)}, {"NAME", Variant(u"Соль"_qs)}});
    Good_StatParams(db_.get(), nullBarcode.get(), type, text);
    EXPECT_EQ(type, 1);

    Set(u"GDSTAT.MIN_LENGTH"_qs, u"I"_qs, 5);
    Good_StatParams(db_.get(), QString(), u"AB-123"_qs, u"4600"_qs, type, text);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(text, u"AB-123"_qs);
    Set(u"GDSTAT.MIN_LENGTH"_qs, u"I"_qs, 0);

    Good_StatParams(db_.get(), QString(), QString(), u"4600*"_qs, type, text);
    EXPECT_EQ(type, -1);
    Good_StatParams(db_.get(), QString(), u"A#1"_qs, u"4600*"_qs, type, text);
    EXPECT_EQ(type, -1);
    Set(u"GDSTAT.ENABLE_MASK"_qs, u"B"_qs, 1);
    Good_StatParams(db_.get(), QString(), QString(), u"4600*"_qs, type, text);
    EXPECT_EQ(type, 3);

    SetText(u"GDSTAT.FILTER_ON_NAME_"_qs, u"ХЛЕБ*"_qs);
    Good_StatParams(db_.get(), u"хлеб белый"_qs, QString(), QString(), type, text);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(text, u"хлеб белый"_qs);
    Good_StatParams(db_.get(), u"батон"_qs, QString(), QString(), type, text);
    EXPECT_EQ(type, -1);
    // The name filter rules the search by barcode too.
    Good_StatParams(db_.get(), u"батон"_qs, QString(), u"4600"_qs, type, text);
    EXPECT_EQ(type, -1);
    SetText(u"GDSTAT.FILTER_ON_BARCODE"_qs, u"46##"_qs);
    Good_StatParams(db_.get(), QString(), QString(), u"4601"_qs, type, text);
    EXPECT_EQ(type, 3);
    Good_StatParams(db_.get(), QString(), QString(), u"4701"_qs, type, text);
    EXPECT_EQ(type, -1);
}

TEST_F(GoodsScan, StatisticsRows)
{
    Good_StatLog(db_.get(), QString(60, u'7'), -3, true, 3);
    Good_StatLog(db_.get(), u"O'Brien \"x\""_qs, 12, false, 1);
    EXPECT_EQ(Scalar(u"select list(TYPE_ID||'|'||CODE||'|'||GOOD_ID||'|'||STOCKFLAG||'|'||iif(DT = current_date, 'T', 'F'), ';') from "
                     "(select * from GOODSSTAT order by ID)"_qs),
              u"3|"_qs + QString(40, u'7') + u"|0|1|T;1|O'Brien \"x\"|12|0|T"_qs);
}

}  // namespace
