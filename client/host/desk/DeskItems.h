#pragma once
// The desk item catalogue: panels from the panel files "*.pan.xml", ordered by "desk.toc.xml", filtered by
// visibility and key items, and the start section completed by one section per panel category. Items are wrapped on
// demand, one wrapper per XML item; the icon loader, the menu filler and the tree filler are shared by the desk, its
// navigation bar and the jump dialog.
#include "SysIntf.h"
#include "XIntf.h"
#include "client_host_global.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <functional>

class TfxDeskItems;
class TCustomImageList;
class TMenuItem;
class TBaseVirtualTree;
struct TVirtualNode;

class CLIENT_HOST_EXPORT TfxDeskItem : public TObject {
public:
    TfxDeskItem(TfxDeskItems* items, IXItem* xitem);
    ~TfxDeskItem() override;
    TfxDeskItem(const TfxDeskItem&) = delete;
    TfxDeskItem& operator=(const TfxDeskItem&) = delete;

    TfxDeskItems* Items() const { return items_; }
    IXItem* XItem() const { return xitem_.get(); }
    QString Attr(const QString& name) const;
    QString ChildValue(const QString& name) const;

    QString ItemType() const { return Attr(QStringLiteral("type")); }
    QString Code() const;
    QString ViewName() const { return Attr(QStringLiteral("view")); }
    QString RootCode() const { return Root()->Code(); }
    TfxDeskItem* Parent() const;
    TfxDeskItem* Root() const;
    int Depth() const;
    bool IsRoot() const { return !Parent(); }
    TfxDeskItem* NextChild(TfxDeskItem* after = nullptr) const;
    QList<TfxDeskItem*> Children() const;
    int ChildCount() const;
    bool HasSingleChild() const { return ChildCount() == 1; }
    bool IsType(const QString& name) const { return ItemType().compare(name, Qt::CaseInsensitive) == 0; }
    bool HasView(const QString& name = QString()) const;
    bool IsPanelRef() const { return IsType(QStringLiteral("panel")); }
    bool IsAction() const { return IsType(QStringLiteral("action")); }
    bool IsSection() const { return IsType(QStringLiteral("section")); }
    bool IsSystem() const;
    bool IsStartSection() const;
    bool IsDefault() const;
    bool Contains(const TfxDeskItem* other) const;
    TfxDeskItem* FindByView(const QString& view);
    TfxDeskItem* DefaultChild() const;
    TfxDeskItem* FollowDefaults();
    TfxDeskItem* SelectedChild() const { return selected_; }
    TfxDeskItem* SelectedLeaf() const;
    TfxDeskItem* StartItem();
    TfxDeskItem* StartItemOrSelf() { TfxDeskItem* s = StartItem(); return s ? s : this; }
    void SetSelectedPath();
    bool MatchesParams(IDump* params) const;
    QString Caption();
    // The bag of the icon loader: the attributes of the "icon" child (or the view's), "shell.icon" always.
    IPtr<IDump> IconParams();

private:
    friend class TfxDeskItems;
    TfxDeskItems* items_;
    IPtr<IXItem> xitem_;
    TfxDeskItem* selected_ = nullptr;
    QString caption_;
    bool captionSet_ = false;
};

class CLIENT_HOST_EXPORT TfxDeskItems {
public:
    TfxDeskItems();
    ~TfxDeskItems();
    TfxDeskItems(const TfxDeskItems&) = delete;
    TfxDeskItems& operator=(const TfxDeskItems&) = delete;

    const QList<TfxDeskItem*>& Panels() const { return panels_; }
    TfxDeskItem* Current() const { return current_; }
    void SetCurrent(TfxDeskItem* item);
    TfxDeskItem* Resolve(TfxDeskItem* item);
    TfxDeskItem* FindPanel(const QString& id) const;
    TfxDeskItem* PanelById(const QString& id) const;
    TfxDeskItem* FindByView(const QString& view);
    TfxDeskItem* FindByUrl(const QString& url);
    bool FindByParams(IDump* params, QList<TfxDeskItem*>& list);
    TfxDeskItem* Wrap(IXItem* xitem);
    TfxDeskItem* StartSection() { return Wrap(start_.get()); }
    TfxDeskItem* Home();
    bool DebugCaptions() const { return debug_; }
    int WrapperCount() const { return int(all_.size()); }

private:
    friend class TfxDeskItem;
    void loadPanels();
    void addPanel(IXItem* panel, bool unfiltered);
    bool filterItem(IXItem* item, int& keyState);
    void buildCategories();

    IPtr<IXLib> lib_;
    QList<TfxDeskItem*> all_;
    QHash<IXItem*, TfxDeskItem*> byItem_;
    QList<TfxDeskItem*> panels_;
    TfxDeskItem* current_ = nullptr;
    IPtr<IXItem> start_;
    bool debug_ = false;
};

// Turns a copied item and its subtree into typed desk items (a copy of a panel element becomes a "root").
CLIENT_HOST_EXPORT void NormalizeDeskItem(IXItem* item);
// The icon of the bag at the size: "filename", "name" of "module", else the standard icon that stands for the shell
// icon of "shell.icon". Null when none.
CLIENT_HOST_EXPORT QIcon DeskIcon(IDump* iconParams, int size);
// Appends the item's icon to the list; its index, or -1.
CLIENT_HOST_EXPORT int LoadDeskIcon(TCustomImageList* images, TfxDeskItem* item, int size);

using TDeskMenuClick = std::function<void(TMenuItem* item)>;
// The desk item a menu entry carries (nullptr when none).
CLIENT_HOST_EXPORT TfxDeskItem* DeskItemOf(TMenuItem* menuItem);
CLIENT_HOST_EXPORT void SetDeskItemOf(TMenuItem* menuItem, TfxDeskItem* item);
// One radio entry (group 1) per child, their children below them; the item itself when it has no children.
CLIENT_HOST_EXPORT void FillDeskMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images,
                                     const TDeskMenuClick& onClick);

// Node data of the desk trees.
struct TDeskNodeData {
    int ImageIndex;
    TfxDeskItem* Item;
};
CLIENT_HOST_EXPORT TfxDeskItem* DeskNodeItem(TBaseVirtualTree* tree, TVirtualNode* node);
CLIENT_HOST_EXPORT TVirtualNode* FindDeskNode(TBaseVirtualTree* tree, TfxDeskItem* item);
// Rebuilds the tree from the root's subtree (the root itself only when asked), focusing and selecting the node of
// the focus item.
CLIENT_HOST_EXPORT void FillDeskTree(TBaseVirtualTree* tree, TfxDeskItem* root, TfxDeskItem* focus, bool expand,
                                     bool includeRoot);
