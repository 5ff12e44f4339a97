#include "Components.h"
#include "TestForms.h"

#include <gtest/gtest.h>

namespace {
const bool registered = [] {
    RegisterClass<TTestComponent>();
    RegisterFormClass<TTestForm>();
    return true;
}();
}

TEST(Components, OwnerKeepsNamedComponentsAndFreesThem)
{
    QPointer<TTestComponent> a, b;
    {
        TTestComponent owner;
        a = new TTestComponent(&owner);
        b = new TTestComponent(&owner);
        SetComponentName(a, "First");
        SetComponentName(b, "Second");
        EXPECT_EQ(Components(&owner), (QList<QObject*>{a, b}));
        EXPECT_EQ(FindComponent(&owner, "second"), b.data());
        EXPECT_EQ(FindComponent(&owner, "missing"), nullptr);
        EXPECT_EQ(Owner(a), &owner);
        EXPECT_EQ(ComponentIndex(b), 1);
        delete a.data();
        EXPECT_EQ(ComponentCount(&owner), 1);
    }
    EXPECT_TRUE(b.isNull()) << "the owner frees its components";
}

TEST(Components, NamesAreIdentifiersUniqueInTheOwner)
{
    TTestComponent owner;
    auto* a = new TTestComponent(&owner);
    auto* b = new TTestComponent(&owner);
    SetComponentName(a, "Edit1");
    EXPECT_THROW(SetComponentName(b, "EDIT1"), EComponentError);
    EXPECT_THROW(SetComponentName(b, "1Edit"), EComponentError);
    EXPECT_THROW(SetComponentName(b, "my edit"), EComponentError);
    SetComponentName(b, "Edit2");
    EXPECT_EQ(b->objectName(), "Edit2");
}

TEST(Components, ClassesAreCreatedByName)
{
    TTestComponent owner;
    QObject* c = CreateComponent("ttestcomponent", &owner);
    EXPECT_STREQ(c->metaObject()->className(), "TTestComponent");
    EXPECT_EQ(Owner(c), &owner);
    QObject* button = CreateComponent("TButton", nullptr);
    EXPECT_TRUE(qobject_cast<TButton*>(button));
    delete button;
    try {
        CreateComponent("TNoSuchClass", &owner);
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
    }
}

TEST(Properties, PublishedAreTheCapitalisedOnes)
{
    TTestComponent c;
    QStringList names;
    for (const TPropInfo& p : GetPropList(&c))
        names << p.Name;
    EXPECT_TRUE(names.contains("Number"));
    EXPECT_TRUE(names.contains("Tag"));
    EXPECT_FALSE(names.contains("hidden"));
    EXPECT_FALSE(names.contains("objectName"));
    EXPECT_FALSE(IsPublishedProp(&c, "hidden"));
    EXPECT_TRUE(IsPublishedProp(&c, "number")) << "names compare without case";
}

TEST(Properties, ReadAndSetByNameWithIdentifiers)
{
    TTestComponent c;
    SetPropValue(&c, "Number", "42");
    SetPropValue(&c, "Ratio", 1.5);
    SetPropValue(&c, "Flag", "True");
    SetEnumProp(&c, "Kind", "tkThird");
    SetSetProp(&c, "Kinds", "[tkFirst, tkThird]");
    SetPropValue(&c, "Color", "clBtnFace");
    EXPECT_EQ(c.Number, 42);
    EXPECT_EQ(c.Ratio, 1.5);
    EXPECT_TRUE(c.Flag);
    EXPECT_EQ(c.Kind, tkThird);
    EXPECT_EQ(c.Kinds, (TTestKinds{tkFirst, tkThird}));
    EXPECT_EQ(c.Kinds.Bits, 5u);
    EXPECT_EQ(c.Color, clBtnFace);
    EXPECT_EQ(GetEnumProp(&c, "Kind"), "tkThird");
    EXPECT_EQ(GetSetProp(&c, "Kinds", true), "[tkFirst, tkThird]");
    EXPECT_EQ(GetOrdProp(&c, "Kinds"), 5);
    EXPECT_EQ(GetEnumProp(&c, "Color"), "clBtnFace");
    SetPropValue(&c, "Color", "$00F0E8D9");
    EXPECT_EQ(c.Color, TColor(0xF0E8D9));
    SetOrdProp(&c, "Kind", 1);
    EXPECT_EQ(c.Kind, tkSecond);
}

TEST(Properties, WrongValuesNameTheComponentAndProperty)
{
    TTestComponent c;
    SetComponentName(&c, "Comp1");
    struct Case {
        const char* prop;
        QVariant value;
        const char* expected;
    };
    const Case cases[] = {
        {"Number", "abc", "Comp1.Number: Invalid property value abc"},
        {"Kind", "tkFourth", "Comp1.Kind: Invalid property value tkFourth"},
        {"Kind", 7, "Comp1.Kind: Invalid property value 7"},
        {"Kinds", "[tkFirst, nope]", "Comp1.Kinds: Invalid property value nope"},
        {"Flag", "maybe", "Comp1.Flag: Invalid property value maybe"},
    };
    for (const Case& k : cases) {
        try {
            SetPropValue(&c, k.prop, k.value);
            ADD_FAILURE() << k.prop << " accepted " << k.value.toString().toStdString();
        } catch (const EPropertyError& e) {
            EXPECT_TRUE(e.Message().startsWith(k.expected)) << e.Message().toStdString();
        }
    }
    EXPECT_THROW(GetPropValue(&c, "Missing"), EPropertyError);
    EXPECT_EQ(c.Number, 0) << "nothing was changed";
}

TEST(Properties, WidgetsPublishGeometryStateAndFont)
{
    TPanel panel;
    auto* button = new TButton(&panel);
    SetPropValue(button, "Left", 10);
    SetPropValue(button, "Top", 20);
    SetPropValue(button, "Width", 90);
    SetPropValue(button, "Height", 30);
    SetPropValue(button, "Caption", "OK");
    SetPropValue(button, "Font.Style", "[fsBold]");
    SetPropValue(button, "Font.Height", -13);
    SetPropValue(button, "Visible", false);
    EXPECT_EQ(button->geometry(), QRect(10, 20, 90, 30));
    EXPECT_EQ(button->text(), "OK");
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->font().pixelSize(), 13);
    EXPECT_FALSE(GetPropValue(button, "Visible").toBool());
    SetPropValue(button, "Visible", true);
    EXPECT_TRUE(GetPropValue(button, "Visible").toBool()) << "visible as its own flag, the parent not shown";
}

TEST(Events, BoundByMethodNameAndCalledWithVarParameters)
{
    TTestForm form;
    TTestComponent c(&form);
    SetComponentName(&c, "Comp");
    EXPECT_TRUE(BindEventProp(&c, "OnChange", &form, "btnOkClick"));
    EXPECT_TRUE(BindEventProp(&c, "OnKey", &form, "editkey"));
    EXPECT_FALSE(BindEventProp(&c, "OnChange", &form, "EditKey")) << "a handler of another signature";
    EXPECT_FALSE(BindEventProp(&c, "OnChange", &form, "NoSuchMethod"));
    EXPECT_FALSE(BindEventProp(&c, "Number", &form, "btnOkClick"));
    EXPECT_FALSE(BindEventProp(&c, "OnChange", nullptr, "btnOkClick"));
    c.OnChange(&c);
    QChar key = u'a';
    c.OnKey(&c, key);
    EXPECT_EQ(form.Calls, (QStringList{"btnOkClick:Comp", "EditKey:a"}));
    EXPECT_EQ(key, u'X');
    EXPECT_EQ(GetMethodProp(&c, "OnChange").MethodName(), "btnOkClick");

    int called = 0;
    c.OnChange = [&](QObject*) { ++called; };
    c.OnChange(&c);
    EXPECT_EQ(called, 1);
    c.OnChange = {};
    c.OnChange(&c);
    EXPECT_EQ(called, 1);
}

TEST(Collections, ItemsAddInsertAndReportChanges)
{
    TTestComponent c;
    TTestItems* items = c.Items();
    auto* a = static_cast<TTestItem*>(items->Add());
    auto* b = static_cast<TTestItem*>(items->Insert(0));
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    const int before = items->Updates;
    items->BeginUpdate();
    items->Add();
    items->Add();
    items->EndUpdate();
    EXPECT_EQ(items->Updates, before + 1) << "one notification for the whole update";
    delete a;
    EXPECT_EQ(items->Count(), 3);
    EXPECT_THROW(items->Items(5), EListError);
}

TEST(Components, OnDestroyReachesTheFormsOwnHandler)
{
    TTestForm::Destroyed.clear();
    {
        TTestComponent owner;
        auto* form = new TTestForm(&owner);
        SetComponentName(form, "frmOwned");
        form->Calls << "alive";
        ASSERT_TRUE(BindEventProp(form, "OnDestroy", form, "FormDestroy"));
    }
    auto* freed = new TTestForm;
    SetComponentName(freed, "frmFreed");
    ASSERT_TRUE(BindEventProp(freed, "OnDestroy", freed, "FormDestroy"));
    FreeComponent(freed);
    EXPECT_EQ(TTestForm::Destroyed, (QStringList{"frmOwned:alive", "frmFreed:"}));
}

namespace mod_test {
FX_ENUM(TLocalKind, lkOne, lkTwo)
FX_SET(TLocalKinds, TLocalKind)
FX_EVENT(TLocalEvent, QObject*, int&)

class TLocalComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(mod_test::TLocalKind Kind MEMBER Kind)
    Q_PROPERTY(mod_test::TLocalKinds Kinds MEMBER Kinds)
    Q_PROPERTY(mod_test::TLocalEvent OnCount MEMBER OnCount)
public:
    using QObject::QObject;
    TLocalKind Kind = lkOne;
    TLocalKinds Kinds;
    TLocalEvent OnCount;
public slots:
    void Count(QObject*, int& n) { ++n; }
};
}  // namespace mod_test

TEST(Properties, TypesOfAModuleNamespaceWorkByIdentifier)
{
    mod_test::TLocalComponent c;
    SetEnumProp(&c, "Kind", "lkTwo");
    SetSetProp(&c, "Kinds", "[lkOne, lkTwo]");
    EXPECT_EQ(c.Kind, mod_test::lkTwo);
    EXPECT_EQ(c.Kinds.Bits, 3u);
    EXPECT_TRUE(BindEventProp(&c, "OnCount", &c, "Count"));
    int n = 0;
    c.OnCount(&c, n);
    EXPECT_EQ(n, 1);
}

#include "ComponentsTest.moc"
