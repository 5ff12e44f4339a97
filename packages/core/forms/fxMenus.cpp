#include "fxMenus.h"

#include "FxForms.h"

namespace {
int clampIndex(TMenuItem* parent, int index)
{
    return index < 0 || index > parent->Count() ? parent->Count() : index;
}

TMenuItem* newLine(TMenuItem* parent, int index)
{
    auto* line = new TMenuItem(nullptr);
    line->SetCaption(QStringLiteral("-"));
    parent->Insert(index, line);
    return line;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

TMenuItem* TfxMenuPr::AddAction(TMenuItem* parent, TContainedAction* action, int index)
{
    index = clampIndex(parent, index);
    if (!action || action->text() == QLatin1String("-"))
        return newLine(parent, index);
    QList<TContainedAction*> subActions;
    if (TActionList* list = action->ActionList()) {
        const QString category = u'>' + action->objectName().mid(3);
        for (int i = 0; i < list->ActionCount(); ++i)
            if (auto* a = qobject_cast<TCustomAction*>(list->Actions(i)); a && sameText(a->Category(), category))
                subActions.append(a);
    }
    const bool derived = qobject_cast<TCustomAction*>(action) &&
                         action->metaObject() != &TAction::staticMetaObject;
    if (!action->HasExecuteHandler() && !derived && subActions.isEmpty())
        return nullptr;
    if (TMenu* menu = parent->GetParentMenu(); menu && !menu->Images() && action->ActionList())
        menu->SetImages(action->ActionList()->Images());
    auto* item = new TMenuItem(nullptr);
    item->SetAction(action);
    parent->Insert(index, item);
    if (!subActions.isEmpty()) {
        if (auto* ca = qobject_cast<TCustomAction*>(action)) {
            ca->DisableIfNoHandler = false;
            ca->setEnabled(true);
        }
        for (TContainedAction* sub : subActions)
            AddAction(item, sub, -1);
    }
    return item;
}

void TfxMenuPr::AddActions(TMenuItem* parent, const QList<TContainedAction*>& actions, int index, bool separator)
{
    index = clampIndex(parent, index);
    if (separator && parent->Count() > 0)
        newLine(parent, index++);
    for (TContainedAction* a : actions) {
        const int before = parent->Count();
        AddAction(parent, a, index);
        index += parent->Count() - before;
    }
}

void TfxMenuPr::AddActions(TMenuItem* parent, TActionList* list, const QString& categories, bool separator,
                           int index)
{
    QList<TContainedAction*> actions;
    for (const QString& part : categories.split(u';')) {
        const QString category = part.trimmed();
        for (int i = 0; i < list->ActionCount(); ++i)
            if (auto* a = qobject_cast<TCustomAction*>(list->Actions(i)); a && sameText(a->Category(), category))
                actions.append(a);
    }
    AddActions(parent, actions, index, separator);
}

void TfxMenuPr::AddActionsAfter(TMenuItem* parent, TContainedAction* anchor, const QList<TContainedAction*>& actions,
                                bool separator)
{
    if (!anchor) {
        AddActions(parent, actions, 0, separator);
        return;
    }
    if (TMenuItem* item = FindItemByAct(parent, anchor)) {
        AddActions(item->Parent(), actions, item->MenuIndex() + 1, separator);
        return;
    }
    AddActions(parent, actions, -1, separator);
}

void TfxMenuPr::AssignItem(TMenuItem* target, const TMenuItem* source)
{
    target->SetAction(source->Action());
    target->SetCaption(source->Caption());
    target->SetShortCut(source->ShortCut());
    target->SetVisible(source->Visible());
    target->Bitmap = source->Bitmap;
    target->SetEnabled(source->Enabled());
    target->SetChecked(source->Checked());
    target->SetDefault(source->Default());
    target->SetRadioItem(source->RadioItem());
    target->SetGroupIndex(source->GroupIndex());
    target->SetTag(source->Tag());
    target->OnClick = source->OnClick;
}

void TfxMenuPr::CopyItems(TMenuItem* source, TMenuItem* target, bool separator, int index, int count, int first)
{
    if (separator && target->Count() > 0)
        newLine(target, target->Count());
    const int available = source->Count() - first;
    if (count <= 0 || count > available)
        count = available;
    index = clampIndex(target, index);
    for (int i = 0; i < count; ++i) {
        TMenuItem* from = source->Items(first + i);
        auto* copy = new TMenuItem(Owner(source));
        AssignItem(copy, from);
        target->Insert(index++, copy);
        if (from->Count() > 0)
            CopyItems(from, copy, false, -1, 0, 0);
    }
    TMenu* targetMenu = target->GetParentMenu();
    TMenu* sourceMenu = source->GetParentMenu();
    if (targetMenu && sourceMenu && !targetMenu->Images())
        targetMenu->SetImages(sourceMenu->Images());
}

void TfxMenuPr::DeleteItems(TMenuItem* item, int first, int count)
{
    const int available = item->Count() - first;
    if (count <= 0 || count > available)
        count = available;
    for (int i = first + count - 1; i >= first; --i)
        delete item->Items(i);
}

TMenuItem* TfxMenuPr::FindItem(TMenuItem* item, const QString& name)
{
    for (int i = 0; i < item->Count(); ++i)
        if (sameText(item->Items(i)->objectName(), name))
            return item->Items(i);
    return nullptr;
}

TMenuItem* TfxMenuPr::FindItemByAct(TMenuItem* item, const TContainedAction* action)
{
    for (int i = 0; i < item->Count(); ++i)
        if (action && item->Items(i)->Action() == action)
            return item->Items(i);
    return nullptr;
}

TMenuItem* TfxMenuPr::FindItemByActName(TMenuItem* item, const QString& name)
{
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Action() && sameText(item->Items(i)->Action()->objectName(), name))
            return item->Items(i);
    return nullptr;
}

TMenuItem* TfxMenuPr::FindItemByCat(TMenuItem* item, const QString& category, bool last)
{
    TMenuItem* found = nullptr;
    for (int i = 0; i < item->Count(); ++i) {
        auto* a = qobject_cast<TCustomAction*>(item->Items(i)->Action());
        if (a && sameText(a->Category(), category)) {
            found = item->Items(i);
            if (!last)
                break;
        }
    }
    return found;
}

void TfxMenuPr::UpdateActions(TMenuItem* item)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Action())
            child->Action()->Update();
        UpdateActions(child);
    }
}

void TfxMenuPr::MergeActions(TMenuItem* mainItems, TActionList* list)
{
    for (int i = 0; i < list->ActionCount(); ++i) {
        TContainedAction* a = list->Actions(i);
        if (a->Category().isEmpty())
            continue;
        if (TMenuItem* target = FindItem(mainItems, QStringLiteral("mni") + a->Category()))
            AddAction(target, a, -1);
    }
}

namespace {
bool findMenuAndList(QWidget* hostControl, QObject* viewControl, TMainMenu*& menu, TActionList*& list)
{
    TForm* form = hostControl ? GetParentForm(hostControl) : nullptr;
    menu = form ? qobject_cast<TMainMenu*>(FindByClass(form, QStringLiteral("TMainMenu"), true)) : nullptr;
    list = viewControl ? qobject_cast<TActionList*>(FindByClass(viewControl, QStringLiteral("TActionList"), true))
                       : nullptr;
    return menu && list;
}
}  // namespace

void TfxMenuPr::MergeActions(QWidget* hostControl, QObject* viewControl)
{
    TMainMenu* menu = nullptr;
    TActionList* list = nullptr;
    if (findMenuAndList(hostControl, viewControl, menu, list))
        MergeActions(menu->Items(), list);
}

void TfxMenuPr::UnmergeActions(TMenuItem* item, TActionList* list)
{
    for (int i = item->Count() - 1; i >= 0; --i) {
        TMenuItem* child = item->Items(i);
        UnmergeActions(child, list);
        if (child->Action() && child->Action()->ActionList() == list)
            delete child;
    }
}

void TfxMenuPr::UnmergeActions(QWidget* hostControl, QObject* viewControl)
{
    TMainMenu* menu = nullptr;
    TActionList* list = nullptr;
    if (findMenuAndList(hostControl, viewControl, menu, list))
        UnmergeActions(menu->Items(), list);
}
