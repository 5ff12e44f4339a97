#include "StckCtrl.h"

#include "AccessMasks.h"
#include "DBClasses.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const QString SStocksSQL = QStringLiteral(
    "SELECT S.ID, S.Name, S.TYPE_ID FROM Stocks S WHERE S.TYPE_ID = 0 %ROOT1 %AccFilter UNION SELECT S.ID, S.Name, "
    "S.TYPE_ID FROM Stocks S WHERE S.TYPE_ID > 0 %ROOT2 %AccFilter ORDER BY 3, 2");

bool SameKey(const Variant& a, const Variant& b)
{
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return false;
    return VarToStr(a) == VarToStr(b);
}

// A 16x16 picture: a warehouse (a house with a door), a closed folder, an open folder.
QPixmap DrawStockIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    if (index == 0) {
        p.setBrush(QColor(190, 140, 80));
        p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)}));
        p.setBrush(QColor(230, 200, 150));
        p.drawRect(2, 7, 12, 8);
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(6, 10, 4, 5);
    } else {
        p.setBrush(index == 2 ? QColor(250, 210, 90) : QColor(230, 180, 60));
        p.drawRect(1, 3, 6, 3);
        if (index == 2)
            p.drawPolygon(QPolygon({QPoint(1, 14), QPoint(4, 7), QPoint(15, 7), QPoint(12, 14)}));
        else
            p.drawRect(1, 5, 14, 9);
    }
    return pixmap;
}

}  // namespace

QIcon StockIcon(int index)
{
    static const QIcon icons[3] = {QIcon(DrawStockIcon(0)), QIcon(DrawStockIcon(1)), QIcon(DrawStockIcon(2))};
    return index >= 0 && index < 3 ? icons[index] : QIcon();
}

void TDBListItem::Assign(const TDBListItem* source)
{
    if (!source)
        return;
    for (int c = 0; c < source->columnCount(); ++c)
        setText(c, source->text(c));
    setIcon(0, source->icon(0));
    ImageIndex = source->ImageIndex;
    Data = source->Data;
    Key = source->Key;
}

// ---- TCustomDBListView

TCustomDBListView::TCustomDBListView(QObject* owner) : TListView(owner) {}

void TCustomDBListView::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    if (active_)
        Rebuild();
    else
        Items().Clear();
}

void TCustomDBListView::SetDataBaseName(const QString& value)
{
    if (dataBaseName_ == value)
        return;
    dataBaseName_ = value;
    Rebuild();
}

void TCustomDBListView::SetSQL(const QString& value)
{
    if (sql_ == value)
        return;
    sql_ = value;
    Rebuild();
}

void TCustomDBListView::SetKeyField(const QString& value)
{
    if (keyField_ == value)
        return;
    keyField_ = value;
    Rebuild();
}

void TCustomDBListView::SetListField(const QString& value)
{
    if (listField_ == value)
        return;
    listField_ = value;
    Rebuild();
}

void TCustomDBListView::SetNullValueText(const QString& value)
{
    if (nullValueText_ == value)
        return;
    nullValueText_ = value;
    Rebuild();
}

void TCustomDBListView::DoInitSQL(QString&, IDump*) {}

void TCustomDBListView::Rebuild()
{
    if (!active_)
        return;
    const Variant kept = GetKeyValue();
    setUpdatesEnabled(false);
    Items().Clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QString sql = sql_;
        IPtr<IDump> params;
        GetSQLParams(sql, params);
        DoInitSQL(sql, params.get());
        IPtr<IDataBase> db = DBSession()->GetDataBase(dataBaseName_);
        IPtr<IQuery> query = db->OpenQueryParams(TSQLText(sql), params.get());
        QStringList fields = listField_.split(u';', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            for (int i = 0; i < query->get_FieldCount(); ++i)
                fields << query->get_FieldName(i);
        RebuildColumns(fields);
        for (; !query->Eof(); query->Next())
            LoadItem(query.get());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        setUpdatesEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    setUpdatesEnabled(true);
    if (FindKeyValueIndex(kept) >= 0)
        SetKeyValue(kept);
}

void TCustomDBListView::RebuildColumns(const QStringList& fields)
{
    if (ColumnsState != csDefault)
        return;
    setColumnCount(0);
    setHeaderLabels(fields);
    for (int i = 0; i < fields.size(); ++i)
        resizeColumnToContents(i);
}

void TCustomDBListView::LoadItem(IQuery* dataSet)
{
    auto* item = new TDBListItem;
    if (Checkboxes())
        item->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(item);
    item->Key = dataSet->GetValues(keyField_);
    QStringList texts;
    const QStringList fields = listField_.split(u';', Qt::SkipEmptyParts);
    if (fields.isEmpty()) {
        for (int i = 0; i < dataSet->get_FieldCount(); ++i) {
            const Variant v = dataSet->get_FieldValue(i);
            texts << (v.IsEmptyOrNull() ? nullValueText_ : VarToStr(v));
        }
    } else {
        for (const QString& field : fields) {
            const Variant v = dataSet->GetValues(field);
            texts << (v.IsEmptyOrNull() ? nullValueText_ : VarToStr(v));
        }
    }
    if (!texts.isEmpty())
        item->SetCaption(texts.takeFirst());
    item->SetSubItems(texts);
    try {
        DoLoadItem(dataSet, item);
    } catch (...) {
        delete takeTopLevelItem(indexOfTopLevelItem(item));
        throw;
    }
}

void TCustomDBListView::DoLoadItem(IQuery* dataSet, TDBListItem* item)
{
    if (OnLoadItem)
        OnLoadItem(this, dataSet, item);
}

TDBListItem* TCustomDBListView::DBItem(int index) const
{
    return dynamic_cast<TDBListItem*>(topLevelItem(index));
}

int TCustomDBListView::FindKeyValueIndex(const Variant& key) const
{
    if (key.IsEmptyOrNull())
        return -1;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TDBListItem* item = DBItem(i); item && SameKey(item->Key, key))
            return i;
    return -1;
}

TDBListItem* TCustomDBListView::FindKeyValueItem(const Variant& key) const
{
    const int index = FindKeyValueIndex(key);
    return index < 0 ? nullptr : DBItem(index);
}

void TCustomDBListView::SetKeyValue(const Variant& key)
{
    if (key.IsEmptyOrNull()) {
        if (selectionMode() != QAbstractItemView::MultiSelection && selectionMode() != QAbstractItemView::ExtendedSelection)
            clearSelection();
        SetItemFocused(nullptr);
        return;
    }
    TDBListItem* item = FindKeyValueItem(key);
    if (!item)
        DIE(QStringLiteral("DBListView: KeyValue не найден!"));
    SetItemFocused(item);
    if (selectionMode() != QAbstractItemView::MultiSelection && selectionMode() != QAbstractItemView::ExtendedSelection)
        item->SetSelected(true);
    scrollToItem(item);
}

Variant TCustomDBListView::GetKeyValue() const
{
    auto* item = dynamic_cast<TDBListItem*>(ItemFocused());
    return item ? item->Key : Variant();
}

void TCustomDBListView::MoveFocused(int index)
{
    auto* focused = dynamic_cast<TDBListItem*>(ItemFocused());
    if (!focused)
        return;
    auto* copy = new TDBListItem;
    copy->Assign(focused);
    const int old = indexOfTopLevelItem(focused);
    delete takeTopLevelItem(old);
    insertTopLevelItem(qBound(0, index, topLevelItemCount()), copy);
    SetItemFocused(copy);
    copy->SetSelected(true);
}

// ---- TStocksListView

TStocksListView::TStocksListView(QObject* owner) : TCustomDBListView(owner)
{
    ViewStyle = vsReport;
    ReadOnly = true;
    setIconSize(QSize(16, 16));
}

void TStocksListView::SetRoot_ID(int value)
{
    if (rootID_ == value)
        return;
    rootID_ = value;
    Rebuild();
}

void TStocksListView::SetAccBrowseFilter(bool value)
{
    if (accBrowseFilter_ == value)
        return;
    accBrowseFilter_ = value;
    Rebuild();
}

bool TStocksListView::AllStocks() const
{
    if (Checkboxes()) {
        TDBListItem* item = FindKeyValueItem(Variant(0));
        return item && item->Checked();
    }
    const Variant key = GetKeyValue();
    return !key.IsEmptyOrNull() && VarToStr(key) == QLatin1String("0");
}

void TStocksListView::DoInitSQL(QString& sql, IDump* params)
{
    if (sql.trimmed().isEmpty()) {
        sql = SStocksSQL;
        const QString acc = accBrowseFilter_
                                ? TfxAccessMaskPr::PutMacro(QStringLiteral("and (acc_ok(s.acc$browse, %ACC$MASK) > 0) "))
                                : QString();
        const QString root1 = rootID_ < 0 ? QString() : QStringLiteral("AND ID=%1").arg(rootID_);
        const QString root2 = rootID_ < 0 ? QString()
                                          : QStringLiteral("AND EXISTS(SELECT ID FROM StocksAttach WHERE ID=S.ID AND Parent_ID=%1)")
                                                .arg(rootID_);
        sql.replace(QStringLiteral("%ROOT1"), root1);
        sql.replace(QStringLiteral("%ROOT2"), root2);
        sql.replace(QStringLiteral("%AccFilter"), acc);
    }
    TCustomDBListView::DoInitSQL(sql, params);
}

void TStocksListView::DoLoadItem(IQuery* dataSet, TDBListItem* item)
{
    bool hasType = false;
    for (int i = 0; i < dataSet->get_FieldCount(); ++i)
        if (dataSet->get_FieldName(i).compare(QLatin1String("TYPE_ID"), Qt::CaseInsensitive) == 0)
            hasType = true;
    if (hasType) {
        const Variant type = dataSet->GetValues(QStringLiteral("TYPE_ID"));
        const bool group = !type.IsEmptyOrNull() && type.ToInt() == 0;
        const bool root = group && !item->Key.IsEmptyOrNull() && item->Key.ToInt() == rootID_;
        item->ImageIndex = root ? 2 : group ? 1 : 0;
        item->setIcon(0, StockIcon(item->ImageIndex));
    }
    TCustomDBListView::DoLoadItem(dataSet, item);
}

void TStocksListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    TCustomDBListView::mouseDoubleClickEvent(event);
    auto* item = dynamic_cast<TDBListItem*>(itemAt(event->position().toPoint()));
    if (!item)
        return;
    if (item->ImageIndex == 1)
        SetRoot_ID(item->Key.ToInt());
    else if (item->ImageIndex == 2)
        SetRoot_ID(-1);
}
