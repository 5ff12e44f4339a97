#include "FilterCriteria.h"

#include "SQLParams.h"
#include "SysServ.h"

#include <QStringList>

TfxFilterCriteriaEntry::~TfxFilterCriteriaEntry() = default;

// ---------------------------------------------------------------------------------------------------------------
// TfxFilterOperator

TfxFilterOperator::~TfxFilterOperator() = default;

QString TfxFilterOperator::OperatorText()
{
    switch (item_->OperatorKind()) {
    case foEqual: return QStringLiteral("=");
    case foNotEqual: return QStringLiteral("<>");
    case foLess: return QStringLiteral("<");
    case foLessEqual: return QStringLiteral("<=");
    case foGreater: return QStringLiteral(">");
    case foGreaterEqual: return QStringLiteral(">=");
    case foLike: return QStringLiteral("LIKE");
    case foNotLike: return QStringLiteral("NOT LIKE");
    case foBetween: return QStringLiteral("BETWEEN");
    case foNotBetween: return QStringLiteral("NOT BETWEEN");
    case foInList: return QStringLiteral("IN");
    case foNotInList: return QStringLiteral("NOT IN");
    }
    BUG(QStringLiteral("unknown operator kind %d"), {int(item_->OperatorKind())});
}

QString TfxFilterOperator::ValueText()
{
    const Variant& value = item_->Value();
    const TfxFilterOperatorKind kind = item_->OperatorKind();
    if (kind == foBetween || kind == foNotBetween) {
        if (!value.IsArray() || value.ArrayCount() != 2)
            DIE(QStringLiteral("BETWEEN: two values expected"));
        return item_->FormatValue(value.At(value.ArrayLowBound())) + QStringLiteral(" AND ") +
               item_->FormatValue(value.At(value.ArrayLowBound() + 1));
    }
    if (kind == foInList || kind == foNotInList) {
        QStringList values;
        if (value.IsArray()) {
            for (int i = value.ArrayLowBound(); i <= value.ArrayHighBound(); ++i)
                values << item_->FormatValue(value.At(i));
        } else {
            values << item_->FormatValue(value);
        }
        if (values.isEmpty())  // an empty list matches nothing
            values << QStringLiteral("NULL");
        return u'(' + values.join(QStringLiteral(", ")) + u')';
    }
    if (value.IsArray())
        DIE(QStringLiteral("%s: one value expected"), {OperatorText()});
    return item_->FormatValue(value);
}

QString TfxFilterOperator::Expression()
{
    return item_->FieldName() + u' ' + OperatorText() + u' ' + ValueText();
}

// ---------------------------------------------------------------------------------------------------------------
// TfxFilterCriteriaItem

TfxFilterCriteriaItem::TfxFilterCriteriaItem(TfxFilterCriteriaItemList* parent, TfxFilterCriteria* criteria,
                                             void* itemLink, TfxFilterOperatorKind kind, const Variant& value)
    : TfxFilterCriteriaEntry(parent), criteria_(criteria), itemLink_(itemLink), kind_(kind), value_(value)
{
}

TfxFilterCriteriaItem::~TfxFilterCriteriaItem() = default;

TfxFilterOperator* TfxFilterCriteriaItem::Operator()
{
    if (!operator_)
        operator_ = CreateOperator();
    return operator_.get();
}

std::unique_ptr<TfxFilterOperator> TfxFilterCriteriaItem::CreateOperator()
{
    return std::make_unique<TfxFilterOperator>(this);
}

QString TfxFilterCriteriaItem::GetExpression()
{
    return Operator()->Expression();
}

QString TfxFilterCriteriaItem::FieldName()
{
    return fieldName_;
}

QString TfxFilterCriteriaItem::FormatValue(const Variant& value)
{
    return criteria_->FormatValue(this, value);
}

// ---------------------------------------------------------------------------------------------------------------
// TfxFilterCriteriaItemList

TfxFilterCriteriaItemList::TfxFilterCriteriaItemList(TfxFilterCriteriaItemList* parent, TfxFilterCriteria* criteria,
                                                     TfxFilterBoolOperatorKind kind)
    : TfxFilterCriteriaEntry(parent), criteria_(criteria), kind_(kind)
{
}

TfxFilterCriteriaItemList::~TfxFilterCriteriaItemList() = default;

TfxFilterCriteriaEntry* TfxFilterCriteriaItemList::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)].get();
}

TfxFilterCriteriaItem* TfxFilterCriteriaItemList::AddItem(void* itemLink, TfxFilterOperatorKind kind,
                                                          const Variant& value)
{
    items_.push_back(criteria_->CreateItem(this, itemLink, kind, value));
    return static_cast<TfxFilterCriteriaItem*>(items_.back().get());
}

TfxFilterCriteriaItemList* TfxFilterCriteriaItemList::AddItemList(TfxFilterBoolOperatorKind kind)
{
    items_.push_back(criteria_->CreateItemList(this, kind));
    return static_cast<TfxFilterCriteriaItemList*>(items_.back().get());
}

QString TfxFilterCriteriaItemList::BoolWord() const
{
    return kind_ == fboAnd || kind_ == fboNotAnd ? QStringLiteral("and") : QStringLiteral("or");
}

QString TfxFilterCriteriaItemList::GetExpression()
{
    QStringList parts;
    for (const auto& entry : items_) {
        const QString text = entry->GetExpression();
        if (!text.isEmpty())
            parts << u'(' + text + u')';
    }
    if (parts.isEmpty())
        return {};
    const QString text = parts.join(u'\r' + BoolWord() + u' ');
    return IsNot() ? QStringLiteral("not (") + text + u')' : text;
}

// ---------------------------------------------------------------------------------------------------------------
// TfxFilterCriteria

TfxFilterCriteria::TfxFilterCriteria() : root_(nullptr, this, fboAnd) {}

TfxFilterCriteria::~TfxFilterCriteria() = default;

std::unique_ptr<TfxFilterCriteriaItem> TfxFilterCriteria::CreateItem(TfxFilterCriteriaItemList* parent,
                                                                     void* itemLink, TfxFilterOperatorKind kind,
                                                                     const Variant& value)
{
    return std::make_unique<TfxFilterCriteriaItem>(parent, this, itemLink, kind, value);
}

std::unique_ptr<TfxFilterCriteriaItemList> TfxFilterCriteria::CreateItemList(TfxFilterCriteriaItemList* parent,
                                                                             TfxFilterBoolOperatorKind kind)
{
    return std::make_unique<TfxFilterCriteriaItemList>(parent, this, kind);
}

QString TfxFilterCriteria::FormatValue(TfxFilterCriteriaItem*, const Variant& value)
{
    return VarToSQLValue(value);
}
