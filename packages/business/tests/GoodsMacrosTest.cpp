// Column lines of goods lists from the settings and the placeholders they replace in query texts.
#include "Classes.h"
#include "GdsMacros.h"
#include "GoodsTestUtil.h"

using namespace goodstest;

namespace {

class GoodsMacros : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        Set(QString::fromLatin1(GoodPropColCountKey), 5);
        Set(u"GDREF$EXTRAPRCCOL_CNT"_qs, 0);
        Set(u"GDREF$EXTRASTOCKCOL_CNT"_qs, -1);
    }
    void Set(const QString& key, int value)
    {
        RunSQL(db_.get(), u"update or insert into SYS$DEFINES (CODE, VTYPE, VN) values (:C, 'I', :V) matching (CODE)"_qs,
               PutParam(u"C"_qs, key, PutParam(u"V"_qs, value)));
    }
};

TEST_F(GoodsMacros, TextWithoutPlaceholderComesBackUnchangedWithoutReadingSettings)
{
    // No database: reading a setting would fail.
    const QString text = u"select G.ID,\r\n  g.name -- {GOOD_PROP} {extraprices} ё\tЁ \"x\" 'y'\n"_qs;
    EXPECT_EQ(PutGoodPropsMacros(nullptr, text, false, false, u"G"_qs), text);
    EXPECT_EQ(PutExtraPricesMacros(nullptr, text), text);
    EXPECT_EQ(PutExtraStocksMacros(nullptr, text), text);
    TStringList strings;
    strings.SetText(text);
    const QString before = strings.Text();
    PutExtraStocksMacros(nullptr, &strings);
    EXPECT_EQ(strings.Text(), before);
}

TEST_F(GoodsMacros, PropertyColumnsFollowFlagsAndCount)
{
    const QStringList lines = GoodPropsMacros(db_.get(), false, false, u"G"_qs).split(u'\r');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], u"G.PROP1_ID[@INTEGER]"_qs);
    EXPECT_EQ(lines[1], u".PROP1[@STRING Z=40 L='П1' W=10  V- C+]"_qs);
    EXPECT_EQ(lines[2], u"G.PROP2_ID[@INTEGER]"_qs);
    EXPECT_EQ(lines[9], u".PROP5[@STRING Z=40 L='П5' W=10  V- C+]"_qs);

    const QStringList tagged = GoodPropsMacros(db_.get(), true, true, u"X"_qs).split(u'\r');
    ASSERT_EQ(tagged.size(), 10);
    EXPECT_EQ(tagged[0], u".PROP1[@STRING Z=40 L='П1' W=10  V- C+]"_qs);
    EXPECT_EQ(tagged[1], u"cast(null as double precision) as PROPTAG1[@FLOAT C+ V- S+ L='Числ.-экв. П1']"_qs);
    EXPECT_FALSE(GoodPropsMacros(db_.get(), false, true, u"G"_qs).contains(u'\n'));

    Set(QString::fromLatin1(GoodPropColCountKey), 0);
    EXPECT_EQ(PutGoodPropsMacros(db_.get(), u"select {GOOD_PROP_FIELDS} from GOODS"_qs, false, false, u"G"_qs),
              u"select  from GOODS"_qs);
}

TEST_F(GoodsMacros, EveryPlaceholderIsReplacedInAnyCase)
{
    Set(QString::fromLatin1(GoodPropColCountKey), 1);
    Set(u"GDREF$EXTRAPRCCOL_CNT"_qs, 2);
    const QString props = u"G.PROP1_ID[@INTEGER]\r.PROP1[@STRING Z=40 L='П1' W=10  V- C+]"_qs;
    EXPECT_EQ(PutGoodPropsMacros(db_.get(), u"a {good_prop_fields} b {Good_Prop_Fields}"_qs, false, false, u"G"_qs),
              u"a "_qs + props + u" b "_qs + props);

    TStringList strings;
    strings.SetText(u"select G.ID,\n{ExtraPrices_Fields}\nfrom GOODS G"_qs);
    PutExtraPricesMacros(db_.get(), &strings);
    // The carriage returns become line breaks of the strings.
    EXPECT_EQ(strings.Count(), 4);
    EXPECT_TRUE(strings.Text().contains(u"  .PRICE1 [@PRICE L=\"Цена1\" W=16 V+ C+]"_qs));
    EXPECT_TRUE(strings.Text().contains(u"  .PRICE2 [@PRICE L=\"Цена2\" W=16 V+ C+]"_qs));
    EXPECT_FALSE(strings.Text().contains(u"{"_qs));
}

TEST_F(GoodsMacros, ExtraPriceAndStockCountsFromSettings)
{
    struct Case { int prices; int expectPrices; int stocks; int expectStockLines; };
    for (const Case& c : {Case{0, 0, -1, 0}, Case{3, 3, 0, 4}, Case{25, 10, 1, 8}, Case{-2, -2, -5, 0}}) {
        Set(u"GDREF$EXTRAPRCCOL_CNT"_qs, c.prices);
        Set(u"GDREF$EXTRASTOCKCOL_CNT"_qs, c.stocks);
        SCOPED_TRACE(c.prices);
        EXPECT_EQ(ExtraPrcColCount(db_.get()), c.expectPrices);
        const QString prices = ExtraPricesMacros(db_.get());
        EXPECT_EQ(prices.isEmpty() ? 0 : prices.split(u'\r').size(), qMax(c.expectPrices, 0));
        const QString stocks = ExtraStocksMacros(db_.get());
        EXPECT_EQ(stocks.isEmpty() ? 0 : stocks.split(u'\r').size(), c.expectStockLines);
    }
    Set(u"GDREF$EXTRASTOCKCOL_CNT"_qs, 1);
    const QStringList lines = ExtraStocksMacros(db_.get()).split(u'\r');
    EXPECT_EQ(lines[0], u"  .STOCK_QNT_0 [@q0 L=\"Кол-во Склад0\" W=16 V- C+]"_qs);
    EXPECT_EQ(lines[1], u"  .STOCK_QRCP_0 [@q0 L=\"Ож. прих Склад0\" W=16 V- C+]"_qs);
    EXPECT_EQ(lines[2], u"  .STOCK_QRES_0 [@q0 L=\"Резерв Склад0\" W=16 V- C+]"_qs);
    EXPECT_EQ(lines[3], u"  .STOCK_ACCQNT_0 [@q0 L=\"Доступно Склад0\" W=16 V- C+]"_qs);
    EXPECT_EQ(lines[4], u"  .STOCK_QNT_1 [@q0 L=\"Кол-во Склад1\" W=16 V- C+]"_qs);
}

}  // namespace
