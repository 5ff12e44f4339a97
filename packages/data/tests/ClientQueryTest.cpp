#include "ClientQuery.h"
#include "Components.h"
#include "Menus.h"
#include "Controls.h"
#include "FormResource.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "DataTestUtil.h"
#include "FieldAnnotations.h"
#include "XData.h"
#include "FxClientQuery.h"

#include "IBClient.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// One database for these tests: a goods table (its 50 rows in five groups are put in by each test).
SharedTestDatabase sharedDB(QStringLiteral("CQTEST"), QStringLiteral("clientquery.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table CQ_GOODS (ID integer not null primary key, NAME varchar(60), "
                               "PRICE numeric(15,2), GROUP_ID integer, NOTE varchar(200))"),
                nullptr);
});
const QString& DBName = sharedDB.Name();

IPtr<IDataBase> TestDB() { return sharedDB.Get(); }

class ClientQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = TestDB();
        db->ExecSQL(QStringLiteral("delete from CQ_GOODS"), nullptr);
        db->ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 50) do begin "
                                   "insert into CQ_GOODS (ID, NAME, PRICE, GROUP_ID) values "
                                   "(:i, 'Товар ' || :i, :i * 1.5, mod(:i - 1, 5) + 1); i = i + 1; end end"),
                    nullptr);
    }
    Variant Scalar(const QString& sql)
    {
        IPtr<IQuery> q = db->OpenQuery(sql, true);
        return q->Eof() ? Variant() : q->get_FieldValue(0);
    }
    IPtr<IDataBase> db;
};

QStringList Names(const TParams& params)
{
    QStringList names;
    for (const TParam& p : params)
        names << p.Name;
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Macros and parameters

struct ScanCase {
    const char* sql;
    const char* macros;
    const char* params;
};

class ClientQueryScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ClientQueryScan, MacrosAndParametersComeFromTheTextOutsideLiteralsAndComments)
{
    const ScanCase& c = GetParam();
    TClientQuery q;
    q.SetSQLText(QString::fromUtf8(c.sql));
    EXPECT_EQ(Names(q.Macros()).join(u','), QString::fromUtf8(c.macros));
    EXPECT_EQ(Names(q.Params()).join(u','), QString::fromUtf8(c.params));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClientQueryScan,
    ::testing::Values(ScanCase{"select * from T where ID = :ID and %COND", "COND", "ID"},
                      ScanCase{"select '%NOT :NOT' from T -- %NO :NO\nwhere A = :A /* :B %C */", "", "A"},
                      ScanCase{"select \"%Q:R\" from %TBL where X = :X and Y = :x", "TBL", "X"},
                      ScanCase{"select * from T where N like '50%' and %%LIT = :\"Имя\" and К = :код", "", "Имя,код"},
                      ScanCase{"select 1 from T where (%A) or (%b) or (%a)", "A,b", ""}),
    CaseNames(&ScanCase::sql));

TEST(ClientQueryMacros, AMacroMayCarryParametersAndSurvivesAChangeOfTheText)
{
    TClientQuery q;
    q.SetSQLText(QStringLiteral("select * from T where %COND"));
    q.MacroByName(QStringLiteral("cond")).SetAsString(QStringLiteral("ID = :ID"));
    EXPECT_EQ(q.GetSQLText(true), QStringLiteral("select * from T where ID = :ID"));
    EXPECT_EQ(q.GetSQLText(false), QStringLiteral("select * from T where %COND"));

    // The parameters are rebuilt from the text with its macros replaced.
    q.SetSQLText(QStringLiteral("select NAME from T where %COND order by %ORD"));
    EXPECT_EQ(q.MacroByName(QStringLiteral("COND")).AsString(), QStringLiteral("ID = :ID"));
    EXPECT_EQ(q.MacroByName(QStringLiteral("ORD")).AsString(), QString());
    EXPECT_EQ(Names(q.Params()), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(q.GetSQLText(true), QStringLiteral("select NAME from T where ID = :ID order by "));

    // Unknown names are errors that say which.
    EXPECT_TRUE(messageOf([&] { q.ParamByName(QStringLiteral("NOPE")); }).contains(u"NOPE"));
    EXPECT_TRUE(messageOf([&] { q.MacroByName(QStringLiteral("MISSING")); }).contains(u"MISSING"));
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and reading

TEST_F(ClientQueryTest, OpensWithMacrosAndParametersAndChangingTheSQLClosesIt)
{
    TClientQuery q;
    q.SetDatabaseName(DBName.toLower());
    q.SetSQLText(QStringLiteral("select ID, NAME, PRICE from CQ_GOODS\nwhere GROUP_ID = :GRP %EXTRA\norder by ID"));
    q.MacroByName(QStringLiteral("EXTRA")).SetAsString(QStringLiteral("and ID > :MINID"));
    q.SetSQLText(q.SQLText());  // the macro now brings its parameter along
    q.ParamByName(QStringLiteral("GRP")).SetAsInteger(2);
    q.ParamByName(QStringLiteral("MINID")).SetAsInteger(20);
    q.Open();
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 6);  // 22, 27, ... 47
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 22);
    EXPECT_EQ(q.FindField(QStringLiteral("name"), true)->AsString(), QStringLiteral("Товар 22"));
    EXPECT_EQ(q.FindField(QStringLiteral("none"), false), nullptr);
    EXPECT_TRUE(messageOf([&] { q.FindField(QStringLiteral("none"), true); }).contains(u"none"));
    EXPECT_EQ(q.GetKeyValue().ToInt(), 22);
    EXPECT_EQ(FieldByName(&q, QStringLiteral("Price")), q.FieldByName(QStringLiteral("PRICE")));
    IPtr<IXTag> tag(static_cast<IXTag*>(&q));
    EXPECT_EQ(tag->GetData()->get_Name(), QStringLiteral("tag"));
    EXPECT_EQ(tag->GetData().get(), q.XTag_GetData().get());

    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where GROUP_ID = :GRP %EXTRA"));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.MacroByName(QStringLiteral("EXTRA")).AsString(), QStringLiteral("and ID > :MINID"));
    EXPECT_EQ(q.ParamByName(QStringLiteral("GRP")).AsInteger(), 2);
}

TEST_F(ClientQueryTest, HostileParameterValuesAreBoundNeverWrittenIntoTheText)
{
    const QStringList values = {QStringLiteral("O'Brien"), QStringLiteral("x' or '1'='1"),
                                QStringLiteral("a -- b /* c"), QStringLiteral("1; delete from CQ_GOODS"),
                                QStringLiteral("Ёлка «ель» ':x' %MAC")};
    for (int i = 0; i < values.size(); ++i)
        db->ExecSQL(QStringLiteral("update CQ_GOODS set NAME = :N where ID = :I"),
                    Dump_ByValues("N;I", VarArrayOf({values[i], i + 1})).get());
    for (int i = 0; i < values.size(); ++i) {
        TClientQuery q;
        q.SetDatabaseName(DBName);
        q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where NAME = :NAME"));
        q.ParamByName(QStringLiteral("NAME")).SetAsString(values[i]);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << values[i].toStdString();
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), i + 1) << values[i].toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from CQ_GOODS")).ToInt(), 50);
}

TEST_F(ClientQueryTest, BrokenTextIsReportedWithItsPlaceAndNothingRuns)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS\nwhere NAME = 'abc and ID = :ID"));
    const QString text = messageOf([&] { q.Open(); });
    EXPECT_TRUE(text.contains(u"строка 2")) << text.toStdString();
    EXPECT_FALSE(q.Active());

    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where %COND"));
    q.MacroByName(QStringLiteral("COND")).SetAsString(QStringLiteral("NAME = 'x"));
    const QString macroText = messageOf([&] { q.Open(); });
    EXPECT_EQ(macroText,
              QStringLiteral("Ошибка в тексте SQL: незакрытая кавычка в значении макроса %COND (строка 1, позиция 38)"));
    EXPECT_FALSE(q.Active());
    q.MacroByName(QStringLiteral("COND")).SetAsString(QStringLiteral("ID = 1 and %OTHER"));
    EXPECT_EQ(messageOf([&] { q.Open(); }),
              QStringLiteral("Ошибка в тексте SQL: неизвестный макрос %OTHER (строка 1, позиция 42)"));

    TfxClientQuery fx;
    fx.SetDatabaseName(DBName);
    fx.SetSQLText(QStringLiteral("select ID from CQ_GOODS where (ID = 1"));
    EXPECT_TRUE(messageOf([&] { fx.Open(); }).contains(u"скобка"));
    EXPECT_FALSE(fx.Active());
}

// ---------------------------------------------------------------------------------------------------------------
// Writing back

TEST_F(ClientQueryTest, ApplyUpdatesWritesInsertsChangesAndDeletesWithGeneratedSQL)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select g.ID, g.NAME, g.PRICE, g.NOTE, 'calc' as EXTRA from CQ_GOODS g "
                                "where ID <= 5 order by ID"));
    q.TableName = QStringLiteral("CQ_GOODS");
    q.UpdateFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE"),
                                 QStringLiteral("NOTE")};
    q.Open();
    // A changed key is matched on its old value.
    q.Edit();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(101);
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x'); drop table CQ_GOODS; --"));
    q.Post();
    q.Next();
    q.Delete();
    // Rows that change other fields each get the statement that writes just theirs.
    q.Edit();
    q.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(7.5);
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->Clear();
    q.FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("заметка; 'x'"));
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Товар 5"));  // the same value: nothing to write
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(200);
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Новый /* : */"));
    q.FieldByName(QStringLiteral("EXTRA"))->SetAsString(QStringLiteral("not a column"));
    q.Post();
    EXPECT_EQ(q.ApplyUpdates(0), 0);
    EXPECT_FALSE(db->InTransaction());

    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 101")).ToString(),
              QStringLiteral("x'); drop table CQ_GOODS; --"));
    EXPECT_EQ(Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 101")).ToDouble(), 1.5);
    EXPECT_TRUE(Scalar(QStringLiteral("select ID from CQ_GOODS where ID in (1, 2)")).IsEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 200")).ToString(),
              QStringLiteral("Новый /* : */"));
    EXPECT_TRUE(Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 200")).IsNull());
    EXPECT_EQ(Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 3")).ToDouble(), 7.5);
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 3")).ToString(), QStringLiteral("Товар 3"));
    EXPECT_TRUE(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 4")).IsNull());
    EXPECT_EQ(Scalar(QStringLiteral("select NOTE from CQ_GOODS where ID = 4")).ToString(),
              QStringLiteral("заметка; 'x'"));
    EXPECT_EQ(Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 4")).ToDouble(), 6.0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from CQ_GOODS")).ToInt(), 50);
}

// Rows whose changes take turns between statements each get their own, also in a later apply of the same query.
TEST_F(ClientQueryTest, RowsTakingTurnsBetweenStatementsEachWriteTheirOwnFields)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME, PRICE from CQ_GOODS where ID between 6 and 9 order by ID"));
    q.TableName = QStringLiteral("CQ_GOODS");
    q.UpdateFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE")};
    q.Open();
    auto editAll = [&](const QString& suffix) {
        q.First();
        for (int i = 0; !q.Eof(); ++i, q.Next()) {
            q.Edit();
            if (i % 2 == 0)
                q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("имя %1%2").arg(i).arg(suffix));
            else
                q.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(100 + i);
            q.Post();
        }
        q.ApplyUpdates(0);
    };
    const Variant price6 = Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 6"));
    editAll(QString());
    editAll(QStringLiteral(" снова"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString name = Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = %1").arg(6 + i)).ToString();
        const Variant price = Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = %1").arg(6 + i));
        if (i % 2 == 0) {
            EXPECT_EQ(name, QStringLiteral("имя %1 снова").arg(i));
            if (i == 0)
                EXPECT_EQ(price.ToDouble(), price6.ToDouble());
        } else {
            EXPECT_EQ(name, QStringLiteral("Товар %1").arg(6 + i));
            EXPECT_EQ(price.ToDouble(), 100 + i);
        }
    }
}

TEST_F(ClientQueryTest, AFailedWriteRollsBackEverythingAndKeepsTheChangeLog)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS where ID in (1, 2) order by ID"));
    q.TableName = QStringLiteral("CQ_GOODS");
    q.UpdateFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("changed"));
    q.Post();
    q.Next();
    q.Delete();
    db->ExecSQL(QStringLiteral("delete from CQ_GOODS where ID = 2"), nullptr);  // another user was faster
    const int changes = q.ChangeCount();
    EXPECT_EQ(messageOf([&] { q.ApplyUpdates(0); }),
              QStringLiteral("Ошибка обновления данных.\r\rДанные отсутсвуют в базе данных (возможно удалены "
                             "другим пользователем)."));
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(q.ChangeCount(), changes);
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 1")).ToString(), QStringLiteral("Товар 1"));
}

TEST_F(ClientQueryTest, ApplyUpdatesJoinsARunningTransaction)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS where ID = 3"));
    q.TableName = QStringLiteral("CQ_GOODS");
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("in transaction"));
    q.Post();
    db->StartTransaction(1);
    q.ApplyUpdates(0);
    EXPECT_TRUE(db->InTransaction());
    db->Rollback(1);
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 3")).ToString(), QStringLiteral("Товар 3"));
}

TEST_F(ClientQueryTest, TheUpdateRecordEventSeesFullRowsAndMayApplyItself)
{
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME, PRICE from CQ_GOODS where ID in (4, 5) order by ID"));
    q.TableName = QStringLiteral("CQ_GOODS");
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(9.25);
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("by the update object"));
    q.Post();
    QStringList seen;
    q.OnUpdateRecord = [&](TClientQuery* sender, TClientDataSet& delta, TUpdateKind kind, bool& applied) {
        EXPECT_EQ(sender, &q);
        EXPECT_EQ(kind, ukModify);
        const int id = delta.FieldByName(QStringLiteral("ID"))->OldValue().ToInt();
        seen << QStringLiteral("%1:%2").arg(id).arg(VarToStr(delta.FieldByName(QStringLiteral("NAME"))->NewValue()));
        if (id == 4) {
            db->ExecSQL(QStringLiteral("update CQ_GOODS set NOTE = 'handled' where ID = 4"), nullptr);
            applied = true;
        }
    };
    q.ApplyUpdates(0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("4:Товар 4"), QStringLiteral("5:by the update object")}));
    EXPECT_EQ(Scalar(QStringLiteral("select NOTE from CQ_GOODS where ID = 4")).ToString(), QStringLiteral("handled"));
    EXPECT_EQ(Scalar(QStringLiteral("select PRICE from CQ_GOODS where ID = 4")).ToDouble(), 6.0);
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 5")).ToString(),
              QStringLiteral("by the update object"));
}

TEST_F(ClientQueryTest, TheUpdateObjectNeedsATableAndKeys)
{
    TClientUpdateObject u;
    TMemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    t.CreateDataSet();
    EXPECT_EQ(messageOf([&] { u.ExecSQL(db.get(), ukDelete, true, true, &t); }),
              QStringLiteral("TClientUpdateObject: property TableName has no value"));
    u.TableName = QStringLiteral(" CQ_GOODS ");
    u.KeyFields = QStringLiteral(" ");
    EXPECT_EQ(messageOf([&] { u.ExecSQL(db.get(), ukDelete, true, true, &t); }),
              QStringLiteral("TClientUpdateObject: property KeyFields has no value"));
    u.KeyFields = QStringLiteral("ID");
    EXPECT_FALSE(u.KeyFieldsStored());
    u.KeyFields = QStringLiteral("ID;CODE");
    EXPECT_TRUE(u.KeyFieldsStored());
    TClientQuery q;
    EXPECT_FALSE(q.KeyFieldsStored());
}

// ---------------------------------------------------------------------------------------------------------------
// Master and detail

struct MasterDetail {
    TMemTable master;
    TDataSource source{&master};
    int opens = 0;
    MasterDetail()
    {
        master.FieldDefs().Add(QStringLiteral("GROUP_ID"), ftInteger);
        master.CreateDataSet();
        for (int g = 1; g <= 5; ++g)
            master.AppendRecord({Variant(g)});
        master.First();
    }
};

void Wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(ClientQueryTest, TheDetailFollowsTheMasterOnceAfterTheLastMove)
{
    for (const int wait : {150, 0}) {
        MasterDetail md;
        TClientQuery q;
        q.SetDatabaseName(DBName);
        q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where GROUP_ID = :GROUP_ID order by ID"));
        q.DataWait = wait;
        q.SetDataSource(&md.source);
        q.AfterOpen = [&](TDataSet*) { ++md.opens; };
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        md.opens = 0;
        for (int i = 0; i < 4; ++i)
            md.master.Next();
        md.master.First();
        Wait(wait * 2 + 50);
        EXPECT_EQ(md.opens, wait ? 1 : 5) << "DataWait " << wait;
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        md.master.Last();
        Wait(wait * 2 + 50);
        EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
        EXPECT_FALSE(q.ParamByName(QStringLiteral("GROUP_ID")).Bound);
    }
}

TEST_F(ClientQueryTest, ADetailNeedsAnOpenMasterWithTheFieldsItsParametersName)
{
    MasterDetail md;
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where GROUP_ID = :GROUP_ID and ID > :LOW"));
    q.SetDataSource(&md.source);
    EXPECT_EQ(messageOf([&] { q.Open(); }), QStringLiteral("Нет поля с именем \"LOW\""));
    q.ParamByName(QStringLiteral("LOW")).SetAsInteger(40);  // a bound parameter keeps its own value
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    md.master.Close();
    EXPECT_EQ(messageOf([&] { q.Open(); }), QStringLiteral("Cannot open detail table with master closed"));

    TDataSource own(&q);
    EXPECT_FALSE(messageOf([&] { q.SetDataSource(&own); }).isEmpty());

    TfxClientQuery fx;
    fx.SetDatabaseName(DBName);
    fx.SetSQLText(QStringLiteral("select ID from CQ_GOODS where GROUP_ID = :GROUP_ID"));
    fx.SetDataSource(&md.source);
    EXPECT_EQ(messageOf([&] { fx.Open(); }), QStringLiteral("Cannot open detail table with master closed"));
}

// ---------------------------------------------------------------------------------------------------------------
// Lazy fetching

TEST_F(ClientQueryTest, TheFxQueryFetchesInBatchesAndReleasesTheQueryWhenAllRowsAreIn)
{
    TfxClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS where ID > :LOW order by ID"));
    q.ParamByName(QStringLiteral("LOW")).SetAsInteger(0);
    q.PacketRecords = 10;
    int completes = 0;
    q.OnFetchComplete = [&](TDataSet*) { ++completes; };
    q.Open();
    EXPECT_EQ(q.RecordCount(), 10);
    EXPECT_NE(q.Query(), nullptr);
    for (int i = 0; i < 10; ++i)
        q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 11);
    EXPECT_EQ(q.RecordCount(), 20);
    EXPECT_EQ(completes, 0);
    q.Last();
    EXPECT_EQ(q.RecordCount(), 50);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 50);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(q.Query(), nullptr);
    EXPECT_FALSE(db->InTransaction());
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Товар 1"));
    EXPECT_EQ(completes, 1);

    // Opening again reads again.
    q.Close();
    q.ParamByName(QStringLiteral("LOW")).SetAsInteger(45);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(completes, 2);
}

TEST_F(ClientQueryTest, LocateFetchesUntilARowMatches)
{
    TfxClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS order by ID"));
    q.PacketRecords = 8;
    int scrolls = 0;
    q.Open();
    q.Next();
    q.AfterScroll = [&](TDataSet*) { ++scrolls; };
    EXPECT_TRUE(q.Locate(QStringLiteral("NAME"), QStringLiteral("товар 20"), loCaseInsensitive));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 20);
    EXPECT_EQ(q.RecordCount(), 24);
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(q.LocateFetch(QStringLiteral("ID"), 3, 0));
    EXPECT_EQ(q.RecordCount(), 24);
    EXPECT_FALSE(q.Locate(QStringLiteral("NAME"), QStringLiteral("нет такого"), 0));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(q.RecordCount(), 50);
}

TEST(ClientQueryBatches, ABatchIs8KBOfSourceRecordsUnlessPacketRecordsSaysOtherwise)
{
    TMemTable source;
    source.FieldDefs().Add(QStringLiteral("TEXT"), ftString, 99);  // 100 bytes a record
    source.CreateDataSet();
    for (int i = 0; i < 20000; ++i)
        source.AppendRecord({Variant(QString::number(i))});
    TfxClientDataSet table;
    table.SetSource(&source);
    table.Open();
    EXPECT_EQ(table.BatchSize(), 81);
    EXPECT_EQ(table.RecordCount(), 81);
    table.MoveBy(100);
    EXPECT_EQ(table.RecordCount(), 162);
    EXPECT_EQ(table.FieldByName(QStringLiteral("TEXT"))->AsString(), QStringLiteral("100"));
    table.Last();
    EXPECT_EQ(table.RecordCount(), 20000);
    table.Close();
    table.PacketRecords = 5;
    table.Open();
    EXPECT_EQ(table.RecordCount(), 5);
    table.FetchAll();
    EXPECT_EQ(table.RecordCount(), 20000);
}

TEST_F(ClientQueryTest, EveryParameterIsBoundAndTheInitEventMayChangeTheStatement)
{
    TfxClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS where NOTE is not distinct from :NOTE %MORE"));
    q.MacroByName(QStringLiteral("MORE")).SetAsString(QStringLiteral("and ID <= :TOP"));
    IPtr<IDump> params;
    q.OnInitSQL = [](QObject*, QString& sql, IDump* values) {
        sql += QStringLiteral(" order by ID desc");
        values->set_ByName(QStringLiteral("TOP"), 3);
    };
    const QString sql = q.GetSQLCommand(params);
    EXPECT_TRUE(sql.endsWith(u"and ID <= :TOP order by ID desc"));
    EXPECT_TRUE(params->get_ByName(QStringLiteral("NOTE")).IsNull());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Creation routines and hooks

TEST_F(ClientQueryTest, CreationRoutinesTakeTheListAndGoWithTheirOwner)
{
    TClientQuery* q = CreateClientQuery(db.get(), QStringLiteral("select ID from CQ_GOODS where ID = :ID"),
                                        PutParam(QStringLiteral("ID"), 7, PutParam(QStringLiteral("OTHER"), 1)),
                                        true);
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
    EXPECT_EQ(q->Params().Count(), 1);
    delete q;

    EXPECT_FALSE(messageOf([&] {
                     CreateClientQuery(db.get(), QStringLiteral("select NOPE from CQ_GOODS"), nullptr, true);
                 }).isEmpty());

    auto* owner = new QObject;
    TfxClientQuery* fx = fxCreateClientQuery(owner, db.get(), QStringLiteral("select ID from CQ_GOODS"), nullptr,
                                             false);
    EXPECT_FALSE(fx->Active());
    fx->Open();
    EXPECT_EQ(fx->DatabaseName(), DBName);
    TClientQuery* early = CreateClientQuery(owner, db.get(), QStringLiteral("select ID from CQ_GOODS"), nullptr,
                                            false);
    EXPECT_EQ(Owner(fx), owner);
    EXPECT_EQ(Components(owner), (QList<QObject*>{fx, early}));
    delete early;  // gone before its owner
    EXPECT_EQ(Components(owner), QList<QObject*>{fx});
    delete owner;  // takes fx along (the sanitizer sees any leak or double free)
}

TEST_F(ClientQueryTest, TheOpenAndFieldHooksSeeBothQueries)
{
    QStringList calls;
    HookGuard<TDataSetProc> open(DataSet_BeforeOpenProc,
                                 [&](TDataSet* ds) { calls << QStringLiteral("open:") + ds->Name(); });
    HookGuard<TDataSetProc> fields(DataSet_CreateFieldsProc, [&](TDataSet* ds) {
        calls << QStringLiteral("fields:%1").arg(ds->FieldCount());
    });
    TClientQuery q;
    q.setObjectName(QStringLiteral("q"));
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS"));
    q.Open();
    TfxClientQuery fx;
    fx.setObjectName(QStringLiteral("fx"));
    fx.SetDatabaseName(DBName);
    fx.SetSQLText(QStringLiteral("select ID from CQ_GOODS"));
    fx.Open();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open:q"), QStringLiteral("fields:2"), QStringLiteral("open:fx"),
                                  QStringLiteral("fields:1")}));
}

TEST_F(ClientQueryTest, LoadingDefersTheOpenAndReopenKeepsThePosition)
{
    TClientQuery q;
    q.BeginLoading();
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID from CQ_GOODS order by ID"));
    q.Open();
    EXPECT_FALSE(q.Active());
    q.Loaded();
    ASSERT_TRUE(q.Active());
    q.SetLogChanges(false);
    q.MoveBy(9);
    q.Reopen(true);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    EXPECT_FALSE(q.LogChanges());
    q.Edit();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(99);
    q.Post();
    EXPECT_EQ(q.ChangeCount(), 0);
    EXPECT_TRUE(messageOf([&] { q.SetDatabaseName(QStringLiteral("other")); }) != QStringLiteral("<no exception>"));
    q.SetDatabaseName(DBName.toLower());  // the same name in other letters is no change
}

TEST_F(ClientQueryTest, DefaultFieldsAreMadeFromTheDefinitionsOfTheCurrentStatement)
{
    // A query that never opened, then the same query after its statement changed: the fields follow the statement.
    TClientQuery q;
    q.SetDatabaseName(DBName);
    q.SetSQLText(QStringLiteral("select ID, NAME from CQ_GOODS where ID <= 3 order by ID"));
    Data_CreateDefFields(&q);
    EXPECT_EQ(q.GetFieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_FALSE(q.Active());
    q.SetSQLText(QStringLiteral("select ID, PRICE, GROUP_ID from CQ_GOODS where ID <= 3 order by ID"));
    Data_CreateDefFields(&q);
    EXPECT_EQ(q.GetFieldNames(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("PRICE"), QStringLiteral("GROUP_ID")}));

    // The fields made so are the query's own, so a calculated field may join them before it opens.
    Data_AddCalcField(&q, QStringLiteral("DOUBLE_ID"), ftInteger);
    q.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("DOUBLE_ID"))->SetAsInteger(ds->FieldByName(QStringLiteral("ID"))->AsInteger() * 2);
    };
    q.Open();
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOUBLE_ID"))->AsInteger(), 6);
    EXPECT_EQ(q.FieldByName(QStringLiteral("GROUP_ID"))->AsInteger(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Queries declared in a data module's resource

// A data-aware component without a window: it shows one field of its data source's current row and writes what it
// was given back into the record when the record is posted.
class TFieldProbe : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TFieldProbe(QObject* owner)
    {
        InitComponent(this, owner);
        link.OnDataChange = [this] { Text = link.Field() ? link.Field()->DisplayText() : QString(); };
        link.OnUpdateData = [this] { link.Field()->SetText(Text); };
    }
    TDataSource* DataSource() const { return link.DataSource(); }
    void SetDataSource(TDataSource* source) { link.SetDataSource(source); }
    QString DataField() const { return link.FieldName(); }
    void SetDataField(const QString& name) { link.SetFieldName(name); }
    // What a user types: the data set goes into edit and the text waits for the post.
    void Type(const QString& text)
    {
        ASSERT_TRUE(link.Edit());
        Text = text;
        link.Modified();
    }
    QString Text;
    TFieldDataLink link;
};

class TdmGoods : public TDataModule {
    Q_OBJECT
    Q_PROPERTY(TClientQuery* qryGroups MEMBER qryGroups)
    Q_PROPERTY(TClientQuery* qryGoods MEMBER qryGoods)
    Q_PROPERTY(TFieldProbe* prbName MEMBER prbName)
public:
    using TDataModule::TDataModule;
    TClientQuery* qryGroups = nullptr;
    TClientQuery* qryGoods = nullptr;
    TFieldProbe* prbName = nullptr;
    QStringList events;
public slots:
    void dmGoodsCreate(QObject* Sender) { events << QStringLiteral("create"); }
    void qryGoodsAfterOpen(TDataSet* DataSet) { events << QStringLiteral("open:") + DataSet->Name(); }
};

const char* const GoodsModuleText = R"(object dmGoods: TdmGoods
  OldCreateOrder = False
  OnCreate = dmGoodsCreate
  Left = 200
  Top = 120
  Height = 300
  Width = 400
  object qryGroups: TClientQuery
    DatabaseName = 'CQTEST'
    SQL.Strings = (
      'select ID as GROUP_ID, NAME from CQ_GOODS'
      'where ID <= 5 order by ID')
    Active = True
  end
  object dsGroups: TDataSource
    DataSet = qryGroups
  end
  object qryGoods: TClientQuery
    DatabaseName = 'CQTEST'
    DataSource = dsGroups
    DataWait = 0
    SQL.Strings = (
      'select ID, NAME, GROUP_ID from CQ_GOODS'
      'where GROUP_ID = :GROUP_ID order by ID')
    TableName = 'CQ_GOODS'
    KeyFields = 'ID'
    UpdateFields.Strings = (
      'NAME')
    Active = True
    AfterOpen = qryGoodsAfterOpen
    object qryGoodsID: TIntegerField
      FieldName = 'ID'
      Required = True
    end
    object qryGoodsNAME: TStringField
      DisplayLabel = 'Наименование'
      FieldName = 'NAME'
      Size = 60
    end
    object qryGoodsGROUP_ID: TIntegerField
      FieldName = 'GROUP_ID'
      Visible = False
    end
  end
  object dsGoods: TDataSource
    DataSet = qryGoods
  end
  object prbName: TFieldProbe
    DataSource = dsGoods
    DataField = 'NAME'
  end
end
)";

TEST_F(ClientQueryTest, ADataModuleResourceDeclaresMasterAndDetailQueriesThatOpenAndWriteBack)
{
    ASSERT_EQ(DBName, QStringLiteral("CQTEST"));
    RegisterClass(&TFieldProbe::staticMetaObject, [](QObject* owner) -> QObject* { return new TFieldProbe(owner); });
    RegisterFormClass<TdmGoods>();
    RegisterFormResource(QStringLiteral("TdmGoods"), QString::fromUtf8(GoodsModuleText));
    std::unique_ptr<QObject> created(CreateComponent(QStringLiteral("TdmGoods"), nullptr));
    auto* dm = qobject_cast<TdmGoods*>(created.get());
    ASSERT_NE(dm, nullptr);

    // The module's fields point at its components, which it finds by name; both queries opened once loaded.
    EXPECT_EQ(dm->qryGroups, FindComponent(dm, QStringLiteral("QRYGROUPS")));
    ASSERT_NE(dm->qryGoods, nullptr);
    auto* dsGroups = qobject_cast<TDataSource*>(FindComponent(dm, QStringLiteral("dsGroups")));
    ASSERT_NE(dsGroups, nullptr);
    EXPECT_EQ(dm->qryGoods->DataSource(), dsGroups);
    EXPECT_EQ(dm->events, (QStringList{QStringLiteral("open:qryGoods"), QStringLiteral("create")}));
    ASSERT_TRUE(dm->qryGroups->Active());
    ASSERT_TRUE(dm->qryGoods->Active());
    EXPECT_EQ(dm->qryGoods->KeyFields, QStringLiteral("ID"));
    EXPECT_EQ(dm->qryGoods->UpdateFields, QStringList{QStringLiteral("NAME")});

    // The declared fields are the detail's fields, with their published properties.
    auto* name = qobject_cast<TStringField*>(FindComponent(dm, QStringLiteral("qryGoodsNAME")));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(dm->qryGoods->FieldCount(), 3);
    EXPECT_EQ(dm->qryGoods->FindField(QStringLiteral("NAME")), name);
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Наименование"));
    EXPECT_FALSE(dm->qryGoods->FieldByName(QStringLiteral("GROUP_ID"))->Visible);

    // The detail follows the master; the consumer shows the detail's current row.
    EXPECT_EQ(dm->qryGoods->RecordCount(), 10);
    EXPECT_EQ(dm->prbName->Text, QStringLiteral("Товар 1"));
    dm->qryGroups->Next();
    EXPECT_EQ(dm->qryGoods->FieldByName(QStringLiteral("GROUP_ID"))->AsInteger(), 2);
    EXPECT_EQ(dm->prbName->Text, QStringLiteral("Товар 2"));

    // What the consumer was given goes into the record on post and into the database with the detail's update SQL.
    dm->prbName->Type(QStringLiteral("Болт М6"));
    dm->qryGoods->Post();
    EXPECT_EQ(dm->qryGoods->ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select NAME from CQ_GOODS where ID = 2")), Variant(QStringLiteral("Болт М6")));

    // Written back as text, the module keeps what was declared and leaves out defaults.
    const QString text = WriteComponentRes(dm);
    for (const char* line : {"DataSource = dsGroups", "DataWait = 0", "object qryGoodsNAME: TStringField",
                             "DisplayLabel = 'Наименование'", "DataField = 'NAME'", "AfterOpen = qryGoodsAfterOpen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // "ID" is the default key in other letters; the command text and the display width follow from other values.
    for (const char* name : {"KeyFields", "CommandText", "DisplayWidth"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(name))) << name << "\n" << text.toStdString();
}

// ---------------------------------------------------------------------------------------------------------------
// Single rows

// The attribute catalogue the annotations below name.
const QString Catalogue = QStringLiteral("<attributes>"
                                         "<attribute id=\"string\"><type>String</type><size>100</size></attribute>"
                                         "<attribute id=\"integer\"><type>Integer</type></attribute>"
                                         "<attribute id=\"float\"><type>Float</type></attribute>"
                                         "</attributes>");

// A query of group 1 built from its annotations, on its first row.
struct AnnotatedQuery : TfxClientQuery {
    TestAppDataScope appData{{.attributes = Catalogue}};
    AnnotatedQuery()
    {
        SetDatabaseName(DBName);
        SetSQLText(QStringLiteral("select g.ID [@integer], g.NAME [@string z=60], g.PRICE [@float]\n"
                                  "from CQ_GOODS g where g.GROUP_ID = :GRP order by g.ID"));
        ConstructFields(this);
        ParamByName(QStringLiteral("GRP")).SetAsInteger(1);
        Open();
    }
};

TEST_F(ClientQueryTest, GetRecReadsOneRowOfTheStatementByItsAnnotatedKey)
{
    AnnotatedQuery q;
    IPtr<IDump> row;
    ASSERT_TRUE(q.GetRec(6, row, false));
    EXPECT_EQ(row->get_ByName(QStringLiteral("NAME")).ToString(), QStringLiteral("Товар 6"));
    EXPECT_FALSE(q.GetRec(2, row, false));  // group 2: not a row of this statement
    EXPECT_EQ(messageOf([&] { q.GetRec(2, row, true); }),
              QStringLiteral("Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и "
                             "повторите операцию."));
    // A key value goes in as a literal of its own: it cannot change the condition.
    q.Close();
    q.KeyFields = QStringLiteral("NAME");
    q.Open();
    EXPECT_FALSE(q.GetRec(QStringLiteral("x' or '1'='1"), row, false));
    EXPECT_TRUE(q.GetRec(QStringLiteral("Товар 11"), row, false));
    EXPECT_EQ(row->get_ByName(QStringLiteral("ID")).ToInt(), 11);

    q.KeyFields = QStringLiteral("GROUP_ID");  // no annotated column: a fault of the program
    EXPECT_TRUE(messageOf([&] { q.GetRec(1, row, false); }).contains(u"GROUP_ID"));
}

TEST_F(ClientQueryTest, RefreshRecRereadsTheCurrentRowOrDropsItWhenItWasDeleted)
{
    AnnotatedQuery q;
    q.Next();  // ID 6
    db->ExecSQL(QStringLiteral("update CQ_GOODS set NAME = 'renamed', PRICE = 1 where ID = 6"), nullptr);
    q.RefreshRec();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("renamed"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1.0);
    EXPECT_EQ(q.State(), dsBrowse);

    const int count = q.RecordCount();
    db->ExecSQL(QStringLiteral("delete from CQ_GOODS where ID = 6"), nullptr);
    q.RefreshRec();
    EXPECT_EQ(q.RecordCount(), count - 1);
    EXPECT_FALSE(q.Locate(QStringLiteral("ID"), 6, 0));

    q.AppendRec(46);
    EXPECT_EQ(q.RecordCount(), count);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Товар 46"));
    EXPECT_TRUE(messageOf([&] { q.AppendRec(6); }).contains(u"другим пользователем"));
    EXPECT_EQ(q.RecordCount(), count);
    EXPECT_EQ(q.State(), dsBrowse);
}

}  // namespace

#include "ClientQueryTest.moc"
