// The navigation bar: its view styles, the desk bar's groups and links from a desk item tree, image sizes by section
// size, selection of deep items, and the hover menu under real mouse moves.
#include "LogonTestUtil.h"
#include "NavBar.h"

#include "Exceptions.h"
#include "FxForms.h"

#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A desk item tree of the test: the bar sees the nodes only as opaque desk items.
struct TNavTestNode {
    QString Caption;
    TNavTestNode* Parent = nullptr;
    std::vector<std::unique_ptr<TNavTestNode>> Children;
    TNavTestNode* add(const QString& caption)
    {
        Children.push_back(std::make_unique<TNavTestNode>());
        Children.back()->Caption = caption;
        Children.back()->Parent = this;
        return Children.back().get();
    }
};

TfxDeskItem* asItem(TNavTestNode* node) { return reinterpret_cast<TfxDeskItem*>(node); }
TNavTestNode* asNode(TfxDeskItem* item) { return reinterpret_cast<TNavTestNode*>(item); }

QImage iconOf(int size, const QColor& color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(color);
    p.setPen(color.darker());
    p.drawRoundedRect(1, 1, size - 3, size - 3, 3, 3);
    return image;
}

class TNavTestSource : public TfxDeskNavSource {
public:
    QList<TNavTestNode*> MenuNodes;  // what each menu entry stands for, by its tag
    TfxDeskItem* NavRoot(TfxDeskItem* item) override
    {
        TNavTestNode* n = asNode(item);
        while (n->Parent)
            n = n->Parent;
        return asItem(n);
    }
    QList<TfxDeskItem*> NavChildren(TfxDeskItem* item) override
    {
        QList<TfxDeskItem*> list;
        for (auto& c : asNode(item)->Children)
            list << asItem(c.get());
        return list;
    }
    QString NavCaption(TfxDeskItem* item) override { return asNode(item)->Caption; }
    int NavLoadIcon(TCustomImageList* images, TfxDeskItem* item, int size) override
    {
        const int hue = int(qHash(asNode(item)->Caption) % 360);
        return images->Add(iconOf(size, QColor::fromHsv(hue, 160, 220)));
    }
    bool NavContains(TfxDeskItem* item, TfxDeskItem* other) override
    {
        for (TNavTestNode* n = asNode(other); n; n = n->Parent)
            if (n == asNode(item))
                return true;
        return false;
    }
    void NavFillMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images,
                     const TNotifyEvent& onClick) override
    {
        for (auto& c : asNode(item)->Children) {
            auto* mi = new TMenuItem(menu);
            mi->SetCaption(c->Caption);
            mi->SetRadioItem(true);
            mi->SetGroupIndex(1);
            mi->SetTag(int(MenuNodes.size()));
            MenuNodes << c.get();
            if (images)
                mi->SetImageIndex(NavLoadIcon(images, asItem(c.get()), 16));
            mi->OnClick = onClick;
            menu->Add(mi);
        }
    }
    TfxDeskItem* NavMenuItemData(TMenuItem* menuItem) override
    {
        return asItem(MenuNodes.value(menuItem->Tag()));
    }
};

// A panel with three sections: "Продажи" with 9 items (the first with sub-items), "Склад" with 8, "Отчеты" with 2.
struct NavFixture {
    TNavTestNode root;
    TNavTestSource source;
    QWidget desk;
    TfxDeskNavBar* bar;
    QStringList clicked;  // captions of the menu entries the desk was told of
    TNavTestNode *sales, *stock, *reports;

    NavFixture()
    {
        root.Caption = QStringLiteral("Торговля");
        sales = root.add(QStringLiteral("Продажи"));
        TNavTestNode* orders = sales->add(QStringLiteral("Заказы покупателей"));
        orders->add(QStringLiteral("Новые заказы"));
        TNavTestNode* archive = orders->add(QStringLiteral("Архив заказов"));
        archive->add(QStringLiteral("Архив за год"));
        for (int i = 2; i <= 9; ++i)
            sales->add(QStringLiteral("Журнал продаж %1").arg(i));
        stock = root.add(QStringLiteral("Склад"));
        for (int i = 1; i <= 8; ++i)
            stock->add(QStringLiteral("Складской документ %1").arg(i));
        reports = root.add(QStringLiteral("Отчеты"));
        reports->add(QStringLiteral("Остатки"));
        reports->add(QStringLiteral("Обороты"))->add(QStringLiteral("Обороты по складам"));
        desk.resize(260, 560);
        bar = new TfxDeskNavBar(&desk, &source);
        bar->setGeometry(0, 0, 260, 560);
        bar->OnMenuClick = [this](TMenuItem* mi) { clicked << mi->Caption(); };
        desk.show();
        QTest::qWaitForWindowExposed(&desk);
    }
    TfxNavBarLink* linkOf(const QString& caption)
    {
        for (int g = 0; g < bar->GroupCount(); ++g)
            for (int l = 0; l < bar->Groups(g)->LinkCount(); ++l)
                if (bar->Groups(g)->Links(l)->Item()->Caption == caption)
                    return bar->Groups(g)->Links(l);
        return nullptr;
    }
    QPoint centerOf(TfxNavBarLink* link) { return bar->LinkCaptionRect(link).center(); }
};

}  // namespace

TEST(NavBar, TheThreeViewStylesAreRegisteredAndAnUnknownOneIsRefused)
{
    struct Case {
        int id;
        const char* name;
        const char* painter;
    } cases[] = {{101, "fxOutlookBarView", "TfxNavBarOutlookBarPainter"},
                 {102, "fxExplorerBarView", "TfxNavBarExplorerBarPainter"},
                 {103, "fxNavigatorPaneView", "TfxNavBarNavigatorPanePainter"}};
    for (const Case& c : cases) {
        TfxNavBarViewStyleInfo info;
        ASSERT_TRUE(FindNavBarViewStyle(c.id, info)) << c.id;
        EXPECT_EQ(info.Name, QString::fromLatin1(c.name));
        EXPECT_EQ(info.Painter, QString::fromLatin1(c.painter));
    }
    TfxNavBar bar;
    EXPECT_THROW(bar.SetViewStyle(104), Exception);
    EXPECT_EQ(bar.ViewStyle(), 101);
}

TEST(NavBar, StylesTakeTheApplicationFontAndScale)
{
    ASSERT_NE(AppStyle, nullptr);
    const QString savedFont = AppStyle->FontName;
    const int savedScaling = AppStyle->Scaling;
    AppStyle->FontName = QStringLiteral("DejaVu Serif");
    AppStyle->Scaling = 200;
    TfxNavBar bar;
    const int base = bar.font().pointSize() > 0 ? bar.font().pointSize() : 9;
    bar.SetViewStyle(nbvsExplorerBar);
    AppStyle->FontName = savedFont;
    AppStyle->Scaling = savedScaling;
    for (int i = 0; i < nbsDefaultStyleCount; ++i) {
        EXPECT_EQ(bar.DefaultStyle(i).Font.family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(bar.DefaultStyle(i).Font.pointSize(), base * 2);
    }
    // the explorer style's header colours come from the draw theme, the font colour is the window colour
    EXPECT_EQ(bar.DefaultStyle(nbsGroupHeaderHot).FontColor, ToQColor(clWindow));
    bar.ChangeScale(1, 2);
    EXPECT_EQ(bar.DefaultStyle(nbsItem).Font.pointSize(), base);
}

TEST(NavBar, FillMakesGroupsAndLinksWithImageSizeBySectionSize)
{
    NavFixture f;
    for (int style : {nbvsOutlookBar, nbvsExplorerBar, nbvsNavigatorPane}) {
        f.bar->SetViewStyle(style);
        f.bar->Fill(asItem(f.sales->Children[3].get()));  // any item of the panel fills the root's sections
        ASSERT_EQ(f.bar->GroupCount(), 3) << style;
        EXPECT_EQ(f.bar->Groups(0)->Caption, QStringLiteral("Продажи"));
        EXPECT_EQ(f.bar->GroupItem(f.bar->Groups(1)), asItem(f.stock));
        EXPECT_EQ(f.bar->Groups(0)->LinkCount(), 9);
        EXPECT_EQ(f.bar->Groups(1)->LinkCount(), 8);
        EXPECT_EQ(f.bar->LinkItem(f.bar->Groups(2)->Links(1)), asItem(f.reports->Children[1].get()));
        const bool explorer = style == nbvsExplorerBar;
        EXPECT_TRUE(f.bar->Groups(0)->UseSmallImages) << style;  // 9 items
        EXPECT_EQ(f.bar->Groups(1)->UseSmallImages, explorer) << style;  // 8 items
        EXPECT_EQ(f.bar->Groups(2)->UseSmallImages, explorer) << style;
        EXPECT_GE(f.bar->Groups(1)->Links(0)->Item()->LargeImageIndex, 0);
        EXPECT_EQ(f.bar->LargeImageList()->Width(), 32);
        EXPECT_EQ(f.bar->SmallImageList()->Width(), 16);
        f.bar->SetActiveGroup(f.bar->Groups(style == nbvsOutlookBar ? 1 : 0));
        f.bar->SelectItem(asItem(f.stock->Children[2].get()));
        QApplication::processEvents();
        saveScreenshot(&f.desk, QStringLiteral("NavBar_%1").arg(style));
    }
}

TEST(NavBar, ClickingAGroupHeaderActivatesItAndClickingALinkSelectsIt)
{
    NavFixture f;
    f.bar->SetViewStyle(nbvsOutlookBar);
    f.bar->Fill(asItem(&f.root));
    const QRect header = f.bar->GroupCaptionRect(f.bar->Groups(2));
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(f.bar->GroupAtPoint(header.center()), f.bar->Groups(2));
    EXPECT_EQ(f.bar->GroupAtPoint(QPoint(-5, -5)), nullptr);
    QTest::mouseClick(f.bar, Qt::LeftButton, {}, header.center());
    EXPECT_EQ(f.bar->ActiveGroup(), f.bar->Groups(2));
    TfxNavBarLink* link = f.linkOf(QStringLiteral("Остатки"));
    ASSERT_TRUE(f.bar->LinkVisible(link));
    TfxNavBarLink* clicked = nullptr;
    f.bar->OnLinkClick = [&](QObject*, TfxNavBarLink* l) { clicked = l; };
    QTest::mouseClick(f.bar, Qt::LeftButton, {}, f.centerOf(link));
    EXPECT_EQ(clicked, link);
    EXPECT_EQ(f.bar->SelectedLink(), link);
}

TEST(NavBar, SelectingADeepItemSelectsItsLinkAndScrollsToIt)
{
    NavFixture f;
    f.desk.resize(260, 160);
    f.bar->setGeometry(0, 0, 260, 160);
    f.bar->SetViewStyle(nbvsOutlookBar);
    f.bar->Fill(asItem(&f.root));
    // an item three levels below the link of "Заказы покупателей"
    TNavTestNode* deep = f.sales->Children[0]->Children[1]->Children[0].get();
    f.bar->SelectItem(asItem(deep));
    EXPECT_EQ(f.bar->ActiveGroup(), f.bar->Groups(0));
    EXPECT_EQ(f.bar->SelectedLink(), f.linkOf(QStringLiteral("Заказы покупателей")));
    // the last link of the large section lies below the visible part: the bar scrolls to it
    f.bar->SelectItem(asItem(f.sales->Children[8].get()));
    TfxNavBarLink* last = f.linkOf(QStringLiteral("Журнал продаж 9"));
    EXPECT_EQ(f.bar->SelectedLink(), last);
    EXPECT_GT(f.bar->TopOffset(), 0);
    EXPECT_LE(f.bar->LinkRect(last).bottom(), f.bar->LinkArea().bottom());
    // a section item selects its group without a link
    TfxNavBarGroup* group = nullptr;
    TfxNavBarLink* link = nullptr;
    ASSERT_TRUE(f.bar->FindLink(asItem(f.reports), group, link));
    EXPECT_EQ(group, f.bar->Groups(2));
    EXPECT_EQ(link, nullptr);
    f.bar->SelectItem(asItem(f.reports));
    EXPECT_EQ(f.bar->ActiveGroup(), f.bar->Groups(2));
    TNavTestNode stranger;
    EXPECT_FALSE(f.bar->FindLink(asItem(&stranger), group, link));
}

TEST(NavBar, TheHoverMenuOpensAfterTheMouseRestsAndFollowsTheMouse)
{
    NavFixture f;
    f.bar->SetViewStyle(nbvsExplorerBar);
    f.bar->Fill(asItem(&f.root));
    EXPECT_EQ(f.bar->HoverTimer()->interval(), 500);
    TfxNavBarLink* orders = f.linkOf(QStringLiteral("Заказы покупателей"));
    TfxNavBarLink* plain = f.linkOf(QStringLiteral("Журнал продаж 2"));
    TfxNavBarLink* turnover = f.linkOf(QStringLiteral("Обороты"));
    ASSERT_TRUE(orders && plain && turnover);

    // resting on a link without sub-items shows no menu
    QTest::mouseMove(f.bar, f.centerOf(plain));
    EXPECT_TRUE(f.bar->HoverTimer()->isActive());
    QTest::qWait(650);
    EXPECT_EQ(f.bar->OpenMenu(), nullptr);
    EXPECT_FALSE(f.bar->HoverTimer()->isActive());

    // resting on "Заказы покупателей" opens its sub-items; moving to another link closes the menu, resting there
    // opens the other link's menu; a click in that menu selects the link and reaches the desk
    QStringList seen;
    int step = 0;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QMenu* menu = f.bar->OpenMenu();
        if (!menu || !menu->isVisible())
            return;
        if (step == 0) {
            step = 1;
            QStringList texts;
            for (QAction* a : menu->actions())
                texts << a->text();
            seen << texts.join(u'|');
            EXPECT_EQ(f.bar->MenuLink(), orders);
            EXPECT_GT(menu->geometry().left(), f.bar->mapToGlobal(f.bar->LinkImageRect(orders).topRight()).x());
            saveScreenshot(&f.desk, QStringLiteral("NavBar_HoverBar"));
            menu->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/NavBar_HoverMenu.png"));
            // the menu loop sees the mouse over another link of the bar
            QTest::mouseMove(menu, menu->mapFromGlobal(f.bar->mapToGlobal(f.centerOf(turnover))));
        } else if (step == 2) {
            step = 3;
            QStringList texts;
            for (QAction* a : menu->actions())
                texts << a->text();
            seen << texts.join(u'|');
            EXPECT_EQ(f.bar->MenuLink(), turnover);
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    probe.start();
    QTest::mouseMove(f.bar, f.centerOf(orders));
    QTest::qWait(700);  // the first menu runs its own loop inside this wait
    EXPECT_EQ(step, 1);
    EXPECT_EQ(f.bar->OpenMenu(), nullptr);
    step = 2;
    QTest::mouseMove(f.bar, f.centerOf(turnover) + QPoint(1, 0));
    QTest::qWait(700);
    probe.stop();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Новые заказы|Архив заказов"));
    EXPECT_EQ(seen[1], QStringLiteral("Обороты по складам"));
    ASSERT_EQ(f.clicked.size(), 1);
    EXPECT_EQ(f.clicked[0], QStringLiteral("Обороты по складам"));
    EXPECT_EQ(f.bar->SelectedLink(), turnover);
    EXPECT_EQ(f.bar->HoverMenu()->Items()->Count(), 0);  // cleared after closing
}
