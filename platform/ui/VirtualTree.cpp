#include "VirtualTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

static_assert(sizeof(TVirtualNode) <= 64, "a node without data stays within 64 bytes");

namespace {
constexpr int kChunkNodes = 4096;
constexpr int kCheckSize = 13;
constexpr int kButtonSize = 9;

bool checkedState(quint8 s) { return s == csCheckedNormal || s == csCheckedPressed; }
bool mixedState(quint8 s) { return s == csMixedNormal || s == csMixedPressed; }
}  // namespace

// ---- options -------------------------------------------------------------------------------------------------------
TCustomVirtualTreeOptions::TCustomVirtualTreeOptions(TBaseVirtualTree* owner) : QObject(owner), owner_(owner) {}

void TCustomVirtualTreeOptions::SetPaintOptions(TVTPaintOptions value)
{
    paint_ = value;
    owner_->OptionsChanged();
}

void TCustomVirtualTreeOptions::SetSelectionOptions(TVTSelectionOptions value)
{
    selection_ = value;
    if (!value.Contains(toMultiSelect) && owner_->SelectedCount() > 1) {
        PVirtualNode keep = owner_->FocusedNode();
        owner_->ClearSelection();
        owner_->SetSelected(keep, true);
    }
    owner_->OptionsChanged();
}

void TCustomVirtualTreeOptions::SetMiscOptions(TVTMiscOptions value)
{
    misc_ = value;
    owner_->OptionsChanged();
}

void TCustomVirtualTreeOptions::Assign(const TCustomVirtualTreeOptions* source)
{
    AutoOptions = source->AutoOptions;
    paint_ = source->paint_;
    misc_ = source->misc_;
    SetSelectionOptions(source->selection_);
}

void TStringTreeOptions::Assign(const TCustomVirtualTreeOptions* source)
{
    if (auto* s = qobject_cast<const TStringTreeOptions*>(source))
        StringOptions = s->StringOptions;
    TCustomVirtualTreeOptions::Assign(source);
}

// ---- header --------------------------------------------------------------------------------------------------------
TVirtualTreeColumns::~TVirtualTreeColumns() { Clear(); }

TVirtualTreeColumn* TVirtualTreeColumns::Add()
{
    columns_.push_back(new TVirtualTreeColumn);
    Layout();
    return columns_.back();
}

void TVirtualTreeColumns::Clear()
{
    for (auto* c : columns_)
        delete c;
    columns_.clear();
}

void TVirtualTreeColumns::Layout()
{
    int x = 0;
    for (auto* c : columns_) {
        c->Left = x;
        if (c->Visible)
            x += c->Width;
    }
    if (header_ && header_->Treeview())
        header_->Treeview()->Invalidate();
}

int TVirtualTreeColumns::TotalWidth() const
{
    int w = 0;
    for (auto* c : columns_)
        if (c->Visible)
            w += c->Width;
    return w;
}

int TVirtualTreeColumns::ColumnFromPosition(int x) const
{
    for (int i = 0; i < Count(); ++i) {
        auto* c = columns_[i];
        if (c->Visible && x >= c->Left && x < c->Left + c->Width)
            return i;
    }
    return NoColumn;
}

TVTHeader::TVTHeader(TBaseVirtualTree* owner) : QObject(owner), owner_(owner), font_(owner->font()) {}

TVTHeader::~TVTHeader() { delete columns_; }

int TVTHeader::MainColumn() const
{
    if (!columns_ || columns_->Count() == 0)
        return NoColumn;
    return std::clamp(mainColumn_, 0, columns_->Count() - 1);
}

void TVTHeader::SetFont(const QFont& value)
{
    font_ = value;
    parentFont_ = false;
    FontChanged();
    owner_->Invalidate();
}

void TVTHeader::SetParentFont(bool value)
{
    parentFont_ = value;
    if (value)
        ParentFontChanged();
}

void TVTHeader::ParentFontChanged()
{
    if (!parentFont_)
        return;
    font_ = owner_->font();
    FontChanged();
    owner_->Invalidate();
}

void TVTHeader::SetHeight(int value)
{
    height_ = std::max(0, value);
    owner_->OptionsChanged();
}

void TVTHeader::SetOptions(TVTHeaderOptions value)
{
    options_ = value;
    owner_->OptionsChanged();
}

// The header band above the viewport.
class TVTHeaderStrip : public QWidget {
public:
    explicit TVTHeaderStrip(TBaseVirtualTree* tree) : QWidget(tree), tree_(tree) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        tree_->paintHeader(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        TVTHeader* h = tree_->Header();
        const int x = e->position().toPoint().x() + tree_->horizontalScrollBar()->value();
        const int column = h->Columns()->ColumnFromPosition(x);
        TMouseButton button = e->button() == Qt::RightButton ? mbRight
                              : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
        if (tree_->OnHeaderClick)
            tree_->OnHeaderClick(h, column, button, ShiftStateOf(e->modifiers(), e->buttons()), x,
                                 e->position().toPoint().y());
    }

private:
    TBaseVirtualTree* tree_;
};

// ---- tree ----------------------------------------------------------------------------------------------------------
TBaseVirtualTree::TBaseVirtualTree(QObject* AOwner)
    : QAbstractScrollArea(qobject_cast<QWidget*>(AOwner))
{
    if (AOwner && !qobject_cast<QWidget*>(AOwner))
        setParent(nullptr);
    InitComponent(this, AOwner);
    blockSize_ = int(sizeof(TVirtualNode));
    root_ = new TVirtualNode;
    root_->States = vsInitialized | vsExpanded | vsVisible | vsHasChildren | vsChildrenInit;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    headerStrip_ = new TVTHeaderStrip(this);
    headerStrip_->hide();
    changeTimer_ = new QTimer(this);
    changeTimer_->setSingleShot(true);
    connect(changeTimer_, &QTimer::timeout, this, [this] {
        PVirtualNode n = pendingChange_;
        pendingChange_ = nullptr;
        DoChange(n);
    });
    editTimer_ = new QTimer(this);
    editTimer_->setSingleShot(true);
    connect(editTimer_, &QTimer::timeout, this, [this] {
        if (focusedNode_ && hasFocus())
            EditNode(focusedNode_, focusedColumn_);
    });
    CreateParts();
}

TBaseVirtualTree::~TBaseVirtualTree()
{
    CancelEditNode();
    // Descendants' DoFreeNode overrides are gone by now; the base frees what is left.
    updateCount_ = 1;
    freeSubtree(root_);
    delete root_;
    for (void* c : chunks_)
        std::free(c);
}

void TBaseVirtualTree::CreateParts()
{
    delete std::exchange(header_, nullptr);
    TVTHeader* header = GetHeaderClass();
    header->init();
    header_ = header;
    TCustomVirtualTreeOptions* old = options_;
    options_ = GetOptionsClass();
    delete old;
    OptionsChanged();
}

// ---- node storage
PVirtualNode TBaseVirtualTree::makeNode(PVirtualNode parent)
{
    if (!freeList_) {
        char* chunk = static_cast<char*>(std::malloc(size_t(blockSize_) * kChunkNodes));
        if (!chunk)
            throw std::bad_alloc();
        chunks_.push_back(chunk);
        for (int i = kChunkNodes - 1; i >= 0; --i) {
            void* block = chunk + size_t(i) * blockSize_;
            *static_cast<void**>(block) = freeList_;
            freeList_ = block;
        }
    }
    void* block = freeList_;
    freeList_ = *static_cast<void**>(block);
    std::memset(block, 0, size_t(blockSize_));
    auto* n = new (block) TVirtualNode;
    n->Parent = parent;
    n->NodeHeight = quint16(defaultNodeHeight_);
    n->TotalHeight = n->NodeHeight;
    return n;
}

void TBaseVirtualTree::freeNode(PVirtualNode node)
{
    layoutChanged();
    if (node->Has(vsInitialized))
        DoFreeNode(node);
    *reinterpret_cast<void**>(node) = freeList_;
    freeList_ = node;
}

void TBaseVirtualTree::freeSubtree(PVirtualNode node)
{
    // Iterative so that deep trees free without deep recursion.
    PVirtualNode n = node->FirstChild;
    while (n) {
        if (n->FirstChild) {
            n = n->FirstChild;
            continue;
        }
        PVirtualNode next = n->NextSibling;
        PVirtualNode parent = n->Parent;
        freeNode(n);
        parent->FirstChild = next;
        n = next ? next : (parent == node ? nullptr : parent);
    }
    node->FirstChild = node->LastChild = nullptr;
    node->ChildCount = 0;
}

void TBaseVirtualTree::SetNodeDataSize(int value)
{
    value = std::max(0, value);
    if (value == nodeDataSize_)
        return;
    Clear();
    for (void* c : chunks_)
        std::free(c);
    chunks_.clear();
    freeList_ = nullptr;
    nodeDataSize_ = value;
    blockSize_ = int((sizeof(TVirtualNode) + size_t(value) + 7) / 8 * 8);
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode node)
{
    if (!node || node == root_ || nodeDataSize_ == 0)
        return nullptr;
    InitNode(node);
    node->States |= vsOnFreeNodeCallRequired;
    return node->Data();
}

bool TBaseVirtualTree::isViewable(PVirtualNode node) const
{
    // The node counts in its parent's height: not hidden.
    return node->Has(vsVisible);
}

void TBaseVirtualTree::adjustTotalHeight(PVirtualNode node, qint64 delta)
{
    layoutChanged();
    // Walks up while the change is seen by the parent.
    while (node && delta != 0) {
        node->TotalHeight = quint32(qint64(node->TotalHeight) + delta);
        PVirtualNode parent = node->Parent;
        if (!parent || !parent->Has(vsExpanded) || !node->Has(vsVisible))
            break;
        node = parent;
    }
    if (updateCount_ == 0) {
        UpdateScrollBars();
        viewport()->update();
    }
}

void TBaseVirtualTree::SetChildCount(PVirtualNode node, quint32 value)
{
    PVirtualNode parent = node ? node : root_;
    if (parent != root_)
        InitNode(parent);
    layoutChanged();
    parent->States |= vsChildrenInit;
    if (value > parent->ChildCount) {
        qint64 added = 0;
        BeginUpdate();
        for (quint32 i = parent->ChildCount; i < value; ++i) {
            PVirtualNode n = makeNode(parent);
            n->Index = i;
            n->PrevSibling = parent->LastChild;
            if (parent->LastChild)
                parent->LastChild->NextSibling = n;
            else
                parent->FirstChild = n;
            parent->LastChild = n;
            added += n->TotalHeight;
        }
        parent->ChildCount = value;
        parent->States |= vsHasChildren;
        if (parent->Has(vsExpanded))
            adjustTotalHeight(parent, added);
        EndUpdate();
        AdviseChangeEvent(true, node, crChildAdded);
    } else {
        BeginUpdate();
        while (parent->ChildCount > value)
            DeleteNode(parent->LastChild);
        EndUpdate();
    }
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode parent)
{
    PVirtualNode p = parent ? parent : root_;
    SetChildCount(parent, p->ChildCount + 1);
    return p->LastChild;
}

void TBaseVirtualTree::forgetInside(PVirtualNode node)
{
    // Focus, hot node, anchor and selection must not point into a subtree that goes.
    auto inside = [node](PVirtualNode n) {
        for (; n; n = n->Parent)
            if (n == node)
                return true;
        return false;
    };
    if (editNode_ && inside(editNode_))
        CancelEditNode();
    if (hotNode_ && inside(hotNode_))
        hotNode_ = nullptr;
    if (anchor_ && inside(anchor_))
        anchor_ = nullptr;
    if (pendingChange_ && inside(pendingChange_))
        pendingChange_ = nullptr;
    if (focusedNode_ && inside(focusedNode_)) {
        focusedNode_ = nullptr;
        DoFocusChange(nullptr, focusedColumn_);
    }
    bool changed = false;
    for (qsizetype i = selection_.size() - 1; i >= 0; --i)
        if (inside(selection_[i])) {
            selection_[i]->States &= ~vsSelected;
            selection_.removeAt(i);
            changed = true;
        }
    if (changed)
        AdviseChangeEvent(false, nullptr, crIgnore);
}

void TBaseVirtualTree::unlink(PVirtualNode node)
{
    layoutChanged();
    PVirtualNode parent = node->Parent;
    if (node->PrevSibling)
        node->PrevSibling->NextSibling = node->NextSibling;
    else
        parent->FirstChild = node->NextSibling;
    if (node->NextSibling)
        node->NextSibling->PrevSibling = node->PrevSibling;
    else
        parent->LastChild = node->PrevSibling;
    for (PVirtualNode n = node->NextSibling; n; n = n->NextSibling)
        --n->Index;
    --parent->ChildCount;
    if (parent->Has(vsExpanded) && node->Has(vsVisible))
        adjustTotalHeight(parent, -qint64(node->TotalHeight));
}

void TBaseVirtualTree::DeleteNode(PVirtualNode node)
{
    if (!node || node == root_ || node->Has(vsDeleting))
        return;
    node->States |= vsDeleting;
    forgetInside(node);
    PVirtualNode parent = node->Parent;
    unlink(node);
    freeSubtree(node);
    freeNode(node);
    if (parent != root_ && parent->ChildCount == 0)
        parent->States &= ~vsHasChildren;
    updateParentCheckState(parent);
    AdviseChangeEvent(true, parent == root_ ? nullptr : parent, crChildDeleted);
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode node)
{
    PVirtualNode p = node ? node : root_;
    BeginUpdate();
    while (p->LastChild)
        DeleteNode(p->LastChild);
    EndUpdate();
}

void TBaseVirtualTree::Clear()
{
    CancelEditNode();
    DeleteChildren(nullptr);
}

int TBaseVirtualTree::GetNodeLevel(PVirtualNode node) const
{
    int level = 0;
    for (PVirtualNode n = node ? node->Parent : nullptr; n && n != root_; n = n->Parent)
        ++level;
    return level;
}

int TBaseVirtualTree::TotalCount() const
{
    int count = 0;
    PVirtualNode n = root_->FirstChild;
    while (n) {
        ++count;
        if (n->FirstChild)
            n = n->FirstChild;
        else {
            while (n && !n->NextSibling)
                n = n->Parent == root_ ? nullptr : n->Parent;
            if (n)
                n = n->NextSibling;
        }
    }
    return count;
}

void TBaseVirtualTree::DoInitNode(PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& states)
{
    if (OnInitNode)
        OnInitNode(this, parent, node, states);
}

void TBaseVirtualTree::InitNode(PVirtualNode node)
{
    if (!node || node == root_ || node->Has(vsInitialized))
        return;
    node->States |= vsInitialized;
    TVirtualNodeInitStates states = 0;
    if (node->Parent != root_ && checkedState(node->Parent->CheckState) && node->Parent->CheckType == ctTriStateCheckBox)
        node->CheckState = csCheckedNormal;
    DoInitNode(node->Parent == root_ ? nullptr : node->Parent, node, states);
    if (states & ivsHasChildren)
        node->States |= vsHasChildren;
    if (states & ivsMultiline)
        node->States |= vsMultiline;
    if (states & ivsExpanded)
        SetExpanded(node, true);
    if (states & ivsSelected)
        AddToSelection(node);
}

void TBaseVirtualTree::ReinitNode(PVirtualNode node, bool recursive)
{
    if (!node || node == root_) {
        for (PVirtualNode c = root_->FirstChild; recursive && c; c = c->NextSibling)
            ReinitNode(c, true);
        return;
    }
    if (node->Has(vsInitialized)) {
        node->States &= ~vsInitialized;
        InitNode(node);
    }
    for (PVirtualNode c = node->FirstChild; recursive && c; c = c->NextSibling)
        ReinitNode(c, true);
    InvalidateNode(node);
}

quint32 TBaseVirtualTree::DoInitChildren(PVirtualNode node)
{
    quint32 count = 0;
    if (OnInitChildren)
        OnInitChildren(this, node, count);
    return count;
}

void TBaseVirtualTree::initChildren(PVirtualNode node)
{
    if (node == root_ || node->Has(vsChildrenInit) || !node->Has(vsHasChildren))
        return;
    node->States |= vsChildrenInit;
    const quint32 count = DoInitChildren(node);
    if (count == 0 && node->ChildCount == 0) {
        node->States &= ~vsHasChildren;
        return;
    }
    if (count > node->ChildCount)
        SetChildCount(node, count);
}

void TBaseVirtualTree::DoFreeNode(PVirtualNode node)
{
    if (node->Has(vsOnFreeNodeCallRequired) && OnFreeNode)
        OnFreeNode(this, node);
}

// ---- walking
PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode node)
{
    PVirtualNode p = node ? node : root_;
    InitNode(p);
    initChildren(p);
    InitNode(p->FirstChild);
    return p->FirstChild;
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode node)
{
    PVirtualNode p = node ? node : root_;
    InitNode(p);
    initChildren(p);
    InitNode(p->LastChild);
    return p->LastChild;
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode node)
{
    PVirtualNode n = node ? node->NextSibling : nullptr;
    InitNode(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode node)
{
    PVirtualNode n = node ? node->PrevSibling : nullptr;
    InitNode(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetFirst() { return GetFirstChild(nullptr); }

PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode node)
{
    if (!node)
        return nullptr;
    if (PVirtualNode c = GetFirstChild(node))
        return c;
    for (PVirtualNode n = node; n && n != root_; n = n->Parent)
        if (n->NextSibling)
            return GetNextSibling(n);
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetLast(PVirtualNode node)
{
    PVirtualNode n = GetLastChild(node);
    while (n) {
        PVirtualNode c = GetLastChild(n);
        if (!c)
            break;
        n = c;
    }
    return n;
}

PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode node)
{
    if (!node || node == root_)
        return nullptr;
    if (node->PrevSibling) {
        PVirtualNode n = GetPreviousSibling(node);
        PVirtualNode last = GetLast(n);
        return last ? last : n;
    }
    return node->Parent == root_ ? nullptr : node->Parent;
}

bool TBaseVirtualTree::FullyVisible(PVirtualNode node) const
{
    if (!node || !node->Has(vsVisible))
        return false;
    for (PVirtualNode p = node->Parent; p && p != root_; p = p->Parent)
        if (!p->Has(vsExpanded) || !p->Has(vsVisible))
            return false;
    return true;
}

void TBaseVirtualTree::SetFullyVisible(PVirtualNode node, bool value)
{
    if (!node || !value)
        return;
    SetIsVisible(node, true);
    for (PVirtualNode p = node->Parent; p && p != root_; p = p->Parent) {
        SetIsVisible(p, true);
        SetExpanded(p, true);
    }
}

PVirtualNode TBaseVirtualTree::GetFirstVisible()
{
    PVirtualNode n = GetFirstChild(nullptr);
    while (n && !n->Has(vsVisible))
        n = GetNextSibling(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetNextVisibleSibling(PVirtualNode node)
{
    PVirtualNode n = GetNextSibling(node);
    while (n && !n->Has(vsVisible))
        n = GetNextSibling(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisibleSibling(PVirtualNode node)
{
    PVirtualNode n = GetPreviousSibling(node);
    while (n && !n->Has(vsVisible))
        n = GetPreviousSibling(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode node)
{
    if (!node)
        return nullptr;
    if (node->Has(vsExpanded)) {
        PVirtualNode c = GetFirstChild(node);
        while (c && !c->Has(vsVisible))
            c = GetNextSibling(c);
        if (c)
            return c;
    }
    for (PVirtualNode n = node; n && n != root_; n = n->Parent)
        if (PVirtualNode s = GetNextVisibleSibling(n))
            return s;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::lastViewableInside(PVirtualNode node)
{
    while (node->Has(vsExpanded)) {
        PVirtualNode c = GetLastChild(node);
        while (c && !c->Has(vsVisible))
            c = GetPreviousSibling(c);
        if (!c)
            break;
        node = c;
    }
    return node;
}

PVirtualNode TBaseVirtualTree::GetLastVisible()
{
    PVirtualNode n = GetLastChild(nullptr);
    while (n && !n->Has(vsVisible))
        n = GetPreviousSibling(n);
    return n ? lastViewableInside(n) : nullptr;
}

PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode node)
{
    if (!node || node == root_)
        return nullptr;
    if (PVirtualNode s = GetPreviousVisibleSibling(node))
        return lastViewableInside(s);
    return node->Parent == root_ ? nullptr : node->Parent;
}

QList<PVirtualNode> TBaseVirtualTree::GetSortedSelection() const
{
    QList<PVirtualNode> result;
    PVirtualNode n = root_->FirstChild;
    qsizetype left = selection_.size();
    while (n && left > 0) {
        if (n->Has(vsSelected)) {
            result << n;
            --left;
        }
        if (n->FirstChild)
            n = n->FirstChild;
        else {
            while (n && n != root_ && !n->NextSibling)
                n = n->Parent;
            n = (n && n != root_) ? n->NextSibling : nullptr;
        }
    }
    return result;
}

// ---- states
void TBaseVirtualTree::SetExpanded(PVirtualNode node, bool value)
{
    if (!node || node == root_ || Expanded(node) == value)
        return;
    InitNode(node);
    layoutChanged();
    if (value) {
        initChildren(node);
        if (!node->Has(vsHasChildren) && node->ChildCount == 0)
            return;
        qint64 inner = 0;
        for (PVirtualNode c = node->FirstChild; c; c = c->NextSibling)
            if (c->Has(vsVisible))
                inner += c->TotalHeight;
        node->States |= vsExpanded;
        adjustTotalHeight(node, inner);
        if (OnExpanded)
            OnExpanded(this, node);
    } else {
        const qint64 inner = qint64(node->TotalHeight) - node->NodeHeight;
        // A focused node inside goes to the collapsed node.
        for (PVirtualNode f = focusedNode_ ? focusedNode_->Parent : nullptr; f; f = f->Parent)
            if (f == node) {
                SetFocusedNode(node);
                break;
            }
        node->States &= ~vsExpanded;
        adjustTotalHeight(node, -inner);
        if (OnCollapsed)
            OnCollapsed(this, node);
    }
}

void TBaseVirtualTree::FullExpand(PVirtualNode node)
{
    BeginUpdate();
    PVirtualNode stop = node ? node : root_;
    if (node)
        SetExpanded(node, true);
    for (PVirtualNode n = GetFirstChild(node); n;) {
        SetExpanded(n, true);
        PVirtualNode next = GetNext(n);
        // stay inside the subtree
        bool inside = false;
        for (PVirtualNode p = next; p; p = p->Parent)
            if (p == stop) {
                inside = true;
                break;
            }
        n = inside ? next : nullptr;
    }
    EndUpdate();
}

void TBaseVirtualTree::FullCollapse(PVirtualNode node)
{
    BeginUpdate();
    std::vector<PVirtualNode> stack{node ? node : root_};
    while (!stack.empty()) {
        PVirtualNode n = stack.back();
        stack.pop_back();
        for (PVirtualNode c = n->FirstChild; c; c = c->NextSibling)
            stack.push_back(c);
        if (n != root_)
            SetExpanded(n, false);
    }
    EndUpdate();
}

void TBaseVirtualTree::SetHasChildren(PVirtualNode node, bool value)
{
    if (!node || node == root_)
        return;
    if (value)
        node->States |= vsHasChildren;
    else {
        DeleteChildren(node);
        node->States &= ~(vsHasChildren | vsExpanded);
    }
    InvalidateNode(node);
}

void TBaseVirtualTree::SetIsVisible(PVirtualNode node, bool value)
{
    if (!node || node == root_ || IsVisible(node) == value)
        return;
    layoutChanged();
    PVirtualNode parent = node->Parent;
    const bool counted = parent->Has(vsExpanded);
    if (value) {
        node->States |= vsVisible;
        if (counted)
            adjustTotalHeight(parent, node->TotalHeight);
    } else {
        if (counted)
            adjustTotalHeight(parent, -qint64(node->TotalHeight));
        node->States &= ~vsVisible;
        if (selection_.contains(node))
            RemoveFromSelection(node);
    }
    AdviseChangeEvent(true, node, crIgnore);
}

void TBaseVirtualTree::SetMultiLine(PVirtualNode node, bool value)
{
    if (!node)
        return;
    if (value)
        node->States |= vsMultiline;
    else
        node->States &= ~vsMultiline;
    InvalidateNode(node);
}

void TBaseVirtualTree::SetNodeHeight(PVirtualNode node, int value)
{
    if (!node || node == root_)
        return;
    value = std::clamp(value, 0, 65535);
    layoutChanged();
    const int delta = value - node->NodeHeight;
    node->NodeHeight = quint16(value);
    node->States |= vsHeightMeasured;
    if (delta) {
        node->TotalHeight = quint32(qint64(node->TotalHeight) + delta);
        PVirtualNode p = node->Parent;
        if (p->Has(vsExpanded) && node->Has(vsVisible))
            adjustTotalHeight(p, delta);
    }
}

void TBaseVirtualTree::SetDefaultNodeHeight(int value)
{
    defaultNodeHeight_ = std::clamp(value, 1, 65535);
}

void TBaseVirtualTree::ResetNodeHeights()
{
    // Post-order, so that every subtree total is whole before its parent's.
    BeginUpdate();
    layoutChanged();
    PVirtualNode n = root_->FirstChild;
    while (n && n != root_) {
        if (n->FirstChild && !(n->Has(vsDeleting))) {
            n->States |= vsDeleting;  // marks "children done" on the way back
            n = n->FirstChild;
            continue;
        }
        n->States &= ~(vsDeleting | vsHeightMeasured);
        n->NodeHeight = quint16(defaultNodeHeight_);
        qint64 total = n->NodeHeight;
        if (n->Has(vsExpanded))
            for (PVirtualNode c = n->FirstChild; c; c = c->NextSibling)
                if (c->Has(vsVisible))
                    total += c->TotalHeight;
        n->TotalHeight = quint32(total);
        n = n->NextSibling ? n->NextSibling : n->Parent;
    }
    qint64 total = 0;
    for (PVirtualNode c = root_->FirstChild; c; c = c->NextSibling)
        if (c->Has(vsVisible))
            total += c->TotalHeight;
    root_->TotalHeight = quint32(total);
    EndUpdate();
}

void TBaseVirtualTree::SetIndent(int value)
{
    indent_ = std::max(0, value);
    viewport()->update();
}

void TBaseVirtualTree::SetImages(TCustomImageList* value)
{
    images_ = value;
    viewport()->update();
}

// ---- checks
bool TBaseVirtualTree::DoChecking(PVirtualNode node, TCheckState& newState)
{
    bool allowed = true;
    if (OnChecking)
        OnChecking(this, node, newState, allowed);
    return allowed;
}

void TBaseVirtualTree::DoChecked(PVirtualNode node)
{
    if (OnChecked)
        OnChecked(this, node);
}

void TBaseVirtualTree::setCheckStateRaw(PVirtualNode node, TCheckState value)
{
    node->CheckState = quint8(value);
    // A three-state box passes its state down to its three-state children (initialised ones take it when made).
    if (node->CheckType == ctTriStateCheckBox && !mixedState(quint8(value))) {
        std::vector<PVirtualNode> stack;
        for (PVirtualNode c = node->FirstChild; c; c = c->NextSibling)
            stack.push_back(c);
        while (!stack.empty()) {
            PVirtualNode c = stack.back();
            stack.pop_back();
            if (c->Has(vsInitialized) && c->CheckType != ctTriStateCheckBox)
                continue;
            c->CheckState = quint8(value);
            for (PVirtualNode g = c->FirstChild; g; g = g->NextSibling)
                stack.push_back(g);
        }
    }
}

void TBaseVirtualTree::updateParentCheckState(PVirtualNode node)
{
    for (PVirtualNode p = node; p && p != root_; p = p->Parent) {
        if (p->CheckType != ctTriStateCheckBox || !p->FirstChild)
            return;
        int checked = 0, unchecked = 0, all = 0;
        for (PVirtualNode c = p->FirstChild; c; c = c->NextSibling) {
            InitNode(c);
            if (c->CheckType == ctNone || c->CheckType == ctButton)
                continue;
            ++all;
            if (checkedState(c->CheckState))
                ++checked;
            else if (!mixedState(c->CheckState))
                ++unchecked;
        }
        if (all == 0)
            return;
        const quint8 s = checked == all ? csCheckedNormal : unchecked == all ? csUncheckedNormal : csMixedNormal;
        if (s == p->CheckState)
            return;
        p->CheckState = s;
    }
}

void TBaseVirtualTree::SetCheckState(PVirtualNode node, TCheckState value)
{
    if (!node || node == root_)
        return;
    InitNode(node);
    if (node->CheckState == value)
        return;
    TCheckState newState = value;
    if (!DoChecking(node, newState))
        return;
    if (node->CheckType == ctRadioButton && checkedState(quint8(newState)))
        for (PVirtualNode s = node->Parent->FirstChild; s; s = s->NextSibling)
            if (s != node && s->CheckType == ctRadioButton)
                s->CheckState = csUncheckedNormal;
    setCheckStateRaw(node, newState);
    if (options_->AutoOptions.Contains(toAutoTristateTracking))
        updateParentCheckState(node->Parent);
    DoChecked(node);
    viewport()->update();
}

void TBaseVirtualTree::SetCheckType(PVirtualNode node, TCheckType value)
{
    if (!node)
        return;
    node->CheckType = quint8(value);
    InvalidateNode(node);
}

// ---- selection and focus
void TBaseVirtualTree::AddToSelection(PVirtualNode node)
{
    if (!node || node == root_ || node->Has(vsSelected))
        return;
    if (!options_->SelectionOptions().Contains(toMultiSelect))
        InternalClearSelection();
    node->States |= vsSelected;
    selection_ << node;
    InvalidateNode(node);
}

void TBaseVirtualTree::RemoveFromSelection(PVirtualNode node)
{
    if (!node || !node->Has(vsSelected))
        return;
    node->States &= ~vsSelected;
    selection_.removeOne(node);
    InvalidateNode(node);
}

void TBaseVirtualTree::InternalClearSelection()
{
    for (PVirtualNode n : std::as_const(selection_))
        n->States &= ~vsSelected;
    selection_.clear();
    viewport()->update();
}

void TBaseVirtualTree::SetSelected(PVirtualNode node, bool value)
{
    if (!node || node == root_ || Selected(node) == value)
        return;
    if (value)
        AddToSelection(node);
    else
        RemoveFromSelection(node);
    AdviseChangeEvent(false, node, crIgnore);
}

void TBaseVirtualTree::ClearSelection()
{
    if (selection_.isEmpty())
        return;
    InternalClearSelection();
    AdviseChangeEvent(false, nullptr, crIgnore);
}

void TBaseVirtualTree::SelectAll(bool visibleOnly)
{
    if (!options_->SelectionOptions().Contains(toMultiSelect))
        return;
    BeginUpdate();
    for (PVirtualNode n = visibleOnly ? GetFirstVisible() : GetFirst(); n;
         n = visibleOnly ? GetNextVisible(n) : GetNext(n))
        AddToSelection(n);
    EndUpdate();
}

void TBaseVirtualTree::SelectNodes(PVirtualNode start, PVirtualNode end, bool addOnly)
{
    if (!addOnly)
        InternalClearSelection();
    if (!start || !end)
        return;
    // Which comes first: walk from start until end or the list's end.
    PVirtualNode first = start, last = end;
    bool found = false;
    for (PVirtualNode n = start; n; n = GetNextVisible(n))
        if (n == end) {
            found = true;
            break;
        }
    if (!found)
        std::swap(first, last);
    for (PVirtualNode n = first; n; n = GetNextVisible(n)) {
        AddToSelection(n);
        if (n == last)
            break;
    }
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode node, int column)
{
    if (OnFocusChanged)
        OnFocusChanged(this, node, column);
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode node)
{
    if (node == root_)
        node = nullptr;
    if (node == focusedNode_)
        return;
    InvalidateNode(focusedNode_);
    focusedNode_ = node;
    InitNode(node);
    InvalidateNode(node);
    DoFocusChange(node, focusedColumn_);
}

void TBaseVirtualTree::SetFocusedColumn(int value)
{
    if (value == focusedColumn_)
        return;
    focusedColumn_ = value;
    InvalidateNode(focusedNode_);
    DoFocusChange(focusedNode_, value);
}

void TBaseVirtualTree::DoChange(PVirtualNode node)
{
    if (OnChange)
        OnChange(this, node);
}

void TBaseVirtualTree::DoStructureChange(PVirtualNode node, TChangeReason reason)
{
    if (OnStructureChange)
        OnStructureChange(this, node, reason);
}

void TBaseVirtualTree::FireChange(PVirtualNode node)
{
    if (ChangeDelay > 0) {
        pendingChange_ = node;
        changeTimer_->start(ChangeDelay);
    } else
        DoChange(node);
}

void TBaseVirtualTree::AdviseChangeEvent(bool structureChange, PVirtualNode node, TChangeReason reason)
{
    if (updateCount_ > 0)
        return;
    if (structureChange)
        DoStructureChange(node, reason);
    else
        FireChange(node);
}

void TBaseVirtualTree::BeginUpdate()
{
    if (updateCount_++ == 0)
        DoUpdating(usBegin);
}

void TBaseVirtualTree::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        UpdateScrollBars();
        viewport()->update();
        DoUpdating(usEnd);
    }
}

// ---- sorting
int TBaseVirtualTree::DoCompare(PVirtualNode node1, PVirtualNode node2, int column)
{
    int result = 0;
    if (OnCompareNodes)
        OnCompareNodes(this, node1, node2, column, result);
    return result;
}

void TBaseVirtualTree::Sort(PVirtualNode node, int column, TSortDirection direction, bool doInit)
{
    PVirtualNode p = node ? node : root_;
    if (p->ChildCount < 2)
        return;
    std::vector<PVirtualNode> items;
    items.reserve(p->ChildCount);
    for (PVirtualNode c = p->FirstChild; c; c = c->NextSibling) {
        if (doInit)
            InitNode(c);
        items.push_back(c);
    }
    std::stable_sort(items.begin(), items.end(), [&](PVirtualNode a, PVirtualNode b) {
        const int r = DoCompare(a, b, column);
        return direction == sdAscending ? r < 0 : r > 0;
    });
    layoutChanged();
    PVirtualNode prev = nullptr;
    quint32 index = 0;
    for (PVirtualNode c : items) {
        c->Index = index++;
        c->PrevSibling = prev;
        if (prev)
            prev->NextSibling = c;
        prev = c;
    }
    p->FirstChild = items.front();
    p->LastChild = items.back();
    p->LastChild->NextSibling = nullptr;
    viewport()->update();
    AdviseChangeEvent(true, node, crIgnore);
}

void TBaseVirtualTree::SortTree(int column, TSortDirection direction, bool doInit)
{
    BeginUpdate();
    std::vector<PVirtualNode> stack{root_};
    while (!stack.empty()) {
        PVirtualNode n = stack.back();
        stack.pop_back();
        Sort(n == root_ ? nullptr : n, column, direction, doInit);
        for (PVirtualNode c = n->FirstChild; c; c = c->NextSibling)
            if (c->FirstChild)
                stack.push_back(c);
    }
    EndUpdate();
}

// ---- incremental search
int TBaseVirtualTree::DoIncrementalSearch(PVirtualNode node, const QString& text)
{
    int result = 0;
    if (OnIncrementalSearch)
        OnIncrementalSearch(this, node, text, result);
    return result;
}

void TBaseVirtualTree::incrementalSearch(const QString& text)
{
    if (!lastSearch_.isValid() || lastSearch_.elapsed() > IncrementalSearchTimeout)
        searchBuffer_.clear();
    lastSearch_.start();
    searchBuffer_ += text;
    const bool visibleOnly = IncrementalSearch == isVisibleOnly;
    auto next = [&](PVirtualNode n) {
        if (IncrementalSearch == isInitializedOnly) {
            // only nodes already made and initialised
            PVirtualNode r = n->FirstChild ? n->FirstChild : nullptr;
            if (!r)
                for (PVirtualNode m = n; m && m != root_ && !r; m = m->Parent)
                    r = m->NextSibling;
            while (r && !r->Has(vsInitialized))
                r = r->NextSibling;
            return r;
        }
        return visibleOnly ? GetNextVisible(n) : GetNext(n);
    };
    PVirtualNode start = focusedNode_ ? focusedNode_ : (visibleOnly ? GetFirstVisible() : GetFirst());
    if (!start)
        return;
    // A search that goes on with more characters starts at the focused node itself.
    PVirtualNode n = start;
    do {
        if (DoIncrementalSearch(n, searchBuffer_) == 0) {
            SetFullyVisible(n, true);
            InternalClearSelection();
            AddToSelection(n);
            anchor_ = n;
            SetFocusedNode(n);
            ScrollIntoView(n, false);
            AdviseChangeEvent(false, n, crIgnore);
            return;
        }
        n = next(n);
        if (!n)
            n = visibleOnly ? GetFirstVisible() : GetFirst();
    } while (n && n != start);
}

// ---- geometry
int TBaseVirtualTree::headerHeight() const
{
    return header_ && header_->Options().Contains(hoVisible) ? header_->Height() : 0;
}

int TBaseVirtualTree::OffsetY() const { return verticalScrollBar()->value(); }

void TBaseVirtualTree::UpdateScrollBars()
{
    const int total = int(std::min<quint64>(root_->TotalHeight, quint64(INT_MAX)));
    const int h = viewport()->height();
    verticalScrollBar()->setRange(0, std::max(0, total - h));
    verticalScrollBar()->setPageStep(h);
    verticalScrollBar()->setSingleStep(defaultNodeHeight_);
    const int w = header_ ? header_->Columns()->TotalWidth() : 0;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    const int hh = headerHeight();
    setViewportMargins(0, hh, 0, 0);
    headerStrip_->setVisible(hh > 0);
    if (hh > 0)
        headerStrip_->setGeometry(viewport()->x(), frameWidth(), viewport()->width(), hh);
}

void TBaseVirtualTree::OptionsChanged()
{
    if (!options_ || !header_)
        return;
    UpdateScrollBars();
    viewport()->update();
    headerStrip_->update();
}

int TBaseVirtualTree::NodeIndentX(PVirtualNode node) const
{
    int level = 0;
    for (PVirtualNode n = node->Parent; n && n != root_; n = n->Parent)
        ++level;
    if (options_->PaintOptions().Contains(toShowRoot))
        ++level;
    return Margin + level * indent_;
}

TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode node, int column)
{
    if (!node || !FullyVisible(node))
        return {};
    // y: the heights of everything before the node in view order.
    qint64 y = 0;
    for (PVirtualNode n = node; n != root_; n = n->Parent) {
        for (PVirtualNode s = n->PrevSibling; s; s = s->PrevSibling)
            if (s->Has(vsVisible))
                y += s->TotalHeight;
        if (n->Parent != root_)
            y += n->Parent->NodeHeight;
    }
    const int top = int(y - OffsetY());
    int left = -horizontalScrollBar()->value(), right = viewport()->width();
    if (column != NoColumn && column < header_->Columns()->Count()) {
        auto* c = header_->Columns()->Items(column);
        left += c->Left;
        right = left + c->Width;
    } else if (header_->Columns()->Count() > 0)
        right = left + std::max(header_->Columns()->TotalWidth(), viewport()->width());
    return TRect(left, top, right, top + node->NodeHeight);
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int x, int y)
{
    Q_UNUSED(x);
    if (y < 0)
        return nullptr;
    qint64 top = 0;
    PVirtualNode n = nodeAtOffset(qint64(y) + OffsetY(), top);
    InitNode(n);
    return n;
}

PVirtualNode TBaseVirtualTree::nodeAtOffset(qint64 y, qint64& top)
{
    // Start at the first row or, when it is nearer, at the row found last time, so that a scrolled or repainted
    // view costs the rows between rather than every row above it.
    PVirtualNode n = root_->FirstChild;
    qint64 pos = 0;  // the top of n's row
    if (lastRow_ && qAbs(y - lastRowTop_) < y) {
        n = lastRow_;
        pos = lastRowTop_;
        // Back over earlier siblings and up to parents until the row starts at or above y.
        while (pos > y) {
            PVirtualNode s = n->PrevSibling;
            while (s && !s->Has(vsVisible))
                s = s->PrevSibling;
            if (s) {
                n = s;
                pos -= s->TotalHeight;
            } else if (n->Parent != root_) {
                n = n->Parent;
                pos -= n->NodeHeight;
            } else {
                n = root_->FirstChild;
                pos = 0;
                break;
            }
        }
    }
    // Forward: past whole subtrees that end at or above y, into the one that holds it.
    qint64 rest = y - pos;
    while (n) {
        if (n->Has(vsVisible)) {
            if (rest < qint64(n->TotalHeight)) {
                if (rest < n->NodeHeight) {
                    top = y - rest;
                    lastRow_ = n;
                    lastRowTop_ = top;
                    return n;
                }
                rest -= n->NodeHeight;
                n = n->FirstChild;
                continue;
            }
            rest -= n->TotalHeight;
        }
        while (n != root_ && !n->NextSibling)
            n = n->Parent;
        n = n == root_ ? nullptr : n->NextSibling;
    }
    return nullptr;
}

bool TBaseVirtualTree::ScrollIntoView(PVirtualNode node, bool center, bool)
{
    if (!node || !FullyVisible(node))
        return false;
    const TRect r = GetDisplayRect(node);
    const int h = viewport()->height();
    QScrollBar* v = verticalScrollBar();
    UpdateScrollBars();
    if (center)
        v->setValue(v->value() + r.Top - (h - r.Height()) / 2);
    else if (r.Top < 0)
        v->setValue(v->value() + r.Top);
    else if (r.Bottom > h)
        v->setValue(v->value() + r.Bottom - h);
    return true;
}

void TBaseVirtualTree::InvalidateNode(PVirtualNode node)
{
    if (!node || updateCount_ > 0)
        return;
    viewport()->update();
}

bool TBaseVirtualTree::hitButton(PVirtualNode node, int x) const
{
    if (!options_->PaintOptions().Contains(toShowButtons) || !node->Has(vsHasChildren))
        return false;
    if (node->Parent == root_ && !options_->PaintOptions().Contains(toShowRoot))
        return false;
    const int right = NodeIndentX(node);
    return x >= right - indent_ && x < right;
}

bool TBaseVirtualTree::HitCheck(PVirtualNode node, int x, int)
{
    if (!options_->MiscOptions().Contains(toCheckSupport) || node->CheckType == ctNone)
        return false;
    const int left = NodeIndentX(node);
    return x >= left && x < left + kCheckSize + 2;
}

// ---- painting
void TBaseVirtualTree::paintHeader(QPainter& p)
{
    TVirtualTreeColumns* cols = header_->Columns();
    p.setFont(header_->Font());
    const int dx = -horizontalScrollBar()->value();
    const int h = headerHeight();
    for (int i = 0; i < cols->Count(); ++i) {
        auto* c = cols->Items(i);
        if (!c->Visible)
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = QRect(c->Left + dx, 0, c->Width, h);
        opt.text = c->Text;
        opt.section = i;
        opt.textAlignment = c->Alignment | Qt::AlignVCenter;
        if (header_->SortColumn == i)
            opt.sortIndicator = header_->SortDirection == sdAscending ? QStyleOptionHeader::SortDown
                                                                       : QStyleOptionHeader::SortUp;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    const int rest = cols->TotalWidth() + dx;
    if (rest < width()) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = QRect(rest, 0, width() - rest, h);
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &opt, &p, this);
    }
}

void TBaseVirtualTree::DetermineLineTypes(PVirtualNode node, QList<TVTLineType>& lines)
{
    // From the node's own level outward, then reversed.
    lines.clear();
    const bool showRoot = options_->PaintOptions().Contains(toShowRoot);
    if (node->Parent == root_ && !showRoot)
        return;
    auto hasNextVisible = [](PVirtualNode n) {
        for (PVirtualNode s = n->NextSibling; s; s = s->NextSibling)
            if (s->Has(vsVisible))
                return true;
        return false;
    };
    auto hasPrevVisible = [](PVirtualNode n) {
        for (PVirtualNode s = n->PrevSibling; s; s = s->PrevSibling)
            if (s->Has(vsVisible))
                return true;
        return false;
    };
    const bool next = hasNextVisible(node);
    const bool top = node->Parent == root_ && !hasPrevVisible(node);
    lines << (next ? (top ? ltBottomRight : ltTopDownRight) : (top ? ltRight : ltTopRight));
    for (PVirtualNode p = node->Parent; p != root_; p = p->Parent) {
        if (p->Parent == root_ && !showRoot)
            break;
        lines << (hasNextVisible(p) ? ltTopDown : ltNone);
    }
    std::reverse(lines.begin(), lines.end());
}

void TBaseVirtualTree::PaintTreeLines(TCanvas* canvas, const TVTPaintInfo& info, const QList<TVTLineType>& lines)
{
    QPainter* p = canvas->Painter();
    p->setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    const TRect& r = info.CellRect;
    const int count = int(lines.size());
    const int x0 = NodeIndentX(info.Node) - count * indent_;
    const int midY = r.Top + std::min<int>(info.Node->NodeHeight, defaultNodeHeight_) / 2;
    for (int i = 0; i < count; ++i) {
        const int mx = x0 + i * indent_ + indent_ / 2;
        switch (lines[i]) {
        case ltTopDown:
            p->drawLine(mx, r.Top, mx, r.Bottom);
            break;
        case ltTopDownRight:
            p->drawLine(mx, r.Top, mx, r.Bottom);
            p->drawLine(mx, midY, x0 + (i + 1) * indent_, midY);
            break;
        case ltTopRight:
            p->drawLine(mx, r.Top, mx, midY);
            p->drawLine(mx, midY, x0 + (i + 1) * indent_, midY);
            break;
        case ltBottomRight:
            p->drawLine(mx, midY, mx, r.Bottom);
            p->drawLine(mx, midY, x0 + (i + 1) * indent_, midY);
            break;
        case ltRight:
            p->drawLine(mx, midY, x0 + (i + 1) * indent_, midY);
            break;
        default:
            break;
        }
    }
}

void TBaseVirtualTree::PaintCheckImage(TCanvas* canvas, const TVTPaintInfo& info)
{
    QPainter* p = canvas->Painter();
    const QRect box(info.CheckPos.x(), info.CheckPos.y(), kCheckSize, kCheckSize);
    const quint8 s = info.Node->CheckState;
    p->setRenderHint(QPainter::Antialiasing, info.Node->CheckType == ctRadioButton);
    p->setPen(QColor(0x80, 0x80, 0x80));
    p->setBrush(isEnabled() ? Qt::white : palette().color(QPalette::Button));
    if (info.Node->CheckType == ctRadioButton) {
        p->drawEllipse(box.adjusted(0, 0, -1, -1));
        if (checkedState(s)) {
            p->setBrush(Qt::black);
            p->setPen(Qt::NoPen);
            p->drawEllipse(box.adjusted(4, 4, -4, -4));
        }
        return;
    }
    p->drawRect(box.adjusted(0, 0, -1, -1));
    if (checkedState(s)) {
        p->setPen(QPen(Qt::black, 2));
        p->drawPolyline(QList<QPointF>{QPointF(box.left() + 3, box.top() + 6.5), QPointF(box.left() + 5.5, box.top() + 9),
                                       QPointF(box.left() + 10, box.top() + 3.5)});
    } else if (mixedState(s))
        p->fillRect(box.adjusted(3, 3, -3, -3), QColor(0x80, 0x80, 0x80));
    p->setRenderHint(QPainter::Antialiasing, false);
}

void TBaseVirtualTree::PaintImage(TCanvas* canvas, const TVTPaintInfo& info)
{
    if (images_ && info.ImageIndex >= 0)
        images_->Draw(canvas, info.ImagePos.x(), info.ImagePos.y(), info.ImageIndex, isEnabled());
}

int TBaseVirtualTree::DoGetImageIndex(PVirtualNode node, TVTImageKind kind, int column)
{
    int index = -1;
    bool ghosted = false;
    if (OnGetImageIndex)
        OnGetImageIndex(this, node, kind, column, ghosted, index);
    return index;
}

void TBaseVirtualTree::DoPaintNode(TVTPaintInfo& info)
{
    TCanvas* canvas = info.Canvas;
    QPainter* p = canvas->Painter();
    const TVTPaintOptions po = options_->PaintOptions();
    const int mainColumn = header_->MainColumn();
    const bool isMain = info.Column == mainColumn;
    const int rowH = info.Node->NodeHeight;
    // Pictures of multi-line nodes sit in the first default-height band.
    auto imageTop = [&](int imageHeight) {
        const int band = info.Node->Has(vsMultiline) ? defaultNodeHeight_ : rowH;
        return info.CellRect.Top + (band - imageHeight + 2) / 2;
    };
    int x = info.CellRect.Left + (isMain ? NodeIndentX(info.Node) : TextMargin);
    if (isMain) {
        if (po.Contains(toShowTreeLines)) {
            QList<TVTLineType> lines;
            DetermineLineTypes(info.Node, lines);
            PaintTreeLines(canvas, info, lines);
        }
        if (hitButton(info.Node, x - info.CellRect.Left - 1)) {
            const int bx = x - indent_ + (indent_ - kButtonSize) / 2;
            const int by = imageTop(kButtonSize) - 1;
            p->setPen(QColor(0x80, 0x80, 0x80));
            p->setBrush(Qt::white);
            p->drawRect(bx, by, kButtonSize - 1, kButtonSize - 1);
            p->setPen(Qt::black);
            p->drawLine(bx + 2, by + 4, bx + 6, by + 4);
            if (!info.Node->Has(vsExpanded))
                p->drawLine(bx + 4, by + 2, bx + 4, by + 6);
        }
        if (options_->MiscOptions().Contains(toCheckSupport) && info.Node->CheckType != ctNone) {
            info.CheckPos = QPoint(x, imageTop(kCheckSize));
            PaintCheckImage(canvas, info);
            x += kCheckSize + 2;
        }
        info.ImageIndex = images_ ? DoGetImageIndex(info.Node, info.Selected ? ikSelected : ikNormal, info.Column) : -1;
        if (info.ImageIndex >= 0) {
            info.ImagePos = QPoint(x, imageTop(images_->Height()));
            PaintImage(canvas, info);
            x += images_->Width() + 2;
        }
    }
    info.ContentRect = TRect(x, info.CellRect.Top, info.CellRect.Right, info.CellRect.Bottom);
    PaintNodeText(info);
}

void TBaseVirtualTree::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    TCanvas canvas(&painter);
    canvas.Font = font();
    const QRect clip = e->rect();
    const int h = viewport()->height();
    const bool focused = hasFocus();
    TVirtualTreeColumns* cols = header_->Columns();
    const int dx = -horizontalScrollBar()->value();
    // The first node in view.
    const qint64 offset = OffsetY();
    qint64 top = offset;
    PVirtualNode n = nodeAtOffset(offset, top);
    int y = int(top - offset);
    const QColor highlight = palette().color(focused ? QPalette::Highlight : QPalette::Button);
    const QColor highlightText = palette().color(focused ? QPalette::HighlightedText : QPalette::ButtonText);
    const TVTPaintOptions po = options_->PaintOptions();
    const bool fullRow = options_->SelectionOptions().Contains(toFullRowSelect);
    while (n && y < h) {
        InitNode(n);
        if (y + n->NodeHeight > clip.top()) {
            TVTPaintInfo info;
            info.Canvas = &canvas;
            info.Node = n;
            info.Selected = n->Has(vsSelected) && !po.Contains(toHideSelection);
            info.Focused = n == focusedNode_;
            const int columnCount = cols->Count();
            for (int c = columnCount ? 0 : NoColumn; c < columnCount || c == NoColumn;) {
                info.Column = c;
                info.CellRect = columnCount ? TRect(cols->Items(c)->Left + dx, y,
                                                    cols->Items(c)->Left + dx + cols->Items(c)->Width,
                                                    y + n->NodeHeight)
                                            : TRect(dx, y, viewport()->width(), y + n->NodeHeight);
                if (!columnCount || cols->Items(c)->Visible) {
                    painter.save();
                    painter.setClipRect(info.CellRect.ToQRect());
                    canvas.Font = font();
                    canvas.FontColor = clWindowText;
                    painter.setPen(palette().color(QPalette::Text));
                    if (info.Selected && (fullRow || c == header_->MainColumn()))
                        canvas.FontColor = FromQColor(highlightText);
                    DoPaintNode(info);
                    painter.restore();
                }
                if (c == NoColumn)
                    break;
                ++c;
            }
        }
        y += n->NodeHeight;
        // the next node in view order
        PVirtualNode next = nullptr;
        if (n->Has(vsExpanded))
            for (next = n->FirstChild; next && !next->Has(vsVisible); next = next->NextSibling) {}
        for (PVirtualNode m = n; !next && m && m != root_; m = m->Parent)
            for (next = m->NextSibling; next && !next->Has(vsVisible); next = next->NextSibling) {}
        n = next;
    }
    Q_UNUSED(highlight);
}

void TBaseVirtualTree::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void TBaseVirtualTree::scrollContentsBy(int dx, int)
{
    viewport()->update();
    if (dx)
        headerStrip_->update();
}

bool TBaseVirtualTree::viewportEvent(QEvent* e)
{
    return QAbstractScrollArea::viewportEvent(e);
}

void TBaseVirtualTree::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        FontChanged();
}

void TBaseVirtualTree::FontChanged()
{
    if (header_)
        header_->ParentFontChanged();
    viewport()->update();
}

// ---- keyboard and mouse
void TBaseVirtualTree::moveFocus(PVirtualNode node, Qt::KeyboardModifiers mods)
{
    if (!node)
        return;
    const bool multi = options_->SelectionOptions().Contains(toMultiSelect);
    BeginUpdate();
    if ((mods & Qt::ShiftModifier) && multi) {
        if (!anchor_)
            anchor_ = focusedNode_ ? focusedNode_ : node;
        SelectNodes(anchor_, node, false);
    } else if (!(mods & Qt::ControlModifier) || !multi) {
        InternalClearSelection();
        AddToSelection(node);
        anchor_ = node;
    }
    SetFocusedNode(node);
    EndUpdate();
    ScrollIntoView(node, false);
    AdviseChangeEvent(false, node, crIgnore);
}

void TBaseVirtualTree::HandleKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    PVirtualNode f = focusedNode_;
    const int page = std::max(1, viewport()->height() / std::max(1, defaultNodeHeight_));
    switch (e->key()) {
    case Qt::Key_Down:
        moveFocus(f ? GetNextVisible(f) : GetFirstVisible(), mods);
        return;
    case Qt::Key_Up:
        moveFocus(f ? GetPreviousVisible(f) : GetFirstVisible(), mods);
        return;
    case Qt::Key_Home:
        moveFocus(GetFirstVisible(), mods);
        return;
    case Qt::Key_End:
        moveFocus(GetLastVisible(), mods);
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        PVirtualNode n = f ? f : GetFirstVisible();
        for (int i = 0; n && i < page; ++i) {
            PVirtualNode m = e->key() == Qt::Key_PageDown ? GetNextVisible(n) : GetPreviousVisible(n);
            if (!m)
                break;
            n = m;
        }
        moveFocus(n, mods);
        return;
    }
    case Qt::Key_Left:
        if (f && Expanded(f))
            SetExpanded(f, false);
        else if (f && f->Parent != root_)
            moveFocus(f->Parent, mods);
        return;
    case Qt::Key_Right:
        if (f && HasChildren(f) && !Expanded(f))
            SetExpanded(f, true);
        else if (f && Expanded(f))
            moveFocus(GetNextVisible(f), mods);
        return;
    case Qt::Key_Backspace:
        if (f && f->Parent != root_)
            moveFocus(f->Parent, mods);
        return;
    case Qt::Key_Tab:
        if (WantTabs && header_->Columns()->Count() > 0) {
            SetFocusedColumn((focusedColumn_ + 1) % header_->Columns()->Count());
            return;
        }
        e->ignore();
        return;
    case Qt::Key_Plus:
        SetExpanded(f, true);
        return;
    case Qt::Key_Minus:
        SetExpanded(f, false);
        return;
    case Qt::Key_Asterisk:
        FullExpand(f);
        return;
    case Qt::Key_F2:
        if (f)
            EditNode(f, focusedColumn_);
        return;
    case Qt::Key_A:
        if (mods & Qt::ControlModifier) {
            SelectAll(true);
            return;
        }
        break;
    case Qt::Key_Space:
        if (f && options_->MiscOptions().Contains(toCheckSupport) && f->CheckType != ctNone) {
            SetCheckState(f, IsChecked(f) ? csUncheckedNormal : csCheckedNormal);
            return;
        }
        break;
    default:
        break;
    }
    const QString text = e->text();
    if (IncrementalSearch != isNone && !text.isEmpty() && text[0].isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        incrementalSearch(text);
        return;
    }
    e->ignore();
}

void TBaseVirtualTree::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    HandleKey(e);
    if (!e->isAccepted())
        QAbstractScrollArea::keyPressEvent(e);
}

void TBaseVirtualTree::HandleMouseDown(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const int x = pos.x() + horizontalScrollBar()->value();
    PVirtualNode n = GetNodeAt(pos.x(), pos.y());
    const bool multi = options_->SelectionOptions().Contains(toMultiSelect);
    const bool right = e->button() == Qt::RightButton;
    editTimer_->stop();
    editOnRelease_ = false;
    if (!n) {
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && !right)
            ClearSelection();
        return;
    }
    if (!right && hitButton(n, x)) {
        ToggleNode(n);
        return;
    }
    if (!right && HitCheck(n, x, pos.y())) {
        SetCheckState(n, IsChecked(n) ? csUncheckedNormal : csCheckedNormal);
        return;
    }
    if (right && !options_->SelectionOptions().Contains(toRightClickSelect))
        return;
    const bool wasFocused = n == focusedNode_ && Selected(n);
    BeginUpdate();
    if ((e->modifiers() & Qt::ControlModifier) && multi) {
        if (Selected(n))
            RemoveFromSelection(n);
        else
            AddToSelection(n);
        anchor_ = n;
    } else if ((e->modifiers() & Qt::ShiftModifier) && multi) {
        SelectNodes(anchor_ ? anchor_ : n, n, false);
    } else if (!(Selected(n) && right)) {
        InternalClearSelection();
        AddToSelection(n);
        anchor_ = n;
    }
    const int column = header_->Columns()->ColumnFromPosition(x);
    if (column != NoColumn)
        SetFocusedColumn(column);
    SetFocusedNode(n);
    EndUpdate();
    AdviseChangeEvent(false, n, crIgnore);
    editOnRelease_ = wasFocused && !right && !e->modifiers() &&
                     options_->MiscOptions().Contains(toEditable) && options_->MiscOptions().Contains(toEditOnClick);
}

void TBaseVirtualTree::mousePressEvent(QMouseEvent* e)
{
    if (CanFocus() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (IsEditing())
        EndEditNode();
    clickPending_ = e->button() == Qt::LeftButton;
    HandleMouseDown(e);
}

void TBaseVirtualTree::mouseReleaseEvent(QMouseEvent* e)
{
    if (clickPending_ && e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) {
        clickPending_ = false;
        if (editOnRelease_)
            editTimer_->start(EditDelay);
        Click();
    }
    clickPending_ = false;
}

void TBaseVirtualTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    editTimer_->stop();
    PVirtualNode n = GetNodeAt(e->position().toPoint().x(), e->position().toPoint().y());
    if (n && options_->MiscOptions().Contains(toToggleOnDblClick) && HasChildren(n))
        ToggleNode(n);
    if (OnDblClick)
        OnDblClick(this);
}

void TBaseVirtualTree::mouseMoveEvent(QMouseEvent* e)
{
    PVirtualNode n = GetNodeAt(e->position().toPoint().x(), e->position().toPoint().y());
    if (n != hotNode_) {
        hotNode_ = n;
        if (options_->PaintOptions().Contains(toHotTrack))
            viewport()->update();
    }
}

void TBaseVirtualTree::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
    hotNode_ = nullptr;
}

void TBaseVirtualTree::Click()
{
    if (OnClick)
        OnClick(this);
}

// ---- editing
bool TBaseVirtualTree::EditNode(PVirtualNode node, int column)
{
    if (!node || IsEditing() || !options_->MiscOptions().Contains(toEditable) ||
        options_->MiscOptions().Contains(toReadOnly))
        return false;
    bool allowed = true;
    if (OnEditing)
        OnEditing(this, node, column, allowed);
    if (!allowed)
        return false;
    SetFullyVisible(node, true);
    ScrollIntoView(node, false);
    editNode_ = node;
    editColumn_ = column;
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->setText(GetEditText(node, column));
    editor_->selectAll();
    TRect r = GetDisplayRect(node, column);
    const int x = column == header_->MainColumn() || column == NoColumn ? NodeIndentX(node) +
        (options_->MiscOptions().Contains(toCheckSupport) && node->CheckType != ctNone ? kCheckSize + 2 : 0) : r.Left;
    editor_->setGeometry(x, r.Top, std::max(20, r.Right - x), r.Height());
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, [this] { EndEditNode(); });
    editor_->show();
    editor_->setFocus();
    return true;
}

void TBaseVirtualTree::EndEditNode()
{
    if (!editor_)
        return;
    QLineEdit* ed = std::exchange(editor_, nullptr);
    PVirtualNode node = std::exchange(editNode_, nullptr);
    const QString text = ed->text();
    ed->deleteLater();
    ed->hide();
    setFocus();
    DoNewText(node, editColumn_, text);
    InvalidateNode(node);
}

void TBaseVirtualTree::CancelEditNode()
{
    if (!editor_)
        return;
    QLineEdit* ed = std::exchange(editor_, nullptr);
    editNode_ = nullptr;
    ed->hide();
    ed->deleteLater();
    if (isVisible())
        setFocus();
}

// ---- string tree ---------------------------------------------------------------------------------------------------
TCustomVirtualStringTree::TCustomVirtualStringTree(QObject* AOwner) : TBaseVirtualTree(AOwner)
{
    CreateParts();
}

void TCustomVirtualStringTree::DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text)
{
    if (OnGetText)
        OnGetText(this, node, column, type, text);
}

QString TCustomVirtualStringTree::Text(PVirtualNode node, int column)
{
    if (!node || node == RootNode())
        return {};
    InitNode(node);
    if (column == NoColumn)
        column = header_->MainColumn();
    QString text = DefaultText;
    DoGetText(node, column, ttNormal, text);
    return text;
}

void TCustomVirtualStringTree::SetText(PVirtualNode node, int column, const QString& value)
{
    DoNewText(node, column, value);
    InvalidateNode(node);
}

void TCustomVirtualStringTree::DoNewText(PVirtualNode node, int column, const QString& text)
{
    if (OnNewText)
        OnNewText(this, node, column, text);
}

void TCustomVirtualStringTree::DoPaintText(PVirtualNode node, TCanvas* canvas, int column, TVSTTextType type)
{
    if (OnPaintText)
        OnPaintText(this, canvas, node, column, type);
}

int TCustomVirtualStringTree::DoCompare(PVirtualNode node1, PVirtualNode node2, int column)
{
    if (OnCompareNodes)
        return TBaseVirtualTree::DoCompare(node1, node2, column);
    return Text(node1, column).compare(Text(node2, column), Qt::CaseSensitive);
}

void TCustomVirtualStringTree::DoTextDrawing(TVTPaintInfo& info, const QString& text, TRect rect, int flags)
{
    info.Canvas->DrawText(rect, text, flags, !(flags & Qt::TextWordWrap));
}

void TCustomVirtualStringTree::PaintNodeText(TVTPaintInfo& info)
{
    TCanvas* canvas = info.Canvas;
    QPainter* p = canvas->Painter();
    const QString text = Text(info.Node, info.Column);
    DoPaintText(info.Node, canvas, info.Column, ttNormal);
    const bool multiline = info.Node->Has(vsMultiline);
    const int flags = (multiline ? Qt::TextWordWrap | Qt::AlignTop : Qt::AlignVCenter | Qt::TextSingleLine) |
                      (info.Column >= 0 && info.Column < header_->Columns()->Count()
                           ? int(header_->Columns()->Items(info.Column)->Alignment)
                           : int(Qt::AlignLeft));
    const bool main = info.Column == header_->MainColumn();
    const bool fullRow = options_->SelectionOptions().Contains(toFullRowSelect);
    TRect textRect(info.ContentRect.Left, info.ContentRect.Top, info.ContentRect.Right, info.ContentRect.Bottom);
    const int w = std::min(canvas->TextWidth(text) + 2 * TextMargin, textRect.Width());
    TRect band = fullRow ? info.CellRect : TRect(textRect.Left, textRect.Top, textRect.Left + w, textRect.Bottom);
    if (info.Selected && (main || fullRow)) {
        const bool focused = hasFocus();
        p->fillRect(band.ToQRect(), palette().color(focused ? QPalette::Highlight : QPalette::Button));
    }
    if (info.Focused && main && hasFocus() && !options_->PaintOptions().Contains(toHideFocusRect)) {
        QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(band.ToQRect().adjusted(0, 0, -1, -1));
    }
    textRect.Left += TextMargin;
    textRect.Right -= TextMargin;
    DoTextDrawing(info, text, textRect, flags);
}
