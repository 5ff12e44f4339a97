#include "SQLParams.h"

#include "MemData.h"
#include "SysClasses.h"
#include "SysDump.h"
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
