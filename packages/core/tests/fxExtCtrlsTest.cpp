#include "Menus.h"
#include "fxExtCtrls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}
}  // namespace

TEST(fxExtCtrls, TextDataSections)
{
    TfxTextData data;
    data.SetLines({"x", "[Select]", "a", "", " b ", "[other]", "c"});
    struct Case {
        QString name, text;
    };
    const Case cases[] = {
        {"select", "a\r\n\r\n b \r\n"},
        {"SELECT", "a\r\n\r\n b \r\n"},
        {"other", "c\r\n"},  // the last section runs to the end
        {"none", ""},
        {"x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.GetSection(c.name), c.text) << c.name.toStdString();
    data.SetLines({"[ Select ]", "k=v", "[not a head", "  [ x ]  ", "y"});
    EXPECT_EQ(data.GetSection("select"), "k=v\r\n[not a head\r\n");
    EXPECT_EQ(data.GetSection("x"), "y\r\n");
    data.SetLines({"[v]", "k=v", "no equals", "=lead", "n = m"});
    TStringList values;
    values.Add("old");
    data.ReadSectionValues("v", &values);
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(values[0], "k=v");
    EXPECT_EQ(values[1], "n = m");
    data.ReadSectionValues("missing", &values);
    EXPECT_EQ(values.Count(), 0);
}

TEST(fxExtCtrls, TimerRoutines)
{
    TForm form;
    int fired = 0;
    TTimer* timer = Timer_Create(&form, 10, [&](QObject*) { ++fired; }, false);
    EXPECT_EQ(Owner(timer), &form);
    EXPECT_FALSE(timer->IsActive());
    Timer_Reset(timer);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_TRUE(timer->IsActive());
    QTRY_VERIFY_WITH_TIMEOUT(fired > 0, 2000);
    timer->SetInterval(0);
    EXPECT_FALSE(timer->IsActive());
}

// ---- message panel --------------------------------------------------------------------------------------------------
TEST(fxExtCtrls, MessagePanelHeightFollowsLinesAndImage)
{
    TForm form;
    auto* panel = new TfxMsgPanel(&form);
    panel->resize(200, 10);
    panel->SetCaption("Короткий текст");
    const int line = QFontMetrics(panel->font()).height();
    EXPECT_EQ(panel->height(), line);
    panel->SetMaxLines(3);
    EXPECT_EQ(panel->height(), 3 * line);
    panel->SetCaption(QString("слово ").repeated(200));
    EXPECT_EQ(panel->height(), 3 * line);
    panel->SetBorderWidth(4);
    EXPECT_EQ(panel->height(), 3 * line + 8);
    panel->SetBorderWidth(0);
    panel->SetMaxLines(0);
    panel->SetCaption("x");
    panel->SetMinLines(2);
    EXPECT_EQ(panel->height(), 2 * line);
    // MaxLines -1 with MinLines 0: the panel stops sizing itself.
    panel->SetMinLines(0);
    panel->SetMaxLines(-1);
    EXPECT_FALSE(panel->AutoSize());
    panel->resize(200, 77);
    panel->SetCaption("другой");
    EXPECT_EQ(panel->height(), 77);
    // A big warning icon: 48 pixels, the text 8 pixels to its right.
    panel->SetMaxLines(0);
    panel->SetImageSize(iszBig);
    panel->SetImageID(iidWarning);
    ASSERT_TRUE(panel->Picture().HasGraphic());
    EXPECT_EQ(panel->Picture().Graphic.size(), QSize(48, 48));
    EXPECT_EQ(panel->height(), 48);
    TRect image, text;
    int lineHeight = 0, textHeight = 0;
    panel->SetIndent(5);
    panel->CalcDrawParams(panel->ClientRect(), image, text, lineHeight, textHeight);
    EXPECT_EQ(image.Left, 5);
    EXPECT_EQ(text.Left, 5 + 48 + 8);
    panel->SetImageID(iidCustom);
    EXPECT_FALSE(panel->Picture().HasGraphic());
    EXPECT_EQ(panel->height(), line);
}

TEST(fxExtCtrls, MessagePanelLaysOutALongText)
{
    TForm form;
    auto* panel = new TfxMsgPanel(&form);
    panel->resize(300, 10);
    const QString text = QString("Длинное сообщение ").repeated(560).left(10000);
    panel->SetCaption(text);
    const int expected =
        QFontMetrics(panel->font()).boundingRect(QRect(0, 0, 300, 1 << 20), Qt::TextWordWrap, text).height();
    EXPECT_EQ(panel->height(), expected);
    EXPECT_GT(panel->height(), 50 * QFontMetrics(panel->font()).height());
    // One unbroken word does not wrap: one line.
    panel->SetCaption(QString(10000, u'ж'));
    EXPECT_EQ(panel->height(), QFontMetrics(panel->font()).height());
}

TEST(fxExtCtrls, MessagePanelPerIcon)
{
    QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    TForm form;
    form.resize(360, 280);
    const std::pair<TfxMsgImageID, const char*> icons[] = {
        {iidCustom, "Без картинки"}, {iidAppIcon, "Значок программы"}, {iidInformation, "Сведения для пользователя"},
        {iidQuest, "Сохранить изменения?"}, {iidWarning, "Остаток на складе меньше нуля"},
        {iidError, "Документ не проведён: нет прав"}};
    int y = 4;
    for (auto [id, caption] : icons) {
        auto* panel = new TfxMsgPanel(&form);
        panel->setGeometry(4, y, 352, 10);
        panel->SetBorderWidth(4);
        panel->SetImageID(id);
        panel->SetCaption(caption);
        if (id == iidError)
            panel->SetBoldText(true);
        EXPECT_EQ(panel->Picture().HasGraphic(), id != iidCustom) << int(id);
        y += panel->height() + 4;
    }
    form.show();
    QApplication::processEvents();
    saveScreenshot(&form, "msgpanel_icons");
}

TEST(fxExtCtrls, MessagePanelAcceleratorFocusesItsControl)
{
    TForm form;
    auto* panel = new TfxMsgPanel(&form);
    panel->SetCaption("&Номер");
    auto* edit = new TEdit(&form);
    edit->move(0, 40);
    auto* other = new TEdit(&form);
    other->move(0, 70);
    panel->SetFocusControl(edit);
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 1000);
}

// ---- rebar ----------------------------------------------------------------------------------------------------------
TEST(fxExtCtrls, RebarArrangesBandsInRows)
{
    TForm form;
    form.resize(400, 200);
    auto* rebar = new TfxRebar(&form);
    rebar->setGeometry(0, 0, 400, 50);
    auto* a = new TPanel(&form);
    auto* b = new TPanel(&form);
    auto* c = new TPanel(&form);
    a->resize(80, 20);
    b->resize(60, 30);
    c->resize(50, 20);
    for (TPanel* p : {a, b, c})
        p->setParent(rebar);
    ASSERT_EQ(rebar->Bands()->Count(), 3);
    rebar->Bands()->Items(0)->SetBreak(true);
    struct Expect {
        int left, top, row;
    };
    const Expect expected[] = {{0, 0, 0}, {0, 24, 1}, {66, 24, 1}};
    for (int i = 0; i < 3; ++i) {
        TfxRebarBand* band = rebar->Bands()->Items(i);
        EXPECT_EQ(band->Left, expected[i].left) << i;
        EXPECT_EQ(band->Top, expected[i].top) << i;
        EXPECT_EQ(band->Row, expected[i].row) << i;
        EXPECT_EQ(band->Control()->pos(), QPoint(expected[i].left + 3, expected[i].top + 2)) << i;
    }
    EXPECT_EQ(rebar->height(), 24 + 30 + 4);
    TRect r;
    rebar->Bands()->Items(1)->GetBandRect(r);
    EXPECT_EQ(r, TRect(0, 24, 66, 58));
    // A hidden control's band takes no room.
    b->hide();
    EXPECT_EQ(rebar->Bands()->Items(2)->Left, 0);
    EXPECT_EQ(rebar->height(), 24 + 20 + 4);
    b->show();
    // A control moved to another band leaves its first band empty.
    rebar->Bands()->Items(2)->SetControl(b);
    EXPECT_EQ(rebar->Bands()->Items(1)->Control(), nullptr);
    EXPECT_EQ(rebar->Bands()->FindBand(b), rebar->Bands()->Items(2));
    EXPECT_EQ(rebar->Bands()->Items(2)->GetDisplayName(), ": TPanel");
    // Destroyed elsewhere: the band stays without its control.
    delete b;
    QApplication::processEvents();
    ASSERT_EQ(rebar->Bands()->Count(), 3);
    EXPECT_EQ(rebar->Bands()->Items(2)->Control(), nullptr);
    // Taken to another parent: its band goes.
    a->setParent(&form);
    QApplication::processEvents();
    EXPECT_EQ(rebar->Bands()->Count(), 2);
    EXPECT_EQ(rebar->GetRowCount(), -1);
}

// ---- title bar ------------------------------------------------------------------------------------------------------
TEST(fxExtCtrls, TitleBarButtonAndMenu)
{
    TForm form;
    form.resize(320, 100);
    auto* bar = new TfxTitleBar(&form);
    form.show();
    bar->setGeometry(0, 0, 320, 10);
    const int tm = Font_tmHeight(bar->font());
    EXPECT_EQ(bar->height(), tm + 8);
    // Without a caption there is no button and nothing drops down.
    EXPECT_FALSE(bar->ButtonEnabled());
    TPopupMenu menu(&form);
    bar->SetDropDownMenu(&menu);
    bar->DropDown();
    QApplication::processEvents();
    EXPECT_FALSE(bar->DroppedDown());
    bar->SetCaption("&Остатки");
    EXPECT_TRUE(bar->ButtonEnabled());
    const int arrow = tm / 3;
    EXPECT_EQ(bar->ButtonRect().Right, QFontMetrics(bar->font()).horizontalAdvance("Остатки") + 12 + 2 * arrow + 5);
    QFont big = bar->font();
    big.setPixelSize(26);
    bar->Info()->SetFont(big);
    bar->Info()->SetText("на 01.02.2024");
    EXPECT_EQ(bar->height(), qMax(tm, Font_tmHeight(big)) + 8);
    bar->Info()->SetFont(bar->font());
    form.show();
    QApplication::processEvents();
    QTest::mouseMove(bar, QPoint(10, bar->height() / 2));
    saveScreenshot(bar, "titlebar");
    // A press on the button opens the menu (closed here as soon as it shows).
    bool popped = false;
    menu.OnPopup = [&](QObject*) {
        popped = true;
        EXPECT_TRUE(bar->DroppedDown());
        QTimer::singleShot(0, [] { if (QWidget* w = QApplication::activePopupWidget()) w->close(); });
    };
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, bar->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(popped, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->DroppedDown(), 2000);
}

// ---- hyperlink ------------------------------------------------------------------------------------------------------
namespace {
// A stand-in opener first on PATH that records each argument on a line of its own.
struct RecordingOpener {
    QTemporaryDir dir;
    QByteArray savedPath = qgetenv("PATH");
    QString log = dir.filePath("opened.txt");

    RecordingOpener()
    {
        QFile script(dir.filePath("xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                    "printf '%s\\n' '--end' >> '%1'\n").arg(log).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toUtf8() + ":" + savedPath);
    }
    ~RecordingOpener() { qputenv("PATH", savedPath); }
    QStringList calls()
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};
}  // namespace

TEST(fxExtCtrls, HyperLinkOpensItsAddressAsOneArgument)
{
    RecordingOpener opener;
    TForm form;
    auto* link = new TfxHyperLink(&form);
    link->SetCaption("https://example.org/a b");
    EXPECT_EQ(link->width(), QFontMetrics(link->font()).horizontalAdvance(link->Caption()) + 4);
    QStringList events;
    link->OnClick = [&](QObject*) { events << "click"; };
    link->OnNavigate = [&](QObject*, QString& url, bool&) { events << "navigate " + url; };
    form.show();
    // An empty URL opens the caption; a click fires OnClick, then navigates.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_COMPARE_WITH_TIMEOUT(opener.calls().size(), 2, 5000);
    EXPECT_EQ(events, (QStringList{"click", "navigate "}));
    link->URL = "http://x/?q=1;touch /tmp/never&b=$(id)";
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(opener.calls().size(), 4, 5000);
    // Refused: an address that would read as an option; cancelled by the handler.
    link->URL = "--help";
    link->DoNavigate();
    link->URL = "http://cancelled/";
    link->OnNavigate = [](QObject*, QString&, bool& cancel) { cancel = true; };
    QTest::keyClick(link, Qt::Key_Return);
    link->OnNavigate = [](QObject*, QString& url, bool&) { url = "http://replaced/"; };
    link->DoNavigate();
    QTRY_COMPARE_WITH_TIMEOUT(opener.calls().size(), 6, 5000);
    EXPECT_EQ(opener.calls(), (QStringList{"https://example.org/a b", "--end", "http://x/?q=1;touch /tmp/never&b=$(id)",
                                           "--end", "http://replaced/", "--end"}));
}

// ---- font box -------------------------------------------------------------------------------------------------------
TEST(fxExtCtrls, FontBoxListsTheFamilies)
{
    TForm form;
    auto* box = new TfxFontComboBox(&form);
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(box->count(), QSet<QString>(families.begin(), families.end()).size());
    for (int i = 1; i < box->count(); ++i)
        EXPECT_LE(box->itemText(i - 1).compare(box->itemText(i), Qt::CaseInsensitive), 0);
    box->SetFontName(families.last());
    EXPECT_EQ(box->FontName(), families.last());
    box->SetFontName("Нет такого шрифта");
    EXPECT_EQ(box->ItemIndex(), -1);
    box->SetFontName(families.first());
    box->Reset();
    EXPECT_EQ(box->FontName(), families.first());
    EXPECT_EQ(box->TypeImages()->Count(), 2);
    EXPECT_GE(box->GetComboItemHeight(), 12);
}
