#include "SQLPrData.h"

#include "Exceptions.h"
#include "XData.h"

#include <gtest/gtest.h>

namespace {

const QString kSelect = u"select distinct G.ID, G.NAME as GOOD_NAME [@string], (G.PRICE*U.RATE) S, .CALC [@int],\r"
                        "  U.NAME as UNIT_NAME\r"
                        "from GOODS G\r"
                        "  left join UNITS U on U.ID = G.UNIT_ID\r"
                        "  join GET_REST(:DATE) R on R.GOOD_ID = G.ID\r"
                        "where G.ID > 0\r"
                        "order by 2"_qs;

IPtr<IfxSQLPrData> parsed(const QString& sql)
{
    IPtr<IfxSQLPrData> data;
    GetSQLPrDataIntf(sql, data);
    return data;
}

} // namespace

TEST(SQLPrData, SelectListBecomesFieldElements)
{
    IPtr<IfxSQLPrData> d = parsed(kSelect);
    EXPECT_EQ(d->get_SQL(), kSelect);
    EXPECT_FALSE(d->IsEmpty());
    EXPECT_EQ(d->get_XData()->get_Name(), u"sql"_qs);
    ASSERT_EQ(d->get_FieldCount(), 6);
    EXPECT_EQ(d->get_Fields()->get_Count(), 6);

    struct Case { const char* source; const char* alias; const char* name; const char* origin; const char* extra; };
    const Case cases[] = {
        {"distinct G.ID", "G", "ID", "ID", ""},
        {"G.NAME as GOOD_NAME", "G", "GOOD_NAME", "NAME", "@string"},
        {"(G.PRICE*U.RATE)", "", "", "", ""},
        {"S", "", "S", "S", ""},
        {".CALC", "", "CALC", "", "@int"},
        {"U.NAME as UNIT_NAME", "U", "UNIT_NAME", "NAME", ""},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        TSQLFieldInfo info;
        d->GetFieldInfo(i, info);
        EXPECT_EQ(info.Source, QString::fromUtf8(cases[i].source));
        EXPECT_EQ(info.TableAlias, QString::fromUtf8(cases[i].alias));
        EXPECT_EQ(info.Name, QString::fromUtf8(cases[i].name));
        EXPECT_EQ(info.Origin, QString::fromUtf8(cases[i].origin));
        EXPECT_EQ(info.Extra, QString::fromUtf8(cases[i].extra));
    }
    EXPECT_EQ(d->GetFieldItem(1)->get_Attr(u"tableAlias"_qs), Variant(u"G"_qs));
    EXPECT_THROW(d->GetFieldItem(6), EListError);
    EXPECT_TRUE(d->HasAnnotations());
    EXPECT_TRUE(d->HasPseudoFields());
}

TEST(SQLPrData, FieldLookups)
{
    IPtr<IfxSQLPrData> d = parsed(kSelect);
    TSQLFieldInfo info;
    ASSERT_TRUE(d->FindField(u"unit_name"_qs, info));
    EXPECT_EQ(info.TableAlias, u"U"_qs);
    int index = -1;
    ASSERT_TRUE(d->FindField(u"u"_qs, u"name"_qs, index, info));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(d->FindField(u"G"_qs, u"RATE"_qs, index, info));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(d->GetFieldName(u"G"_qs, u"NAME"_qs), u"GOOD_NAME"_qs);
    try {
        d->GetFieldName(u"X"_qs, u"ID"_qs);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Field with table alias \"X\" and origin name \"ID\" not found"_qs);
    }
    EXPECT_EQ(d->GetFieldList(u"G"_qs, u';', true), u"ID;NAME"_qs);
    EXPECT_EQ(d->GetFieldList(u"g"_qs, u',', false), u"ID,GOOD_NAME"_qs);
    EXPECT_EQ(d->GetFieldList(u"R"_qs, u',', false), QString());
}

TEST(SQLPrData, FromListBecomesTableElements)
{
    IPtr<IfxSQLPrData> d = parsed(kSelect);
    ASSERT_EQ(d->get_TableCount(), 3);
    TSQLTableInfo info;
    d->GetTableInfo(1, info);
    EXPECT_EQ(info.Name, u"UNITS"_qs);
    EXPECT_EQ(info.Alias, u"U"_qs);
    EXPECT_EQ(info.JoinType, u"left"_qs);
    EXPECT_EQ(info.JoinCond.trimmed(), u"U.ID = G.UNIT_ID"_qs);
    d->GetTableInfo(2, info);
    EXPECT_EQ(info.Name, u"GET_REST(:DATE)"_qs);
    EXPECT_EQ(info.JoinType, u"inner"_qs);
    EXPECT_TRUE(d->IsNotJoined(d->GetTableItem(0).get()));
    EXPECT_FALSE(d->IsNotJoined(d->GetTableItem(1).get()));

    int index = -1;
    ASSERT_TRUE(d->FindTable(u"units"_qs, false, index, info));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(d->FindTable(QString(), true, index, info));
    EXPECT_EQ(info.Name, u"GOODS"_qs);
    EXPECT_FALSE(d->FindTable(u"UNITS"_qs, true, index, info));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(d->GetTableAlias(u"UNITS"_qs, false), u"U"_qs);
    EXPECT_EQ(d->GetTableNameByAlias(u"g"_qs), u"GOODS"_qs);
    EXPECT_EQ(d->GetTableNameByAlias(u"X"_qs), QString());
    EXPECT_EQ(d->ResolveTableAlias(u"u"_qs), u"U"_qs);
    EXPECT_EQ(d->ResolveTableAlias(u"GOODS"_qs), u"G"_qs);
    EXPECT_EQ(d->ResolveTableAlias(u"STORES"_qs), u"STORES"_qs);
    EXPECT_TRUE(d->TableExists(u"UNITS"_qs));
    EXPECT_FALSE(d->TableExists(u"STORES"_qs));

    // A table without an alias answers by its name where the caller asks for that.
    IPtr<IfxSQLPrData> plain = parsed(u"select ID from GOODS"_qs);
    EXPECT_EQ(plain->GetTableAlias(u"GOODS"_qs, true), u"GOODS"_qs);
    EXPECT_EQ(plain->GetTableAlias(u"GOODS"_qs, false), QString());
}

TEST(SQLPrData, EmptyTextsAndCopiedModels)
{
    IPtr<IfxSQLPrData> empty = parsed(QString());
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->get_FieldCount(), 0);
    EXPECT_EQ(empty->get_TableCount(), 0);
    EXPECT_FALSE(empty->HasAnnotations());

    // A bare select list without SELECT and FROM still gives fields.
    IPtr<IfxSQLPrData> list = parsed(u"A, B.C"_qs);
    EXPECT_EQ(list->get_FieldCount(), 2);
    EXPECT_EQ(list->get_TableCount(), 0);

    // A model copied in is independent of its source; none given leaves an empty model.
    IPtr<IfxSQLPrData> source = parsed(kSelect);
    IPtr<IfxSQLPrData> copy = parsed(QString());
    copy->SetXData(source->get_XData().get());
    EXPECT_EQ(copy->get_FieldCount(), 6);
    EXPECT_EQ(copy->get_TableCount(), 3);
    source->set_SQL(u"select X from T"_qs);
    EXPECT_EQ(source->get_FieldCount(), 1);
    EXPECT_EQ(copy->get_FieldCount(), 6);
    copy->SetXData(nullptr);
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(copy->get_Fields(), nullptr);
}
