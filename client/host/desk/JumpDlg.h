#pragma once
// The jump dialog ("Навигатор"), a modal tree of the current panel, and the jump frame, the view "__jump__" that the
// desk shows for a panel or a section: a welcome line on the home panel, the tree of the current section and a search
// edit that finds items of all panels by caption.
#include "FxForms.h"
#include "ViewIntf.h"
#include "client_host_global.h"

#include <QList>
#include <QPair>

class TfxDeskItem;
class TfxDeskItems;
class TfxVirtualTree;
class TfxLayoutGrid;
class TfxEdit;
class TfxPanel;
class TToolBar;
class TPopupMenu;
class TActionList;
class TAction;
class TCustomImageList;

class CLIENT_HOST_EXPORT TfmDeskJumpDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmDeskJumpDlg(QObject* AOwner = nullptr);
    ~TfmDeskJumpDlg() override;

    // Fills the tree with the current item's root panel, its start item focused.
    void Setup(TfxDeskItems* items);
    TfxDeskItem* FocusedItem() const;
    // Shows the dialog modally; on OK the chosen item. The dialog is freed in any case.
    static bool Choose(TfxDeskItems* items, TfxDeskItem*& item);

    TfxLayoutGrid* layMain = nullptr;
    TfxVirtualTree* trvData = nullptr;
    TfxPanel* panBottom = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TCustomImageList* Images = nullptr;
};

// One entry of the search list: its text and its item.
using TJumpSearchEntry = QPair<QString, TfxDeskItem*>;
// Items whose caption starts with the text (below 4 characters) or contains it, below the current root panel, then
// below each other panel; a panel's root entry comes before its first match.
CLIENT_HOST_EXPORT QList<TJumpSearchEntry> SearchDeskItems(TfxDeskItems* items, const QString& text);

class CLIENT_HOST_EXPORT TfrJump : public TFrame, public IfxViewNotify {
    Q_OBJECT
public:
    explicit TfrJump(QObject* AOwner = nullptr);
    ~TfrJump() override;

    // The frame is freed by its view: no reference count.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    void Notify(int kind, IfxViewInstance* view, IDump* params) override;

    void Fill();
    TfxDeskItem* Section() const { return section_; }
    bool HomeShown() const { return home_; }
    void JumpExecute();

    TToolBar* tbrJump = nullptr;
    TfxEdit* edtJump = nullptr;
    TfxLayoutGrid* layMain = nullptr;
    TfxPanel* labWelcome = nullptr;
    QWidget* bevWelcome = nullptr;
    TfxVirtualTree* trvData = nullptr;
    TPopupMenu* mnuData = nullptr;
    TActionList* ActionList = nullptr;
    TAction* actJump = nullptr;
    TCustomImageList* Images = nullptr;

private:
    QString welcomeFormat_;
    TfxDeskItem* section_ = nullptr;
    bool home_ = false;
};
