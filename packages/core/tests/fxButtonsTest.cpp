// The theme-painted push buttons and tab buttons: group down state, the face check box, popup mode and auto sizes,
// driven by real mouse and key events on a shown form.
#include "fxStdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QColor pixelAt(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

// A shown form with three buttons of group 1, one of group 2 and one without a group on one panel, and a button of
// group 1 on another panel.
struct GroupForm {
    TForm form;
    TfxPanel* panel = new TfxPanel(&form);
    TfxPanel* other = new TfxPanel(&form);
    TfxButton* a = button(panel, "A", 1, 0);
    TfxButton* b = button(panel, "B", 1, 1);
    TfxButton* c = button(panel, "C", 1, 2);
    TfxButton* g2 = button(panel, "G2", 2, 3);
    TfxButton* plain = button(panel, "Plain", 0, 4);
    TfxButton* far = button(other, "Far", 1, 0);
    QStringList clicks;

    GroupForm()
    {
        form.resize(520, 120);
        panel->setGeometry(0, 0, 520, 40);
        other->setGeometry(0, 60, 520, 40);
        form.show();
        QApplication::processEvents();
    }
    TfxButton* button(QWidget* parent, const QString& caption, int group, int col)
    {
        auto* x = new TfxButton(&form);
        x->setParent(parent);
        x->SetCaption(caption);
        x->SetGroupIndex(group);
        x->move(5 + col * 80, 8);
        x->OnClick = [this, x](QObject*) { clicks << x->Caption() + (x->Down() ? "+" : "-"); };
        return x;
    }
    QString states() const
    {
        QString s;
        for (TfxButton* x : {a, b, c, g2, plain, far})
            s += x->Down() ? u'1' : u'0';
        return s;
    }
};
}  // namespace

TEST(fxButtons, ClicksKeepOneButtonOfAGroupDown)
{
    struct Case {
        const char* name;
        bool allowAllUp;
        QList<char> clicks;  // a, b, c, g (group 2), p (no group), f (group 1 on the other panel), d (b twice)
        QString states;
    };
    const QList<Case> cases = {
        {"a click puts the button down", false, {'a'}, "100000"},
        {"another of the group releases the first", false, {'a', 'b'}, "010000"},
        {"a second click keeps it down", false, {'b', 'b'}, "010000"},
        {"with all up allowed a second click releases", true, {'b', 'b'}, "000000"},
        {"other groups and parents are left alone", false, {'a', 'g', 'f', 'c'}, "001101"},
        {"a button without a group never stays down", false, {'p', 'p', 'p'}, "000000"},
        {"a double click is two clicks", true, {'a', 'd'}, "000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GroupForm f;
        for (TfxButton* x : {f.a, f.b, f.c})
            x->AllowAllUp = k.allowAllUp;
        for (char ch : k.clicks) {
            TfxButton* x = ch == 'a' ? f.a : ch == 'b' ? f.b : ch == 'c' ? f.c : ch == 'g' ? f.g2 : ch == 'p' ? f.plain
                         : ch == 'f' ? f.far : f.b;
            if (ch == 'd')  // through the window, so that the second press arrives as a double click
                QTest::mouseDClick(f.form.windowHandle(), Qt::LeftButton, {}, x->mapTo(&f.form, QPoint(5, 5)));
            else
                click(x);
        }
        EXPECT_EQ(f.states(), k.states);
    }
}

TEST(fxButtons, TheClickHandlerSeesTheNewStateAndKeysClickToo)
{
    GroupForm f;
    click(f.a);
    click(f.a);
    click(f.plain);
    EXPECT_EQ(f.clicks, (QStringList{"A+", "A+", "Plain-"}));
    // Space on the focused button is a click.
    f.b->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f.b, Qt::Key_Space);
    EXPECT_EQ(f.states(), "010000");
    EXPECT_EQ(f.clicks.last(), "B+");
    // The accelerator of the caption too (the button shows itself pressed for a moment first).
    f.c->SetCaption("&Cee");
    QTest::keyClick(&f.form, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.c->Down(); }, 2000));
    EXPECT_EQ(f.states(), "001000");
}

TEST(fxButtons, DownFromCodeFollowsTheGroupRule)
{
    GroupForm f;
    f.plain->SetDown(true);  // no group: never down
    f.a->SetDown(true);
    EXPECT_EQ(f.states(), "100000");
    f.a->SetDown(false);  // the down button of a group without all up is not released directly
    EXPECT_TRUE(f.a->Down());
    f.c->SetDown(true);
    EXPECT_EQ(f.states(), "001000");
    f.c->AllowAllUp = true;
    f.c->SetDown(false);
    EXPECT_EQ(f.states(), "000000");
    EXPECT_TRUE(f.clicks.isEmpty());
}

TEST(fxButtons, TabButtonsBehaveAsTabsWithoutSettings)
{
    TForm form;
    form.resize(300, 60);
    QList<TfxTabButton*> tabs;
    int x = 4;
    for (const char* caption : {"Общие", "Адреса", "Счета"}) {
        auto* t = new TfxTabButton(&form);
        t->SetCaption(caption);
        t->move(x, 4);
        x += t->width();
        tabs << t;
    }
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(tabs[0]->GroupIndex(), 1);
    EXPECT_TRUE(tabs[0]->AutoWidth());
    EXPECT_TRUE(tabs[0]->AutoHeight());
    auto downs = [&] {
        QString s;
        for (TfxTabButton* t : tabs)
            s += t->Down() ? u'1' : u'0';
        return s;
    };
    click(tabs[1]);
    EXPECT_EQ(downs(), "010");
    click(tabs[2]);
    click(tabs[2]);
    EXPECT_EQ(downs(), "001");
    // The down tab is painted in the theme's down tab colour, the others in the up one (between the border and
    // the focus frame).
    const TfxDrawThemeClass theme = GetDrawTheme(xbsDefault);
    EXPECT_EQ(pixelAt(tabs[2], QPoint(2, 2)), ToQColor(theme->TabBtnFaceColor(true)));
    EXPECT_EQ(pixelAt(tabs[0], QPoint(2, 2)), ToQColor(theme->TabBtnFaceColor(false)));
}

TEST(fxButtons, AutoSizesFollowTheCaptionTheModeAndTheFont)
{
    TfxButton b;
    // The caption's width as drawn; an accelerator's "&" takes no room.
    auto textWidth = [](const QFont& font, const QString& text) { return QFontMetrics(font).size(0, text).width(); };
    b.SetCaption("&Печать");
    b.SetAutoWidth(true);
    b.SetAutoHeight(true);
    const int text = textWidth(b.font(), "Печать");
    struct Case {
        TfxButtonMode mode;
        bool checkBox;
        int extra;
    };
    for (const Case& k : QList<Case>{{xbmStandard, false, 16}, {xbmPopup, false, 25}, {xbmStandard, true, 30},
                                     {xbmPopup, true, 39}}) {
        b.SetMode(k.mode);
        b.SetCheckBox(k.checkBox);
        EXPECT_EQ(b.width(), text + k.extra) << int(k.mode) << k.checkBox;
    }
    EXPECT_EQ(b.height(), GetTextMetrics(b.font()).tmHeight + 8);
    // A longer caption and a bigger font resize the button; without auto sizes nothing moves.
    b.SetMode(xbmStandard);
    b.SetCheckBox(false);
    b.SetCaption("Печать документа");
    EXPECT_EQ(b.width(), textWidth(b.font(), "Печать документа") + 16);
    QFont big = b.font();
    big.setPixelSize(24);
    b.setFont(big);
    EXPECT_EQ(b.height(), GetTextMetrics(big).tmHeight + 8);
    EXPECT_EQ(b.width(), textWidth(big, "Печать документа") + 16);
    b.SetAutoWidth(false);
    b.SetAutoHeight(false);
    b.resize(50, 20);
    b.SetCaption("Другой");
    b.setFont(QFont());
    EXPECT_EQ(b.size(), QSize(50, 20));

    TfxTabButton tab;
    tab.SetCaption("Вкладка");
    EXPECT_EQ(tab.height(), GetTextMetrics(tab.font()).tmHeight + 6);
    EXPECT_EQ(tab.width(), textWidth(tab.font(), "Вкладка") + 16);
}

TEST(fxButtons, ClickingTheFaceCheckBoxLeavesCheckedToTheCode)
{
    TForm form;
    form.resize(200, 60);
    auto* b = new TfxButton(&form);
    b->SetCaption("Все");
    b->SetCheckBox(true);
    b->SetAutoWidth(true);
    b->move(10, 10);
    int clicks = 0;
    b->OnClick = [&](QObject*) {
        ++clicks;
        b->SetChecked(!b->GetChecked());  // the code decides what the box shows
    };
    form.show();
    QApplication::processEvents();
    // The box sits left of the centred caption: 9 pixels from 7 left of the unshifted text origin.
    const int textWidth = b->CalcTextSize().width();
    const int boxLeft = 2 + (b->width() - 4 - textWidth) / 2 - 7;
    const int boxTop = 2 + (b->height() - 4 - 9) / 2;
    const QRect box(boxLeft, boxTop, 9, 9);
    auto markPixels = [&] {
        const QImage img = b->grab().toImage();
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += img.pixelColor(x, y) == Qt::black;
        return dark;
    };
    EXPECT_EQ(pixelAt(b, box.topLeft()), ToQColor(clWindow));
    EXPECT_EQ(pixelAt(b, box.bottomRight()), ToQColor(clWindow));
    EXPECT_EQ(markPixels(), 0);

    b->OnClick = [&](QObject*) { ++clicks; };
    QTest::mouseClick(b, Qt::LeftButton, {}, box.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->GetChecked());
    b->SetChecked(true);
    EXPECT_GT(markPixels(), 0);
    QTest::mouseClick(b, Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_EQ(clicks, 2);
}

TEST(fxButtons, PopupModeDropsItsControlAfterTheClick)
{
    TForm form;
    form.resize(300, 200);
    auto* b = new TfxButton(&form);
    b->SetCaption("Период");
    b->move(10, 10);
    auto* panel = new TPanel(&form);
    panel->setGeometry(150, 100, 120, 80);
    panel->SetCaption("Периоды");
    b->SetPopupControl(panel);
    QStringList events;
    QWidget* shownIn = nullptr;
    b->OnClick = [&](QObject*) { events << "click"; };
    b->OnPopupInit = [&](QObject* sender, TRect&) {
        events << (sender == b ? "init" : "init?");
        QTimer::singleShot(0, &form, [&] {
            shownIn = panel->window();
            QDir().mkpath(FX_SCREENSHOT_DIR);
            shownIn->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/fxbutton_popup.png"));
            QTest::keyClick(panel, Qt::Key_Escape);
        });
    };
    b->OnPopupClose = [&](QObject*, bool accept) { events << (accept ? "accept" : "cancel"); };
    form.show();
    QApplication::processEvents();

    click(b);  // a standard button only clicks
    EXPECT_EQ(events, QStringList{"click"});
    b->SetMode(xbmPopup);
    click(b);
    EXPECT_EQ(events, (QStringList{"click", "click", "init", "cancel"}));
    ASSERT_TRUE(shownIn);
    EXPECT_EQ(shownIn, b->PopupLink()->PopupForm());
    EXPECT_EQ(panel->parentWidget(), &form);
    EXPECT_EQ(panel->geometry(), QRect(150, 100, 120, 80));
    EXPECT_TRUE(TfxPopupForm::OpenPopups().isEmpty());
    // The button is the popup's controller.
    IPtr<IfxPopupController> controller;
    ASSERT_TRUE(Supports(ComponentIntf(b), controller));
    EXPECT_EQ(controller->GetPopupControl(), panel);
}

TEST(fxButtons, FormResourceDeclaresButtonsAndTabs)
{
    TForm form;
    form.setObjectName("Form1");
    ReadComponentsFromText(&form, R"(object Form1: TForm
  object pnlDrop: TPanel
    Left = 200
    Top = 100
  end
  object btnPeriod: TfxButton
    Left = 8
    Top = 8
    Caption = 'Период'
    AutoWidth = True
    Mode = xbmPopup
    CheckBox = True
    Checked = True
    PopupControl = pnlDrop
    PopupStyle.Sizeable = False
  end
  object tabOne: TfxTabButton
    Left = 8
    Top = 40
    Caption = 'Один'
    Down = True
  end
  object tabTwo: TfxTabButton
    Left = 80
    Top = 40
    Down = True
    Caption = 'Два'
  end
end)");
    auto* period = qobject_cast<TfxButton*>(FindComponent(&form, "btnPeriod"));
    auto* one = qobject_cast<TfxTabButton*>(FindComponent(&form, "tabOne"));
    auto* two = qobject_cast<TfxTabButton*>(FindComponent(&form, "tabTwo"));
    ASSERT_TRUE(period && one && two);
    EXPECT_EQ(period->Mode(), xbmPopup);
    EXPECT_TRUE(period->CheckBox() && period->GetChecked());
    EXPECT_EQ(period->PopupControl(), FindComponent(&form, "pnlDrop"));
    EXPECT_FALSE(period->PopupStyle()->Sizeable);
    EXPECT_EQ(period->width(), period->CalcTextSize().width() + 16 + 9 + 14);
    // Sized from the caption read after the size; of two tabs stored down, one stays down.
    EXPECT_EQ(two->width(), two->CalcTextSize().width() + 16);
    EXPECT_NE(one->Down(), two->Down());
    // Defaults are not written: the tab's group and auto sizes, the button's standard mode.
    const QString text = WriteComponentRes(&form);
    EXPECT_FALSE(text.contains("GroupIndex")) << text.toStdString();
    EXPECT_FALSE(text.contains("AutoHeight")) << text.toStdString();
    EXPECT_TRUE(text.contains("Mode = xbmPopup")) << text.toStdString();
    EXPECT_TRUE(text.contains("PopupControl = pnlDrop")) << text.toStdString();
}

TEST(fxButtons, ScreenshotOfARowOfButtonsInTheirStates)
{
    TForm form;
    form.resize(1020, 40);
    int x = 6;
    auto add = [&](TfxCustomButton* b, const QString& caption) {
        b->SetCaption(caption);
        b->SetAutoWidth(true);
        b->SetAutoHeight(true);
        b->move(x, 8);
        x += b->width() + 6;
        return b;
    };
    auto button = [&](const QString& caption, std::function<void(TfxButton*)> setup) {
        auto* b = new TfxButton(&form);
        setup(b);
        return add(b, caption);
    };
    button("Обычная", [](TfxButton*) {});
    button("Нажата", [](TfxButton* b) {
        b->SetGroupIndex(2);
        b->SetDown(true);
    });
    button("По умолчанию", [](TfxButton* b) { b->SetDefault(true); });
    button("Недоступна", [](TfxButton* b) { b->setEnabled(false); });
    button("Флажок", [](TfxButton* b) {
        b->SetCheckBox(true);
        b->SetChecked(true);
    });
    button("Пустой флажок", [](TfxButton* b) { b->SetCheckBox(true); });
    button("Меню", [](TfxButton* b) { b->SetMode(xbmPopup); });
    TfxCustomButton* hot = button("Под мышью", [](TfxButton*) {});
    TfxCustomButton* focused = button("С фокусом", [](TfxButton*) {});
    add(new TfxTabButton(&form), "Вкладка");
    add(new TfxTabButton(&form), "Открытая")->SetDown(true);
    form.show();
    QApplication::processEvents();
    focused->setFocus();
    QTest::mouseMove(hot, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_TRUE(hot->MouseOver());
    EXPECT_TRUE(focused->DefaultEmphasis());

    // The same row under each border style of the application, one above the other.
    const TfxBorderStyle saved = DefaultBorderStyle;
    const QList<TfxBorderStyle> styles = {xbsSingle, xbsFlat, xbs3D};
    QImage sheet(form.size().width(), form.size().height() * int(styles.size()), QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int i = 0; i < styles.size(); ++i) {
        DefaultBorderStyle = styles[i];
        painter.drawPixmap(0, i * form.height(), form.grab());
    }
    painter.end();
    DefaultBorderStyle = saved;
    QDir().mkpath(FX_SCREENSHOT_DIR);
    EXPECT_TRUE(sheet.save(QStringLiteral(FX_SCREENSHOT_DIR "/fxbuttons_row.png")));
}
