#include "TreeView.h"

#include "Forms.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

// Rows: the state picture, the picture, then the text; the tree paints them itself so that the places of the parts
// are known to hit tests and custom drawing.
class TTreeNodeDelegate : public QStyledItemDelegate {
public:
    explicit TTreeNodeDelegate(TCustomTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(tree_->font());
        const int h = qMax(fm.height() + 2, qMax(tree_->StateImages() ? tree_->StateImages()->Height() : 0,
                                                 tree_->Images() ? tree_->Images()->Height() : 0));
        const int w = tree_->StateImagesWidth() + tree_->ImagesWidth() + fm.horizontalAdvance(index.data().toString()) + 8;
        return QSize(w, h);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* node = static_cast<TTreeNode*>(tree_->itemFromIndex(index));
        if (!node)
            return;
        TCanvas canvas(painter);
        canvas.Font = tree_->font();
        canvas.Brush.Color = clWindow;
        canvas.FontColor = clWindowText;
        TCustomDrawState state;
        if (option.state & QStyle::State_Selected)
            state.Include(cdsSelected);
        if (option.state & QStyle::State_HasFocus)
            state.Include(cdsFocused);
        const bool focused = tree_->hasFocus();
        tree_->canvas_ = &canvas;
        struct Reset { TCustomTreeView* t; ~Reset() { t->canvas_ = nullptr; } } reset{tree_};
        bool paintImages = true, defaultDraw = true;
        tree_->OnAdvancedCustomDrawItem(tree_, node, state, cdPrePaint, paintImages, defaultDraw);
        const QRect row = option.rect;
        int x = row.left();
        if (TCustomImageList* si = tree_->StateImages()) {
            if (paintImages && node->StateIndex() > 0)
                si->Draw(&canvas, x, row.top() + (row.height() - si->Height()) / 2, node->StateIndex());
            x += si->Width();
        }
        if (TCustomImageList* im = tree_->Images()) {
            const int i = node->isSelected() && node->SelectedIndex >= 0 ? node->SelectedIndex : node->ImageIndex;
            if (paintImages && i >= 0)
                im->Draw(&canvas, x, row.top() + (row.height() - im->Height()) / 2, i);
            x += im->Width();
        }
        node->textWidth_ = QFontMetrics(canvas.Font).horizontalAdvance(node->Text()) + 6;
        if (defaultDraw) {
            const TRect text = node->DisplayRect(true);
            if (node->isSelected() && (focused || !tree_->testAttribute(Qt::WA_Disabled))) {
                canvas.Brush.Color = focused ? clHighlight : clBtnFace;
                canvas.FontColor = focused ? clHighlightText : clWindowText;
                canvas.FillRect(text);
            }
            canvas.Brush.Style = bsClear;
            canvas.DrawText(TRect(text.Left + 2, text.Top, text.Right, text.Bottom), node->Text(),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
            if (node->isSelected() && focused) {
                painter->setPen(QPen(ToQColor(clHighlightText), 1, Qt::DotLine));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(text.ToQRect().adjusted(0, 0, -1, -1));
            }
        }
        tree_->OnAdvancedCustomDrawItem(tree_, node, state, cdPostPaint, paintImages, defaultDraw);
    }

private:
    TCustomTreeView* tree_;
};

// ---------------------------------------------------------------------------------------------------------------------
TTreeNode::TTreeNode(const QString& text) : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    setText(0, text);
}

void TTreeNode::SetStateIndex(int value)
{
    if (stateIndex_ == value)
        return;
    stateIndex_ = value;
    if (TCustomTreeView* tree = TreeView())
        tree->viewport()->update(tree->visualItemRect(this));
}

TCustomTreeView* TTreeNode::TreeView() const
{
    return static_cast<TCustomTreeView*>(treeWidget());
}

int TTreeNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TTreeNode*>(this));
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode*>(this)) : -1;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

namespace {
QTreeWidgetItem* containerOf(const TTreeNode* node)
{
    if (node->parent())
        return node->parent();
    return node->treeWidget() ? node->treeWidget()->invisibleRootItem() : nullptr;
}
}  // namespace

TTreeNode* TTreeNode::getNextSibling() const
{
    QTreeWidgetItem* c = containerOf(this);
    return c ? static_cast<TTreeNode*>(c->child(c->indexOfChild(const_cast<TTreeNode*>(this)) + 1)) : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    QTreeWidgetItem* c = containerOf(this);
    const int i = c ? c->indexOfChild(const_cast<TTreeNode*>(this)) : 0;
    return i > 0 ? static_cast<TTreeNode*>(c->child(i - 1)) : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (HasChildren())
        return Item(0);
    for (const TTreeNode* n = this; n; n = n->Parent())
        if (TTreeNode* s = n->getNextSibling())
            return s;
    return nullptr;
}

TRect TTreeNode::DisplayRect(bool textOnly) const
{
    TCustomTreeView* tree = TreeView();
    if (!tree)
        return TRect();
    const QRect row = tree->visualItemRect(this);
    if (!textOnly)
        return TRect(0, row.top(), tree->viewport()->width(), row.bottom() + 1);
    const int left = row.left() + tree->StateImagesWidth() + tree->ImagesWidth();
    const int width = textWidth_ >= 0 ? textWidth_ : QFontMetrics(tree->font()).horizontalAdvance(Text()) + 6;
    return TRect(left, row.top(), left + width, row.bottom() + 1);
}

// ---------------------------------------------------------------------------------------------------------------------
int TTreeNodes::Count() const
{
    int n = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++n;
    return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const
{
    return static_cast<TTreeNode*>(owner_->topLevelItem(0));
}

TTreeNode* TTreeNodes::Item(int index) const
{
    TTreeNode* node = GetFirstNode();
    for (int i = 0; node && i < index; ++i)
        node = node->GetNext();
    return index >= 0 ? node : nullptr;
}

TTreeNode* TTreeNodes::insert(TTreeNode* parent, int index, const QString& text)
{
    auto* node = new TTreeNode(text);
    if (parent)
        parent->insertChild(index < 0 ? parent->childCount() : index, node);
    else
        owner_->insertTopLevelItem(index < 0 ? owner_->topLevelItemCount() : index, node);
    owner_->Added(node);
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const QString& text)
{
    return insert(sibling ? sibling->Parent() : nullptr, -1, text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const QString& text)
{
    return insert(sibling ? sibling->Parent() : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text)
{
    return insert(parent, -1, text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const QString& text)
{
    return insert(parent, 0, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const QString& text)
{
    if (!sibling)
        return Add(nullptr, text);
    return insert(sibling->Parent(), sibling->Index(), text);
}

void TTreeNodes::Clear()
{
    owner_->clear();
}

void TTreeNodes::BeginUpdate()
{
    owner_->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    owner_->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------------------------------
TCustomTreeView::TCustomTreeView(QObject* AOwner) : QTreeWidget(qobject_cast<QWidget*>(AOwner)), nodes_(this)
{
    InitComponent(this, AOwner);
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new TTreeNodeDelegate(this));
    // The node paints its own selection behind its text only; the view's row selection stays unseen.
    QPalette pal = palette();
    pal.setBrush(QPalette::Highlight, Qt::transparent);
    setPalette(pal);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        SafeHandle([&] { Change(static_cast<TTreeNode*>(current)); });
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (reverting_)
            return;
        auto* node = static_cast<TTreeNode*>(item);
        bool allow = false;
        SafeHandle([&] { allow = CanExpand(node); });
        if (!allow) {
            reverting_ = true;
            item->setExpanded(false);
            reverting_ = false;
            return;
        }
        SafeHandle([&] { Expand(node); });
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (reverting_)
            return;
        auto* node = static_cast<TTreeNode*>(item);
        bool allow = false;
        SafeHandle([&] { allow = CanCollapse(node); });
        if (!allow) {
            reverting_ = true;
            item->setExpanded(true);
            reverting_ = false;
            return;
        }
        SafeHandle([&] { Collapse(node); });
    });
    connect(this, &QTreeWidget::itemClicked, this, [this] { SafeHandle([this] { OnClick(this); }); });
}

TCustomTreeView::~TCustomTreeView()
{
    disconnect(this, nullptr, this, nullptr);
}

TTreeNode* TCustomTreeView::Selected() const
{
    return static_cast<TTreeNode*>(currentItem());
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    setCurrentItem(node);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    return static_cast<TTreeNode*>(itemAt(x, y));
}

void TCustomTreeView::SetImages(TCustomImageList* value)
{
    images_ = value;
    doItemsLayout();
}

void TCustomTreeView::SetStateImages(TCustomImageList* value)
{
    stateImages_ = value;
    doItemsLayout();
}

int TCustomTreeView::ImagesWidth() const
{
    return images_ ? images_->Width() : 0;
}

int TCustomTreeView::StateImagesWidth() const
{
    return stateImages_ ? stateImages_->Width() : 0;
}

bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    OnExpanding(this, node, allow);
    return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::KeyPress(QChar& key)
{
    OnKeyPress(this, key);
}

void TCustomTreeView::Change(TTreeNode* node)
{
    OnChange(this, node);
}

void TCustomTreeView::keyPressEvent(QKeyEvent* e)
{
    QTreeWidget::keyPressEvent(e);
    const QString text = e->text();
    if (text.size() == 1 && text[0] != u'\t') {
        QChar key = text[0];
        SafeHandle([&] { KeyPress(key); });
        e->setAccepted(key.isNull() || e->isAccepted());
    }
}

void TCustomTreeView::InheritedMouseDown()
{
    if (!mouseEvent_)
        return;
    QMouseEvent* e = mouseEvent_;
    mouseEvent_ = nullptr;
    if (e->button() == Qt::RightButton && rightClickSelect_)
        if (QTreeWidgetItem* item = itemAt(e->position().toPoint()))
            setCurrentItem(item);
    QTreeWidget::mousePressEvent(e);
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    InheritedMouseDown();
    OnMouseDown(this, button, shift, x, y);
}

void TCustomTreeView::mousePressEvent(QMouseEvent* e)
{
    mouseEvent_ = e;
    const QPoint p = e->position().toPoint();
    const TMouseButton button = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle
                                                                                                            : mbLeft;
    SafeHandle([&] { MouseDown(button, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
    mouseEvent_ = nullptr;
}

void TCustomTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    SafeHandle([this] { OnDblClick(this); });
}
