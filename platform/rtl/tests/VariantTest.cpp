#include "Exceptions.h"
#include "Format.h"
#include "Variant.h"

#include <gtest/gtest.h>

TEST(Variant, KeepsTypeCodes)
{
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant(Null).VarType(), varNull);
    EXPECT_EQ(Variant(5).VarType(), varInteger);
    EXPECT_EQ(Variant(qint64(5)).VarType(), varInt64);
    EXPECT_EQ(Variant(1.5).VarType(), varDouble);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant("текст").VarType(), varUString);
    EXPECT_EQ(Variant(Currency::FromInt(3)).VarType(), varCurrency);
    EXPECT_EQ(Variant(EncodeDate(2026, 12, 17)).VarType(), varDate);
    EXPECT_EQ(Variant({1, 2}).VarType(), varArray | varVariant);
    EXPECT_EQ(VarAsType(Variant(300), varSmallint).VarType(), varSmallint);
}

TEST(Variant, ConvertsLikeTheAutomationModel)
{
    EXPECT_EQ(Variant().ToInt(), 0);
    EXPECT_EQ(Variant().ToString(), QString());
    EXPECT_EQ(Variant(" 42 ").ToInt(), 42);
    EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
    EXPECT_EQ(Variant("1.5").ToDouble(), 1.5);
    EXPECT_EQ(Variant(2.5).ToInt(), 2);  // half to even
    EXPECT_EQ(Variant(3.5).ToInt(), 4);
    EXPECT_EQ(Variant(-2.5).ToInt(), -2);
    EXPECT_EQ(Variant(true).ToInt(), -1);
    EXPECT_EQ(Variant(1.5).ToString(), u"1,5"_qs);
    EXPECT_EQ(Variant(1e20).ToString(), u"1E20"_qs);
    EXPECT_EQ(Variant(0.00001).ToString(), u"1E-5"_qs);
    EXPECT_EQ(Variant(1.0 / 3).ToString(), u"0,333333333333333"_qs);
    EXPECT_EQ(Variant(Currency::FromDouble(12.3400)).ToString(), u"12,34"_qs);
    EXPECT_EQ(Variant(true).ToString(), u"True"_qs);
    EXPECT_TRUE(Variant("TRUE").ToBool());
    EXPECT_EQ(Variant(EncodeDate(2026, 12, 17)).ToString(), u"17.12.2026"_qs);
    EXPECT_EQ(Variant(EncodeDate(2026, 12, 17) + EncodeTime(9, 5, 7, 0).Value).ToString(), u"17.12.2026 9:05:07"_qs);
    EXPECT_EQ(Variant("17.12.2026").ToDateTime(), EncodeDate(2026, 12, 17));
    EXPECT_EQ(VarToStr(Variant(Null)), QString());
}

TEST(Variant, RefusesWhatDoesNotConvert)
{
    EXPECT_THROW(Variant(Null).ToInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant("abc").ToInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant("12abc").ToDouble(), EVariantTypeCastError);
    EXPECT_THROW(Variant(1e300).ToInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(qint64(1) << 40).ToInt(), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(70000), varSmallint), EVariantOverflowError);
    try {
        Variant(Null).ToString();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (UnicodeString)"_qs);
    }
}

TEST(Variant, ComparesAcrossKinds)
{
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(1), Variant("1"));
    EXPECT_EQ(Variant(Currency::FromInt(2)), Variant(2));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    EXPECT_EQ(Variant(Null), Variant(Null));
    EXPECT_FALSE(Variant(Null) == Variant());
    EXPECT_FALSE(Variant(Null) == Variant(0));
    EXPECT_FALSE(Variant("x") == Variant(0));
    EXPECT_EQ(VarCompareValue(Variant(1), Variant(2)), TVariantRelationship::vrLessThan);
    EXPECT_EQ(VarCompareValue(Variant("b"), Variant("a")), TVariantRelationship::vrGreaterThan);
    EXPECT_EQ(Variant({1, "a"}), Variant({1.0, "a"}));
}

TEST(Variant, ArraysHaveValueSemantics)
{
    Variant a = VarArrayCreate(0, 2);
    a[0] = 1;
    a[1] = "two";
    Variant b = a;
    b[0] = 100;
    EXPECT_EQ(a[0].ToInt(), 1);
    EXPECT_EQ(b[0].ToInt(), 100);
    EXPECT_EQ(a.ArrayLowBound(), 0);
    EXPECT_EQ(a.ArrayHighBound(), 2);
    EXPECT_TRUE(a.At(2).IsEmpty());
    EXPECT_THROW(a.At(3), EVariantBadIndexError);
    EXPECT_THROW(a[-1], EVariantBadIndexError);
    EXPECT_THROW(Variant(5).ArrayCount(), EVariantError);
    a.ArrayRedim(4);
    EXPECT_EQ(a.ArrayCount(), 5);
    EXPECT_EQ(b.ArrayCount(), 3);
}

namespace {
struct Counted : Implements<TInterfacedObject> {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
}  // namespace

TEST(Variant, HoldsInterfacesByReference)
{
    {
        IPtr<IUnknown> obj = make_intf<Counted, IUnknown>();
        Variant v(obj);
        Variant copy = v;
        obj.reset();
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_TRUE(copy.ToInterface());
        EXPECT_THROW(copy.ToInt(), EVariantTypeCastError);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Variant, CrossesToQVariantAndBack)
{
    const Variant samples[] = {Variant(), Variant(Null), Variant(7), Variant(2.25), Variant("строка"), Variant(true),
                               Variant(EncodeDate(2020, 2, 29)), Variant({1, "x"})};
    for (const Variant& v : samples)
        EXPECT_EQ(Variant::FromQVariant(v.ToQVariant()), v) << qPrintable(v.TypeName());
}
