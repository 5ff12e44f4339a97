#pragma once
// Data controls of the described forms: a data grid whose double click runs the default command of its popup menu,
// the menu item that can be that command, and a client query that reopens on demand.
#include "FxClientQuery.h"
#include "Menus.h"
#include "fxDBGrid.h"
#include "pkg_data_global.h"

#include <QPointer>

// A menu item that may be the default command of its menu (DefaultIndex above 0; the smallest wins).
class PKG_DATA_EXPORT TfxDataMenuItem : public TMenuItem {
    Q_OBJECT
    Q_PROPERTY(int DefaultIndex MEMBER DefaultIndex)
public:
    explicit TfxDataMenuItem(QObject* AOwner = nullptr);
    int DefaultIndex = 0;
};

// Runs the action of the enabled, visible default item with the smallest default index among the direct children.
PKG_DATA_EXPORT void Menu_DefaultClick(TMenuItem* item);
PKG_DATA_EXPORT void Menu_DefaultClick(TPopupMenu* menu);

class PKG_DATA_EXPORT TfxDataGrid : public TfxDBGrid {
    Q_OBJECT
    Q_MOC_INCLUDE("Menus.h")
    Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
public:
    explicit TfxDataGrid(QObject* AOwner = nullptr);
    ~TfxDataGrid() override;
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    // With a popup menu the double click runs its default command instead of OnDblClick.
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QPointer<TPopupMenu> popupMenu_;
};

class PKG_DATA_EXPORT TfxDataQuery : public TfxClientQuery {
    Q_OBJECT
public:
    explicit TfxDataQuery(QObject* AOwner = nullptr);
    ~TfxDataQuery() override;
    bool ReopenNeeded = false;
    // Opens a closed query; an open one is reopened only when forced or marked as needing it, back on its row.
    void Refresh(bool force);

protected:
    void DoAfterOpen() override;
};
