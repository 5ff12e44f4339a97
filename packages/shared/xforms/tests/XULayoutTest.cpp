// Described layouts: widgets found or created from a description, blocks and cells of the layout grid, values
// exchanged with a bag through prefixes, bindings and labels.
#include "Controls.h"
#include "FxLayouts.h"
#include "SysDump.h"
#include "XULayout.h"
#include "XUTestUtil.h"
#include "fxEdits.h"

#include <QApplication>
#include <QTest>

namespace {
const char* const TypesText = R"(<types>
  <type id="box"><attrib name="blockmode"/><attrib name="caption"/><attrib name="border"/>
    <element name="tedit" type="tedit"/></type>
  <type id="tedit" kind="object"><attrib name="name"/><attrib name="caption"/><attrib name="param_prefix"/>
    <attrib name="param_bind"/><attrib name="autowidth"/><attrib name="valign"/><attrib name="indent"/></type>
  <type id="panelbox" kind="object"><attrib name="name"/><attrib name="blockmode"/></type>
  <type id="nothing" kind="object"><attrib name="name"/></type>
</types>)";

int g_inits = 0;

// An edit whose values are "Text" and, when its label has a caption, "Label"; the description's caption labels it.
struct TestEditType : Implements<TInterfacedObject, IXUType, IXUData> {
    QObject* CreateInstance(TXULayout* layout, IXItem*, IXItem*) override { return new TfxEdit(layout->get_Owner()); }
    void InitInstance(QObject* instance, TXULayout*, TXUWidget*, IXItem*, IXItem* typeData) override
    {
        ++g_inits;
        auto* edit = static_cast<TfxEdit*>(instance);
        const QString caption = VarToStr(typeData->get_Attr("caption"));
        if (!caption.isEmpty()) {
            edit->Lab()->SetCaption(caption);
            edit->Lab()->SetVisible(true);
        }
    }
    void GetData(QObject* instance, TXUWidget*, IDump* values) override
    {
        auto* edit = static_cast<TfxEdit*>(instance);
        values->set_ByName("Text", Variant(edit->GetText()));
        if (!edit->Lab()->Caption().isEmpty())
            values->set_ByName("Label", Variant(edit->Lab()->Caption()));
    }
    void SetData(QObject* instance, TXUWidget*, IDump* values) override
    {
        if (values->IndexOf("Text") >= 0)
            static_cast<TfxEdit*>(instance)->SetText(VarToStr(values->get_ByName("Text")));
    }
};
struct PanelType : Implements<TInterfacedObject, IXUType> {
    QObject* CreateInstance(TXULayout* layout, IXItem*, IXItem*) override { return new TPanel(layout->get_Owner()); }
    void InitInstance(QObject*, TXULayout*, TXUWidget*, IXItem*, IXItem*) override {}
};
struct NothingType : Implements<TInterfacedObject, IXUType> {
    QObject* CreateInstance(TXULayout*, IXItem*, IXItem*) override { return nullptr; }
    void InitInstance(QObject*, TXULayout*, TXUWidget*, IXItem*, IXItem*) override {}
};

void RegisterTestTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    XUTypeLib()->RegisterType("tedit", [](const QString&, IPtr<IXUType>& h) { h = make_intf<TestEditType, IXUType>(); });
    XUTypeLib()->RegisterType("panelbox", [](const QString&, IPtr<IXUType>& h) { h = make_intf<PanelType, IXUType>(); });
    XUTypeLib()->RegisterType("nothing", [](const QString&, IPtr<IXUType>& h) { h = make_intf<NothingType, IXUType>(); });
}

class XULayoutTest : public ::testing::Test {
protected:
    XULibScope lib_{{{"*.xu.types.xml", {TypesText}}, {"*.xu.styles.xml", {"<styles/>"}}}};
    TForm form_{nullptr};

    void SetUp() override
    {
        RegisterTestTypes();
        form_.resize(420, 200);
    }
    TXULayout* Load(const QString& xml)
    {
        desc_ = ParseTestDoc(xml);
        TXULayout* layout = GetXULayout(&form_);
        layout->Load(desc_.get(), false);
        return layout;
    }
    TfxEdit* Edit(const QString& name) { return qobject_cast<TfxEdit*>(FindComponent(&form_, name)); }
    IPtr<IXItem> desc_;
};
}  // namespace

TEST_F(XULayoutTest, BlocksAndCellsPlaceTheControls)
{
    g_inits = 0;
    TXULayout* layout = Load(R"(<rcdata>
      <box blockmode="rows" caption="Параметры" border="true">
        <tedit name="e1" caption="&amp;Первое" autowidth="true"/>
        <box blockmode="cols"><tedit name="e2" caption="Второе"/><tedit name="e3" caption="Третье" indent="2"/></box>
      </box>
      <tedit name="loose"/>
    </rcdata>)");
    EXPECT_EQ(GetXULayout(&form_), layout);
    ASSERT_EQ(layout->get_WidgetCount(), 4);
    EXPECT_EQ(g_inits, 4);
    auto* grid = qobject_cast<TfxLayoutGrid*>(Edit("e1")->parentWidget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget(), &form_);
    TfxLayoutPanel* block = grid->Layout()->Child(0);
    EXPECT_EQ(block->BlockMode(), xbmRows);
    EXPECT_TRUE(block->Grouping());
    EXPECT_EQ(block->Caption(), "Параметры");
    EXPECT_EQ(block->Child(0)->Control(), Edit("e1"));
    EXPECT_TRUE(block->Child(0)->Attributes()->AutoWidth());
    EXPECT_EQ(block->Child(1)->BlockMode(), xbmCols);
    EXPECT_EQ(block->Child(1)->Child(1)->Attributes()->Indent(), 2);
    TfxLayoutPanel* cell = nullptr;
    EXPECT_FALSE(grid->Layout()->FindControl(Edit("loose"), cell));  // a control outside blocks gets no cell

    form_.show();
    QApplication::processEvents();
    const QPoint p1 = Edit("e1")->mapTo(&form_, QPoint()), p2 = Edit("e2")->mapTo(&form_, QPoint()),
                 p3 = Edit("e3")->mapTo(&form_, QPoint());
    EXPECT_LT(p1.y(), p2.y());  // rows: one under another
    EXPECT_EQ(p2.y(), p3.y());  // columns: side by side
    EXPECT_LT(p2.x(), p3.x());
    SaveScreenshot(&form_, "xulayout_blocks");

    // typed text reaches the bag
    QTest::mouseClick(Edit("e2"), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    IPtr<IDump> values = GetDumpIntf();
    values->set_ByName("__getdatalabels__", Variant(true));
    layout->GetData(values.get());
    EXPECT_EQ(Edit("e2")->GetText(), "abc");
    EXPECT_EQ(VarToStr(values->get_ByName("e2.Label")), "Второе=abc");
    EXPECT_EQ(VarToStr(values->get_ByName("e1.Label")), "Первое");
    EXPECT_EQ(values->IndexOf("loose.Label"), -1);
}

TEST_F(XULayoutTest, AnExistingComponentIsTakenOverAndStillInitialised)
{
    auto* own = new TfxEdit(&form_);
    SetComponentName(own, "e1");
    g_inits = 0;
    TXULayout* layout = Load(R"(<rcdata><tedit name="E1" caption="Своё"/></rcdata>)");
    ASSERT_EQ(layout->get_WidgetCount(), 1);
    TXUWidget* w = layout->FindWidget("TEDIT", "e1", true);
    EXPECT_EQ(w->get_Instance(), own);
    EXPECT_FALSE(w->get_Created());
    EXPECT_EQ(g_inits, 1);
    EXPECT_EQ(own->Lab()->Caption(), "Своё");
    // asking again for the same item finds the widget; a new name made after loading is initialised at once
    IPtr<IXItem> again = ParseTestDoc(R"(<tedit name="e1"/>)");
    EXPECT_EQ(layout->GetWidget(again.get()), w);
    IPtr<IXItem> fresh = ParseTestDoc(R"(<tedit name="e9" caption="Новое"/>)");
    TXUWidget* w9 = layout->GetWidget(fresh.get());
    EXPECT_TRUE(w9->get_Created());
    EXPECT_TRUE(w9->get_Loaded());
    EXPECT_EQ(g_inits, 2);
    EXPECT_EQ(w9->get_Instance()->objectName(), "e9");

    EXPECT_EQ(messageOf([&] { layout->FindWidget("tedit", "zz", true); }), "Элемент tedit.zz не найден");
    EXPECT_EQ(layout->FindWidget("tedit", "zz", false), nullptr);
    EXPECT_EQ(messageOf([&] { layout->GetInstance("a.b", true); }), "Элемент с именем \"a.b\" не найден");
    EXPECT_EQ(messageOf([&] { Load("<rcdata><unknown/></rcdata>"); }), "XU: Неизвестный тип \"unknown\"");
}

TEST_F(XULayoutTest, ADestroyedInstanceLeavesTheWidget)
{
    TXULayout* layout = Load(R"(<rcdata><tedit name="gone"/><nothing name="none"/></rcdata>)");
    TXUWidget* w = layout->FindWidget("tedit", "gone", true);
    delete w->get_Instance();
    EXPECT_EQ(w->get_Instance(), nullptr);
    EXPECT_EQ(layout->get_WidgetCount(), 2);
    // widgets without a component take no part in the exchange
    IPtr<IDump> values = GetDumpIntf();
    layout->GetData(values.get());
    layout->SetData(values.get());
    EXPECT_EQ(values->get_Count(), 0);
    EXPECT_EQ(layout->FindWidget("nothing", "none", true)->get_Instance(), nullptr);
}

TEST_F(XULayoutTest, AContainerObjectHoldsItsBlock)
{
    TXULayout* layout = Load(R"(<rcdata><panelbox name="pb" blockmode="cols"><tedit name="a"/><tedit name="b"/></panelbox></rcdata>)");
    auto* panel = qobject_cast<QWidget*>(layout->GetInstance("pb", true));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &form_);
    auto* grid = qobject_cast<TfxLayoutGrid*>(Edit("a")->parentWidget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget(), panel);
    EXPECT_EQ(grid->Layout()->Child(0)->BlockMode(), xbmCols);
}

TEST_F(XULayoutTest, PrefixesAndBindingsExchangeValues)
{
    TXULayout* layout = Load(R"(<rcdata>
      <tedit name="p" param_prefix="flt."/>
      <tedit name="b" param_prefix="x." param_bind="Outer=Text; Const='fixed'; Br=[br]"/>
      <tedit name="plain"/>
    </rcdata>)");
    Edit("p")->SetText("one");
    Edit("b")->SetText("two");
    Edit("plain")->SetText("three");
    IPtr<IDump> out = GetDumpIntf();
    layout->GetData(out.get());
    EXPECT_EQ(VarToStr(out->get_ByName("flt.Text")), "one");
    EXPECT_EQ(VarToStr(out->get_ByName("x.Outer")), "two");
    EXPECT_EQ(VarToStr(out->get_ByName("Const")), "fixed");
    EXPECT_EQ(VarToStr(out->get_ByName("Br")), "br");
    EXPECT_EQ(out->IndexOf("x.Const"), -1);
    EXPECT_EQ(VarToStr(out->get_ByName("Text")), "three");

    IPtr<IDump> in = GetDumpIntf();
    in->set_ByName("flt.Text", Variant("uno"));
    in->set_ByName("x.Outer", Variant("dos"));
    in->set_ByName("Const", Variant("ignored"));
    in->set_ByName("text", Variant("tres"));
    layout->SetData(in.get());
    EXPECT_EQ(Edit("p")->GetText(), "uno");
    EXPECT_EQ(Edit("b")->GetText(), "dos");
    EXPECT_EQ(Edit("plain")->GetText(), "tres");

    // a bag without the widget's names leaves it as it is
    IPtr<IDump> none = GetDumpIntf();
    none->set_ByName("other", Variant(1));
    layout->SetData(none.get());
    EXPECT_EQ(Edit("plain")->GetText(), "tres");
    EXPECT_EQ(Edit("p")->GetText(), "uno");
}
