#include "CommCtrlUtils.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

int ListView_GetColumnWidth(QAbstractItemView* view, int column)
{
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return column < tree->header()->count() ? tree->columnWidth(column) : 0;
    if (auto* table = qobject_cast<QTableView*>(view))
        return column < table->horizontalHeader()->count() ? table->columnWidth(column) : 0;
    return 0;
}

namespace {
int countItems(QTreeWidgetItem* item)
{
    int count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i)
        count += countItems(item->child(i));
    return count;
}
}  // namespace

int TreeView_GetCount(QTreeWidget* tree)
{
    return tree ? countItems(tree->invisibleRootItem()) : 0;
}

void TabCtrl_AdjustRect(QTabWidget* tabs, bool larger, QRect& rect)
{
    if (!tabs)
        return;
    // The margins between the control and its page area, as the control lays itself out now.
    const QRect outer = tabs->rect();
    QRect inner = tabs->currentWidget() ? tabs->currentWidget()->geometry() : outer;
    if (!inner.isValid())
        inner = outer;
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    rect = larger ? rect.marginsAdded(margins) : rect.marginsRemoved(margins);
}
