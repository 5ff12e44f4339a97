// Typed input panels: controls of registered types (the tests register them as the client programs do) placed in
// row and column blocks, style aliases from the style file, values to a bag or a settings store and back.
#include "Controls.h"
#include "FxLayouts.h"
#include "SysDump.h"
#include "XForms.h"
#include "XUTestUtil.h"
#include "fxEdits.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QTest>

namespace {
// A store of plain values.
class MemStg : public Implements<TInterfacedObject, IPersistStg> {
public:
    std::map<QString, Variant> values;
    void OpenStg(const QString&, IPtr<IPersistStg>& stg) override { stg = this; }
    bool ReadValue(const QString& name, Variant& value) override
    {
        auto it = values.find(name);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    bool ReadOleValue(const QString&, OleVariant&) override { return false; }
    bool WriteValue(const QString& name, const Variant& value) override
    {
        values[name] = value;
        return true;
    }
    bool LoadComponent(QObject*, const QString&) override { return false; }
    bool SaveComponent(QObject*, const QString&) override { return false; }
    void LoadObject(TObject*) override {}
    void SaveObject(TObject*) override {}
};

// The wrappers the client programs supply: an edit (its "edittype" and "width" from the description) and a check
// box (its "caption").
template <class W>
class TestControl : public Implements<TInterfacedObject, IXControl> {
public:
    explicit TestControl(W* w) : w_(w) {}
    QString GetName() override { return w_->objectName(); }
    void SetName(const QString& name) override { SetComponentName(w_, name); }
    void SetChoices(const Variant&) override {}
    QWidget* GetControl() override { return w_; }
    void LoadValue(IPersistStg* store) override
    {
        Variant v;
        if (store->ReadValue(GetName(), v))
            SetValue(v);
    }
    void SaveValue(IPersistStg* store) override { store->WriteValue(GetName(), GetValue()); }

protected:
    W* w_;
};

class EditControl : public TestControl<TfxEdit> {
public:
    using TestControl::TestControl;
    Variant GetValue() override { return Variant(w_->GetText()); }
    void SetValue(const Variant& v) override { w_->SetText(VarToStr(v)); }
};
class CheckControl : public TestControl<TfxCheckBox> {
public:
    using TestControl::TestControl;
    Variant GetValue() override { return Variant(w_->Checked()); }
    void SetValue(const Variant& v) override { w_->SetChecked(v.ToBool()); }
};

QStringList g_made;  // "type:edittype:width" of each control made

void MakeEdit(const QString& type, IXForm* form, IXItem* item, IPtr<IXControl>& control)
{
    auto* edit = new TfxEdit(form->GetOwner());
    g_made << type + ":" + VarToStr(item->get_Attr("edittype")) + ":" + VarToStr(item->get_Attr("width"));
    control = make_intf<EditControl, IXControl>(edit);
    control->SetName(VarToStr(item->get_Attr("name")));
}
void MakeCheck(const QString& type, IXForm* form, IXItem* item, IPtr<IXControl>& control)
{
    auto* box = new TfxCheckBox(form->GetOwner());
    box->setProperty("Caption", VarToStr(item->get_Attr("caption")));
    SetPropValue(box, "Caption", VarToStr(item->get_Attr("caption")));
    g_made << type;
    control = make_intf<CheckControl, IXControl>(box);
    control->SetName(VarToStr(item->get_Attr("name")));
}

class XFormsTest : public ::testing::Test {
protected:
    XULibScope lib_{{{"", {XUCatalogText("edt.styles.lib.xml")}}}};
    HookGuard<IPtr<IXLib>> global_{FGlobalXLib, nullptr};
    TForm form_{nullptr};
    TfxLayoutGrid* grid_ = nullptr;

    static void SetUpTestSuite()
    {
        if (!IsXTypeRegistered("edit")) {
            RegisterXType("edit", &MakeEdit);
            RegisterXType("checkbox", &MakeCheck);
        }
    }
    void SetUp() override
    {
        g_made.clear();
        grid_ = new TfxLayoutGrid(&form_);
        SetControlAlign(grid_, alClient);
        form_.resize(420, 160);
    }
    IPtr<IXForm> Build(const QString& xml)
    {
        IPtr<IXItem> item = ParseTestDoc(xml);
        IPtr<IXForm> xform;
        grid_->BeginUpdate();
        GetXFormIntf(&form_, grid_->Layout(), item.get(), xform);
        grid_->EndUpdate();
        return xform;
    }
    QWidget* W(const QString& name) { return qobject_cast<QWidget*>(FindComponent(&form_, name)); }
};
}  // namespace

TEST_F(XFormsTest, BlocksPlaceInputsAndValuesGoToABagAndBack)
{
    IPtr<IXForm> xform = Build(R"(<panel><layout>
      <cols name="top">
        <input type="text" name="Name" width="20"/>
        <rows caption="Флаги"><input type="flag" name="Active" caption="Активен"/><input type="checkbox" name="Closed" caption="Закрыт"/></rows>
      </cols>
      <input type="quantity" name="Qty" indent="3"/>
      <note/>
    </layout></panel>)");
    EXPECT_EQ(g_made, (QStringList{"edit::20", "checkbox", "checkbox", "edit:integer:8"}));
    TfxLayoutPanel* root = grid_->Layout();
    ASSERT_EQ(root->ChildCount(), 3);  // the unknown child leaves an empty panel
    EXPECT_EQ(root->Child(0)->BlockMode(), xbmCols);
    EXPECT_EQ(root->Child(0)->Name(), "top");
    EXPECT_EQ(root->Child(0)->Child(1)->BlockMode(), xbmRows);
    EXPECT_EQ(root->Child(0)->Child(1)->Caption(), "Флаги");
    EXPECT_EQ(root->Child(1)->Attributes()->Indent(), 3);
    EXPECT_EQ(root->Child(2)->Control(), nullptr);
    EXPECT_GT(xform->GetCharWidth(), 0);
    EXPECT_GT(xform->GetCharHeight(), 0);

    form_.show();
    QApplication::processEvents();
    const QPoint name = W("Name")->mapTo(&form_, QPoint()), active = W("Active")->mapTo(&form_, QPoint()),
                 closed = W("Closed")->mapTo(&form_, QPoint());
    EXPECT_LT(name.x(), active.x());    // columns side by side
    EXPECT_LT(active.y(), closed.y());  // rows stacked
    QTest::mouseClick(W("Name"), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "Store 1");
    QTest::mouseClick(W("Closed"), Qt::LeftButton, {}, QPoint(8, W("Closed")->height() / 2));
    SaveScreenshot(&form_, "xforms_panel");

    IPtr<IDump> values = GetDumpIntf();
    xform->GetValues(values.get());
    EXPECT_EQ(values->get_Count(), 4);
    EXPECT_EQ(VarToStr(values->get_ByName("Name")), "Store 1");
    EXPECT_TRUE(values->get_ByName("Closed").ToBool());
    EXPECT_FALSE(values->get_ByName("Active").ToBool());

    IPtr<IDump> in = GetDumpIntf();
    in->set_ByName("active", Variant(true));
    in->set_ByName("Qty", Variant("5"));
    xform->SetValues(in.get());
    IPtr<IDump> again = GetDumpIntf();
    xform->GetValues(again.get());
    EXPECT_TRUE(again->get_ByName("Active").ToBool());
    EXPECT_EQ(VarToStr(again->get_ByName("Qty")), "5");
    EXPECT_EQ(VarToStr(again->get_ByName("Name")), "Store 1");  // absent from the bag: unchanged

    auto store = make_intf<MemStg, IPersistStg>();
    xform->SaveValues(store.get());
    static_cast<MemStg*>(store.get())->values["Name"] = Variant("Другой");
    xform->LoadValues(store.get());
    IPtr<IDump> loaded = GetDumpIntf();
    xform->GetValues(loaded.get());
    EXPECT_EQ(VarToStr(loaded->get_ByName("Name")), "Другой");
    EXPECT_EQ(VarToStr(loaded->get_ByName("Qty")), "5");
}

TEST_F(XFormsTest, BadDescriptions)
{
    EXPECT_EQ(messageOf([&] { Build("<panel><layout><input name='x'/></layout></panel>"); }),
              "XForms: не задан атрибут \"type\"");
    EXPECT_EQ(messageOf([&] { Build("<panel><layout><input type='gadget'/></layout></panel>"); }),
              "XForms: неизвестный тип \"gadget\"");
    // an alias whose type nobody registered names the alias
    EXPECT_EQ(messageOf([&] { Build("<panel><layout><input type='date'/></layout></panel>"); }),
              "XForms: неизвестный тип \"date\"");
    EXPECT_NE(messageOf([&] { Build("<panel><rows/></panel>"); }), "<no exception>");
    IPtr<IXForm> empty;
    GetXFormIntf(&form_, grid_->Layout(), nullptr, empty);
    EXPECT_EQ(empty->GetOwner(), &form_);
}
