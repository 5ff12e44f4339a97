#include "SysClasses.h"
#include "SysServ.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {
struct ITestA : IUnknown {
    FX_INTERFACE(IUnknown, "{5A1D0C3E-0000-4000-8000-00000000000A}")
};
struct ITestB : IUnknown {
    FX_INTERFACE(IUnknown, "{5A1D0C3E-0000-4000-8000-00000000000B}")
};
struct ObjA : Implements<TInterfacedObject, ITestA> {};

// Every routine must work through IDump alone, so each test runs on both implementations.
enum class Kind { Dump, VarList };

IPtr<IDump> newDump(Kind kind)
{
    return kind == Kind::Dump ? GetDumpIntf() : IPtr<IDump>(GetVarListIntf());
}
}  // namespace

class DumpServices : public testing::TestWithParam<Kind> {
protected:
    IPtr<IDump> make() { return newDump(GetParam()); }
};

TEST_P(DumpServices, TypedReading)
{
    IPtr<IDump> d = make();
    d->set_ByName(u"Sum"_qs, 12.5);
    d->set_ByName(u"Nul"_qs, Variant(Null));
    d->set_ByName(u"Txt"_qs, u"abc"_qs);
    d->set_ByName(u"Day"_qs, u"15.03.2021"_qs);

    Variant v = 1;
    EXPECT_FALSE(Dump_GetValue(d.get(), u"none"_qs, v));
    EXPECT_TRUE(v.IsEmpty());
    Extended x = 7;
    EXPECT_FALSE(Dump_GetValue(d.get(), u"none"_qs, x));
    EXPECT_EQ(x, 7);  // absent: kept
    EXPECT_TRUE(Dump_GetValue(d.get(), u"SUM"_qs, x));
    EXPECT_EQ(x, 12.5L);
    int i = 3;
    EXPECT_TRUE(Dump_GetValue(d.get(), u"nul"_qs, i));
    EXPECT_EQ(i, 0);
    bool b = true;
    EXPECT_TRUE(Dump_GetValue(d.get(), u"nul"_qs, b));
    EXPECT_FALSE(b);
    QString s = u"old"_qs;
    EXPECT_FALSE(Dump_GetValue(d.get(), u"none"_qs, s));
    EXPECT_EQ(s, QString());
    TDateTime dt;
    EXPECT_TRUE(Dump_GetValue(d.get(), u"Day"_qs, dt));
    EXPECT_EQ(dt, EncodeDate(2021, 3, 15));
    EXPECT_THROW(Dump_GetValue(d.get(), u"Txt"_qs, dt), EVariantError);

    EXPECT_FALSE(Dump_GetVS(d.get(), u"Nul"_qs, s));
    EXPECT_TRUE(Dump_GetVS(d.get(), u"Txt"_qs, s));
    EXPECT_TRUE(Dump_DefValue(d.get(), u"Nul"_qs, 5).IsNull());
    EXPECT_EQ(Dump_DefValue(d.get(), u"Nul"_qs, 5, true).ToInt(), 5);
    EXPECT_EQ(Dump_DefValue(d.get(), u"none"_qs, 5).ToInt(), 5);
    EXPECT_TRUE(Dump_IfDef(d.get(), u"nul"_qs));
}

TEST_P(DumpServices, Interfaces)
{
    IPtr<IDump> d = make();
    IPtr<ITestA> a = make_intf<ObjA, ITestA>();
    d->set_ByName(u"Plain"_qs, 1);
    d->set_ByName(u"Obj"_qs, a);

    IPtr<ITestA> gotA;
    EXPECT_TRUE(Dump_GetIntf(d.get(), u"obj"_qs, gotA));
    EXPECT_EQ(gotA.get(), a.get());
    IPtr<ITestB> gotB;
    EXPECT_FALSE(Dump_GetIntf(d.get(), u"obj"_qs, gotB, false));
    EXPECT_FALSE(Dump_GetIntf(d.get(), u"none"_qs, gotB, false));
    EXPECT_EQ(messageOf([&] { Dump_GetIntf(d.get(), u"Plain"_qs, gotB); }),
              u"Dump_GetIntf: parameter \"Plain\" is not supported interface \"{5A1D0C3E-0000-4000-8000-00000000000B}\""_qs);
    EXPECT_THROW(Dump_GetIntf(d.get(), u"none"_qs, gotB), Exception);  // the dump's not-found error

    gotA = nullptr;
    EXPECT_TRUE(Dump_GetIntf(d.get(), gotA));
    EXPECT_EQ(gotA.get(), a.get());
    EXPECT_FALSE(Dump_GetIntf(d.get(), gotB, false));
    EXPECT_EQ(messageOf([&] { Dump_GetIntf(d.get(), gotB); }),
              u"Dump_GetIntf: interface \"{5A1D0C3E-0000-4000-8000-00000000000B}\" not found"_qs);
    // A dispatch value is not looked at by the scan.
    IPtr<IDump> disp = make();
    disp->set_ByName(u"D"_qs, Variant::OfType(varDispatch, Variant(a)));
    EXPECT_FALSE(Dump_GetIntf(disp.get(), gotA, false));
    EXPECT_TRUE(Dump_GetIntf(disp.get(), u"D"_qs, gotA));
}

TEST_P(DumpServices, NamesAndComparison)
{
    IPtr<IDump> d = make();
    EXPECT_EQ(Dump_Names(d.get(), u", "_qs), QString());
    for (const char16_t* n : {u"A", u"B", u"C"})
        d->set_ByName(QString::fromUtf16(n), 1);
    EXPECT_EQ(Dump_Names(d.get(), u", "_qs), u"A, B, C"_qs);
    EXPECT_EQ(Dump_Names_Exclude(d.get(), {u"b"_qs}, u";"_qs), u"A;C"_qs);
    EXPECT_TRUE(Dump_ContainsNames(d.get(), u"x; c"_qs));
    EXPECT_FALSE(Dump_ContainsNames(d.get(), u"x;y"_qs));

    IPtr<IDump> e = make();
    Dump_Assign(e.get(), d.get(), QString());
    e->set_ByName(u"Extra"_qs, 2);
    EXPECT_TRUE(Dump_SameValues(d.get(), e.get()));
    EXPECT_FALSE(Dump_SameValues(e.get(), d.get()));
    e->set_ByName(u"B"_qs, 1.0);
    EXPECT_TRUE(Dump_SameValues(d.get(), e.get()));  // same value across number kinds
    e->set_ByName(u"B"_qs, u"1x"_qs);
    EXPECT_FALSE(Dump_SameValues(d.get(), e.get()));
}

TEST_P(DumpServices, WritingEntries)
{
    IPtr<IDump> d = make();
    Dump_Define(d.get(), u"Flag"_qs);
    EXPECT_EQ(d->get_ByName(u"Flag"_qs).VarType(), varByte);
    EXPECT_TRUE(Dump_Undef(d.get(), u"flag"_qs));
    EXPECT_FALSE(Dump_Undef(d.get(), u"flag"_qs));

    Dump_FromString(d.get(), u" a = 1 ;;b; c=x=y"_qs, u';');
    EXPECT_EQ(Dump_Names(d.get(), u","_qs), u"a,b,c"_qs);
    EXPECT_EQ(d->get_ByName(u"a"_qs).VarType(), varString);
    EXPECT_EQ(d->get_ByName(u"a"_qs).ToString(), u"1"_qs);
    EXPECT_EQ(d->get_ByName(u"b"_qs).ToString(), QString());
    EXPECT_EQ(d->get_ByName(u"c"_qs).ToString(), u"x=y"_qs);

    Dump_Remove(d.get(), u"a; zz; c"_qs);
    EXPECT_EQ(Dump_Names(d.get(), u","_qs), u"b"_qs);
    Dump_Clear(d.get());
    EXPECT_TRUE(d->IsEmpty());

    IPtr<IDump> src = make();
    src->set_ByName(u"A"_qs, 1);
    src->set_ByName(u"B"_qs, 2);
    EXPECT_FALSE(Dump_Assign(d.get(), nullptr, QString()));
    EXPECT_FALSE(Dump_Assign(d.get(), src.get(), u"X;Y"_qs));
    EXPECT_TRUE(Dump_Assign(d.get(), src.get(), u"x;b"_qs));
    EXPECT_EQ(Dump_Names(d.get(), u","_qs), u"b"_qs);
    EXPECT_TRUE(Dump_Assign(d.get(), src.get(), QStringList{}));
    EXPECT_EQ(d->get_Count(), 2);
    EXPECT_FALSE(Dump_Assign(d.get(), make().get(), QString()));

    Dump_Localize(src.get(), u"A = Alpha; C=D"_qs);
    EXPECT_EQ(Dump_Names(src.get(), u","_qs), u"A,B,Alpha"_qs);
    EXPECT_EQ(src->get_ByName(u"Alpha"_qs).ToInt(), 1);

    Variant values = TfxDumpPr::GetValues(src.get());
    ASSERT_TRUE(values.IsArray());
    EXPECT_EQ(values.ArrayCount(), 3);
    TfxDumpPr::SetValues(d.get(), u"P;Q"_qs, Variant{7, 8});
    EXPECT_EQ(d->get_ByName(u"Q"_qs).ToInt(), 8);
    TfxDumpPr::SetValues(d.get(), u"P;Q"_qs, 0);
    EXPECT_EQ(d->get_ByName(u"Q"_qs).ToInt(), 0);
    IPtr<IDump> one = make();
    one->set_ByName(u"X"_qs, 4);
    EXPECT_EQ(TfxDumpPr::GetValues(one.get()).VarType(), varInteger);
    EXPECT_TRUE(TfxDumpPr::GetValues(make().get()).IsEmpty());
}

TEST_P(DumpServices, ReadableForm)
{
    IPtr<IDump> d = make();
    d->set_ByName(u"L"_qs, Variant{10, 20});
    d->set_ByName(u"I"_qs, make_intf<ObjA, ITestA>());
    d->set_ByName(u"N"_qs, Variant(Null));
    d->set_ByName(u"F"_qs, 1.5);
    EXPECT_EQ(Dump_AsString(d.get(), u";"_qs), u"L array [2];L[0]=10;L[1]=20;N=;F=1,5"_qs);
    EXPECT_EQ(DumpValues_AsString(d.get(), u"|"_qs), u" array [2]|10|20||1,5"_qs);
}

TEST_P(DumpServices, StoredFormRoundTrip)
{
    IPtr<IDump> d = make();
    d->set_ByName(u"N"_qs, 5);
    d->set_ByName(u"S"_qs, Variant::OfType(varString, u"a b"_qs));
    d->set_ByName(u"E"_qs, Variant());
    d->set_ByName(u"D"_qs, EncodeDate(2021, 3, 15) + EncodeTime(10, 20, 30, 40).Value);
    const QString text = Dump_ToStr(d.get());
    EXPECT_EQ(text, u"N:3=5\tS:256=a b\tE:0=\tD:7=15-03-2021 10:20:30.040"_qs);

    IPtr<IDump> back = make();
    back->set_ByName(u"Other"_qs, 1);
    Dump_FromStr(back.get(), text);
    EXPECT_EQ(back->get_Count(), 5);  // other names stay
    EXPECT_EQ(back->get_ByName(u"N"_qs).VarType(), varInteger);
    EXPECT_EQ(back->get_ByName(u"N"_qs).ToInt(), 5);
    EXPECT_EQ(back->get_ByName(u"S"_qs).VarType(), varString);
    EXPECT_EQ(back->get_ByName(u"S"_qs).ToString(), u"a b"_qs);
    EXPECT_TRUE(back->get_ByName(u"E"_qs).IsEmpty());
    EXPECT_EQ(back->get_ByName(u"D"_qs).VarType(), varDate);
    EXPECT_NEAR(back->get_ByName(u"D"_qs).ToDateTime().Value, d->get_ByName(u"D"_qs).ToDateTime().Value, 1e-9);
    EXPECT_EQ(Dump_ToStr(back.get(), {u"s"_qs, u"zz"_qs, u"n"_qs}), u"S:256=a b\tN:3=5"_qs);

    // Every storable type comes back with its type and value.
    IPtr<IDump> all = make();
    all->set_ByName(u"Null"_qs, Variant(Null));
    all->set_ByName(u"Small"_qs, Variant::OfType(varSmallint, -7));
    all->set_ByName(u"Byte"_qs, Variant::OfType(varByte, 200));
    all->set_ByName(u"Word"_qs, Variant::OfType(varWord, 60000));
    all->set_ByName(u"Big"_qs, Variant(qint64(1) << 40));
    all->set_ByName(u"Dbl"_qs, 1234.5678);
    all->set_ByName(u"Sgl"_qs, 0.1f);
    all->set_ByName(u"Crc"_qs, Currency::FromScaled(123456789));
    all->set_ByName(u"Yes"_qs, true);
    all->set_ByName(u"Wide"_qs, u"Привет, мир"_qs);
    all->set_ByName(u"Blank"_qs, QString());
    all->set_ByName(u"Intf"_qs, make_intf<ObjA, ITestA>());
    const QString stored = Dump_ToStr(all.get());
    EXPECT_FALSE(stored.contains(u"Intf"_qs));
    IPtr<IDump> restored = make();
    Dump_FromStr(restored.get(), stored);
    ASSERT_EQ(restored->get_Count(), all->get_Count() - 1);
    for (int i = 0; i < restored->get_Count(); ++i) {
        const QString name = restored->get_Name(i);
        const Variant original = all->get_ByName(name);
        EXPECT_EQ(restored->get_Value(i).VarType(), original.VarType()) << name.toStdString();
        EXPECT_TRUE(VarSameValue(restored->get_Value(i), original)) << name.toStdString();
    }
}

TEST_P(DumpServices, StoredFormRefusals)
{
    IPtr<IDump> d = make();
    d->set_ByName(u"Keep"_qs, 1);

    Dump_FromStr(d.get(), u"X:abc=1\tY:0=zzz\tZ:3=  42  \t\t"_qs);
    EXPECT_LT(d->IndexOf(u"X"_qs), 0);  // not a type code: skipped
    EXPECT_TRUE(d->get_ByName(u"Y"_qs).IsEmpty());
    EXPECT_EQ(d->get_ByName(u"Z"_qs).ToInt(), 42);
    Dump_FromStr(d.get(), u"W:7=not a date"_qs);
    EXPECT_TRUE(d->get_ByName(u"W"_qs).IsEmpty());

    // A bad entry anywhere leaves the dump as it was.
    const QString before = Dump_ToStr(d.get());
    for (const QString& bad : {u"A:3=1\tB:3=x"_qs, u"A:3=1\tB:77=1"_qs, u"A:3=1\tB:13=1"_qs, u"A:3=1\tB:3"_qs,
                               u"A:3=1\tB"_qs, u"A:3=99999999999"_qs}) {
        EXPECT_THROW(Dump_FromStr(d.get(), bad), EConvertError) << bad.toStdString();
        EXPECT_EQ(Dump_ToStr(d.get()), before) << bad.toStdString();
    }
    EXPECT_TRUE(messageOf([&] { Dump_FromStr(d.get(), u"A:3=1\tB:77=1"_qs); }).contains(u"B:77=1"_qs));

    IPtr<IDump> arr = make();
    arr->set_ByName(u"L"_qs, Variant{1, 2});
    EXPECT_THROW(Dump_ToStr(arr.get()), EVariantError);
    IPtr<IDump> tab = make();
    tab->set_ByName(u"T"_qs, u"a\tb"_qs);
    EXPECT_THROW(Dump_ToStr(tab.get()), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(BothBags, DumpServices, testing::Values(Kind::Dump, Kind::VarList),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Dump ? "TfxDump" : "TfxVarList";
                         });
