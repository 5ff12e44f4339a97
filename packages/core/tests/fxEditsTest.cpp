#include "Exceptions.h"
#include "FxPopup.h"
#include "Format.h"
#include "Messages.h"
#include "fxEdits.h"
#include "FxForms.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A shown form with two edits, the first focused.
struct EditForm {
    TForm form;
    TfxEdit* edit = new TfxEdit(&form);
    TfxEdit* next = new TfxEdit(&form);

    explicit EditForm(TfxEditType type = etText)
    {
        SetComponentName(edit, "edtSum");
        SetComponentName(next, "edtNext");
        edit->SetEditType(type);
        form.setGeometry(100, 100, 300, 200);
        edit->move(10, 40);
        next->move(10, 90);
        form.show();
        activate(edit);
    }
    static void activate(QWidget* w)
    {
        w->window()->activateWindow();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void type(const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }
};

QColor pixelAt(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}
}  // namespace

TEST(fxEdits, ValueGettersFollowTheTextContract)
{
    TfxEdit edit;
    EXPECT_EQ(edit.GetAsFloat(), 0);
    EXPECT_EQ(edit.GetAsInteger(), 0);
    EXPECT_EQ(edit.GetAsCurrency(), 0);
    edit.SetText(" ");
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_THROW(edit.GetAsFloat(), EConvertError);  // not trimmed
    EXPECT_THROW(edit.GetAsInteger(), EConvertError);
    edit.SetText("12,5");
    EXPECT_DOUBLE_EQ(edit.GetAsFloat(), 12.5);
    EXPECT_THROW(edit.GetAsInteger(), EConvertError);
    edit.SetText("12.5abc");
    EXPECT_THROW(edit.GetAsFloat(), EConvertError);  // never a half-parsed value
    EXPECT_THROW(edit.GetAsCurrency(), EConvertError);
    edit.SetAsFloat(0.1 + 0.2);
    EXPECT_EQ(edit.GetText(), "0,3");
    edit.SetAsInteger(-42);
    EXPECT_EQ(edit.GetText(), "-42");
    edit.SetAsCurrency(1234.5);
    EXPECT_DOUBLE_EQ(edit.GetAsCurrency(), 1234.5);
}

TEST(fxEdits, SetTextFiresChangeOnlyForANewText)
{
    TfxEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &edit);
        ++changes;
    };
    edit.SetText("a");
    edit.SetText("a");
    EXPECT_EQ(changes, 1);
    edit.Clear();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit.GetText(), "");
    int cleared = 0;
    edit.OnClear = [&](QObject*) { ++cleared; };
    edit.SetText("b");
    edit.Clear();  // the handler replaces the default clearing
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(edit.GetText(), "b");
}

TEST(fxEdits, CheckTextNamesTheFieldAndFocusesTheEdit)
{
    EditForm f;
    f.edit->Lab()->SetCaption("&Сумма");
    EditForm::activate(f.next);
    try {
        f.edit->CheckText();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Нет данных в поле \"Сумма\"");
    }
    QApplication::processEvents();
    EXPECT_TRUE(f.edit->Focused());

    f.edit->Lab()->SetCaption("");
    f.edit->SetText("  ");
    try {
        f.edit->CheckText();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Нет данных в поле \"edtSum\"");
    }
    f.edit->SetText("x");
    EXPECT_NO_THROW(f.edit->CheckText());
}

TEST(fxEdits, TypingIntoNumberEditsAdmitsOnlyNumberCharacters)
{
    struct Case {
        TfxEditType type;
        QString typed, expected;
    } cases[] = {
        {etFloat, "-12,5", "-12,5"},  {etFloat, "1.5", "15"},      {etFloat, "1a2 b", "12"},
        {etInteger, "+7,5.1", "+751"}, {etCurrency, "10,25", "10,25"}, {etPercent, "3,5%", "3,5"},
        {etText, "a.b,c", "a.b,c"},
    };
    for (const Case& c : cases) {
        EditForm f(c.type);
        ASSERT_TRUE(f.edit->InplaceEdit()->hasFocus()) << "the inner editor takes the focus";
        f.type(c.typed);
        EXPECT_EQ(f.edit->GetText(), c.expected) << c.typed.toStdString() << " type " << int(c.type);
    }
}

TEST(fxEdits, PasteOfJunkIntoANumberEditIsRefused)
{
    EditForm f(etFloat);
    f.type("5");
    QApplication::clipboard()->setText("12abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), "5");
    QApplication::clipboard()->setText("1.5");  // not this system's decimal separator
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), "5");
    QApplication::clipboard()->setText("3,25");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), "53,25");
    // Pasting through the editor's own command (context menu) passes the same check.
    f.edit->InplaceEdit()->selectAll();
    QApplication::clipboard()->setText("x1");
    f.edit->InplaceEdit()->paste();
    EXPECT_EQ(f.edit->GetText(), "53,25");
    // Number characters that make no number are kept but never read as a part of one.
    f.edit->InplaceEdit()->end(false);
    f.type("-1");
    EXPECT_EQ(f.edit->GetText(), "53,25-1");
    try {
        f.edit->GetAsFloat();
        ADD_FAILURE() << "read as a number";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'53,25-1' is not a valid floating point value");
    }
    EXPECT_EQ(f.edit->GetDisplayText(), "53,25-1");
}

TEST(fxEdits, DisplayTextFollowsTheValueType)
{
    struct Case {
        TfxEditType type;
        QString text, display;
    } cases[] = {
        {etFloat, "1,50000", "1,5"}, {etFloat, "abc", "abc"}, {etInteger, "+0012", "12"},
        {etPercent, "12,5", "12,5%"}, {etPercent, "", ""},     {etText, " a ", " a "},
    };
    for (const Case& c : cases) {
        TfxEdit edit;
        edit.SetEditType(c.type);
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetDisplayText(), c.display) << c.text.toStdString();
    }
    TfxEdit edit;
    edit.SetText("7");
    edit.OnGetDisplayText = [](QObject*, QString& text, bool& accept) {
        EXPECT_TRUE(accept);
        text = "seven";
    };
    EXPECT_EQ(edit.GetDisplayText(), "seven");
}

TEST(fxEdits, SpinStepsFromMinimumAndRespectsLimits)
{
    TfxEdit edit;
    TfxEditUpDown* spin = edit.UpDown();
    int events = 0;
    edit.OnUpDown = [&](QObject*, double&, bool&, bool) { ++events; };
    spin->UpDown(true);
    EXPECT_EQ(edit.GetText(), "0");  // the minimum, not minimum + increment
    edit.SetText("100");
    spin->MaxCheck = true;
    spin->UpDown(true);
    EXPECT_EQ(edit.GetText(), "100");
    EXPECT_EQ(events, 1);
    spin->MaxCheck = false;
    spin->UpDown(true);
    EXPECT_EQ(edit.GetText(), "101");
    edit.SetText("0,1");
    spin->Increment = 0.1;
    for (int i = 0; i < 10; ++i)
        spin->UpDown(true);
    EXPECT_EQ(edit.GetText(), "1,1");
    edit.SetText("junk");
    spin->UpDown(false);
    EXPECT_EQ(edit.GetText(), "junk");  // not a number: no change
    edit.OnUpDown = [](QObject*, double& value, bool& allow, bool up) {
        EXPECT_FALSE(up);
        value = -5;
        allow = true;
    };
    spin->UpDown(false);
    EXPECT_EQ(edit.GetText(), "-5");
    edit.SetReadOnly(true);
    spin->UpDown(true);
    EXPECT_EQ(edit.GetText(), "-5");
}

TEST(fxEdits, HoldingASpinButtonRepeatsWhileOnThePressedHalf)
{
    EditForm f(etInteger);
    f.edit->UpDown()->SetVisible(true);
    const TRect up = f.edit->UpDown()->UpDnRect(true);
    ASSERT_FALSE(up.IsEmpty());
    const QPoint p(up.Left + up.Width() / 2, up.Top + up.Height() / 2);
    QTest::mousePress(f.edit, Qt::LeftButton, {}, p);
    EXPECT_EQ(f.edit->GetText(), "0");
    QTimer* timer = f.edit->UpDown()->Timer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 400);
    QTest::qWait(450);
    EXPECT_EQ(f.edit->GetText(), "1");
    EXPECT_EQ(timer->interval(), 100);
    QTest::mouseMove(f.edit, QPoint(2, p.y()));  // off the half: paused
    EXPECT_FALSE(timer->isActive());
    QTest::mouseMove(f.edit, p);
    EXPECT_TRUE(timer->isActive());
    QTest::mouseRelease(f.edit, Qt::LeftButton, {}, p);
    EXPECT_FALSE(timer->isActive());
    const QString after = f.edit->GetText();
    QTest::qWait(150);
    EXPECT_EQ(f.edit->GetText(), after);
}

TEST(fxEdits, ButtonsLayOutFromTheRightAndClick)
{
    EditForm f;
    TfxPublishedEditButton* main = f.edit->Button();
    EXPECT_FALSE(main->ButtonVisible());  // kind none hides it although Visible
    const int fullRight = f.edit->EditRect().Right;
    main->SetKind(xbkEllipsis);
    ASSERT_TRUE(main->ButtonVisible());
    EXPECT_EQ(main->BoundsRect().Right, f.edit->InnerClientRect().Right);
    EXPECT_EQ(f.edit->EditRect().Right, fullRight - main->GetWidth() - 1);
    int clicks = 0;
    f.edit->OnButtonClick = [&](QObject*) { ++clicks; };
    const TRect r = main->BoundsRect();
    QTest::mouseClick(f.edit, Qt::LeftButton, {}, QPoint(r.Left + 3, r.Top + 3));
    EXPECT_EQ(clicks, 1);
    // Released outside the button: no click.
    QTest::mousePress(f.edit, Qt::LeftButton, {}, QPoint(r.Left + 3, r.Top + 3));
    QTest::mouseRelease(f.edit, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks, 1);
    // The spin buttons stay last whatever is added after them.
    f.edit->UpDown()->SetVisible(true);
    f.edit->SetCanClear(true);
    EXPECT_EQ(f.edit->GetEditButtons(f.edit->GetEditButtonCount() - 1), f.edit->UpDown());
    EXPECT_EQ(f.edit->ClearButton()->Kind(), xbkDelete);
    // A read-only edit's buttons do not click.
    f.edit->SetReadOnly(true);
    QTest::mouseClick(f.edit, Qt::LeftButton, {}, QPoint(main->BoundsRect().Left + 3, r.Top + 3));
    EXPECT_EQ(clicks, 1);
    // F4 fires the button click too.
    f.edit->SetReadOnly(false);
    EditForm::activate(f.edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(clicks, 2);
}

TEST(fxEdits, DeleteClearsOnlyInDisplayMode)
{
    EditForm f;
    f.edit->SetCanClear(true);
    f.edit->SetText("abc");
    f.edit->InplaceEdit()->setCursorPosition(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(f.edit->GetText(), "bc");
    f.edit->SetEditing(false);
    EXPECT_FALSE(f.edit->InplaceEdit()->isVisible());
    EXPECT_TRUE(f.edit->hasFocus());
    QTest::keyClick(f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit->GetText(), "");
}

TEST(fxEdits, LabelStandsBesideItsControl)
{
    EditForm f;
    TfxEditLabel* lab = f.edit->Lab();
    lab->SetCaption("Сумма");
    lab->SetPosition(lpLeft);
    lab->SetVisible(true);
    ASSERT_TRUE(lab->Label());
    TRect r;
    ASSERT_TRUE(lab->GetBoundsRect(r));
    EXPECT_EQ(r.Right, f.edit->x() - 8);
    EXPECT_EQ(r.Top, f.edit->y() + 4);
    lab->SetPosition(lpAbove);
    lab->GetBoundsRect(r);
    EXPECT_EQ(r.Bottom, f.edit->y() - 3);
    f.edit->move(50, 60);
    lab->GetBoundsRect(r);
    EXPECT_EQ(r.Left, 50);
    lab->SetVisible(false);
    EXPECT_FALSE(lab->GetBoundsRect(r));
}

TEST(fxEdits, TabMovesBetweenEditsAndTheInnerEditorFollows)
{
    EditForm f;
    EXPECT_TRUE(f.edit->InplaceEdit()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(f.next->Focused());
    EXPECT_TRUE(f.next->InplaceEdit()->hasFocus());
    EXPECT_FALSE(f.edit->InplaceEdit()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f.edit->InplaceEdit()->hasFocus());
}

TEST(fxEdits, ColoursOfReadOnlyAndDisabledEdits)
{
    EditForm f;
    EditForm::activate(f.next);
    const TRect r = f.edit->EditRect();
    const QPoint p(r.Right - 3, r.Top + 1);
    EXPECT_EQ(pixelAt(f.edit, p), ToQColor(clWindow));
    f.edit->SetReadOnly(true);
    EXPECT_EQ(f.edit->GetEditColor(), DrawTheme()->InfoColor());
    EXPECT_EQ(pixelAt(f.edit, p), ToQColor(DrawTheme()->InfoColor()));
    f.edit->setEnabled(false);
    EXPECT_EQ(pixelAt(f.edit, p), ToQColor(DrawTheme()->EditorColor(true)));
}

TEST(fxEdits, EditMaskOfTheClassLibrary)
{
    struct Case {
        QString mask, expected;
        bool save;
    };
    // Separators follow the process settings (date ".", time ":"); line-editor mask characters that are literals
    // here get escaped; the blank is "_" unless given.
    const QList<Case> cases = {
        {"!99/99/0000;1;_", "00.00.9999;_", true},
        {"!99/99/9999;1; ", "00.00.0000; ", true},
        {"LLL-aa\\0;0; ", "AAA-nn\\0; ", false},
        {">LL<ll<>cc", ">AA<aa!xx;_", true},
        {"99:99;1", "00:00;_", true},
        {"(999)NX_0;1;*", "(000)\\N\\X 9;*", true},
        {"\\;##;0", "\\;##;_", false},
        {"000-000-00-00;1;_", "999-999-99-99;_", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        bool save = !c.save;
        EXPECT_EQ(ConvertEditMask(c.mask, &save), c.expected) << c.mask.toStdString();
        EXPECT_EQ(save, c.save) << c.mask.toStdString();
    }

    EditForm f;
    f.edit->SetEditMask("000-000;0;_");
    EXPECT_EQ(f.edit->GetText(), "");
    EXPECT_TRUE(f.edit->IsEmpty());
    EXPECT_FALSE(f.edit->IsTextStored());
    f.edit->InplaceEdit()->setCursorPosition(0);
    f.type("12a3456");
    EXPECT_EQ(f.edit->GetEditText(), "123-456");
    EXPECT_EQ(f.edit->GetText(), "123456");  // literals are not part of the text
    EXPECT_TRUE(f.edit->IsTextStored());
    f.edit->SetEditMask("00.00;1;_");
    f.edit->SetEditText("12.34");
    EXPECT_EQ(f.edit->GetText(), "12.34");
}

TEST(fxEdits, MaxLengthLimitsTyping)
{
    EditForm f(etInteger);
    f.edit->SetMaxLength(3);
    f.edit->SetMaxLength(-1);  // ignored
    EXPECT_EQ(f.edit->GetMaxLength(), 3);
    f.type("12345");
    EXPECT_EQ(f.edit->GetText(), "123");
}

TEST(fxEdits, DisplayModePaintsTheActiveEditHighlighted)
{
    EditForm f(etFloat);
    f.edit->SetText("2,50");
    f.edit->SetEditing(false);
    ASSERT_TRUE(f.edit->IsFocused());
    EXPECT_FALSE(f.edit->InplaceEdit()->isVisible());
    const TRect r = f.edit->EditRect();
    EXPECT_EQ(pixelAt(f.edit, QPoint(r.Right - 3, r.Top + 1)), ToQColor(clHighlight));
    EditForm::activate(f.next);
    EXPECT_EQ(pixelAt(f.edit, QPoint(r.Right - 3, r.Top + 1)), ToQColor(clWindow));
    EXPECT_EQ(f.edit->GetDisplayText(), "2,5");
    // A press in the text of an edit that does not edit opens its drop-down.
    int drops = 0;
    f.edit->SetEditMode(xemPopup);
    auto* panel = new TPanel(&f.form);
    f.edit->SetPopupControl(panel);
    f.edit->OnPopupInit = [&](QObject*, TRect&) {
        ++drops;
        QTimer::singleShot(0, &f.form, [&] { f.edit->CloseUp(false); });
    };
    QTest::mouseClick(f.edit, Qt::LeftButton, {}, QPoint(r.Left + 5, r.Top + 3));
    EXPECT_EQ(drops, 1);
}

// ---- popups ---------------------------------------------------------------------------------------------------------

namespace {
struct PopupForm : EditForm {
    TPanel* panel = new TPanel(&form);
    QList<bool> closes;

    PopupForm()
    {
        panel->setGeometry(150, 10, 120, 80);
        edit->SetEditMode(xemPopup);
        edit->SetPopupControl(panel);
        edit->OnPopupClose = [this](QObject*, bool accept) { closes << accept; };
    }
    // Runs the check once the popup's loop is running.
    void whenOpen(std::function<void()> check) { QTimer::singleShot(0, &form, [check] { check(); }); }
};
}  // namespace

TEST(FxPopup, EscapeAndCtrlEnterCloseAndGiveTheControlBack)
{
    PopupForm f;
    bool seen = false;
    f.whenOpen([&] {
        seen = f.edit->GetDroppedDown();
        EXPECT_EQ(f.panel->window(), f.edit->PopupLink()->PopupForm());
        EXPECT_GE(f.panel->window()->y(), f.edit->mapToGlobal(QPoint(0, f.edit->height())).y());
        QTest::keyClick(f.panel, Qt::Key_Escape);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.closes, QList<bool>{false});
    EXPECT_EQ(f.panel->parentWidget(), &f.form);
    EXPECT_EQ(f.panel->geometry(), QRect(150, 10, 120, 80));
    EXPECT_TRUE(TfxPopupForm::OpenPopups().isEmpty());

    QApplication::processEvents();
    ASSERT_TRUE(f.edit->InplaceEdit()->hasFocus()) << "the focus is back in the edit";
    bool opened = false;
    f.whenOpen([&] {
        opened = f.edit->GetDroppedDown();
        QTest::keyClick(f.panel, Qt::Key_Return, Qt::ControlModifier);
    });
    QTest::keyClick(f.edit->InplaceEdit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(opened);
    EXPECT_EQ(f.closes, (QList<bool>{false, true}));
}

TEST(FxPopup, ClickOnTheOwnerClosesWithoutReopening)
{
    PopupForm f;
    int opened = 0;
    f.edit->OnPopupInit = [&](QObject*, TRect&) { ++opened; };
    f.whenOpen([&] { QTest::mouseClick(f.edit, Qt::LeftButton, {}, QPoint(5, 5)); });
    f.edit->DropDown();
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.closes, QList<bool>{false});
    // A click elsewhere closes it too.
    f.whenOpen([&] { QTest::mouseClick(f.next, Qt::LeftButton, {}, QPoint(5, 5)); });
    f.edit->DropDown();
    EXPECT_EQ(f.closes, (QList<bool>{false, false}));
}

TEST(FxPopup, UserSizeIsKeptForTheNextShowing)
{
    PopupForm f;
    QSize first;
    f.whenOpen([&] {
        QWidget* popup = f.panel->window();
        first = popup->size();
        popup->resize(popup->width() + 40, popup->height() + 30);
        f.edit->CloseUp(true);
    });
    f.edit->DropDown();
    ASSERT_TRUE(first.isValid());
    QSize second;
    f.whenOpen([&] {
        second = f.panel->window()->size();
        f.edit->CloseUp(false);
    });
    f.edit->DropDown();
    EXPECT_EQ(second, first + QSize(40, 30));
}

TEST(FxPopup, OpensUpwardsOnlyWithMoreRoomAbove)
{
    PopupForm f;
    const QRect work = GetScreenWorkArea(f.edit->mapToGlobal(QPoint(0, 0)));
    f.edit->PopupStyle()->Height = 150;
    f.form.move(f.form.x(), work.bottom() - 100);
    QApplication::processEvents();
    TfxCorner corner = xcoBottomRight;
    int popupBottom = 0;
    f.whenOpen([&] {
        auto* popup = f.edit->PopupLink()->PopupForm();
        corner = popup->GripCorner();
        popupBottom = popup->geometry().bottom() + 1;
        f.edit->CloseUp(false);
    });
    f.edit->DropDown();
    EXPECT_EQ(corner, xcoTopRight);
    EXPECT_EQ(popupBottom, f.edit->mapToGlobal(QPoint(0, 0)).y());
}

TEST(FxPopup, StaysDownWhenThereIsMoreRoomBelow)
{
    PopupForm f;
    const QRect work = GetScreenWorkArea(f.edit->mapToGlobal(QPoint(0, 0)));
    // The popup passes the work area's bottom, but the room below the edit is larger than the room above it.
    f.form.move(f.form.x(), work.top() + work.height() / 4);
    QApplication::processEvents();
    const int editTop = f.edit->mapToGlobal(QPoint(0, 0)).y();
    const int editBottom = editTop + f.edit->height();
    f.edit->PopupStyle()->Height = work.bottom() - editBottom + 60;
    ASSERT_GT(work.bottom() - editBottom, editTop - work.top());
    TfxCorner corner = xcoTopLeft;
    int popupTop = 0;
    f.whenOpen([&] {
        auto* popup = f.edit->PopupLink()->PopupForm();
        corner = popup->GripCorner();
        popupTop = popup->geometry().top();
        f.edit->CloseUp(false);
    });
    f.edit->DropDown();
    EXPECT_EQ(corner, xcoBottomRight);
    EXPECT_EQ(popupTop, editBottom);
}

TEST(FxPopup, ClosingAnOuterPopupClosesTheInnerFirst)
{
    PopupForm f;
    // The inner popup drops from an edit inside the outer popup's control.
    auto* inner = new TfxEdit(f.panel);
    inner->move(5, 5);
    inner->SetEditMode(xemPopup);
    auto* innerPanel = new TPanel(&f.form);
    innerPanel->setGeometry(0, 0, 60, 40);
    inner->SetPopupControl(innerPanel);
    QStringList order;
    inner->OnPopupClose = [&](QObject*, bool) { order << "inner"; };
    f.edit->OnPopupClose = [&](QObject*, bool) { order << "outer"; };
    int openCount = 0;
    f.whenOpen([&] {
        QTimer::singleShot(0, &f.form, [&] {
            openCount = TfxPopupForm::OpenPopups().size();
            f.edit->CloseUp(false);
        });
        inner->DropDown();
    });
    f.edit->DropDown();
    EXPECT_EQ(openCount, 2);
    EXPECT_EQ(order, (QStringList{"inner", "outer"}));
    EXPECT_TRUE(TfxPopupForm::OpenPopups().isEmpty());
    EXPECT_EQ(innerPanel->parentWidget(), &f.form);
}

TEST(FxPopup, SystemPanelCloseButtonAndGrip)
{
    PopupForm f;
    TRect closeRect, pan;
    bool gripShown = false;
    f.whenOpen([&] {
        TfxPopupForm* popup = f.edit->PopupLink()->PopupForm();
        pan = popup->PanelRect();
        closeRect = popup->CloseButtonRect();
        gripShown = !popup->GripRect().IsEmpty();
        const QPoint p(closeRect.Left + closeRect.Width() / 2, closeRect.Top + closeRect.Height() / 2);
        QTest::mousePress(popup, Qt::LeftButton, {}, p);
        QTest::mouseRelease(popup, Qt::LeftButton, {}, p);
    });
    f.edit->DropDown();
    // Opened downwards with the grip bottom right: the panel is at the bottom, the close button at its left end.
    EXPECT_EQ(pan.Height(), GetDropDownPanHeight());
    EXPECT_EQ(closeRect.Left, pan.Left);
    EXPECT_EQ(closeRect.Bottom, pan.Bottom);
    EXPECT_TRUE(gripShown);
    EXPECT_EQ(f.closes, QList<bool>{false});
    EXPECT_FALSE(f.edit->GetDroppedDown());
}

TEST(FxPopup, PostedDropDownOpensAfterTheCurrentEvent)
{
    PopupForm f;
    int opened = 0;
    f.edit->OnPopupInit = [&](QObject*, TRect&) {
        ++opened;
        f.whenOpen([&] { f.edit->CloseUp(true); });
    };
    PostMessage(f.edit, CM_EDITDROPDOWN);
    EXPECT_EQ(opened, 0);
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.closes, QList<bool>{true});
}

TEST(FxPopup, ShowingWithoutOwnerControlIsAnError)
{
    TfxPopupForm form;
    try {
        form.ShowPopup();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TfxPopupForm: OwnerControl = nil");
    }
}

TEST(FxPopup, ControllerIsFoundByItsInterface)
{
    TfxEdit edit;
    TfxPopupLink link;
    TPanel plain;
    IPtr<IfxPopupController> c;
    EXPECT_TRUE(Supports(ComponentIntf(&edit), c));
    EXPECT_EQ(c->GetPopupControl(), nullptr);
    EXPECT_TRUE(Supports(ComponentIntf(&link), c));
    EXPECT_EQ(ComponentIntf(&plain), nullptr);

    // A link of its own (not bound) is the controller and the sender of its events.
    EditForm f;
    auto* panel = new TPanel(&f.form);
    panel->setGeometry(0, 0, 80, 50);
    TfxPopupLink own(&f.form);
    own.SetControl(f.next);
    own.SetPopupControl(panel);
    QList<QObject*> senders;
    own.OnPopupInit = [&](QObject* sender, TRect& r) {
        senders << sender;
        EXPECT_EQ(r.ToQRect(), QRect(0, 0, f.next->width(), f.next->height()));
    };
    own.OnPopupClose = [&](QObject* sender, bool accept) {
        senders << sender;
        EXPECT_TRUE(accept);
    };
    QTimer::singleShot(0, &f.form, [&] { own.CloseUp(true); });
    own.Execute();
    EXPECT_EQ(senders, (QList<QObject*>{&own, &own}));
    EXPECT_EQ(panel->parentWidget(), &f.form);
}

namespace {
// A popup placed (not shown) under an owner control whose position gives the wanted grip corner.
struct PlacedPopup : EditForm {
    TPanel* panel = new TPanel(&form);
    TPanel* owner = new TPanel(&form);
    TfxPopupForm* popup = CreatePopupForm(owner, panel);
    TfxPopupStyle style;

    PlacedPopup(TfxCorner corner, bool sizeable = true)
    {
        panel->setGeometry(0, 0, 200, 120);
        style.Sizeable = sizeable;
        const QRect work = GetScreenWorkArea(QPoint(0, 0));
        const bool up = corner == xcoTopLeft || corner == xcoTopRight;
        const bool right = corner == xcoTopLeft || corner == xcoBottomLeft;
        form.move(right ? work.right() - 150 : work.left() + 10, up ? work.bottom() - 150 : work.top() + 10);
        owner->setGeometry(10, 10, 60, 21);
        QApplication::processEvents();
        popup->InitPopup(TRect(0, 0, owner->width(), owner->height()), &style);
    }
    // The code at a point given as fractions of the popup's size (0 and 1: the outermost pixels).
    int at(double fx, double fy) const
    {
        return popup->HitTest(QPoint(qRound(fx * (popup->width() - 1)), qRound(fy * (popup->height() - 1))));
    }
};
}  // namespace

TEST(FxPopup, OnlyTheGripCornersEdgesSizeThePopup)
{
    struct Case {
        TfxCorner corner;
        QList<int> kept;  // top-left, top, top-right, right, bottom-right, bottom, bottom-left, left
    };
    const QList<Case> cases = {
        {xcoBottomRight, {HTNOWHERE, HTNOWHERE, HTNOWHERE, HTRIGHT, HTBOTTOMRIGHT, HTBOTTOM, HTNOWHERE, HTNOWHERE}},
        {xcoBottomLeft, {HTNOWHERE, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTBOTTOM, HTBOTTOMLEFT, HTLEFT}},
        {xcoTopRight, {HTNOWHERE, HTTOP, HTTOPRIGHT, HTRIGHT, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTNOWHERE}},
        {xcoTopLeft, {HTTOPLEFT, HTTOP, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTNOWHERE, HTLEFT}},
    };
    const QList<QPointF> points = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
    for (const Case& c : cases) {
        PlacedPopup p(c.corner);
        ASSERT_EQ(p.popup->GripCorner(), c.corner);
        QList<int> got;
        for (QPointF pt : points)
            got << p.at(pt.x(), pt.y());
        EXPECT_EQ(got, c.kept) << "grip corner " << int(c.corner);
        EXPECT_EQ(p.at(0.5, 0.5), HTCLIENT);
        // The grip answers its corner's code; the panel stands on the grip's side.
        const TRect grip = p.popup->GripRect();
        EXPECT_EQ(p.popup->HitTest(grip.ToQRect().center()), GetHitTestByCorner(c.corner));
        const bool top = c.corner == xcoTopLeft || c.corner == xcoTopRight;
        EXPECT_EQ(p.popup->PanelRect().Top == p.popup->FrameWidth(), top);
        EXPECT_EQ(p.popup->HitTest(p.popup->CloseButtonRect().ToQRect().center()), HTNOWHERE);
    }
    PlacedPopup fixed(xcoBottomRight, false);
    EXPECT_EQ(fixed.at(1, 1), HTNOWHERE);
    EXPECT_EQ(fixed.at(1, 0.5), HTNOWHERE);
    EXPECT_TRUE(fixed.popup->GripRect().IsEmpty());
}

TEST(FxPopup, DraggingAnEdgeResizesAndKeepsTheOppositeEdge)
{
    struct Case {
        TfxCorner corner;
        QPointF from;
        QPoint delta;
        QMargins expected;  // growth of left, top, right, bottom
    };
    const QList<Case> cases = {
        {xcoBottomRight, {1, 0.5}, {30, 0}, {0, 0, 30, 0}},
        {xcoBottomRight, {1, 1}, {20, 25}, {0, 0, 20, 25}},
        {xcoBottomRight, {0, 0.5}, {-30, 0}, {0, 0, 0, 0}},  // the edge against the owner does not size
        {xcoTopLeft, {0.5, 0}, {0, -20}, {0, 20, 0, 0}},
        {xcoTopLeft, {0, 0.5}, {-15, 0}, {15, 0, 0, 0}},
        {xcoBottomRight, {1, 0.5}, {-500, 0}, {0, 0, -(200 + 4 - 150), 0}},  // stops at the minimum width
    };
    for (const Case& c : cases) {
        PlacedPopup p(c.corner);
        p.style.SetMinWidth(150);
        p.popup->InitPopup(TRect(0, 0, p.owner->width(), p.owner->height()), &p.style);
        TfxPopupForm* popup = p.popup;
        QRect before;
        QTimer::singleShot(0, popup, [&] {
            before = popup->geometry();
            const QPoint from(qRound(c.from.x() * (popup->width() - 1)), qRound(c.from.y() * (popup->height() - 1)));
            QTest::mousePress(popup, Qt::LeftButton, {}, from);
            QTest::mouseMove(popup, from + c.delta);
            QTest::mouseRelease(popup, Qt::LeftButton, {}, from + c.delta);
            QApplication::processEvents();
            const QRect after = popup->geometry();
            EXPECT_EQ(QMargins(before.left() - after.left(), before.top() - after.top(),
                               after.right() - before.right(), after.bottom() - before.bottom()),
                      c.expected)
                << "grip corner " << int(c.corner) << " from " << c.from.x() << "," << c.from.y();
            // The content follows the new size inside the frame.
            EXPECT_EQ(p.panel->width(), popup->width() - 2 * popup->FrameWidth());
            popup->ClosePopup(false);
        });
        popup->ShowPopup();
        EXPECT_TRUE(before.isValid());
    }
}

namespace {
class KeyLog : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control)
            keys << e->key();
        QWidget::keyPressEvent(e);
    }
};
}  // namespace

TEST(FxPopup, AltSystemKeysAreSwallowedAndCtrlEnterAccepts)
{
    PopupForm f;
    auto* log = new KeyLog(f.panel);
    log->setFocusPolicy(Qt::StrongFocus);
    log->setGeometry(5, 5, 50, 20);
    bool open = false;
    f.whenOpen([&] {
        log->setFocus();
        QTest::keyClick(log, Qt::Key_Return, Qt::AltModifier);
        QTest::keyClick(log, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
        QTest::keyClick(log, Qt::Key_Space, Qt::AltModifier);
        QTest::keyClick(log, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(log, Qt::Key_A);
        QTest::keyClick(log, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);  // not Ctrl alone
        QApplication::processEvents();
        open = f.edit->GetDroppedDown();
        QTest::keyClick(log, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    });
    f.edit->DropDown();
    EXPECT_EQ(log->keys, (QList<int>{Qt::Key_A, Qt::Key_Return, Qt::Key_Enter}));
    EXPECT_TRUE(open);
    EXPECT_EQ(f.closes, QList<bool>{true});
}

TEST(FxPopup, ActivatingAnotherWindowClosesThePopup)
{
    PopupForm f;
    TForm other;
    other.setGeometry(600, 400, 100, 80);
    f.whenOpen([&] {
        other.show();
        other.activateWindow();
        // Never hangs: a popup still open after a while is closed and reported below.
        QTimer::singleShot(2000, &f.form, [&] { f.edit->CloseUp(true); });
    });
    f.edit->DropDown();
    EXPECT_EQ(f.closes, QList<bool>{false});
}

TEST(fxEdits, ScalingTheFormScalesThePopupSize)
{
    TfxForm form;
    auto* edit = new TfxEdit(&form);
    edit->PopupStyle()->Width = 200;
    edit->PopupStyle()->Height = 101;
    edit->PopupStyle()->SetMinWidth(50);
    edit->PopupStyle()->SetMinHeight(0);
    AppStyle->ApplyScale(&form, 150, 100);
    EXPECT_EQ(edit->PopupStyle()->Width, 300);
    EXPECT_EQ(edit->PopupStyle()->Height, 152);
    EXPECT_EQ(edit->PopupStyle()->MinWidth(), 75);
    EXPECT_EQ(edit->PopupStyle()->MinHeight(), 0);
    AppStyle->ApplyScale(&form, 100, 100);  // no change of scale, nothing scales
    EXPECT_EQ(edit->PopupStyle()->Width, 300);
}

TEST(fxEdits, InputMethodTextPassesTheSameChecksAsTyping)
{
    EditForm f(etInteger);
    QLineEdit* inner = f.edit->InplaceEdit();
    ASSERT_TRUE(inner->hasFocus());
    EXPECT_TRUE(inner->testAttribute(Qt::WA_InputMethodEnabled));
    const auto commit = [&](const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(inner, &e);
    };
    commit("42");
    EXPECT_EQ(f.edit->GetText(), "42");
    commit("7x");  // a commit with junk is refused whole
    EXPECT_EQ(f.edit->GetText(), "42");
    QInputMethodEvent composing("9", {});
    QApplication::sendEvent(inner, &composing);
    EXPECT_EQ(f.edit->GetText(), "42") << "text being composed is not yet the edit's";
    EXPECT_EQ(f.edit->GetAsInteger(), 42);

    f.edit->SetImeMode(imDisable);
    EXPECT_FALSE(inner->testAttribute(Qt::WA_InputMethodEnabled));
    f.edit->SetImeMode(imAlpha);
    EXPECT_TRUE(inner->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(inner->inputMethodHints(), Qt::ImhLatinOnly);
}

TEST(FxPopup, ModalResultOfAPopupButtonClosesIt)
{
    PopupForm f;
    auto* ok = new TButton(f.panel);
    ok->ModalResult = mrOk;
    auto* cancel = new TButton(f.panel);
    cancel->ModalResult = mrCancel;
    cancel->move(0, 30);
    bool refuse = true;
    f.edit->PopupLink()->GetPopupForm()->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = !refuse; };
    int stillOpen = 0;
    f.whenOpen([&] {
        QTest::mouseClick(ok, Qt::LeftButton);  // refused by the close query: the popup stays
        QApplication::processEvents();
        stillOpen += f.edit->GetDroppedDown();
        refuse = false;
        QTest::mouseClick(ok, Qt::LeftButton);
        QTimer::singleShot(3000, &f.form, [&] { f.edit->CloseUp(false); });  // never hangs
    });
    f.edit->DropDown();
    EXPECT_EQ(stillOpen, 1);
    EXPECT_EQ(f.closes, QList<bool>{true});
    f.whenOpen([&] { QTest::mouseClick(cancel, Qt::LeftButton); });
    f.edit->DropDown();
    EXPECT_EQ(f.closes, (QList<bool>{true, false}));
}

TEST(fxEdits, CharCasePasswordAndCellEditorHeight)
{
    EditForm f;
    f.edit->SetCharCase(ecUpperCase);
    f.type("abc");
    EXPECT_EQ(f.edit->GetText(), "ABC");
    QApplication::clipboard()->setText("def");
    QTest::keyClick(f.edit->InplaceEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), "ABCDEF");
    f.edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(f.edit->GetText(), "abcdef");
    f.edit->SetText("XyZ");
    EXPECT_EQ(f.edit->GetText(), "xyz");

    f.edit->SetPasswordChar(u'#');
    EXPECT_EQ(f.edit->InplaceEdit()->displayText(), "###");

    TfxEdit cell;
    cell.CellEditor = true;
    cell.AdjustHeight();
    EXPECT_EQ(cell.height(), Font_tmHeight(cell.font()) + 2);
    TfxEdit plain;
    EXPECT_EQ(plain.height(), Font_tmHeight(plain.font()) + 8);
}

TEST(fxEdits, ClickPlacesTheCaretAndASecondClickSelectsTheWord)
{
    EditForm f;
    f.edit->SetText("alpha beta");
    EditForm::activate(f.next);
    int clicks = 0;
    f.edit->OnClick = [&](QObject*) { ++clicks; };
    const TRect r = f.edit->EditRect();
    const QPoint atEnd(r.Right - 3, r.Top + r.Height() / 2);
    QTest::mouseClick(f.edit, Qt::LeftButton, {}, atEnd);
    QLineEdit* inner = f.edit->InplaceEdit();
    ASSERT_TRUE(inner->hasFocus());
    EXPECT_FALSE(inner->hasSelectedText()) << "the press went on to the editor, past the first showing's selection";
    EXPECT_EQ(inner->cursorPosition(), 10);
    // The second press lands on the editor itself, soon after the first: a double click.
    const QPoint onBeta = inner->mapFrom(f.edit, QPoint(r.Left + inner->fontMetrics().horizontalAdvance("alpha be"),
                                                         atEnd.y()));
    QTest::mouseClick(inner, Qt::LeftButton, {}, onBeta);
    EXPECT_EQ(inner->selectedText(), "beta");
    EXPECT_GE(clicks, 1);
}

TEST(FxPopup, FrameAndPanelSeparatorArePainted)
{
    struct Case {
        bool border3D;
        TColor outer, separator;
    };
    for (const Case& c : {Case{true, clBtnHighlight, clBtnShadow}, Case{false, clWindowFrame, clWindowFrame}}) {
        PopupForm f;
        // Two controls in the popup: the 3-D panel gets its etched line.
        new TPanel(f.panel);
        new TPanel(f.panel);
        f.edit->PopupStyle()->Border3D = c.border3D;
        QImage shot;
        TRect pan;
        f.whenOpen([&] {
            TfxPopupForm* popup = f.edit->PopupLink()->PopupForm();
            pan = popup->PanelRect();
            shot = popup->grab().toImage();
            f.edit->CloseUp(false);
        });
        f.edit->DropDown();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixelColor(0, 0), ToQColor(c.outer)) << "3-D " << c.border3D;
        EXPECT_EQ(shot.pixelColor(pan.Left + pan.Width() / 2, pan.Top), ToQColor(c.separator)) << "3-D " << c.border3D;
        EXPECT_EQ(pan.Height(), GetDropDownPanHeight() + (c.border3D ? 0 : 1));
    }
}

TEST(fxEdits, EachKeyReachesTheHandlersOnce)
{
    EditForm f;
    QList<int> downs;
    f.edit->OnKeyDown = [&](QObject*, int& key, TShiftState) { downs << key; };
    for (int key : {Qt::Key_Return, Qt::Key_A, Qt::Key_Escape, Qt::Key_Left})
        QTest::keyClick(f.edit->InplaceEdit(), Qt::Key(key));
    EXPECT_EQ(downs, (QList<int>{Qt::Key_Return, Qt::Key_A, Qt::Key_Escape, Qt::Key_Left}));
    // A cell editor asks for Tab too: its owner's handler gets it and may keep it.
    f.edit->CellEditor = true;
    downs.clear();
    f.edit->OnKeyDown = [&](QObject*, int& key, TShiftState) {
        downs << key;
        key = 0;
    };
    QTest::keyClick(f.edit->InplaceEdit(), Qt::Key_Tab);
    EXPECT_EQ(downs, QList<int>{Qt::Key_Tab});
    EXPECT_TRUE(f.edit->InplaceEdit()->hasFocus());
}
