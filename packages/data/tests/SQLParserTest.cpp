#include "SQLParser.h"
#include "SysClasses.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, QString>> tokens(const QString& text, bool keepQuotes)
{
    std::vector<std::pair<int, QString>> out;
    TSQLCursor p = text.constData();
    QString token;
    for (int kind; (kind = TfxSQLPr::GetToken(p, token, keepQuotes)) != tkEnd;)
        out.emplace_back(kind, token);
    return out;
}

} // namespace

TEST(SQLParser, TokenizerKinds)
{
    using T = std::vector<std::pair<int, QString>>;
    struct Case { QString text; bool keep; T expected; };
    const std::vector<Case> cases = {
        {u"1.5"_qs, false, {{tkNumber, u"1.5"_qs}}},
        {u"a.b"_qs, false, {{tkWord, u"a"_qs}, {tkPunct, u"."_qs}, {tkWord, u"b"_qs}}},
        {u":name %MACRO"_qs, false, {{tkWord, u":name"_qs}, {tkWord, u"%MACRO"_qs}}},
        {u"--x"_qs, false, {{tkComment, u"x"_qs}}},
        {u"--x"_qs, true, {{tkComment, u"x"_qs}}},
        {u"/*x*/"_qs, false, {{tkComment, u"x"_qs}}},
        {u"/*x*/"_qs, true, {{tkComment, u"/*x*/"_qs}}},
        {u"//x\ny"_qs, false, {{tkComment, u"x"_qs}, {tkWord, u"y"_qs}}},
        {u"a<>=b"_qs, false, {{tkWord, u"a"_qs}, {tkCompare, u"<>="_qs}, {tkWord, u"b"_qs}}},
        {u"'it''s'"_qs, false, {{tkWord, u"it"_qs}, {tkWord, u"s"_qs}}},
        {u"'x y'"_qs, true, {{tkWord, u"'x y'"_qs}}},
        {u"abc\"d e\"f"_qs, false, {{tkWord, u"abc\"d e\""_qs}, {tkWord, u"f"_qs}}},
        {u"x1+y-z"_qs, false, {{tkWord, u"x1"_qs}, {tkOperator, u"+"_qs}, {tkWord, u"y"_qs}, {tkOperator, u"-"_qs},
                               {tkWord, u"z"_qs}}},
        {u"[@s l=\"]\"] q"_qs, false, {{tkBracket, u"[@s l=\"]\"]"_qs}, {tkWord, u"q"_qs}}},
        {u"ИМЯ=1"_qs, false, {{tkWord, u"ИМЯ"_qs}, {tkCompare, u"="_qs}, {tkNumber, u"1"_qs}}},
        // Unclosed quote, bracket and comment run to the end and never beyond it.
        {u"'abc"_qs, false, {{tkWord, u"abc"_qs}}},
        {u"[abc"_qs, false, {{tkBracket, u"[abc"_qs}}},
        {u"/*abc"_qs, true, {{tkComment, u"/*abc"_qs}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.text, c.keep), c.expected) << c.text.toStdString();
}

TEST(SQLParser, CommentsGroupsAndKeywords)
{
    QString text = u"  /* a */ -- b\n x"_qs;
    TSQLCursor p = text.constData();
    p = TfxSQLPr::SkipComments(p);
    EXPECT_EQ(*p, u'x');

    QString group;
    QString g = u"(a, (b)) rest"_qs;
    p = g.constData();
    ASSERT_TRUE(TfxSQLPr::ExtractParenthesisToken(p, group));
    EXPECT_EQ(group, u"a, (b)"_qs);
    EXPECT_EQ(QString(p).trimmed(), u"rest"_qs);
    QString noGroup = u"a (b)"_qs;
    p = noGroup.constData();
    EXPECT_FALSE(TfxSQLPr::ExtractParenthesisToken(p, group));
    EXPECT_EQ(p, noGroup.constData());

    QString block = u"case when x then 1 end y"_qs;
    p = block.constData();
    ASSERT_TRUE(TfxSQLPr::ExtractBlock(p, group));
    EXPECT_EQ(group.trimmed(), u"when x then 1"_qs);

    QString kw = u"order by a"_qs;
    p = kw.constData();
    int section = 0;
    EXPECT_TRUE(TfxSQLPr::IsKeyword(p, section));
    EXPECT_EQ(section, sqlOrderBy);
    QString notKw = u"order x"_qs;
    p = notKw.constData();
    EXPECT_FALSE(TfxSQLPr::IsKeyword(p, section));
    EXPECT_EQ(p, notKw.constData());
    EXPECT_EQ(TfxSQLPr::TokenStr(4), u"GROUP BY"_qs);
    EXPECT_EQ(TfxSQLPr::TokenStr(0), QString());
}

TEST(SQLParser, Sections)
{
    const QString sql = u"select a from t where x=1 order by a"_qs;
    EXPECT_EQ(TfxSQLPr::GetSection(sql, sqlWhere), u"x=1"_qs);
    EXPECT_EQ(TfxSQLPr::GetSection(sql, sqlOrderBy), u"a"_qs);
    EXPECT_EQ(TfxSQLPr::GetSection(u"select a from (select b from t where x=1) q"_qs, sqlWhere), QString());
    EXPECT_EQ(TfxSQLPr::GetSection(u"select 'from' from t"_qs, sqlFrom), u"t"_qs);
    EXPECT_FALSE(TfxSQLPr::SectionExists(sql, sqlHaving));

    EXPECT_EQ(TfxSQLPr::SetSection(sql, sqlWhere, u"  "_qs, false), u"select a from t order by a"_qs);
    EXPECT_EQ(TfxSQLPr::SetSection(sql, sqlWhere, u""_qs, true), sql);
    EXPECT_EQ(TfxSQLPr::SetSection(u"select a from t"_qs, sqlWhere, u"x=1"_qs, false),
              u"select a from t\rWHERE\rx=1\r"_qs);
    EXPECT_EQ(TfxSQLPr::SetSection(sql, sqlWhere, u"y=2"_qs, false), u"select a from t where\ry=2\rorder by a"_qs);
    EXPECT_EQ(TfxSQLPr::SetSection(sql, sqlWhere, u" and y=2 "_qs, true),
              u"select a from t where x=1  and y=2 order by a"_qs);
    EXPECT_EQ(TfxSQLPr::SetSection(u"from t"_qs, sqlSelect, u"a"_qs, false), u"\rSELECT\ra\rfrom t"_qs);
}

TEST(SQLParser, SelectList)
{
    const QString list = u"T.NAME as N [@string], (A+B) S, .CALC [@int], count(*) as C, "
                         u"case when a=1 then 2 end K, distinct_x from T"_qs;
    std::vector<TSQLFieldInfo> fields;
    TSQLCursor p = list.constData();
    for (TSQLFieldInfo info; TfxSQLPr::ExtractFieldInfo(p, info);)
        fields.push_back(info);
    ASSERT_EQ(fields.size(), 8u);
    auto check = [&](size_t i, const char* source, const char* alias, const char* name, const char* origin,
                     const char* extra) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i].Source, QString::fromUtf8(source));
        EXPECT_EQ(fields[i].TableAlias, QString::fromUtf8(alias));
        EXPECT_EQ(fields[i].Name, QString::fromUtf8(name));
        EXPECT_EQ(fields[i].Origin, QString::fromUtf8(origin));
        EXPECT_EQ(fields[i].Extra, QString::fromUtf8(extra));
    };
    check(0, "T.NAME as N", "T", "N", "NAME", "@string");
    check(1, "(A+B)", "", "", "", "");
    check(2, "S", "", "S", "S", "");
    check(3, ".CALC", "", "CALC", "", "@int");
    check(4, "count(*) as C", "", "C", "", "");
    check(5, "case when a=1 then 2 end", "", "", "", "");
    check(6, "K", "", "K", "K", "");
    check(7, "distinct_x", "", "distinct_x", "distinct_x", "");
    EXPECT_EQ(QString(p).trimmed(), u"from T"_qs);

    TSQLFieldInfo info;
    ASSERT_TRUE(TfxSQLPr::ExtractFieldInfo(u"'from' as F from T"_qs, info));
    EXPECT_EQ(info.Name, u"F"_qs);
    EXPECT_FALSE(TfxSQLPr::ExtractFieldInfo(u"from T"_qs, info));
    ASSERT_TRUE(TfxSQLPr::ExtractFieldInfo(u"distinct g.ID, x"_qs, info));
    EXPECT_EQ(info.Source, u"distinct g.ID"_qs);
    EXPECT_EQ(info.Origin, u"ID"_qs);
}

TEST(SQLParser, FromList)
{
    const QString from = u"PRICES, GOODS g left join UNITS u on u.ID = g.UNIT_ID join GET_REST(:D, 1) r on r.ID=g.ID"_qs;
    std::vector<TSQLTableInfo> tables;
    TSQLCursor p = from.constData();
    for (TSQLTableInfo info; TfxSQLPr::ExtractTableInfo(p, info);)
        tables.push_back(info);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].Name, u"PRICES"_qs);
    EXPECT_EQ(tables[0].Alias, QString());
    EXPECT_EQ(tables[1].Name, u"GOODS"_qs);
    EXPECT_EQ(tables[1].Alias, u"g"_qs);
    EXPECT_EQ(tables[1].JoinType, QString());
    EXPECT_EQ(tables[2].JoinType, u"left"_qs);
    EXPECT_EQ(tables[2].Name, u"UNITS"_qs);
    EXPECT_EQ(tables[2].Alias, u"u"_qs);
    EXPECT_EQ(tables[2].JoinCond.trimmed(), u"u.ID = g.UNIT_ID"_qs);
    EXPECT_EQ(tables[2].Source, u"left join UNITS u on u.ID = g.UNIT_ID"_qs);
    EXPECT_EQ(tables[3].JoinType, u"inner"_qs);
    EXPECT_EQ(tables[3].Name, u"GET_REST(:D, 1)"_qs);
    EXPECT_EQ(tables[3].Alias, u"r"_qs);
    EXPECT_EQ(tables[3].JoinCond, u" r.ID=g.ID"_qs);

    const QString sql = u"select g.NAME as GN, u.NAME from GOODS g left join UNITS u on u.ID=g.UNIT_ID where 1=1"_qs;
    TSQLFieldInfo field;
    TSQLTableInfo table;
    ASSERT_TRUE(TfxSQLPr::GetFieldInfoFromSQL(sql, u"gn"_qs, field, table));
    EXPECT_EQ(field.Origin, u"NAME"_qs);
    EXPECT_EQ(table.Name, u"GOODS"_qs);
    EXPECT_FALSE(TfxSQLPr::GetFieldInfoFromSQL(sql, u"missing"_qs, field, table));
    EXPECT_EQ(TfxSQLPr::GetTableAlias(sql, u"units"_qs, false), u"u"_qs);
    EXPECT_EQ(TfxSQLPr::GetTableNameByAlias(sql, u"U"_qs), u"UNITS"_qs);
    EXPECT_EQ(TfxSQLPr::GetTableAlias(u"select * from T"_qs, u"T"_qs, true), u"T"_qs);
    EXPECT_EQ(TfxSQLPr::GetTableAlias(u"select * from T"_qs, u"X"_qs, true), QString());
}

TEST(SQLParser, ScriptSplitting)
{
    const QString script = u"-- header\ninsert into T values (';');\n"
                           u"set term ^ ;\n"
                           u"create procedure P as declare variable x int; begin x = 1; if (x=1) then begin end end^\n"
                           u"set term ; ^\n"
                           u"delete from T"_qs;
    TSQLCursor p = script.constData();
    QString terminator, statement;
    QStringList statements;
    while (TfxSQLPr::ExtractSqlFromScript(p, terminator, statement))
        statements << statement.trimmed();
    ASSERT_EQ(statements.size(), 5) << statements.join(u'|').toStdString();
    EXPECT_EQ(statements[0], u"insert into T values (';')"_qs);
    EXPECT_EQ(statements[1], u"set term ^"_qs);
    EXPECT_EQ(statements[2],
              u"create procedure P as declare variable x int; begin x = 1; if (x=1) then begin end end"_qs);
    EXPECT_EQ(statements[3], u"set term ;"_qs);
    EXPECT_EQ(statements[4], u"delete from T"_qs);
    EXPECT_EQ(terminator, u";"_qs);

    // the ";" of a variable declaration belongs to the block
    const QString block = u"execute block as declare x int = 0; begin x = 1; end; select 1 from rdb$database"_qs;
    p = block.constData();
    terminator.clear();
    statements.clear();
    while (TfxSQLPr::ExtractSqlFromScript(p, terminator, statement))
        statements << statement.trimmed();
    EXPECT_EQ(statements, QStringList({u"execute block as declare x int = 0; begin x = 1; end"_qs,
                                       u"select 1 from rdb$database"_qs}));
}

TEST(SQLParser, OrIDs)
{
    auto ids = make_intf<TfxIDList, IfxIDList>();
    int count = -1;
    EXPECT_EQ(TfxSQLPr::OrIDs(u"ID"_qs, ids.get(), count), QString());
    EXPECT_EQ(count, 0);
    for (int id : {9, 1, 2, 3, 5, 6})
        ids->Add(id);
    EXPECT_EQ(TfxSQLPr::OrIDs(u"ID"_qs, ids.get(), count), u"(ID between 1 and 3)or(ID=5)or(ID=6)or(ID=9)"_qs);
    EXPECT_EQ(count, 4);
}

TEST(SQLParser, CheckReportsUnbalancedText)
{
    for (const QString& good : {u"select 'a(' from T where (x = \"b)\") -- ("_qs, u"select [@s l=')'] from T"_qs,
                                u"/* ( */ select 1"_qs, QString()})
        EXPECT_NO_THROW(TfxSQLPr::CheckSQL(good)) << good.toStdString();
    struct Case { QString sql; const char* message; };
    const std::vector<Case> cases = {
        {u"select 'abc from T"_qs, "незакрытая кавычка (строка 1, позиция 8)"},
        {u"select a\nfrom T where x = \"Ёж"_qs, "незакрытая кавычка (строка 2, позиция 18)"},
        {u"select (a from T"_qs, "незакрытая скобка (строка 1, позиция 8)"},
        {u"select a) from T"_qs, "лишняя закрывающая скобка (строка 1, позиция 9)"},
        {u"select /* a from T"_qs, "незакрытый комментарий (строка 1, позиция 8)"},
        {u"select a [@s from T"_qs, "незакрытая скобка \"[\" (строка 1, позиция 10)"},
    };
    for (const auto& c : cases) {
        try {
            TfxSQLPr::CheckSQL(c.sql);
            ADD_FAILURE() << "no error: " << c.sql.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Ошибка в тексте SQL: "_qs + QString::fromUtf8(c.message)) << e.Message().toStdString();
        }
    }
}
