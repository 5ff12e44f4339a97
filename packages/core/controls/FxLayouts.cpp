#include "FxLayouts.h"

#include "ActnList.h"
#include "FxForms.h"
#include "FxSB.h"
#include "Forms.h"
#include "Messages.h"
#include "SysServ.h"
#include "SysStr.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QStyle>
#include <QTextEdit>

namespace {
const TfxBorderEdge kEdges[4] = {xbeLeft, xbeTop, xbeRight, xbeBottom};

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = qint64(a) * b;
    const qint64 q = p >= 0 ? (2 * p + c) / (2 * qint64(c)) : -((-2 * p + c) / (2 * qint64(c)));
    return int(q);
}

bool horizontal(TfxBorderEdge e) { return e == xbeLeft || e == xbeRight; }

TfxBorderEdge opposite(TfxBorderEdge e)
{
    switch (e) {
    case xbeLeft: return xbeRight;
    case xbeTop: return xbeBottom;
    case xbeRight: return xbeLeft;
    default: return xbeTop;
    }
}

bool contains(const TRect& r, QPoint p) { return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom; }

int barThickness() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// Decides the smaller gap: edits, combo boxes, memos, check boxes.
bool isEditLike(const QWidget* c)
{
    if (!c)
        return false;
    if (qobject_cast<const TfxCustomEdit*>(c) || qobject_cast<const QLineEdit*>(c) || qobject_cast<const QComboBox*>(c) ||
        qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c))
        return true;
    const QString cls = QString::fromLatin1(c->metaObject()->className());
    return cls.contains(QLatin1String("CheckBox"), Qt::CaseInsensitive) || StrCompMask(cls, QStringLiteral("Tcx*Edit"), u'*', u'?');
}

QChar getHotkey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&')
                return caption[i + 1];
            ++i;
        }
    return {};
}

// The index of a class's published "Lab" property (the caption label of edits), -1 when it has none.
int labPropertyIndex(const QMetaObject* mo)
{
    static QHash<const QMetaObject*, int> cache;
    auto it = cache.constFind(mo);
    if (it == cache.constEnd())
        it = cache.insert(mo, mo->indexOfProperty("Lab"));
    return *it;
}

bool canFocus(const QWidget* w)
{
    return w && w->isEnabled() && ControlVisible(w) && w->focusPolicy() != Qt::NoFocus;
}

TfxLayoutGrid* gridOf(QWidget* w) { return w ? qobject_cast<TfxLayoutGrid*>(w->parentWidget()) : nullptr; }

// The line shown over the grid while an edge is dragged: a halftone strip.
class TSplitLine : public QWidget {
public:
    explicit TSplitLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutAttributes::TfxLayoutAttributes(TfxLayoutPanel* panel) : QObject(panel), panel_(panel) {}

void TfxLayoutAttributes::Assign(const TfxLayoutAttributes* source)
{
    if (!source)
        return;
    hAlign_ = source->hAlign_;
    vAlign_ = source->vAlign_;
    panel_->DoChanged(false);
}

void TfxLayoutAttributes::SetHAlign(TfxLayoutHAlign value)
{
    if (hAlign_ != value) {
        hAlign_ = value;
        panel_->DoChanged(false);
    }
}

void TfxLayoutAttributes::SetVAlign(TfxLayoutVAlign value)
{
    if (vAlign_ != value) {
        vAlign_ = value;
        panel_->DoChanged(false);
    }
}

bool TfxLayoutAttributes::AutoWidth() const { return panel_->AutoWidth(); }
void TfxLayoutAttributes::SetAutoWidth(bool value) { panel_->SetAutoWidth(value); }
bool TfxLayoutAttributes::AutoHeight() const { return panel_->AutoHeight(); }
void TfxLayoutAttributes::SetAutoHeight(bool value) { panel_->SetAutoHeight(value); }
int TfxLayoutAttributes::Indent() const { return panel_->Indent(); }
void TfxLayoutAttributes::SetIndent(int value) { panel_->SetIndent(value); }

bool TfxLayoutAttributes::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("HAlign"))
        return hAlign_ != xhaInherit;
    if (name == QLatin1String("VAlign"))
        return vAlign_ != xvaInherit;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutPanels::TfxLayoutPanels(TfxLayoutPanel* owner)
    : TCollection(owner, [](TCollection* c) -> TCollectionItem* { return new TfxLayoutPanel(c); }), owner_(owner)
{
}

TfxLayoutPanel* TfxLayoutPanels::Items(int index) const
{
    return static_cast<TfxLayoutPanel*>(TCollection::Items(index));
}

TfxLayoutPanel* TfxLayoutPanels::Insert(int index)
{
    BeginUpdate();
    TfxLayoutPanel* panel = nullptr;
    try {
        panel = static_cast<TfxLayoutPanel*>(TCollection::Insert(index));
        EndUpdate();
    } catch (...) {
        if (UpdateCount() > 0)
            EndUpdate();
        delete panel;
        throw;
    }
    return panel;
}

void TfxLayoutPanels::Assign(const TfxLayoutPanels* source)
{
    if (!source || source == this)
        return;
    TfxLayoutGrid* grid = owner_ ? owner_->GetGrid() : nullptr;
    if (grid)
        grid->BeginUpdate();
    try {
        BeginUpdate();
        Clear();
        for (int i = 0; i < source->Count(); ++i)
            Add()->Assign(source->Items(i));
        EndUpdate();
    } catch (...) {
        if (grid)
            grid->EndUpdate();
        throw;
    }
    if (grid)
        grid->EndUpdate();
}

void TfxLayoutPanels::Update(TCollectionItem*)
{
    if (TfxLayoutGrid* grid = owner_ ? owner_->GetGrid() : nullptr) {
        grid->tabOrder_.clear();
        grid->LayoutChanged();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutPanel::TfxLayoutPanel(TCollection* collection) : TCollectionItem(collection)
{
    init();
}

TfxLayoutPanel::TfxLayoutPanel(TCollection* collection, TfxLayoutGrid* grid) : TCollectionItem(collection), grid_(grid)
{
    init();
}

void TfxLayoutPanel::init()
{
    attributes_ = new TfxLayoutAttributes(this);
    panels_ = new TfxLayoutPanels(this);
}

TfxLayoutPanel::~TfxLayoutPanel() = default;

TfxLayoutGrid* TfxLayoutPanel::GetGrid() const
{
    const TfxLayoutPanel* p = this;
    while (TfxLayoutPanel* parent = p->Parent())
        p = parent;
    return p == this ? grid_ : p->GetGrid();
}

TfxLayoutPanel* TfxLayoutPanel::Parent() const
{
    auto* c = static_cast<TfxLayoutPanels*>(Collection());
    return c ? c->owner_ : nullptr;
}

int TfxLayoutPanel::ChildCount() const { return panels_->Count(); }
TfxLayoutPanel* TfxLayoutPanel::Child(int index) const { return panels_->Items(index); }

void TfxLayoutPanel::SetCaption(const QString& value)
{
    if (caption_ != value) {
        caption_ = value;
        DoChanged(false);
    }
}

void TfxLayoutPanel::SetBlockMode(TfxLayoutBlockMode value)
{
    if (blockMode_ != value) {
        blockMode_ = value;
        DoChanged(false);
    }
}

void TfxLayoutPanel::SetGrouping(bool value)
{
    if (grouping_ != value) {
        grouping_ = value;
        DoChanged(true);
    }
}

void TfxLayoutPanel::SetIndent(int value)
{
    if (indent_ != value) {
        indent_ = value;
        DoChanged(false);
    }
}

void TfxLayoutPanel::SetPadding(TfxBorderEdges value)
{
    if (!(padding_ == value)) {
        padding_ = value;
        DoChanged(true);
    }
}

void TfxLayoutPanel::SetPanels(TfxLayoutPanels* value)
{
    panels_->Assign(value);
}

void TfxLayoutPanel::SetControl(QWidget* value)
{
    if (control_ == value)
        return;
    TfxLayoutGrid* grid = GetGrid();
    int takenW = 0, takenH = 0;
    if (TfxLayoutGrid* other = gridOf(value)) {
        TfxLayoutPanel* holder = nullptr;
        if (other->root_->FindControl(value, holder)) {
            takenW = holder->designW_;
            takenH = holder->designH_;
        }
        other->root_->RemoveControl(value);
    }
    QWidget* old = control_;
    control_ = value;
    if (old && grid) {
        TfxLayoutPanel* elsewhere = nullptr;
        if (!grid->root_->FindControl(old, elsewhere))
            grid->unwatch(old);
    }
    if (takenW > 0) {
        designW_ = takenW;
        designH_ = takenH;
    } else if (value) {
        designW_ = value->width();
        designH_ = value->height();
    }
    if (value && grid) {
        if (value->parentWidget() != grid) {
            const bool visible = ControlVisible(value);
            value->setParent(grid);
            value->setVisible(visible);
        }
        grid->watch(value);
    }
    DoChanged(false);
}

void TfxLayoutPanel::Assign(const TfxLayoutPanel* source)
{
    if (!source || source == this)
        return;
    TfxLayoutGrid* grid = GetGrid();
    if (grid)
        grid->BeginUpdate();
    try {
        SetBlockMode(source->blockMode_);
        attributes_->Assign(source->attributes_);
        SetCaption(source->caption_);
        QWidget* control = nullptr;
        if (source->control_ && grid)
            if (QObject* owner = ::Owner(grid))
                control = qobject_cast<QWidget*>(FindComponent(owner, source->control_->objectName()));
        SetControl(control);
        name_ = source->name_;
        designW_ = source->designW_;
        designH_ = source->designH_;
        SetGrouping(source->grouping_);
        autoWidth_ = source->autoWidth_;
        autoHeight_ = source->autoHeight_;
        SetIndent(source->indent_);
        resizeMode_ = source->resizeMode_;
        if (!source->IsParent(this))
            panels_->Assign(source->panels_);
    } catch (...) {
        if (grid)
            grid->EndUpdate();
        throw;
    }
    if (grid)
        grid->EndUpdate();
}

bool TfxLayoutPanel::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("Caption"))
        return !caption_.isEmpty();
    if (name == QLatin1String("Name"))
        return !name_.isEmpty();
    if (name == QLatin1String("BlockMode"))
        return blockMode_ != xbmDefault;
    if (name == QLatin1String("Grouping"))
        return !Parent() || grouping_;
    if (name == QLatin1String("Indent"))
        return indent_ != -1;
    if (name == QLatin1String("AutoWidth"))
        return autoWidth_;
    if (name == QLatin1String("AutoHeight"))
        return autoHeight_;
    if (name == QLatin1String("Padding"))
        return !(padding_ == xbeAll);
    if (name == QLatin1String("ResizeMode"))
        return resizeMode_ != xrmNone;
    return true;
}

bool TfxLayoutPanel::findPanel(const std::function<bool(const TfxLayoutPanel*)>& match, TfxLayoutPanel*& panel)
{
    if (match(this)) {
        panel = this;
        return true;
    }
    for (int i = 0; i < panels_->Count(); ++i)
        if (Child(i)->findPanel(match, panel))
            return true;
    return false;
}

bool TfxLayoutPanel::FindControl(const QWidget* control, TfxLayoutPanel*& panel)
{
    return control && findPanel([control](const TfxLayoutPanel* p) { return p->control_ == control; }, panel);
}

bool TfxLayoutPanel::FindControlByName(const QString& name, TfxLayoutPanel*& panel)
{
    return findPanel([&name](const TfxLayoutPanel* p) {
        return p->control_ && p->control_->objectName().compare(name, Qt::CaseInsensitive) == 0;
    }, panel);
}

bool TfxLayoutPanel::FindByName(const QString& name, TfxLayoutPanel*& panel)
{
    return findPanel([&name](const TfxLayoutPanel* p) { return p->name_.compare(name, Qt::CaseInsensitive) == 0; },
                     panel);
}

TfxLayoutPanel* TfxLayoutPanel::FindByName(const QString& name)
{
    TfxLayoutPanel* panel = nullptr;
    if (!FindByName(name, panel))
        throw Exception(QStringLiteral("Layout: panel \"%1\" not found").arg(name));
    return panel;
}

bool TfxLayoutPanel::RemoveControl(const QWidget* control)
{
    bool any = false;
    if (control && control_ == control) {
        SetControl(nullptr);
        any = true;
    }
    for (int i = 0; i < panels_->Count(); ++i)
        any = Child(i)->RemoveControl(control) || any;
    return any;
}

void TfxLayoutPanel::ShowControls(bool visible)
{
    TfxLayoutGrid* grid = GetGrid();
    if (grid)
        grid->BeginUpdate();
    std::function<void(TfxLayoutPanel*)> walk = [&](TfxLayoutPanel* p) {
        if (QWidget* c = p->control_) {
            bool show = visible;
            if (auto* action = qobject_cast<TCustomAction*>(c->property("Action").value<QObject*>()))
                show = show && action->isVisible();
            SetControlVisible(c, show);
        }
        for (int i = 0; i < p->panels_->Count(); ++i)
            walk(p->Child(i));
    };
    walk(this);
    if (grid)
        grid->EndUpdate();
}

TfxLayoutPanel* TfxLayoutPanel::SetParent(TfxLayoutPanel* parent)
{
    if (!parent || parent == Parent())
        return this;
    if (parent == this || parent->IsParent(this))
        throw Exception(QStringLiteral("Layout: a panel cannot move into itself"));
    if (!Parent())
        throw Exception(QStringLiteral("Layout: the root panel cannot move"));
    TfxLayoutGrid* oldGrid = GetGrid();
    TfxLayoutGrid* newGrid = parent->GetGrid();
    if (oldGrid)
        oldGrid->BeginUpdate();
    if (newGrid && newGrid != oldGrid)
        newGrid->BeginUpdate();
    TfxLayoutPanel* moved = parent->panels_->Add();
    moved->caption_ = caption_;
    moved->name_ = name_;
    moved->blockMode_ = blockMode_;
    moved->grouping_ = grouping_;
    moved->indent_ = indent_;
    moved->autoWidth_ = autoWidth_;
    moved->autoHeight_ = autoHeight_;
    moved->padding_ = padding_;
    moved->attributes_->hAlign_ = attributes_->hAlign_;
    moved->attributes_->vAlign_ = attributes_->vAlign_;
    moved->resizeMode_ = resizeMode_;
    moved->designW_ = designW_;
    moved->designH_ = designH_;
    // The subtree goes over whole: the child collections change hands.
    std::swap(moved->panels_, panels_);
    moved->panels_->owner_ = moved;
    moved->panels_->QObject::setParent(moved);
    panels_->owner_ = this;
    panels_->QObject::setParent(this);
    moved->control_ = control_;
    control_ = nullptr;
    std::function<void(TfxLayoutPanel*)> rehome = [&](TfxLayoutPanel* p) {
        if (QWidget* c = p->control_; c && newGrid && c->parentWidget() != newGrid) {
            if (oldGrid)
                oldGrid->unwatch(c);
            const bool visible = ControlVisible(c);
            c->setParent(newGrid);
            c->setVisible(visible);
            newGrid->watch(c);
        }
        p->Reset();
        for (int i = 0; i < p->panels_->Count(); ++i)
            rehome(p->Child(i));
    };
    rehome(moved);
    delete this;
    if (newGrid && newGrid != oldGrid) {
        newGrid->tabOrder_.clear();
        newGrid->EndUpdate();
    }
    if (oldGrid) {
        oldGrid->tabOrder_.clear();
        oldGrid->EndUpdate();
    }
    return moved;
}

void TfxLayoutPanel::DoChanged(bool resetCaches)
{
    if (resetCaches)
        Reset();
    if (auto* c = static_cast<TfxLayoutPanels*>(Collection()))
        c->Update(this);
    else if (TfxLayoutGrid* grid = GetGrid()) {
        grid->tabOrder_.clear();
        grid->LayoutChanged();
    }
}

void TfxLayoutPanel::Invalidate()
{
    if (TfxLayoutGrid* grid = GetGrid())
        grid->update(GetBoundsRect().ToQRect());
}

void TfxLayoutPanel::Reset()
{
    showing_ = -1;
    hasBorder_ = -1;
    rtValid_ = false;
    hasAutoW_ = hasAutoH_ = false;
    retry_ = false;
    ctrlBounds_ = QRect();
    for (int i = 0; i < panels_->Count(); ++i)
        Child(i)->Reset();
}

bool TfxLayoutPanel::Showing()
{
    if (showing_ < 0) {
        bool s = false;
        for (int i = 0; i < panels_->Count() && !s; ++i)
            s = Child(i)->Showing();
        if (!s && control_)
            s = ControlVisible(control_);
        showing_ = s ? 1 : 0;
    }
    return showing_ > 0;
}

bool TfxLayoutPanel::IsRow()
{
    TfxLayoutPanel* p = Parent();
    return p && p->GetRt_BlockMode() == xbmRows;
}

bool TfxLayoutPanel::InGroup() const
{
    for (TfxLayoutPanel* p = Parent(); p; p = p->Parent())
        if (p->grouping_)
            return true;
    return false;
}

bool TfxLayoutPanel::IsParent(const TfxLayoutPanel* p) const
{
    for (TfxLayoutPanel* a = Parent(); a; a = a->Parent())
        if (a == p)
            return true;
    return false;
}

TfxLayoutPanel* TfxLayoutPanel::GetNextVisible()
{
    TfxLayoutPanel* p = Parent();
    if (!p)
        return nullptr;
    for (int i = Index() + 1; i < p->panels_->Count(); ++i)
        if (p->Child(i)->Showing())
            return p->Child(i);
    return nullptr;
}

TfxLayoutPanel* TfxLayoutPanel::GetPrevVisible()
{
    TfxLayoutPanel* p = Parent();
    if (!p)
        return nullptr;
    for (int i = Index() - 1; i >= 0; --i)
        if (p->Child(i)->Showing())
            return p->Child(i);
    return nullptr;
}

bool TfxLayoutPanel::IsFirst()
{
    TfxLayoutPanel* p = Parent();
    return p && p->GetFirstChild(true) == this;
}

bool TfxLayoutPanel::IsLast()
{
    TfxLayoutPanel* p = Parent();
    return p && p->GetLastChild(true) == this;
}

TfxLayoutPanel* TfxLayoutPanel::GetFirstChild(bool onlyVisible)
{
    for (int i = 0; i < panels_->Count(); ++i)
        if (!onlyVisible || Child(i)->Showing())
            return Child(i);
    return nullptr;
}

TfxLayoutPanel* TfxLayoutPanel::GetLastChild(bool onlyVisible)
{
    for (int i = panels_->Count() - 1; i >= 0; --i)
        if (!onlyVisible || Child(i)->Showing())
            return Child(i);
    return nullptr;
}

TfxLayoutPanel* TfxLayoutPanel::GetNextByEdge(TfxBorderEdge edge)
{
    if (!Parent())
        return nullptr;
    if (IsRow()) {
        if (edge == xbeTop)
            return GetPrevVisible();
        if (edge == xbeBottom)
            return GetNextVisible();
        return nullptr;
    }
    if (edge == xbeLeft)
        return GetPrevVisible();
    if (edge == xbeRight)
        return GetNextVisible();
    return nullptr;
}

TfxLayoutPanel* TfxLayoutPanel::GetAdjacentByEdge(TfxLayoutPanel* limit, TfxBorderEdge edge)
{
    for (TfxLayoutPanel* p = this; p && p != limit; p = p->Parent())
        if (TfxLayoutPanel* n = p->GetNextByEdge(edge))
            return n;
    return nullptr;
}

void TfxLayoutPanel::updateRtAttrs()
{
    if (rtValid_)
        return;
    rtValid_ = true;
    TfxLayoutPanel* p = Parent();
    if (blockMode_ != xbmDefault)
        rtBlock_ = blockMode_;
    else
        rtBlock_ = p && p->GetRt_BlockMode() == xbmRows ? xbmCols : xbmRows;
    const TfxLayoutHAlign ha = attributes_->HAlign();
    const TfxLayoutVAlign va = attributes_->VAlign();
    rtHAlign_ = ha != xhaInherit ? ha : p ? p->GetRt_HAlign() : xhaLeft;
    rtVAlign_ = va != xvaInherit ? va : p ? p->GetRt_VAlign() : xvaTop;
    if (indent_ >= 0)
        rtIndent_ = indent_;
    else {
        rtIndent_ = 0;
        if (p && (IsRow() || IsFirst()))
            for (TfxLayoutPanel* a = p; a; a = a->Parent())
                if (a->indent_ >= 0) {
                    rtIndent_ = a->indent_;
                    break;
                }
    }
}

TfxLayoutBlockMode TfxLayoutPanel::GetRt_BlockMode() { updateRtAttrs(); return rtBlock_; }
TfxLayoutHAlign TfxLayoutPanel::GetRt_HAlign() { updateRtAttrs(); return rtHAlign_; }
TfxLayoutVAlign TfxLayoutPanel::GetRt_VAlign() { updateRtAttrs(); return rtVAlign_; }
int TfxLayoutPanel::GetRt_Indent() { updateRtAttrs(); return rtIndent_; }

int TfxLayoutPanel::GetRt_Indent_X()
{
    TfxLayoutGrid* grid = GetGrid();
    return GetRt_Indent() * (grid ? grid->GetCW() + 1 : 1);
}

void TfxLayoutPanel::calcBorderEdges()
{
    if (hasBorder_ >= 0)
        return;
    hasBorder_ = grouping_ ? 1 : 0;
    edges_ = TfxBorderEdges();
    TfxLayoutPanel* p = Parent();
    for (TfxBorderEdge e : {xbeTop, xbeBottom, xbeLeft, xbeRight}) {
        bool in = grouping_;
        if (!in && p) {
            TfxLayoutPanel* n = GetNextByEdge(e);
            in = n ? n->grouping_ : p->BorderEdges().Contains(e);
        }
        if (in)
            edges_.Include(e);
    }
}

bool TfxLayoutPanel::HasBorder()
{
    calcBorderEdges();
    return hasBorder_ > 0;
}

TfxBorderEdges TfxLayoutPanel::BorderEdges()
{
    calcBorderEdges();
    return edges_;
}

namespace {
bool hasBorderEdgeByChilds(TfxLayoutPanel* p, TfxBorderEdge e)
{
    if (!p)
        return false;
    if (p->BorderEdges().Contains(e))
        return true;
    const TfxLayoutBlockMode mode = p->GetRt_BlockMode();
    if ((horizontal(e) && mode == xbmRows) || (!horizontal(e) && mode == xbmCols)) {
        for (int i = 0; i < p->ChildCount(); ++i)
            if (p->Child(i)->Showing() && hasBorderEdgeByChilds(p->Child(i), e))
                return true;
        return false;
    }
    return hasBorderEdgeByChilds(e == xbeLeft || e == xbeTop ? p->GetFirstChild(true) : p->GetLastChild(true), e);
}

// p is the asking panel itself or the root of a nested grid.
bool hasBorderEdge(TfxLayoutPanel* asking, TfxLayoutPanel* p, TfxBorderEdge e, bool byChilds)
{
    bool r = byChilds ? hasBorderEdgeByChilds(p, e) : p->HasBorder();
    if (!r && p->Parent()) {
        TfxLayoutPanel* n = asking->GetNextByEdge(e);
        if (!n)
            r = p->Parent()->BorderEdges().Contains(e);
        else
            r = n->HasBorder() || (byChilds && hasBorderEdgeByChilds(n, opposite(e)));
    }
    return r;
}

bool neighbourEditLike(TfxLayoutPanel* n, TfxBorderEdge e)
{
    if (!n)
        return false;
    if (horizontal(e))
        return true;
    if (n->Control())
        return isEditLike(n->Control());
    if (n->ChildCount() == 0)
        return false;
    if (n->GetRt_BlockMode() == xbmCols) {
        for (int i = 0; i < n->ChildCount(); ++i)
            if (neighbourEditLike(n->Child(i), e))
                return true;
        return false;
    }
    return neighbourEditLike(e == xbeTop ? n->GetLastChild(true) : n->GetFirstChild(true), e);
}
}  // namespace

bool TfxLayoutPanel::CanResizeEdge(TfxBorderEdge edge) const
{
    if (horizontal(edge))
        return (resizeMode_ == xrmHorizontal || resizeMode_ == xrmBoth) && !autoWidth_;
    return (resizeMode_ == xrmVertical || resizeMode_ == xrmBoth) && !autoHeight_;
}

TRect TfxLayoutPanel::GetClientRect() const
{
    return TRect(left_ + pad_[xbeLeft], top_ + pad_[xbeTop], left_ + width_ - pad_[xbeRight],
                 top_ + height_ - pad_[xbeBottom]);
}

int TfxLayoutPanel::Caption_H() const
{
    TfxLayoutGrid* grid = GetGrid();
    return grid ? grid->GetCH() + 2 : 2;
}

void TfxLayoutPanel::calcPaddingSizes()
{
    for (int& p : pad_)
        p = 0;
    TfxLayoutGrid* grid = GetGrid();
    if (control_ && grid) {
        TfxLayoutGrid* nested = nullptr;
        const bool isLayout = TfxLayoutGrid::Ctrl_IsLayout(control_, nested);
        TfxLayoutPanel* root = grid->root_;
        for (TfxBorderEdge e : kEdges) {
            const bool hz = horizontal(e);
            auto gap = [&](int kind) { return hz ? grid->GetGapX(kind) : grid->GetGapY(kind); };
            const bool leading = e == xbeLeft || e == xbeTop;
            int v = 0;
            if (isLayout && hasBorderEdge(this, nested->root_, e, true) && !CanResizeEdge(e))
                v = leading ? 0 : -1;
            else if (!padding_.Contains(e))
                v = leading && (BorderEdges().Contains(e) || hasBorderEdge(this, this, e, true)) ? 1 : 0;
            else if (BorderEdges().Contains(e) || hasBorderEdge(this, this, e, true))
                v = gap(0);
            else if (!InGroup() && IsOutmost(root, e))
                v = 0;
            else {
                v = isEditLike(control_) && neighbourEditLike(GetAdjacentByEdge(root, e), e) ? gap(1) : gap(2);
                v = qMax(v, 1);
            }
            pad_[e] = v;
        }
    }
    if (!caption_.isEmpty())
        pad_[xbeTop] = Caption_H() + (control_ && grid ? grid->GetCY() : 0);
}

void TfxLayoutPanel::ctrlInitSize(int& w, int& h)
{
    QWidget* c = control_;
    TfxLayoutGrid* nested = nullptr;
    const bool isLayout = TfxLayoutGrid::Ctrl_IsLayout(c, nested);
    if (isLayout && nested != GetGrid())
        nested->EnsureLayout();
    w = c->width();
    h = c->height();
    if (autoWidth_)
        w = c->minimumWidth() > 0 ? c->minimumWidth() : designW_;
    if (autoHeight_)
        h = c->minimumHeight() > 0 ? c->minimumHeight() : designH_;
    if (isLayout && (autoWidth_ || nested->AutoSize()))
        w = nested->NaturalWidth() + 1;
    if (isLayout && (autoHeight_ || nested->AutoSize()))
        h = nested->NaturalHeight() + 1;
    ctrlIndent_ = GetRt_Indent_X();
    TfxEditLabel* lab = nullptr;
    if (const int idx = labPropertyIndex(c->metaObject()); idx >= 0)
        lab = qobject_cast<TfxEditLabel*>(c->metaObject()->property(idx).read(c).value<QObject*>());
    if (lab && lab->Visible()) {
        lab->Update();
        TRect lr;
        QRect u(c->x(), c->y(), w, h);
        if (lab->GetBoundsRect(lr))
            u = u.united(lr.ToQRect());
        labelPos_ = lab->Position();
        extraW_ = u.width() - w;
        extraH_ = u.height() - h;
        h = u.height();
        if (labelPos_ == lpLeft) {
            if (ctrlIndent_ < extraW_) {
                ctrlIndent_ = extraW_;
                w = u.width();
            } else
                w += ctrlIndent_;
        } else
            w = ctrlIndent_ + u.width();
    } else {
        w += ctrlIndent_;
        labelPos_ = lpLeft;
        extraW_ = extraH_ = 0;
    }
}

int TfxLayoutPanel::ctrlIndentW() const
{
    if (labelPos_ == lpLeft)
        return ctrlIndent_;
    if (labelPos_ == lpRight)
        return ctrlIndent_ + extraW_;
    return 0;
}

int TfxLayoutPanel::ctrlIndentH() const
{
    return labelPos_ == lpAbove || labelPos_ == lpBelow ? extraH_ : 0;
}

void TfxLayoutPanel::ctrlCalcSize(int& w, int& h) const
{
    if (labelPos_ == lpAbove || labelPos_ == lpBelow)
        w = qMax(w, extraW_);
    w += ctrlIndentW();
    h += ctrlIndentH();
}

void TfxLayoutPanel::calcBaseSize()
{
    left_ = top_ = width_ = height_ = 0;
    if (!Showing()) {
        if (!Parent())
            if (TfxLayoutGrid* grid = GetGrid())
                grid->naturalW_ = grid->naturalH_ = 2 * grid->borderWidth_;
        return;
    }
    calcPaddingSizes();
    TfxLayoutGrid* grid = GetGrid();
    if (control_) {
        ctrlInitSize(width_, height_);
    } else if (panels_->Count() == 0) {
        width_ = 8 * grid->GetCW();
        height_ = 2 * grid->GetCH();
    }
    width_ += Padding_W();
    height_ += Padding_H();
    if (panels_->Count() > 0) {
        int w = Padding_W(), h = Padding_H();
        const bool cols = GetRt_BlockMode() == xbmCols;
        for (int i = 0; i < panels_->Count(); ++i) {
            TfxLayoutPanel* c = Child(i);
            c->calcBaseSize();
            if (cols) {
                w += c->width_;
                h = qMax(h, c->height_ + Padding_H());
            } else {
                h += c->height_;
                w = qMax(w, c->width_ + Padding_W());
            }
            hasAutoW_ = hasAutoW_ || c->hasAutoW_;
            hasAutoH_ = hasAutoH_ || c->hasAutoH_;
        }
        width_ = qMax(width_, w);
        height_ = qMax(height_, h);
    } else if (control_) {
        hasAutoW_ = autoWidth_;
        hasAutoH_ = autoHeight_;
    }
    if (!Parent() && grid) {
        grid->naturalW_ = width_ + 2 * grid->borderWidth_;
        grid->naturalH_ = height_ + 2 * grid->borderWidth_;
    }
}

void TfxLayoutPanel::calcAutoSize(int w, int h)
{
    if (!Showing())
        return;
    if (hasAutoW_)
        width_ = qMax(width_, w);
    if (hasAutoH_)
        height_ = qMax(height_, h);
    const int n = panels_->Count();
    if (n == 0)
        return;
    const bool cols = GetRt_BlockMode() == xbmCols;
    int s = 0, d = 0, autos = 0;
    for (int i = 0; i < n; ++i) {
        TfxLayoutPanel* c = Child(i);
        s += cols ? c->width_ : c->height_;
        if (cols ? c->hasAutoW_ : c->hasAutoH_) {
            d += cols ? c->GetClientWidth() - c->ctrlIndentW() : c->GetClientHeight() - c->ctrlIndentH();
            ++autos;
        }
    }
    const int iw = width_ - Padding_W(), ih = height_ - Padding_H();
    const int extra = (cols ? iw : ih) - s;
    for (int i = 0; i < n; ++i) {
        TfxLayoutPanel* c = Child(i);
        const bool stretch = cols ? c->hasAutoW_ : c->hasAutoH_;
        int share = 0;
        if (stretch) {
            const int part = cols ? c->GetClientWidth() - c->ctrlIndentW() : c->GetClientHeight() - c->ctrlIndentH();
            // Stretchable parts that add up to nothing share the space equally.
            share = d > 0 ? mulDiv(part, extra, d) : extra / autos;
        }
        if (cols)
            c->calcAutoSize(c->width_ + share, ih);
        else
            c->calcAutoSize(iw, c->height_ + share);
    }
}

void TfxLayoutPanel::calcAdjust(int x, int y)
{
    if (!Showing())
        return;
    left_ = x;
    top_ = y;
    int cx = left_ + pad_[xbeLeft], cy = top_ + pad_[xbeTop];
    const bool cols = GetRt_BlockMode() == xbmCols;
    for (int i = 0; i < panels_->Count(); ++i) {
        TfxLayoutPanel* c = Child(i);
        c->calcAdjust(cx, cy);
        if (cols)
            cx += c->width_;
        else
            cy += c->height_;
    }
}

bool TfxLayoutPanel::ctrlSetBounds()
{
    QWidget* c = control_;
    TfxLayoutGrid* nested = nullptr;
    const bool nestedAuto = TfxLayoutGrid::Ctrl_IsLayout(c, nested) && nested->AutoSize();
    int w = c->width(), h = c->height();
    if (autoWidth_ || nestedAuto)
        w = width_ - Padding_W() - ctrlIndentW();
    if (autoHeight_ || nestedAuto)
        h = height_ - Padding_H() - ctrlIndentH();
    if (w != c->width() || h != c->height())
        c->resize(qMax(0, w), qMax(0, h));
    const bool took = c->width() == w && c->height() == h;
    const TRect r = GetClientRect();
    int cw = c->width(), ch = c->height();
    ctrlCalcSize(cw, ch);
    int x = r.Left, y = r.Top;
    switch (GetRt_HAlign()) {
    case xhaRight: x = r.Right - cw; break;
    case xhaCenter: x = r.Left + (r.Width() - cw) / 2; break;
    default: break;
    }
    switch (GetRt_VAlign()) {
    case xvaBottom: y = r.Bottom - ch; break;
    case xvaCenter: y = r.Top + (r.Height() - ch) / 2; break;
    default: break;
    }
    if (labelPos_ == lpAbove)
        y += extraH_;
    const QPoint pos(x + ctrlIndent_, y);
    if (c->pos() != pos)
        c->move(pos);
    ctrlBounds_ = c->geometry();
    return took;
}

bool TfxLayoutPanel::ctrlBoundsChanged() const
{
    const bool nonEmpty = width_ > 0 && height_ > 0;
    return !(control_ && nonEmpty == ControlVisible(control_) && control_->geometry() == ctrlBounds_);
}

bool TfxLayoutPanel::adjustSize(QList<QWidget*>& tabOrder)
{
    if (!Showing())
        return true;
    if (TfxLayoutPanel* p = Parent()) {
        if (IsRow())
            width_ = qMax(width_, p->width_ - p->Padding_W());
        else
            height_ = qMax(height_, p->height_ - p->Padding_H());
    }
    if (control_) {
        if (ctrlSetBounds() || retry_)
            tabOrder.append(control_);
        else {
            retry_ = true;
            return false;
        }
    }
    for (int i = 0; i < panels_->Count(); ++i)
        if (!Child(i)->adjustSize(tabOrder))
            return false;
    return true;
}

// ---- painting (frame lines and captions) ----------------------------------------------------------------------------
bool TfxLayoutPanel::leftToAncestor(TfxBorderEdge e)
{
    TfxLayoutPanel* p = Parent();
    if (!p)
        return false;
    const TfxLayoutBlockMode mode = p->GetRt_BlockMode();
    bool onEdge = false;
    switch (e) {
    case xbeLeft: onEdge = mode == xbmRows || IsFirst(); break;
    case xbeTop: onEdge = mode == xbmCols || IsFirst(); break;
    case xbeRight: onEdge = mode == xbmRows || IsLast(); break;
    case xbeBottom: onEdge = mode == xbmCols || IsLast(); break;
    }
    return onEdge && (p->BorderEdges().Contains(e) || p->leftToAncestor(e));
}

TRect TfxLayoutPanel::borderRect()
{
    TRect r = GetBoundsRect();
    TfxLayoutPanel* p = Parent();
    if (!p) {
        if (TfxLayoutGrid* grid = GetGrid()) {
            r.Right = grid->ClientWidth() - 1;
            r.Bottom = grid->ClientHeight() - 1;
        }
        return r;
    }
    const TRect pr = p->borderRect();
    const bool row = IsRow(), last = IsLast();
    if (row || last)
        r.Right = pr.Right;
    if (!row || last)
        r.Bottom = pr.Bottom;
    return r;
}

void TfxLayoutPanel::paint(TCanvas* canvas)
{
    if (!Showing())
        return;
    TfxLayoutGrid* grid = GetGrid();
    const TColor dk = DrawTheme()->FaceDkColor();
    TfxBorderEdges draw;
    for (TfxBorderEdge e : kEdges)
        if (BorderEdges().Contains(e) && !leftToAncestor(e))
            draw.Include(e);
    if (!draw.IsEmpty()) {
        TRect r = borderRect();
        r.Right += 1;
        r.Bottom += 1;
        DrawFrame3D(canvas, r, dk, dk, 1, draw, false);
    }
    for (int i = 0; i < panels_->Count(); ++i)
        Child(i)->paint(canvas);
    if (!caption_.isEmpty()) {
        canvas->Font = grid->font();
        canvas->FontColor = clWindow;
        canvas->Brush.Color = dk;
        canvas->Brush.Style = bsSolid;
        const QFontMetrics fm(grid->font());
        const QString plain = QString(caption_).replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        const int textW = qMin(width_, fm.horizontalAdvance(plain));
        const TRect tab = Bounds(left_, top_, textW + grid->GetCW() + 1, Caption_H());
        canvas->FillRect(tab);
        QPainter* painter = canvas->Painter();
        painter->save();
        painter->setFont(grid->font());
        painter->setPen(ToQColor(clWindow));
        // The whole caption with its accelerator underlined when it fits, else cut with an ellipsis.
        if (fm.horizontalAdvance(plain) <= tab.Width())
            painter->drawText(tab.ToQRect(), Qt::AlignCenter | Qt::TextShowMnemonic, caption_);
        else
            painter->drawText(tab.ToQRect(), Qt::AlignCenter, fm.elidedText(plain, Qt::ElideRight, tab.Width()));
        painter->restore();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutRoot::TfxLayoutRoot(TfxLayoutGrid* grid) : TfxLayoutPanel(nullptr, grid)
{
    grouping_ = true;
}

void TfxLayoutRoot::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QStringLiteral("Panels"),
        [this, &filer](const TResValue& value) {
            // The panels read replace the present ones; a failed read puts the present ones back.
            TfxLayoutPanels* before = panels_;
            panels_ = new TfxLayoutPanels(this);
            before->QObject::setParent(nullptr);
            filer.AddUndo([this, before] {
                if (TfxLayoutGrid* grid = GetGrid())
                    grid->replaced_.removeAll(before);
                TfxLayoutPanels* read = panels_;
                panels_ = before;
                before->QObject::setParent(this);
                delete read;
                DoChanged(true);
            });
            if (TfxLayoutGrid* grid = GetGrid())
                grid->replaced_.append(before);
            filer.ReadCollection(panels_, value);
        },
        [this, &filer] { return filer.WriteCollection(panels_); }, panels_->Count() > 0);
}

bool TfxLayoutRoot::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("Panels"))
        return false;
    return TfxLayoutPanel::IsPropStored(name);
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutGrid::TfxLayoutGrid(QObject* AOwner) : TCustomControl(AOwner)
{
    resize(180, 100);
    setMouseTracking(true);
    root_ = new TfxLayoutRoot(this);
    hsb_ = new TfxControlScrollBar(this, sbHorizontal);
    vsb_ = new TfxControlScrollBar(this, sbVertical);
    for (TfxControlScrollBar* sb : {hsb_, vsb_}) {
        sb->Smooth = true;
        // The layout places the controls at the scrolled positions itself.
        sb->OnScrollBy = [this](TfxControlScrollBar*, int, int, bool& handled) {
            handled = true;
            LayoutChanged();
        };
    }
    splitter_ = new TfxLayoutSplitter(this);
    for (TfxBorderEdge side : kEdges)
        edges_[side] = new TfxLayoutEdge(this, side);
}

TfxLayoutGrid::~TfxLayoutGrid()
{
    ++updateCount_;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->removeEventFilter(this);
    delete designer_;
    delete root_;
    root_ = nullptr;
    for (const QPointer<TfxLayoutPanels>& p : replaced_)
        delete p.data();
    delete splitter_;
    delete hsb_;
    delete vsb_;
}

void TfxLayoutGrid::SetScrollBars(TScrollStyle value)
{
    if (scrollBars_ != value) {
        scrollBars_ = value;
        LayoutChanged();
    }
}

void TfxLayoutGrid::SetLayout(TfxLayoutPanel* value)
{
    root_->Assign(value);
}

TfxLayoutPanels* TfxLayoutGrid::Panels() const
{
    return root_->Panels();
}

void TfxLayoutGrid::SetPanels(TfxLayoutPanels* value)
{
    root_->Panels()->Assign(value);
}

void TfxLayoutGrid::SetAutoSize(bool value)
{
    if (autoSize_ != value) {
        autoSize_ = value;
        LayoutChanged();
    }
}

void TfxLayoutGrid::SetBorderWidth(int value)
{
    if (borderWidth_ != value) {
        borderWidth_ = qMax(0, value);
        LayoutChanged();
    }
}

void TfxLayoutGrid::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        LayoutChanged();
}

void TfxLayoutGrid::Clear()
{
    BeginUpdate();
    try {
        root_->Panels()->Clear();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfxLayoutGrid::LayoutChanged()
{
    dirty_ = true;
    if (IsLoading(this))
        return;
    internalLayout(true);
}

void TfxLayoutGrid::EnsureLayout()
{
    if (dirty_ && !IsLoading(this))
        internalLayout(false);
}

void TfxLayoutGrid::Loaded()
{
    TCustomControl::Loaded();
    for (const QPointer<TfxLayoutPanels>& p : replaced_)
        delete p.data();
    replaced_.clear();
    tabOrder_.clear();
    internalLayout(false);
}

void TfxLayoutGrid::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QStringLiteral("ver_sign"), [](const TResValue&) {},
        [] {
            TResValue v;
            v.Kind = TResValue::vaString;
            v.Str = QStringLiteral("TfxLayoutGrid_v1");
            return v;
        },
        true);
}

void TfxLayoutGrid::calcFontMetrics()
{
    const TTextMetric tm = GetTextMetrics(font());
    ch_ = tm.tmHeight;
    cw_ = tm.tmAveCharWidth + 1;
    cx_ = ((cw_ * 3 + 1) / 2) & ~1;
    cy_ = tm.tmHeight / 2 + tm.tmHeight % 2;
}

int TfxLayoutGrid::GetCW()
{
    if (ch_ == 0)
        calcFontMetrics();
    return cw_;
}

int TfxLayoutGrid::GetCH()
{
    if (ch_ == 0)
        calcFontMetrics();
    return ch_;
}

int TfxLayoutGrid::GetCX()
{
    if (ch_ == 0)
        calcFontMetrics();
    return cx_;
}

int TfxLayoutGrid::GetCY()
{
    if (ch_ == 0)
        calcFontMetrics();
    return cy_;
}

int TfxLayoutGrid::GetGapX(int kind)
{
    switch (kind) {
    case 0: return GetCX();
    case 1: return (GetCX() + 1) / 2;
    case 2: return (GetCX() + 1) / 4;
    default: return 0;
    }
}

int TfxLayoutGrid::GetGapY(int kind)
{
    switch (kind) {
    case 0: return GetCX();
    case 1: return (GetCY() + 1) / 2;
    case 2: return (GetCY() + 1) / 4;
    default: return 0;
    }
}

int TfxLayoutGrid::ClientWidth() const
{
    return width() - 2 * borderWidth_ - (ScrollBarVisible(const_cast<TfxLayoutGrid*>(this), SB_VERT) ? barThickness() : 0);
}

int TfxLayoutGrid::ClientHeight() const
{
    return height() - 2 * borderWidth_ - (ScrollBarVisible(const_cast<TfxLayoutGrid*>(this), SB_HORZ) ? barThickness() : 0);
}

void TfxLayoutGrid::AdjustClientRect(QRect& rect)
{
    rect = QRect(-hsb_->Position(), -vsb_->Position(), qMax(hsb_->Range(), ClientWidth()),
                 qMax(vsb_->Range(), ClientHeight()));
    rect.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
}

bool TfxLayoutGrid::CanAutoSize(int& newWidth, int& newHeight)
{
    if (naturalW_ > 0)
        newWidth = naturalW_ + (vsb_->Visible && vsb_->NeedsScrollBarVisible() ? barThickness() : 1);
    if (naturalH_ > 0)
        newHeight = naturalH_ + (hsb_->Visible && hsb_->NeedsScrollBarVisible() ? barThickness() : 1);
    return true;
}

void TfxLayoutGrid::updateScrollBars()
{
    vsb_->Visible = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    hsb_->Visible = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    vsb_->SetRange(root_->height_ + 1);
    hsb_->SetRange(root_->width_ + 1);
    if (inScrollUpdate_)
        return;
    inScrollUpdate_ = true;
    if (vsb_->Visible && vsb_->NeedsScrollBarVisible()) {
        hsb_->Update(false, true);
        vsb_->Update(true, false);
    } else {
        vsb_->Update(false, hsb_->Visible && hsb_->NeedsScrollBarVisible());
        hsb_->Update(true, false);
    }
    inScrollUpdate_ = false;
}

void TfxLayoutGrid::internalLayout(bool repaint)
{
    if (updateCount_ > 0 || inLayout_ || !root_)
        return;
    inLayout_ = true;
    try {
        calcFontMetrics();
        root_->Reset();
        QList<QWidget*> tabs;
        for (;;) {
            root_->calcBaseSize();
            if (autoSize_) {
                int w = width(), h = height();
                if (CanAutoSize(w, h) && (w != width() || h != height()))
                    resize(w, h);
            }
            updateScrollBars();
            tabs.clear();
            root_->calcAutoSize(ClientWidth() - 1, ClientHeight() - 1);
            root_->calcAdjust(borderWidth_ - hsb_->Position(), borderWidth_ - vsb_->Position());
            if (root_->adjustSize(tabs))
                break;
        }
        // Tab order follows the layout; the chain is relinked only when the order changed.
        bool same = tabs.size() == tabOrder_.size();
        for (qsizetype i = 0; same && i < tabs.size(); ++i)
            same = tabOrder_[i] == tabs[i];
        if (!same) {
            tabOrder_.clear();
            for (int i = 0; i < tabs.size(); ++i) {
                if (ControlTabOrder(tabs[i]) != i)
                    SetControlTabOrder(tabs[i], i);
                tabOrder_.append(tabs[i]);
            }
        }
        for (TfxLayoutEdge* e : edges_)
            e->DoUpdate();
        updateAccelerators();
        dirty_ = false;
    } catch (...) {
        inLayout_ = false;
        throw;
    }
    inLayout_ = false;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* outer = qobject_cast<TfxLayoutGrid*>(p)) {
            outer->LayoutChanged();
            break;
        }
    if (designer_)
        designer_->LayoutChanged();
    if (repaint)
        update();
    if (OnLayoutChanged.Assigned())
        OnLayoutChanged(this);
}

void TfxLayoutGrid::updateAccelerators()
{
    QStringList keys;
    std::function<void(TfxLayoutPanel*)> walk = [&](TfxLayoutPanel* p) {
        if (const QChar c = getHotkey(p->caption_); !c.isNull() && p->Showing())
            keys << QString(c.toUpper());
        for (int i = 0; i < p->ChildCount(); ++i)
            walk(p->Child(i));
    };
    walk(root_);
    if (keys == mnemonics_)
        return;
    for (int id : std::as_const(shortcuts_))
        releaseShortcut(id);
    shortcuts_.clear();
    mnemonics_ = keys;
    for (const QString& k : keys)
        shortcuts_ << grabShortcut(QKeySequence(QStringLiteral("Alt+") + k));
}

bool TfxLayoutGrid::DialogChar(QChar ch)
{
    if (!isEnabled())
        return false;
    std::function<QWidget*(TfxLayoutPanel*)> focusable = [&](TfxLayoutPanel* p) -> QWidget* {
        if (canFocus(p->control_) || (p->control_ && FindFirstChild(p->control_, true, true)))
            return p->control_;
        for (int i = 0; i < p->ChildCount(); ++i)
            if (QWidget* w = focusable(p->Child(i)))
                return w;
        return nullptr;
    };
    std::function<QWidget*(TfxLayoutPanel*)> search = [&](TfxLayoutPanel* p) -> QWidget* {
        const QChar key = getHotkey(p->caption_);
        if (!key.isNull() && key.toUpper() == ch.toUpper())
            if (QWidget* w = focusable(p))
                return w;
        for (int i = 0; i < p->ChildCount(); ++i)
            if (QWidget* w = search(p->Child(i)))
                return w;
        return nullptr;
    };
    QWidget* control = search(root_);
    if (!control)
        return false;
    QWidget* target = FindFirstChild(control, true, true);
    if (!target)
        target = control;
    if (!canFocus(target))
        return false;
    target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TfxLayoutGrid::MakeVisible(QWidget* control)
{
    TfxLayoutPanel* p = nullptr;
    if (!root_->FindControl(control, p))
        return;
    if (p->top_ < 0)
        vsb_->SetPosition(vsb_->Position() + p->top_);
    else if (p->top_ + p->height_ > ClientHeight())
        vsb_->SetPosition(vsb_->Position() + p->top_ + p->height_ - ClientHeight());
    if (p->left_ < 0)
        hsb_->SetPosition(hsb_->Position() + p->left_);
    else if (p->left_ + p->width_ > ClientWidth())
        hsb_->SetPosition(hsb_->Position() + p->left_ + p->width_ - ClientWidth());
}

bool TfxLayoutGrid::Ctrl_IsLayout(QWidget* control, TfxLayoutGrid*& grid)
{
    if (!control)
        return false;
    if (auto* g = qobject_cast<TfxLayoutGrid*>(control)) {
        grid = g;
        return true;
    }
    const bool frame = qobject_cast<TFrame*>(control);
    if (!frame && qstricmp(control->metaObject()->className(), "TfxViewControl") != 0)
        return false;
    QList<QWidget*> children;
    for (QObject* o : control->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children << w;
    if (frame) {
        if (children.size() == 1)
            if (auto* g = qobject_cast<TfxLayoutGrid*>(children[0])) {
                grid = g;
                return true;
            }
        return false;
    }
    return !children.isEmpty() && Ctrl_IsLayout(children[0], grid);
}

void TfxLayoutGrid::AlignControls(QWidget* control)
{
    TfxLayoutPanel* p = nullptr;
    if (!control || !root_->FindControl(control, p) || p->ctrlBoundsChanged())
        LayoutChanged();
}

void TfxLayoutGrid::watch(QWidget* control)
{
    control->installEventFilter(this);
}

void TfxLayoutGrid::unwatch(QWidget* control)
{
    control->removeEventFilter(this);
}

bool TfxLayoutGrid::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (!inLayout_ && root_)
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                TfxLayoutPanel* p = nullptr;
                if (root_->FindControl(w, p) && p->ctrlBoundsChanged())
                    LayoutChanged();
            }
        break;
    default:
        break;
    }
    return TCustomControl::eventFilter(watched, e);
}

void TfxLayoutGrid::resizeEvent(QResizeEvent* e)
{
    // The grid places its children itself: no aligned children here.
    QWidget::resizeEvent(e);
    SafeHandle([this] { OnResize(this); });
    if (!inLayout_)
        LayoutChanged();
}

void TfxLayoutGrid::showEvent(QShowEvent* e)
{
    TCustomControl::showEvent(e);
    EnsureLayout();
}

void TfxLayoutGrid::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        LayoutChanged();
}

bool TfxLayoutGrid::event(QEvent* e)
{
    switch (int(e->type())) {
    case CM_FITSIZE: {
        auto* m = static_cast<TMessageEvent*>(e);
        if (ControlAlign(this) != alClient)
            return true;
        EnsureLayout();
        auto* pair = reinterpret_cast<TFitSizePair*>(m->LParam);
        pair->DX = naturalW_ - width() + 1;
        pair->DY = naturalH_ - height() + 1;
        m->Result = 1;
        return true;
    }
    case QEvent::ChildRemoved:
        // A control that leaves the grid (or is freed) leaves its panels.
        if (root_ && !inLayout_)
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
                bool held = root_->RemoveControl(w);
                std::function<bool(TfxLayoutPanel*)> lost = [&](TfxLayoutPanel* p) {
                    if (p->control_.isNull() && p->designW_ > 0 && p->showing_ > 0)
                        return true;
                    for (int i = 0; i < p->ChildCount(); ++i)
                        if (lost(p->Child(i)))
                            return true;
                    return false;
                };
                if (held || lost(root_)) {
                    tabOrder_.clear();
                    LayoutChanged();
                }
            }
        break;
    case QEvent::Shortcut: {
        const QString keys = static_cast<QShortcutEvent*>(e)->key().toString();
        if (!keys.isEmpty() && shortcuts_.contains(static_cast<QShortcutEvent*>(e)->shortcutId()))
            if (DialogChar(keys.back()))
                return true;
        break;
    }
    default:
        break;
    }
    return TCustomControl::event(e);
}

void TfxLayoutGrid::Paint()
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Brush.Color = Color();
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(TRect(rect()));
    root_->paint(canvas);
}

void TfxLayoutGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        splitter_->DoDown(QPoint(x, y));
}

void TfxLayoutGrid::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (splitter_->Active())
        splitter_->DoMove(QPoint(x, y));
    else if (splitter_->CanResize(QPoint(x, y)))
        setCursor(splitter_->Vert() ? Qt::SplitVCursor : Qt::SplitHCursor);
    else
        unsetCursor();
}

void TfxLayoutGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    splitter_->DoUp();
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutSplitter::TfxLayoutSplitter(TfxLayoutGrid* grid) : grid_(grid) {}

TfxLayoutSplitter::~TfxLayoutSplitter()
{
    delete line_;
}

TRect TfxLayoutSplitter::CalcLineRect(TfxLayoutPanel* panel, TfxBorderEdge edge) const
{
    const TRect c(panel->Control()->geometry());
    const int dx = grid_->GetCX() / 2, dy = grid_->GetCY() / 2;
    switch (edge) {
    case xbeLeft: return TRect(c.Left - dx, c.Top, c.Left, c.Bottom);
    case xbeRight: return TRect(c.Right, c.Top, c.Right + dx, c.Bottom);
    case xbeTop: return TRect(c.Left, c.Top - dy, c.Right, c.Top);
    default: return TRect(c.Left, c.Bottom, c.Right, c.Bottom + dy);
    }
}

bool TfxLayoutSplitter::search(TfxLayoutPanel* panel, QPoint p)
{
    if (!panel->Showing())
        return false;
    const int dx = grid_->GetCX() / 2, dy = grid_->GetCY() / 2;
    if (QWidget* c = panel->Control()) {
        TRect cb(c->geometry());
        if (contains(cb.Inflate(dx, dy), p))
            for (TfxBorderEdge e : kEdges)
                if (panel->CanResizeEdge(e)) {
                    const TRect lr = CalcLineRect(panel, e);
                    if (contains(lr, p)) {
                        target_ = panel;
                        edge_ = e;
                        lineRect_ = lr;
                        break;
                    }
                }
    }
    TRect pb = panel->GetBoundsRect();
    if (contains(pb.Inflate(dx, dy), p))
        for (int i = 0; i < panel->ChildCount(); ++i)
            search(panel->Child(i), p);
    return target_;
}

bool TfxLayoutSplitter::CanResize(QPoint p)
{
    target_ = nullptr;
    return search(grid_->Layout(), p);
}

void TfxLayoutSplitter::DoDown(QPoint p)
{
    if (Active() || !CanResize(p))
        return;
    start_ = p;
    splitSize_ = 0;
    lineDrawn_ = false;
    line_ = new TSplitLine(grid_);
    drawLine();
}

void TfxLayoutSplitter::drawLine()
{
    lineDrawn_ = !lineDrawn_;
    TRect r = lineRect_;
    if (Vert())
        r.Offset(0, splitSize_);
    else
        r.Offset(splitSize_, 0);
    line_->setGeometry(r.ToQRect());
    line_->setVisible(lineDrawn_);
    if (lineDrawn_)
        line_->raise();
}

void TfxLayoutSplitter::DoMove(QPoint p)
{
    if (!Active())
        return;
    drawLine();
    splitSize_ = Vert() ? p.y() - start_.y() : p.x() - start_.x();
    drawLine();
}

void TfxLayoutSplitter::DoUp()
{
    if (!Active())
        return;
    if (lineDrawn_)
        drawLine();
    delete line_;
    line_ = nullptr;
    QWidget* c = target_ ? target_->Control() : nullptr;
    if (!c)
        return;
    const int delta = edge_ == xbeRight || edge_ == xbeBottom ? splitSize_ : -splitSize_;
    if (Vert())
        c->resize(c->width(), qMax(0, c->height() + delta));
    else
        c->resize(qMax(0, c->width() + delta), c->height());
    grid_->AlignControls(c);
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutEdge::TfxLayoutEdge(TfxLayoutGrid* grid, TfxBorderEdge side) : TCustomControl(nullptr), grid_(grid), side_(side)
{
    QWidget::setParent(grid);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TfxLayoutEdge::DoUpdate()
{
    TfxControlScrollBar* bar = side_ == xbeTop || side_ == xbeBottom ? grid_->VertScrollBar() : grid_->HorzScrollBar();
    const int extent = bar->Extent(), pos = bar->Position();
    const bool beyond = extent >= 1 && (side_ == xbeLeft || side_ == xbeTop ? pos > 0 : pos < extent);
    if (!beyond) {
        if (!isHidden())
            hide();
        return;
    }
    const int cw = grid_->ClientWidth(), ch = grid_->ClientHeight();
    switch (side_) {
    case xbeLeft: setGeometry(0, 0, 1, ch - 1); break;
    case xbeTop: setGeometry(0, 0, cw, 1); break;
    case xbeRight: setGeometry(cw - 1, 0, 1, ch - 1); break;
    case xbeBottom: setGeometry(0, ch - 1, cw, 1); break;
    }
    show();
    raise();
}

void TfxLayoutEdge::Paint()
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Brush.Color = grid_->Color();
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(TRect(rect()));
    canvas->Pen.Color = DrawTheme()->FaceDkColor();
    canvas->Pen.Style = psDot;
    canvas->Pen.Width = 1;
    canvas->MoveTo(0, 0);
    if (side_ == xbeLeft || side_ == xbeRight)
        canvas->LineTo(0, height());
    else
        canvas->LineTo(width(), 0);
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLayoutCustomDesigner::TfxLayoutCustomDesigner(TfxLayoutGrid* grid) : grid_(grid)
{
    if (grid_) {
        delete grid_->designer_;
        grid_->designer_ = this;
    }
}

TfxLayoutCustomDesigner::~TfxLayoutCustomDesigner()
{
    if (grid_ && grid_->designer_ == this)
        grid_->designer_ = nullptr;
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxLayoutGrid>();
    return true;
}();
}  // namespace
