// Form resource files: templates chosen by parameters, their components read into the form with handlers bound,
// layout descriptions with the file's styles, embedded references; published properties set from descriptions.
#include "Controls.h"
#include "SysDump.h"
#include "XUTech.h"
#include "XUTestUtil.h"
#include "fxEdits.h"

#include <QApplication>
#include <QTest>

class TXUTestForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    Q_INVOKABLE void OkClick(QObject*) { ++clicks; }
    int clicks = 0;
};

namespace {
const char* const TypesText = R"(<types>
  <type id="pedit" kind="object"><attrib name="name"/><attrib name="Text" prop="true"/>
    <attrib name="ReadOnly" prop="TRUE"/><attrib name="EditType" prop="true"/><attrib name="Width" prop="true"/>
    <attrib name="hint" prop="false"/><element name="property" occurs="*" type="xprop"/></type>
  <type id="xprop"><attrib name="name"/><element name="property" occurs="*" type="xprop"/></type>
</types>)";

// An edit initialised from its description through the published properties.
struct PropEditType : Implements<TInterfacedObject, IXUType> {
    QObject* CreateInstance(TXULayout* layout, IXItem*, IXItem*) override { return new TfxEdit(layout->get_Owner()); }
    void InitInstance(QObject* instance, TXULayout* layout, TXUWidget*, IXItem* typeInfo, IXItem* typeData) override
    {
        RCDATA::InitProps(layout->get_Owner(), instance, typeInfo, typeData);
    }
};

class XUTechTest : public ::testing::Test {
protected:
    XULibScope lib_{{{"*.xu.types.xml", {TypesText}},
                     {"*.xu.styles.xml", {"<styles/>"}},
                     {"xutest.rcdata.xml", {XUFixtureText("xutest.rcdata.xml")}}}};
    TXUTestForm form_{nullptr};

    static void SetUpTestSuite()
    {
        if (!XUTypeLib()->IsRegistered("pedit"))
            XUTypeLib()->RegisterType("pedit", [](const QString&, IPtr<IXUType>& h) { h = make_intf<PropEditType, IXUType>(); });
        RCDATA::RegisterUnit(&TXUTestForm::staticMetaObject, "xutest");
    }
    TfxEdit* Edit(const QString& name) { return qobject_cast<TfxEdit*>(FindComponent(&form_, name)); }
};
}  // namespace

TEST_F(XUTechTest, TemplatesChosenByParametersBuildTheForm)
{
    IPtr<IDump> params = Dump_ByValues("kind", Variant("DOC"));
    ASSERT_TRUE(RCDATA::LoadForm(&form_, QString(), QString(), params.get(), false));
    auto* ok = qobject_cast<TButton*>(FindComponent(&form_, "btnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    ASSERT_NE(Edit("e1"), nullptr);
    ASSERT_NE(Edit("e2"), nullptr);
    EXPECT_EQ(Edit("e3"), nullptr);  // its match names another value
    ASSERT_NE(Edit("e4"), nullptr);
    // attribute values reach the published properties, quotes and all; the file's style applies
    EXPECT_EQ(Edit("e1")->GetText(), "it's \"quoted\"");
    EXPECT_TRUE(Edit("e1")->ReadOnly());
    EXPECT_FALSE(Edit("e2")->ReadOnly());
    EXPECT_EQ(Edit("e2")->EditType(), etInteger);  // an enumeration by the ending of its name
    EXPECT_EQ(Edit("e1")->toolTip(), "");          // declared without prop: not copied
    EXPECT_EQ(Edit("e4")->Lab()->Caption(), "Метка");
    EXPECT_TRUE(Edit("e4")->Lab()->Visible());
    EXPECT_EQ(Edit("e4")->Alignment(), taCenter);  // an unknown ending is ignored

    form_.resize(300, 200);
    form_.show();
    QApplication::processEvents();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form_.clicks, 1);  // the handler named in the text is bound to the form's method
    SaveScreenshot(&form_, "xutech_form");

    // without parameters only the templates without conditions apply; loading again updates what is there
    TXUTestForm other(nullptr);
    ASSERT_TRUE(RCDATA::LoadForm(&other, "xutest.rcdata.xml", "txutestform", nullptr, false));
    EXPECT_NE(FindComponent(&other, "e1"), nullptr);
    EXPECT_EQ(FindComponent(&other, "e2"), nullptr);
    ASSERT_TRUE(RCDATA::LoadForm(&other, "xutest.rcdata.xml", QString(), nullptr, false));
    EXPECT_EQ(GetXULayout(&other)->get_WidgetCount(), 4);
}

TEST_F(XUTechTest, MissingFilesAndBrokenTexts)
{
    EXPECT_FALSE(RCDATA::LoadForm(&form_, "none.rcdata.xml", QString(), nullptr, false));
    EXPECT_FALSE(RCDATA::LoadForm(&form_, "xutest.rcdata.xml", "NoSuchForm", nullptr, false));
    TForm unregistered(nullptr);
    EXPECT_EQ(messageOf([&] { RCDATA::LoadForm(&unregistered, QString(), QString(), nullptr, false); }),
              "XU: Модуль класса \"TForm\" не зарегистрирован");

    const int before = ComponentCount(&form_);
    const QString broken = messageOf([&] { RCDATA::LoadForm(&form_, "xutest.rcdata.xml", "Broken", nullptr, false); });
    EXPECT_TRUE(broken.contains("Line 4")) << broken.toStdString();
    EXPECT_EQ(ComponentCount(&form_), before);  // the form stays as it was

    const QString bad = messageOf([&] { RCDATA::LoadForm(&form_, "xutest.rcdata.xml", "BadValue", nullptr, false); });
    EXPECT_TRUE(bad.contains("Width")) << bad.toStdString();
    EXPECT_TRUE(bad.contains("\r\rinherited TfxEdit\r\nWidth = wide\r\nend")) << bad.toStdString();
}

TEST_F(XUTechTest, EmbeddedReferences)
{
    IPtr<IXItem> view = ParseTestDoc(R"(<view><form url="xutest.rcdata.xml" idref="main"/></view>)");
    EXPECT_TRUE(RCDATA::LoadInst(&form_, view.get(), nullptr, false));
    EXPECT_NE(Edit("e1"), nullptr);

    TXUTestForm byPath(nullptr);
    IPtr<IXItem> viaPath = ParseTestDoc(R"(<view><FORM><url>xutest.rcdata.xml/form[@name='Broken']</url></FORM></view>)");
    EXPECT_NE(messageOf([&] { RCDATA::LoadInst(&byPath, viaPath.get(), nullptr, false); }), "<no exception>");

    IPtr<IXItem> missing = ParseTestDoc(R"(<view><form url="xutest.rcdata.xml" idref="nothing"/></view>)");
    EXPECT_EQ(messageOf([&] { RCDATA::LoadInst(&byPath, missing.get(), nullptr, false); }),
              "Tag <form id=\"nothing\"> not found");
    IPtr<IXItem> empty = ParseTestDoc("<view><other/></view>");
    EXPECT_FALSE(RCDATA::LoadInst(&byPath, empty.get(), nullptr, false));
}

#include "XUTechTest.moc"
