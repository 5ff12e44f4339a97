#include "FxVTCtrls.h"

#include "LcLib.h"
#include "SysServ.h"
#include "SysStr.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Category nodes own a TNodeCaption in their node data.
constexpr quint16 vsCaption = vsUser;

bool isMirroredKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Runs f with the flag set, restoring it on every path.
template <class F>
void withFlag(bool& flag, bool value, F&& f)
{
    const bool saved = flag;
    flag = value;
    try {
        f();
    } catch (...) {
        flag = saved;
        throw;
    }
    flag = saved;
}
}  // namespace

// ---- header and options
TfxVTHeader::TfxVTHeader(TBaseVirtualTree* owner) : TVTHeader(owner)
{
    parentFont_ = true;
    FontChanged();
}

void TfxVTHeader::FontChanged()
{
    height_ = Font_tmHeight(font_) + 5;
    owner_->OptionsChanged();
}

void TfxVTHeader::ParentFontChanged()
{
    // The tree's font is the header's whole answer to a parent font change.
    if (!parentFont_)
        return;
    font_ = owner_->font();
    FontChanged();
    owner_->Invalidate();
}

TfxVirtualTreeOptions::TfxVirtualTreeOptions(TBaseVirtualTree* owner) : TStringTreeOptions(owner)
{
    selection_ = TVTSelectionOptions{toRightClickSelect};
}

// ---- tree
TfxVirtualTree::TfxVirtualTree(QObject* AOwner) : TCustomVirtualStringTree(AOwner)
{
    CreateParts();
    CheckImageKind = 4;
    HintMode = hmTooltip;
    EditDelay = 500;
    IncrementalSearch = isAll;
    applyBorderStyle();
    AdjustNodeHeight();
}

void TfxVirtualTree::Loaded()
{
    TCustomVirtualStringTree::Loaded();
    AdjustNodeHeight();
}

void TfxVirtualTree::SetBorderStyle(TfxBorderStyle value)
{
    borderStyle_ = value;
    applyBorderStyle();
}

void TfxVirtualTree::applyBorderStyle()
{
    int headerStyle = 2;
    switch (XBorderStyle(borderStyle_, false)) {
    case xbsFlat:
        platformBorder_ = 0;
        bevelKind_ = 2;
        headerStyle = 1;
        scrollBarStyle_ = 2;
        break;
    case xbs3D:
        platformBorder_ = 1;
        bevelKind_ = 0;
        headerStyle = 0;
        scrollBarStyle_ = 0;
        break;
    default:
        platformBorder_ = 0;
        bevelKind_ = borderStyle_ == xbsNone ? 0 : 1;
        headerStyle = 2;
        scrollBarStyle_ = 1;
        break;
    }
    header_->Style = headerStyle;
    if (platformBorder_) {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    } else if (bevelKind_ == 1) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setLineWidth(1);
    } else if (bevelKind_ == 2) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setLineWidth(1);
    } else
        setFrameShape(QFrame::NoFrame);
    OptionsChanged();
}

void TfxVirtualTree::AdjustNodeHeight()
{
    const int h = std::max(16, Font_tmHeight(font()) + 1);
    if (h == DefaultNodeHeight())
        return;
    SetDefaultNodeHeight(h);
    if (RootNodeCount() > 0)
        ResetNodeHeights();
}

void TfxVirtualTree::FontChanged()
{
    TCustomVirtualStringTree::FontChanged();
    AdjustNodeHeight();
}

void TfxVirtualTree::DisableControls()
{
    BeginUpdate();
    ++disableCount_;
}

void TfxVirtualTree::EnableControls()
{
    if (disableCount_ > 0)
        --disableCount_;
    EndUpdate();
}

void TfxVirtualTree::AdviseChangeEvent(bool structureChange, PVirtualNode node, TChangeReason reason)
{
    if (disableCount_ > 0)
        return;
    TCustomVirtualStringTree::AdviseChangeEvent(structureChange, node, reason);
}

PVirtualNode TfxVirtualTree::GetItem(PVirtualNode node, int index)
{
    PVirtualNode n = GetFirstChild(node);
    for (int i = 0; n && i < index; ++i)
        n = GetNextSibling(n);
    return index < 0 ? nullptr : n;
}

bool TfxVirtualTree::CanFocus() const
{
    const QWidget* parent = parentWidget();
    return (!parent || (parent->isEnabled() && parent->isVisible())) && isEnabled() && isVisible();
}

void TfxVirtualTree::SelectNode(PVirtualNode node, bool focus, bool scroll)
{
    if (!node) {
        node = FocusedNode();
        while (node && node != RootNode() && !FullyVisible(node))
            node = node->Parent;
        if (node == RootNode())
            node = nullptr;
        if (!node)
            node = GetFirstVisible();
    }
    if (!node) {
        ClearSelection();
        if (focus)
            SetFocusedNode(nullptr);
        return;
    }
    SetFullyVisible(node, true);
    ClearSelection();
    SetSelected(node, true);
    if (focus)
        SetFocusedNode(node);
    if (scroll)
        ScrollIntoView(node, false);
}

void TfxVirtualTree::DeleteNode(PVirtualNode node)
{
    if (!node || node == RootNode())
        return;
    PVirtualNode next = nullptr;
    if (node == FocusedNode()) {
        next = GetNextVisibleSibling(node);
        if (!next)
            next = GetPreviousVisibleSibling(node);
        if (!next && node->Parent != RootNode())
            next = node->Parent;
    }
    TCustomVirtualStringTree::DeleteNode(node);
    if (next) {
        ClearSelection();
        SetSelected(next, true);
        SetFocusedNode(next);
    }
}

PVirtualNode TfxVirtualTree::EnumNodes(PVirtualNode node, const TfxVTEnumProc& callback, int flags, void* data)
{
    PVirtualNode top = node ? node : RootNode();
    PVirtualNode n = node ? node : GetFirstChild(nullptr);
    while (n) {
        InitNode(n);
        const bool checked = IsChecked(n);
        const bool mixed = IsMixed(n);
        const bool parent = HasChildren(n) || n->ChildCount > 0;
        bool call = true;
        if (flags & enChecked) {
            call = checked || mixed;
            if ((flags & enSkipMixedParents) && mixed && parent)
                call = false;
        }
        if ((flags & enSkipCheckedParents) && checked && parent)
            call = false;
        if (call && !callback(this, n, NodeDataSize() ? GetNodeData(n) : nullptr, data))
            return n;
        PVirtualNode next = ((flags & enNoDescendChecked) && checked && parent) ? nullptr : GetFirstChild(n);
        for (PVirtualNode m = n; !next && m && m != top; m = m->Parent)
            if (m->NextSibling)
                next = GetNextSibling(m);
        n = next;
    }
    return nullptr;
}

void TfxVirtualTree::CheckAll(PVirtualNode node)
{
    BeginUpdate();
    try {
        EnumNodes(node, [this](TBaseVirtualTree*, PVirtualNode n, void*, void*) {
            SetCheckState(n, csCheckedNormal);
            return true;
        }, 0);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfxVirtualTree::UncheckAll(PVirtualNode node)
{
    BeginUpdate();
    try {
        EnumNodes(node, [this](TBaseVirtualTree*, PVirtualNode n, void*, void*) {
            SetCheckState(n, csUncheckedNormal);
            return true;
        }, enChecked | enSkipMixedParents);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TfxVirtualTree::HasChecks(PVirtualNode node)
{
    return EnumNodes(node, [](TBaseVirtualTree*, PVirtualNode, void*, void*) { return false; }, enChecked) != nullptr;
}

PVirtualNode TfxVirtualTree::GetCatNode(const QString& path)
{
    if (NodeDataSize() < int(sizeof(TNodeCaption))) {
        if (RootNodeCount() > 0)
            BUG(QStringLiteral("TfxVirtualTree.GetCatNode: node data too small for captions"));
        SetNodeDataSize(int(sizeof(TNodeCaption)));
    }
    PVirtualNode parent = nullptr;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) {
        const QString caption = _(part);
        PVirtualNode found = nullptr;
        for (PVirtualNode c = GetFirstChild(parent); c; c = GetNextSibling(c))
            if (Text(c).compare(caption, Qt::CaseInsensitive) == 0) {
                found = c;
                break;
            }
        if (!found) {
            found = AddChild(parent);
            InitNode(found);
            new (GetNodeData(found)) TNodeCaption{caption};
            found->States |= vsCaption;
        }
        parent = found;
    }
    return parent;
}

QString TfxVirtualTree::NodeCaption(PVirtualNode node) const
{
    return node && node->Has(vsCaption) ? static_cast<TNodeCaption*>(node->Data())->Caption : QString();
}

void TfxVirtualTree::DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text)
{
    if (node->Has(vsCaption) && !OnGetText)
        text = NodeCaption(node);
    TCustomVirtualStringTree::DoGetText(node, column, type, text);
}

void TfxVirtualTree::DoFreeNode(PVirtualNode node)
{
    node->States |= vsOnFreeNodeCallRequired;
    TCustomVirtualStringTree::DoFreeNode(node);
    if (node->Has(vsCaption)) {
        static_cast<TNodeCaption*>(node->Data())->~TNodeCaption();
        node->States &= ~vsCaption;
    }
}

bool TfxVirtualTree::get_RtCheckMultiSelect() const
{
    return checkMultiSelect_ && TreeOptions()->MiscOptions().Contains(toCheckSupport) &&
           TreeOptions()->SelectionOptions().Contains(toMultiSelect);
}

void TfxVirtualTree::set_RtCheckMultiSelect(bool value)
{
    checkMultiSelect_ = value;
    TVTMiscOptions misc = TreeOptions()->MiscOptions();
    TVTSelectionOptions sel = TreeOptions()->SelectionOptions();
    if (value) {
        misc.Include(toCheckSupport);
        sel.Include(toMultiSelect);
    } else {
        misc.Exclude(toCheckSupport);
        sel.Exclude(toMultiSelect);
    }
    TreeOptions()->SetMiscOptions(misc);
    TreeOptions()->SetSelectionOptions(sel);
    CheckMultiHasChecks();
}

void TfxVirtualTree::CheckMultiHasChecks()
{
    if (!get_RtCheckMultiSelect() || UpdateCount() > 0)
        return;
    const bool has = HasChecks(nullptr);
    if (has != hasChecks_) {
        hasChecks_ = has;
        InvalidateNode(FocusedNode());
    }
}

void TfxVirtualTree::DoChecked(PVirtualNode node)
{
    TCustomVirtualStringTree::DoChecked(node);
    CheckMultiHasChecks();
}

void TfxVirtualTree::DoUpdating(TVTUpdateState state)
{
    TCustomVirtualStringTree::DoUpdating(state);
    if (state == usEnd)
        CheckMultiHasChecks();
}

void TfxVirtualTree::AddToSelection(PVirtualNode node)
{
    TCustomVirtualStringTree::AddToSelection(node);
    if (mirroring_ && node)
        SetCheckState(node, csCheckedNormal);
}

void TfxVirtualTree::RemoveFromSelection(PVirtualNode node)
{
    if (mirroring_ && node && Selected(node))
        SetCheckState(node, csUncheckedNormal);
    TCustomVirtualStringTree::RemoveFromSelection(node);
}

void TfxVirtualTree::InternalClearSelection()
{
    if (mirroring_) {
        BeginUpdate();
        for (PVirtualNode n : GetSortedSelection())
            SetCheckState(n, csUncheckedNormal);
        EndUpdate();
    }
    TCustomVirtualStringTree::InternalClearSelection();
}

void TfxVirtualTree::SelectNodes(PVirtualNode start, PVirtualNode end, bool addOnly)
{
    TCustomVirtualStringTree::SelectNodes(start, end, addOnly);
    if (mirroring_)
        for (PVirtualNode n : GetSortedSelection())
            SetCheckState(n, csCheckedNormal);
}

void TfxVirtualTree::keyPressEvent(QKeyEvent* e)
{
    const bool mirror = get_RtCheckMultiSelect() && (e->modifiers() & Qt::ShiftModifier) && isMirroredKey(e->key()) &&
                        !IsEditing();
    withFlag(mirroring_, mirror, [&] { TCustomVirtualStringTree::keyPressEvent(e); });
}

void TfxVirtualTree::mousePressEvent(QMouseEvent* e)
{
    const bool mirror = get_RtCheckMultiSelect() && (e->modifiers() & Qt::ControlModifier) &&
                        (e->button() == Qt::LeftButton || e->button() == Qt::RightButton);
    withFlag(mirroring_, mirror, [&] { TCustomVirtualStringTree::mousePressEvent(e); });
}

void TfxVirtualTree::Click()
{
    if (SelectHotNodeOnClick && TreeOptions()->PaintOptions().Contains(toHotTrack) && HotNode()) {
        PVirtualNode hot = HotNode();
        ClearSelection();
        SetSelected(hot, true);
        SetFocusedNode(hot);
    }
    TCustomVirtualStringTree::Click();
}

int TfxVirtualTree::DoCompare(PVirtualNode node1, PVirtualNode node2, int column)
{
    if (OnCompareNodes)
        return TCustomVirtualStringTree::DoCompare(node1, node2, column);
    return QString::localeAwareCompare(Text(node1, column), Text(node2, column));
}

int TfxVirtualTree::DoIncrementalSearch(PVirtualNode node, const QString& text)
{
    if (OnIncrementalSearch)
        return TCustomVirtualStringTree::DoIncrementalSearch(node, text);
    return WideCompareStartsText(text, Text(node, FocusedColumn()));
}

void TfxVirtualTree::DoPaintNode(TVTPaintInfo& info)
{
    bool defaultDraw = true;
    if (OnPaintNode)
        OnPaintNode(this, info.Canvas, info.Node, info, defaultDraw);
    if (defaultDraw)
        TCustomVirtualStringTree::DoPaintNode(info);
}

void TfxVirtualTree::PaintCheckImage(TCanvas* canvas, const TVTPaintInfo& info)
{
    TCustomVirtualStringTree::PaintCheckImage(canvas, info);
    // With nothing checked the focused node is the implied choice: a small arrow in its box.
    if (get_RtCheckMultiSelect() && !hasChecks_ && info.Node == FocusedNode()) {
        QPainter* p = canvas->Painter();
        const int x = info.CheckPos.x() + 6, y = info.CheckPos.y() + 4;
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        p->drawPolygon(QList<QPoint>{QPoint(x - 1, y - 1), QPoint(x - 1, y + 5), QPoint(x + 2, y + 2)});
    }
}

void TfxVirtualTree::DetermineLineTypes(PVirtualNode node, QList<TVTLineType>& lines)
{
    TCustomVirtualStringTree::DetermineLineTypes(node, lines);
    const TVTPaintOptions po = TreeOptions()->PaintOptions();
    if (lines.isEmpty() || !po.Contains(toShowRoot) || !po.Contains(toShowTreeLines))
        return;
    lines[0] = node->Parent == RootNode() && HasChildren(node) ? ltRight : ltNone;
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxVirtualTree>();
    return true;
}();
}  // namespace
