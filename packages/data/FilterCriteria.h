#pragma once
// A small filter-criteria model: a tree of item lists (and, or, not and, not or) holding items (field, operator kind,
// value), and the text of the tree as an SQL condition. The texts written here are the defaults; the SQL builder
// derives from these classes to write its own fields, operators and values.
#include "Variant.h"
#include "pkg_data_global.h"

#include <QString>
#include <memory>
#include <vector>

enum TfxFilterOperatorKind : int {
    foEqual = 0,
    foNotEqual = 1,
    foLess = 2,
    foLessEqual = 3,
    foGreater = 4,
    foGreaterEqual = 5,
    foLike = 6,
    foNotLike = 7,
    foBetween = 8,
    foNotBetween = 9,
    foInList = 10,
    foNotInList = 11,
};

enum TfxFilterBoolOperatorKind : int { fboAnd = 0, fboOr = 1, fboNotAnd = 2, fboNotOr = 3 };

class TfxFilterCriteria;
class TfxFilterCriteriaItem;
class TfxFilterCriteriaItemList;

// An entry of a list: an item or a sub-list.
class PKG_DATA_EXPORT TfxFilterCriteriaEntry {
public:
    explicit TfxFilterCriteriaEntry(TfxFilterCriteriaItemList* parent) : parent_(parent) {}
    virtual ~TfxFilterCriteriaEntry();
    TfxFilterCriteriaEntry(const TfxFilterCriteriaEntry&) = delete;
    TfxFilterCriteriaEntry& operator=(const TfxFilterCriteriaEntry&) = delete;

    TfxFilterCriteriaItemList* Parent() const { return parent_; }
    virtual bool IsItemList() const = 0;
    // Empty when the entry adds nothing to the condition.
    virtual QString GetExpression() = 0;

private:
    TfxFilterCriteriaItemList* parent_;
};

// Writes the operator and the value of an item.
class PKG_DATA_EXPORT TfxFilterOperator {
public:
    explicit TfxFilterOperator(TfxFilterCriteriaItem* item) : item_(item) {}
    virtual ~TfxFilterOperator();

    TfxFilterCriteriaItem* Item() const { return item_; }
    virtual QString OperatorText();
    // Between: "v1 AND v2"; in list: "(v1, v2, ...)"; otherwise the one value.
    virtual QString ValueText();
    // field + " " + operator + " " + value.
    virtual QString Expression();

private:
    TfxFilterCriteriaItem* item_;
};

class PKG_DATA_EXPORT TfxFilterCriteriaItem : public TfxFilterCriteriaEntry {
public:
    TfxFilterCriteriaItem(TfxFilterCriteriaItemList* parent, TfxFilterCriteria* criteria, void* itemLink,
                          TfxFilterOperatorKind kind, const Variant& value);
    ~TfxFilterCriteriaItem() override;

    bool IsItemList() const override { return false; }
    QString GetExpression() override;

    TfxFilterCriteria* Criteria() const { return criteria_; }
    // What the item filters on: the caller's object (the default field name is the text it was given).
    void* ItemLink() const { return itemLink_; }
    TfxFilterOperatorKind OperatorKind() const { return kind_; }
    const Variant& Value() const { return value_; }
    TfxFilterOperator* Operator();

    // The field text given with SetFieldName by default.
    virtual QString FieldName();
    void SetFieldName(const QString& name) { fieldName_ = name; }
    // One value as SQL text (the criteria's formatting).
    virtual QString FormatValue(const Variant& value);

protected:
    virtual std::unique_ptr<TfxFilterOperator> CreateOperator();

private:
    TfxFilterCriteria* criteria_;
    void* itemLink_;
    TfxFilterOperatorKind kind_;
    Variant value_;
    QString fieldName_;
    std::unique_ptr<TfxFilterOperator> operator_;
};

class PKG_DATA_EXPORT TfxFilterCriteriaItemList : public TfxFilterCriteriaEntry {
public:
    TfxFilterCriteriaItemList(TfxFilterCriteriaItemList* parent, TfxFilterCriteria* criteria,
                              TfxFilterBoolOperatorKind kind);
    ~TfxFilterCriteriaItemList() override;

    bool IsItemList() const override { return true; }
    // Entries joined by CR + "and"/"or" + " ", each in parentheses; a not-list as "not (" ... ")".
    QString GetExpression() override;

    TfxFilterCriteria* Criteria() const { return criteria_; }
    TfxFilterBoolOperatorKind BoolOperatorKind() const { return kind_; }
    void SetBoolOperatorKind(TfxFilterBoolOperatorKind kind) { kind_ = kind; }
    int Count() const { return int(items_.size()); }
    TfxFilterCriteriaEntry* Items(int index) const;
    TfxFilterCriteriaItem* AddItem(void* itemLink, TfxFilterOperatorKind kind, const Variant& value);
    TfxFilterCriteriaItemList* AddItemList(TfxFilterBoolOperatorKind kind);
    void Clear() { items_.clear(); }
    // "and" for and and not-and lists, "or" for the others.
    QString BoolWord() const;
    bool IsNot() const { return kind_ == fboNotAnd || kind_ == fboNotOr; }

private:
    TfxFilterCriteria* criteria_;
    TfxFilterBoolOperatorKind kind_;
    std::vector<std::unique_ptr<TfxFilterCriteriaEntry>> items_;
};

class PKG_DATA_EXPORT TfxFilterCriteria {
public:
    TfxFilterCriteria();
    virtual ~TfxFilterCriteria();
    TfxFilterCriteria(const TfxFilterCriteria&) = delete;
    TfxFilterCriteria& operator=(const TfxFilterCriteria&) = delete;

    TfxFilterCriteriaItemList* Root() { return &root_; }
    void Clear() { root_.Clear(); }
    // The whole tree as a condition; empty when it holds no item.
    QString FilterText() { return root_.GetExpression(); }

    virtual std::unique_ptr<TfxFilterCriteriaItem> CreateItem(TfxFilterCriteriaItemList* parent, void* itemLink,
                                                              TfxFilterOperatorKind kind, const Variant& value);
    virtual std::unique_ptr<TfxFilterCriteriaItemList> CreateItemList(TfxFilterCriteriaItemList* parent,
                                                                      TfxFilterBoolOperatorKind kind);
    // The default value text: the SQL literal (a text quoted with its quotes doubled).
    virtual QString FormatValue(TfxFilterCriteriaItem* item, const Variant& value);

private:
    TfxFilterCriteriaItemList root_;
};
