#include "Components.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {
struct ITestA : IUnknown {
    FX_INTERFACE(IUnknown, "{11111111-0000-0000-0000-000000000001}")
    virtual int A() = 0;
};
struct ITestB : IUnknown {
    FX_INTERFACE(IUnknown, "{11111111-0000-0000-0000-000000000002}")
    virtual int B() = 0;
};

// Counts live objects so that a test sees exactly when each is destroyed.
struct Tracked {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};

struct PartA : Implements<TfxObject, ITestA> {
    explicit PartA(bool refCounted, int value = 1) : Implements(refCounted), value(value) {}
    int A() override { return value; }
    int value;
    Tracked tracked;
};

struct Controller : Implements<TfxObject, ITestB> {
    Controller() : Implements(true) {}
    int B() override { return 2; }
    Tracked tracked;
};

}  // namespace

TEST(Aggregation, OwnedPartLivesExactlyAsLongAsItsController)
{
    {
        IPtr<ITestB> controller = make_intf<Controller, ITestB>();
        auto* part = new PartA(false);
        {
            IPtr<ITestA> partRef(part);
            SetControllerIntf(partRef.get(), controller.get(), true, 0);
        }
        EXPECT_EQ(Tracked::alive, 2) << "an owned part survives the release of its references";
        EXPECT_EQ(controller.query<ITestA>()->A(), 1) << "the controller answers for its part";
    }
    EXPECT_EQ(Tracked::alive, 0) << "the controller destroys its owned part";
}

TEST(Aggregation, ReferencedPartKeepsItsControllerAlive)
{
    IPtr<ITestA> partRef;
    {
        IPtr<ITestB> controller = make_intf<Controller, ITestB>();
        partRef = IPtr<ITestA>(new PartA(false));
        SetControllerIntf(partRef.get(), controller.get(), true, 0);
    }
    EXPECT_EQ(Tracked::alive, 2);
    IPtr<IContainedObject> contained = partRef.query<IContainedObject>();
    EXPECT_TRUE(contained->GetController());
    contained.reset();
    partRef.reset();
    EXPECT_EQ(Tracked::alive, 0) << "the last part reference lets the controller go, and with it the part";
}

TEST(Aggregation, UnreferencedPartDoesNotKeepControllerAlive)
{
    auto* part = new PartA(false);
    {
        IPtr<ITestB> controller = make_intf<Controller, ITestB>();
        IPtr<ITestA> partRef(part);
        SetControllerIntf(partRef.get(), controller.get(), true, 0);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Aggregation, LinkIdentitiesSelectParts)
{
    IPtr<ITestB> controllerRef = make_intf<Controller, ITestB>();
    auto* controller = static_cast<Controller*>(controllerRef.get());
    auto* first = new PartA(false, 10);
    auto* second = new PartA(false, 20);
    first->SetController(controller->AsUnknown(), true, 0);
    second->SetController(controller->AsUnknown(), true, 1);
    EXPECT_EQ(controllerRef.query<ITestA>()->A(), 10);
    EXPECT_EQ(controller->GetIntf<ITestA>(1)->A(), 20);
    EXPECT_FALSE(controller->GetIntf<ITestA>(2));
    EXPECT_EQ(controller->Links().size(), 2u);
    // Leaving the controller removes the link record; the part is reference-counted again.
    IPtr<ITestA> loose(second);
    second->SetController(nullptr, false, 0);
    EXPECT_EQ(controller->Links().size(), 1u);
    EXPECT_EQ(Tracked::alive, 3);
    loose.reset();
    EXPECT_EQ(Tracked::alive, 2);
}

TEST(Aggregation, RefusesControllersThatAreNotFrameworkObjects)
{
    IPtr<IDump> dump = GetDumpIntf();
    IPtr<IfxIDList> list = GetIDListIntf();
    EXPECT_EQ(messageOf([&] { SetControllerIntf(dump.get(), list.get(), true, 0); }), u"TfxObject required"_qs);
    EXPECT_EQ(messageOf([&] { SetControllerIntf(list.get(), dump.get(), true, 0); }), u"IContainedObject required"_qs);
}

TEST(Aggregation, OwnedDumpSurvivesReleaseAndDiesWithController)
{
    IPtr<ITestB> controller = make_intf<Controller, ITestB>();
    auto* dump = new TfxDump(false);
    IPtr<IDump> dumpRef(dump);
    dump->SetController(controller.get(), true, 0);
    dumpRef->set_ByName(u"x"_qs, 1);
    dumpRef.reset();
    EXPECT_EQ(controller.query<IDump>()->get_ByName(u"X"_qs).ToInt(), 1);
    controller.reset();  // ASan reports a leak or a double free here if ownership is wrong
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Dump, NamesAreCaseInsensitiveAndKeepFirstSpelling)
{
    IPtr<IDump> d = GetDumpIntf();
    d->set_ByName(u"Id"_qs, 1);
    d->set_ByName(u"ID"_qs, 2);
    d->set_ByName(u"Товар"_qs, u"молоко"_qs);
    d->set_ByName(u"ТОВАР"_qs, u"кефир"_qs);
    ASSERT_EQ(d->get_Count(), 2);
    EXPECT_EQ(d->get_Name(0), u"Id"_qs);
    EXPECT_EQ(d->get_Value(0).ToInt(), 2);
    EXPECT_EQ(d->get_Name(1), u"Товар"_qs);
    EXPECT_EQ(d->get_ByName(u"товар"_qs).ToString(), u"кефир"_qs);
}

TEST(Dump, ListNamesGiveArrays)
{
    IPtr<IDump> d = Dump_ByValues(u"A;B"_qs, Variant({1, 2}));
    EXPECT_EQ(d->get_ByName(u"A;B"_qs), Variant({1, 2}));
    EXPECT_EQ(d->get_ByName(u"A;;B"_qs), Variant({1, 2}));
    EXPECT_EQ(messageOf([&] { d->get_ByName(u"A; B"_qs); }), u"Элемент/параметр с именем \" B\" не найден"_qs);
    EXPECT_EQ(d->IndexOf(u"C"_qs), -1);
    EXPECT_EQ(messageOf([&] { d->get_ByName(u"C"_qs); }), u"Элемент/параметр с именем \"C\" не найден"_qs);

    IPtr<IDump> single = Dump_ByValues(u"A;B"_qs, 5);
    ASSERT_EQ(single->get_Count(), 1);
    EXPECT_EQ(single->get_Name(0), u"A;B"_qs);
}

TEST(Dump, PositionsOutsideTheListRaiseAndChangeNothing)
{
    IPtr<IDump> d = Dump_ByValues(u"A"_qs, 1);
    EXPECT_THROW(d->get_Value(1), EListError);
    EXPECT_THROW(d->set_Value(-1, 5), EListError);
    EXPECT_THROW(d->Delete(1), EListError);
    EXPECT_THROW(d->get_Name(7), EListError);
    EXPECT_EQ(d->get_Count(), 1);
    EXPECT_EQ(d->get_Value(0).ToInt(), 1);
}

TEST(Dump, CloneAndScriptBinding)
{
    IPtr<IDump> d = Dump_ByValues(u"a;b;c"_qs, Variant({1, 2, 3}));
    IPtr<IDump> copy = Dump_Clone(d.get());
    copy->set_ByName(u"a"_qs, 10);
    EXPECT_EQ(d->get_ByName(u"a"_qs).ToInt(), 1);

    IPtr<IObjectRTTI> rtti = d.query<IObjectRTTI>();
    Variant none;
    EXPECT_EQ(rtti->GetProp(nullptr, {}, u"COUNT"_qs).ToInt(), 3);
    Variant args{u"b;c;zz"_qs};
    rtti->CallMethod(nullptr, {}, u"REMOVE"_qs, args);
    EXPECT_EQ(d->get_Count(), 1);
    Variant assignArgs{Variant(copy)};
    rtti->CallMethod(nullptr, {}, u"ASSIGN"_qs, assignArgs);
    EXPECT_EQ(d->get_Count(), 3);
    EXPECT_EQ(d->get_ByName(u"a"_qs).ToInt(), 10);
    Variant created = rtti->CallMethod(nullptr, {}, u"CREATE"_qs, none);
    EXPECT_TRUE(VariantAsIDump(created));
    EXPECT_TRUE(rtti->CallMethod(nullptr, {}, u"NO.SUCH"_qs, none).IsEmpty());
    EXPECT_TRUE(FindRTTIClass(u"tfxdump"_qs));
    EXPECT_TRUE(FindRTTIClass(u"TfxIDList"_qs));
}

TEST(IDList, KeepsUniqueIdentities)
{
    IPtr<IfxIDList> list = GetIDListIntf();
    EXPECT_EQ(list->Add(7), 0);
    EXPECT_EQ(list->Add(7), 0);
    EXPECT_EQ(list->get_Count(), 1);
    list->Clear();
    list->SetAsString(u" 3, 1,,2 "_qs, u',');
    EXPECT_EQ(list->GetAsString(u';'), u"3;1;2"_qs);
    EXPECT_FALSE(list->IsSorted());
    list->Sort();
    EXPECT_EQ(list->GetAsString(u','), u"1,2,3"_qs);
    EXPECT_TRUE(list->IsSorted());
    int index = 0;
    EXPECT_FALSE(list->Find(9, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(list->Remove(2));
    EXPECT_FALSE(list->Remove(2));

    IPtr<IfxIDList> a = GetIDListIntf(), b = GetIDListIntf();
    a->SetAsString(u"1,2"_qs, u',');
    b->SetAsString(u"2,1"_qs, u',');
    EXPECT_TRUE(a->IsEqual(b.get(), false));
    EXPECT_FALSE(a->IsEqual(b.get(), true));
}

TEST(IDList, TextThatIsNotAListChangesNothing)
{
    IPtr<IfxIDList> list = GetIDListIntf();
    list->Add(5);
    EXPECT_THROW(list->SetAsString(u"1,x,3"_qs, u','), EConvertError);
    EXPECT_EQ(list->GetAsString(u','), u"5"_qs);
    EXPECT_THROW(list->get_ID(1), EListError);
}

TEST(IDList, ScriptBindingWritesFoundPositionBack)
{
    IPtr<IfxIDList> list = GetIDListIntf();
    list->SetAsString(u"4,5"_qs, u',');
    IPtr<IObjectRTTI> rtti = list.query<IObjectRTTI>();
    Variant params{5, Variant()};
    EXPECT_TRUE(rtti->CallMethod(nullptr, {}, u"FIND"_qs, params).ToBool());
    EXPECT_EQ(params[1].ToInt(), 1);
    Variant sep{u";"_qs};
    EXPECT_EQ(rtti->CallMethod(nullptr, {}, u"GETASSTRING"_qs, sep).ToString(), u"4;5"_qs);
}

TEST(IDList, ScriptAssignCopiesOnlyAList)
{
    IPtr<IfxIDList> list = GetIDListIntf();
    list->SetAsString(u"4,5"_qs, u',');
    IPtr<IObjectRTTI> rtti = list.query<IObjectRTTI>();
    IPtr<IfxIDList> other = GetIDListIntf();
    other->SetAsString(u"5,6,7"_qs, u',');
    const Variant notLists[] = {Variant(), Variant(Null), Variant(7), Variant(u"6,7"_qs), Variant(GetDumpIntf())};
    for (const Variant& arg : notLists) {
        Variant params{arg};
        EXPECT_NO_THROW(rtti->CallMethod(nullptr, {}, u"ASSIGN"_qs, params)) << arg.TypeName().toStdString();
        EXPECT_EQ(list->GetAsString(u','), u"4,5"_qs) << arg.TypeName().toStdString();
    }
    Variant params{Variant(other)};
    rtti->CallMethod(nullptr, {}, u"ASSIGN"_qs, params);
    EXPECT_EQ(list->GetAsString(u','), u"4,5,6,7"_qs);
}

TEST(VarList, ItemsSeeLaterChanges)
{
    IPtr<IfxVarList> list = GetVarListIntf();
    list->set_ByName(u"Сумма"_qs, 10);
    IPtr<IfxVarItem> item;
    ASSERT_TRUE(VarList_Find(list.get(), u"СУММА"_qs, item));
    list->set_ByName(u"сумма"_qs, 20);
    EXPECT_EQ(item->get_Value().ToInt(), 20);
    EXPECT_EQ(list->Remove(item.get()), 0);
    EXPECT_EQ(list->Remove(item.get()), -1);
    EXPECT_FALSE(VarList_Get(list.get(), u"x"_qs, false, item));
    EXPECT_EQ(messageOf([&] { VarList_Get(list.get(), u"x"_qs, true, item); }),
              u"Элемент/параметр с именем \"x\" не найден"_qs);
    IPtr<IDump> asDump = list.query<IDump>();
    ASSERT_TRUE(asDump);
    asDump->set_ByName(u"y"_qs, 1);
    EXPECT_EQ(list->get_Count(), 1);
}

TEST(Routines, IDListFromDumpAndObjectReferences)
{
    IPtr<IDump> d = Dump_ByValues(u"id"_qs, u"12"_qs);
    EXPECT_EQ(Dump_GetIDList(d.get())->GetAsString(u','), u"12"_qs);
    IPtr<IfxIDList> ids = GetIDListIntf();
    ids->SetAsString(u"1,2"_qs, u',');
    d->set_ByName(u"IDs"_qs, Variant(ids));
    EXPECT_EQ(Dump_GetIDList(d.get()).get(), ids.get());
    IPtr<IDump> empty = GetDumpIntf();
    EXPECT_THROW(Dump_GetIDList(empty.get()), Exception);

    EXPECT_EQ(ObjRef(d.get(), true)->ClassName(), u"TfxDump"_qs);
    EXPECT_EQ(ObjRef(Variant(d), true), ObjRef(d.get(), false));
    EXPECT_EQ(ObjRef(Variant(12345), false), nullptr) << "numbers are never taken as addresses";
    EXPECT_EQ(messageOf([] { ObjRef(Variant(12345), true); }), u"IObjectReference not implemented"_qs);
    EXPECT_EQ(ObjIntf(Variant(d)).get(), d.query<IUnknown>().get());
    EXPECT_EQ(messageOf([&] { CheckPropReadOnly(ObjRef(d.get(), true), u"Count"_qs, true); }),
              u"TfxDump: свойство \"Count\" только для чтения"_qs);

    IPtr<IDumpList> dl;
    ASSERT_TRUE(GetIDumpListIntf(dl));
    EXPECT_EQ(dl->Add(d.get()), 0);
    EXPECT_EQ(dl->get_Item(0).get(), d.get());
    EXPECT_THROW(dl->get_Item(1), EListError);
    EXPECT_EQ(VariantAsIDumpList(Variant(dl)).get(), dl.get());
    EXPECT_FALSE(VariantAsIDump(Variant(5)));
}

TEST(Routines, FindComponentExFollowsOwnedNames)
{
    QObject root;
    auto* panel = new QObject;
    SetOwner(panel, &root);
    SetComponentName(panel, u"pnlMain"_qs);
    auto* edit = new QObject;
    SetOwner(edit, panel);
    SetComponentName(edit, u"edName"_qs);
    EXPECT_EQ(FindComponentEx(&root, u"pnlMain.edName"_qs), edit);
    EXPECT_EQ(FindComponentEx(&root, u"pnlMain.none.edName"_qs), nullptr);
}
