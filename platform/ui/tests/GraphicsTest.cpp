#include "Controls.h"
#include "Menus.h"
#include "Messages.h"

#include <QTimer>

#include <QTest>
#include <gtest/gtest.h>

namespace {
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
}  // namespace

TEST(Canvas, RectanglesAndLinesExcludeTheirFarEdge)
{
    QImage image = blank(20, 20);
    {
        TCanvas c(&image);
        c.Pen.Color = clRed;
        c.Brush.Color = clBlue;
        c.Rectangle(TRect(2, 2, 8, 6));
        c.Pen.Color = clBlack;
        c.MoveTo(0, 10);
        c.LineTo(10, 10);
        c.Brush.Color = clLime;
        c.FillRect(TRect(12, 12, 15, 14));
    }
    auto at = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)); };
    EXPECT_EQ(at(2, 2), clRed);
    EXPECT_EQ(at(7, 5), clRed) << "the outline ends at Right - 1, Bottom - 1";
    EXPECT_EQ(at(8, 5), clWhite);
    EXPECT_EQ(at(7, 6), clWhite);
    EXPECT_EQ(at(4, 4), clBlue);
    EXPECT_EQ(at(0, 10), clBlack);
    EXPECT_EQ(at(9, 10), clBlack);
    EXPECT_EQ(at(10, 10), clWhite) << "the end point is not drawn";
    EXPECT_EQ(at(14, 13), clLime);
    EXPECT_EQ(at(15, 13), clWhite);
    EXPECT_EQ(at(14, 14), clWhite);
}

TEST(Canvas, TextMetricsFollowTheFont)
{
    QFont font;
    SetFontHeight(font, -11);
    const TTextMetric small = GetTextMetrics(font);
    SetFontHeight(font, -22);
    const TTextMetric large = GetTextMetrics(font);
    EXPECT_GT(small.tmHeight, 0);
    EXPECT_GT(small.tmAveCharWidth, 0);
    EXPECT_GT(large.tmHeight, small.tmHeight);
    EXPECT_GT(large.tmAveCharWidth, small.tmAveCharWidth);
    EXPECT_EQ(FontHeight(font), -22);
}

TEST(Colors, SystemColoursResolveToTheFixedPalette)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(TColor(0x00F0E8D9)), TColor(0xF0E8D9));
    EXPECT_EQ(ToQColor(TColor(0xF0E8D9)), QColor(217, 232, 240));
}

namespace {
class Answering : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (int(e->type()) == CM_FITSIZE) {
            static_cast<TMessageEvent*>(e)->Result = static_cast<TMessageEvent*>(e)->WParam + 1;
            return true;
        }
        return QObject::event(e);
    }
};
}  // namespace

TEST(Messages, CustomMessagesKeepTheirNumbersAndResults)
{
    Answering target;
    EXPECT_EQ(SendMessage(&target, CM_FITSIZE, 41), 42);
    EXPECT_EQ(SendMessage(&target, CM_APPSTYLECHANGED), 0);
    EXPECT_EQ(int(CM_APPSTYLECHANGED), 1524);
    EXPECT_EQ(int(CM_FITSIZE), 45556);
    EXPECT_EQ(int(CM_BARCODESCANNED), 48429);
    EXPECT_EQ(int(CM_SERIALPORT), 1347);
    EXPECT_EQ(int(CM_TRAYICON), 1912);
}

TEST(Controls, ModalFormEndsWithTheButtonsModalResult)
{
    TForm form;
    auto* ok = new TButton(&form);
    ok->ModalResult = mrOk;
    ok->move(10, 10);
    QTimer::singleShot(0, ok, [&] { QTest::mouseClick(ok, Qt::LeftButton); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.isVisible());
}

TEST(Controls, EscapePressesTheCancelButtonAndEnterTheDefault)
{
    TForm form;
    auto* edit = new TEdit(&form);
    auto* ok = new TButton(&form);
    auto* cancel = new TButton(&form);
    ok->SetDefault(true);
    cancel->Cancel = true;
    QStringList pressed;
    ok->OnClick = [&](QObject*) { pressed << "ok"; };
    cancel->OnClick = [&](QObject*) { pressed << "cancel"; };
    form.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, (QStringList{"ok", "cancel"}));
}

TEST(Controls, KeyPreviewSeesKeysBeforeTheControl)
{
    TForm form;
    auto* edit = new TEdit(&form);
    form.KeyPreview = true;
    form.OnKeyPress = [](QObject*, QChar& key) {
        if (key == u'x')
            key = QChar();
    };
    form.show();
    edit->setFocus();
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(edit->text(), "ab");
}

TEST(Controls, MainMenuShortcutsClickTheirItems)
{
    TForm form;
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    auto* save = new TMenuItem(&form);
    file->SetCaption("File");
    save->SetCaption("Save");
    save->SetShortCut((Qt::CTRL | Qt::Key_S).toCombined());
    menu->Items()->Add(file);
    file->Add(save);
    form.SetMenu(menu);
    int clicks = 0;
    save->OnClick = [&](QObject*) { ++clicks; };
    auto* edit = new TEdit(&form);
    form.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(form.ClientRect().Top, 0) << "the menu bar takes the top of the form";
}

#include "Forms.h"

TEST(Application, ErrorsOfEventHandlersAreShownAndTheAbortIsSilent)
{
    QStringList shown;
    FHandleExceptionProc = [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    TForm form;
    auto* button = new TButton(&form);
    button->move(5, 5);
    form.show();
    button->OnClick = [](QObject*) { throw Exception("Не заполнено поле"); };
    QTest::mouseClick(button, Qt::LeftButton);
    button->OnClick = [](QObject*) { throw EAbort(); };
    QTest::mouseClick(button, Qt::LeftButton);
    form.OnCloseQuery = [](QObject*, bool&) { throw Exception("Нельзя закрыть"); };
    form.Close();
    EXPECT_TRUE(form.isVisible()) << "a failing close query keeps the form open";
    EXPECT_FALSE(TApplication::SafeDeliver([]() -> bool { throw Exception("Сбой доставки"); }));
    EXPECT_TRUE(TApplication::SafeDeliver([] { return true; }));
    EXPECT_EQ(shown, (QStringList{"Не заполнено поле", "Нельзя закрыть", "Сбой доставки"}));
    FHandleExceptionProc = nullptr;
    form.OnCloseQuery = {};
}
