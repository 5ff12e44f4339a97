#include "JumpDlg.h"

#include "LcLib.h"

#include "ActnList.h"
#include "AppIntf.h"
#include "AppServ.h"
#include "ComponentModel.h"
#include "DeskItems.h"
#include "DeskShell.h"
#include "FxVTCtrls.h"
#include "Menus.h"
#include "SysClasses.h"
#include "ViewIntf.h"
#include "fxComCtrls.h"
#include "fxDraw.h"
#include "fxEdits.h"
#include "fxStdCtrls.h"
#include "fxMenus.h"
#include "FxLayouts.h"
#include "Forms.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

template <class T>
T* newPart(QObject* owner, const QString& name, QWidget* parent)
{
    auto* part = new T(owner);
    if (parent && part->isWidgetType())
        static_cast<QWidget*>(static_cast<QObject*>(part))->setParent(parent);
    SetComponentName(part, name);
    return part;
}

// Enter and Space on a desk tree act like a click on its focused node.
class TDeskTreeKeys : public QObject {
public:
    TDeskTreeKeys(TfxVirtualTree* tree, std::function<void(TfxDeskItem*)> onItem)
        : QObject(tree), tree_(tree), onItem_(std::move(onItem))
    {
        tree->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return false;
        if (TfxDeskItem* item = DeskNodeItem(tree_, tree_->FocusedNode())) {
            SafeHandle([&] { onItem_(item); });
            return true;
        }
        return false;
    }

private:
    TfxVirtualTree* tree_;
    std::function<void(TfxDeskItem*)> onItem_;
};

// Where the last mouse button event on a tree's rows happened: the click and double-click handlers look at the node
// there, which need not be where the cursor is by the time they run.
class TTreeMouse : public QObject {
public:
    explicit TTreeMouse(TfxVirtualTree* tree) : QObject(tree) { tree->viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            Pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            Valid = true;
            break;
        case QEvent::Leave:
            Valid = false;
            break;
        default:
            break;
        }
        return false;
    }
    QPoint Pos;
    bool Valid = false;
};

TVirtualNode* nodeUnderMouse(TfxVirtualTree* tree)
{
    TTreeMouse* mouse = nullptr;
    for (QObject* child : tree->children())
        if ((mouse = dynamic_cast<TTreeMouse*>(child)))
            break;
    if (!mouse)
        mouse = new TTreeMouse(tree);
    if (!mouse->Valid)
        return nullptr;
    return tree->GetNodeAt(mouse->Pos.x(), mouse->Pos.y());
}

}  // namespace

TfxDeskShell* DeskShell()
{
    return dynamic_cast<TfxDeskShell*>(MainForm());
}

void InitDeskTree(TfxVirtualTree* tree)
{
    tree->SetNodeDataSize(int(sizeof(TDeskNodeData)));
    if (tree->DefaultNodeHeight() < 24)
        tree->SetDefaultNodeHeight(24);
    tree->OnGetText = [tree](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        TfxDeskItem* item = DeskNodeItem(tree, node);
        if (!item)
            return;
        text = item->Caption();
        if (item->IsPanelRef())
            text += QStringLiteral(" >>");
    };
    tree->OnGetImageIndex = [tree](TBaseVirtualTree*, PVirtualNode node, TVTImageKind kind, int, bool&, int& index) {
        if (kind != ikNormal && kind != ikSelected)
            return;
        if (auto* data = static_cast<TDeskNodeData*>(tree->GetNodeData(node)))
            index = data->ImageIndex;
    };
    tree->OnPaintText = [tree](TBaseVirtualTree*, TCanvas* canvas, PVirtualNode node, int, TVSTTextType) {
        TfxDeskItem* item = DeskNodeItem(tree, node);
        if (item && (item->IsRoot() || item->IsSection()))
            canvas->Font.setBold(true);
    };
}

// ---------------------------------------------------------------------------------------------------------------------
TfmDeskJumpDlg::TfmDeskJumpDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmDeskJumpDlg"));
    SetCaption(_("Навигатор"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Title()->SetCaption(_("Переход к разделу"));
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height();
    SetClientWidth(551);
    SetClientHeight(445);
    layMain = nullptr;
    trvData = newPart<TfxVirtualTree>(this, QStringLiteral("trvData"), this);
    trvData->setGeometry(8, top + 8, 551 - 16, 445 - top - 8 - 44);
    panBottom = newPart<TfxPanel>(this, QStringLiteral("panBottom"), this);
    panBottom->BevelOuter = bvNone;
    panBottom->setGeometry(0, 445 - 40, 551, 40);
    btnOk = newPart<TButton>(this, QStringLiteral("btnOk"), panBottom);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnOk->setGeometry(551 - 8 - 166, 8, 80, 25);
    btnCancel = newPart<TButton>(this, QStringLiteral("btnCancel"), panBottom);
    btnCancel->setText(_("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    btnCancel->setGeometry(551 - 8 - 80, 8, 80, 25);
    Images = newPart<TCustomImageList>(this, QStringLiteral("Images"), nullptr);
    Images->SetWidth(16);
    Images->SetHeight(16);
    trvData->SetImages(Images);
    InitDeskTree(trvData);
    nodeUnderMouse(trvData);
    trvData->OnDblClick = [this](QObject*) {
        PVirtualNode node = nodeUnderMouse(trvData);
        TfxDeskItem* item = DeskNodeItem(trvData, node);
        if (node && node == trvData->FocusedNode() && item && item->HasView())
            SetModalResult(mrOk);
    };
    InitForm();
    if (FGetPersistIntf) {
        IPtr<IPersistStg> stg;
        GetPersistStgIntf(0, QStringLiteral("TfmDeskJumpDlg"), stg);
        if (stg)
            GetPersistObjs(stg.get(), {this});
    }
}

TfmDeskJumpDlg::~TfmDeskJumpDlg()
{
    try {
        if (FGetPersistIntf) {
            IPtr<IPersistStg> stg;
            GetPersistStgIntf(0, QStringLiteral("TfmDeskJumpDlg"), stg);
            if (stg)
                PutPersistObjs(stg.get(), {this});
        }
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TfmDeskJumpDlg::Setup(TfxDeskItems* items)
{
    if (TfxDeskShell* shell = DeskShell())
        if (TfxVirtualTree* deskTree = shell->JumpTree()) {
            trvData->SetDefaultNodeHeight(qMax(deskTree->DefaultNodeHeight(), trvData->DefaultNodeHeight()));
            trvData->setStyleSheet(deskTree->styleSheet());
        }
    Images->Clear();
    TfxDeskItem* current = items->Current();
    if (!current)
        return;
    TfxDeskItem* root = current->Root();
    FillDeskTree(trvData, root, root->StartItem(), true, false);
}

TfxDeskItem* TfmDeskJumpDlg::FocusedItem() const
{
    return DeskNodeItem(trvData, trvData->FocusedNode());
}

bool TfmDeskJumpDlg::Choose(TfxDeskItems* items, TfxDeskItem*& item)
{
    std::unique_ptr<TfmDeskJumpDlg> dlg(new TfmDeskJumpDlg(nullptr));
    dlg->Setup(items);
    if (dlg->ShowModal() != mrOk)
        return false;
    item = dlg->FocusedItem();
    return item != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------------
QList<TJumpSearchEntry> SearchDeskItems(TfxDeskItems* items, const QString& text)
{
    QList<TJumpSearchEntry> out;
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return out;
    const bool prefix = needle.size() < 4;
    auto matches = [&](TfxDeskItem* item) {
        const QString caption = item->Caption();
        return prefix ? caption.startsWith(needle, Qt::CaseInsensitive) : caption.contains(needle, Qt::CaseInsensitive);
    };
    auto entryText = [](TfxDeskItem* item) {
        if (item->IsRoot())
            return u'<' + item->Caption() + u'>';
        if (item->IsSection())
            return QStringLiteral("    [") + item->Caption() + u']';
        return QStringLiteral("    ") + item->Caption();
    };
    auto searchPanel = [&](TfxDeskItem* panel) {
        bool headed = false;
        std::function<void(TfxDeskItem*)> walk = [&](TfxDeskItem* item) {
            for (TfxDeskItem* c = item->NextChild(); c; c = item->NextChild(c)) {
                if (!c->IsSystem() && matches(c)) {
                    if (!headed) {
                        out.append({entryText(panel), panel});
                        headed = true;
                    }
                    if (!c->IsPanelRef())
                        out.append({entryText(c), c});
                }
                walk(c);
            }
        };
        walk(panel);
    };
    TfxDeskItem* root = items->Current() ? items->Current()->Root() : nullptr;
    if (root)
        searchPanel(root);
    for (TfxDeskItem* panel : items->Panels())
        if (panel != root)
            searchPanel(panel);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------------
TfrJump::TfrJump(QObject* AOwner) : TFrame(AOwner)
{
    SetComponentName(this, QStringLiteral("frJump"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbrJump = newPart<TToolBar>(this, QStringLiteral("tbrJump"), this);
    edtJump = newPart<TfxEdit>(this, QStringLiteral("edtJump"), nullptr);
    edtJump->setFixedSize(260, 22);
    tbrJump->setFixedHeight(30);
    tbrJump->addWidget(edtJump);
    layout->addWidget(tbrJump);
    layMain = newPart<TfxLayoutGrid>(this, QStringLiteral("layMain"), this);
    layout->addWidget(layMain, 1);
    auto* inner = new QVBoxLayout(layMain);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    labWelcome = newPart<TfxPanel>(this, QStringLiteral("labWelcome"), layMain);
    labWelcome->BevelOuter = bvNone;
    labWelcome->SetBorderEdges(TfxBorderEdges{xbeBottom});
    labWelcome->SetBorderColor(DrawTheme()->FaceDkColor());
    labWelcome->Alignment = taLeftJustify;
    QFont bold = labWelcome->font();
    bold.setBold(true);
    labWelcome->setFont(bold);
    labWelcome->setFixedHeight(28);
    welcomeFormat_ = _(" Здравствуйте, %s");
    labWelcome->SetCaption(welcomeFormat_);
    inner->addWidget(labWelcome);
    bevWelcome = new QWidget(layMain);
    bevWelcome->setObjectName(QStringLiteral("bevWelcome"));
    bevWelcome->setFixedHeight(6);
    inner->addWidget(bevWelcome);
    trvData = newPart<TfxVirtualTree>(this, QStringLiteral("trvData"), layMain);
    inner->addWidget(trvData, 1);
    Images = newPart<TCustomImageList>(this, QStringLiteral("Images"), nullptr);
    Images->SetWidth(16);
    Images->SetHeight(16);
    trvData->SetImages(Images);
    InitDeskTree(trvData);

    ActionList = newPart<TActionList>(this, QStringLiteral("ActionList"), nullptr);
    actJump = newPart<TAction>(this, QStringLiteral("actJump"), nullptr);
    actJump->SetActionList(ActionList);
    actJump->setText(_("Открыть"));
    actJump->OnExecute = [this](QObject*) { JumpExecute(); };
    actJump->OnUpdate = [this](QObject*) {
        actJump->setEnabled(nodeUnderMouse(trvData) || trvData->FocusedNode());
    };
    mnuData = newPart<TPopupMenu>(this, QStringLiteral("mnuData"), nullptr);
    trvData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvData, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = trvData->mapToGlobal(at);
        mnuData->Popup(global.x(), global.y());
    });
    QList<TContainedAction*> actions{actJump};
    if (TfxDeskShell* shell = DeskShell()) {
        actions << nullptr;
        for (const char* name : {"actJumpRoot", "actJumpHome"})
            if (TAction* a = shell->DeskAction(name))
                actions << a;
        actions << nullptr;
        if (TAction* a = shell->DeskAction("actPanEditor"))
            actions << a;
    }
    for (TContainedAction* a : actions) {
        auto* entry = new TMenuItem(mnuData);
        if (a)
            entry->SetAction(a);
        else
            entry->SetCaption(QStringLiteral("-"));
        mnuData->Items()->Add(entry);
    }

    nodeUnderMouse(trvData);
    auto clicked = [this](TfxDeskItem* item) {
        if (TfxDeskShell* shell = DeskShell())
            shell->ItemClicked(item);
    };
    trvData->OnClick = [this, clicked](QObject*) {
        if (TfxDeskItem* item = DeskNodeItem(trvData, nodeUnderMouse(trvData)))
            clicked(item);
    };
    new TDeskTreeKeys(trvData, clicked);

    edtJump->OnLookupListGetData = [this](QObject*, const QString& filter, IPtr<IfxEditLookupListData>& data) {
        TfxDeskShell* shell = DeskShell();
        if (!shell)
            return;
        auto* strings = new TStringList;
        for (const auto& [text, item] : SearchDeskItems(shell->DeskItems(), filter))
            strings->AddObject(text, item);
        data = make_intf<TfxStringsLookupData, IfxEditLookupListData>(strings);
    };
    edtJump->OnLookupListSelectItem = [](QObject*, IfxEditLookupListData* data, int index) {
        IPtr<IfxStringsLookupData> strings;
        if (!Supports(data, strings))
            return;
        auto* item = dynamic_cast<TfxDeskItem*>(strings->GetObject(index));
        if (TfxDeskShell* shell = DeskShell(); shell && item)
            shell->ItemClicked(item);
    };
}

TfrJump::~TfrJump() = default;

HRESULT TfrJump::QueryInterface(const GUID& iid, void** obj)
{
    if (iid == IUnknown::IID || iid == IfxViewNotify::IID) {
        *obj = static_cast<IfxViewNotify*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TfrJump::Notify(int kind, IfxViewInstance*, IDump*)
{
    TfxDeskShell* shell = DeskShell();
    switch (kind) {
    case vnLoad:
        labWelcome->SetCaption(Format(welcomeFormat_, {Env()->GetStr(QStringLiteral("APP$UID"), QString())}));
        break;
    case vnOpen: {
        if (AppStyle && !AppStyle->FontName.isEmpty()) {
            QFont f = trvData->font();
            f.setFamily(AppStyle->FontName);
            trvData->setFont(f);
        }
        const int size = qBound(16, trvData->DefaultNodeHeight() / 8 * 8, 48);
        if (Images->Height() != size) {
            Images->Clear();
            Images->SetHeight(size);
            Images->SetWidth(size);
        }
        if (Images->Count() == 0)
            section_ = nullptr;
        Fill();
        if (!shell)
            break;
        TfxDeskItems* items = shell->DeskItems();
        TfxDeskItem* home = items->Home();
        home_ = shell->ShownRoot() && home->RootCode().compare(shell->ShownRoot()->Code(), Qt::CaseInsensitive) == 0;
        if (TAction* a = shell->DeskAction("actJumpHome"))
            if (TMenuItem* entry = TfxMenuPr::FindItemByAct(mnuData->Items(), a))
                entry->SetEnabled(!(home_ && home == items->Current()));
        labWelcome->setVisible(home_);
        bevWelcome->setVisible(home_);
        if (home_ && shell->StartupItem()) {
            const QString last = shell->StartupItem()->RootCode();
            for (PVirtualNode node = trvData->GetFirst(); node; node = trvData->GetNext(node))
                if (TfxDeskItem* item = DeskNodeItem(trvData, node);
                    item && item->Attr(QStringLiteral("panel")).compare(last, Qt::CaseInsensitive) == 0) {
                    trvData->SelectNode(node, true, true);
                    break;
                }
        }
        break;
    }
    case vnShow:
        if (!home_ && trvData->FocusedNode())
            trvData->SetSelected(trvData->FocusedNode(), true);
        break;
    default:
        break;
    }
}

void TfrJump::Fill()
{
    TfxDeskShell* shell = DeskShell();
    if (!shell)
        return;
    TfxDeskItem* section = shell->DeskItems()->Current();
    while (section && section->IsAction())
        section = section->Parent();
    if (!section)
        return;
    if (section == section_) {
        if (PVirtualNode node = FindDeskNode(trvData, section->StartItem()))
            trvData->SelectNode(node, true, true);
        return;
    }
    section_ = section;
    FillDeskTree(trvData, section, section->StartItem(), !shell->TreeMode(), false);
}

void TfrJump::JumpExecute()
{
    PVirtualNode node = nodeUnderMouse(trvData);
    if (!node)
        node = trvData->FocusedNode();
    TfxDeskItem* item = DeskNodeItem(trvData, node);
    if (TfxDeskShell* shell = DeskShell(); shell && item)
        shell->ItemClicked(item);
}
