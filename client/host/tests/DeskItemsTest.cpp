// The desk item catalogue: panels ordered and filtered, the start section's categories, captions, lookups, the
// history, the menu and tree fillers, and the catalogues that cannot make a desk.
#include "DeskHistory.h"
#include "DeskItems.h"
#include "DeskShell.h"
#include "DeskTestCatalog.h"
#include "FxVTCtrls.h"
#include "JumpDlg.h"
#include "Menus.h"
#include "ViewIntf.h"

#include <gtest/gtest.h>

namespace {

QStringList codes(const QList<TfxDeskItem*>& items)
{
    QStringList out;
    for (TfxDeskItem* item : items)
        out << item->Code();
    return out;
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(DeskItems, PanelsAreOrderedFilteredAndKeyed)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    // Order first, equal orders by caption, no order last; "gone" lost its only view, "keys.off" its key item;
    // "nowhere" names no panel; the start panel is a system panel.
    EXPECT_EQ(codes(items.Panels()).join(u','), "home,sales,alpha,beta,keys.on,plain,start");
    TfxDeskItem* sales = items.PanelById("sales");
    EXPECT_EQ(codes(sales->Children()).join(u','), "docs,refs,act.report");  // the section left empty is gone
    EXPECT_TRUE(sales->IsType("ROOT"));
    TfxDeskItem* docs = sales->NextChild();
    EXPECT_TRUE(docs->IsSection());  // an id without a type makes a section of that code
    EXPECT_EQ(docs->Attr("id"), "");
    EXPECT_EQ(docs->Depth(), 1);
    EXPECT_EQ(docs->RootCode(), "sales");
}

TEST(DeskItems, StartSectionListsTheCategoriesThatHavePanels)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    TfxDeskItem* start = items.StartSection();
    EXPECT_TRUE(start->IsStartSection());
    const QList<TfxDeskItem*> sections = start->Children();
    ASSERT_EQ(codes(sections).join(u','), "sales,_unk_");
    EXPECT_EQ(sections[0]->Caption(), "Торговля");
    EXPECT_EQ(codes(sections[0]->Children()).join(u','), "sales");
    EXPECT_TRUE(sections[0]->NextChild()->IsPanelRef());
    EXPECT_EQ(sections[0]->NextChild()->Caption(), "Продажи");  // the referenced panel's caption
    EXPECT_EQ(items.Resolve(sections[0]->NextChild()), items.PanelById("sales"));
    EXPECT_EQ(codes(sections[1]->Children()).join(u','), "home,alpha,beta,keys.on,plain");
    EXPECT_EQ(items.Home(), items.PanelById("home"));
}

TEST(DeskItems, CaptionsStartItemsAndLookups)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    TfxDeskItem* home = items.PanelById("home");
    TfxDeskItem* info = home->NextChild()->Children().at(1);
    EXPECT_EQ(info->Caption(), "Сведения");  // from the view catalogue
    TfxDeskItem* sales = items.PanelById("sales");
    EXPECT_EQ(sales->StartItem()->ViewName(), "v.invoices");  // default child of the default path
    items.SetCurrent(sales->FindByView("v.clients"));
    EXPECT_EQ(sales->StartItem()->ViewName(), "v.clients");  // the selected path wins
    EXPECT_EQ(items.FindByView("v.alpha")->RootCode(), "alpha");
    EXPECT_EQ(items.FindByView("v.none"), nullptr);
    struct Url {
        const char* url;
        const char* code;
    };
    for (const Url u : {Url{"sales/v.orders", "v.orders"}, Url{"sales", "sales"}, Url{" sales / ", "sales"},
                        Url{"sales/v.none", "sales"}})
        EXPECT_EQ(items.FindByUrl(u.url)->Code(), u.code) << u.url;
    EXPECT_EQ(items.FindByUrl("nowhere/v.orders"), nullptr);
    EXPECT_EQ(errorOf([&] { items.PanelById("nowhere"); }), "Панель с кодом \"nowhere\" не найдена");
}

TEST(DeskItems, DebugCaptionsShowOrderCodeAndView)
{
    EnvSandbox box(DeskTestMembers());
    Env()->GetVars()->set_ByName("desk_debug_info", Variant(QStringLiteral("true")));
    TfxDeskItems items;
    EXPECT_EQ(items.PanelById("sales")->Caption(), "10) Продажи sales");
    EXPECT_EQ(items.FindByUrl("sales/v.clients")->Caption(), "Клиенты v.clients");
    Env()->GetVars()->set_ByName("desk_debug_info", Variant(QStringLiteral("false")));
}

TEST(DeskItems, IconsFallBackToTheShellIconOfTheKind)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    IPtr<IDump> view = items.FindByUrl("sales/v.clients")->IconParams();
    EXPECT_EQ(VarToStr(view->get_ByName("shell.icon")), "#3");
    EXPECT_EQ(VarToStr(view->get_ByName("module")), "shell32");
    EXPECT_EQ(VarToStr(items.PanelById("sales")->IconParams()->get_ByName("shell.icon")), "#20");
    EXPECT_FALSE(DeskIcon(view.get(), 16).isNull());
}

TEST(DeskItems, MenuAndTreeFillers)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    TfxDeskItem* sales = items.PanelById("sales");
    items.SetCurrent(sales->FindByView("v.invoices"));
    TMenuItem menu;
    QList<TfxDeskItem*> clicked;
    FillDeskMenu(&menu, sales->NextChild(), nullptr, [&](TMenuItem* e) { clicked << DeskItemOf(e); });
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu.Items(0)->Caption(), "Заказы покупателей");
    EXPECT_EQ(menu.Items(0)->Count(), 1);  // the action below the view
    EXPECT_FALSE(menu.Items(0)->Checked());
    EXPECT_TRUE(menu.Items(1)->Checked());  // the selected child
    menu.Items(0)->Items(0)->Click();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0]->Code(), "act.print");
    TMenuItem single;
    FillDeskMenu(&single, sales->FindByView("v.clients"), nullptr, {});
    ASSERT_EQ(single.Count(), 1);  // no children: the item itself
    EXPECT_EQ(DeskItemOf(single.Items(0))->ViewName(), "v.clients");

    TfxVirtualTree tree;
    InitDeskTree(&tree);
    FillDeskTree(&tree, sales, sales->FindByView("v.clients"), true, false);
    int count = 0;
    for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
        ++count;
    EXPECT_EQ(count, 7);
    EXPECT_EQ(DeskNodeItem(&tree, tree.FocusedNode())->ViewName(), "v.clients");
    EXPECT_EQ(tree.Text(tree.GetFirst()), "Документы");
}

TEST(DeskItems, SearchListsPrefixOrContainedMatchesUnderTheirPanel)
{
    EnvSandbox box(DeskTestMembers());
    TfxDeskItems items;
    items.SetCurrent(items.PanelById("beta"));
    QStringList three;
    for (const auto& [text, item] : SearchDeskItems(&items, "зак"))
        three << text;
    EXPECT_EQ(three.join(u'|'), "<Бета>|    Заказы поставщикам|<Продажи>|    Заказы покупателей");
    QStringList five;
    for (const auto& [text, item] : SearchDeskItems(&items, "заказ"))
        five << text;
    EXPECT_EQ(five.join(u'|'), "<Бета>|    Заказы поставщикам|<Продажи>|    Заказы покупателей|    Печать заказа|"
                               "    Отчёт по заказам");
    QStringList sections;
    for (const auto& [text, item] : SearchDeskItems(&items, "Раздел"))
        sections << text;
    EXPECT_TRUE(sections.contains("    [Раздел Альфа]")) << sections.join(u'|').toStdString();
}

TEST(DeskItems, CataloguesThatCannotMakeADesk)
{
    {
        EnvSandbox box(Members{{"desk.pan.xml", "<panels><panel id=\"home\"><item id=\"a\"><item view=\"v\"/></item>"
                                                "</panel></panels>"}});
        EXPECT_EQ(errorOf([] { TfxDeskItems items; }), "Панель с кодом \"start\" не найдена");
    }
    {
        EnvSandbox box(Members{{"desk.pan.xml", "<panels><category id=\"c\"/>"
                                                "<panel id=\"start\"><system>true</system><item id=\"s\">"
                                                "<item section=\"__start__\"/></item></panel>"
                                                "<panel id=\"p\"><category>odd</category><item id=\"a\">"
                                                "<item view=\"v\"/></item></panel></panels>"}});
        EXPECT_TRUE(errorOf([] { TfxDeskItems items; }).startsWith("Category \"_unk_\" not found"));
    }
    {
        EnvSandbox box(Members{{"desk.pan.xml", kDeskTestPanels}, {"desk.toc.xml", "<toc><index><item/></index></toc>"}});
        EXPECT_TRUE(errorOf([] { TfxDeskItems items; }).contains("idref"));
    }
}

TEST(DeskHistory, BackTwiceThenAVisitKeepsTheOthersBehind)
{
    TfxDeskItem* a = reinterpret_cast<TfxDeskItem*>(0x10);
    TfxDeskItem* b = reinterpret_cast<TfxDeskItem*>(0x20);
    TfxDeskItem* c = reinterpret_cast<TfxDeskItem*>(0x30);
    TfxDeskItem* d = reinterpret_cast<TfxDeskItem*>(0x40);
    TfxDeskItem* e = reinterpret_cast<TfxDeskItem*>(0x50);
    TfxDeskHistory history(20);
    for (TfxDeskItem* item : {d, c, b, a})
        history.Add(item);
    history.Older();
    history.Older();
    EXPECT_EQ(history.Position(), 2);
    EXPECT_EQ(history.Current(), c);
    history.Add(e);
    QList<TfxDeskItem*> order;
    for (int i = 0; i < history.Count(); ++i)
        order << history.Items(i);
    EXPECT_EQ(order, (QList<TfxDeskItem*>{e, c, b, a, d}));
    history.Add(b);  // a visited item moves to the front
    EXPECT_EQ(history.Items(0), b);
    EXPECT_EQ(history.Count(), 5);
    TfxDeskHistory small(20);
    for (quintptr i = 1; i <= 25; ++i)
        small.Add(reinterpret_cast<TfxDeskItem*>(i * 16));
    EXPECT_EQ(small.Count(), 20);
    EXPECT_EQ(small.Items(0), reinterpret_cast<TfxDeskItem*>(25 * 16));
}

TEST(DeskItems, ShippedCataloguesMakeADesk)
{
    Members members;
    for (const char* name : {"desk.pan.xml", "desk.toc.xml", "desk.views.xml"})
        members.emplace_back(name, ReadText(QStringLiteral(FX_CATALOGS_DIR "/") + name));
    EnvSandbox box(members);
    TfxDeskItems items;
    EXPECT_EQ(items.Home(), items.PanelById("home"));
    const QList<TfxDeskItem*> sections = items.StartSection()->Children();
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0]->Caption(), "Основное");
    EXPECT_EQ(items.Resolve(sections[0]->NextChild()), items.Home());
    IPtr<IXItem> jump;
    ASSERT_TRUE(TfxViewPr::GetItem("__jump__", jump, false));
    EXPECT_EQ(VarToStr(FindXItem(jump.get(), "instance", true)->get_Attr("src")), "TfrJump");
}
