#include "FormResource.h"
#include "TestForms.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
const char* const kForm = R"(object TestForm1: TTestForm
  Left = 10
  Top = 20
  Width = 400
  Height = 300
  Caption = 'Заказ '#8470' 5 '#39'срочный'#39 +
    ' (копия)'
  Color = clBtnFace
  KeyPreview = True
  Position = poScreenCenter
  OnCreate = FormCreate
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 41
    Align = alTop
    Caption = ''
    BevelOuter = bvNone
    object lblName: TLabel
      Left = 8
      Top = 12
      Caption = '&Name'
      Alignment = taRightJustify
      FocusControl = Edit1
      Font.Style = [fsBold]
    end
    object Edit1: TEdit
      Left = 60
      Top = 8
      Text = 'abc'
      MaxLength = 20
    end
  end
  object btnOk: TButton
    Left = 230
    Top = 260
    Caption = 'OK'
    ModalResult = 1
    Default = True
    OnClick = btnOkClick
  end
  object Comp1: TTestComponent
    Number = -5
    Ratio = 2.5
    Kinds = [tkSecond, tkThird]
    Lines.Strings = (
      'first'
      'second')
    Link = btnOk
    Items = <
      item
        Name = 'a'
        Size = 1
      end
      item
        Name = 'b'
      end>
  end
end
)";

// Replaces one line of the sample.
QString withLine(const QString& from, const QString& to)
{
    QString text = QString::fromUtf8(kForm);
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    return text.replace(from, to);
}
}  // namespace

TEST(FormResource, ReadsAFormWithItsComponentsReferencesAndHandlers)
{
    TTestForm form;
    ReadComponentRes(&form, QString::fromUtf8(kForm));
    EXPECT_EQ(form.objectName(), "TestForm1");
    EXPECT_EQ(form.Caption(), QString::fromUtf8("Заказ № 5 'срочный' (копия)"));
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_TRUE(form.KeyPreview);
    EXPECT_EQ(form.Position(), poScreenCenter);

    auto* panel = qobject_cast<TPanel*>(FindComponent(&form, "pnlTop"));
    auto* label = qobject_cast<TLabel*>(FindComponent(&form, "lblName"));
    ASSERT_TRUE(panel && label && form.Edit1 && form.btnOk) << "components created and fields bound";
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(form.Edit1->parentWidget(), panel);
    EXPECT_EQ(form.btnOk->parentWidget(), &form);
    EXPECT_EQ(label->buddy(), form.Edit1) << "a reference to a component read later";
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->Alignment(), taRightJustify);
    EXPECT_EQ(form.Edit1->text(), "abc");
    EXPECT_EQ(form.Edit1->MaxLength(), 20);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 400, 41)) << "aligned to the top";

    auto* comp = qobject_cast<TTestComponent*>(FindComponent(&form, "Comp1"));
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->Number, -5);
    EXPECT_EQ(comp->Ratio, 2.5);
    EXPECT_EQ(comp->Kinds, (TTestKinds{tkSecond, tkThird}));
    EXPECT_EQ(comp->Lines, (QStringList{"first", "second"}));
    EXPECT_EQ(comp->Link(), form.btnOk);
    ASSERT_EQ(comp->Items()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(comp->Items()->Items(0))->Name, "a");
    EXPECT_EQ(static_cast<TTestItem*>(comp->Items()->Items(0))->Size, 1);
    EXPECT_EQ(static_cast<TTestItem*>(comp->Items()->Items(1))->Name, "b");
    EXPECT_EQ(comp->LoadedCount, 1);

    form.Edit1->setVisible(false);
    form.show();
    EXPECT_TRUE(label->isVisible()) << "controls read into a nested parent show with the form";
    EXPECT_TRUE(form.btnOk->isVisible());
    EXPECT_FALSE(form.Edit1->isVisible());

    form.btnOk->Click();
    EXPECT_EQ(form.Calls, QStringList{"btnOkClick:btnOk"});
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST(FormResource, WritesTheFormBackAndReadsItAgain)
{
    TTestForm form;
    ReadComponentRes(&form, QString::fromUtf8(kForm));
    const QString text = WriteComponentRes(&form);
    EXPECT_TRUE(text.startsWith("object TestForm1: TTestForm\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  object btnOk: TButton\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    OnClick = btnOkClick\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("      FocusControl = Edit1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    Kinds = [tkSecond, tkThird]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    Link = btnOk\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    Items = <\n      item\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("btnOk = btnOk")) << "fields are bound, not written";
    EXPECT_FALSE(text.contains("Number = 0")) << "defaults are not written";

    TTestForm copy;
    ReadComponentRes(&copy, text);
    EXPECT_EQ(WriteComponentRes(&copy), text);
    EXPECT_EQ(copy.Caption(), form.Caption());
    EXPECT_EQ(copy.Edit1->text(), "abc");
    EXPECT_EQ(qobject_cast<TTestComponent*>(FindComponent(&copy, "Comp1"))->Items()->Count(), 2);
}

TEST(FormResource, BadInputNamesComponentPropertyAndLineAndBuildsNothing)
{
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {withLine("    Number = -5", "    Numbr = -5"), "Line 44: Comp1.Numbr: Property Numbr does not exist in TTestComponent"},
        {withLine("    Number = -5", "    Number = 'many'"), "Line 44: Comp1.Number: Invalid property value many"},
        {withLine("    Kinds = [tkSecond, tkThird]", "    Kinds = [tkSecond, tkNone]"),
         "Line 46: Comp1.Kinds: Invalid property value tkNone"},
        {withLine("  object Comp1: TTestComponent", "  object Comp1: TNoSuchComponent"),
         "Line 43: Comp1: Class TNoSuchComponent not found"},
        {withLine("    Link = btnOk", "    Link = btnMissing"),
         "Line 50: Comp1.Link: Unknown component reference btnMissing"},
        {withLine("    OnClick = btnOkClick", "    OnClick = btnNoClick"),
         "Line 41: btnOk.OnClick: Method btnNoClick(QObject*) not found in TTestForm"},
        {withLine("      FocusControl = Edit1", "      FocusControl = Comp1"),
         "Line 25: lblName.FocusControl: Invalid property value TTestComponent (QWidget expected)"},
        {withLine("    Caption = 'OK'", "    Caption = 'OK"), "Line 38: Unterminated string"},
        {withLine("      MaxLength = 20\n    end", "      MaxLength = 20"), "Line 60: \"end\" expected"},
        {withLine("  object btnOk: TButton", "  object btnOk: TButton\n    object Edit1: TEdit\n    end"),
         "Line 36: Edit1: A component named Edit1 already exists"},
    };
    for (const Case& k : cases) {
        TTestForm form;
        form.SetCaption("before");
        form.resize(123, 45);
        try {
            ReadComponentRes(&form, k.text);
            ADD_FAILURE() << "accepted: " << k.expected.toStdString();
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().startsWith(k.expected)) << e.Message().toStdString() << "\n  expected "
                                                            << k.expected.toStdString();
        }
        EXPECT_EQ(ComponentCount(&form), 0) << k.expected.toStdString();
        EXPECT_EQ(form.btnOk, nullptr) << k.expected.toStdString();
        EXPECT_EQ(form.Caption(), "before") << k.expected.toStdString();
        EXPECT_EQ(form.size(), QSize(123, 45)) << k.expected.toStdString();
    }
}

TEST(FormResource, ComponentsFromTextUpdateExistingAndCreateMissing)
{
    TTestForm form;
    SetComponentName(&form, "Form1");
    auto* comp = new TTestComponent(&form);
    SetComponentName(comp, "Comp1");
    ReadComponentsFromText(&form, "object Form1: TTestForm\n  Caption = 'x'\nend\n"
                                  "object Comp1: TTestComponent\n  Number = 3\nend\n"
                                  "object Comp2: TTestComponent\n  Link = Comp1\nend\n");
    EXPECT_EQ(form.Caption(), "x");
    EXPECT_EQ(comp->Number, 3);
    auto* comp2 = qobject_cast<TTestComponent*>(FindComponent(&form, "Comp2"));
    ASSERT_TRUE(comp2);
    EXPECT_EQ(comp2->Link(), comp);

    ReadComponentInstance(&form, comp2, "inherited TTestComponent\n  Text = 'it''s'\n  Kind = tkSecond\nend");
    EXPECT_EQ(comp2->Text, "it's");
    EXPECT_EQ(comp2->Kind, tkSecond);
}

TEST(FormResource, CreateFormReadsTheClassResourceOrFreesTheForm)
{
    RegisterFormResource("TTestForm", "object TestForm: TTestForm\n  Caption = 'From resource'\n"
                                      "  OnCreate = FormCreate\n  object btnOk: TButton\n  end\nend\n");
    const int alive = TTestForm::Alive;
    TTestForm* form = CreateForm<TTestForm>(nullptr);
    EXPECT_EQ(form->Caption(), "From resource");
    EXPECT_TRUE(form->btnOk);
    EXPECT_EQ(form->Calls, QStringList{"FormCreate"});
    delete form;

    RegisterFormResource("TTestForm", "object TestForm: TTestForm\n  Caption = 'Broken'\n  Bogus = 1\nend\n");
    EXPECT_THROW(CreateForm<TTestForm>(nullptr), EReadError);
    EXPECT_EQ(TTestForm::Alive, alive) << "the half-built form is freed";
    RegisterFormResource("TTestForm", QString());
}

TEST(FormResource, ParserKeepsValuesAndLines)
{
    const QList<TResObject> objects = ParseFormResource("object A: TX\n  P = $FF\n  Q = -1.5E2\n  R = {0aFF}\n"
                                                        "  S = #65#66'c'\n  T = [  ]\n  U = <>\n"
                                                        "  object TY\n  end\nend");
    ASSERT_EQ(objects.size(), 1);
    const TResObject& a = objects[0];
    ASSERT_EQ(a.Properties.size(), 6);
    EXPECT_EQ(a.Properties[0].Value.Int, 255);
    EXPECT_EQ(a.Properties[1].Value.Float, -150.0);
    EXPECT_EQ(a.Properties[2].Value.Binary, QByteArray("\x0a\xff", 2));
    EXPECT_EQ(a.Properties[3].Value.Str, "ABc");
    EXPECT_TRUE(a.Properties[4].Value.Idents.isEmpty());
    EXPECT_EQ(a.Properties[5].Value.Kind, TResValue::vaCollection);
    EXPECT_EQ(a.Properties[5].Line, 7);
    ASSERT_EQ(a.Children.size(), 1);
    EXPECT_EQ(a.Children[0].ClassName, "TY");
    EXPECT_TRUE(a.Children[0].Name.isEmpty());
}

TEST(FormResource, MenusAndActionsNestInTheirContainers)
{
    const QString text = "object MenuForm: TTestForm\n"
                         "  Menu = mnuMain\n"
                         "  object alMain: TActionList\n"
                         "    object actSave: TAction\n"
                         "      Category = 'File'\n"
                         "      Caption = 'Save'\n"
                         "      OnExecute = btnOkClick\n"
                         "    end\n"
                         "  end\n"
                         "  object mnuMain: TMainMenu\n"
                         "    object mniFile: TMenuItem\n"
                         "      Caption = 'File'\n"
                         "      object mniSave: TMenuItem\n"
                         "        Action = actSave\n"
                         "      end\n"
                         "    end\n"
                         "  end\n"
                         "end\n";
    TTestForm form;
    ReadComponentRes(&form, text);
    auto* list = qobject_cast<TActionList*>(FindComponent(&form, "alMain"));
    auto* menu = qobject_cast<TMainMenu*>(FindComponent(&form, "mnuMain"));
    auto* save = qobject_cast<TMenuItem*>(FindComponent(&form, "mniSave"));
    ASSERT_TRUE(list && menu && save);
    EXPECT_EQ(form.Menu(), menu);
    EXPECT_EQ(list->ActionCount(), 1);
    ASSERT_EQ(menu->Items()->Count(), 1);
    EXPECT_EQ(menu->Items()->Items(0)->Items(0), save);
    EXPECT_EQ(save->Caption(), "Save") << "the item follows its action";
    save->Click();
    EXPECT_EQ(form.Calls, QStringList{"btnOkClick:actSave"});

    const QString written = WriteComponentRes(&form);
    EXPECT_TRUE(written.contains("  object alMain: TActionList\n    object actSave: TAction\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("    object mniFile: TMenuItem\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("      object mniSave: TMenuItem\n        Action = actSave\n"))
        << written.toStdString();
    TTestForm copy;
    ReadComponentRes(&copy, written);
    EXPECT_EQ(WriteComponentRes(&copy), written);
}

namespace {
class TTestFrame : public TFrame {
    Q_OBJECT
    Q_PROPERTY(TEdit* edtCode MEMBER edtCode)
public:
    explicit TTestFrame(QObject* AOwner = nullptr) : TFrame(AOwner) {}
    TEdit* edtCode = nullptr;
};
}  // namespace

TEST(FormResource, InlineFramesReadTheirOwnResourceThenTheOverrides)
{
    RegisterFormClass<TTestFrame>();
    RegisterFormResource("TTestFrame", "object TestFrame: TTestFrame\n  Width = 200\n"
                                       "  object edtCode: TEdit\n    Text = 'from frame'\n  end\nend\n");
    TTestForm form;
    ReadComponentRes(&form, "object HostForm: TTestForm\n"
                            "  inline Frame1: TTestFrame\n"
                            "    Left = 5\n"
                            "    inherited edtCode: TEdit\n"
                            "      Left = 7\n"
                            "    end\n"
                            "  end\n"
                            "end\n");
    auto* frame = qobject_cast<TTestFrame*>(FindComponent(&form, "Frame1"));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->edtCode);
    EXPECT_EQ(Owner(frame->edtCode), frame) << "the frame owns its components";
    EXPECT_EQ(frame->edtCode->text(), "from frame");
    EXPECT_EQ(frame->edtCode->x(), 7);
    EXPECT_EQ(frame->x(), 5);
    EXPECT_EQ(frame->width(), 200);
    EXPECT_EQ(FindComponent(&form, "edtCode"), nullptr);
    RegisterFormResource("TTestFrame", QString());
}

#include "FormResourceTest.moc"
