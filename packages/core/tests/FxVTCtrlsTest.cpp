#include "FxVTCtrls.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A shown tree of 3 parents with 3 children each, check boxes on every node, texts "P1", "P1.2"...
struct CheckTree {
    TfxVirtualTree tree;
    CheckTree()
    {
        tree.resize(260, 300);
        tree.OnInitNode = [](TBaseVirtualTree* t, PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& s) {
            t->SetCheckType(node, ctCheckBox);
            if (!parent)
                s |= ivsHasChildren | ivsExpanded;
        };
        tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, quint32& count) { count = 3; };
        tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
            text = node->Parent->Parent ? QStringLiteral("P%1.%2").arg(node->Parent->Index + 1).arg(node->Index + 1)
                                        : QStringLiteral("P%1").arg(node->Index + 1);
        };
        tree.SetRootNodeCount(3);
        tree.show();
        QApplication::processEvents();
    }
    PVirtualNode node(int parent, int child = -1)
    {
        PVirtualNode p = tree.GetItem(nullptr, parent);
        return child < 0 ? p : tree.GetItem(p, child);
    }
    QStringList checked()
    {
        QStringList out;
        tree.EnumNodes(nullptr, [&](TBaseVirtualTree*, PVirtualNode n, void*, void*) {
            out << tree.Text(n);
            return true;
        }, enChecked);
        return out;
    }
    void click(PVirtualNode n, Qt::KeyboardModifiers mods)
    {
        const TRect r = tree.GetDisplayRect(n);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, mods, QPoint(150, (r.Top + r.Bottom) / 2));
    }
};
}  // namespace

TEST(FxVTCtrls, CheckMultiSelectMirrorsShiftArrowsAndCtrlClicksIntoChecks)
{
    CheckTree f;
    f.tree.set_RtCheckMultiSelect(true);
    f.tree.setFocus();
    f.click(f.node(0), {});
    EXPECT_TRUE(f.checked().isEmpty()) << "a plain click selects without checking";
    saveScreenshot(&f.tree, "vtree_implied_choice");

    QTest::keyClick(&f.tree, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&f.tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.checked(), (QStringList{"P1", "P1.1", "P1.2"}));
    QTest::keyClick(&f.tree, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.checked(), (QStringList{"P1", "P1.1"})) << "a node that leaves the range is unchecked";

    f.click(f.node(2, 1), Qt::ControlModifier);
    EXPECT_EQ(f.checked(), (QStringList{"P1", "P1.1", "P3.2"}));
    f.click(f.node(0, 0), Qt::ControlModifier);
    EXPECT_EQ(f.checked(), (QStringList{"P1", "P3.2"})) << "Ctrl+click on a selected node unchecks it";

    // Moves without Shift and plain clicks change the selection only.
    QTest::keyClick(&f.tree, Qt::Key_Down);
    f.click(f.node(1), {});
    EXPECT_EQ(f.checked(), (QStringList{"P1", "P3.2"}));
    EXPECT_TRUE(f.tree.HasChecks(nullptr));
    saveScreenshot(&f.tree, "vtree_checked");

    f.tree.UncheckAll(nullptr);
    EXPECT_FALSE(f.tree.HasChecks(nullptr));
}

TEST(FxVTCtrls, CheckHelpersAndEnumFlags)
{
    CheckTree f;
    f.tree.SetCheckState(f.node(0), csMixedNormal);
    f.tree.SetCheckState(f.node(0, 1), csCheckedNormal);
    f.tree.SetCheckState(f.node(1), csCheckedNormal);
    f.tree.SetCheckState(f.node(1, 0), csCheckedNormal);
    f.tree.SetCheckState(f.node(2, 2), csCheckedNormal);
    struct Case {
        int flags;
        QStringList visited;
    } cases[] = {
        {enChecked, {"P1", "P1.2", "P2", "P2.1", "P3.3"}},
        {enChecked | enSkipMixedParents, {"P1.2", "P2", "P2.1", "P3.3"}},
        {enChecked | enSkipCheckedParents, {"P1", "P1.2", "P2.1", "P3.3"}},
        {enChecked | enNoDescendChecked, {"P1", "P1.2", "P2", "P3.3"}},
    };
    for (const Case& c : cases) {
        QStringList visited;
        f.tree.EnumNodes(nullptr, [&](TBaseVirtualTree*, PVirtualNode n, void*, void*) {
            visited << f.tree.Text(n);
            return true;
        }, c.flags);
        EXPECT_EQ(visited, c.visited) << "flags " << c.flags;
    }
    // The callback's False stops the walk at that node; a given node is visited before its children.
    EXPECT_EQ(f.tree.EnumNodes(f.node(2), [](TBaseVirtualTree*, PVirtualNode, void*, void*) { return false; }, 0),
              f.node(2));

    f.tree.CheckAll(f.node(2));
    EXPECT_TRUE(TfxVirtualTree::IsChecked(f.node(2)) && TfxVirtualTree::IsChecked(f.node(2, 0)));
    // A mixed parent is left as it is: in a three-state tree its children decide it.
    f.tree.UncheckAll(nullptr);
    EXPECT_EQ(f.checked(), QStringList{"P1"});
    EXPECT_FALSE(f.tree.HasChecks(f.node(2)));
}

TEST(FxVTCtrls, UncheckAllClearsTheMixedStateOfThreeStateParents)
{
    TfxVirtualTree tree;
    tree.OnInitNode = [](TBaseVirtualTree* t, PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& s) {
        t->SetCheckType(node, ctTriStateCheckBox);
        if (!parent)
            s |= ivsHasChildren;
    };
    tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, quint32& count) { count = 2; };
    tree.SetRootNodeCount(2);
    PVirtualNode leaf = tree.GetItem(tree.GetItem(nullptr, 1), 0);
    tree.SetCheckState(leaf, csCheckedNormal);
    EXPECT_TRUE(TfxVirtualTree::IsMixed(leaf->Parent));
    tree.UncheckAll(nullptr);
    EXPECT_FALSE(tree.HasChecks(nullptr));
}

TEST(FxVTCtrls, SelectNodeAndDeleteNodeMoveTheFocus)
{
    CheckTree f;
    // The focused node under a collapsed, hidden parent: the nearest visible ancestor is taken.
    PVirtualNode parent = f.node(1);
    PVirtualNode child = f.node(1, 0);
    PVirtualNode grandchild = f.tree.AddChild(child);
    f.tree.SetFocusedNode(grandchild);
    f.tree.SetExpanded(child, false);
    f.tree.SetIsVisible(child, false);
    f.tree.SelectNode(nullptr, true, false);
    EXPECT_EQ(f.tree.FocusedNode(), parent);
    EXPECT_TRUE(f.tree.Selected(parent));

    // Deleting the focused last child focuses its previous sibling; an only child's parent comes next.
    f.tree.SelectNode(f.node(2, 2), true, true);
    f.tree.DeleteNode(f.node(2, 2));
    EXPECT_EQ(f.tree.FocusedNode(), f.node(2, 1));
    EXPECT_TRUE(f.tree.Selected(f.node(2, 1)));
    f.tree.DeleteNode(f.node(2, 0));
    f.tree.SelectNode(f.node(2, 0), true, false);
    f.tree.DeleteNode(f.node(2, 0));
    EXPECT_EQ(f.tree.FocusedNode(), f.node(2));

    TfxVirtualTree empty;
    empty.SelectNode(nullptr, true, false);
    EXPECT_EQ(empty.FocusedNode(), nullptr);
    EXPECT_EQ(empty.SelectedCount(), 0);
}

TEST(FxVTCtrls, CategoryPathsFindNodesWithoutRegardToCase)
{
    TfxVirtualTree tree;
    PVirtualNode a = tree.GetCatNode("Товары\\Посуда");
    const int count = tree.TotalCount();
    EXPECT_EQ(tree.GetCatNode("ТОВАРЫ\\посуда"), a);
    EXPECT_EQ(tree.TotalCount(), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tree.Text(a), "Посуда");
    EXPECT_EQ(tree.GetCatNode(""), nullptr);

    // A very deep path neither overflows the stack when made, painted nor freed.
    QStringList parts;
    for (int i = 0; i < 10000; ++i)
        parts << QString::number(i % 10);
    PVirtualNode deep = tree.GetCatNode(parts.join('\\'));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(tree.GetNodeLevel(deep), 9999);
    tree.SelectNode(deep, true, true);
    tree.resize(200, 100);
    tree.grab();
    tree.Clear();
    EXPECT_EQ(tree.TotalCount(), 0);
}

TEST(FxVTCtrls, NodeHeightFollowsTheFont)
{
    TfxVirtualTree tree;
    tree.SetRootNodeCount(5);
    for (int pixels : {6, 9, 14, 20, 28}) {
        QFont font = tree.font();
        font.setPixelSize(pixels);
        tree.setFont(font);
        const int expected = std::max(16, Font_tmHeight(font) + 1);
        EXPECT_EQ(tree.DefaultNodeHeight(), expected) << pixels;
        EXPECT_EQ(tree.NodeHeight(tree.GetFirst()), expected) << "existing nodes follow";
        EXPECT_EQ(tree.Header()->Height(), Font_tmHeight(font) + 5) << "the header takes the tree's font";
    }
}

TEST(FxVTCtrls, IncrementalSearchAndSorting)
{
    TfxVirtualTree tree;
    const QStringList texts{"груша", "Яблоко", "абрикос", "Банан"};
    tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        text = texts[int(node->Index)];
    };
    tree.SetRootNodeCount(4);
    tree.show();
    tree.setFocus();
    for (QChar c : QStringLiteral("ябл")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&tree, &press);
    }
    ASSERT_NE(tree.FocusedNode(), nullptr);
    EXPECT_EQ(tree.Text(tree.FocusedNode()), "Яблоко");
    EXPECT_TRUE(tree.Selected(tree.FocusedNode()));

    // Sorting relinks the siblings; texts follow the new indexes, so sort by a fixed key instead.
    QStringList order;
    tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        text = QString::number(10 - int(node->Index));
    };
    tree.OnCompareNodes = [](TBaseVirtualTree*, PVirtualNode a, PVirtualNode b, int, int& r) {
        r = int(b->Index) - int(a->Index);
    };
    PVirtualNode last = tree.GetItem(nullptr, 3);
    tree.Sort(nullptr, NoColumn, sdAscending);
    EXPECT_EQ(tree.GetFirst(), last);
    EXPECT_EQ(last->Index, 0u);
}

// The row under a point must stay right while the view scrolls both ways and jumps, and after the rows move or change
// height; the display rectangle, worked out on its own, is the yardstick.
TEST(FxVTCtrls, NodeUnderAPointFollowsScrollingAndLayoutChanges)
{
    TfxVirtualTree tree;
    tree.resize(240, 200);
    tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& s) {
        if (!parent && node->Index % 3 == 0)
            s |= ivsHasChildren | ivsExpanded;
    };
    tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, quint32& count) { count = 4; };
    tree.SetRootNodeCount(300);
    tree.FullExpand();
    tree.show();
    QApplication::processEvents();
    QScrollBar* bar = tree.verticalScrollBar();
    auto checkView = [&](const char* step) {
        for (int y = 0; y < tree.viewport()->height(); y += 7) {
            PVirtualNode n = tree.GetNodeAt(5, y);
            ASSERT_NE(n, nullptr) << step << " at " << bar->value() << "+" << y;
            const TRect r = tree.GetDisplayRect(n);
            EXPECT_TRUE(r.Top <= y && y < r.Bottom) << step << " at " << bar->value() << "+" << y << ": row "
                                                     << r.Top << ".." << r.Bottom;
        }
    };
    auto sweep = [&](const char* step) {
        const int max = bar->maximum();
        for (int value : {max / 2, max / 2 + 40, max / 2 + 3, max / 2 - 250, max, 17, max - 1, 0, max / 3})
            if (value <= max) {
                bar->setValue(value);
                tree.viewport()->repaint();
                checkView(step);
            }
    };
    sweep("expanded");
    tree.SetExpanded(tree.GetItem(nullptr, 150), false);
    sweep("collapsed");
    tree.SetIsVisible(tree.GetItem(nullptr, 151), false);
    tree.SetIsVisible(tree.GetItem(tree.GetItem(nullptr, 153), 0), false);
    sweep("hidden");
    tree.SetNodeHeight(tree.GetItem(nullptr, 152), 45);
    tree.DeleteNode(tree.GetItem(nullptr, 149));
    sweep("resized and deleted");
    tree.OnCompareNodes = [](TBaseVirtualTree*, PVirtualNode a, PVirtualNode b, int, int& r) {
        r = int(b->Index) - int(a->Index);
    };
    tree.Sort(nullptr, NoColumn, sdAscending);
    sweep("sorted");
    tree.SetRootNodeCount(100);
    sweep("shrunk");
}
