// Counterparty services over the real tables and procedures: finding by name, balances and volumes, table discounts,
// external warehouse quantities, the view and the contact history.
#include "DataObjs.h"
#include "FacesServ.h"
#include "GoodsGroupsTestUtil.h"
#include "Messages.h"
#include "SysNum.h"
#include "ViewIntf.h"

#include <QDate>
#include <QWidget>

using namespace goodstest;

// A contact-history form as the client programs show it: it keeps the counterparty of the last message.
class TfmFaceHist : public QWidget {
    Q_OBJECT
public:
    int FaceID = 0;
    bool event(QEvent* e) override
    {
        if (int(e->type()) == WM_FACE_CONTACTHIST) {
            auto* msg = static_cast<TMessageEvent*>(e);
            EXPECT_EQ(msg->WParam, 0);
            FaceID = int(msg->LParam);
            return true;
        }
        return QWidget::event(e);
    }
};

namespace {

IPtr<IDump> lastContactHist;
bool ContactHistStandIn(IUnknown*, IfxDataParams* params)
{
    lastContactHist = GetDumpIntf();
    lastContactHist->set_ByName(u"ID"_qs, params->get_ByName(u"ID"_qs));
    return true;
}

class FacesServ : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        RunSQL(db_.get(), u"delete from DSCNT$TABLES"_qs);
        lastContactHist = nullptr;
        RegisterDataHandlerProc(u"FACE.CONTACTHIST"_qs, &ContactHistStandIn);
    }
    void TearDown() override
    {
        lastContactHist = nullptr;
        GoodsGroupsTest::TearDown();
    }
    void Doc(int face, int dir, double sum, double sumNsp, const QDate& dt, const Variant& contract = Variant(Null))
    {
        RunSQL(db_.get(), u"insert into DOCS (ID, FACE_ID, DIR, SUMM, SUMNSP, DT, CONTR_ID) values (gen_id(DOCS_ID, 1), :F, :D, :S, :N, :DT, :C)"_qs,
               PutParam(u"F"_qs, face, PutParam(u"D"_qs, dir, PutParam(u"S"_qs, sum, PutParam(u"N"_qs, sumNsp,
               PutParam(u"DT"_qs, Variant(TDateTime::FromQDate(dt)), ftDate, PutParam(u"C"_qs, contract, ftInteger)))))));
    }
    TestAppDataScope appData_{
        {.actions = u"<actions><action code=\"FACE.CONTACTHIST\"><exec type=\"default\"/></action></actions>"_qs}};
};

TEST_F(FacesServ, FindingByNameTakesTheExactOneAndQuotesAreData)
{
    const int upper = NewFace(u"ООО РОМАШКА"_qs);
    const int exact = NewFace(u"ООО Ромашка"_qs);
    const int other = NewFace(u"ооо ромашка"_qs);
    EXPECT_EQ(FaceIden(db_.get(), u"ООО Ромашка"_qs), exact);
    EXPECT_EQ(FaceIden(db_.get(), u"ооо ромашка"_qs), other);
    const int found = FaceIden(db_.get(), u"Ооо Ромашка"_qs);
    EXPECT_TRUE(found == upper || found == exact || found == other);
    EXPECT_EQ(FaceIden(db_.get(), u"Лютик"_qs), 0);
    const int quoted = NewFace(u"ИП \"Д'Артаньян\" * #1"_qs);
    EXPECT_EQ(FaceIden(db_.get(), u"ИП \"Д'Артаньян\" * #1"_qs), quoted);
    EXPECT_EQ(FaceIden(db_.get(), u"' or 1=1 --"_qs), 0);

    EXPECT_EQ(FaceName(db_.get(), exact), u"ООО Ромашка"_qs);
    EXPECT_EQ(FaceName(db_.get(), 0), QString());
    EXPECT_EQ(FaceName(static_cast<IDataBase*>(nullptr), -1), QString());

    RunSQL(db_.get(), u"insert into FACESGROUPSATTACH (FACE_ID, GROUP_ID) values (:F, 7)"_qs, PutParam(u"F"_qs, exact));
    EXPECT_TRUE(FaceIsGroupAttach(db_.get(), exact, 7));
    EXPECT_FALSE(FaceIsGroupAttach(db_.get(), exact, 8));
    EXPECT_FALSE(FaceIsGroupAttach(db_.get(), other, 7));
    EXPECT_TRUE(FaceIsGroupAttach(nullptr, other, -1));
}

TEST_F(FacesServ, BalanceAndVolume)
{
    const int face = NewFace(u"Покупатель"_qs);
    const QDate today = QDate::currentDate();
    Doc(face, 1, 1000, 800, today.addMonths(-6), Variant(5));
    Doc(face, 1, 500, 400, today.addDays(-3));
    Doc(face, -1, 300, 250, today.addDays(-1));
    Doc(face, 1, 200, 150, today.addDays(10));  // not due yet
    double debt = -1;
    EXPECT_DOUBLE_EQ(Face_DocBalance(db_.get(), face, Currency_N, 15, debt, 1, Variant()), 1400);
    EXPECT_DOUBLE_EQ(debt, 1200);
    EXPECT_DOUBLE_EQ(Face_DocBalance(db_.get(), face, Currency_N, 2, debt, 0, Variant(5)), 1000);
    debt = -7;
    EXPECT_DOUBLE_EQ(Face_DocBalance(db_.get(), 0, Currency_N, 15, debt, 1, Variant()), 0);
    EXPECT_DOUBLE_EQ(debt, -7);

    // Months 0: the whole history.
    EXPECT_DOUBLE_EQ(Face_PeriodVolume(db_.get(), face, Currency_N, 1, 0), -1700);
    EXPECT_DOUBLE_EQ(Face_PeriodVolume(db_.get(), face, Currency_N, 1, 2), -500);
    EXPECT_DOUBLE_EQ(Face_PeriodVolume(db_.get(), face, Currency_N, 0, 0), 300);
    EXPECT_DOUBLE_EQ(Face_PeriodVolume(db_.get(), face, Currency_N, 9, 0), -1700);

    struct Case { bool a, b, c, d, e; int flags; };
    for (const Case& c : {Case{false, false, false, false, true, 64}, Case{true, false, false, false, true, 67},
                          Case{true, true, false, false, false, 1}, Case{true, true, true, true, false, 13},
                          Case{false, false, true, true, false, 0}})
        EXPECT_EQ(Face_GetBalFlagsByCheck(c.a, c.b, c.c, c.d, c.e), c.flags);
}

TEST_F(FacesServ, TableDiscountsAndStockValue)
{
    Variant discount, priceList;
    EXPECT_FALSE(Find_TableDiscount(db_.get(), 1, Currency_N, 5000, discount, priceList));
    EXPECT_TRUE(discount.IsNull());
    EXPECT_TRUE(priceList.IsNull());
    RunSQL(db_.get(), u"insert into DSCNT$TABLES (ID, TYPE_ID, SUMM_FROM, DISCOUNT) values (1, 1, 1000, 5)"_qs);
    RunSQL(db_.get(), u"insert into DSCNT$TABLES (ID, TYPE_ID, SUMM_FROM, DISCOUNT, PRICELIST_ID) values (2, 1, 10000, null, 3)"_qs);
    EXPECT_TRUE(Find_TableDiscount(db_.get(), 1, Currency_N, 5000, discount, priceList));
    EXPECT_DOUBLE_EQ(discount.ToDouble(), 5);
    EXPECT_TRUE(priceList.IsNull());
    EXPECT_TRUE(Find_TableDiscount(db_.get(), 1, Currency_N, 20000, discount, priceList));
    EXPECT_TRUE(discount.IsNull());
    EXPECT_EQ(priceList.ToInt(), 3);
    EXPECT_FALSE(Find_TableDiscount(db_.get(), 1, Currency_N, 999, discount, priceList));

    const int good = NewGood(u"S"_qs, u"Сахар"_qs);
    RunSQL(db_.get(), u"insert into GOODSSERIES (ID, GOOD_ID, NAME, PRICE_I) values (gen_id(GOODSSERIES_ID, 1), :G, 'П', 12.5)"_qs,
           PutParam(u"G"_qs, good));
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, SERIES_ID, QUANT) select 4, GOOD_ID, ID, 4 from GOODSSERIES where GOOD_ID = :G"_qs,
           PutParam(u"G"_qs, good));
    EXPECT_DOUBLE_EQ(Face_StockStore(db_.get(), 4, Currency_N), 50);
    EXPECT_DOUBLE_EQ(Face_StockStore(nullptr, 0, Currency_N), 0);
}

TEST_F(FacesServ, ExternalWarehouseQuantities)
{
    const int stock = NewFace(u"Склад партнёра"_qs);
    const int good = NewGood(u"E"_qs, u"Соль"_qs);
    IPtr<IDump> row;
    EXPECT_FALSE(Face_SelectExtStockQnt(db_.get(), stock, good, 0, row));
    Face_UpdateExtStockQnt(db_.get(), stock, good, 0, 7, Variant(Currency_N), Variant(3.5), true);
    Face_UpdateExtStockQnt(db_.get(), stock, good, 0, 9, Variant(Currency_N), Variant(99.0), false);
    ASSERT_TRUE(Face_SelectExtStockQnt(db_.get(), stock, good, 0, row));
    EXPECT_DOUBLE_EQ(row->get_ByName(u"QNT"_qs).ToDouble(), 9);
    EXPECT_DOUBLE_EQ(row->get_ByName(u"PRICE_I"_qs).ToDouble(), 3.5);
    EXPECT_EQ(row->get_ByName(u"CURRENCY_ID"_qs).ToInt(), Currency_N);
    Face_UpdateExtStockQnt(db_.get(), stock + 1, good, 0, 1, Variant(), Variant(), false);
    Face_DeleteExtStockQnt(db_.get(), stock);
    EXPECT_FALSE(Face_SelectExtStockQnt(db_.get(), stock, good, 0, row));
    EXPECT_TRUE(Face_SelectExtStockQnt(db_.get(), stock + 1, good, 0, row));
}

class RecordingHost : public Implements<TInterfacedObject, IfxViewHost> {
public:
    QString Name;
    IPtr<IDump> Params;
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void Navigate(const QString& name, IDump* params) override
    {
        Name = name;
        Params = params;
    }
    void NavigateByKey(int, IDump*) override {}
};

TEST_F(FacesServ, ViewAndContactHistory)
{
    IPtr<RecordingHost> host(new RecordingHost);
    Faces_Navigate(host.get(), db_.get(), 42);
    ASSERT_TRUE(host->Params);
    EXPECT_EQ(VarToStr(host->Params->get_ByName(u"verb"_qs)), u"faceview"_qs);
    IPtr<IDump> inner = host->Params->get_ByName(u"params"_qs).ToIntf<IDump>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->get_ByName(u"ID"_qs).ToInt(), 42);

    // No history form open: the data object's action.
    Face_ShowContactHistory(db_.get(), 17);
    ASSERT_TRUE(lastContactHist);
    EXPECT_EQ(lastContactHist->get_ByName(u"ID"_qs).ToInt(), 17);

    lastContactHist = nullptr;
    TfmFaceHist form;
    Face_ShowContactHistory(db_.get(), 23);
    EXPECT_EQ(form.FaceID, 23);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(lastContactHist);
}

}  // namespace

#include "FacesServTest.moc"
