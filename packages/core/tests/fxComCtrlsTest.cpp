#include "Forms.h"
#include "fxActions.h"
#include "fxComCtrls.h"

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A shown form with a page control of three sheets that records its page events.
struct PagesForm {
    TForm form;
    TfxPageControl* pages = new TfxPageControl(&form);
    TTabSheet* a = sheet("A");
    TTabSheet* b = sheet("B");
    TTabSheet* c = sheet("C");
    QStringList events;

    PagesForm()
    {
        form.resize(300, 200);
        pages->setGeometry(0, 0, 300, 200);
        pages->OnPageChanging = [this](QObject*, TTabSheet*& page) { events << "changing " + page->Caption(); };
        pages->OnPageChange = [this](QObject*, TTabSheet* prev) {
            events << "change from " + (prev ? prev->Caption() : QString("-"));
        };
        pages->SetActivePage(a);
        events.clear();
        form.show();
        QApplication::processEvents();
    }
    TTabSheet* sheet(const QString& caption)
    {
        auto* s = new TTabSheet(&form);
        s->SetCaption(caption);
        s->SetPageControl(pages);
        return s;
    }
    void clickTab(int index)
    {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
};
}  // namespace

TEST(fxComCtrls, ClickedTabGoesThroughTheChangeEvents)
{
    PagesForm f;
    f.clickTab(1);
    EXPECT_EQ(f.pages->ActivePage(), f.b);
    EXPECT_EQ(f.pages->currentIndex(), 1);
    EXPECT_EQ(f.events, (QStringList{"changing B", "change from A"}));
    // The active page again: no event.
    f.events.clear();
    f.pages->SetActivePage(f.b);
    f.clickTab(1);
    EXPECT_TRUE(f.events.isEmpty());
}

TEST(fxComCtrls, ChangingHandlerVetoesOrReplacesThePage)
{
    PagesForm f;
    // Veto: the handler keeps the active page; nothing changes and no change event fires.
    f.pages->OnPageChanging = [&](QObject*, TTabSheet*& page) { page = f.pages->ActivePage(); };
    f.clickTab(2);
    EXPECT_EQ(f.pages->ActivePage(), f.a);
    EXPECT_EQ(f.pages->currentIndex(), 0);
    EXPECT_TRUE(f.a->isVisible());
    EXPECT_FALSE(f.c->isVisible());
    EXPECT_TRUE(f.events.isEmpty());
    // Replace: a click on C activates B, and the change event gets the page active before.
    f.pages->OnPageChanging = [&](QObject*, TTabSheet*& page) { if (page == f.c) page = f.b; };
    f.clickTab(2);
    EXPECT_EQ(f.pages->ActivePage(), f.b);
    EXPECT_EQ(f.pages->currentIndex(), 1);
    EXPECT_TRUE(f.b->isVisible());
    EXPECT_EQ(f.events, (QStringList{"change from A"}));
}

TEST(fxComCtrls, LoadingFiresNoPageEventsAndHiddenTabsKeepTheirPage)
{
    PagesForm f;
    SetLoading(f.pages, true);
    f.pages->SetActivePage(f.c);
    SetLoading(f.pages, false);
    EXPECT_EQ(f.pages->ActivePage(), f.c);
    EXPECT_TRUE(f.events.isEmpty());
    // ShowTabs: the listed sheets first with tabs, the rest without; the active page stays.
    f.pages->ShowTabs({f.c, f.a});
    EXPECT_EQ(f.c->PageIndex(), 0);
    EXPECT_EQ(f.a->PageIndex(), 1);
    EXPECT_FALSE(f.b->TabVisible());
    EXPECT_EQ(f.pages->ActivePage(), f.c);
    EXPECT_TRUE(f.c->isVisible());
    f.pages->ShowTabs({});
    EXPECT_FALSE(f.pages->HasVisibleTabs());
    EXPECT_EQ(f.pages->ActivePage(), f.c);
    EXPECT_TRUE(f.c->isVisible());
}

TEST(fxComCtrls, AutoBorderOnlyForClientPagesOfATopForm)
{
    TForm form;
    auto* onForm = new TfxPageControl(&form);
    SetControlAlign(onForm, alClient);
    auto* panel = new TPanel(&form);
    auto* onPanel = new TfxPageControl(panel);
    SetControlAlign(onPanel, alClient);
    form.resize(300, 200);
    form.show();
    onForm->CalcBorderWidth();
    onPanel->CalcBorderWidth();
    EXPECT_EQ(onForm->BorderWidth(), 8);
    EXPECT_EQ(onPanel->BorderWidth(), 0);
    EXPECT_FALSE(onForm->IsPropStored("BorderWidth"));
}

// ---- tree view ------------------------------------------------------------------------------------------------------
namespace {
struct TreeForm {
    TForm form;
    TfxTreeView* tree = new TfxTreeView(&form);
    TTreeNode* root;
    TTreeNode* a;
    TTreeNode* b;
    TTreeNode* b1;

    TreeForm()
    {
        tree->SetCheckboxes(true);
        root = tree->Items().Add(nullptr, "Склад");
        a = tree->Items().AddChild(root, "Товары: 12");
        b = tree->Items().AddChild(root, "Услуги");
        b1 = tree->Items().AddChild(b, "Доставка");
        tree->FullExpand();
        form.resize(260, 160);
        tree->setGeometry(0, 0, 260, 160);
        form.show();
        QApplication::processEvents();
    }
    QString states() const
    {
        QString s;
        for (TTreeNode* n : {root, a, b, b1})
            s += QString::number(int(TfxCustomTreeView::GetCheckState(n)));
        return s;
    }
    void clickBox(TTreeNode* n)
    {
        const TRect text = n->DisplayRect(true);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(text.Left - 8, (text.Top + text.Bottom) / 2));
    }
};
}  // namespace

TEST(fxComCtrls, CheckStatesPropagateDownAndUp)
{
    struct Case {
        bool halfCheck;
        QList<std::pair<int, TTreeNodeCheckState>> steps;  // node index (root, a, b, b1), state
        QString states;
    };
    const Case cases[] = {
        {true, {{1, chkFull}}, "1200"},
        {true, {{1, chkFull}, {2, chkFull}}, "2222"},
        {false, {{1, chkFull}}, "0200"},
        {true, {{0, chkFull}, {3, chkNone}}, "1200"},
        {true, {{0, chkFull}, {2, chkGray}}, "1211"},  // a grey child makes the parent grey whatever else
        {false, {{0, chkFull}, {2, chkGray}}, "1211"},
    };
    for (const Case& c : cases) {
        TreeForm f;
        f.tree->SetHalfCheck(c.halfCheck);
        TTreeNode* nodes[] = {f.root, f.a, f.b, f.b1};
        for (auto [node, state] : c.steps)
            f.tree->SetCheckState(nodes[node], state);
        EXPECT_EQ(f.states(), c.states) << c.halfCheck << " " << c.steps.size();
    }
}

TEST(fxComCtrls, ClicksOnBoxesAndSpaceOnAGreyNode)
{
    TreeForm f;
    EXPECT_EQ(f.states(), "0000");
    int mouseDowns = 0;
    f.tree->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; };
    // A click selects; a click on the selected node's box switches it and is not passed on.
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, f.a->DisplayRect(true).ToQRect().center());
    EXPECT_EQ(f.tree->Selected(), f.a);
    EXPECT_EQ(mouseDowns, 1);
    f.clickBox(f.a);
    EXPECT_EQ(f.states(), "1200");
    EXPECT_EQ(mouseDowns, 1);
    // Space on the grey root unchecks it with its whole subtree.
    f.tree->SetSelected(f.root);
    f.tree->setFocus();
    QTest::keyClick(f.tree, Qt::Key_Space);
    EXPECT_EQ(f.states(), "0000");
    QTest::keyClick(f.tree, Qt::Key_Space);
    EXPECT_EQ(f.states(), "2222");
    f.tree->SetSelected(f.b1);
    QTest::keyClick(f.tree, Qt::Key_Space);
    EXPECT_EQ(f.states(), "1200");
    f.tree->SetSelected(f.a);
    f.tree->OnAdvancedCustomDrawItem = [](QObject* s, TTreeNode* n, TCustomDrawState st, TCustomDrawStage stage,
                                          bool&, bool&) { TV_DrawValue(static_cast<TCustomTreeView*>(s), n, st, stage); };
    f.tree->Refresh();
    saveScreenshot(&f.form, "tree_checked");
}

TEST(fxComCtrls, StateImagesReadNilWhileTheBuiltInBoxesShow)
{
    TreeForm f;
    EXPECT_EQ(f.tree->GetStateImages(), nullptr);
    EXPECT_EQ(f.tree->StateImages(), f.tree->CheckImages());
    EXPECT_EQ(f.tree->CheckImages()->Count(), 4);
    TImageList own;
    f.tree->SetStateImages(&own);
    EXPECT_EQ(f.tree->GetStateImages(), &own);
    f.tree->SetStateImages(nullptr);
    EXPECT_EQ(f.tree->StateImages(), f.tree->CheckImages());
    // A node added later starts unchecked.
    TTreeNode* n = f.tree->Items().AddChild(f.b, "new");
    EXPECT_EQ(n->StateIndex(), 1);
}

TEST(fxComCtrls, NodeProcVisitsCheckedNodesAndSkipsFullSubtrees)
{
    TForm form;
    TfxTreeView tree(&form);
    tree.SetCheckboxes(true);
    TTreeNode* a = tree.Items().Add(nullptr, "A");
    tree.Items().AddChild(a, "A1");
    tree.Items().AddChild(a, "A2");
    TTreeNode* b = tree.Items().Add(nullptr, "B");
    TTreeNode* b1 = tree.Items().AddChild(b, "B1");
    tree.Items().AddChild(b, "B2");
    tree.SetCheckState(a, chkFull);
    tree.SetCheckState(b1, chkFull);
    struct Case {
        bool checkedOnly, half, full, skip;
        QString visited;
    };
    const Case cases[] = {
        {false, false, false, false, "A A1 A2 B B1 B2"},
        {true, false, true, true, "A B1"},
        {true, true, true, true, "A B B1"},
        {true, true, false, false, "A1 A2 B B1"},
    };
    for (const Case& c : cases) {
        QStringList seen;
        TV_NodeProc(&tree, [&](TTreeNode* n, void*) { seen << n->Text(); return true; }, nullptr, c.checkedOnly,
                    c.half, c.full, c.skip);
        EXPECT_EQ(seen.join(' '), c.visited);
    }
    QStringList first;
    TV_NodeProc(&tree, [&](TTreeNode* n, void*) { first << n->Text(); return false; }, nullptr, false, false, false,
                false);
    EXPECT_EQ(first, QStringList{"A"});
    EXPECT_FALSE(TV_CheckRecurse(b1, b));
    EXPECT_FALSE(TV_CheckRecurse(b, b));
    EXPECT_TRUE(TV_CheckRecurse(b, b1));
}

TEST(fxComCtrls, GetSelectedRaisesForEmptyTreeAndNoSelection)
{
    TForm form;
    TfxTreeView tree(&form);
    EXPECT_THROW({
        try { TV_GetSelected(&tree); } catch (const Exception& e) { EXPECT_EQ(e.Message(), "Нет данных в списке"); throw; }
    }, Exception);
    TTreeNode* n = tree.Items().Add(nullptr, "x");
    tree.setCurrentItem(nullptr);
    EXPECT_THROW({
        try { TV_GetSelected(&tree); } catch (const Exception& e) { EXPECT_EQ(e.Message(), "Укажите элемент в списке"); throw; }
    }, Exception);
    tree.SetSelected(n);
    EXPECT_EQ(TV_GetSelected(&tree), n);
}

TEST(fxComCtrls, CollapseOfASingleRootCanBeForbidden)
{
    TreeForm f;
    f.tree->CollapseSingleRoot = false;
    f.root->SetExpanded(false);
    EXPECT_TRUE(f.root->Expanded());
    f.b->SetExpanded(false);
    EXPECT_FALSE(f.b->Expanded());
}

// ---- list view and status bar ---------------------------------------------------------------------------------------
TEST(fxComCtrls, MoveFocusedItemAndDrawItFocused)
{
    TForm form;
    auto* lv = new TListView(&form);
    lv->AddColumn("Имя", 80);
    lv->AddColumn("Сумма", 60, taRightJustify);
    lv->SetCheckboxes(true);
    for (const char* name : {"a", "b", "c", "d"}) {
        TListItem* item = lv->Items().Add();
        item->SetCaption(name);
        item->SetSubItems({QString(name).toUpper()});
    }
    auto order = [&] {
        QString s;
        for (int i = 0; i < lv->Items().Count(); ++i)
            s += lv->Items().Item(i)->Caption();
        return s;
    };
    LV_FirstFocus(lv);
    EXPECT_EQ(lv->ItemFocused(), lv->Items().Item(0));
    LV_MoveFocused(lv, 2);
    EXPECT_EQ(order(), "bcad");
    EXPECT_EQ(lv->ItemFocused()->Caption(), "a");
    EXPECT_TRUE(lv->ItemFocused()->Selected());
    EXPECT_EQ(lv->ItemFocused()->SubItems(), QStringList{"A"});
    LV_MoveFocused(lv, 0);
    EXPECT_EQ(order(), "abcd");
    LV_MoveFocused(lv, 4);  // out of range: nothing
    EXPECT_EQ(order(), "abcd");
    lv->Items().Item(1)->SetChecked(true);
    lv->OnCustomDrawItem = [lv](QObject*, TListItem* item, TCustomDrawStateLVSet state, bool& defaultDraw) {
        LV_DrawItemFocused(lv, item, state, defaultDraw, false);
    };
    form.resize(200, 140);
    lv->setGeometry(0, 0, 200, 140);
    form.show();
    lv->setFocus();
    QApplication::processEvents();
    saveScreenshot(&form, "listview_focused");
}

TEST(fxComCtrls, StatusBarPanelsSizeOnTheirText)
{
    TForm form;
    auto* bar = new TStatusBar(&form);
    StatusBar_ResizeOnText(bar, 2, "Готово");
    ASSERT_EQ(bar->Panels()->Count(), 3);
    EXPECT_EQ(bar->Panels()->Items(2)->Width(), QFontMetrics(bar->font()).horizontalAdvance("Готово") + 8);
    EXPECT_EQ(bar->Panels()->Items(2)->Text(), "Готово");
    StatusBar_ResizeOnText(bar, 0, "");
    EXPECT_EQ(bar->Panels()->Items(0)->Width(), 0);
    StatusBar_Clear(bar);
    EXPECT_EQ(bar->Panels()->Items(2)->Text(), "");
}

// ---- tool and menu bars ---------------------------------------------------------------------------------------------
TEST(fxComCtrls, ToolBarButtonSizeFollowsTheFont)
{
    TForm form;
    auto* bar = new TfxToolBar(&form);
    for (int pixelSize : {8, 10, 24}) {
        QFont f = bar->font();
        f.setPixelSize(pixelSize);
        bar->setFont(f);
        const int expected = Font_tmHeight(f) <= 14 ? 22 : Font_tmHeight(f) + 8;
        EXPECT_EQ(bar->ButtonHeight(), expected) << pixelSize;
        EXPECT_EQ(bar->ButtonWidth(), expected + 1) << pixelSize;
    }
}

TEST(fxComCtrls, ActionsAreAddedAfterTheGivenButton)
{
    TForm form;
    auto* bar = new TfxToolBar(&form);
    TActionList list(&form);
    QList<TCustomAction*> actions;
    for (const char* name : {"Open", "-", "Save", "Print"}) {
        auto* a = new TAction(&form);
        a->setText(name);
        a->SetCategory(QString(name) == "Print" ? "Печать" : "Файл");
        a->SetActionList(&list);
        actions << a;
    }
    TB_AddActions(bar, {actions[0], actions[2]}, -1);
    TB_AddAction(bar, actions[1], 0);
    auto captions = [&] {
        QStringList s;
        for (int i = 0; i < bar->ButtonCount(); ++i)
            s << (bar->Buttons(i)->Style() == tbsSeparator ? "|" : bar->Buttons(i)->Caption());
        return s.join(' ');
    };
    EXPECT_EQ(captions(), "Open | Save");
    EXPECT_EQ(bar->Buttons(1)->width(), 8);
    TB_AddActions(bar, &list, "печать;Нет", 0);
    EXPECT_EQ(captions(), "Open Print | Save");
    EXPECT_EQ(TB_FindAction(bar, actions[2]), bar->Buttons(3));
    EXPECT_EQ(bar->Images(), ActionImages()->GetImages());
}

namespace {
TMenuItem* addItem(TMenuItem* parent, const QString& caption, int group = 0)
{
    auto* item = new TMenuItem(parent);
    item->SetCaption(caption);
    item->SetGroupIndex(group);
    parent->Add(item);
    return item;
}
}  // namespace

TEST(fxComCtrls, MenuBarMergesMenusByGroupIndex)
{
    TForm form;
    form.resize(400, 60);
    auto* bar = new TfxMenuBar(&form);
    TMainMenu own(&form), embedded(&form);
    addItem(own.Items(), "&Файл", 1);
    addItem(own.Items(), "&Правка", 5);
    addItem(own.Items(), "&Окно", 9);
    TMenuItem* help = addItem(own.Items(), "&Справка", 9);
    addItem(help, "О программе");
    bool ran = false;
    TMenuItem* report = addItem(embedded.Items(), "&Отчёт", 5);
    addItem(embedded.Items(), "&Сервис", 6);
    TMenuItem* run = addItem(report, "Выполнить");
    run->SetShortCut((Qt::CTRL | Qt::Key_R).toCombined());
    run->OnClick = [&](QObject*) { ran = true; };
    auto captions = [&] {
        QStringList s;
        for (int i = 0; i < bar->ButtonCount(); ++i)
            s << bar->Buttons(i)->text();
        return s.join(' ');
    };
    bar->SetMenu(&own);
    EXPECT_EQ(captions(), "&Файл &Правка &Окно &Справка");
    bar->Merge(&embedded);
    EXPECT_EQ(captions(), "&Файл &Правка &Отчёт &Сервис &Окно &Справка");
    QStringList merged;
    for (TMenuItem* item : own.MergedItems())
        merged << item->Caption();
    EXPECT_EQ(merged.join(' '), "&Файл &Отчёт &Сервис &Окно &Справка");
    EXPECT_TRUE(bar->IsShortCut((Qt::CTRL | Qt::Key_R).toCombined()));
    EXPECT_TRUE(ran);
    bar->SetShortCuts(false);
    EXPECT_EQ(captions(), "Файл Правка &Отчёт &Сервис Окно Справка");
    form.show();
    QApplication::processEvents();
    saveScreenshot(bar, "menubar_merged");
    bar->Unmerge(&embedded);
    EXPECT_EQ(captions(), "Файл Правка Окно Справка");
    EXPECT_FALSE(bar->IsShortCut((Qt::CTRL | Qt::Key_R).toCombined()));
}
