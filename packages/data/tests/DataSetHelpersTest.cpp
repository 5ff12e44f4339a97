#include "DataSetHelpers.h"

#include "DBClient.h"
#include "Exceptions.h"
#include "MemData.h"
#include "SysClasses.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString message(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no error)"_qs;
}

// DSGoods: ID, NAME, PRICE, QUANT; rows 10..50 by ten.
struct DSGoods : ::testing::Test {
    DSGoods()
    {
        t.FieldDefs().Add(u"ID"_qs, ftInteger);
        t.FieldDefs().Add(u"NAME"_qs, ftString, 40);
        t.FieldDefs().Add(u"PRICE"_qs, ftFloat);
        t.FieldDefs().Add(u"QUANT"_qs, ftInteger);
        t.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            t.AppendRecord({i * 10, u"товар %1"_qs.arg(i), i * 1.5, i});
        t.First();
    }
    TMemTable t;
};

// A data set with its own field index, as the client queries keep one; it answers under a second name too, so the
// test sees that the index is asked first.
class IndexedTable : public TMemTable, public IfxFieldsIndex {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    TField* FindField(const QString& name, bool mustExist) override
    {
        ++calls;
        TField* f = TMemTable::FindField(SameName(name, u"ALIAS"_qs) ? u"ID"_qs : name);
        if (!f && mustExist)
            FieldNotFoundError(name);
        return f;
    }
    int calls = 0;
};

} // namespace

TEST_F(DSGoods, FieldByNameRaisesTheFixedMessageOrAnswersFalse)
{
    EXPECT_EQ(FieldByName(&t, u"name"_qs)->FieldName, u"NAME"_qs);
    EXPECT_EQ(message([&] { FieldByName(&t, u"GOOD_ID"_qs); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    EXPECT_EQ(message([&] { GetFieldValue(&t, u"GOOD_ID"_qs); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    EXPECT_EQ(message([&] { Field_ByName(&t, u"GOOD_ID"_qs, false); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    TField* f = t.Fields()[0];
    EXPECT_FALSE(FieldByName(&t, u"GOOD_ID"_qs, f));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Field_DefValue(&t, u"GOOD_ID"_qs, 7), Variant(7));
    EXPECT_EQ(Field_DefValue(&t, u"ID"_qs, 7), Variant(10));
}

TEST(DataSetHelpers, FieldByNameAsksTheFieldIndexFirst)
{
    IndexedTable t;
    t.FieldDefs().Add(u"ID"_qs, ftInteger);
    t.CreateDataSet();
    t.AppendRecord({5});
    EXPECT_EQ(GetFieldValue(&t, u"ALIAS"_qs), Variant(5));
    EXPECT_EQ(message([&] { FieldByName(&t, u"X"_qs); }), u"Нет поля с именем \"X\""_qs);
    EXPECT_EQ(t.calls, 2);
}

TEST_F(DSGoods, FieldListsReadAndWriteArraysInListOrder)
{
    const Variant v = GetFieldValue(&t, u"NAME; ID"_qs);
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.ArrayLowBound(), 0);
    EXPECT_EQ(v.ArrayHighBound(), 1);
    EXPECT_EQ(v[0], Variant(u"товар 1"_qs));
    EXPECT_EQ(v[1], Variant(10));

    t.Edit();
    SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"гайка"_qs, 9});
    t.Post();
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"гайка"_qs);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 9);
    t.Edit();
    SetFieldValue(&t, u"PRICE"_qs, 2.5);
    EXPECT_DOUBLE_EQ(t.FieldByName(u"PRICE"_qs)->AsFloat(), 2.5);
    t.Cancel();
}

TEST_F(DSGoods, BadValuesForAFieldListWriteNothing)
{
    t.Edit();
    // Too few elements, no array, and a value the second field cannot take: the row keeps its values.
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"x"_qs}), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, u"x"_qs), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"x"_qs, u"не число"_qs}), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;NOPE"_qs, Variant{u"x"_qs, 1}), Exception);
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 1);
    t.Cancel();
}

TEST_F(DSGoods, LookupsByNumberLabelAndMaster)
{
    TField* f = nullptr;
    ASSERT_TRUE(Field_ByNo(&t, 3, f));
    EXPECT_EQ(f->FieldName, u"PRICE"_qs);
    EXPECT_FALSE(Field_ByNo(&t, 9, f));
    t.FieldByName(u"QUANT"_qs)->SetDisplayLabel(u"Количество"_qs);
    ASSERT_TRUE(Field_ByDisplayLabel(&t, u"КОЛИЧЕСТВО"_qs, f));
    EXPECT_EQ(f->FieldName, u"QUANT"_qs);
    EXPECT_FALSE(Field_ByDisplayLabel(&t, u"QUANT"_qs, f));

    // A detail finds the master's fields only when asked to, also through two links.
    TMemTable lines, sub;
    lines.FieldDefs().Add(u"DOC_ID"_qs, ftInteger);
    lines.CreateDataSet();
    sub.FieldDefs().Add(u"N"_qs, ftInteger);
    sub.CreateDataSet();
    TDataSource goodsSrc(&t), linesSrc(&lines);
    lines.SetMasterSource(&goodsSrc);
    sub.SetMasterSource(&linesSrc);
    EXPECT_FALSE(Field_ByName(&sub, u"NAME"_qs, f, false));
    ASSERT_TRUE(Field_ByName(&sub, u"NAME"_qs, f, true));
    EXPECT_EQ(f->DataSet(), &t);
    EXPECT_EQ(message([&] { Field_ByName(&sub, u"NONE"_qs, true); }), u"Нет поля с именем \"NONE\""_qs);
}

TEST_F(DSGoods, CopyAndPutText)
{
    TMemTable other;
    other.FieldDefs().Add(u"NAME"_qs, ftString, 40);
    other.CreateDataSet();
    other.Append();
    Field_Copy(&other, &t, u"NAME"_qs);
    EXPECT_EQ(other.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);
    EXPECT_EQ(message([&] { Field_Copy(&other, &t, u"ID"_qs); }), u"Нет поля с именем \"ID\""_qs);
    Field_PutText(other.FieldByName(u"NAME"_qs), u"  ab "_qs);
    EXPECT_EQ(other.FieldByName(u"NAME"_qs)->AsString(), u"  ab "_qs);
    Field_PutText(other.FieldByName(u"NAME"_qs), u"   "_qs);
    EXPECT_TRUE(other.FieldByName(u"NAME"_qs)->IsNull());
    other.Cancel();
}
