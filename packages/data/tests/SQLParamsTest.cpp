#include "SQLParams.h"

#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "MemData.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>

namespace {

// The nodes of a list from the head, as "KIND:NAME=VALUE" texts.
QStringList describe(const TSQLParam* list)
{
    static const char* kinds[] = {"in", "out", "key", "where"};
    QStringList out;
    for (const TSQLParam* node = list; node; node = node->Next.get())
        out << QString::fromLatin1(kinds[node->Kind]) + u':' + node->Name + u'=' + VarToStr(node->Value);
    return out;
}

const TSQLParam* tailOf(const TSQLParamList& list)
{
    const TSQLParam* node = list.get();
    while (node && node->Next)
        node = node->Next.get();
    return node;
}

}  // namespace

TEST(SQLParamList, PutBuildsTheChainWithTheLastPutAtTheHead)
{
    TSQLParamList list = PutParam("NAME", "Хлеб", PutParam("PRICE", 25.5, ftFloat, PutAsKey("ID", 5, PutAsOut("RES", ftInteger))));
    EXPECT_EQ(describe(list.get()), QStringList({"in:NAME=Хлеб", "in:PRICE=25,5", "key:ID=5", "out:RES="}));
    EXPECT_EQ(list->DataType, ftUnknown);
    EXPECT_EQ(list->Next->DataType, ftFloat);
    EXPECT_TRUE(tailOf(list)->Value.IsEmpty());
    EXPECT_EQ(tailOf(list)->DataType, ftInteger);
    EXPECT_EQ(list.Count(), 4);

    // WHERE nodes carry their text as value under names of their own.
    TSQLParamList where = PutWhere("A > 1", PutWhere("B < 2"));
    EXPECT_EQ(where->Kind, xptWhere);
    EXPECT_EQ(where->Value.ToString(), "A > 1");
    EXPECT_TRUE(where->Name.startsWith(u'W'));
    EXPECT_EQ(where->Name.size(), 9);
    EXPECT_NE(where->Name, where->Next->Name);
}

TEST(SQLParamList, FreesLongChainsAndMovesOwnership)
{
    TSQLParamList list;
    for (int i = 0; i < 200000; ++i)  // freed node by node, not by recursion
        list = PutParam("N", i, std::move(list));
    EXPECT_EQ(list.Count(), 200000);
    TSQLParamList taken = std::move(list);
    EXPECT_FALSE(list);
    EXPECT_EQ(taken.Count(), 200000);
    TfxSQLParamPr::FreeParams(std::move(taken));
    EXPECT_FALSE(taken);
}

TEST(SQLParamList, AddAppendsAtTheTailInOrder)
{
    TSQLParamList list;
    AddParam(list, "A", 1);
    AddParam(list, "B", 2, ftSmallint, true);
    AddParam(list, PutParam("C", 3, PutParam("D", 4)));
    AddParam(list, TSQLParamList());
    AddParams(list, Dump_ByValues("E;F", Variant{5, 6}).get(), true);
    EXPECT_EQ(describe(list.get()), QStringList({"in:A=1", "key:B=2", "in:C=3", "in:D=4", "key:E=5", "key:F=6"}));
    EXPECT_EQ(list->Next->DataType, ftSmallint);
}

TEST(SQLParamList, AddParamsDSTakesFieldValuesAndTypes)
{
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.FieldDefs().Add("D", ftDate);
    t.CreateDataSet();
    t.AppendRecord({7, "Сыр", Null});

    TSQLParamList list;
    AddParamsDS(list, &t, "name; id", true);
    EXPECT_EQ(describe(list.get()), QStringList({"key:NAME=Сыр", "key:ID=7"}));
    EXPECT_EQ(list->DataType, ftString);
    EXPECT_EQ(list->Next->DataType, ftInteger);

    TSQLParamList all;
    AddParamsDS(all, &t, " ");
    EXPECT_EQ(describe(all.get()), QStringList({"in:ID=7", "in:NAME=Сыр", "in:D="}));
    EXPECT_TRUE(all->Next->Next->Value.IsNull());

    // A missing field names itself and leaves the list as it was.
    EXPECT_EQ(messageOf([&] { AddParamsDS(list, &t, "ID;PRICE"); }), "Нет поля с именем \"PRICE\"");
    EXPECT_EQ(list.Count(), 2);

    TSQLParamList byField = PutParam(t.FieldByName("NAME"));
    EXPECT_EQ(describe(byField.get()), QStringList({"in:NAME=Сыр"}));
    EXPECT_EQ(byField->DataType, ftString);
}

TEST(SQLParamList, DumpTakesTheValueOfTheNodePutFirst)
{
    // AssignTo goes from the head, so the node nearer the tail (put first) wins.
    IPtr<IDump> dump = TfxSQLParamPr::GetDump(PutParam("A", "second", PutParam("a", "first", PutAsKey("ID", 1))));
    EXPECT_EQ(Dump_AsString(dump.get(), ";"), "A=first;ID=1");
}

TEST(SQLParamList, AssignParamsMapsKinds)
{
    EXPECT_EQ(XParamTypeToParamType(xptInput), ptInput);
    EXPECT_EQ(XParamTypeToParamType(xptOutput), ptOutput);
    EXPECT_EQ(XParamTypeToParamType(xptKey), ptInput);
    EXPECT_EQ(XParamTypeToParamType(xptWhere), ptUnknown);

    TParams params;
    params.CreateParam(ftString, "name", ptInput);
    params.CreateParam(ftUnknown, "NAME", ptInput);
    TSQLParamList list =
        PutParam("Name", "Сыр", PutParam("QTY", 2.5, ftFloat, PutAsKey("ID", 4, PutAsOut("RES", ftInteger, PutWhere("X = 1")))));
    AssignParams(params, list.get(), false);
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Value().ToString(), "Сыр");
    EXPECT_EQ(params[1].Value().ToString(), "Сыр");
    EXPECT_EQ(params[0].DataType, ftString);  // unknown node type keeps the parameter's

    AssignParams(params, list.get(), true);
    ASSERT_EQ(params.Count(), 5);  // QTY, ID, RES added; the WHERE node never
    EXPECT_EQ(params[2].Name, "QTY");
    EXPECT_EQ(params[2].DataType, ftFloat);
    EXPECT_EQ(params[2].ParamType, ptInput);
    EXPECT_EQ(params[3].ParamType, ptInput);
    EXPECT_EQ(params[4].ParamType, ptOutput);
    EXPECT_EQ(params[4].DataType, ftInteger);
    EXPECT_EQ(list.Count(), 5);  // not consumed

    IPtr<IDump> values = GetDumpIntf();
    AssignDumpParams(values.get(), params);
    EXPECT_EQ(values->get_ByName("QTY").ToDouble(), 2.5);
    IPtr<IDump> texts = GetDumpIntf();
    Params2Dump(texts.get(), params);
    EXPECT_EQ(texts->get_ByName("QTY").ToString(), "2,5");
    TParam* found = nullptr;
    EXPECT_TRUE(Param_ByName(params, "qty", found));
    EXPECT_EQ(found, &params[2]);
    EXPECT_FALSE(Param_ByName(params, "NONE", found));

    TParams fromDump;
    AssignParams(fromDump, Dump_ByValues("A;B", Variant{1, "x"}).get(), true);
    EXPECT_EQ(fromDump.Count(), 2);
}

TEST(SQLParamList, UpdateKindNames)
{
    EXPECT_EQ(SUpdateKind[ukModify], "MODIFY");
    EXPECT_EQ(SUpdateKind[ukInsert], "INSERT");
    EXPECT_EQ(SUpdateKind[ukDelete], "DELETE");
    EXPECT_EQ(SUpdateClause[ukModify], "UPDATE");
    EXPECT_EQ(SUpdateClause[ukInsert], "INSERT");
    EXPECT_EQ(SUpdateClause[ukDelete], "DELETE");
}

TEST(VarToSQLValue, WritesLiteralsIndependentlyOfRegionalSettings)
{
    ASSERT_EQ(FormatSettings.DecimalSeparator, u',');
    struct Case {
        Variant value;
        QString literal;
    };
    const std::vector<Case> cases = {
        {Null, "NULL"},
        {Variant::OfType(varSmallint, -12), "-12"},
        {123456, "123456"},
        {Variant::OfType(varShortInt, -5), "-5"},
        {Variant::OfType(varByte, 200), "200"},
        {Variant::OfType(varWord, 65000), "65000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {2.5, "2.5"},
        {-1e20, "-1e+20"},
        {2.5f, "2.5"},
        {Currency::FromDouble(12.34), "12.34"},
        {EncodeDate(2026, 3, 7) + EncodeTime(13, 5, 0, 0).Value, "'03/07/2026'"},
        {true, "1"},
        {false, "0"},
        {"O'Brien", "'O''Brien'"},
        {"x'; drop table t; --", "'x''; drop table t; --'"},
        {"Сыр", "'Сыр'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarToSQLValue(c.value), c.literal) << c.value.TypeName().toStdString();
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');

    for (const Variant& v : {Variant(), Variant(qint64(1) << 40), Variant(7u), Variant{1, 2}, Variant(std::nan(""))}) {
        QString text = "untouched";
        EXPECT_FALSE(VarToSQLValue(v, text)) << v.TypeName().toStdString();
    }
    EXPECT_EQ(messageOf([] { VarToSQLValue(Variant()); }), "Ошибка преобразования Variant в SQL значение для типа (0)");
    EXPECT_EQ(messageOf([] { VarToSQLValue(Variant(qint64(1) << 40)); }),
              "Ошибка преобразования Variant в SQL значение для типа (20)");
    EXPECT_THROW(VarToSQLValue(Variant()), EVariantError);
}

TEST(VarToSQLValue, DateTextsAndConditions)
{
    const TDateTime moment = EncodeDate(1999, 12, 31) + EncodeTime(7, 8, 9, 500).Value;
    EXPECT_EQ(DateToSQLDate(moment, false), "12/31/1999");
    EXPECT_EQ(DateToSQLDate(EncodeDate(987, 2, 3), true), "'02/03/0987'");
    EXPECT_EQ(DateTimeToSQLDate(moment, false), "12/31/1999 07:08:09");
    EXPECT_EQ(DateTimeToSQLDate(EncodeDate(2026, 1, 2) + EncodeTime(23, 0, 0, 0).Value, true), "'01/02/2026 23:00:00'");

    TSQLParamList cond = PutCond("NAME", "=", "it's", PutCond("PRICE", ">", 1.5));
    EXPECT_EQ(describe(cond.get()), QStringList({"where:" + cond->Name + "=NAME = 'it''s'",
                                                  "where:" + cond->Next->Name + "=PRICE > 1.5"}));
    // A value without a literal raises and leaves the list given as next untouched by the caller.
    EXPECT_THROW(PutCond("X", "=", Variant(), PutParam("A", 1)), EVariantError);
}

TEST(FmtSQL, DoublesQuotesOfTextArgumentsAndUsesThePoint)
{
    const QString name = "O'Brien";
    EXPECT_EQ(FmtSQL("select * from T where NAME = '%s' and PRICE > %.2f and N = %d", {name, 2.5, 3}),
              "select * from T where NAME = 'O''Brien' and PRICE > 2.50 and N = 3");
    EXPECT_EQ(name, "O'Brien");
    EXPECT_EQ(FmtSQL("'%s'", {Variant("a'b")}), "'a''b'");
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    EXPECT_THROW(FmtSQL("%d", {"text"}), EConvertError);
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
}

// Formatting SQL text leaves the regional settings alone, so reports formatting on other threads are not disturbed.
TEST(FmtSQL, RunsBesideFormattingOnOtherThreads)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    QThread* reporter = QThread::create([&] {
        while (!stop)
            if (FloatToStr(1.5) != "1,5")
                ++wrong;
    });
    reporter->start();
    for (int i = 0; i < 20000; ++i) {
        if (VarToSQLValue(1.5) != "1.5" || FmtSQL("%.1f", {1.5}) != "1.5")
            ++wrong;
    }
    stop = true;
    reporter->wait();
    delete reporter;
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Run routines against the embedded test database

namespace {

// The number of references to an object: a list that was not freed keeps one.
int refsOf(IUnknown* object)
{
    object->_AddRef();
    return int(object->_Release());
}

// Texts that would end a literal, start a comment or a second statement if they were pasted into SQL.
const QStringList hostileTexts = {
    "O'Brien",
    "x' OR '1'='1",
    "'; delete from SP_GOODS; --",
    "a -- b",
    "/* open comment",
    "*/ closed'",
    "; drop table SP_GOODS",
    "Сыр «Российский» ' -- ; /*",
    "\\' or 1=1 --",
};

class SQLParamsDB : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = ConnectTestDatabase(QStringLiteral("SQLParams"), TestDatabasePath());
        db->ExecSQL("recreate table SP_GOODS (ID integer not null primary key, NAME varchar(100), PRICE numeric(15,2), "
                    "CREATED date, PARENT_ID integer)",
                    nullptr);
        db->ExecSQL("recreate table SP_EMPTY (ID integer, GRP integer)", nullptr);
        db->ExecSQL("create or alter procedure SP_ADD (A integer, B integer) returns (S integer, P integer) as "
                    "begin S = A + B; P = A * B; end",
                    nullptr);
    }
    static void TearDownTestSuite() { db = nullptr; }

    void SetUp() override
    {
        ASSERT_FALSE(db->InTransaction());
        db->ExecSQL("delete from SP_GOODS", nullptr);
        for (int i = 1; i <= 3; ++i)
            db->ExecSQL("insert into SP_GOODS (ID, NAME, PRICE, PARENT_ID) values (:ID, :NAME, :PRICE, :P)",
                        Dump_ByValues("ID;NAME;PRICE;P", Variant{i, "Товар " + QString::number(i), i * 10.5,
                                                                  i == 1 ? Variant(Null) : Variant(1)})
                            .get());
    }
    void TearDown() override
    {
        if (db->InTransaction())
            db->Rollback(1);
    }

    static int count(const QString& where = "1 = 1")
    {
        return RunSQL(db.get(), "select count(*) from SP_GOODS where " + where).ToInt();
    }
    static QString nameOf(int id)
    {
        return VarToStr(RunSelectSQL(db.get(), "SP_GOODS", "NAME", PutAsKey("ID", id)));
    }

    static inline IPtr<IDataBase> db;
};

}  // namespace

TEST_F(SQLParamsDB, RunSQLRunsAScriptInOneTransaction)
{
    RunSQL(db.get(), "update SP_GOODS set NAME = 'a;b' where ID = :ID;\r\n"
                     "-- a note; with a separator\r\n"
                     "update SP_GOODS set PRICE = PRICE + 1 where ID = :ID; ;",
           PutParam("ID", 2));
    EXPECT_FALSE(db->InTransaction());  // started and committed by the call
    EXPECT_EQ(nameOf(2), "a;b");
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "PRICE", PutAsKey("ID", 2)).ToDouble(), 22);

    // The second statement fails: the first is rolled back with it and the server's error comes through.
    EXPECT_THROW(RunSQL(db.get(), "update SP_GOODS set NAME = 'changed' where ID = 1; update SP_GOODS set ID = 2 "
                                  "where ID = 3"),
                 Exception);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(nameOf(1), "Товар 1");

    // A procedural block keeps its own separators.
    RunSQL(db.get(), "execute block as declare x integer; begin x = 5; update SP_GOODS set PARENT_ID = :x where ID = 3; "
                     "end; update SP_GOODS set PARENT_ID = PARENT_ID + 1 where ID = 3");
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "PARENT_ID", PutAsKey("ID", 3)).ToInt(), 6);

    // Another separator; ';' is then part of the text.
    RunSQL(db.get(), "update SP_GOODS set NAME = 'x;y' where ID = 1 ^ delete from SP_GOODS where ID = 3", nullptr, u'^');
    EXPECT_EQ(nameOf(1), "x;y");
    EXPECT_EQ(count(), 2);
}

TEST_F(SQLParamsDB, RunSQLTakesCommitPointsAndFrontEndCommandsOfAScript)
{
    // Tables made and filled by one script: the commit point makes them usable for the statements after it.
    RunSQL(db.get(), "set autoddl on;\n"
                     "create table SP_SCRIPT (ID integer not null primary key, NAME varchar(10));\n"
                     "set term ^ ;\n"
                     "create procedure SP_SCRIPT_SEVEN returns (X integer) as begin X = 7; suspend; end^\n"
                     "set term ; ^\n"
                     "commit;\n"
                     "insert into SP_SCRIPT values (1, 'a');\n"
                     "insert into SP_SCRIPT select X, 'b' from SP_SCRIPT_SEVEN;");
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(RunSQL(db.get(), "select count(*), sum(ID) from SP_SCRIPT"), VarArrayOf({2, 8}));

    // A failure after the commit point takes back the work after it only.
    EXPECT_THROW(RunSQL(db.get(), "create table SP_SCRIPT2 (ID integer not null primary key);\n"
                                  "commit work;\n"
                                  "insert into SP_SCRIPT2 values (1);\n"
                                  "insert into SP_SCRIPT2 values (1)"),
                 Exception);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(RunSQL(db.get(), "select count(*) from SP_SCRIPT2").ToInt(), 0);

    // Refused whole, before anything runs.
    struct Case {
        QString sql;
        bool inTransaction;
        QString message;
    };
    const std::vector<Case> cases = {
        {"delete from SP_GOODS;\nrollback;", false,
         "Ошибка в тексте SQL: оператор ROLLBACK в сценарии не выполняется: сценарий идет в одной транзакции "
         "(строка 2, позиция 1)"},
        {"set transaction read committed; delete from SP_GOODS", false,
         "Ошибка в тексте SQL: оператор SET в сценарии не выполняется: сценарий идет в одной транзакции "
         "(строка 1, позиция 1)"},
        {"delete from SP_GOODS where ID = 1;\ncommit;\ndelete from SP_GOODS", true,
         "Ошибка в тексте SQL: оператор COMMIT в сценарии внутри начатой транзакции (строка 2, позиция 1)"},
    };
    for (const Case& c : cases) {
        if (c.inTransaction)
            db->StartTransaction(1);
        EXPECT_EQ(messageOf([&] { RunSQL(db.get(), c.sql); }), c.message);
        EXPECT_EQ(db->InTransaction(), c.inTransaction);
        if (c.inTransaction)
            db->Rollback(1);
        EXPECT_EQ(count(), 3) << c.sql.toStdString();
    }
}

TEST_F(SQLParamsDB, RunSQLJoinsAnActiveTransaction)
{
    db->StartTransaction(1);
    RunSQL(db.get(), "delete from SP_GOODS where ID = :ID", PutParam("ID", 1));
    EXPECT_TRUE(db->InTransaction());  // neither committed nor ended by the call
    EXPECT_THROW(RunSQL(db.get(), "delete from NO_SUCH_TABLE"), Exception);
    EXPECT_TRUE(db->InTransaction());  // the owner decides
    db->Rollback(1);
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLParamsDB, RunSQLReadsTheFirstRowOfASelect)
{
    EXPECT_EQ(RunSQL(db.get(), "  \r\n select NAME from SP_GOODS where ID = :ID", PutParam("ID", 2)).ToString(),
              "Товар 2");
    EXPECT_FALSE(db->InTransaction());
    const Variant row = RunSQL(db.get(), "Select ID, NAME from SP_GOODS order by ID desc");
    ASSERT_TRUE(row.IsArray());
    EXPECT_EQ(row[0].ToInt(), 3);
    EXPECT_EQ(row[1].ToString(), "Товар 3");
    EXPECT_TRUE(RunSQL(db.get(), "select ID from SP_GOODS where ID = 99").IsEmpty());
}

TEST_F(SQLParamsDB, FaultyTextRaisesWithItsPlaceAndNothingRuns)
{
    struct Case {
        QString sql;
        QString message;
    };
    const std::vector<Case> cases = {
        {"delete from SP_GOODS where ID = 1;\nupdate SP_GOODS set NAME = 'x where ID = 2",
         "Ошибка в тексте SQL: незакрытая кавычка (строка 2, позиция 28)"},
        {"delete from SP_GOODS where ID = 1;\nupdate SP_GOODS set PRICE = (PRICE + 1 where ID = 2",
         "Ошибка в тексте SQL: незакрытая скобка (строка 2, позиция 29)"},
        {"delete from SP_GOODS where ID = 1; /* note",
         "Ошибка в тексте SQL: незакрытый комментарий (строка 1, позиция 36)"},
        {"delete from SP_GOODS where ID = :ID;\r\ndelete from SP_GOODS where NAME = :NAM",
         "Ошибка в тексте SQL: параметр \"NAM\" не задан (строка 2, позиция 35)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf([&] { RunSQL(db.get(), c.sql, PutParam("ID", 1)); }), c.message);
        EXPECT_EQ(count(), 3) << c.sql.toStdString();
    }
    // Without any values a parameter is missing just the same; the variables of a block are its own.
    EXPECT_EQ(messageOf([] { RunSQL(db.get(), "delete from SP_GOODS where ID = :ID"); }),
              "Ошибка в тексте SQL: параметр \"ID\" не задан (строка 1, позиция 33)");
    EXPECT_EQ(messageOf([] { RunSelectSQL(db.get(), "SP_GOODS", "NAME", PutWhere("ID = :ID")); }),
              "Ошибка в тексте SQL: параметр \"ID\" не задан (строка 3, позиция 7)");
    EXPECT_EQ(messageOf([] { CreateQuery(db.get(), "select * from SP_GOODS where ID = :X", PutParam("Y", 1)); }),
              "Ошибка в тексте SQL: параметр \"X\" не задан (строка 1, позиция 35)");
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLParamsDB, HostileValuesStayValues)
{
    int id = 10;
    for (const QString& text : hostileTexts) {
        ++id;
        SCOPED_TRACE(text.toStdString());
        // Bound parameters.
        EXPECT_TRUE(RunUpdateSQL(db.get(), ukInsert, "SP_GOODS", PutParam("NAME", text, PutAsKey("ID", id))));
        EXPECT_EQ(nameOf(id), text);
        IPtr<IDump> row;
        ASSERT_TRUE(RunSelectSQL(db.get(), "select ID from SP_GOODS where NAME = :NAME", PutParam("NAME", text), row));
        EXPECT_EQ(row->get_ByName("ID").ToInt(), id);

        // Literals written into the text: the condition finds exactly the one row and nothing else happens.
        EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "ID", PutCond("NAME", "=", text)).ToInt(), id);
        EXPECT_EQ(RunSQL(db.get(), "select count(*) from SP_GOODS where NAME = " + VarToSQLValue(text)).ToInt(), 1);
        EXPECT_EQ(RunSQLFmt(db.get(), "select count(*) from SP_GOODS where NAME = '%s' and ID > %d", {text, 0}).ToInt(),
                  1);
        RunSQLFmt(db.get(), "update SP_GOODS set PRICE = %.2f where NAME = '%s'", {1.25, text});
        EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "PRICE", PutAsKey("ID", id)).ToDouble(), 1.25);
        TParams params;
        params.CreateParam(ftString, "N", ptInput).SetValue(text);
        EXPECT_EQ(RunSQL(db.get(), ReplaceSQLParams("select count(*) from SP_GOODS where NAME = :N", params)).ToInt(), 1);
    }
    EXPECT_EQ(count(), 3 + int(hostileTexts.size()));
    EXPECT_EQ(count("ID <= 3 and NAME starting with 'Товар'"), 3);
}

TEST_F(SQLParamsDB, SelectOnATableBuildsItsConditions)
{
    // A Null value selects IS NULL and is not passed as a parameter.
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "ID", PutAsKey("PARENT_ID", Null)).ToInt(), 1);
    IPtr<IDump> row;
    EXPECT_TRUE(RunSelectSQL(db.get(), "SP_GOODS", "ID;NAME", PutAsKey("PARENT_ID", 1, PutAsKey("ID", 3)), row));
    EXPECT_EQ(Dump_AsString(row.get(), ";"), "ID=3;NAME=Товар 3");
    // Only WHERE nodes: WHERE and the conditions joined by AND.
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "ID", PutWhere("ID > 1", PutCond("PRICE", "<", 30))).ToInt(), 2);
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "ID", PutCond("NAME", "=", "Товар 3", PutAsKey("PARENT_ID", 1)))
                  .ToInt(),
              3);
    EXPECT_FALSE(RunSelectSQL(db.get(), "SP_GOODS", "ID", PutAsKey("ID", 99), row));
    EXPECT_TRUE(row->IsEmpty());
    EXPECT_EQ(messageOf([&] { RunSelectSQL(db.get(), "SP_GOODS", "ID", PutAsKey("ID", 99), row, true); }),
              "Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и повторите операцию.");
    EXPECT_EQ(messageOf([&] { RunSelectSQL(db.get(), "select * from SP_GOODS", PutWhere("ID = 1"), row); }),
              "RunSelectSQL: param type \"WHERE\" is not allowed");

    IPtr<IDump> rec = GetRecByIden(db.get(), "SP_GOODS", "NAME;PRICE", 2);
    EXPECT_EQ(Dump_AsString(rec.get(), ";"), "NAME=Товар 2;PRICE=21");
    EXPECT_EQ(GetRecByIden("sqlparams", "SP_GOODS", "ID", 1, false, "PARENT_ID")->get_ByName("ID").ToInt(), 2);
    EXPECT_THROW(GetRecByIden(db.get(), "SP_GOODS", "ID", 42, true), Exception);
}

TEST_F(SQLParamsDB, UpdateFromAListChoosesFieldsByKind)
{
    const TDateTime today = EncodeDate(2026, 12, 17);
    // Modify: NAME is written, CREATED/I is not, ID is the key.
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukModify, "SP_GOODS",
                             PutParam("NAME", "Новое", PutParam("CREATED/I", today, PutAsKey("ID", 2)))));
    IPtr<IDump> row = GetRecByIden(db.get(), "SP_GOODS", "NAME;CREATED", 2);
    EXPECT_EQ(row->get_ByName("NAME").ToString(), "Новое");
    EXPECT_TRUE(row->get_ByName("CREATED").IsNull());
    // Insert: every node is a field, the key too.
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukInsert, "SP_GOODS",
                             PutParam("NAME", "Вставка", PutParam("CREATED/I", today, PutAsKey("ID", 7)))));
    row = GetRecByIden(db.get(), "SP_GOODS", "NAME;CREATED", 7);
    EXPECT_EQ(row->get_ByName("NAME").ToString(), "Вставка");
    EXPECT_EQ(row->get_ByName("CREATED").ToDateTime().Value, today.Value);
    // Delete by ID; the X/U node is left out.
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukDelete, "SP_GOODS", PutParam("X/U", 1, PutAsKey("ID", 7))));
    EXPECT_EQ(count("ID = 7"), 0);
    EXPECT_EQ(count(), 3);
}

TEST_F(SQLParamsDB, UpdateFromDumps)
{
    int rows = -1;
    IPtr<IDump> values = Dump_ByValues("NAME;PRICE;PARENT_ID", Variant{"Общее", 5, 1});
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukModify, "SP_GOODS", "PARENT_ID", "NAME", values.get(), rows));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(count("NAME = 'Общее'"), 2);
    EXPECT_EQ(count("PRICE = 5"), 0);  // not among the fields
    // A blank field list takes every name but the old values.
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukModify, "SP_GOODS", "ID", Dump_ByValues("ID;PRICE;old_NAME", Variant{3, 7, "x"}).get()));
    EXPECT_EQ(RunSelectSQL(db.get(), "SP_GOODS", "PRICE", PutAsKey("ID", 3)).ToInt(), 7);
    // Old values: the key condition uses the old key.
    EXPECT_TRUE(RunUpdateSQL(db.get(), ukModify, "SP_GOODS", "ID", "ID;NAME", Dump_ByValues("ID;NAME", Variant{30, "Третий"}).get(),
                             Dump_ByValues("ID;NAME", Variant{3, Variant()}).get()));
    EXPECT_EQ(nameOf(30), "Третий");
    EXPECT_EQ(count("ID = 3"), 0);
    // Nothing to write: no statement.
    EXPECT_FALSE(RunUpdateSQL(db.get(), ukModify, "SP_GOODS", "ID", "NAME", Dump_ByValues("ID;NAME", Variant{30, "a"}).get(),
                              Dump_ByValues("ID;NAME", Variant{30, "a"}).get()));
    DeleteByIden(db.get(), "SP_GOODS", 30);
    EXPECT_EQ(count(), 2);
}

TEST_F(SQLParamsDB, ProceduresReturnTheirOutputs)
{
    IPtr<IDump> outputs;
    EXPECT_TRUE(RunSQLProc(db.get(), "SP_ADD", PutParam("A", 3, PutParam("B", 4, PutAsOut("S", ftInteger, PutAsOut("P", ftInteger)))),
                           outputs));
    EXPECT_EQ(Dump_AsString(outputs.get(), ";"), "S=7;P=12");
    EXPECT_FALSE(db->InTransaction());
    const Variant both = RunSQLProc(db.get(), "SP_ADD", PutParam("A", 2, PutParam("B", 5, PutAsOut("S", ftInteger, PutAsOut("P", ftInteger)))));
    EXPECT_EQ(both[0].ToInt(), 7);
    EXPECT_EQ(both[1].ToInt(), 10);
    EXPECT_EQ(RunSQLProc("SQLPARAMS", "SP_ADD", PutParam("A", 2, PutAsKey("B", 2, PutAsOut("P", ftInteger))), true).ToInt(), 4);
    EXPECT_THROW(RunSQLProc(db.get(), "NO_SUCH_PROC", PutParam("A", 1)), Exception);
    EXPECT_FALSE(db->InTransaction());
}

TEST_F(SQLParamsDB, QueriesAndNumbers)
{
    IPtr<IQuery> query = CreateQuery(db.get(), "select ID from SP_GOODS where ID >= :ID order by ID", PutParam("ID", 2));
    QList<int> ids;
    for (; !query->Eof(); query->Next())
        ids << query->get_FieldValue(0).ToInt();
    EXPECT_EQ(ids, QList<int>({2, 3}));

    EXPECT_EQ(GenMax_ID(db.get(), "SP_EMPTY", "ID", 100), 100);
    EXPECT_EQ(GenMax_ID(db.get(), "SP_GOODS", "ID", 1), 4);
    EXPECT_EQ(GenMax_ID(db.get(), "SP_GOODS", "ID", 50), 50);
    EXPECT_EQ(GenMax_NN(db.get(), "SP_GOODS", "ID", Dump_ByValues("PARENT_ID", Variant{1}).get(), 1), 4);
    EXPECT_EQ(GenMax_NN(db.get(), "SP_GOODS", "ID", Dump_ByValues("PARENT_ID", Variant{9}).get(), 1), 1);

    const double now = DBNow(db.get()).Value;
    EXPECT_NEAR(now, Now().Value, 1.0);
}

TEST_F(SQLParamsDB, ListsAreFreedOnEveryPath)
{
    IPtr<IDump> probe = GetDumpIntf();
    const int before = refsOf(probe.get());
    IPtr<IDump> row;
    EXPECT_THROW(RunSelectSQL(db.get(), "select * from SP_GOODS", PutParam("P", probe.get(), PutWhere("1 = 1")), row),
                 Exception);
    EXPECT_THROW(RunSQL(db.get(), "update NO_SUCH_TABLE set A = 1", PutParam("P", probe.get())), Exception);
    EXPECT_THROW(RunSQL(db.get(), "update SP_GOODS set NAME = 'x", PutParam("P", probe.get())), Exception);
    EXPECT_THROW(RunSelectSQL(db.get(), "NO_SUCH_TABLE", "ID", PutParam("P/D", probe.get(), PutAsKey("ID", 1))),
                 Exception);
    EXPECT_THROW(RunUpdateSQL(db.get(), ukModify, "NO_SUCH_TABLE", PutParam("P/D", probe.get(), PutParam("A", 1, PutAsKey("ID", 1)))),
                 Exception);
    EXPECT_THROW(RunSQLProc(db.get(), "NO_SUCH_PROC", PutAsOut("O", ftInteger, PutParam("P", probe.get()))), Exception);
    EXPECT_THROW(CreateQuery(db.get(), "select * from NO_SUCH_TABLE", PutParam("P", probe.get())), Exception);
    EXPECT_EQ(refsOf(probe.get()), before);
}

TEST(SQLParamTexts, NamesMacrosAndTypes)
{
    IPtr<IDump> names;
    GetSQLParams("select * from T where A = :A and B = :\"b c\" and C = ':X' and D = :A", names);
    EXPECT_EQ(Dump_AsString(names.get(), ";"), "A=;b c=");
    GetSQLParams("select %FIELDS from T where 1 = 1 %WHERE", names, u'%');
    EXPECT_EQ(names->get_Count(), 2);

    TParams params;
    params.CreateParam(ftInteger, "A", ptInput).SetValue(5);
    ParseSQLParams("select * from T where A = :a and B = :B and D = :D", params, u':', ftString);
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params[1].Name, "B");
    EXPECT_EQ(params[1].DataType, ftString);
    params[1].SetValue(2.5);
    params[2].SetValue("it's");
    EXPECT_EQ(ReplaceSQLParams("where A = :A and B = :B and D = :D and E = :E", params),
              "where A = 5 and B = 2.5 and D = 'it''s' and E = :E");
    EXPECT_THROW(ReplaceSQLParams("E = :E", params, u':', true), Exception);

    TParams macros;
    macros.CreateParam(ftString, "WHERE", ptInput);
    EXPECT_FALSE(Data_PutMacro(macros, "NONE", "x"));
    EXPECT_TRUE(Data_PutMacro(macros, "where", "A > 1", true));
    EXPECT_EQ(ReplaceSQLMacros("select * from T where 1 = 1%WHERE", macros), "select * from T where 1 = 1 AND A > 1");
    EXPECT_FALSE(Data_PutMacro(macros, "WHERE", "", true));
    QStringList lines = {"select * from T", "where 1 = 1%WHERE"};
    ReplaceSQLMacros(lines, macros);
    EXPECT_EQ(lines, QStringList({"select * from T", "where 1 = 1"}));
    EXPECT_EQ(ReplaceSQLMacros("select %F from T", PutParam("F", "ID, NAME")), "select ID, NAME from T");
    struct TQueryWithMacros {
        TParams macros;
        TParams& Macros() { return macros; }
    } query;
    query.macros.CreateParam(ftString, "W", ptInput);
    EXPECT_TRUE(Data_PutMacro(&query, "W", "B = 2"));
    EXPECT_EQ(query.macros[0].AsString(), "B = 2");

    EXPECT_EQ(StrToFieldType("Integer"), ftInteger);
    EXPECT_EQ(StrToFieldType("string"), ftString);
    EXPECT_EQ(StrToFieldType("Nonsense"), ftUnknown);
    EXPECT_EQ(GenSelectSQL("T", "A;B", "ID"), "select\r  A,\r  B\rfrom\r  T\rwhere\r  ID = :\"ID\"");
    EXPECT_NO_THROW(CheckRecNotEmpty(Null));
    EXPECT_THROW(CheckRecNotEmpty(Variant()), Exception);
}
