#include "FxSB.h"
#include "fxStdCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A shown form with a group of three radio-style boxes and a plain box.
struct BoxForm {
    TForm form;
    TfxCheckBox* a = box("A", 1, 10);
    TfxCheckBox* b = box("B", 1, 40);
    TfxCheckBox* c = box("C", 1, 70);
    TfxCheckBox* plain = box("&Plain", 0, 100);
    QStringList clicks;

    BoxForm()
    {
        form.resize(300, 200);
        form.show();
        QApplication::processEvents();
    }
    TfxCheckBox* box(const QString& caption, int group, int y)
    {
        auto* x = new TfxCheckBox(&form);
        x->SetCaption(caption);
        x->SetGroupIndex(group);
        x->move(10, y);
        x->OnClick = [this, x](QObject*) { clicks << QString(x->Caption()).remove(u'&') + (x->Checked() ? "+" : "-"); };
        return x;
    }
    QString states() const
    {
        QString s;
        for (TfxCheckBox* x : {a, b, c, plain})
            s += x->Checked() ? u'1' : u'0';
        return s;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }
};
}  // namespace

TEST(fxStdCtrls, CheckedFromCodeKeepsTheGroupWithoutClicks)
{
    BoxForm f;
    f.a->SetChecked(true);
    f.b->SetChecked(true);
    EXPECT_EQ(f.states(), "0100");
    f.b->SetChecked(false);  // from code a group may end with none checked
    EXPECT_EQ(f.states(), "0000");
    f.plain->SetChecked(true);
    f.c->SetChecked(true);
    EXPECT_EQ(f.states(), "0011");
    EXPECT_TRUE(f.clicks.isEmpty());
}

TEST(fxStdCtrls, UserClicksChangeTheStateThenReport)
{
    BoxForm f;
    f.a->SetChecked(true);
    BoxForm::click(f.b);
    EXPECT_EQ(f.states(), "0100");
    BoxForm::click(f.b);  // a checked group box does not uncheck itself
    EXPECT_EQ(f.states(), "0100");
    BoxForm::click(f.plain);
    BoxForm::click(f.plain);
    EXPECT_EQ(f.states(), "0100");
    EXPECT_EQ(f.clicks, (QStringList{"B+", "B+", "Plain+", "Plain-"}));
    // Released outside the box: no toggle.
    QTest::mousePress(f.c, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.c, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(f.c->Checked());
}

TEST(fxStdCtrls, NegativeGroupCannotBeUncheckedByClickButLeavesOthers)
{
    BoxForm f;
    f.a->SetGroupIndex(-1);
    f.b->SetGroupIndex(-1);
    f.b->SetChecked(true);
    BoxForm::click(f.a);
    EXPECT_TRUE(f.a->Checked());
    EXPECT_TRUE(f.b->Checked());
    BoxForm::click(f.a);
    EXPECT_TRUE(f.a->Checked());
}

TEST(fxStdCtrls, SpaceAndAcceleratorToggle)
{
    BoxForm f;
    f.plain->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f.plain, Qt::Key_Space);
    EXPECT_TRUE(f.plain->Checked());
    EXPECT_EQ(f.clicks, QStringList{"Plain+"});
    f.a->setFocus();
    QApplication::processEvents();
    QTest::keyClick(&f.form, Qt::Key_P, Qt::AltModifier);
    EXPECT_FALSE(f.plain->Checked());
    EXPECT_TRUE(f.plain->hasFocus());
    EXPECT_EQ(f.clicks.size(), 1);  // the accelerator does not report a click
    // The arrow keys stay with the box.
    QTest::keyClick(f.plain, Qt::Key_Down);
    EXPECT_TRUE(f.plain->hasFocus());
}

TEST(fxStdCtrls, EmptyCaptionBoxIsAsWideAsItsImage)
{
    TfxCheckBox box;
    box.SetCaption("");
    const int image = fxCheckImages ? fxCheckImages->Width() : 13;
    EXPECT_EQ(box.width(), image);
    const QFontMetrics fm(box.font());
    EXPECT_EQ(box.height(), fm.height() + 3);
    // With a caption: image, spacing 2, the caption (accelerator not counted) and 2 more.
    box.SetCaption("&Да");
    EXPECT_EQ(box.width(), image + 2 + fm.horizontalAdvance("Да") + 2);
    box.SetAutoSize(false);
    box.SetCaption("Длинная подпись");
    EXPECT_EQ(box.width(), image + 2 + fm.horizontalAdvance("Да") + 2);
}

TEST(fxStdCtrls, PaintTxtPlacesTextsSideBySide)
{
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TRect r(0, 0, 200, 20);
    PaintTxt(&canvas, 2, r, "ab", false, false, taLeftJustify);
    const int afterFirst = r.Left;
    EXPECT_EQ(afterFirst, 2 + canvas.TextWidth("ab"));
    PaintTxt(&canvas, 0, r, "cd", true, true, taLeftJustify);
    EXPECT_EQ(r.Left, afterFirst + canvas.TextWidth("cd"));
    EXPECT_TRUE(canvas.Font.bold());
    EXPECT_EQ(canvas.FontColor, clMaroon);
    TRect rr(0, 0, 200, 20);
    PaintTxt(&canvas, 3, rr, "x", false, false, taRightJustify);
    EXPECT_EQ(rr.Right, 197 - canvas.TextWidth("x"));
}

TEST(fxStdCtrls, PanelBorderTakesRoomOnlyOnItsEdges)
{
    TfxPanel panel;
    panel.BevelOuter = bvNone;
    panel.resize(100, 50);
    auto* child = new TPanel(&panel);
    SetControlAlign(child, alClient);
    panel.SetBorderWidth(2);
    panel.SetBorderEdges({xbeTop});
    EXPECT_EQ(child->geometry(), QRect(0, 2, 100, 48));
    panel.BevelOuter = bvRaised;
    panel.SetBevelEdges({xbeLeft});
    EXPECT_EQ(child->geometry(), QRect(1, 2, 99, 48));
}

TEST(fxStdCtrls, ComboReportsEachRealChangeOnce)
{
    TForm form;
    auto* combo = new TfxComboBox(&form);
    combo->addItems({"a", "b", "c"});
    combo->SetItemIndex(0);
    int changed = 0;
    combo->OnChanged = [&](QObject*) { ++changed; };
    form.show();
    combo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changed, 2);
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(combo->GetComboItemHeight(), Font_tmHeight(combo->font()) + 2);
}

TEST(fxStdCtrls, OwnerDrawnComboItemHeights)
{
    TForm form;
    auto* combo = new TfxComboBox(&form);
    combo->addItems({"first", "second", "third"});
    form.show();
    const int rowHeight = [&] { return combo->view()->sizeHintForRow(1); }();
    // A plain list keeps its own item height whatever ItemHeight says.
    combo->SetItemHeight(40);
    EXPECT_EQ(combo->view()->sizeHintForRow(1), rowHeight);

    // Owner-drawn with AutoSize: the height follows the font, also when the font changes.
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->ItemHeight(), Font_tmHeight(combo->font()) + 2);
    QFont big = combo->font();
    big.setPixelSize(30);
    combo->setFont(big);
    EXPECT_EQ(combo->ItemHeight(), Font_tmHeight(big) + 2);
    EXPECT_EQ(combo->view()->sizeHintForRow(2), combo->ItemHeight());
    // Without AutoSize the set height stays.
    combo->SetAutoSize(false);
    combo->SetItemHeight(25);
    combo->setFont(QFont());
    EXPECT_EQ(combo->ItemHeight(), 25);
    combo->SetAutoSize(true);
    EXPECT_EQ(combo->ItemHeight(), Font_tmHeight(QFont()) + 2);

    // Variable: every item asks; the first one's height becomes ItemHeight when the list drops down.
    combo->SetStyle(csOwnerDrawVariable);
    combo->OnMeasureItem = [](QObject*, int index, int& height) { height = 20 + 10 * index; };
    QList<int> drawn;
    combo->OnDrawItem = [&](QObject* sender, int index, TRect r, TOwnerDrawState) {
        EXPECT_EQ(sender, combo);
        EXPECT_EQ(r.Height(), 20 + 10 * index);
        drawn << index;
    };
    EXPECT_EQ(combo->MeasureItem(2), 40);
    combo->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(combo->ItemHeight(), 20);
    combo->view()->viewport()->grab();
    combo->hidePopup();
    EXPECT_TRUE(drawn.contains(1));
}

TEST(fxStdCtrls, MemoAndComboCarryALabel)
{
    TForm form;
    auto* memo = new TfxMemo(&form);
    memo->move(50, 60);
    memo->Lab()->SetCaption("Примечание");
    memo->Lab()->SetVisible(true);
    form.show();
    TRect r;
    ASSERT_TRUE(memo->Lab()->GetBoundsRect(r));
    EXPECT_EQ(r.Bottom, 60 - 3);
    memo->move(70, 90);
    memo->Lab()->GetBoundsRect(r);
    EXPECT_EQ(r.Left, 70);
}

// ---- control scroll bars --------------------------------------------------------------------------------------------

namespace {
struct Scrolled {
    QWidget control;
    QWidget* child = new QWidget(&control);
    TfxControlScrollBar* bar = new TfxControlScrollBar(&control, sbVertical);
    Scrolled()
    {
        control.resize(200, 300);
        child->setGeometry(0, 0, 200, 1000);
    }
};
}  // namespace

TEST(FxSB, RangeAgainstControlSize)
{
    Scrolled s;
    s.bar->SetRange(-5);
    EXPECT_EQ(s.bar->Range(), 0);
    s.bar->SetRange(300);
    EXPECT_FALSE(s.bar->NeedsScrollBarVisible());
    s.bar->SetRange(301);
    EXPECT_TRUE(s.bar->NeedsScrollBarVisible());
    s.bar->Update(false, false);
    EXPECT_EQ(s.bar->Extent(), 1);
    EXPECT_TRUE(s.bar->GetSBVisible());
    EXPECT_EQ(s.bar->PageStep(), 270);
}

TEST(FxSB, ScrollingMovesChildrenUnlessHandled)
{
    Scrolled s;
    s.bar->SetRange(1000);
    s.bar->Update(false, false);
    s.bar->ScrollMessage(SB_LINEDOWN, 0);
    EXPECT_EQ(s.bar->Position(), 8);
    EXPECT_EQ(s.child->y(), -8);
    s.bar->ScrollMessage(SB_BOTTOM, 0);
    EXPECT_EQ(s.bar->Position(), 700);
    EXPECT_EQ(s.child->y(), -700);
    s.bar->ScrollMessage(SB_PAGEDOWN, 0);  // clamped to the extent
    EXPECT_EQ(s.bar->Position(), 700);
    QList<QPair<int, int>> calls;
    s.bar->OnScrollBy = [&](TfxControlScrollBar*, int now, int old, bool& handled) {
        calls << qMakePair(now, old);
        handled = true;
    };
    s.bar->ScrollMessage(SB_TOP, 0);
    EXPECT_EQ(s.bar->Position(), 0);
    EXPECT_EQ(s.bar->GetSBPosition(), 0);
    EXPECT_EQ(s.child->y(), -700);  // the owner took the scrolling over
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{0, 700}}));
    // The thumb moves the content only with Tracking; its release always lands.
    s.bar->OnScrollBy = {};
    s.bar->ScrollMessage(SB_THUMBTRACK, 50);
    EXPECT_EQ(s.bar->Position(), 0);
    s.bar->Tracking = true;
    s.bar->ScrollMessage(SB_THUMBTRACK, 50);
    EXPECT_EQ(s.bar->Position(), 50);
    s.bar->ScrollMessage(SB_THUMBPOSITION, 60);
    EXPECT_EQ(s.bar->Position(), 60);
}

TEST(FxSB, LargeExtentLandsOnTheExactThumbPosition)
{
    Scrolled s;
    s.bar->SetRange(40300);
    s.bar->Update(false, false);
    ASSERT_EQ(s.bar->Extent(), 40000);
    s.bar->Bar()->setSliderPosition(39999);
    s.bar->ScrollMessage(SB_THUMBPOSITION, 39999 & 0xFFFF);
    EXPECT_EQ(s.bar->Position(), 39999);
}

TEST(FxSB, SmoothPageRunsInTwelveStepsAndARest)
{
    Scrolled s;
    s.bar->Smooth = true;
    s.bar->SetRange(2000);
    s.bar->Update(false, false);
    ASSERT_EQ(s.bar->PageStep(), 270);
    EXPECT_EQ(s.bar->Increment, 27);
    QList<int> steps;
    s.bar->OnScrollBy = [&](TfxControlScrollBar*, int now, int old, bool&) { steps << now - old; };
    s.bar->ScrollMessage(SB_PAGEDOWN, 0);
    QList<int> expected(12, 22);
    expected << 6;
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(s.bar->Position(), 270);
}

TEST(FxSB, FlatModeFollowsTheBorderStyle)
{
    Scrolled s;
    s.bar->InitStyle(xbsNone);
    EXPECT_EQ(s.bar->FlatMode(), FSB_FLAT_MODE);
    s.bar->InitStyle(xbsFlat);
    EXPECT_EQ(s.bar->FlatMode(), FSB_ENCARTA_MODE);
    s.bar->InitStyle(xbs3D);
    EXPECT_EQ(s.bar->FlatMode(), FSB_REGULAR_MODE);
}

TEST(fxStdCtrls, FormResourceReadsEditsAndCheckBoxGroups)
{
    TForm form;
    ReadComponentsFromText(&form, R"(object Form1: TForm
  object edtSum: TfxEdit
    EditType = etFloat
    Text = '12,5'
    Lab.Caption = '&Сумма'
    Lab.Visible = True
    Button.Kind = xbkList
    UpDown.Visible = True
    UpDown.MaxCheck = True
    CanClear = True
  end
  object chkA: TfxCheckBox
    Caption = 'A'
    GroupIndex = 1
    Checked = True
  end
  object chkB: TfxCheckBox
    Caption = 'B'
    GroupIndex = 1
    Checked = True
  end
end)");
    auto* edit = qobject_cast<TfxEdit*>(FindComponent(&form, "edtSum"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->EditType(), etFloat);
    EXPECT_DOUBLE_EQ(edit->GetAsFloat(), 12.5);
    EXPECT_EQ(edit->Lab()->Caption(), "&Сумма");
    EXPECT_EQ(edit->Button()->Kind(), xbkList);
    EXPECT_TRUE(edit->UpDown()->Visible());
    EXPECT_TRUE(edit->UpDown()->MaxCheck);
    ASSERT_TRUE(edit->ClearButton());
    EXPECT_TRUE(edit->ClearButton()->Visible());
    auto* a = qobject_cast<TfxCheckBox*>(FindComponent(&form, "chkA"));
    auto* b = qobject_cast<TfxCheckBox*>(FindComponent(&form, "chkB"));
    ASSERT_TRUE(a && b);
    // Of two boxes stored checked in one group, one stays checked.
    EXPECT_NE(a->Checked(), b->Checked());
    const QString text = WriteComponentRes(&form);
    EXPECT_TRUE(text.contains("Text = '12,5'")) << text.toStdString();
    EXPECT_FALSE(text.contains("Height = ")) << text.toStdString();
}
