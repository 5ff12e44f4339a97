#include "FxLayoutMerge.h"

#include "FxForms.h"
#include "FxSB.h"
#include "SysServ.h"

namespace {
// The panel that the dotted path leads to from the start panel; nullptr when it leaves the tree.
TfxLayoutPanel* shiftPanel(TfxLayoutPanel* start, const QString& shift, const QString& controlName)
{
    const QStringList words = shift.split(u'.', Qt::SkipEmptyParts);
    // Every word is checked before the path is followed.
    for (const QString& w : words)
        if (w.trimmed().compare(u"parent", Qt::CaseInsensitive) != 0 && w.trimmed().compare(u"root", Qt::CaseInsensitive) != 0)
            DIE("TfxLayoutMergeItem: invalid shift \"%s:%s\"", {controlName, shift});
    TfxLayoutPanel* p = start;
    for (const QString& w : words) {
        if (!p)
            return nullptr;
        if (w.trimmed().compare(u"parent", Qt::CaseInsensitive) == 0)
            p = p->Parent();
        else
            while (p->Parent() && p->Parent()->Parent())
                p = p->Parent();
    }
    return p;
}

QString nameOf(const QWidget* c) { return c ? c->objectName() : QString(); }

// The scroll position of a control that scrolls its children with scroll bars of its own (0 for others).
int ScrollPosition(const QWidget* parent, TScrollBarKind kind)
{
    for (const TfxControlScrollBar* sb : parent->findChildren<TfxControlScrollBar*>(Qt::FindDirectChildrenOnly))
        if (sb->Kind() == kind)
            return sb->Position();
    return 0;
}
}  // namespace

TfxLayoutMergeItem::TfxLayoutMergeItem(TCollection* collection) : TCollectionItem(collection) {}

void TfxLayoutMergeItem::Assign(const TfxLayoutMergeItem* source)
{
    if (!source)
        return;
    MergeMode = source->MergeMode;
    sourcePoint_ = source->sourcePoint_;
    SourceShift = source->SourceShift;
    targetPoint_ = source->targetPoint_;
    TargetPointName = source->TargetPointName;
    TargetShift = source->TargetShift;
}

QString TfxLayoutMergeItem::GetDisplayName() const
{
    const QString target = targetPoint_ ? targetPoint_->objectName()
                           : !TargetPointName.isEmpty() ? TargetPointName : QStringLiteral("n/a");
    return (sourcePoint_ ? sourcePoint_->objectName() : QStringLiteral("n/a")) + u' ' + SourceShift +
           QStringLiteral(" > ") + target + u' ' + TargetShift;
}

bool TfxLayoutMergeItem::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("SourceShift"))
        return SourceShift.compare(u"root", Qt::CaseInsensitive) != 0;
    if (name == QLatin1String("TargetShift"))
        return TargetShift.compare(u"root", Qt::CaseInsensitive) != 0;
    if (name == QLatin1String("MergeMode"))
        return MergeMode != mmInsertAfter;
    if (name == QLatin1String("TargetPointName"))
        return !TargetPointName.isEmpty();
    return true;
}

void TfxLayoutMergeItem::DoMerge(TfxLayoutGrid* targetGrid, bool apply)
{
    QWidget* source = sourcePoint_;
    if (!source)
        return;
    const QString sourceName = nameOf(source);
    TfxLayoutPanel* sp = nullptr;
    if (auto* sourceGrid = qobject_cast<TfxLayoutGrid*>(source->parentWidget()))
        if (sourceGrid->Layout()->FindControl(source, sp))
            sp = shiftPanel(sp, SourceShift, sourceName);
    if (!sp || !sp->Parent())
        DIE("TfxLayoutMergeSchema: source \"%s:%s\" not found", {sourceName, SourceShift});
    if (!apply) {
        sp->ShowControls(false);
        return;
    }
    TfxLayoutGrid* grid = nullptr;
    QWidget* target = nullptr;
    if (targetPoint_) {
        target = targetPoint_;
        grid = qobject_cast<TfxLayoutGrid*>(target->parentWidget());
    } else {
        grid = targetGrid;
        if (grid && !TargetPointName.isEmpty())
            target = FindControlByName(grid, TargetPointName, false);
    }
    if (!grid)
        DIE(QStringLiteral("TfxLayoutMergeSchema: TargetLayout = nil"));
    if (!target)
        DIE(QStringLiteral("TfxLayoutMergeSchema: TargetPoint  = nil"));
    const QString targetName = nameOf(target);
    TfxLayoutPanel* tp = nullptr;
    if (grid->Layout()->FindControl(target, tp))
        tp = shiftPanel(tp, TargetShift, targetName);
    if (!tp || (MergeMode != mmAddChild && !tp->Parent()) || tp == sp || tp->IsParent(sp))
        DIE("TfxLayoutMergeSchema: target \"%s:%s\" not found", {targetName, TargetShift});
    if (MergeMode == mmAddChild) {
        sp->SetParent(tp);
        return;
    }
    TfxLayoutPanel* moved = sp->SetParent(tp->Parent());
    const int index = tp->Index();
    moved->SetIndex(MergeMode == mmInsertAfter ? index + 1 : index);
}

TfxLayoutMergeItems::TfxLayoutMergeItems(QObject* owner)
    : TCollection(owner, [](TCollection* c) -> TCollectionItem* { return new TfxLayoutMergeItem(c); })
{
}

TfxLayoutMergeSchema::TfxLayoutMergeSchema(QObject* AOwner) : items_(new TfxLayoutMergeItems(this))
{
    InitComponent(this, AOwner);
}

TfxLayoutMergeSchema::~TfxLayoutMergeSchema() = default;

void TfxLayoutMergeSchema::SetItems(TfxLayoutMergeItems* value)
{
    if (!value || value == items_)
        return;
    items_->BeginUpdate();
    items_->Clear();
    for (int i = 0; i < value->Count(); ++i)
        items_->Add()->Assign(value->Items(i));
    items_->EndUpdate();
}

void TfxLayoutMergeSchema::Apply(bool apply)
{
    for (int i = 0; i < items_->Count(); ++i)
        items_->Items(i)->DoMerge(targetGrid_, apply);
}

// ---------------------------------------------------------------------------------------------------------------------
TControlPos::TControlPos(QWidget* control) : control_(control)
{
    if (!control)
        return;
    parent_ = control->parentWidget();
    bounds_ = control->geometry();
    if (auto* grid = qobject_cast<TfxLayoutGrid*>(parent_.data())) {
        TfxLayoutPanel* panel = nullptr;
        if (grid->Layout()->FindControl(control, panel))
            panel_ = panel;
    } else if (parent_) {
        bounds_.translate(ScrollPosition(parent_, sbHorizontal), ScrollPosition(parent_, sbVertical));
    }
}

bool TControlPos::Restore()
{
    if (!control_)
        return false;
    if (control_->parentWidget() != parent_) {
        const bool visible = ControlVisible(control_);
        control_->setParent(parent_);
        control_->setVisible(visible);
    }
    QRect bounds = bounds_;
    if (qobject_cast<TfxLayoutGrid*>(parent_.data())) {
        if (panel_)
            panel_->SetControl(control_);
    } else if (parent_) {
        bounds.translate(-ScrollPosition(parent_, sbHorizontal), -ScrollPosition(parent_, sbVertical));
    }
    control_->setGeometry(bounds);
    parent_ = control_->parentWidget();
    return true;
}

void GetControlPos(QWidget* control, IPtr<IControlPos>& pos)
{
    pos = make_intf<TControlPos, IControlPos>(control);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxLayoutMergeSchema>();
    return true;
}();
}  // namespace
