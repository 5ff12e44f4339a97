#include "SQLFmt.h"
#include "SysClasses.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

IPtr<IDump> dump(std::initializer_list<std::pair<const char*, Variant>> items)
{
    IPtr<IDump> d = GetDumpIntf();
    for (const auto& [name, value] : items)
        d->set_ByName(QString::fromUtf8(name), value);
    return d;
}

QString lines(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out.join(u'\r');
}

} // namespace

TEST(SQLFmt, FieldDefinitions)
{
    struct Case { const char* fieldDef; bool ok; const char* field; const char* param; const char* expr; const char* kinds; };
    const std::vector<Case> cases = {
        {" NAME ", true, "NAME", "NAME", ":NAME", ""},
        {"CODE=:NEWCODE/u", true, "CODE", "NEWCODE", ":NEWCODE", "U"},
        {"PRICE = PRICE*2", true, "PRICE", "", "PRICE*2", ""},
        {" / I", false, "", "", "", "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldDef);
        QString field, param, expr, kinds;
        EXPECT_EQ(TfxSQLFmt::ParseFieldName(QString::fromUtf8(c.fieldDef), field, param, expr, kinds), c.ok);
        EXPECT_EQ(field, QString::fromUtf8(c.field));
        EXPECT_EQ(param, QString::fromUtf8(c.param));
        EXPECT_EQ(expr, QString::fromUtf8(c.expr));
        EXPECT_EQ(kinds, QString::fromUtf8(c.kinds));
    }
    QString field, param, expr, kinds;
    try {
        TfxSQLFmt::ParseFieldName(u" =:X"_qs, field, param, expr, kinds);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"GenUpdateSQL: Неверный синтаксис поля \" =:X\""_qs);
    }
    EXPECT_THROW(TfxSQLFmt::GetUpdateFieldValueName(u"A/UI"_qs, 0, nullptr, field, param, expr), Exception);

    int position = 1;
    QString item;
    QStringList items;
    while (TfxSQLFmt::ExtractFieldName(u"; A ;;B;"_qs, position, item))
        items << item;
    EXPECT_EQ(items, (QStringList{u"A"_qs, u"B"_qs}));
}

TEST(SQLFmt, SelectAndColumns)
{
    QString sql;
    ASSERT_TRUE(TfxSQLFmt::GetSelectSQL(u"GOODS"_qs, u"g"_qs, u"ID;NAME"_qs, u"ID"_qs, sql));
    EXPECT_EQ(sql, lines({"select", "  g.ID,", "  g.NAME", "from", "  GOODS g", "where", "  g.ID = :\"ID\""}));
    ASSERT_TRUE(TfxSQLFmt::GetSelectSQL(u"T"_qs, QString(), QStringList{u"A"_qs, u"B"_qs}, QString(), sql));
    EXPECT_EQ(sql, lines({"select", "  A,", "  B", "from", "  T"}));

    EXPECT_EQ(TfxSQLFmt::GetColSQL(u"G"_qs, u"Name [@string l=x]"_qs, true), u"g.name as g_name [@string l=x]"_qs);
    EXPECT_EQ(TfxSQLFmt::GetColSQL(u"G"_qs, u"Name"_qs, false), u"g.name"_qs);
    EXPECT_EQ(TfxSQLFmt::GetColSQL(QString(), u"Name"_qs, true), u"name"_qs);
}

TEST(SQLFmt, RowStatements)
{
    QString sql;
    // Update-only field and a Null value are left out of the insert.
    auto row = dump({{"ID", Variant(1)}, {"NAME", Variant(Null)}, {"NEWCODE", Variant(u"x"_qs)}});
    ASSERT_TRUE(TfxSQLFmt::GenUpdateSQL(1, u"T"_qs, u"ID;NAME;CODE=:NEWCODE/U"_qs, u"ID"_qs, row.get(), sql));
    EXPECT_EQ(sql, lines({"insert into T", "  (ID)", "values", "  (:ID)"}));

    auto changed = dump({{"ID", Variant(5)}, {"old_ID", Variant(5)}, {"NAME", Variant(u"a"_qs)},
                         {"old_NAME", Variant(u"b"_qs)}});
    ASSERT_TRUE(TfxSQLFmt::GetUpdateSQL(u"T"_qs, u"ID;NAME"_qs, u"ID"_qs, changed.get(), sql));
    EXPECT_EQ(sql, lines({"update", "  T", "set", "  NAME = :NAME", "where", "  ID = :\"old_ID\""}));
    changed->set_ByName(u"NAME"_qs, Variant(u"b"_qs));
    EXPECT_FALSE(TfxSQLFmt::GetUpdateSQL(u"T"_qs, u"ID;NAME"_qs, u"ID"_qs, changed.get(), sql));
    EXPECT_TRUE(sql.isEmpty());

    // Without values every field is written; an expression reads no value.
    ASSERT_TRUE(TfxSQLFmt::GetUpdateSQL(u"T"_qs, u"PRICE=PRICE*2;D/I"_qs, u"ID"_qs, nullptr, sql));
    EXPECT_EQ(sql, lines({"update", "  T", "set", "  PRICE = PRICE*2", "where", "  ID = :\"ID\""}));

    // A key with neither a value nor an old value compares with null.
    auto noKey = dump({{"NAME", Variant(u"a"_qs)}});
    ASSERT_TRUE(TfxSQLFmt::GetDeleteSQL(u"T"_qs, u"KEY;ID"_qs, noKey.get(), sql));
    EXPECT_EQ(sql, lines({"delete from", "  T", "where", "  KEY is null AND", "  ID is null"}));
    EXPECT_FALSE(TfxSQLFmt::GenUpdateSQL(7, u"T"_qs, u"A"_qs, u"A"_qs, nullptr, sql));
    EXPECT_EQ(TfxSQLFmt::GetWhereSQL(QString(), nullptr), QString());
}

TEST(SQLFmt, HostileValuesStayParameters)
{
    // Whatever the row holds, the statement text only names parameters.
    const Variant hostile(u"x'); drop table T; -- /* Ёж"_qs);
    auto row = dump({{"ID", Variant(1)}, {"old_ID", Variant(1)}, {"NAME", hostile}, {"old_NAME", Variant(u"a"_qs)}});
    QString sql;
    ASSERT_TRUE(TfxSQLFmt::GetUpdateSQL(u"T"_qs, u"ID;NAME"_qs, u"ID"_qs, row.get(), sql));
    EXPECT_FALSE(sql.contains(u"drop"_qs));
    ASSERT_TRUE(TfxSQLFmt::GetInsertSQL(u"T"_qs, u"ID;NAME"_qs, row.get(), sql));
    EXPECT_FALSE(sql.contains(u"drop"_qs));

    EXPECT_EQ(TfxSQLFmt::QuotedSQL(u"it's'; --"_qs), u"'it''s''; --'"_qs);
    bool escaped = false;
    const QString pattern = TfxSQLFmt::SrchSqlPrepare(u"O'Brien; -- Ёж*"_qs, true, escaped);
    EXPECT_EQ(pattern, u"O'Brien; -- Ёж%"_qs);
    EXPECT_EQ(TfxSQLFmt::QuotedSQL(pattern), u"'O''Brien; -- Ёж%'"_qs);
}

TEST(SQLFmt, Macros)
{
    const QString stored = u"select * from T\n/** BYNAME **>\nwhere NAME = :NAME\n<** BYNAME **/\n"_qs;
    EXPECT_EQ(TfxSQLFmt::IncludeMacro(stored, u"byname"_qs),
              u"select * from T\n/** BYNAME **/\nwhere NAME = :NAME\n/** BYNAME **/\n"_qs);
    EXPECT_EQ(TfxSQLFmt::IncludeMacro(stored, u"OTHER"_qs), stored);
    QStringList list = stored.split(u'\n');
    TfxSQLFmt::IncludeMacro(list, u"BYNAME"_qs);
    EXPECT_EQ(list[1], u"/** BYNAME **/"_qs);
    EXPECT_EQ(list[3], u"/** BYNAME **/"_qs);
}

TEST(SQLFmt, SearchPatterns)
{
    struct Case { const char* text; bool like; const char* result; bool escaped; };
    const std::vector<Case> cases = {
        {"!$Ab-c*", true, "abc%", false},
        {"5%*", true, "5!%%", true},
        {"a_b#", true, "a!_b_", true},
        {"a!*", true, "a!!%", true},   // a typed "!" must not escape the wildcard after it
        {"5%", true, "5%", false},     // no wildcard of ours: the text is compared as it stands
        {"a*", false, "a*", false},
        {"!^Ёлка", false, "ЁЛКА", false},
        {"!$Сухое Молоко", false, "cyxoemoлoko", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool escaped = !c.escaped;
        EXPECT_EQ(TfxSQLFmt::SrchSqlPrepare(QString::fromUtf8(c.text), c.like, escaped), QString::fromUtf8(c.result));
        EXPECT_EQ(escaped, c.escaped);
    }
    EXPECT_EQ(TfxSQLFmt::SrchFmt(u"abc"_qs, 3), u"*abc*"_qs);
    EXPECT_EQ(TfxSQLFmt::SrchFmt(u"ab*"_qs, 3), u"ab*"_qs);
    EXPECT_EQ(TfxSQLFmt::SrchFmt(u"!^abc"_qs, 8), u"!^abc"_qs);
    EXPECT_EQ(TfxSQLFmt::SrchFmt(u"abc"_qs, 12), u"!$abc"_qs);
    EXPECT_EQ(TfxSQLFmt::SrchFmt(QString(), 3), QString());
    EXPECT_EQ(TfxSQLFmt::SrchGetPfxMode(u"!^!$x"_qs), 12);
    QString t = u"a*b#"_qs;
    EXPECT_TRUE(TfxSQLFmt::SrchReplaceLikeChars(t));
    EXPECT_EQ(t, u"a%b_"_qs);
}
