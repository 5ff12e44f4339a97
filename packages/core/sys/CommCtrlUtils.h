#pragma once
// One-line helpers the control library uses on list views, tree views and tab controls.
#include "pkg_core_global.h"

#include <QRect>

class QAbstractItemView;
class QTreeWidget;
class QTabWidget;

// The width of a column of a list (tree or table) view; 0 for a column it does not have.
PKG_CORE_EXPORT int ListView_GetColumnWidth(QAbstractItemView* view, int column);
// The number of items of a tree view, nested ones included.
PKG_CORE_EXPORT int TreeView_GetCount(QTreeWidget* tree);
// Converts in place between the tab control's window rectangle (larger) and its display rectangle.
PKG_CORE_EXPORT void TabCtrl_AdjustRect(QTabWidget* tabs, bool larger, QRect& rect);
