#include "ActionsTestDB.h"
#include "ClientQuery.h"
#include "FxClientQuery.h"
#include "MemData.h"
#include "SQLParser.h"
#include "SortSQL.h"

#include <gtest/gtest.h>

namespace {
const QString SelectAll = QStringLiteral("select ID, NAME, QTY, GRP from SORT_ROWS order by ID");

// The ORDER BY body of the query's statement, blanks collapsed.
QString orderOf(TfxClientQuery* q)
{
    return TfxSQLPr::GetSection(q->SQLText(), sqlOrderBy).simplified();
}

TEST(SortOrderText, DelOrderTakesTheOrderByBodyOrTheTextItself)
{
    EXPECT_EQ(DelOrder("select ID, NAME from T where ID > 1 order by NAME desc, ID"), "NAME desc, ID");
    EXPECT_EQ(DelOrder("NAME, ID"), "NAME, ID");
}

TEST(SortOrderText, DelDescNeedsABlankBeforeDesc)
{
    struct Case {
        QString in, out;
        bool desc;
    };
    for (const Case& c : {Case{"  NAME desc ", "NAME", true}, Case{"NAME DESC", "NAME", true},
                          Case{" NAMEDESC ", "NAMEDESC", false}, Case{"ID", "ID", false}}) {
        QString item = c.in;
        EXPECT_EQ(DelDesc(item), c.desc) << c.in.toStdString();
        EXPECT_EQ(item, c.out);
    }
}

class SortTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("QTY", ftInteger);
        t.CreateDataSet();
        t.FieldByName("NAME")->SetDisplayLabel("Наименование");
        t.FieldByName("QTY")->SetDisplayLabel("Количество");
    }
    TMemTable t;
};

TEST_F(SortTable, ConvertOrderStrWritesNamesPositionsOrLabelsAndDropsWhatIsNoField)
{
    // "1; drop table x" is two items: the first field, and no field.
    const QString order = QStringLiteral("QTY DESC, NOFIELD, 2, 9, 1; drop table x, 2x");
    EXPECT_EQ(ConvertOrderStr(order, &t, ctName), "QTY DESC, NAME, ID");
    EXPECT_EQ(ConvertOrderStr(order, &t, ctSql), "3 DESC, 2, 1");
    EXPECT_EQ(ConvertOrderStr(order, &t, ctLabel), "Количество-УБВ, Наименование, ID");
    EXPECT_EQ(ConvertOrderStr("2 DESC", &t, ctName), "NAME DESC");
    EXPECT_EQ(ConvertOrderStr("select * from X order by (select 1 from rdb$database)", &t, ctSql), "");
    EXPECT_EQ(ConvertOrderStr("QTY", nullptr, ctName), "");
}

TEST_F(SortTable, VerifyOrderKeepsOnlyItemsOfFields)
{
    TSortSQL sort;
    sort.SetDataSet(&t);
    sort.SetOrder("NAME DESC, BAD, 3");
    sort.VerifyOrder();
    EXPECT_EQ(sort.RawOrder(), "NAME DESC,3");
    sort.SetDataSet(nullptr);
    EXPECT_EQ(sort.RawOrder(), "");
}

TEST(ClientDataOrder, OtherDataSetsHaveNoClientOrder)
{
    TMemTable t;
    QString order = QStringLiteral("x");
    EXPECT_FALSE(ClientGetDataOrder(&t, order));
    EXPECT_EQ(order, "");
    EXPECT_FALSE(ClientSetDataOrder(&t, "ID"));
}

TEST(ClientDataOrder, AClientQueryGetsANewIndexEachTimeWithOneMoreX)
{
    IPtr<IDataBase> db = SortRowsDB();
    std::unique_ptr<TClientQuery> q(CreateClientQuery(db.get(), SelectAll, {}, true));
    ASSERT_TRUE(ClientSetDataOrder(q.get(), "QTY DESC, NAME; NOFIELD"));
    EXPECT_EQ(q->IndexName(), "X");
    EXPECT_EQ(ColumnTexts(q.get(), "NAME").first(), "Банан");
    QString order;
    ASSERT_TRUE(ClientGetDataOrder(q.get(), order));
    EXPECT_EQ(order, "QTY DESC,NAME");

    ASSERT_TRUE(ClientSetDataOrder(q.get(), "NAME"));
    EXPECT_EQ(q->IndexName(), "XX");
    EXPECT_EQ(q->IndexDefs.Count(), 1);  // only the newest definition remains
    EXPECT_EQ(ColumnTexts(q.get(), "NAME").first(), "Абрикос");
}

TEST(ClientDataOrder, AnInMemoryQueryTakesIndexFieldNames)
{
    IPtr<IDataBase> db = SortRowsDB();
    std::unique_ptr<TfxClientQuery> q(fxCreateClientQuery(nullptr, db.get(), SelectAll, {}, true));
    ASSERT_TRUE(ClientSetDataOrder(q.get(), "GRP, QTY DESC"));
    EXPECT_EQ(q->IndexFieldNames(), "GRP;QTY:D");
    QString order;
    ASSERT_TRUE(ClientGetDataOrder(q.get(), order));
    EXPECT_EQ(order, "GRP,QTY DESC");
    EXPECT_EQ(ColumnTexts(q.get(), "ID"), (QStringList{"3", "1", "7", "5", "6", "8", "2", "4"}));
}

// The order goes into the statement as column positions; anything that is not a field leaves it as it is.
class SqlOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = SortRowsDB();
        q.reset(fxCreateClientQuery(nullptr, db.get(), SelectAll, {}, true));
        sort.SetDataSet(q.get());
        sort.UpdateSQL = true;
        sort.ReopenSQL = true;
    }
    IPtr<IDataBase> db;
    std::unique_ptr<TfxClientQuery> q;
    TSortSQL sort;
};

TEST_F(SqlOrder, ReadsTheOrderAndWritesPositions)
{
    q->SetSQLText("select ID, NAME, QTY, GRP from SORT_ROWS S order by S.GRP, S.QTY desc");
    q->Open();
    sort.UpdateOrder();
    EXPECT_EQ(sort.Order(), "GRP, QTY DESC");
    EXPECT_EQ(sort.OrderLab(), "GRP, QTY-УБВ");

    q->FieldByName("QTY")->SetDisplayLabel("Количество");
    sort.Sort("QTY DESC, NAME");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(orderOf(q.get()), "3 DESC, 2");
    EXPECT_EQ(ColumnTexts(q.get(), "NAME").mid(0, 3), (QStringList{"Банан", "Слива", "Киви"}));
    sort.UpdateOrder();
    EXPECT_EQ(sort.OrderSQL(), "3 DESC, 2");
}

TEST_F(SqlOrder, ForeignTextNeverReachesTheStatement)
{
    const QString before = q->SQLText();
    for (const char* bad : {"(select first 1 ID from SORT_ROWS)", "99", "NOFIELD DESC", "0", "-1", "2x", "NAME--"}) {
        SCOPED_TRACE(bad);
        sort.Sort(QString::fromUtf8(bad));
        EXPECT_EQ(q->SQLText(), before);
    }
    struct Case {
        const char* order;
        const char* written;
    };
    for (const Case& c : {Case{"1; drop table SORT_ROWS", "1"}, Case{"NAME; delete from SORT_ROWS", "2"},
                          Case{"QTY desc, grp", "3 DESC, 4"}}) {
        SCOPED_TRACE(c.order);
        q->SetSQLText(before);
        q->Open();  // the fields name the positions
        sort.Sort(QString::fromUtf8(c.order));
        EXPECT_EQ(orderOf(q.get()), c.written);
    }
    q->Open();
    EXPECT_EQ(q->RecordCount(), 8);
}

TEST_F(SqlOrder, AReorderHandlerReplacesTheDefault)
{
    int calls = 0;
    sort.OnReorder = [&](QObject*) { ++calls; };
    const QString before = q->SQLText();
    sort.Sort("NAME");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q->SQLText(), before);
    sort.OnGetDataOrder = [](TDataSet*, QString& order) { order = "GRP DESC"; };
    sort.UpdateOrder();
    EXPECT_EQ(sort.Order(), "GRP DESC");
}
}  // namespace
