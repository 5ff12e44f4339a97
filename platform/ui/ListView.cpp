#include "ListView.h"

#include <QHeaderView>

TListItem::TListItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}

TListView* TListItem::ListView() const
{
    return static_cast<TListView*>(treeWidget());
}

QStringList TListItem::SubItems() const
{
    QStringList list;
    for (int c = 1; c < columnCount(); ++c)
        list << text(c);
    return list;
}

void TListItem::SetSubItems(const QStringList& values)
{
    for (int c = 1; c < columnCount(); ++c)
        setText(c, QString());
    for (int i = 0; i < values.size(); ++i)
        setText(i + 1, values[i]);
}

int TListItem::Index() const
{
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TListItem*>(this)) : -1;
}

bool TListItem::Focused() const
{
    return treeWidget() && treeWidget()->currentItem() == this;
}

void TListItem::SetFocused(bool value)
{
    if (!treeWidget())
        return;
    if (value)
        treeWidget()->setCurrentItem(this, 0, QItemSelectionModel::NoUpdate);
    else if (Focused())
        treeWidget()->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

TRect TListItem::DisplayRect(TDisplayCode code) const
{
    TListView* lv = ListView();
    if (!lv)
        return TRect();
    const QRect cell = lv->visualItemRect(this);
    const int width = lv->columnWidth(0);
    const int left = lv->header()->sectionViewportPosition(0);
    const TRect row(left, cell.top(), left + lv->header()->length(), cell.bottom() + 1);
    // The check box, when shown, comes before the icon and the caption.
    const int check = lv->Checkboxes() ? lv->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 0;
    const TRect label(left + check, row.Top, left + width, row.Bottom);
    switch (code) {
    case drBounds:
        return row;
    case drIcon:
        return TRect(label.Left, row.Top, label.Left, row.Bottom);
    case drLabel:
        return label;
    case drSelectBounds: {
        const int textRight = label.Left + QFontMetrics(lv->font()).horizontalAdvance(Caption()) + 6;
        return TRect(label.Left, row.Top, qMin(label.Right, textRight), row.Bottom);
    }
    }
    return row;
}

// ---------------------------------------------------------------------------------------------------------------------
int TListItems::Count() const
{
    return owner_->topLevelItemCount();
}

TListItem* TListItems::Item(int index) const
{
    return static_cast<TListItem*>(owner_->topLevelItem(index));
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::Insert(int index)
{
    auto* item = new TListItem;
    if (owner_->Checkboxes())
        item->setCheckState(0, Qt::Unchecked);
    owner_->insertTopLevelItem(qBound(0, index, Count()), item);
    return item;
}

void TListItems::Delete(int index)
{
    delete owner_->takeTopLevelItem(index);
}

void TListItems::Clear()
{
    owner_->clear();
}

// ---------------------------------------------------------------------------------------------------------------------
TListView::TListView(QObject* AOwner) : QTreeWidget(qobject_cast<QWidget*>(AOwner)), items_(this)
{
    InitComponent(this, AOwner);
    setRootIsDecorated(false);
    setColumnCount(0);
    setSelectionBehavior(SelectItems);
    setAllColumnsShowFocus(false);
}

void TListView::AddColumn(const QString& caption, int width, TAlignment alignment)
{
    columns_.append({caption, width, alignment});
    QStringList labels;
    for (const TListColumn& c : std::as_const(columns_))
        labels << c.Caption;
    setColumnCount(int(columns_.size()));
    setHeaderLabels(labels);
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnWidth(i, columns_[i].Width);
        static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        headerItem()->setTextAlignment(i, align[columns_[i].Alignment] | Qt::AlignVCenter);
    }
}

void TListView::SetCheckboxes(bool value)
{
    checkboxes_ = value;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (value)
            item->setCheckState(0, item->checkState(0));
        else
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TListView::SetRowSelect(bool value)
{
    rowSelect_ = value;
    setSelectionBehavior(value ? SelectRows : SelectItems);
    setAllColumnsShowFocus(value);
}

TListItem* TListView::ItemFocused() const
{
    return static_cast<TListItem*>(currentItem());
}

void TListView::SetItemFocused(TListItem* item)
{
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

TListItem* TListView::Selected() const
{
    const QList<QTreeWidgetItem*> list = selectedItems();
    return list.isEmpty() ? nullptr : static_cast<TListItem*>(list.first());
}

void TListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* item = static_cast<TListItem*>(itemFromIndex(index));
    if (!OnCustomDrawItem.Assigned() || !item) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    TCanvas canvas(painter);
    canvas.Font = font();
    TCustomDrawStateLVSet state;
    if (item->isSelected())
        state.Include(cdsLVSelected);
    if (item->Focused())
        state.Include(cdsLVFocused);
    bool defaultDraw = true;
    canvas_ = &canvas;
    OnCustomDrawItem(const_cast<TListView*>(this), item, state, defaultDraw);
    canvas_ = nullptr;
    if (defaultDraw)
        QTreeWidget::drawRow(painter, option, index);
}
