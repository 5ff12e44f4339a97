#pragma once
// A tree of virtual nodes: nodes are made by count and initialised (given their check type, child count and state)
// only when they are first reached, carry a block of node data of the tree's NodeDataSize right after them, and are
// painted row by row from the texts the string tree asks for. Header columns, check boxes (two- and three-state,
// radio), multi-selection, hidden nodes, incremental search and sorting.
#include "Controls.h"
#include "Menus.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <vector>

class TCustomImageList;
class QLineEdit;
class QTimer;

// Node states (bits of TVirtualNode::States).
enum TVirtualNodeState : quint16 {
    vsInitialized = 0x0001,
    vsHasChildren = 0x0002,      // children may be there; their count comes from OnInitChildren
    vsChildrenInit = 0x0004,     // OnInitChildren has been asked
    vsExpanded = 0x0008,
    vsSelected = 0x0010,
    vsVisible = 0x0020,          // not hidden
    vsHeightMeasured = 0x0040,
    vsMultiline = 0x0080,
    vsOnFreeNodeCallRequired = 0x0100,
    vsDeleting = 0x0200,
    vsUser = 0x4000,             // free for descendants
};

FX_ENUM(TCheckState, csUncheckedNormal, csUncheckedPressed, csCheckedNormal, csCheckedPressed, csMixedNormal,
        csMixedPressed)
FX_ENUM(TCheckType, ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton)

// A node: 64 bytes on 64-bit systems, followed by NodeDataSize bytes of node data.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    TVirtualNode* PrevSibling = nullptr;
    TVirtualNode* NextSibling = nullptr;
    TVirtualNode* FirstChild = nullptr;
    TVirtualNode* LastChild = nullptr;
    quint32 Index = 0;
    quint32 ChildCount = 0;
    quint32 TotalHeight = 0;  // of the node and its visible subtree (when expanded)
    quint16 NodeHeight = 0;
    quint16 States = vsVisible;
    quint8 CheckState = csUncheckedNormal;
    quint8 CheckType = ctNone;
    bool Has(quint16 s) const { return (States & s) != 0; }
    void* Data() { return this + 1; }
};
using PVirtualNode = TVirtualNode*;

// What OnInitNode may set on a node.
enum TVirtualNodeInitState : int { ivsDisabled = 1, ivsExpanded = 2, ivsHasChildren = 4, ivsMultiline = 8,
                                   ivsSelected = 16 };
using TVirtualNodeInitStates = int;

FX_ENUM(TVTPaintOption, toHideFocusRect, toHideSelection, toHotTrack, toPopupMode, toShowBackground, toShowButtons,
        toShowDropmark, toShowHorzGridLines, toShowRoot, toShowTreeLines, toShowVertGridLines, toThemeAware,
        toUseBlendedImages, toFullVertGridLines, toAlwaysHideSelection)
FX_SET(TVTPaintOptions, TVTPaintOption)
FX_ENUM(TVTSelectionOption, toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint,
        toMiddleClickSelect, toMultiSelect, toRightClickSelect, toSiblingSelectConstraint, toCenterScrollIntoView)
FX_SET(TVTSelectionOptions, TVTSelectionOption)
FX_ENUM(TVTMiscOption, toAcceptOLEDrop, toCheckSupport, toEditable, toFullRepaintOnResize, toGridExtensions,
        toInitOnSave, toReportMode, toToggleOnDblClick, toWheelPanning, toReadOnly, toVariableNodeHeight,
        toFullRowDrag, toEditOnClick, toEditOnDblClick)
FX_SET(TVTMiscOptions, TVTMiscOption)
FX_ENUM(TVTAutoOption, toAutoDropExpand, toAutoExpand, toAutoScroll, toAutoScrollOnExpand, toAutoSort,
        toAutoSpanColumns, toAutoTristateTracking, toAutoHideButtons, toAutoDeleteMovedNodes, toDisableAutoscrollOnFocus,
        toAutoChangeScale, toAutoFreeOnCollapse, toDisableAutoscrollOnEdit)
FX_SET(TVTAutoOptions, TVTAutoOption)
FX_ENUM(TVTStringOption, toSaveCaptions, toShowStaticText, toAutoAcceptEditChange)
FX_SET(TVTStringOptions, TVTStringOption)
FX_ENUM(TVTIncrementalSearch, isAll, isNone, isInitializedOnly, isVisibleOnly)
FX_ENUM(TVTHintMode, hmDefault, hmHint, hmHintAndDefault, hmTooltip)
FX_ENUM(TSortDirection, sdAscending, sdDescending)
FX_ENUM(TVTHeaderOption, hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoOwnerDraw,
        hoRestrictDrag, hoShowHint, hoShowImages, hoShowSortGlyphs, hoVisible, hoAutoSpring, hoFullRepaintOnResize)
FX_SET(TVTHeaderOptions, TVTHeaderOption)
FX_ENUM(TVTHeaderStyle, hsThickButtons, hsFlatButtons, hsPlates, hsXPStyle)
FX_ENUM(TVTLineType, ltNone, ltBottomRightTop, ltBottomRight, ltTopDown, ltTopDownRight, ltRight, ltTopRight, ltLeft,
        ltLeftBottom)
FX_ENUM(TVTUpdateState, usBegin, usBeginSynch, usSynch, usEnd, usEndSynch, usUpdate)
FX_ENUM(TChangeReason, crIgnore, crAccumulated, crChildAdded, crChildDeleted, crNodeAdded, crNodeCopied, crNodeMoved)
FX_ENUM(TVSTTextType, ttNormal, ttStatic)
FX_ENUM(TVTImageKind, ikNormal, ikSelected, ikState, ikOverlay)
enum : int { NoColumn = -1 };

class TBaseVirtualTree;

// The option sets of a tree.
class UI_EXPORT TCustomVirtualTreeOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(TVTPaintOptions PaintOptions READ PaintOptions WRITE SetPaintOptions)
    Q_PROPERTY(TVTSelectionOptions SelectionOptions READ SelectionOptions WRITE SetSelectionOptions)
    Q_PROPERTY(TVTMiscOptions MiscOptions READ MiscOptions WRITE SetMiscOptions)
    Q_PROPERTY(TVTAutoOptions AutoOptions MEMBER AutoOptions)
public:
    explicit TCustomVirtualTreeOptions(TBaseVirtualTree* owner);
    TVTPaintOptions PaintOptions() const { return paint_; }
    void SetPaintOptions(TVTPaintOptions value);
    TVTSelectionOptions SelectionOptions() const { return selection_; }
    void SetSelectionOptions(TVTSelectionOptions value);
    TVTMiscOptions MiscOptions() const { return misc_; }
    void SetMiscOptions(TVTMiscOptions value);
    TVTAutoOptions AutoOptions{toAutoDropExpand, toAutoTristateTracking, toAutoScrollOnExpand,
                               toAutoDeleteMovedNodes, toAutoChangeScale};
    virtual void Assign(const TCustomVirtualTreeOptions* source);

protected:
    TBaseVirtualTree* owner_;
    TVTPaintOptions paint_{toShowButtons, toShowDropmark, toShowTreeLines, toShowRoot, toThemeAware,
                           toUseBlendedImages};
    TVTSelectionOptions selection_;
    TVTMiscOptions misc_{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick, toWheelPanning,
                         toEditOnClick};
};

class UI_EXPORT TStringTreeOptions : public TCustomVirtualTreeOptions {
    Q_OBJECT
    Q_PROPERTY(TVTStringOptions StringOptions MEMBER StringOptions)
public:
    using TCustomVirtualTreeOptions::TCustomVirtualTreeOptions;
    TVTStringOptions StringOptions{toSaveCaptions, toAutoAcceptEditChange};
    void Assign(const TCustomVirtualTreeOptions* source) override;
};

class UI_EXPORT TVirtualTreeColumn {
public:
    QString Text;
    int Width = 50;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Visible = true;
    int Left = 0;  // set when the header lays out its columns
};

class UI_EXPORT TVirtualTreeColumns {
public:
    explicit TVirtualTreeColumns(class TVTHeader* header) : header_(header) {}
    virtual ~TVirtualTreeColumns();
    int Count() const { return int(columns_.size()); }
    TVirtualTreeColumn* Items(int index) const { return columns_.at(index); }
    TVirtualTreeColumn* Add();
    void Clear();
    // The visible column under the x co-ordinate of the tree's content, NoColumn when none.
    int ColumnFromPosition(int x) const;
    int TotalWidth() const;
    void Layout();

private:
    TVTHeader* header_;
    std::vector<TVirtualTreeColumn*> columns_;
};

// The header above a tree's columns.
class UI_EXPORT TVTHeader : public QObject {
    Q_OBJECT
    Q_PROPERTY(int AutoSizeIndex MEMBER AutoSizeIndex)
    Q_PROPERTY(int MainColumn READ MainColumn WRITE SetMainColumn)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(int DefaultHeight MEMBER DefaultHeight)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(TVTHeaderOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(int Style MEMBER Style)
    Q_PROPERTY(int SortColumn MEMBER SortColumn)
    Q_PROPERTY(TSortDirection SortDirection MEMBER SortDirection)
public:
    explicit TVTHeader(TBaseVirtualTree* owner);
    ~TVTHeader() override;
    TBaseVirtualTree* Treeview() const { return owner_; }
    TVirtualTreeColumns* Columns() const { return columns_; }
    // The main column, or NoColumn while there are no columns.
    int MainColumn() const;
    void SetMainColumn(int value) { mainColumn_ = value; }
    QFont Font() const { return font_; }
    void SetFont(const QFont& value);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    int Height() const { return height_; }
    void SetHeight(int value);
    TVTHeaderOptions Options() const { return options_; }
    void SetOptions(TVTHeaderOptions value);
    // The header's own font changed; descendants may re-compute the height.
    virtual void FontChanged() {}
    // The tree's font changed: with ParentFont the header takes it.
    virtual void ParentFontChanged();

    int AutoSizeIndex = 0;
    int DefaultHeight = 17;
    int Style = 0;
    int SortColumn = NoColumn;
    TSortDirection SortDirection = sdAscending;

protected:
    virtual TVirtualTreeColumns* CreateColumns() { return new TVirtualTreeColumns(this); }
    friend class TBaseVirtualTree;
    void init() { columns_ = CreateColumns(); }
    TBaseVirtualTree* owner_;
    TVirtualTreeColumns* columns_ = nullptr;
    QFont font_;
    TVTHeaderOptions options_{hoColumnResize, hoDrag, hoShowSortGlyphs};
    int mainColumn_ = 0;
    int height_ = 17;
    bool parentFont_ = false;
};

// Where a node's parts go while it is painted.
struct TVTPaintInfo {
    TCanvas* Canvas = nullptr;
    PVirtualNode Node = nullptr;
    int Column = NoColumn;
    TRect CellRect;     // the node's cell in the column
    TRect ContentRect;  // the text area
    QPoint CheckPos{-1, -1};
    QPoint ImagePos{-1, -1};
    int ImageIndex = -1;
    bool Selected = false;
    bool Focused = false;
};

FX_EVENT(TVTInitNodeEvent, TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&)
FX_EVENT(TVTInitChildrenEvent, TBaseVirtualTree*, PVirtualNode, quint32&)
FX_EVENT(TVTFreeNodeEvent, TBaseVirtualTree*, PVirtualNode)
FX_EVENT(TVTChangeEvent, TBaseVirtualTree*, PVirtualNode)
FX_EVENT(TVTCheckChangingEvent, TBaseVirtualTree*, PVirtualNode, TCheckState&, bool&)
FX_EVENT(TVTFocusChangeEvent, TBaseVirtualTree*, PVirtualNode, int)
FX_EVENT(TVTCompareEvent, TBaseVirtualTree*, PVirtualNode, PVirtualNode, int, int&)
FX_EVENT(TVTIncrementalSearchEvent, TBaseVirtualTree*, PVirtualNode, const QString&, int&)
FX_EVENT(TVTGetImageEvent, TBaseVirtualTree*, PVirtualNode, TVTImageKind, int, bool&, int&)
FX_EVENT(TVTHeaderClickEvent, TVTHeader*, int, TMouseButton, TShiftState, int, int)
FX_EVENT(TVTStructureChangeEvent, TBaseVirtualTree*, PVirtualNode, TChangeReason)
FX_EVENT(TVSTGetTextEvent, TBaseVirtualTree*, PVirtualNode, int, TVSTTextType, QString&)
FX_EVENT(TVSTNewTextEvent, TBaseVirtualTree*, PVirtualNode, int, const QString&)
FX_EVENT(TVTEditingEvent, TBaseVirtualTree*, PVirtualNode, int, bool&)
FX_EVENT(TVTPaintTextEvent, TBaseVirtualTree*, TCanvas*, PVirtualNode, int, TVSTTextType)

class UI_EXPORT TBaseVirtualTree : public QAbstractScrollArea, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(quint32 RootNodeCount READ RootNodeCount WRITE SetRootNodeCount)
    Q_PROPERTY(int NodeDataSize READ NodeDataSize WRITE SetNodeDataSize)
    Q_PROPERTY(int DefaultNodeHeight READ DefaultNodeHeight WRITE SetDefaultNodeHeight)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(int Margin MEMBER Margin)
    Q_PROPERTY(int TextMargin MEMBER TextMargin)
    Q_PROPERTY(TVTIncrementalSearch IncrementalSearch MEMBER IncrementalSearch)
    Q_PROPERTY(int IncrementalSearchTimeout MEMBER IncrementalSearchTimeout)
    Q_PROPERTY(TVTHintMode HintMode MEMBER HintMode)
    Q_PROPERTY(int EditDelay MEMBER EditDelay)
    Q_PROPERTY(int ChangeDelay MEMBER ChangeDelay)
    Q_PROPERTY(int CheckImageKind MEMBER CheckImageKind)
    Q_PROPERTY(bool WantTabs MEMBER WantTabs)
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(TVTInitNodeEvent OnInitNode MEMBER OnInitNode)
    Q_PROPERTY(TVTInitChildrenEvent OnInitChildren MEMBER OnInitChildren)
    Q_PROPERTY(TVTFreeNodeEvent OnFreeNode MEMBER OnFreeNode)
    Q_PROPERTY(TVTChangeEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TVTChangeEvent OnChecked MEMBER OnChecked)
    Q_PROPERTY(TVTCheckChangingEvent OnChecking MEMBER OnChecking)
    Q_PROPERTY(TVTChangeEvent OnExpanded MEMBER OnExpanded)
    Q_PROPERTY(TVTChangeEvent OnCollapsed MEMBER OnCollapsed)
    Q_PROPERTY(TVTFocusChangeEvent OnFocusChanged MEMBER OnFocusChanged)
    Q_PROPERTY(TVTCompareEvent OnCompareNodes MEMBER OnCompareNodes)
    Q_PROPERTY(TVTIncrementalSearchEvent OnIncrementalSearch MEMBER OnIncrementalSearch)
    Q_PROPERTY(TVTGetImageEvent OnGetImageIndex MEMBER OnGetImageIndex)
    Q_PROPERTY(TVTHeaderClickEvent OnHeaderClick MEMBER OnHeaderClick)
    Q_PROPERTY(TVTStructureChangeEvent OnStructureChange MEMBER OnStructureChange)
    Q_PROPERTY(TVTEditingEvent OnEditing MEMBER OnEditing)
public:
    explicit TBaseVirtualTree(QObject* AOwner = nullptr);
    ~TBaseVirtualTree() override;

    // ---- structure
    PVirtualNode RootNode() const { return root_; }
    quint32 RootNodeCount() const { return root_->ChildCount; }
    void SetRootNodeCount(quint32 value) { SetChildCount(nullptr, value); }
    quint32 ChildCount(PVirtualNode node) const { return (node ? node : root_)->ChildCount; }
    // Adds or deletes children at the end; new children are uninitialised.
    void SetChildCount(PVirtualNode node, quint32 value);
    PVirtualNode AddChild(PVirtualNode parent);
    void DeleteNode(PVirtualNode node);
    void DeleteChildren(PVirtualNode node);
    void Clear();
    int NodeDataSize() const { return nodeDataSize_; }
    // Takes effect for nodes made afterwards; a tree with nodes is cleared first.
    void SetNodeDataSize(int value);
    // The node's data (initialising the node); nullptr without node data.
    void* GetNodeData(PVirtualNode node);
    int GetNodeLevel(PVirtualNode node) const;
    void InitNode(PVirtualNode node);
    void ReinitNode(PVirtualNode node, bool recursive);
    int TotalCount() const;

    // ---- walking (the non-const walkers initialise the nodes they hand out)
    PVirtualNode GetFirst();
    PVirtualNode GetLast(PVirtualNode node = nullptr);
    PVirtualNode GetNext(PVirtualNode node);
    PVirtualNode GetPrevious(PVirtualNode node);
    PVirtualNode GetFirstChild(PVirtualNode node);
    PVirtualNode GetLastChild(PVirtualNode node);
    PVirtualNode GetNextSibling(PVirtualNode node);
    PVirtualNode GetPreviousSibling(PVirtualNode node);
    PVirtualNode GetFirstVisible();
    PVirtualNode GetLastVisible();
    PVirtualNode GetNextVisible(PVirtualNode node);
    PVirtualNode GetPreviousVisible(PVirtualNode node);
    PVirtualNode GetNextVisibleSibling(PVirtualNode node);
    PVirtualNode GetPreviousVisibleSibling(PVirtualNode node);
    PVirtualNode GetFirstSelected() const { return selection_.isEmpty() ? nullptr : selection_.first(); }
    QList<PVirtualNode> GetSortedSelection() const;
    PVirtualNode GetNodeAt(int x, int y);
    // The node's row in viewport co-ordinates (empty when it is not visible).
    TRect GetDisplayRect(PVirtualNode node, int column = NoColumn);

    // ---- node states
    bool Expanded(PVirtualNode node) const { return node && node->Has(vsExpanded); }
    void SetExpanded(PVirtualNode node, bool value);
    void ToggleNode(PVirtualNode node) { SetExpanded(node, !Expanded(node)); }
    void FullExpand(PVirtualNode node = nullptr);
    void FullCollapse(PVirtualNode node = nullptr);
    bool HasChildren(PVirtualNode node) const { return node && node->Has(vsHasChildren); }
    void SetHasChildren(PVirtualNode node, bool value);
    // Not hidden.
    bool IsVisible(PVirtualNode node) const { return node && node->Has(vsVisible); }
    void SetIsVisible(PVirtualNode node, bool value);
    // Every ancestor expanded and no ancestor (nor the node) hidden.
    bool FullyVisible(PVirtualNode node) const;
    void SetFullyVisible(PVirtualNode node, bool value);
    bool MultiLine(PVirtualNode node) const { return node && node->Has(vsMultiline); }
    void SetMultiLine(PVirtualNode node, bool value);
    int NodeHeight(PVirtualNode node) const { return node ? node->NodeHeight : 0; }
    void SetNodeHeight(PVirtualNode node, int value);
    int DefaultNodeHeight() const { return defaultNodeHeight_; }
    void SetDefaultNodeHeight(int value);
    // Every node made so far takes the default height and loses its measured mark (no node is initialised).
    void ResetNodeHeights();
    TCheckState CheckState(PVirtualNode node) const { return node ? TCheckState(node->CheckState) : csUncheckedNormal; }
    void SetCheckState(PVirtualNode node, TCheckState value);
    TCheckType CheckType(PVirtualNode node) const { return node ? TCheckType(node->CheckType) : ctNone; }
    void SetCheckType(PVirtualNode node, TCheckType value);
    static bool IsChecked(PVirtualNode node) { return node && (node->CheckState == csCheckedNormal ||
                                                               node->CheckState == csCheckedPressed); }
    static bool IsMixed(PVirtualNode node) { return node && (node->CheckState == csMixedNormal ||
                                                             node->CheckState == csMixedPressed); }

    // ---- selection and focus
    bool Selected(PVirtualNode node) const { return node && node->Has(vsSelected); }
    void SetSelected(PVirtualNode node, bool value);
    int SelectedCount() const { return int(selection_.size()); }
    void ClearSelection();
    void SelectAll(bool visibleOnly);
    PVirtualNode FocusedNode() const { return focusedNode_; }
    void SetFocusedNode(PVirtualNode node);
    int FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(int value);
    PVirtualNode HotNode() const { return hotNode_; }
    bool ScrollIntoView(PVirtualNode node, bool center, bool horizontally = false);
    int OffsetY() const;

    // ---- updates, sorting, editing
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    void Sort(PVirtualNode node, int column, TSortDirection direction, bool doInit = true);
    void SortTree(int column, TSortDirection direction, bool doInit = true);
    bool EditNode(PVirtualNode node, int column);
    bool IsEditing() const { return editor_ != nullptr; }
    void EndEditNode();
    void CancelEditNode();
    QString SearchBuffer() const { return searchBuffer_; }

    TVTHeader* Header() const { return header_; }
    TCustomVirtualTreeOptions* TreeOptionsBase() const { return options_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    int Indent() const { return indent_; }
    void SetIndent(int value);
    void InvalidateNode(PVirtualNode node);
    void Invalidate() { viewport()->update(); }
    // The options changed (options objects call it).
    virtual void OptionsChanged();

    int Margin = 4;
    int TextMargin = 4;
    TVTIncrementalSearch IncrementalSearch = isNone;
    int IncrementalSearchTimeout = 1000;
    TVTHintMode HintMode = hmDefault;
    int EditDelay = 1000;
    int ChangeDelay = 0;
    int CheckImageKind = 0;
    bool WantTabs = false;

    TNotifyEvent OnClick, OnDblClick;
    TVTInitNodeEvent OnInitNode;
    TVTInitChildrenEvent OnInitChildren;
    TVTFreeNodeEvent OnFreeNode;
    TVTChangeEvent OnChange, OnChecked, OnExpanded, OnCollapsed;
    TVTCheckChangingEvent OnChecking;
    TVTFocusChangeEvent OnFocusChanged;
    TVTCompareEvent OnCompareNodes;
    TVTIncrementalSearchEvent OnIncrementalSearch;
    TVTGetImageEvent OnGetImageIndex;
    TVTHeaderClickEvent OnHeaderClick;
    TVTStructureChangeEvent OnStructureChange;
    TVTEditingEvent OnEditing;

protected:
    // Makes (again) the header and the options of the classes GetHeaderClass/GetOptionsClass give; the constructor
    // of a descendant that overrides them calls it.
    void CreateParts();
    virtual TVTHeader* GetHeaderClass() { return new TVTHeader(this); }
    virtual TCustomVirtualTreeOptions* GetOptionsClass() { return new TCustomVirtualTreeOptions(this); }

    virtual void DoInitNode(PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& states);
    virtual quint32 DoInitChildren(PVirtualNode node);
    virtual void DoFreeNode(PVirtualNode node);
    virtual bool DoChecking(PVirtualNode node, TCheckState& newState);
    virtual void DoChecked(PVirtualNode node);
    virtual int DoCompare(PVirtualNode node1, PVirtualNode node2, int column);
    virtual int DoIncrementalSearch(PVirtualNode node, const QString& text);
    virtual void DoPaintNode(TVTPaintInfo& info);
    virtual void DoUpdating(TVTUpdateState state) {}
    virtual void DoFocusChange(PVirtualNode node, int column);
    virtual void DoChange(PVirtualNode node);
    virtual void DoStructureChange(PVirtualNode node, TChangeReason reason);
    virtual int DoGetImageIndex(PVirtualNode node, TVTImageKind kind, int column);
    // A change of the selection or structure to report (OnChange, OnStructureChange); dropped during an update.
    virtual void AdviseChangeEvent(bool structureChange, PVirtualNode node, TChangeReason reason);
    virtual void AddToSelection(PVirtualNode node);
    virtual void RemoveFromSelection(PVirtualNode node);
    virtual void InternalClearSelection();
    // Selects the visible nodes from start to end (either order); without addOnly the selection is cleared first.
    virtual void SelectNodes(PVirtualNode start, PVirtualNode end, bool addOnly);
    virtual void PaintCheckImage(TCanvas* canvas, const TVTPaintInfo& info);
    virtual void PaintImage(TCanvas* canvas, const TVTPaintInfo& info);
    // The line types of the node's indentation levels, from the outermost.
    virtual void DetermineLineTypes(PVirtualNode node, QList<TVTLineType>& lines);
    virtual void PaintTreeLines(TCanvas* canvas, const TVTPaintInfo& info, const QList<TVTLineType>& lines);
    virtual void PaintNodeText(TVTPaintInfo& info) {}
    virtual QString GetEditText(PVirtualNode node, int column) { return {}; }
    virtual void DoNewText(PVirtualNode node, int column, const QString& text) {}
    virtual void Click();
    // Whether the tree can take the focus.
    virtual bool CanFocus() const { return isEnabled() && isVisible(); }
    virtual void FontChanged();

    void HandleKey(QKeyEvent* e);
    void HandleMouseDown(QMouseEvent* e);
    // A check image's spot of a node row at level x offsets; true when the point hits it.
    bool HitCheck(PVirtualNode node, int x, int y);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

    int NodeIndentX(PVirtualNode node) const;
    void UpdateScrollBars();
    void FireChange(PVirtualNode node);

    TVTHeader* header_ = nullptr;
    TCustomVirtualTreeOptions* options_ = nullptr;

private:
    friend class TVTHeaderStrip;
    PVirtualNode makeNode(PVirtualNode parent);
    void freeNode(PVirtualNode node);
    void freeSubtree(PVirtualNode node);
    void unlink(PVirtualNode node);
    void adjustTotalHeight(PVirtualNode node, qint64 delta);
    bool isViewable(PVirtualNode node) const;
    PVirtualNode lastViewableInside(PVirtualNode node);
    void initChildren(PVirtualNode node);
    void forgetInside(PVirtualNode node);
    void updateParentCheckState(PVirtualNode node);
    void setCheckStateRaw(PVirtualNode node, TCheckState value);
    void moveFocus(PVirtualNode node, Qt::KeyboardModifiers mods);
    void incrementalSearch(const QString& text);
    void paintHeader(QPainter& p);
    int headerHeight() const;
    bool hitButton(PVirtualNode node, int x) const;
    // The visible node whose row holds the content offset y (nullptr below the last row) and that row's top.
    PVirtualNode nodeAtOffset(qint64 y, qint64& top);
    // Rows moved or changed height: the remembered row is no longer to be trusted.
    void layoutChanged() { lastRow_ = nullptr; }

    PVirtualNode root_;
    int nodeDataSize_ = 0;
    int defaultNodeHeight_ = 18;
    int indent_ = 18;
    int updateCount_ = 0;
    PVirtualNode focusedNode_ = nullptr;
    int focusedColumn_ = NoColumn;
    PVirtualNode hotNode_ = nullptr;
    PVirtualNode anchor_ = nullptr;
    QList<PVirtualNode> selection_;
    QPointer<TCustomImageList> images_;
    QString searchBuffer_;
    QElapsedTimer lastSearch_;
    QLineEdit* editor_ = nullptr;
    PVirtualNode editNode_ = nullptr;
    int editColumn_ = NoColumn;
    QTimer* changeTimer_ = nullptr;
    QTimer* editTimer_ = nullptr;
    PVirtualNode pendingChange_ = nullptr;
    QWidget* headerStrip_ = nullptr;
    std::vector<void*> chunks_;
    void* freeList_ = nullptr;
    int blockSize_ = 0;
    bool clickPending_ = false;
    bool editOnRelease_ = false;
    // The row nodeAtOffset found last and its top: the next look-up walks from there when that is nearer.
    PVirtualNode lastRow_ = nullptr;
    qint64 lastRowTop_ = 0;
};

// A tree whose nodes show texts that the text event supplies per column.
class UI_EXPORT TCustomVirtualStringTree : public TBaseVirtualTree {
    Q_OBJECT
    Q_PROPERTY(QString DefaultText MEMBER DefaultText)
    Q_PROPERTY(TVSTGetTextEvent OnGetText MEMBER OnGetText)
    Q_PROPERTY(TVSTNewTextEvent OnNewText MEMBER OnNewText)
    Q_PROPERTY(TVTPaintTextEvent OnPaintText MEMBER OnPaintText)
public:
    explicit TCustomVirtualStringTree(QObject* AOwner = nullptr);
    // The node's text in the column (NoColumn: the main column).
    QString Text(PVirtualNode node, int column = NoColumn);
    void SetText(PVirtualNode node, int column, const QString& value);
    TStringTreeOptions* TreeOptions() const { return static_cast<TStringTreeOptions*>(options_); }

    QString DefaultText;
    TVSTGetTextEvent OnGetText;
    TVSTNewTextEvent OnNewText;
    TVTPaintTextEvent OnPaintText;

protected:
    TCustomVirtualTreeOptions* GetOptionsClass() override { return new TStringTreeOptions(this); }
    virtual void DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text);
    virtual void DoPaintText(PVirtualNode node, TCanvas* canvas, int column, TVSTTextType type);
    // Draws the text into the rectangle with Qt alignment flags.
    virtual void DoTextDrawing(TVTPaintInfo& info, const QString& text, TRect rect, int flags);
    int DoCompare(PVirtualNode node1, PVirtualNode node2, int column) override;
    void PaintNodeText(TVTPaintInfo& info) override;
    QString GetEditText(PVirtualNode node, int column) override { return Text(node, column); }
    void DoNewText(PVirtualNode node, int column, const QString& text) override;
};

class UI_EXPORT TVirtualStringTree : public TCustomVirtualStringTree {
    Q_OBJECT
public:
    using TCustomVirtualStringTree::TCustomVirtualStringTree;
};
