// The type registry and the type data of widget items: inheritance of declarations, style precedence, cutting to
// the schema and merging of repeated elements.
#include "XULayout.h"
#include "XUTestUtil.h"

namespace {
const char* const TypesText = R"(<types>
  <type id="base" kind="object" tier="base">
    <attrib name="name"/><attrib name="caption" prop="true"/><attrib name="style"/>
  </type>
  <type id="field" inherit="base" kind="control" tier="field">
    <attrib name="width"/>
    <element name="col" occurs="*" occurs_key="name"><attrib name="name"/><attrib name="w"/></element>
    <element name="note" occurs="*"><attrib name="t"/></element>
    <element name="sql"/>
    <element name="sub" type="base"/>
  </type>
  <type id="loop1" inherit="loop2"/><type id="loop2" inherit="loop1"/>
  <type id="orphan" inherit="nowhere"/>
</types>)";

const char* const StylesText = R"(<styles>
  <style id="field" caption="type" width="1"/>
  <style id="wide" caption="style" width="2"/>
  <style id="field.wide" caption="type.style"/>
  <style id="chained" inherit="chainbase" caption="chained"/>
  <style id="chainbase" caption="chainbase" width="7"/>
  <style id="base" caption="base-default"/>
</styles>)";

struct Counted : Implements<TInterfacedObject, IXUType> {
    QObject* CreateInstance(TXULayout*, IXItem*, IXItem*) override { return nullptr; }
    void InitInstance(QObject*, TXULayout*, TXUWidget*, IXItem*, IXItem*) override {}
};
int g_made = 0;
void MakeCounted(const QString&, IPtr<IXUType>& h)
{
    ++g_made;
    h = make_intf<Counted, IXUType>();
}

IPtr<IXItem> Item(const QString& xml)
{
    return ParseTestDoc(xml);
}

class XUTypeData : public ::testing::Test {
protected:
    XULibScope lib_{{{"*.xu.types.xml", {TypesText}}, {"*.xu.styles.xml", {StylesText}}}};
    TXULayout layout_;

    IPtr<IXItem> Data(const QString& xml)
    {
        IPtr<IXItem> info, data;
        layout_.GetXUTypeData(Item(xml).get(), info, data);
        return data;
    }
};
}  // namespace

TEST(XUTypeLibTest, HandlersAreMadeOnceAndUnknownNamesRaise)
{
    TXUTypeLib lib;
    lib.RegisterType("Counted", &MakeCounted);
    g_made = 0;
    IPtr<IXUType> a, b;
    lib.GetType("counted", a);
    lib.GetType("COUNTED", b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(messageOf([&] {
                  IPtr<IXUType> h;
                  lib.GetType("nothing", h);
              }),
              "XU: Обработчик типа \"nothing\" не зарегистрирован");
}

TEST_F(XUTypeData, TypeInfoMergesBasesAndKeepsTheBaseValue)
{
    IPtr<IXItem> info = XUTypeLib()->GetTypeInfo("field");
    EXPECT_EQ(VarToStr(info->get_Attr("id")), "field");
    EXPECT_EQ(VarToStr(info->get_Attr("kind")), "object");  // the base's value wins
    EXPECT_EQ(VarToStr(info->get_Attr("tier")), "base");
    // the type's own declarations come first, then the base's
    EXPECT_EQ(VarToStr(info->get_Items(0)->get_Attr("name")), "width");
    EXPECT_EQ(XMatchPatt(info.get(), "attrib")->get_Count(), 4);
    EXPECT_EQ(messageOf([] { XUTypeLib()->GetTypeInfo("nowhere-type"); }), "XU: Неизвестный тип \"nowhere-type\"");
    EXPECT_EQ(messageOf([] { XUTypeLib()->GetTypeInfo("orphan"); }), "XU: Неизвестный тип \"nowhere\"");
    EXPECT_NE(messageOf([] { XUTypeLib()->GetTypeInfo("loop1"); }), "<no exception>");
}

TEST_F(XUTypeData, StylePrecedence)
{
    struct Case {
        const char* item;
        const char* caption;
        const char* width;
    } cases[] = {
        {"<field/>", "type", "1"},
        {"<field style='wide'/>", "type.style", "2"},
        {"<field style='wide' caption='own'/>", "own", "2"},
        {"<field style='chained'/>", "chained", "7"},
        {"<field style='unknown'/>", "type", "1"},
        {"<field width='9' style='chained'/>", "chained", "9"},
    };
    for (const Case& c : cases) {
        IPtr<IXItem> data = Data(c.item);
        SCOPED_TRACE(c.item);
        EXPECT_EQ(data->get_Name(), "field");
        EXPECT_EQ(VarToStr(data->get_Attr("caption")), c.caption);
        EXPECT_EQ(VarToStr(data->get_Attr("width")), c.width);
    }
}

TEST_F(XUTypeData, ResourceStylesComeAfterTheGlobalLibrary)
{
    IPtr<IXItem> form = Item(R"(<form><styles><style id="wide" caption="rc-wide"/><style id="field" width="5"/></styles>
      <template><rcdata/></template></form>)");
    layout_.LoadRCStyles(FindXItem(form.get(), "template/rcdata", true).get());
    ASSERT_TRUE(layout_.get_RCStyles());
    IPtr<IXItem> data = Data("<field style='wide'/>");
    // global: type, wide, field.wide; then resource: type (width 5), wide (caption)
    EXPECT_EQ(VarToStr(data->get_Attr("caption")), "rc-wide");
    EXPECT_EQ(VarToStr(data->get_Attr("width")), "5");

    // a later resource replaces a style of the same id
    IPtr<IXItem> again = Item(R"(<form><styles><style id="wide" width="6"/></styles><template><rcdata/></template></form>)");
    layout_.LoadRCStyles(FindXItem(again.get(), "template/rcdata", true).get());
    data = Data("<field style='wide'/>");
    EXPECT_EQ(VarToStr(data->get_Attr("caption")), "type.style");
    EXPECT_EQ(VarToStr(data->get_Attr("width")), "6");
}

TEST_F(XUTypeData, AnEmptyResourceStyleListHoldsNoStyles)
{
    IPtr<IXItem> form = Item("<form><styles/><template><rcdata/></template></form>");
    layout_.LoadRCStyles(FindXItem(form.get(), "template/rcdata", true).get());
    EXPECT_EQ(VarToStr(Data("<field/>")->get_Attr("caption")), "type");
}

TEST_F(XUTypeData, UndeclaredContentIsCutAndRepeatedElementsMergeByKey)
{
    IPtr<IXItem> form = Item(R"(<form><styles>
        <style id="field"><col name="a" w="1"/><col name="b" w="2"/><note t="s"/><sql>select 1</sql></style>
      </styles><template><rcdata/></template></form>)");
    layout_.LoadRCStyles(FindXItem(form.get(), "template/rcdata", true).get());
    IPtr<IXItem> data = Data(R"(<field junk="x" name="f"><col name="b" w="20"/><col name="c" w="3"/><note t="i"/>
        <sql>select 2</sql><bogus/><sub caption="inner" junk="y"/></field>)");
    EXPECT_TRUE(data->get_Attr("junk").IsEmptyOrNull());
    EXPECT_EQ(VarToStr(data->get_Attr("name")), "f");
    IPtr<IXItemList> cols = XMatchPatt(data.get(), "col");
    ASSERT_EQ(cols->get_Count(), 3);
    EXPECT_EQ(VarToStr(cols->get_Items(0)->get_Attr("w")), "1");
    EXPECT_EQ(VarToStr(cols->get_Items(1)->get_Attr("w")), "20");
    EXPECT_EQ(VarToStr(cols->get_Items(2)->get_Attr("name")), "c");
    EXPECT_EQ(XMatchPatt(data.get(), "note")->get_Count(), 2);  // no key: they accumulate
    EXPECT_EQ(XMatchPatt(data.get(), "sql")->get_Count(), 1);
    EXPECT_EQ(VarToStr(FindXItem(data.get(), "sql", true)->get_Value()), "select 2");
    EXPECT_EQ(XMatchPatt(data.get(), "bogus")->get_Count(), 0);
    // a typed element is resolved as a widget of its own type, with that type's styles
    IPtr<IXItem> sub = FindXItem(data.get(), "sub", true);
    EXPECT_EQ(VarToStr(sub->get_Attr("caption")), "inner");
    EXPECT_TRUE(sub->get_Attr("junk").IsEmptyOrNull());
    EXPECT_EQ(VarToStr(FindXItem(Data("<field><sub/></field>").get(), "sub", true)->get_Attr("caption")), "base-default");
}
