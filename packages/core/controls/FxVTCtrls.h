#pragma once
// The framework's tree: the virtual string tree with borders and node heights that follow the draw themes and the
// font, selection, deletion and check helpers, a check multi-select mode that mirrors keyboard and Ctrl-click
// selection into check boxes, category paths, and a paint-node event.
#include "VirtualTree.h"
#include "fxDraw.h"

// Node data of category nodes.
struct TNodeCaption {
    QString Caption;
};

FX_EVENT(TfxVTPaintNodeEvent, TBaseVirtualTree*, TCanvas*, PVirtualNode, TVTPaintInfo&, bool&)
// Called per node by EnumNodes: (tree, node, node data, the caller's data) -> go on.
using TfxVTEnumProc = std::function<bool(TBaseVirtualTree*, PVirtualNode, void*, void*)>;

class PKG_CORE_EXPORT TfxVTColumns : public TVirtualTreeColumns {
public:
    using TVirtualTreeColumns::TVirtualTreeColumns;
};

class PKG_CORE_EXPORT TfxVTHeader : public TVTHeader {
    Q_OBJECT
public:
    explicit TfxVTHeader(TBaseVirtualTree* owner);
    // Height = text height + 5.
    void FontChanged() override;
    void ParentFontChanged() override;

protected:
    TVirtualTreeColumns* CreateColumns() override { return new TfxVTColumns(this); }
};

class PKG_CORE_EXPORT TfxVirtualTreeOptions : public TStringTreeOptions {
    Q_OBJECT
public:
    explicit TfxVirtualTreeOptions(TBaseVirtualTree* owner);
};

// EnumNodes flags.
enum : int { enChecked = 1, enSkipMixedParents = 2, enSkipCheckedParents = 4, enNoDescendChecked = 8 };

class PKG_CORE_EXPORT TfxVirtualTree : public TCustomVirtualStringTree {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool CheckMultiSelect READ CheckMultiSelect WRITE SetCheckMultiSelect)
    Q_PROPERTY(TfxVTPaintNodeEvent OnPaintNode MEMBER OnPaintNode)
public:
    explicit TfxVirtualTree(QObject* AOwner = nullptr);
    void Loaded() override;

    void DisableControls();
    void EnableControls();
    // The index-th child of the node (nullptr: top level).
    PVirtualNode GetItem(PVirtualNode node, int index);
    static bool GetChecked(PVirtualNode node) { return IsChecked(node) || IsMixed(node); }
    void SelectNode(PVirtualNode node, bool focus, bool scroll);
    void DeleteNode(PVirtualNode node);
    bool CanFocus() const override;
    bool CheckSupport() const { return TreeOptions()->MiscOptions().Contains(toCheckSupport); }
    PVirtualNode EnumNodes(PVirtualNode node, const TfxVTEnumProc& callback, int flags, void* data = nullptr);
    void CheckAll(PVirtualNode node);
    void UncheckAll(PVirtualNode node);
    bool HasChecks(PVirtualNode node);
    // The node of a "\"-separated category path, made where missing; nullptr for an empty path.
    PVirtualNode GetCatNode(const QString& path);
    // The caption of a category node (empty for other nodes).
    QString NodeCaption(PVirtualNode node) const;
    bool get_RtCheckMultiSelect() const;
    void set_RtCheckMultiSelect(bool value);
    void CheckMultiHasChecks();
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle value);
    bool CheckMultiSelect() const { return checkMultiSelect_; }
    void SetCheckMultiSelect(bool value) { checkMultiSelect_ = value; }
    TfxVirtualTreeOptions* GetOptions() const { return static_cast<TfxVirtualTreeOptions*>(options_); }
    void SetOptions(const TfxVirtualTreeOptions* value) { options_->Assign(value); }
    void AdjustNodeHeight();
    // What the border style gave (for painting and tests): bevel kind 0 none, 1 flat, 2 tile; platform border
    // 0 none, 1 single.
    int BevelKind() const { return bevelKind_; }
    int PlatformBorder() const { return platformBorder_; }
    int ScrollBarStyle() const { return scrollBarStyle_; }

    bool SelectHotNodeOnClick = true;
    TfxVTPaintNodeEvent OnPaintNode;

protected:
    TVTHeader* GetHeaderClass() override { return new TfxVTHeader(this); }
    TCustomVirtualTreeOptions* GetOptionsClass() override { return new TfxVirtualTreeOptions(this); }
    void AddToSelection(PVirtualNode node) override;
    void AdviseChangeEvent(bool structureChange, PVirtualNode node, TChangeReason reason) override;
    void DoChecked(PVirtualNode node) override;
    int DoCompare(PVirtualNode node1, PVirtualNode node2, int column) override;
    void DoFreeNode(PVirtualNode node) override;
    int DoIncrementalSearch(PVirtualNode node, const QString& text) override;
    void DoPaintNode(TVTPaintInfo& info) override;
    void DoUpdating(TVTUpdateState state) override;
    void DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text) override;
    void InternalClearSelection() override;
    void PaintCheckImage(TCanvas* canvas, const TVTPaintInfo& info) override;
    void DetermineLineTypes(PVirtualNode node, QList<TVTLineType>& lines) override;
    void RemoveFromSelection(PVirtualNode node) override;
    void SelectNodes(PVirtualNode start, PVirtualNode end, bool addOnly) override;
    void Click() override;
    void FontChanged() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void applyBorderStyle();
    PVirtualNode enumFrom(PVirtualNode node, const TfxVTEnumProc& callback, int flags, void* data);
    TfxBorderStyle borderStyle_ = xbsDefault;
    int disableCount_ = 0;
    int bevelKind_ = 0;
    int platformBorder_ = 0;
    int scrollBarStyle_ = 0;
    bool checkMultiSelect_ = false;
    bool hasChecks_ = false;   // some node is checked
    bool mirroring_ = false;   // selection changes go into checks
};
