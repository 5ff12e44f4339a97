// Available quantities through the real procedures, and the quantity macros run inside real queries.
#include "GoodsGroupsTestUtil.h"
#include "QuantsServ.h"
#include "SysClasses.h"

#include <QDate>

using namespace goodstest;

namespace {

class QuantsServ : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        good_ = NewGood(u"Q"_qs, u"Мука"_qs);
        Quant(1, 0, 10, 2, 5);
        Quant(2, 7, 1.000000004, 0, 0);
    }
    void Quant(int stock, int series, double quant, double qres, double qrcp)
    {
        RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, SERIES_ID, QUANT, QRES, QRCP) values (:S, :G, :SR, :Q, :R, :C)"_qs,
               PutParam(u"S"_qs, stock, PutParam(u"G"_qs, good_, PutParam(u"SR"_qs, series, PutParam(u"Q"_qs, quant,
               PutParam(u"R"_qs, qres, PutParam(u"C"_qs, qrcp)))))));
    }
    int good_ = 0;
};

TEST_F(QuantsServ, ProcedureResultsAreRounded)
{
    EXPECT_DOUBLE_EQ(TfxQuantsServ::GetAccQnt(db_.get(), good_, 0, 2, 0), 1);
    EXPECT_DOUBLE_EQ(TfxQuantsServ::GetAccQnt(db_.get(), good_, 0, 1, 0), 8);
    EXPECT_DOUBLE_EQ(TfxQuantsServ::GetAccQnt(db_.get(), good_, 0, 1, 4), 13);
    double stk = 0;
    Variant cmn;
    bool cmnFlag = true;
    EXPECT_DOUBLE_EQ(TfxQuantsServ::GetAccQnt(db_.get(), good_, 0, 0, 0, stk, cmn, cmnFlag), 9);
    EXPECT_DOUBLE_EQ(stk, 9);
    EXPECT_TRUE(cmn.IsNull());
    EXPECT_FALSE(cmnFlag);

    IPtr<IDump> q;
    TfxQuantsServ::GetCmnQnts(db_.get(), good_, 7, 0, 0, q);
    EXPECT_DOUBLE_EQ(q->get_ByName(u"QNT"_qs).ToDouble(), 1);
    EXPECT_DOUBLE_EQ(q->get_ByName(u"ACCQNT"_qs).ToDouble(), 1);
    EXPECT_EQ(q->get_Count(), 4);
}

TEST_F(QuantsServ, ExtendedModeTakesTheParameters)
{
    RunSQL(db_.get(), u"insert into EXTQUANTS (STOCK_ID, GOOD_ID, SERIES_ID, QNT) values (50, :G, 0, 3)"_qs, PutParam(u"G"_qs, good_));
    RunSQL(db_.get(), u"insert into EXTQUANTS (STOCK_ID, GOOD_ID, SERIES_ID, QNT) values (51, :G, 0, 4)"_qs, PutParam(u"G"_qs, good_));
    IPtr<IDump> r;
    TfxQuantsServ::GetQnts(db_.get(), good_, 0, 1, 0, r, 1, nullptr);
    EXPECT_DOUBLE_EQ(r->get_ByName(u"XQNT"_qs).ToDouble(), 17);
    EXPECT_DOUBLE_EQ(r->get_ByName(u"XACCQNT"_qs).ToDouble(), 15);

    IPtr<IDump> params = GetDumpIntf();
    IPtr<IfxIDList> faces;
    GetIDListIntf(faces);
    faces->Add(51);
    faces->Add(99);
    params->set_ByName(u"Face_IDs"_qs, Variant(faces));
    params->set_ByName(u"DTLO"_qs, Variant(TDateTime::FromQDate(QDate(2024, 1, 1))));
    TfxQuantsServ::GetQnts(db_.get(), good_, 0, 1, 0, r, 1, params.get());
    EXPECT_DOUBLE_EQ(r->get_ByName(u"XQNT"_qs).ToDouble(), 14);
    // Plain mode ignores the parameters.
    TfxQuantsServ::GetQnts(db_.get(), good_, 0, 1, 0, r, 0, params.get());
    EXPECT_DOUBLE_EQ(r->get_ByName(u"XQNT"_qs).ToDouble(), 10);
}

TEST_F(QuantsServ, DetailBreakdownByWarehouse)
{
    IPtr<IDataSet> detail = TfxQuantsServ::GetDetailAccQnt(db_.get(), good_, 0, 0, 0);
    TDataSet* ds = detail->get_DataSet();
    ASSERT_TRUE(ds);
    ASSERT_TRUE(ds->Active());
    ds->First();
    EXPECT_EQ(ds->FieldByName(u"RESKEY_ID"_qs)->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"ACCQNT"_qs)->AsFloat(), 8);
    ds->Next();
    EXPECT_EQ(ds->FieldByName(u"RESKEY_ID"_qs)->AsInteger(), 2);
    ds->Next();
    EXPECT_TRUE(ds->Eof());
}

TEST_F(QuantsServ, MacroTexts)
{
    struct Case { const char* alias; int flags; const char* text; };
    for (const Case& c : {Case{"", 0, "RND8(QNT)"}, Case{"q", 5, "RND8(q.QNT-q.QRES+q.QRCP)"},
                          Case{"q", 15, "RND8(q.QNT-q.QRES-q.QRESA+q.QRCP+q.QRCPA)"}, Case{"", 10, "RND8(QNT-QRESA+QRCPA)"}})
        EXPECT_EQ(TfxQuantsServ::QntMacro(QString::fromUtf8(c.alias), c.flags), QString::fromUtf8(c.text));
    EXPECT_EQ(TfxQuantsServ::GetQntColName(QString(), u"QNT"_qs), u"zf(QNT)"_qs);
    EXPECT_EQ(TfxQuantsServ::Stock_AccQnt(u"a"_qs), u"zf(a.ACCQNT)"_qs);
    EXPECT_EQ(TfxQuantsServ::Stock_XAccQnt(QString()), u"zf(XACCQNT)"_qs);
    EXPECT_EQ(TfxQuantsServ::Good_AccQntMacro(u"G.ID"_qs, u"1"_qs, u"0"_qs, 4),
              u"(SELECT AccQnt FROM QGET_ACCQNT(G.ID, 0, 1, 4, 0, 0,null, null, null, null, null))"_qs);
    EXPECT_EQ(TfxQuantsServ::Stock_AccQntJoinMacro(u"G.ID"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"AQ"_qs),
              u"left join qget_accqnt(G.ID, 0, 1, 0, 0, 0, null, null, null, null, null) AQ on (1=1)"_qs);

    IPtr<IDump> params = GetDumpIntf();
    IPtr<IfxIDList> faces;
    GetIDListIntf(faces);
    faces->Add(3);
    faces->Add(4);
    params->set_ByName(u"Face_IDs"_qs, Variant(faces));
    params->set_ByName(u"DTHI"_qs, Variant(TDateTime::FromQDate(QDate(2025, 2, 3))));
    params->set_ByName(u"DocIDENs"_qs, Variant(u"7"_qs));
    const QString join = TfxQuantsServ::Stock_AccQntJoinMacro(u"G.ID"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"AQ"_qs, 1, params.get());
    EXPECT_TRUE(join.startsWith(u"left join qget_accqnt(G.ID, 0, 1, 0, 1, 0, null, "_qs)) << join.toStdString();
    EXPECT_TRUE(join.endsWith(u", 7, '3,4', null) AQ on (1=1)"_qs)) << join.toStdString();
}

TEST_F(QuantsServ, MacrosRunInsideQueries)
{
    const QString sub = TfxQuantsServ::Good_AccQntMacro(u"G.ID"_qs, u"1"_qs, u"0"_qs, 4);
    EXPECT_DOUBLE_EQ(RunSQL(db_.get(), u"select "_qs + sub + u" from GOODS G where G.ID = :G"_qs, PutParam(u"G"_qs, good_)).ToDouble(), 13);

    const QString join = TfxQuantsServ::Stock_AccQntJoinMacro(u"G.ID"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"AQ"_qs);
    const QString sql = u"select "_qs + TfxQuantsServ::QntMacro(u"AQ"_qs, 1) + u", "_qs + TfxQuantsServ::Stock_AccQnt(u"AQ"_qs) +
                        u" from GOODS G "_qs + join + u" where G.ID = :G"_qs;
    const Variant row = RunSQL(db_.get(), sql, PutParam(u"G"_qs, good_));
    EXPECT_DOUBLE_EQ(row[0].ToDouble(), 9);
    EXPECT_DOUBLE_EQ(row[1].ToDouble(), 9.000000004);

    const QString dated = TfxQuantsServ::Good_AccQntMacro(u"G.ID"_qs, u"1"_qs, TDateTime::FromQDate(QDate(2025, 1, 31)));
    EXPECT_TRUE(dated.contains(u"SRV_GOODQNTS("_qs));
    EXPECT_DOUBLE_EQ(RunSQL(db_.get(), u"select "_qs + dated + u" from GOODS G where G.ID = :G"_qs, PutParam(u"G"_qs, good_)).ToDouble(), 8);
}

}  // namespace
