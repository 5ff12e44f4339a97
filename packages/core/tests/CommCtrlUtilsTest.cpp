#include "CommCtrlUtils.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(CommCtrlUtils, CountsNestedItemsAndColumnWidths)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto* top = new QTreeWidgetItem(&tree, {u"a"_qs});
    new QTreeWidgetItem(top, {u"b"_qs});
    new QTreeWidgetItem(new QTreeWidgetItem(top, {u"c"_qs}), {u"d"_qs});
    EXPECT_EQ(TreeView_GetCount(&tree), 4);
    tree.setColumnWidth(1, 77);
    EXPECT_EQ(ListView_GetColumnWidth(&tree, 1), 77);
    EXPECT_EQ(ListView_GetColumnWidth(&tree, 5), 0);
}

TEST(CommCtrlUtils, TabRectanglesRoundTrip)
{
    QTabWidget tabs;
    tabs.addTab(new QLabel(u"x"_qs), u"Страница"_qs);
    tabs.resize(300, 200);
    tabs.show();
    QRect r(0, 0, 300, 200);
    TabCtrl_AdjustRect(&tabs, false, r);
    EXPECT_LT(r.height(), 200);
    TabCtrl_AdjustRect(&tabs, true, r);
    EXPECT_EQ(r, QRect(0, 0, 300, 200));
}
