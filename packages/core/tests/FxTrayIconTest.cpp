#include "FxTrayIcon.h"
#include "FxXMLData.h"
#include "Menus.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {
// A tray icon that records its events.
struct Tray {
    TfxTrayIcon icon;
    QStringList events;
    Tray()
    {
        icon.OnClick = [this](QObject*) { events << "click"; };
        icon.OnDblClick = [this](QObject*) { events << "dblclick"; };
        icon.OnMouseDown = [this](QObject*, TMouseButton b, TShiftState s, int, int) {
            events << QString("down %1%2").arg(int(b)).arg(s.Contains(ssDouble) ? " double" : "");
        };
        icon.OnMouseUp = [this](QObject*, TMouseButton b, TShiftState, int, int) { events << QString("up %1").arg(int(b)); };
        icon.Loaded();
    }
    void activate(QSystemTrayIcon::ActivationReason reason) { emit icon.TrayIcon()->activated(reason); }
};
}  // namespace

TEST(FxTrayIcon, ActivationsBecomeMouseEvents)
{
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        QStringList events;
    } cases[] = {
        {QSystemTrayIcon::Trigger, {"down 0", "click", "up 0"}},
        {QSystemTrayIcon::DoubleClick, {"dblclick", "down 0 double"}},
        // Without a popup menu a right click only raises the mouse events.
        {QSystemTrayIcon::Context, {"down 1", "up 1"}},
        {QSystemTrayIcon::MiddleClick, {"down 2", "up 2"}},
    };
    Tray t;
    ASSERT_TRUE(t.icon.Active());
    ASSERT_TRUE(t.icon.TrayIcon());
    for (const auto& c : cases) {
        t.events.clear();
        t.activate(c.reason);
        EXPECT_EQ(t.events, c.events) << int(c.reason);
    }
}

TEST(FxTrayIcon, IconHintAndActive)
{
    QApplication::setWindowIcon(QIcon(QPixmap(16, 16)));
    Tray t;
    // No icon of its own: the application's; the tip is cut at 127 characters.
    EXPECT_EQ(t.icon.TrayIcon()->icon().cacheKey(), QApplication::windowIcon().cacheKey());
    t.icon.SetHint(QString(200, 'x'));
    EXPECT_EQ(t.icon.TrayIcon()->toolTip().size(), 127);
    QPixmap own(16, 16);
    own.fill(Qt::red);
    t.icon.SetIcon(QIcon(own));
    EXPECT_EQ(t.icon.TrayIcon()->icon().cacheKey(), t.icon.Icon().cacheKey());
    t.icon.SetActive(false);
    EXPECT_FALSE(t.icon.TrayIcon());
    EXPECT_FALSE(t.icon.Active());
    t.icon.SetActive(true);
    EXPECT_TRUE(t.icon.TrayIcon());
    QApplication::setWindowIcon(QIcon());
}

TEST(FxTrayIcon, InactiveUntilLoadedOnlyRecords)
{
    TfxTrayIcon icon;
    icon.SetActive(false);
    icon.Loaded();
    EXPECT_FALSE(icon.TrayIcon());
    icon.SetActive(true);
    EXPECT_TRUE(icon.TrayIcon());
}

TEST(FxXMLData, RootParsedOncePerText)
{
    TfxXMLData data;
    data.SetXML({"<doc a=\"1\">", "  <item/>", "</doc>"});
    IPtr<IXItem> root = data.get_Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_Name(), "doc");
    EXPECT_EQ(data.get_Root().get(), root.get());
    data.SetXML({"<other/>"});
    EXPECT_NE(data.get_Root().get(), root.get());
    EXPECT_EQ(data.get_Root()->get_Name(), "other");
}

TEST(FxXMLData, TextThatIsNotXmlFailsWithItsPlaceAndIsKept)
{
    TfxXMLData data;
    data.SetXML({"<doc>", "  <item>", "</doc>"});
    try {
        data.get_Root();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("Строка 3, позиция 1")) << e.Message().toStdString();
    }
    EXPECT_EQ(data.XML().size(), 3);
    EXPECT_THROW(data.get_Root(), Exception);
}
