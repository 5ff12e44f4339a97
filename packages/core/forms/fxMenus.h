#pragma once
// Building menus from actions: an action of category ">Name" shows as a sub-item of the action "actName"; an action
// of category C merges into the main-menu item "mniC" while its view is shown.
#include "Menus.h"
#include "pkg_core_global.h"

class PKG_CORE_EXPORT TfxMenuPr {
public:
    // Index arguments count among the parent's children; below 0 or beyond the count means the end.
    static TMenuItem* AddAction(TMenuItem* parent, TContainedAction* action, int index);
    static void AddActions(TMenuItem* parent, const QList<TContainedAction*>& actions, int index, bool separator);
    static void AddActions(TMenuItem* parent, TActionList* list, const QString& categories, bool separator,
                           int index);
    static void AddActionsAfter(TMenuItem* parent, TContainedAction* anchor, const QList<TContainedAction*>& actions,
                                bool separator);
    static void AssignItem(TMenuItem* target, const TMenuItem* source);
    static void CopyItems(TMenuItem* source, TMenuItem* target, bool separator, int index, int count, int first);
    static void DeleteItems(TMenuItem* item, int first, int count);
    static TMenuItem* FindItem(TMenuItem* item, const QString& name);
    static TMenuItem* FindItemByAct(TMenuItem* item, const TContainedAction* action);
    static TMenuItem* FindItemByActName(TMenuItem* item, const QString& name);
    static TMenuItem* FindItemByCat(TMenuItem* item, const QString& category, bool last);
    static void UpdateActions(TMenuItem* item);
    static void MergeActions(TMenuItem* mainItems, TActionList* list);
    static void MergeActions(QWidget* hostControl, QObject* viewControl);
    static void UnmergeActions(TMenuItem* item, TActionList* list);
    static void UnmergeActions(QWidget* hostControl, QObject* viewControl);
};
