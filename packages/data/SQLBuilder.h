#pragma once
// The SQL builder: a hand-written SELECT plus a tree of conditions on columns of any table that the relational
// description reaches from the statement's tables. GenerateSQL joins the tables the conditions need (inner, left, or
// an exists subquery for one-to-many relations) and appends the conditions to the WHERE section.
//
// Condition values are outside input: a value with FormatValue set becomes a quoted SQL literal; only code passes
// SQL text (FormatValue false, such as ":PARAM"). Field names of conditions loaded from XML must be column references.
#include "FilterCriteria.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "XIntf.h"
#include "pkg_data_global.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// An object of the relational description as the builder reads it (RDBLib): its table, key field and attributes in
// order.
struct TfxSQLBuilderRDBObj {
    QString Name;
    QString TableName;
    QString KeyField;
    QStringList Attrs;
};

class TfxSQLBuilder;
class TfxSQLFilter;
class TfxSQLTableLink;

struct PKG_DATA_EXPORT IfxSQLBuilder : IUnknown {
    FX_INTERFACE(IUnknown, "{86291C15-BE22-4E4F-B9DC-565D22D52A75}")
    virtual TfxSQLFilter* get_Filter() = 0;
    virtual void GenerateSQL(bool replaceMacros, QString& sql) = 0;
};

// A condition: an item (Logic 0) or a group (1 and, 2 or, 3 not and, 4 not or). Children are owned.
class PKG_DATA_EXPORT TfxSQLCondition : public Implements<TfxObject, IObjectRTTI> {
public:
    explicit TfxSQLCondition(TfxSQLCondition* parent);
    ~TfxSQLCondition() override;

    TfxSQLCondition* Add(const QString& field, const QString& op, const Variant& value, bool formatValue = true);
    // The field written "[alias].field".
    TfxSQLCondition* AddFldCond(const QString& alias, const QString& field, const QString& op, const Variant& value,
                                bool formatValue = true);
    // acc_ok([alias].field, <current mask>) > 0 (level above 0) or = 0.
    TfxSQLCondition* AddAccCond(const QString& alias, const QString& field, int level);
    TfxSQLCondition* AddAccOk(const QString& alias, const QString& field);
    TfxSQLCondition* AddGroup(int logic);
    void Load(IXItem* item);

    int get_Count() const { return int(items_.size()); }
    TfxSQLCondition* get_Item(int index) const;
    void Clear();
    int get_Logic() const { return logic_; }
    void set_Logic(int logic);
    QString get_FieldName() const { return field_; }
    void set_FieldName(const QString& field);
    QString get_Operator() const { return op_; }
    void set_Operator(const QString& op);
    Variant get_Value() const { return value_; }
    void set_Value(const Variant& value);
    bool get_FormatValue() const { return formatValue_; }
    void set_FormatValue(bool formatValue);

    TfxSQLCondition* Parent() const { return parent_; }
    TfxSQLFilter* Root();
    bool IsGroup() const { return logic_ != 0; }
    // An item at any depth.
    bool HasItems() const;
    // The link of the field's first table reference, set while the builder prepares.
    TfxSQLTableLink* Link() const { return link_; }
    void SetLink(TfxSQLTableLink* link) { link_ = link; }

    Variant GetProp(TObject* instance, const QString& classType, const QString& name) override;
    void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) override;
    Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) override;

protected:
    void Changed();

private:
    void loadItems(IXItem* item);

    TfxSQLCondition* parent_;
    std::vector<std::unique_ptr<TfxSQLCondition>> items_;
    int logic_ = 0;
    QString field_;
    QString op_;
    Variant value_;
    bool formatValue_ = true;
    TfxSQLTableLink* link_ = nullptr;
};

class TfxSQLFilterCriteria;

// The root condition.
class PKG_DATA_EXPORT TfxSQLFilter : public TfxSQLCondition {
public:
    explicit TfxSQLFilter(TfxSQLBuilder* builder);
    ~TfxSQLFilter() override;
    TfxSQLBuilder* Builder() const { return builder_; }
    TfxSQLFilterCriteria* Criteria() const { return criteria_.get(); }

private:
    TfxSQLBuilder* builder_;
    std::unique_ptr<TfxSQLFilterCriteria> criteria_;
};

// A table of the statement or one that conditions bring in.
class PKG_DATA_EXPORT TfxSQLTableLink {
public:
    using TPath = std::vector<IPtr<IXItem>>;

    QString TableName;
    QString Alias;
    bool HasObj = false;
    TfxSQLBuilderRDBObj Obj;
    TSQLTableInfo SourceInfo;  // for tables of the source statement
    bool InUse = false;
    bool InSource = false;
    bool PathsFound = false;
    std::vector<TPath> Paths;
    std::vector<TPath> ChosenPaths;

    QString SQLAlias() const { return Alias.isEmpty() ? TableName : Alias; }
};

class PKG_DATA_EXPORT TfxSQLTableLinks {
public:
    int Count() const { return int(items_.size()); }
    TfxSQLTableLink* Items(int index) const { return items_[size_t(index)].get(); }
    TfxSQLTableLink* Add();
    void Clear() { items_.clear(); }
    int IndexOf(const TfxSQLTableLink* link) const;
    void Move(int from, int to);

private:
    std::vector<std::unique_ptr<TfxSQLTableLink>> items_;
};

class PKG_DATA_EXPORT TfxSQLBuilder : public Implements<TfxObject, IObjectRTTI, IfxSQLBuilder> {
public:
    explicit TfxSQLBuilder(const QString& sourceSQL);
    ~TfxSQLBuilder() override;

    TfxSQLFilter* get_Filter() override { return filter_.get(); }
    void GenerateSQL(bool replaceMacros, QString& sql) override;
    QString GenerateSQL(bool replaceMacros);

    QString get_SourceSQL() const { return sourceSQL_; }
    void set_SourceSQL(const QString& sql);
    // Forgets the prepared links; the next GenerateSQL prepares again.
    void Reset();
    TfxSQLTableLinks* Links() { return &links_; }

    // The join mode of a link: 1 in the source FROM list, 0 no relation, 2 inner join, 3 left join, 4 one-to-many
    // (an exists subquery).
    int JoinMode(const TfxSQLTableLink* link) const;
    // The link at the other end of a relation element.
    TfxSQLTableLink* OtherLink(const TfxSQLTableLink* link, IXItem* relation) const;
    // The first link of a one-to-many chain, the one whose parent is in the source.
    TfxSQLTableLink* RootLink(TfxSQLTableLink* link) const;
    QString RelationText(const TfxSQLTableLink* link) const;
    // "[name alias]", "[name]" or "[alias]" to its link; raises "Table link [%s] not registered".
    TfxSQLTableLink* FindRefLink(const QString& reference) const;
    // The field text with every bracketed table reference replaced by the SQL alias of its link.
    QString ResolveField(const QString& field) const;

    // Adds one join with columns to a SELECT text.
    static QString AddJoin(const QString& sql, const QString& prefix, const QString& object, const QString& alias,
                           const QStringList& columns, const QString& reference, const QString& linkColumn);

    Variant GetProp(TObject* instance, const QString& classType, const QString& name) override;
    void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) override;
    Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) override;

private:
    void prepareLinks();
    void registerConditions(TfxSQLCondition* condition);
    TfxSQLTableLink* registerLink(const QString& name, const QString& alias, bool fromSource);
    TfxSQLTableLink* registerObjTable(const QString& table, const QString& objName, bool& added);
    TfxSQLTableLink* findLink(const QString& alias, const QString& name) const;
    void findPaths(TfxSQLTableLink* link);
    void arrangeLinks();
    QString linkText() const;
    void prepareFilter();
    friend class TfxSQLFilterCriteria;

    QString sourceSQL_;
    std::unique_ptr<TfxSQLFilter> filter_;
    TfxSQLTableLinks links_;
    IPtr<IXItemList> relations_;
    bool prepared_ = false;
};

// The criteria of the builder's filter: the SQL of fields, operators and values, and exists subqueries.
class PKG_DATA_EXPORT TfxSQLFilterCriteria : public TfxFilterCriteria {
public:
    explicit TfxSQLFilterCriteria(TfxSQLFilter* filter) : filter_(filter) {}
    TfxSQLFilter* Filter() const { return filter_; }

    std::unique_ptr<TfxFilterCriteriaItem> CreateItem(TfxFilterCriteriaItemList* parent, void* itemLink,
                                                      TfxFilterOperatorKind kind, const Variant& value) override;
    std::unique_ptr<TfxFilterCriteriaItemList> CreateItemList(TfxFilterCriteriaItemList* parent,
                                                              TfxFilterBoolOperatorKind kind) override;
    QString FormatValue(TfxFilterCriteriaItem* item, const Variant& value) override;

private:
    TfxSQLFilter* filter_;
};

class PKG_DATA_EXPORT TfxSQLFilterCriteriaItem : public TfxFilterCriteriaItem {
public:
    using TfxFilterCriteriaItem::TfxFilterCriteriaItem;
    TfxSQLCondition* Condition() const { return static_cast<TfxSQLCondition*>(ItemLink()); }
    QString FieldName() override;

protected:
    std::unique_ptr<TfxFilterOperator> CreateOperator() override;
};

class PKG_DATA_EXPORT TfxSQLFilterEqualOperator : public TfxFilterOperator {
public:
    using TfxFilterOperator::TfxFilterOperator;
    QString OperatorText() override;
};

class PKG_DATA_EXPORT TfxSQLFilterNullOperator : public TfxFilterOperator {
public:
    using TfxFilterOperator::TfxFilterOperator;
    QString OperatorText() override { return QStringLiteral("IS"); }
    QString ValueText() override { return QStringLiteral("NULL"); }
};

class PKG_DATA_EXPORT TfxSQLFilterNotNullOperator : public TfxSQLFilterNullOperator {
public:
    using TfxSQLFilterNullOperator::TfxSQLFilterNullOperator;
    QString OperatorText() override { return QStringLiteral("IS NOT"); }
};

class PKG_DATA_EXPORT TfxSQLFilterInListOperator : public TfxFilterOperator {
public:
    using TfxFilterOperator::TfxFilterOperator;
    QString ValueText() override;
    QString Expression() override;
};

PKG_DATA_EXPORT void GetSQLBuilderIntf(const QString& sql, IPtr<IfxSQLBuilder>& builder);
PKG_DATA_EXPORT IPtr<IfxSQLBuilder> GetSQLBuilderIntf(const QString& sql);
