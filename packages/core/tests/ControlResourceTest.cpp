// Form resources keep every setting of the controls, and the controls behave as their settings say.
#include "FxPopup.h"
#include "Menus.h"
#include "fxStdCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A form whose handlers record the events of its combo box.
class TComboEventsForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    QStringList Events;
public slots:
    void cmbChange(QObject*) { Events << "Change"; }
    void cmbClick(QObject*) { Events << "Click"; }
    void cmbSelect(QObject*) { Events << "Select"; }
    void cmbDropDown(QObject*) { Events << "DropDown"; }
    void cmbCloseUp(QObject*) { Events << "CloseUp"; }
    void cmbChanged(QObject*) { Events << "Changed"; }
};

void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A value other than the current one, for the kinds a form resource stores; false when there is none.
bool otherValue(const TPropInfo& info, const QVariant& v, QVariant& out)
{
    switch (info.Kind) {
    case TPropKind::Boolean:
        out = !v.toBool();
        return true;
    case TPropKind::Integer:
        out = v.toInt() + 3;
        return true;
    case TPropKind::Float:
        out = v.toDouble() + 1.5;
        return true;
    case TPropKind::String:
        out = v.toString() + QStringLiteral("x");
        return true;
    case TPropKind::StringList:
        out = QStringList{"b", "a", "c"};
        return true;
    case TPropKind::Color:
        out = QVariant::fromValue(v.value<TColor>() == clRed ? clBlue : clRed);
        return true;
    case TPropKind::Enum: {
        const TEnumInfo* e = info.EnumInfo();
        if (!e || e->Values.size() < 2)
            return false;
        const int current = *static_cast<const int*>(v.constData());
        const qsizetype i = e->Values.indexOf(current);
        out = e->Names[(i + 1) % e->Names.size()];
        return true;
    }
    case TPropKind::Set: {
        const TEnumInfo* e = info.EnumInfo();
        if (!e || e->Values.isEmpty())
            return false;
        out = MakeSetVariant(info.Type, SetBitsOf(v) ^ 1u);
        return true;
    }
    default:
        return false;
    }
}

bool sameValue(const TPropInfo& info, const QVariant& a, const QVariant& b)
{
    if (info.Kind == TPropKind::Set)
        return SetBitsOf(a) == SetBitsOf(b);
    return a == b;
}

// The names of the properties written for the object named name.
QStringList writtenProperties(const QList<TResObject>& objects, const QString& name)
{
    for (const TResObject& o : objects) {
        if (o.Name == name) {
            QStringList names;
            for (const TResProperty& p : o.Properties)
                names << p.Name;
            return names;
        }
        const QStringList inner = writtenProperties(o.Children, name);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}
}  // namespace

// Every registered class: each stored property that was changed is written, and the text read into a new form
// writes back the same text (so every written property reads back equal).
TEST(ControlResources, EveryWrittenPropertyReadsBackEqual)
{
    for (const QMetaObject* mo : RegisteredClasses()) {
        const QString cls = QString::fromLatin1(mo->className());
        if (mo->inherits(&TForm::staticMetaObject))
            continue;  // a form is a root, not a component of one
        SCOPED_TRACE(cls.toStdString());
        TForm source, defaults;
        source.setObjectName("Form1");
        source.resize(400, 300);
        QObject* c = CreateComponent(cls, &source);
        QObject* fresh = CreateComponent(cls, &defaults);
        SetComponentName(c, "C1");
        auto* hooks = dynamic_cast<TComponentHooks*>(c);
        QStringList changed;
        for (const TPropInfo& info : GetPropList(c)) {
            if (!info.Writable || !info.Stored || info.Name == "Visible" || info.Name == "Align")
                continue;
            const QVariant before = GetPropValue(c, info);
            QVariant other;
            if (!otherValue(info, before, other))
                continue;
            try {
                SetPropValue(c, info, other);
            } catch (const Exception&) {
                continue;
            }
            if (!sameValue(info, GetPropValue(c, info), before))
                changed << info.Name;
        }
        const QString text = WriteComponentRes(&source);
        const QStringList written = writtenProperties(ParseFormResource(text), "C1");
        // What still differs from a fresh object and is stored now must be in the text.
        for (const QString& name : changed)
            if ((!hooks || hooks->IsPropStored(name)) &&
                !sameValue(GetPropInfo(c, name), GetPropValue(c, name), GetPropValue(fresh, name)))
                EXPECT_TRUE(written.contains(name) || written.contains(name + ".Strings"))
                    << name.toStdString() << " is not written:\n" << text.toStdString();
        TForm copy;
        try {
            ReadComponentRes(&copy, text);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString() << "\n" << text.toStdString();
            continue;
        }
        EXPECT_EQ(WriteComponentRes(&copy), text);
    }
}

TEST(ControlResources, TabFollowsTheTabOrderRead)
{
    TForm form;
    form.setObjectName("Form1");
    ReadComponentsFromText(&form, R"(object Form1: TForm
  object e2: TfxEdit
    TabOrder = 2
  end
  object pnl: TfxPanel
    Top = 40
    TabOrder = 0
    object p1: TfxEdit
      TabOrder = 1
    end
    object p0: TfxEdit
      TabOrder = 0
    end
  end
  object e1: TfxEdit
    Top = 100
    TabOrder = 1
  end
end)");
    struct Case {
        QString name;
        int order;
    };
    for (const Case& c : QList<Case>{{"e2", 2}, {"pnl", 0}, {"e1", 1}, {"p1", 1}, {"p0", 0}})
        EXPECT_EQ(GetOrdProp(FindComponent(&form, c.name), "TabOrder"), c.order) << c.name.toStdString();

    form.show();
    QApplication::processEvents();
    auto tabs = [&](int n) {
        QStringList seen;
        qobject_cast<QWidget*>(FindComponent(&form, "p0"))->setFocus();
        for (int i = 0; i < n; ++i) {
            QWidget* f = QApplication::focusWidget();
            while (f && !Owner(f))
                f = f->parentWidget();
            seen << (f ? f->objectName() : QString("?"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return seen;
    };
    EXPECT_EQ(tabs(5), (QStringList{"p0", "p1", "e1", "e2", "p0"}));

    // Set from code, the order moves the control at once; the text written keeps it.
    SetOrdProp(FindComponent(&form, "e2"), "TabOrder", 0);
    EXPECT_EQ(tabs(5), (QStringList{"p0", "p1", "e1", "e2", "p0"}));
    SetOrdProp(FindComponent(&form, "e1"), "TabOrder", 0);
    EXPECT_EQ(tabs(5), (QStringList{"p0", "p1", "e1", "e2", "p0"}));
    EXPECT_EQ(GetOrdProp(FindComponent(&form, "pnl"), "TabOrder"), 2);
    const QString text = WriteComponentRes(&form);
    TForm copy;
    ReadComponentRes(&copy, text);
    for (const QString name : {"e1", "e2", "pnl", "p0", "p1"})
        EXPECT_EQ(GetOrdProp(FindComponent(&copy, name), "TabOrder"), GetOrdProp(FindComponent(&form, name), "TabOrder"))
            << name.toStdString();
}

TEST(ControlResources, EditKeepsPasswordPopupAndDragSettings)
{
    TForm form;
    ReadComponentsFromText(&form, R"(object Form1: TForm
  object mnu: TPopupMenu
  end
  object pnlDrop: TPanel
  end
  object edt: TfxEdit
    Anchors = [akLeft, akTop, akRight]
    PasswordChar = '*'
    PopupControl = pnlDrop
    PopupStyle.Height = 120
    PopupStyle.Overlap = True
    PopupMenu = mnu
    DragMode = dmAutomatic
    DragCursor = -13
  end
end)");
    auto* edit = qobject_cast<TfxEdit*>(FindComponent(&form, "edt"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->GetPasswordChar(), QChar(u'*'));
    EXPECT_EQ(edit->PopupControl(), FindComponent(&form, "pnlDrop"));
    EXPECT_EQ(edit->PopupStyle()->Height, 120);
    EXPECT_TRUE(edit->PopupStyle()->Overlap);
    EXPECT_EQ(edit->PopupMenu(), FindComponent(&form, "mnu"));
    EXPECT_EQ(edit->DragMode, dmAutomatic);
    EXPECT_EQ(edit->DragCursor, -13);
    EXPECT_EQ(edit->Anchors, (TAnchors{akLeft, akTop, akRight}));
    edit->SetText("abc");
    EXPECT_EQ(edit->InplaceEdit()->displayText(), "***");
}

TEST(ControlResources, MemoAndComboSettingsLoad)
{
    TComboEventsForm form;
    form.setObjectName("Form1");
    ReadComponentsFromText(&form, R"(object Form1: TComboEventsForm
  object mem: TfxMemo
    Lines.Strings = (
      'первая'
      'вторая')
    ScrollBars = ssVertical
    MaxLength = 16
    Alignment = taRightJustify
  end
  object cmb: TfxComboBox
    Top = 100
    Sorted = True
    Items.Strings = (
      'Яблоко'
      'Апельсин'
      'Груша')
    Text = 'Груша'
    AutoComplete = False
    MaxLength = 7
    OnChange = cmbChange
    OnClick = cmbClick
    OnSelect = cmbSelect
    OnDropDown = cmbDropDown
    OnCloseUp = cmbCloseUp
    OnChanged = cmbChanged
  end
end)");
    auto* memo = qobject_cast<TfxMemo*>(FindComponent(&form, "mem"));
    auto* combo = qobject_cast<TfxComboBox*>(FindComponent(&form, "cmb"));
    ASSERT_TRUE(memo && combo);
    EXPECT_EQ(memo->Lines(), (QStringList{"первая", "вторая"}));
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->document()->defaultTextOption().alignment(), Qt::AlignRight);
    EXPECT_EQ(combo->Items(), (QStringList{"Апельсин", "Груша", "Яблоко"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Груша");
    EXPECT_EQ(combo->completer(), nullptr);
    EXPECT_EQ(combo->lineEdit()->maxLength(), 7);
    EXPECT_TRUE(form.Events.isEmpty()) << form.Events.join(',').toStdString();

    form.show();
    QApplication::processEvents();
    // The memo takes typing up to its length: 13 characters are there, 3 more fit.
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "abcdef");
    EXPECT_EQ(memo->toPlainText(), "первая\nвтораяabc");
    // The user's pick with the keys: the events of a selection, one change.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(form.Events, (QStringList{"Select", "Click", "Change", "Changed"}));
    form.Events.clear();
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(form.Events, (QStringList{"DropDown", "CloseUp"}));
}

TEST(ControlResources, ComboReportsOnlyTheUsersSelection)
{
    TForm form;
    auto* combo = new TfxComboBox(&form);
    combo->SetStyle(csDropDownList);
    int changed = 0;
    combo->OnChanged = [&](QObject*) { ++changed; };
    // Code fills the list and selects: no report.
    combo->addItems({"a", "b", "c"});
    combo->SetItemIndex(2);
    combo->SetItems({"x", "y", "z", "w"});
    combo->SetItemIndex(1);
    SetPropValue(combo, "ItemIndex", 0);
    EXPECT_EQ(changed, 0);
    form.show();
    combo->setFocus();
    QApplication::processEvents();
    // The user's selection from the list: one report.
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    const QRect item = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QApplication::processEvents();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changed, 1);
    // Code again, then the keys: only the keys report.
    combo->SetItemIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changed, 2);
}

TEST(ControlResources, RightClickFocusesThePaintedControl)
{
    TForm form;
    auto* edit = new TfxEdit(&form);
    auto* box = new TfxCheckBox(&form);
    box->SetCaption("Флажок");
    box->move(10, 40);
    form.show();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(box->hasFocus());
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, box->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->Checked());
}

TEST(ControlResources, EdgesAreStoredOnlyWhereTheyAreDrawn)
{
    struct Case {
        QString cls;
        QString props;
        QString edges;  // the property that holds the edges
        bool stored;
    };
    const QList<Case> cases = {
        {"TfxPanel", "BevelOuter = bvNone\n BevelInner = bvNone", "BevelEdges", false},
        {"TfxPanel", "BevelOuter = bvNone\n BevelInner = bvLowered", "BevelEdges", true},
        {"TfxPanel", "BevelOuter = bvRaised", "BevelEdges", true},
        {"TfxPanel", "BorderWidth = 0", "BorderEdges", false},
        {"TfxPanel", "BorderWidth = 2", "BorderEdges", true},
        {"TfxGroupBox", "BorderWidth = 0", "BorderEdges", false},
        {"TfxGroupBox", "BorderWidth = 3", "BorderEdges", true},
    };
    for (const Case& c : cases) {
        TForm form;
        ReadComponentsFromText(&form, QStringLiteral("object Form1: TForm\n object x: %1\n %2\n %3 = [xbeTop]\n end\nend")
                                          .arg(c.cls, c.props, c.edges));
        const QString text = WriteComponentRes(&form);
        EXPECT_EQ(text.contains(c.edges + " = [xbeTop]"), c.stored) << text.toStdString();
    }
}

TEST(ControlResources, LabelGroupBoxLineFollowsCtl3D)
{
    TForm form;
    form.resize(320, 120);
    auto* flat = new TfxGroupBox(&form);
    flat->setGeometry(10, 10, 300, 40);
    flat->setTitle("Плоская");
    flat->SetStyle(gsLabel);
    flat->SetCtl3D(false);
    auto* raised = new TfxGroupBox(&form);
    raised->setGeometry(10, 60, 300, 40);
    raised->setTitle("Объёмная");
    raised->SetStyle(gsLabel);
    form.show();
    QApplication::processEvents();
    saveScreenshot(&form, "groupbox_label_ctl3d");
    const int y = QFontMetrics(flat->font()).height() / 2 - 1;
    const QImage f = flat->grab().toImage();
    const QImage r = raised->grab().toImage();
    const int x = flat->width() - 10;
    EXPECT_EQ(f.pixelColor(x, y), ToQColor(clWindowFrame));
    EXPECT_NE(f.pixelColor(x, y + 1), ToQColor(clBtnHighlight));
    EXPECT_EQ(r.pixelColor(x, y), ToQColor(clBtnShadow));
    EXPECT_EQ(r.pixelColor(x, y + 1), ToQColor(clBtnHighlight));
}

TEST(ControlResources, AutoSizedCheckBoxShowsItsWholeCaption)
{
    TForm form;
    form.resize(420, 200);
    form.SetColor(TColor(0x00C0FFFF));
    int y = 10;
    QList<TfxCheckBox*> boxes;
    for (const QString caption : {"Оплачено полностью", "Доставка включена в стоимость", "Итого", "&Частичная оплата"}) {
        auto* box = new TfxCheckBox(&form);
        box->move(10, y);
        box->SetCaption(caption);
        boxes << box;
        y += 30;
    }
    form.show();
    QApplication::processEvents();
    saveScreenshot(&form, "checkbox_autosize_caption");
    for (TfxCheckBox* box : boxes) {
        SCOPED_TRACE(box->Caption().toStdString());
        TRect image, text;
        box->CalcPaintInfo(image, text);
        const QString caption = QString(box->Caption()).remove(u'&');
        // The caption is painted with an end ellipsis in its rectangle: it must fit whole.
        EXPECT_EQ(QFontMetrics(box->font()).elidedText(caption, Qt::ElideRight, text.Width()), caption);
        EXPECT_LE(text.Right, box->width());
        // The box takes the form's colour: no grey patch on a coloured form.
        EXPECT_EQ(box->grab().toImage().pixelColor(box->width() - 1, 0), ToQColor(form.Color()));
    }
}

TEST(ControlResources, PaintedControlsTakeTheParentsColour)
{
    TForm form;
    form.resize(300, 120);
    form.SetColor(TColor(0x00E0FFE0));
    auto* box = new TfxCheckBox(&form);
    box->move(10, 10);
    box->SetCaption("Своим цветом");
    box->SetColor(clYellow);
    auto* inherited = new TfxCheckBox(&form);
    inherited->move(10, 40);
    inherited->SetCaption("Цветом формы");
    auto* panel = new TPanel(&form);
    panel->setGeometry(150, 10, 100, 60);
    form.show();
    QApplication::processEvents();
    saveScreenshot(&form, "parent_color");
    EXPECT_TRUE(inherited->ParentColor());
    EXPECT_EQ(inherited->Color(), form.Color());
    EXPECT_EQ(box->Color(), clYellow);
    EXPECT_FALSE(box->ParentColor());
    EXPECT_EQ(panel->Color(), clBtnFace);
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(shot.pixelColor(inherited->geometry().topRight()), ToQColor(form.Color()));
    EXPECT_EQ(shot.pixelColor(box->geometry().topRight()), ToQColor(clYellow));
    // A control that takes its parent's colour stores none of its own.
    form.setObjectName("Form1");
    inherited->setObjectName("chkInherited");
    box->setObjectName("chkOwn");
    const QList<TResObject> objects = ParseFormResource(WriteComponentRes(&form));
    EXPECT_FALSE(writtenProperties(objects, "chkInherited").contains("Color"));
    EXPECT_TRUE(writtenProperties(objects, "chkOwn").contains("Color"));
}

#include "ControlResourceTest.moc"
