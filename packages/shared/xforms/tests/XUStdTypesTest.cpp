// The standard widget types over the shipped type and style libraries: the components they make, the description
// applied to them, and the values they exchange; actions and menus built from descriptions.
#include "ActnList.h"
#include "Controls.h"
#include "DataCtrls.h"
#include "FxLayouts.h"
#include "Menus.h"
#include "SysDump.h"
#include "XUStdTypes.h"
#include "XUTestUtil.h"
#include "fxDataActns.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace {
class XUStdTypesTest : public ::testing::Test {
protected:
    XULibScope lib_{{{"*.xu.types.xml", {XUCatalogText("std.xu.types.xml")}},
                     {"*.xu.styles.xml", {XUCatalogText("std.xu.styles.xml")}}}};
    TForm form_{nullptr};

    TXULayout* Load(const QString& xml)
    {
        desc_.push_back(ParseTestDoc(xml));
        TXULayout* layout = GetXULayout(&form_);
        layout->Load(desc_.back().get(), false);
        return layout;
    }
    template <class T>
    T* Get(const QString& name)
    {
        return qobject_cast<T*>(FindComponent(&form_, name));
    }
    std::vector<IPtr<IXItem>> desc_;
};

const char* const InputForm = R"(<rcdata>
  <layout name="lay" blockmode="rows" border="true">
    <edit name="txt" Text="начало"><property name="Lab"><property name="Caption">&amp;Имя</property></property></edit>
    <edit name="qty" EditType="integer" Width="150"><property name="Lab"><property name="Caption">Количество</property></property></edit>
    <edit name="dt" class="TfxDateEdit"/>
    <edit name="memo" class="TfxMemo" Height="40"/>
    <edit name="cmb" class="TfxComboBox" Style="csDropDownList"/>
    <checkbox name="chk"><property name="Caption">Флаг</property></checkbox>
    <dateperiod name="per"/>
    <button name="btn"><property name="Caption">Готово</property></button>
  </layout>
</rcdata>)";
}  // namespace

TEST_F(XUStdTypesTest, AllTwelveTypesAreRegistered)
{
    for (const char* name : {"layout", "control", "edit", "dateperiod", "button", "checkbox", "grid", "action",
                             "menubar", "menupopup", "datasource", "query"})
        EXPECT_TRUE(XUTypeLib()->IsRegistered(QString::fromLatin1(name))) << name;
    IPtr<IXUType> bar, popup;
    XUTypeLib()->GetType("menubar", bar);
    XUTypeLib()->GetType("menupopup", popup);
    EXPECT_NE(bar.get(), popup.get());
}

TEST_F(XUStdTypesTest, AnInputFormExchangesEveryValuedType)
{
    TXULayout* layout = Load(InputForm);
    ASSERT_NE(Get<TfxLayoutGrid>("lay"), nullptr);
    EXPECT_TRUE(Get<TfxLayoutGrid>("lay")->Layout()->Grouping());
    ASSERT_NE(Get<TfxEdit>("txt"), nullptr);  // no class: a plain edit
    EXPECT_TRUE(Get<TfxEdit>("txt")->Lab()->Visible());
    ASSERT_NE(Get<TfxDateEdit>("dt"), nullptr);
    ASSERT_NE(Get<QPlainTextEdit>("memo"), nullptr);
    auto* cmb = Get<TfxComboBox>("cmb");
    ASSERT_NE(cmb, nullptr);
    cmb->addItems({"один", "два", "три"});
    cmb->SetItemIndex(0);
    EXPECT_EQ(Get<TfxButton>("btn")->Caption(), "Готово");
    TfxLayoutPanel* qtyCell = nullptr;
    ASSERT_TRUE(Get<TfxLayoutGrid>("lay")->Layout()->FindControl(Get<TfxEdit>("qty"), qtyCell));
    EXPECT_EQ(qtyCell->DesignWidth(), 150);  // the cell keeps the width the description gave

    form_.resize(420, 360);
    form_.show();
    QApplication::processEvents();
    // the user types a quantity and ticks the box
    QTest::mouseClick(Get<TfxEdit>("qty"), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "42");
    auto* chk = Get<TfxCheckBox>("chk");
    QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, chk->height() / 2));
    EXPECT_TRUE(chk->Checked());
    SaveScreenshot(&form_, "xustdtypes_input");

    IPtr<IDump> values = GetDumpIntf();
    values->set_ByName("__getdatalabels__", Variant(true));
    layout->GetData(values.get());
    EXPECT_EQ(VarToStr(values->get_ByName("txt.Label")), "Имя=начало");
    EXPECT_EQ(VarToStr(values->get_ByName("qty.Label")), "Количество=42");
    EXPECT_TRUE(values->get_ByName("Checked").ToBool());
    EXPECT_EQ(VarToStr(values->get_ByName("chk.Label")), "Флаг");
    EXPECT_EQ(values->get_ByName("interval").ToInt(), int(Get<TfxDatePeriodEdit>("per")->Interval()));

    // each widget on its own; the period is a custom one, so that its start is taken as given
    Get<TfxDatePeriodEdit>("per")->SetIntervalOrd(6);
    struct Case {
        const char* name;
        const char* in;
        Variant value;
        const char* readName;
        Variant expected;
    } cases[] = {
        {"txt", "Value", Variant("новое"), "Text", Variant("новое")},
        {"qty", "Value", Variant(7), "Value", Variant(7)},
        {"qty", "Value", Variant(Null), "Value", Variant(Null)},  // an empty integer edit gives Null
        {"dt", "Value", Variant(TDateTime(46000)), "Value", Variant(TDateTime(46000))},
        {"dt", "Value", Variant(Null), "Value", Variant(Null)},
        {"memo", "Text", Variant("a\nb"), "Text", Variant("a\nb")},
        {"cmb", "Index", Variant(2), "Text", Variant("три")},
        {"cmb", "Text", Variant("два"), "Index", Variant(2)},  // a drop-down list ignores the text
        {"chk", "Checked", Variant(false), "Checked", Variant(false)},
        {"per", "DTLo", Variant(TDateTime(46023)), "DTLo", Variant(TDateTime(46023))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.in);
        TXUWidget* w = nullptr;
        for (int i = 0; i < layout->get_WidgetCount() && !w; ++i)
            if (layout->get_Widgets(i)->get_Name() == c.name)
                w = layout->get_Widgets(i);
        ASSERT_NE(w, nullptr);
        IPtr<IXUData> data;
        ASSERT_TRUE(Supports(w->get_Handler(), data));
        IPtr<IDump> in = GetDumpIntf();
        in->set_ByName(c.in, c.value);
        data->SetData(w->get_Instance(), w, in.get());
        IPtr<IDump> out = GetDumpIntf();
        data->GetData(w->get_Instance(), w, out.get());
        ASSERT_GE(out->IndexOf(c.readName), 0) << Dump_Names(out.get(), ",").toStdString();
        const Variant got = out->get_ByName(c.readName);
        if (c.expected.IsNull())
            EXPECT_TRUE(got.IsNull()) << VarToStr(got).toStdString();
        else
            EXPECT_EQ(VarToStr(got), VarToStr(c.expected));
        if (QString::fromLatin1(c.name) == "chk")
            EXPECT_EQ(out->IndexOf("Label"), -1);  // an unchecked box reports no label
    }
}

TEST_F(XUStdTypesTest, ActionsAndMenusFromDescriptions)
{
    TXULayout* layout = Load(R"(<rcdata>
      <action name="actOpen"><caption>Открыть</caption><category>Файл</category><shortcut>Ctrl+O</shortcut>
        <handler code="doc.open"/><target name="grid" datarequired="false"/></action>
      <action name="actFree"><caption>Свободное</caption></action>
      <menupopup name="pm">
        <item action="actOpen"/>
        <item action="actFree" after="actOpen"/>
        <item action="-"/>
        <item name="miLast" caption="Последний" default="1"/>
      </menupopup>
    </rcdata>)");
    auto* open = Get<TfxDataAction>("actOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Открыть");
    EXPECT_EQ(open->Category(), "Файл");
    EXPECT_EQ(open->ShortCut(), TextToShortCut("Ctrl+O"));
    EXPECT_EQ(open->HandlerCode, "doc.open");
    EXPECT_EQ(open->TargetName, "grid");
    EXPECT_FALSE(open->DataRequired);
    EXPECT_FALSE(open->DisableIfNoHandler);
    ASSERT_NE(open->ActionList(), nullptr);
    EXPECT_EQ(open->ActionList()->objectName(), "actionlist");
    IPtr<IXItem> desc = open->Description();
    ASSERT_TRUE(desc);
    EXPECT_EQ(VarToStr(FindXItem(desc.get(), "handler", true)->get_Attr("code")), "doc.open");
    EXPECT_EQ(Get<TfxDataAction>("actFree")->Category(), "Custom");

    auto* pm = Get<TPopupMenu>("pm");
    ASSERT_NE(pm, nullptr);
    TMenuItem* items = pm->Items();
    ASSERT_EQ(items->Count(), 4);
    EXPECT_EQ(items->Items(0)->Action(), open);
    EXPECT_EQ(items->Items(1)->Action(), Get<TfxDataAction>("actFree"));
    EXPECT_TRUE(items->Items(2)->IsLine());
    EXPECT_EQ(items->Items(3)->objectName(), "miLast");
    EXPECT_EQ(qobject_cast<TfxDataMenuItem*>(items->Items(3))->DefaultIndex, 1);
    (void)layout;

    EXPECT_EQ(messageOf([&] { Load(R"(<rcdata><query name="qNone"/></rcdata>)"); }),
              "TQueryXUType.CreateInstance: not implemented");
    GetXULayout(&form_)->Clear();
    EXPECT_EQ(messageOf([&] { Load(R"(<rcdata><grid name="g" datasource="missing"/></rcdata>)"); }),
              "Элемент datasource.missing не найден");
    GetXULayout(&form_)->Clear();
    EXPECT_EQ(messageOf([&] { Load(R"(<rcdata><edit name="e" menupopup="nomenu"/></rcdata>)"); }),
              "Элемент с именем \"nomenu\" не найден");
}

TEST_F(XUStdTypesTest, DataSourcesCarryTheirSqlToGrids)
{
    Load(R"(<rcdata><datasource name="ds" KeyFields="ID"><sql>select 1 from rdb$database</sql></datasource>
      <layout name="l2" blockmode="rows"><grid name="g" datasource="ds"/></layout></rcdata>)");
    auto* ds = Get<TfxDataQuery>("ds");
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->SQL().join("\n"), "select 1 from rdb$database");
    EXPECT_EQ(ds->KeyFields, "ID");
    auto* g = Get<TfxDataGrid>("g");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->DataSource(), nullptr);
    EXPECT_EQ(g->DataSource()->DataSet(), ds);
}

TEST_F(XUStdTypesTest, MenuEntriesFindTheirPlace)
{
    Load(R"(<rcdata>
      <action name="aNew"><caption>Создать</caption><category>Файл</category></action>
      <action name="aSave"><caption>Сохранить</caption><category>Файл</category></action>
      <action name="aOpts"><caption>Настройки</caption><category>Сервис</category></action>
      <action name="aPrint"><caption>Печать</caption><category>Файл</category></action>
      <action name="aHelp"><caption>Справка</caption><category>Справка</category></action>
      <action name="aAbout"><caption>О программе</caption></action>
      <menupopup name="pm"><item action="aNew"/><item action="aSave"/><item action="aOpts"/></menupopup>
    </rcdata>)");
    auto* pm = Get<TPopupMenu>("pm");
    ASSERT_NE(pm, nullptr);
    // a later description adds to the same menu: by category, before the service group, before a named action
    Load(R"(<rcdata><menupopup name="pm">
        <item action="aPrint"/><item action="aHelp"/><item action="aAbout" before="aSave"/><item action="aNew"/>
      </menupopup></rcdata>)");
    QStringList order;
    for (int i = 0; i < pm->Items()->Count(); ++i) {
        TMenuItem* m = pm->Items()->Items(i);
        order << (m->IsLine() ? QStringLiteral("-") : m->Action()->objectName());
    }
    EXPECT_EQ(order, (QStringList{"aNew", "aAbout", "aSave", "aPrint", "aHelp", "-", "aOpts"}));
}
