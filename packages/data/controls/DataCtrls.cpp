#include "DataCtrls.h"

#include "DataSetHelpers.h"
#include "Forms.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

TfxDataMenuItem::TfxDataMenuItem(QObject* AOwner) : TMenuItem(AOwner) {}

void Menu_DefaultClick(TMenuItem* item)
{
    if (!item)
        return;
    TAction* best = nullptr;
    int bestIndex = 0;
    for (int i = 0; i < item->Count(); ++i) {
        auto* child = qobject_cast<TfxDataMenuItem*>(item->Items(i));
        auto* action = child ? qobject_cast<TAction*>(child->Action()) : nullptr;
        if (!action || child->DefaultIndex <= 0)
            continue;
        action->Update();
        if (action->isEnabled() && action->isVisible() && (!best || child->DefaultIndex < bestIndex)) {
            best = action;
            bestIndex = child->DefaultIndex;
        }
    }
    if (best)
        best->Execute();
}

void Menu_DefaultClick(TPopupMenu* menu)
{
    if (menu)
        Menu_DefaultClick(menu->Items());
}

// ---- TfxDataGrid -----------------------------------------------------------------------------------------------------

TfxDataGrid::TfxDataGrid(QObject* AOwner) : TfxDBGrid(AOwner)
{
    InitComponent(this, AOwner);
}

TfxDataGrid::~TfxDataGrid() = default;

void TfxDataGrid::DblClick()
{
    if (popupMenu_)
        Menu_DefaultClick(popupMenu_.data());
    else if (OnDblClick)
        OnDblClick(this);
}

void TfxDataGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!popupMenu_) {
        TfxDBGrid::mouseDoubleClickEvent(e);
        return;
    }
    TCustomGrid::mouseDoubleClickEvent(e);
    SafeHandle([this] { DblClick(); });
}

void TfxDataGrid::contextMenuEvent(QContextMenuEvent* e)
{
    TfxDBGrid::contextMenuEvent(e);
    if (!popupMenu_)
        return;
    const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(rect().center());
    SafeHandle([&] { popupMenu_->Popup(at.x(), at.y()); });
}

// ---- TfxDataQuery ----------------------------------------------------------------------------------------------------

TfxDataQuery::TfxDataQuery(QObject* AOwner) : TfxClientQuery(AOwner) {}

TfxDataQuery::~TfxDataQuery() = default;

void TfxDataQuery::Refresh(bool force)
{
    if (Active() && !ReopenNeeded && !force)
        return;
    Data_Reopen2(this, QStringLiteral("ID"));
}

void TfxDataQuery::DoAfterOpen()
{
    ReopenNeeded = false;
    TfxClientQuery::DoAfterOpen();
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDataGrid, TfxDataMenuItem, TfxDataQuery>();
    return true;
}();
}  // namespace
