#include "SortSQL.h"

#include "ClientQuery.h"
#include "DSActions.h"
#include "DataSetHelpers.h"
#include "FxClientQuery.h"
#include "SQLParser.h"
#include "SysClasses.h"

#include <QRegularExpression>

namespace {
const QString DescSuffix = QStringLiteral(" DESC");

QStringList splitOrder(const QString& order)
{
    QStringList items;
    for (QString item : DelOrder(order).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar ch : s)
        if (!ch.isDigit())
            return false;
    return true;
}

// "NAME", "NAME:D" (descending), "NAME:DN" ... as the in-memory data sets write their index fields.
QString indexItemsToOrder(const QString& fieldNames)
{
    QStringList out;
    for (const QString& part : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(u':');
        const QString name = (colon < 0 ? part : part.left(colon)).trimmed();
        const bool desc = colon >= 0 && part.mid(colon + 1).contains(u'D', Qt::CaseInsensitive);
        if (!name.isEmpty())
            out << (desc ? name + DescSuffix : name);
    }
    return out.join(u',');
}

QString indexDefToOrder(TCustomMemDataSet* ds)
{
    const int i = ds->IndexDefs.IndexOf(ds->IndexName());
    if (i < 0)
        return {};
    const TIndexDef& def = ds->IndexDefs[i];
    const QStringList desc = SplitFieldNames(def.DescFields);
    QStringList out;
    for (const QString& name : SplitFieldNames(def.Fields)) {
        const bool d = (def.Options & ixDescending) ||
                       std::any_of(desc.begin(), desc.end(), [&](const QString& n) { return SameName(n, name); });
        out << (d ? name + DescSuffix : name);
    }
    return out.join(u',');
}
}  // namespace

// ---- free routines ---------------------------------------------------------------------------------------------------

QString DelOrder(const QString& text)
{
    const QString body = TfxSQLPr::GetSection(text, sqlOrderBy);
    return body.isEmpty() ? text : body;
}

bool DelDesc(QString& item)
{
    item = item.trimmed();
    if (item.size() > DescSuffix.size() && item.endsWith(DescSuffix, Qt::CaseInsensitive)) {
        item.chop(DescSuffix.size());
        item = item.trimmed();
        return true;
    }
    return false;
}

bool FindOrderField(const QString& item, const TDataSet* dataSet, TField*& field, bool& descending)
{
    field = nullptr;
    descending = false;
    if (!dataSet)
        return false;
    QString name = item;
    descending = DelDesc(name);
    if (!name.isEmpty() && name[0].isDigit()) {
        // Only a plain number names a position; anything else after the digits is no field.
        if (!allDigits(name))
            return false;
        bool ok = false;
        const int no = name.toInt(&ok);
        return ok && Field_ByNo(dataSet, no, field);
    }
    field = dataSet->FindField(name);
    return field != nullptr;
}

QString ConvertOrderStr(const QString& order, const TDataSet* dataSet, TSortConvertType convertType)
{
    QStringList out;
    for (const QString& item : splitOrder(order)) {
        TField* field;
        bool desc;
        if (!FindOrderField(item, dataSet, field, desc))
            continue;
        QString text;
        switch (convertType) {
        case ctSql:
            // A position in the select list: only data fields have one.
            if (field->FieldKind != fkData || field->FieldNo() <= 0)
                continue;
            text = QString::number(field->FieldNo());
            break;
        case ctName:
            text = field->FieldName;
            break;
        case ctLabel:
            text = field->DisplayLabel();
            break;
        }
        if (desc)
            text += convertType == ctLabel ? QStringLiteral("-УБВ") : DescSuffix;
        out << text;
    }
    return out.join(QStringLiteral(", "));
}

bool ClientGetDataOrder(TDataSet* dataSet, QString& order)
{
    order.clear();
    auto* mem = dynamic_cast<TCustomMemDataSet*>(dataSet);
    if (!mem || !(dynamic_cast<TClientQuery*>(dataSet) || dynamic_cast<TfxCustomClientDataSet*>(dataSet)))
        return false;
    if (!mem->IndexFieldNames().isEmpty())
        order = indexItemsToOrder(mem->IndexFieldNames());
    else if (!mem->IndexName().isEmpty())
        order = indexDefToOrder(mem);
    return true;
}

bool ClientSetDataOrder(TDataSet* dataSet, const QString& order)
{
    if (auto* q = dynamic_cast<TClientQuery*>(dataSet)) {
        QStringList fields, desc;
        for (QString item : order.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            const bool d = DelDesc(item);
            if (item.isEmpty() || (q->FieldCount() > 0 && !q->FindField(item)))
                continue;
            fields << item;
            if (d)
                desc << item;
        }
        const QString previous = q->IndexName();
        const QString name = previous + u'X';
        if (q->IndexDefs.IndexOf(name) >= 0)
            q->IndexDefs.Delete(q->IndexDefs.IndexOf(name));
        TIndexDef& def = q->IndexDefs.Add(name, fields.join(u';'));
        def.DescFields = desc.join(u';');
        q->SetIndexName(name);
        if (!previous.isEmpty() && q->IndexDefs.IndexOf(previous) >= 0)
            q->IndexDefs.Delete(q->IndexDefs.IndexOf(previous));
        return true;
    }
    if (auto* c = dynamic_cast<TfxCustomClientDataSet*>(dataSet)) {
        QStringList items;
        for (QString item : order.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            const bool d = DelDesc(item);
            if (item.isEmpty() || (c->FieldCount() > 0 && !c->FindField(item)))
                continue;
            items << (d ? item + QStringLiteral(":D") : item);
        }
        c->SetIndexFieldNames(items.join(u';'));
        return true;
    }
    return false;
}

// ---- TSortSQL --------------------------------------------------------------------------------------------------------

TSortSQL::TSortSQL(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TSortSQL::~TSortSQL() = default;

void TSortSQL::SetDataSet(TDataSet* value)
{
    dataSet_ = value;
    order_.clear();
}

void TSortSQL::SetOrder(const QString& value)
{
    order_ = DelOrder(value).trimmed();
}

QString TSortSQL::OrderFld() const
{
    return ConvertOrderStr(order_, dataSet_, ctName);
}

QString TSortSQL::OrderSQL() const
{
    return ConvertOrderStr(order_, dataSet_, ctSql);
}

QString TSortSQL::OrderLab() const
{
    return ConvertOrderStr(order_, dataSet_, ctLabel);
}

void TSortSQL::Sort(const QString& value)
{
    SetOrder(value);
    Reorder();
}

void TSortSQL::UpdateOrder()
{
    if (!dataSet_)
        return;
    QString order;
    if (OnGetDataOrder)
        OnGetDataOrder(dataSet_.data(), order);
    else
        DefGetDataOrder(dataSet_, order);
    SetOrder(order);
}

void TSortSQL::DefGetDataOrder(TDataSet* dataSet, QString& order)
{
    order.clear();
    if (!dataSet)
        return;
    if (UpdateSQL) {
        QString sql;
        if (!Data_GetSQL(dataSet, sql))
            return;
        QStringList items;
        for (QString item : TfxSQLPr::GetSection(sql, sqlOrderBy).split(u',', Qt::SkipEmptyParts)) {
            item = item.trimmed();
            const int dot = item.indexOf(u'.');
            if (dot >= 0)
                item = item.mid(dot + 1);
            items << item;
        }
        order = items.join(u',');
        return;
    }
    ClientGetDataOrder(dataSet, order);
}

void TSortSQL::Reorder()
{
    if (!dataSet_)
        return;
    TDataSet* ds = dataSet_;
    WithControlsDisabled(ds, [&] {
        if (OnReorder)
            OnReorder(this);
        else
            DefReorder();
    });
}

void TSortSQL::DefReorder()
{
    if (!dataSet_)
        return;
    if (UpdateSQL) {
        UpdateQuerySQL();
        if (ReopenSQL) {
            dataSet_->Close();
            dataSet_->Open();
        }
        return;
    }
    ClientSetDataOrder(dataSet_, OrderFld());
}

void TSortSQL::UpdateQuerySQL()
{
    if (!dataSet_)
        return;
    const QString positions = OrderSQL();
    // An order that names nothing the data set has leaves the statement as it is; only positions reach the SQL.
    if (positions.isEmpty() && !order_.trimmed().isEmpty())
        return;
    Data_SetOrderBy(dataSet_, positions);
}

void TSortSQL::VerifyOrder()
{
    if (!dataSet_) {
        order_.clear();
        return;
    }
    QStringList kept;
    for (const QString& item : splitOrder(order_)) {
        TField* field;
        bool desc;
        if (FindOrderField(item, dataSet_, field, desc))
            kept << item;
    }
    order_ = kept.join(u',');
}

bool TSortSQL::Execute()
{
    return ShowSortDlg(this);
}

namespace {
const bool registered = [] {
    RegisterClasses<TSortSQL>();
    return true;
}();
}  // namespace
