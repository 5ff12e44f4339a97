// Choosable warehouse conditions on a real query, and the extra warehouse columns' choice and quantities.
#include "AccessMasks.h"
#include "DataObjs.h"
#include "GdsMacros.h"
#include "GoodsGroupsTestUtil.h"
#include "StocksServ.h"
#include "MemData.h"
#include "fxDBGrid.h"

using namespace goodstest;

namespace {

IPtr<IDump> seenSelect;
IPtr<IDump> selectAnswer;
bool SelectStocksStandIn(IUnknown*, IfxDataParams* p)
{
    seenSelect = GetDumpIntf();
    for (int i = 0; i < p->get_Count(); ++i)
        seenSelect->set_ByName(p->get_Name(i), p->get_Value(i));
    if (!selectAnswer)
        return false;
    for (int i = 0; i < selectAnswer->get_Count(); ++i)
        p->set_ByName(selectAnswer->get_Name(i), selectAnswer->get_Value(i));
    return true;
}

class StocksServ : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        MaskXLib::Docs[u"*.ent.xml"_qs].push_back(ParseTestDoc(CatalogText(u"stocks.ent.xml"_qs)));
        MaskXLib::Docs[u"*.rdb.xml"_qs].push_back(ParseTestDoc(CatalogText(u"stocks.rdb.xml"_qs)));
        static const bool registered = [] {
            RegisterEntityClass<IfxStock>();
            return true;
        }();
        (void)registered;
        GoodsGroupsTest::SetUp();
        RegisterDataHandlerProc(u"STOCK.SELECT_STOCKS"_qs, &SelectStocksStandIn);
        seenSelect = nullptr;
        selectAnswer = nullptr;
        RunSQL(db_.get(), u"update or insert into SYS$DEFINES (CODE, VTYPE, VN) values ('GDREF$EXTRASTOCKCOL_CNT', 'I', 3) matching (CODE)"_qs);
        // 1 a group, 2 and 3 choosable warehouses (3 also with flag 32), 4 not choosable, 5 hidden from right 2.
        for (const char* sql : {"insert into STOCKS (ID, TYPE_ID, NAME, FLAGS) values (1, 0, 'Все', 16)",
                                "insert into STOCKS (ID, TYPE_ID, NAME, FLAGS, AQ_FLAGS) values (2, 1, 'Главный', 16, 4)",
                                "insert into STOCKS (ID, TYPE_ID, NAME, FLAGS) values (3, 1, 'Второй', 48)",
                                "insert into STOCKS (ID, TYPE_ID, NAME, FLAGS) values (4, 1, 'Закрытый', 0)"})
            RunSQL(db_.get(), QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        seenSelect = nullptr;
        selectAnswer = nullptr;
        RunSQL(db_.get(), u"update SYS$DEFINES set VN = -1 where CODE = 'GDREF$EXTRASTOCKCOL_CNT'"_qs);
        GoodsGroupsTest::TearDown();
    }
    QList<int> Ids(const QString& sql)
    {
        QList<int> ids;
        for (IPtr<IQuery> q = CreateQuery(db_.get(), sql); !q->Eof(); q->Next())
            ids << q->get_FieldValue(0).ToInt();
        return ids;
    }
    TestAppDataScope appData_{
        {.actions = u"<actions><action code=\"STOCK.SELECT_STOCKS\"><exec type=\"default\"/></action></actions>"_qs}};
};

TEST_F(StocksServ, ChoosableStocksConditions)
{
    QString sql = u"select S.ID from STOCKS S order by S.ID"_qs;
    TfxStockPr::InitStocksSQL(sql, 0);
    EXPECT_EQ(Ids(sql), (QList<int>{2, 3}));
    QString flagged = u"select S.ID from STOCKS S order by S.ID"_qs;
    TfxStockPr::InitStocksSQL(flagged, 32);
    EXPECT_EQ(Ids(flagged), (QList<int>{3}));
}

TEST_F(StocksServ, ColumnsAreChosenAndWrittenAsText)
{
    TExtraStocks extra;
    int changes = 0;
    extra.OnChange = [&](TExtraStocks*) { ++changes; };
    extra.Init(db_.get(), nullptr);
    ASSERT_EQ(extra.ColCount(), 3);
    EXPECT_EQ(extra.Stock_IDs_GetAsString(), u"-1;-1;-1"_qs);
    extra.Stock_IDs_SetAsString(u"2;x;3;2"_qs);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(extra.Stock_IDs_GetAsString(), u"2;-1;3"_qs);
    EXPECT_EQ(VarToStr(extra.get_Stock(0)->get_FieldValue(u"NAME"_qs)), u"Главный"_qs);
    extra.Stock_IDs_SetAsString(u"2;;3"_qs);
    EXPECT_EQ(changes, 1);
    extra.set_Stock_ID(5, 2);
    extra.set_Stock_ID(2, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(extra.Stock_IDs_GetAsString(), u"2;-1;-1"_qs);
    EXPECT_FALSE(extra.get_Stock(1));

    // Refused: nothing changes.
    EXPECT_FALSE(extra.SelectStocks());
    ASSERT_TRUE(seenSelect);
    EXPECT_EQ(seenSelect->get_ByName(u"1"_qs).ToInt(), 2);
    EXPECT_EQ(seenSelect->get_ByName(u"2"_qs).ToInt(), -1);
    EXPECT_FALSE(seenSelect->get_ByName(u"0"_qs).ToBool());
    selectAnswer = GetDumpIntf();
    selectAnswer->set_ByName(u"0"_qs, Variant(true));
    selectAnswer->set_ByName(u"1"_qs, Variant(-1));
    selectAnswer->set_ByName(u"3"_qs, Variant(3));
    EXPECT_TRUE(extra.SelectStocks());
    EXPECT_TRUE(extra.CommonColumn);
    EXPECT_EQ(extra.Stock_IDs_GetAsString(), u"-1;-1;3"_qs);
    EXPECT_EQ(changes, 3);
}

TEST_F(StocksServ, QuantitiesPerColumn)
{
    const int good = NewGood(u"S"_qs, u"Гвозди"_qs);
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, QUANT, QRES, QRCP) values (2, :G, 10, 1, 4)"_qs, PutParam(u"G"_qs, good));
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, QUANT) values (3, :G, 5)"_qs, PutParam(u"G"_qs, good));
    TExtraStocks extra;
    extra.Init(db_.get(), nullptr);
    extra.Stock_IDs_SetAsString(u"2;3"_qs);
    IPtr<IDump> q;
    ASSERT_TRUE(extra.GetQNT(0, good, q));
    EXPECT_DOUBLE_EQ(q->get_ByName(u"ACCQNT"_qs).ToDouble(), 13);  // the warehouse counts expected receipts
    ASSERT_TRUE(extra.GetQNT(1, good, q));
    EXPECT_DOUBLE_EQ(q->get_ByName(u"QNT"_qs).ToDouble(), 5);
    ASSERT_TRUE(extra.GetQNT(-1, good, q));
    EXPECT_DOUBLE_EQ(q->get_ByName(u"QNT"_qs).ToDouble(), 15);
    EXPECT_DOUBLE_EQ(q->get_ByName(u"ACCQNT"_qs).ToDouble(), 14);
    EXPECT_FALSE(extra.GetQNT(2, good, q));
}

}  // namespace

namespace {

TEST_F(StocksServ, GridFieldsGetTheQuantitiesOfVisibleColumns)
{
    const int good = NewGood(u"G"_qs, u"Шурупы"_qs);
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, QUANT, QRES, QRCP) values (2, :G, 10, 1, 4)"_qs, PutParam(u"G"_qs, good));
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, QUANT) values (3, :G, 5)"_qs, PutParam(u"G"_qs, good));
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    for (int i = 0; i <= 2; ++i)
        for (const QString& kind : ArrayStocksQntFields)
            t.FieldDefs().Add(u"STOCK_%1_%2"_qs.arg(kind).arg(i), ftFloat);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(u"ID"_qs)->SetValue(Variant(good));
    t.FieldByName(u"STOCK_QRES_1"_qs)->SetValue(Variant(99.0));
    TDataSource source;
    source.SetDataSet(&t);
    TfxDBGrid grid;
    grid.SetDataSource(&source);
    // The grid's own column set, with the reserve column hidden.
    grid.Columns()->SetState(csCustomized);
    grid.ColumnByFieldName(u"STOCK_QRES_1"_qs)->SetVisible(false);

    TExtraStocks extra;
    extra.Init(db_.get(), &grid);
    extra.Stock_IDs_SetAsString(u"2"_qs);
    extra.CalcQNT(&t, db_.get());
    EXPECT_DOUBLE_EQ(t.FieldByName(u"STOCK_QNT_1"_qs)->AsFloat(), 10);
    EXPECT_DOUBLE_EQ(t.FieldByName(u"STOCK_ACCQNT_1"_qs)->AsFloat(), 13);
    EXPECT_DOUBLE_EQ(t.FieldByName(u"STOCK_QRES_1"_qs)->AsFloat(), 99);  // hidden column: untouched
    EXPECT_EQ(t.FieldByName(u"STOCK_QNT_1"_qs)->DisplayLabel(), u"Кол-во Главный"_qs);
    EXPECT_TRUE(t.FieldByName(u"STOCK_QNT_2"_qs)->IsNull());  // a column without a stock
    EXPECT_TRUE(t.FieldByName(u"STOCK_QNT_0"_qs)->IsNull());  // the common column is off

    extra.CommonColumn = true;
    extra.CalcQNT(&t, db_.get());
    EXPECT_DOUBLE_EQ(t.FieldByName(u"STOCK_QNT_0"_qs)->AsFloat(), 15);
    EXPECT_EQ(t.FieldByName(u"STOCK_QNT_0"_qs)->DisplayLabel(), u"Кол-во"_qs);
    t.Cancel();
}

}  // namespace
