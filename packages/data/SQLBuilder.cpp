#include "SQLBuilder.h"

#include "AccessMasks.h"
#include "RDBLib.h"
#include "SQLFmt.h"
#include "SQLParams.h"
#include "SysServ.h"
#include "XData.h"
#include "XMLUtils.h"

#include <QRegularExpression>
#include <functional>


namespace {

const QString SLinkNotRegistered = QStringLiteral("Table link [%s] not registered");
const QString SNoRDBObject = QStringLiteral("RDB object for table [%s] not found");
const QString SNoLinkInfo = QStringLiteral("Link info for object [%s] not found");
const QString SDuplicateAlias = QStringLiteral("Duplicate table alias: %s");
const QString SInvalidCondition = QStringLiteral("Invalid condition syntax \"%s\".\rRecognize fieldname error.");
const QString SRDBObjectNotFound = QStringLiteral("RDB: object \"%s\" not found");

// Paths longer than this are not searched: catalogues relate tables in a few steps.
constexpr int MaxPathLength = 8;

bool same(const QString& a, const QString& b)
{
    return SameName(a, b);
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool isIdent(const QString& text)
{
    if (text.isEmpty() || text[0].isDigit())
        return false;
    for (QChar c : text)
        if (!isIdentChar(c))
            return false;
    return true;
}

// "rdb#NAME" → NAME.
bool extractRDBName(const QString& text, QString& name)
{
    if (text.startsWith(QStringLiteral("rdb#"), Qt::CaseInsensitive)) {
        name = text.mid(4);
        return true;
    }
    name = text;
    return false;
}

// An object of the relational description: its table, key field and attributes in order.
bool getRDBObj(const QString& name, TfxSQLBuilderRDBObj& out)
{
    IPtr<IfxRDBObj> obj;
    if (!RDBLib()->GetObj(name, obj, false))
        return false;
    obj->get_Name(out.Name);
    obj->get_TableName(out.TableName);
    obj->get_KeyField(out.KeyField);
    out.Attrs.clear();
    for (int i = 0; i < obj->get_AttrCount(); ++i) {
        IPtr<IXItem> attr;
        obj->get_Attr(i, attr);
        out.Attrs << VarToStr(attr->get_Attr(QStringLiteral("name")));
    }
    return true;
}

// The relations of the description, flattened (RDBLib's get_Links).
IPtr<IXItemList> rdbRelations()
{
    IPtr<IXItemList> list;
    RDBLib()->get_Links(list);
    return list;
}

QString attr(IXItem* item, const char* name)
{
    return VarToStr(item->get_Attr(QString::fromLatin1(name)));
}

// The object of a plain table name: an object of that name with that table, else the object that a relation names
// for the table.
bool findObjForTable(const QString& table, TfxSQLBuilderRDBObj& obj)
{
    if (getRDBObj(table, obj) && same(obj.TableName, table))
        return true;
    IPtr<IXItemList> relations = rdbRelations();
    for (int i = 0; i < relations->get_Count(); ++i) {
        IPtr<IXItem> r = relations->get_Items(i);
        if (same(attr(r.get(), "table"), table) && getRDBObj(attr(r.get(), "object"), obj))
            return true;
        if (same(attr(r.get(), "to"), table) && getRDBObj(attr(r.get(), "link_to"), obj))
            return true;
    }
    return false;
}

// A bracketed reference "[name alias]": name and alias, checked to be plain names.
void parseReference(const QString& content, const QString& field, QString& name, QString& alias)
{
    const QStringList words = content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 2)
        DIE(SInvalidCondition, {field});
    name = words[0];
    alias = words.size() > 1 ? words[1] : QString();
    QString bare = name;
    extractRDBName(name, bare);
    if (!isIdent(bare) || (!alias.isEmpty() && !isIdent(alias)))
        DIE(SInvalidCondition, {field});
}

// Calls visit(start, end) for every "[...]" outside quoted text (end is the index of "]").
void forEachReference(const QString& field, const std::function<void(qsizetype, qsizetype)>& visit)
{
    QChar quote;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            const qsizetype end = field.indexOf(u']', i + 1);
            const qsizetype nextOpen = field.indexOf(u'[', i + 1);
            if (end < 0 || (nextOpen >= 0 && nextOpen < end))
                DIE(SInvalidCondition, {field});
            visit(i, end);
            i = end;
        }
    }
}

bool firstReference(const QString& field, QString& name, QString& alias)
{
    bool found = false;
    forEachReference(field, [&](qsizetype start, qsizetype end) {
        if (!found) {
            parseReference(field.mid(start + 1, end - start - 1), field, name, alias);
            found = true;
        }
    });
    return found;
}

// A column reference loaded from XML: "[table alias].name", "alias.name" or "name".
bool isColumnReference(const QString& field)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\[[\\w$#]+(\\s+[\\w$#]+)?\\]\\.|[\\w$]+\\.)?[\\w$]+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(field).hasMatch();
}

int operatorKind(const QString& op)
{
    static const struct {
        const char* text;
        int kind;
    } ops[] = {{"=", foEqual},        {"<>", foNotEqual}, {"<", foLess},     {"<=", foLessEqual}, {">", foGreater},
               {">=", foGreaterEqual}, {"like", foLike},   {"between", foBetween}, {"in", foInList}};
    const QString text = op.trimmed();
    for (const auto& o : ops)
        if (same(text, QString::fromLatin1(o.text)))
            return o.kind;
    BUG(QStringLiteral("unknown operator: ") + op);
}

int logicOf(const QString& word)
{
    static const char* words[] = {"and", "or", "not and", "not or"};
    const QString text = word.simplified();
    for (int i = 0; i < 4; ++i)
        if (same(text, QString::fromLatin1(words[i])))
            return i + 1;
    return 1;
}

bool isActive(IXItem* item)
{
    const Variant active = item->get_Attr(QStringLiteral("active"));
    return active.IsEmptyOrNull() || XML2BOOL(active);
}

const Variant& arg(const Variant& params, int index)
{
    static const Variant empty;
    if (!params.IsArray() || index >= params.ArrayCount())
        return empty;
    return params.At(params.ArrayLowBound() + index);
}

Variant condIntf(TfxSQLCondition* condition)
{
    return condition ? Variant(static_cast<IObjectRTTI*>(condition)) : Variant(Null);
}

// An exists subquery for the sub-list whose first item is on a one-to-many link.
class TfxSQLFilterCriteriaItemList : public TfxFilterCriteriaItemList {
public:
    using TfxFilterCriteriaItemList::TfxFilterCriteriaItemList;
    QString GetExpression() override;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TfxSQLCondition

TfxSQLCondition::TfxSQLCondition(TfxSQLCondition* parent) : Implements(false), parent_(parent) {}

TfxSQLCondition::~TfxSQLCondition() = default;

TfxSQLFilter* TfxSQLCondition::Root()
{
    TfxSQLCondition* c = this;
    while (c->parent_)
        c = c->parent_;
    TfxSQLFilter* filter = dynamic_cast<TfxSQLFilter*>(c);
    if (!filter)
        BUG(QStringLiteral("TfxSQLCondition: the root of the conditions is not a filter"));
    return filter;
}

void TfxSQLCondition::Changed()
{
    Root()->Builder()->Reset();
}

TfxSQLCondition* TfxSQLCondition::Add(const QString& field, const QString& op, const Variant& value, bool formatValue)
{
    auto item = std::make_unique<TfxSQLCondition>(this);
    item->field_ = field;
    item->op_ = op;
    item->value_ = value;
    item->formatValue_ = formatValue;
    items_.push_back(std::move(item));
    Changed();
    return items_.back().get();
}

TfxSQLCondition* TfxSQLCondition::AddFldCond(const QString& alias, const QString& field, const QString& op,
                                             const Variant& value, bool formatValue)
{
    return Add(u'[' + alias + QStringLiteral("].") + field, op, value, formatValue);
}

TfxSQLCondition* TfxSQLCondition::AddAccCond(const QString& alias, const QString& field, int level)
{
    const QString text =
        Format(QStringLiteral("acc_ok([%s].%s, %s)"), {alias, field, TfxAccessMaskPr::GetMacroStr()});
    return Add(text, level > 0 ? QStringLiteral(">") : QStringLiteral("="), 0, true);
}

TfxSQLCondition* TfxSQLCondition::AddAccOk(const QString& alias, const QString& field)
{
    return AddAccCond(alias, field, 1);
}

TfxSQLCondition* TfxSQLCondition::AddGroup(int logic)
{
    auto group = std::make_unique<TfxSQLCondition>(this);
    group->logic_ = logic;
    items_.push_back(std::move(group));
    Changed();
    return items_.back().get();
}

TfxSQLCondition* TfxSQLCondition::get_Item(int index) const
{
    if (index < 0 || index >= get_Count())
        ListIndexError(index);
    return items_[size_t(index)].get();
}

void TfxSQLCondition::Clear()
{
    items_.clear();
    Changed();
}

bool TfxSQLCondition::HasItems() const
{
    for (const auto& item : items_)
        if (!item->IsGroup() || item->HasItems())
            return true;
    return false;
}

void TfxSQLCondition::set_Logic(int logic)
{
    logic_ = logic;
    Changed();
}

void TfxSQLCondition::set_FieldName(const QString& field)
{
    field_ = field;
    Changed();
}

void TfxSQLCondition::set_Operator(const QString& op)
{
    op_ = op;
    Changed();
}

void TfxSQLCondition::set_Value(const Variant& value)
{
    value_ = value;
    Changed();
}

void TfxSQLCondition::set_FormatValue(bool formatValue)
{
    formatValue_ = formatValue;
    Changed();
}

void TfxSQLCondition::Load(IXItem* item)
{
    if (!item)
        return;
    if (!parent_) {
        if (!isActive(item))
            return;
        set_Logic(logicOf(VarToStr(item->get_Attr(QStringLiteral("logic")))));
    }
    loadItems(item);
}

void TfxSQLCondition::loadItems(IXItem* item)
{
    for (int i = 0; i < item->get_Count(); ++i) {
        IPtr<IXItem> child = item->get_Items(i);
        if (!isActive(child.get()))
            continue;
        if (same(child->get_Name(), QStringLiteral("conditions"))) {
            TfxSQLCondition* group = AddGroup(logicOf(attr(child.get(), "logic")));
            group->loadItems(child.get());
            if (group->get_Count() == 0) {
                items_.pop_back();
                Changed();
            }
        } else if (same(child->get_Name(), QStringLiteral("condition"))) {
            // Saved filters come from outside: fields must be column references and keys parameter names.
            const Variant fieldAttr = child->get_Attr(QStringLiteral("field"));
            if (fieldAttr.IsEmptyOrNull())
                DIE(QStringLiteral("Condition: the attribute \"field\" is missing"));
            QString field = fieldAttr.ToString().trimmed();
            const Variant aliasAttr = child->get_Attr(QStringLiteral("tablealias"));
            if (!aliasAttr.IsEmptyOrNull())
                field = Format(QStringLiteral("[%s].%s"), {aliasAttr.ToString().trimmed(), field});
            if (!isColumnReference(field))
                DIE(SInvalidCondition, {field});
            const Variant key = child->get_Attr(QStringLiteral("key"));
            Variant value;
            bool formatValue = true;
            if (!key.IsEmptyOrNull()) {
                const QString name = key.ToString().trimmed();
                if (!isIdent(name) || name.contains(u'#'))
                    DIE(QStringLiteral("Invalid parameter name \"%s\""), {name});
                value = u':' + name;
                formatValue = false;
            } else {
                value = child->get_Attr(QStringLiteral("value"));
                if (value.IsEmpty())
                    value = Null;
            }
            QString op = attr(child.get(), "operator");
            if (op.trimmed().isEmpty())
                op = QStringLiteral("=");
            Add(field, op, value, formatValue);
        }
    }
}

Variant TfxSQLCondition::GetProp(TObject*, const QString&, const QString& name)
{
    const QString n = name.toUpper();
    if (n == u"COUNT")
        return get_Count();
    if (n == u"LOGIC")
        return logic_;
    if (n == u"FIELDNAME")
        return field_;
    if (n == u"OPERATOR")
        return op_;
    if (n == u"VALUE")
        return value_;
    if (n == u"FORMATVALUE")
        return formatValue_;
    RTTI_PropReadErr(this, name);
}

void TfxSQLCondition::SetProp(TObject*, const QString&, const QString& name, const Variant& value)
{
    const QString n = name.toUpper();
    if (n == u"LOGIC")
        set_Logic(value.ToInt());
    else if (n == u"FIELDNAME")
        set_FieldName(value.ToString());
    else if (n == u"OPERATOR")
        set_Operator(value.ToString());
    else if (n == u"VALUE")
        set_Value(value);
    else if (n == u"FORMATVALUE")
        set_FormatValue(value.ToBool());
    else
        RTTI_PropWriteErr(this, name);
}

Variant TfxSQLCondition::CallMethod(TObject*, const QString&, const QString& name, Variant& params)
{
    const QString n = name.toUpper();
    if (n == u"ADD")
        return condIntf(Add(arg(params, 0).ToString(), arg(params, 1).ToString(), arg(params, 2)));
    if (n == u"ADDGROUP")
        return condIntf(AddGroup(arg(params, 0).ToInt()));
    if (n == u"ITEMS.GET")
        return condIntf(get_Item(arg(params, 0).ToInt()));
    RTTI_MethodErr(this, name);
}

// ---------------------------------------------------------------------------------------------------------------
// TfxSQLFilter

TfxSQLFilter::TfxSQLFilter(TfxSQLBuilder* builder)
    : TfxSQLCondition(nullptr), builder_(builder), criteria_(std::make_unique<TfxSQLFilterCriteria>(this))
{
    set_Logic(1);
}

TfxSQLFilter::~TfxSQLFilter() = default;

// ---------------------------------------------------------------------------------------------------------------
// TfxSQLTableLinks

TfxSQLTableLink* TfxSQLTableLinks::Add()
{
    items_.push_back(std::make_unique<TfxSQLTableLink>());
    return items_.back().get();
}

int TfxSQLTableLinks::IndexOf(const TfxSQLTableLink* link) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == link)
            return int(i);
    return -1;
}

void TfxSQLTableLinks::Move(int from, int to)
{
    if (from == to)
        return;
    auto item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

// ---------------------------------------------------------------------------------------------------------------
// TfxSQLBuilder

TfxSQLBuilder::TfxSQLBuilder(const QString& sourceSQL) : Implements(true), sourceSQL_(sourceSQL)
{
    filter_ = std::make_unique<TfxSQLFilter>(this);
}

TfxSQLBuilder::~TfxSQLBuilder()
{
    filter_.reset();
}

void TfxSQLBuilder::set_SourceSQL(const QString& sql)
{
    sourceSQL_ = sql;
    Reset();
}

void TfxSQLBuilder::Reset()
{
    if (!prepared_ && links_.Count() == 0)
        return;
    std::function<void(TfxSQLCondition*)> clearLinks = [&](TfxSQLCondition* c) {
        c->SetLink(nullptr);
        for (int i = 0; i < c->get_Count(); ++i)
            clearLinks(c->get_Item(i));
    };
    if (filter_)
        clearLinks(filter_.get());
    links_.Clear();
    relations_ = nullptr;
    prepared_ = false;
}

TfxSQLTableLink* TfxSQLBuilder::findLink(const QString& alias, const QString& name) const
{
    const QString byAlias = alias.isEmpty() ? name : alias;
    for (int i = 0; i < links_.Count(); ++i)
        if (!links_.Items(i)->Alias.isEmpty() && same(links_.Items(i)->Alias, byAlias))
            return links_.Items(i);
    if (!alias.isEmpty())
        return nullptr;
    QString objName;
    const bool isObj = extractRDBName(name, objName);
    for (int i = 0; i < links_.Count(); ++i) {
        TfxSQLTableLink* link = links_.Items(i);
        if (isObj ? (link->HasObj && same(link->Obj.Name, objName))
                  : (same(link->TableName, name) || (link->HasObj && same(link->Obj.Name, name))))
            return link;
    }
    return nullptr;
}

TfxSQLTableLink* TfxSQLBuilder::FindRefLink(const QString& reference) const
{
    QString content = reference.trimmed();
    if (content.startsWith(u'[') && content.endsWith(u']'))
        content = content.mid(1, content.size() - 2);
    QString name, alias;
    parseReference(content, reference, name, alias);
    TfxSQLTableLink* link = findLink(alias, name);
    if (!link && !alias.isEmpty())  // "[TABLE alias]" of a source table written with its alias
        link = findLink(QString(), alias);
    if (!link)
        DIE(SLinkNotRegistered, {content});
    return link;
}

QString TfxSQLBuilder::ResolveField(const QString& field) const
{
    QString out;
    qsizetype last = 0;
    forEachReference(field, [&](qsizetype start, qsizetype end) {
        out += field.mid(last, start - last);
        out += FindRefLink(field.mid(start, end - start + 1))->SQLAlias();
        last = end + 1;
    });
    out += field.mid(last);
    return out;
}

TfxSQLTableLink* TfxSQLBuilder::registerLink(const QString& name, const QString& alias, bool fromSource)
{
    QString table = name;
    QString objName;
    TfxSQLBuilderRDBObj obj;
    bool hasObj = false;
    if (extractRDBName(name, objName)) {
        if (!getRDBObj(objName, obj))
            DIE(SRDBObjectNotFound, {objName});
        table = obj.TableName;
        hasObj = true;
    } else {
        hasObj = findObjForTable(table, obj);
    }
    if (!fromSource) {
        for (int i = 0; i < links_.Count(); ++i) {
            TfxSQLTableLink* link = links_.Items(i);
            if (!same(link->TableName, table) || link->HasObj != hasObj || (hasObj && !same(link->Obj.Name, obj.Name)))
                continue;
            if (alias.isEmpty() || same(link->Alias, alias))
                return link;
            if (link->Alias.isEmpty() && !link->InSource) {
                link->Alias = alias;
                return link;
            }
        }
    }
    if (!alias.isEmpty())
        for (int i = 0; i < links_.Count(); ++i)
            if (same(links_.Items(i)->Alias, alias))
                DIE(SDuplicateAlias, {alias});
    TfxSQLTableLink* link = links_.Add();
    link->TableName = table;
    link->Alias = alias;
    link->HasObj = hasObj;
    link->Obj = obj;
    return link;
}

TfxSQLTableLink* TfxSQLBuilder::registerObjTable(const QString& table, const QString& objName, bool& added)
{
    for (int i = 0; i < links_.Count(); ++i) {
        TfxSQLTableLink* link = links_.Items(i);
        if (same(link->TableName, table) && (!link->HasObj || same(link->Obj.Name, objName))) {
            link->InUse = true;
            return link;
        }
    }
    TfxSQLTableLink* link = registerLink(table, QString(), false);
    link->InUse = true;
    added = true;
    return link;
}

void TfxSQLBuilder::registerConditions(TfxSQLCondition* condition)
{
    for (int i = 0; i < condition->get_Count(); ++i) {
        TfxSQLCondition* c = condition->get_Item(i);
        if (c->IsGroup()) {
            registerConditions(c);
            continue;
        }
        QString name, alias;
        if (!firstReference(c->get_FieldName(), name, alias))
            continue;
        TfxSQLTableLink* link = alias.isEmpty() ? findLink(QString(), name) : nullptr;
        if (!link)
            link = registerLink(name, alias, false);
        link->InUse = true;
        c->SetLink(link);
    }
}

void TfxSQLBuilder::findPaths(TfxSQLTableLink* link)
{
    link->PathsFound = true;
    if (!link->HasObj)
        DIE(SNoRDBObject, {link->TableName});
    if (!relations_)
        relations_ = rdbRelations();
    QStringList sourceObjs;
    for (int i = 0; i < links_.Count(); ++i)
        if (links_.Items(i)->InSource && links_.Items(i)->HasObj)
            sourceObjs << links_.Items(i)->Obj.Name.toUpper();
    const int count = relations_->get_Count();
    TfxSQLTableLink::TPath path;
    QStringList visited{link->Obj.Name.toUpper()};
    std::function<void(const QString&)> walk = [&](const QString& obj) {
        if (int(path.size()) >= MaxPathLength)
            return;
        for (int i = 0; i < count; ++i) {
            IPtr<IXItem> r = relations_->get_Items(i);
            QString next;
            if (same(attr(r.get(), "object"), obj))
                next = attr(r.get(), "link_to");
            else if (same(attr(r.get(), "link_to"), obj))
                next = attr(r.get(), "object");
            else
                continue;
            const QString key = next.toUpper();
            if (visited.contains(key) || std::find(path.begin(), path.end(), r) != path.end())
                continue;
            path.push_back(r);
            if (sourceObjs.contains(key)) {
                link->Paths.push_back(path);
            } else {
                visited << key;
                walk(next);
                visited.removeLast();
            }
            path.pop_back();
        }
    };
    walk(link->Obj.Name);
    if (link->Paths.empty())
        DIE(SNoLinkInfo, {link->Obj.Name});
}

void TfxSQLBuilder::prepareLinks()
{
    links_.Clear();
    relations_ = nullptr;
    // (a) the tables of the source statement
    const QString from = TfxSQLPr::GetSection(sourceSQL_, sqlFrom);
    TSQLCursor p = from.constData();
    TSQLTableInfo info;
    while (TfxSQLPr::ExtractTableInfo(p, info)) {
        QString name = info.Name;
        const qsizetype paren = name.indexOf(u'(');
        if (paren >= 0)
            name = name.left(paren);
        if (name.startsWith(u'{') && name.endsWith(u'}'))
            name = name.mid(1, name.size() - 2);
        TfxSQLTableLink* link = registerLink(name, info.Alias, true);
        link->InSource = true;
        link->InUse = true;
        link->SourceInfo = info;
    }
    // (b) the tables the conditions name
    registerConditions(filter_.get());
    // (c) relation paths to the source tables
    int pass = 1;
    for (int guard = 0; guard < 1000; ++guard) {
        bool added = false;
        bool missing = false;
        for (int i = 0; i < links_.Count(); ++i) {
            TfxSQLTableLink* link = links_.Items(i);
            if (!link->InUse || link->InSource || !link->ChosenPaths.empty())
                continue;
            if (!link->PathsFound)
                findPaths(link);
            size_t shortest = MaxPathLength + 1;
            for (const auto& path : link->Paths)
                shortest = std::min(shortest, path.size());
            const size_t wanted = pass == 1 ? 1 : shortest;
            for (const auto& path : link->Paths)
                if (path.size() == wanted)
                    link->ChosenPaths.push_back(path);
            if (link->ChosenPaths.empty()) {
                missing = true;
                continue;
            }
            for (const auto& path : link->ChosenPaths)
                for (const IPtr<IXItem>& r : path) {
                    registerObjTable(attr(r.get(), "table"), attr(r.get(), "object"), added);
                    registerObjTable(attr(r.get(), "to"), attr(r.get(), "link_to"), added);
                }
        }
        if (added) {
            pass = 1;
        } else if (missing) {
            ++pass;
        } else {
            break;
        }
    }
    arrangeLinks();
    prepared_ = true;
}

TfxSQLTableLink* TfxSQLBuilder::OtherLink(const TfxSQLTableLink* link, IXItem* relation) const
{
    const bool thisIsTable = same(attr(relation, "table"), link->TableName) &&
                             (!link->HasObj || same(attr(relation, "object"), link->Obj.Name));
    const QString table = attr(relation, thisIsTable ? "to" : "table");
    const QString obj = attr(relation, thisIsTable ? "link_to" : "object");
    for (int i = 0; i < links_.Count(); ++i) {
        TfxSQLTableLink* other = links_.Items(i);
        if (other != link && same(other->TableName, table) && (!other->HasObj || same(other->Obj.Name, obj)))
            return other;
    }
    for (int i = 0; i < links_.Count(); ++i)  // a relation of a table to itself
        if (same(links_.Items(i)->TableName, table))
            return links_.Items(i);
    DIE(SLinkNotRegistered, {table});
}

int TfxSQLBuilder::JoinMode(const TfxSQLTableLink* link) const
{
    for (int depth = 0; depth <= links_.Count(); ++depth) {
        if (link->InSource)
            return 1;
        if (link->ChosenPaths.empty())
            return 0;
        IXItem* r = link->ChosenPaths.front().front().get();
        const TfxSQLTableLink* parent = OtherLink(link, r);
        if (parent->InSource) {
            if (!same(attr(r, "table"), link->TableName))
                return 3;
            return attr(r, "one-to-one") == u"1" ? 2 : 4;
        }
        link = parent;
    }
    return 0;
}

TfxSQLTableLink* TfxSQLBuilder::RootLink(TfxSQLTableLink* link) const
{
    for (int depth = 0; depth <= links_.Count() && !link->InSource && !link->ChosenPaths.empty(); ++depth) {
        TfxSQLTableLink* parent = OtherLink(link, link->ChosenPaths.front().front().get());
        if (parent->InSource)
            return link;
        link = parent;
    }
    return link;
}

QString TfxSQLBuilder::RelationText(const TfxSQLTableLink* link) const
{
    QStringList paths;
    const QString a = link->SQLAlias();
    for (const auto& path : link->ChosenPaths) {
        IXItem* r = path.front().get();
        const TfxSQLTableLink* other = OtherLink(link, r);
        const QString o = other->SQLAlias();
        const QString key = attr(r, "key");
        QString text = !same(attr(r, "table"), link->TableName)
                           ? u'(' + a + QStringLiteral(".id = ") + o + u'.' + key + u')'
                           : u'(' + a + u'.' + key + QStringLiteral(" = ") + o + QStringLiteral(".id)");
        for (int i = 0; i < r->get_Count(); ++i) {
            IPtr<IXItem> c = r->get_Items(i);
            if (!same(c->get_Name(), QStringLiteral("constraint")))
                continue;
            QString constraint = VarToStr(c->get_Value());
            constraint.replace(u'[' + link->TableName + u']', a, Qt::CaseInsensitive);
            constraint.replace(u'[' + other->TableName + u']', o, Qt::CaseInsensitive);
            text += QStringLiteral(" and (") + constraint + u')';
        }
        paths << text;
    }
    return paths.join(QStringLiteral(" and "));
}

void TfxSQLBuilder::arrangeLinks()
{
    std::vector<TfxSQLTableLink*> order;
    for (int i = 0; i < links_.Count(); ++i)
        order.push_back(links_.Items(i));
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TfxSQLTableLink* link = *it;
        if (!link->InUse || JoinMode(link) != 2)
            continue;
        int last = -1;
        bool allSource = true;
        for (const auto& path : link->ChosenPaths) {
            const TfxSQLTableLink* parent = OtherLink(link, path.front().get());
            allSource = allSource && parent->InSource;
            last = std::max(last, links_.IndexOf(parent));
        }
        const int from = links_.IndexOf(link);
        if (allSource && last >= 0 && last + 1 < from)
            links_.Move(from, last + 1);
    }
    // A join names its parent in its condition, so it must come after it: a table reached in two steps is
    // registered before the table between.
    for (int round = 0; round < links_.Count(); ++round) {
        bool moved = false;
        for (int i = 0; i < links_.Count() && !moved; ++i) {
            TfxSQLTableLink* link = links_.Items(i);
            if (!link->InUse || link->InSource || link->ChosenPaths.empty())
                continue;
            int last = -1;
            for (const auto& path : link->ChosenPaths)
                last = std::max(last, links_.IndexOf(OtherLink(link, path.front().get())));
            if (last > i) {
                links_.Move(i, last);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

QString TfxSQLBuilder::linkText() const
{
    QString text;
    bool first = true;
    for (int i = 0; i < links_.Count(); ++i) {
        const TfxSQLTableLink* link = links_.Items(i);
        if (!link->InUse)
            continue;
        QString entry;
        switch (JoinMode(link)) {
        case 1:
            // A source item listed after a comma keeps its comma.
            entry = (!first && link->SourceInfo.JoinType.isEmpty() ? QStringLiteral(", ") : QString()) +
                    link->SourceInfo.Source;
            break;
        case 2:
        case 3:
            entry = (JoinMode(link) == 3 ? QStringLiteral("left join ") : QStringLiteral("join ")) +
                    link->TableName + (same(link->SQLAlias(), link->TableName) ? QString() : u' ' + link->Alias) +
                    QStringLiteral(" on ") + RelationText(link);
            break;
        default:
            continue;
        }
        text += QStringLiteral("\r  ") + entry;
        first = false;
    }
    return text;
}

void TfxSQLBuilder::prepareFilter()
{
    TfxSQLFilterCriteria* criteria = filter_->Criteria();
    criteria->Clear();
    const int logic = filter_->get_Logic();
    criteria->Root()->SetBoolOperatorKind(TfxFilterBoolOperatorKind(logic >= 1 && logic <= 4 ? logic - 1 : 0));
    std::function<void(TfxFilterCriteriaItemList*, TfxSQLCondition*)> fill = [&](TfxFilterCriteriaItemList* list,
                                                                                  TfxSQLCondition* condition) {
        for (int i = 0; i < condition->get_Count(); ++i) {
            TfxSQLCondition* c = condition->get_Item(i);
            if (c->IsGroup()) {
                if (!c->HasItems())
                    continue;
                const int l = c->get_Logic();
                fill(list->AddItemList(TfxFilterBoolOperatorKind(l >= 1 && l <= 4 ? l - 1 : 0)), c);
                continue;
            }
            const auto kind = TfxFilterOperatorKind(operatorKind(c->get_Operator()));
            TfxFilterCriteriaItemList* target = list;
            if (c->Link() && JoinMode(c->Link()) == 4) {
                TfxSQLTableLink* root = RootLink(c->Link());
                target = nullptr;
                for (int j = 0; j < list->Count() && !target; ++j) {
                    auto* sub = dynamic_cast<TfxFilterCriteriaItemList*>(list->Items(j));
                    if (!sub || sub->Count() == 0)
                        continue;
                    auto* first = dynamic_cast<TfxSQLFilterCriteriaItem*>(sub->Items(0));
                    if (first && first->Condition()->Link() && JoinMode(first->Condition()->Link()) == 4 &&
                        RootLink(first->Condition()->Link()) == root)
                        target = sub;
                }
                if (!target) {
                    const bool andList = list->BoolOperatorKind() == fboAnd || list->BoolOperatorKind() == fboNotAnd;
                    target = list->AddItemList(andList ? fboAnd : fboOr);
                }
            }
            target->AddItem(c, kind, c->get_Value());
        }
    };
    fill(criteria->Root(), filter_.get());
}

QString TfxSQLBuilder::GenerateSQL(bool replaceMacros)
{
    QString sql;
    GenerateSQL(replaceMacros, sql);
    return sql;
}

void TfxSQLBuilder::GenerateSQL(bool replaceMacros, QString& sql)
{
    if (!prepared_)
        prepareLinks();
    prepareFilter();
    sql = sourceSQL_;
    const QString filterText = filter_->Criteria()->FilterText();
    if (!filterText.isEmpty()) {
        int keywordStart, bodyStart, sectionEnd;
        if (TfxSQLPr::GetSection(sql, sqlWhere, keywordStart, bodyStart, sectionEnd)) {
            // The statement's own condition is kept whole: "a or b" must not bind to the added "and".
            const QString body = sql.mid(bodyStart, sectionEnd - bodyStart + 1).trimmed();
            const int logic = filter_->get_Logic();
            const QString word = logic == 2 || logic == 4 ? QStringLiteral("or") : QStringLiteral("and");
            const QString where = QStringLiteral("\r  (") + body + (body.contains(QStringLiteral("--")) ? QStringLiteral("\r)") : QStringLiteral(")")) +
                                  u' ' + word + u' ' + filterText + u'\r';
            sql = sql.left(bodyStart) + where + sql.mid(sectionEnd + 1);
        } else {
            sql = TfxSQLPr::SetSection(sql, sqlWhere, filterText, true);
        }
    }
    const QString links = linkText();
    if (!links.isEmpty())
        sql = TfxSQLPr::SetSection(sql, sqlFrom, links + u'\r', false);
    if (replaceMacros) {
        for (int i = 0; i < links_.Count(); ++i) {
            const TfxSQLTableLink* link = links_.Items(i);
            if (!link->InSource || !link->SourceInfo.Name.startsWith(QStringLiteral("{rdb#"), Qt::CaseInsensitive))
                continue;
            const QString macro = link->SourceInfo.Name;
            QString replaced = link->SourceInfo.Source;
            replaced.replace(macro, link->TableName, Qt::CaseInsensitive);
            sql.replace(link->SourceInfo.Source, replaced, Qt::CaseInsensitive);
        }
    }
}

Variant TfxSQLBuilder::GetProp(TObject*, const QString&, const QString& name)
{
    const QString n = name.toUpper();
    if (n == u"FILTER")
        return condIntf(filter_.get());
    if (n == u"SOURCESQL")
        return sourceSQL_;
    RTTI_PropReadErr(this, name);
}

void TfxSQLBuilder::SetProp(TObject*, const QString&, const QString& name, const Variant& value)
{
    if (name.toUpper() == u"SOURCESQL")
        set_SourceSQL(value.ToString());
    else
        RTTI_PropWriteErr(this, name);
}

Variant TfxSQLBuilder::CallMethod(TObject*, const QString&, const QString& name, Variant& params)
{
    const QString n = name.toUpper();
    if (n == u"CREATE")
        return Variant(make_intf<TfxSQLBuilder, IObjectRTTI>(arg(params, 0).ToString()).get());
    if (n == u"GENERATESQL")
        return GenerateSQL(false);
    RTTI_MethodErr(this, name);
}

// ---------------------------------------------------------------------------------------------------------------
// AddJoin

QString TfxSQLBuilder::AddJoin(const QString& sql, const QString& prefix, const QString& object,
                               const QString& alias, const QStringList& columns, const QString& reference,
                               const QString& linkColumn)
{
    TSQLTableInfo ref;
    if (!TfxSQLPr::GetTableInfoFromSQL(sql, reference, true, ref) &&
        !TfxSQLPr::GetTableInfoFromSQL(sql, reference, false, ref))
        BUG(QStringLiteral("AddJoin: table reference \"%s\" not found"), {reference});
    TfxSQLBuilderRDBObj obj, refObj;
    QString objName;
    extractRDBName(object, objName);
    if (!getRDBObj(objName, obj))
        DIE(SRDBObjectNotFound, {objName});
    if (!findObjForTable(ref.Name, refObj))
        DIE(SRDBObjectNotFound, {ref.Name});
    const QString refAlias = ref.Alias.isEmpty() ? ref.Name : ref.Alias;

    // The select fields of the reference's alias, with their positions.
    int keywordStart, bodyStart, sectionEnd;
    if (!TfxSQLPr::GetSection(sql, sqlSelect, keywordStart, bodyStart, sectionEnd))
        BUG(QStringLiteral("AddJoin: no select list"));
    struct Field {
        QString Origin;
        int End;
    };
    std::vector<Field> fields;
    bool hasLinkColumn = false;
    const TSQLCursor base = sql.constData();
    TSQLCursor p = base + bodyStart;
    const TSQLCursor stop = base + sectionEnd + 1;
    TSQLFieldInfo info;
    TSQLCursor before = p;
    while (p < stop && TfxSQLPr::ExtractFieldInfo(p, info)) {
        if (same(info.TableAlias, refAlias)) {
            const qsizetype pos = sql.indexOf(info.Source, before - base);
            fields.push_back({info.Origin, int(pos >= 0 && pos < p - base ? pos + info.Source.size() : p - base)});
            if (same(info.Origin, linkColumn))
                hasLinkColumn = true;
        }
        before = p;
    }
    // Where to insert: after the last select field near the link column in the object's attribute order.
    int insertAt = -1;
    auto fieldEnd = [&](const QString& attrName) {
        int end = -1;
        for (const Field& f : fields)
            if (same(f.Origin, attrName))
                end = std::max(end, f.End);
        return end;
    };
    int linkIndex = -1;
    for (int i = 0; i < refObj.Attrs.size(); ++i)
        if (same(refObj.Attrs[i], linkColumn))
            linkIndex = i;
    if (linkIndex >= 0) {
        for (int i = linkIndex; i >= 0 && insertAt < 0; --i)
            insertAt = fieldEnd(refObj.Attrs[i]);
        for (int i = linkIndex + 1; i < refObj.Attrs.size() && insertAt < 0; ++i)
            insertAt = fieldEnd(refObj.Attrs[i]);
    }
    QStringList added;
    if (!hasLinkColumn)
        added << TfxSQLFmt::GetColSQL(refAlias, linkColumn, !ref.JoinType.isEmpty());
    for (const QString& column : columns)
        added << TfxSQLFmt::GetColSQL(alias, column, true);
    QString result = sql;
    int end = sectionEnd + 1;
    while (end > bodyStart && result[end - 1].isSpace())
        --end;
    if (insertAt < 0 || insertAt >= end) {
        result.insert(end, QStringLiteral(",\r") + added.join(QStringLiteral(",\r")));
    } else {
        result.insert(insertAt, QStringLiteral(",\r") + added.join(QStringLiteral(",\r")));
    }
    const QString join = u'\r' + prefix + QStringLiteral(" join ") + obj.TableName + u' ' + alias + QStringLiteral(" on (") +
                         alias + u'.' + obj.KeyField + QStringLiteral(" = ") + refAlias + u'.' + linkColumn + u')';
    return TfxSQLPr::SetSection(result, sqlFrom, join, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Criteria of the filter

std::unique_ptr<TfxFilterCriteriaItem> TfxSQLFilterCriteria::CreateItem(TfxFilterCriteriaItemList* parent,
                                                                        void* itemLink, TfxFilterOperatorKind kind,
                                                                        const Variant& value)
{
    return std::make_unique<TfxSQLFilterCriteriaItem>(parent, this, itemLink, kind, value);
}

std::unique_ptr<TfxFilterCriteriaItemList> TfxSQLFilterCriteria::CreateItemList(TfxFilterCriteriaItemList* parent,
                                                                                TfxFilterBoolOperatorKind kind)
{
    return std::make_unique<TfxSQLFilterCriteriaItemList>(parent, this, kind);
}

QString TfxSQLFilterCriteria::FormatValue(TfxFilterCriteriaItem* item, const Variant& value)
{
    TfxSQLCondition* condition = static_cast<TfxSQLFilterCriteriaItem*>(item)->Condition();
    if (value.IsStr()) {
        if (!condition->get_FormatValue())
            return value.ToString();  // SQL text written by code, such as ":PARAM"
        bool escaped = false;
        const QString text = TfxSQLFmt::SrchSqlPrepare(value.ToString(), item->OperatorKind() == foEqual, escaped);
        QString literal = VarToSQLValue(Variant(text));
        if (escaped)
            literal += Format(QStringLiteral(" escape '%s' "), {QStringLiteral("!")});
        return literal;
    }
    return VarToSQLValue(value);
}

QString TfxSQLFilterCriteriaItem::FieldName()
{
    TfxSQLCondition* c = Condition();
    QString field = c->Root()->Builder()->ResolveField(c->get_FieldName());
    if (Value().IsStr() && c->get_FormatValue()) {
        const int mode = TfxSQLFmt::SrchGetPfxMode(Value().ToString());
        if (mode & srchUnified)
            field = QStringLiteral("srchstr(") + field + u')';
        else if (mode & srchUpper)
            field = QStringLiteral("upper(") + field + u')';
    }
    return field;
}

std::unique_ptr<TfxFilterOperator> TfxSQLFilterCriteriaItem::CreateOperator()
{
    const bool isNull = Value().IsNull();
    switch (OperatorKind()) {
    case foEqual:
        if (isNull)
            return std::make_unique<TfxSQLFilterNullOperator>(this);
        return std::make_unique<TfxSQLFilterEqualOperator>(this);
    case foLike:
        if (isNull)
            return std::make_unique<TfxSQLFilterNullOperator>(this);
        break;
    case foNotEqual:
        if (isNull)
            return std::make_unique<TfxSQLFilterNotNullOperator>(this);
        break;
    case foInList:
        return std::make_unique<TfxSQLFilterInListOperator>(this);
    default:
        break;
    }
    return TfxFilterCriteriaItem::CreateOperator();
}

QString TfxSQLFilterEqualOperator::OperatorText()
{
    auto* item = static_cast<TfxSQLFilterCriteriaItem*>(Item());
    if (item->Value().IsStr() && item->Condition()->get_FormatValue() &&
        TfxSQLFmt::SrchHasLikeChars(item->Value().ToString()))
        return QStringLiteral("LIKE");
    return TfxFilterOperator::OperatorText();
}

QString TfxSQLFilterInListOperator::ValueText()
{
    const Variant& value = Item()->Value();
    if (IPtr<IfxIDList> ids = value.IsInterface() ? value.ToIntf<IfxIDList>() : IPtr<IfxIDList>()) {
        if (ids->get_Count() == 0)
            return QStringLiteral("(NULL)");
        return u'(' + ids->GetAsString(u',') + u')';
    }
    if (value.IsArray())
        return TfxFilterOperator::ValueText();
    return u'(' + Item()->FormatValue(value) + u')';
}

QString TfxSQLFilterInListOperator::Expression()
{
    const Variant& value = Item()->Value();
    if (IPtr<IfxIDList> ids = value.IsInterface() ? value.ToIntf<IfxIDList>() : IPtr<IfxIDList>()) {
        int count = 0;
        const QString text = TfxSQLPr::OrIDs(Item()->FieldName(), ids.get(), count);
        return text.isEmpty() ? QStringLiteral("1=0") : text;  // no ids: nothing matches
    }
    return TfxFilterOperator::Expression();
}

namespace {

QString TfxSQLFilterCriteriaItemList::GetExpression()
{
    if (Count() == 0)
        return {};
    auto* first = dynamic_cast<TfxSQLFilterCriteriaItem*>(Items(0));
    if (!first || !first->Condition()->Link())
        return TfxFilterCriteriaItemList::GetExpression();
    TfxSQLBuilder* builder = first->Condition()->Root()->Builder();
    if (builder->JoinMode(first->Condition()->Link()) != 4)
        return TfxFilterCriteriaItemList::GetExpression();
    // The chain of one-to-many links from the root link, each after its parent.
    TfxSQLTableLink* root = builder->RootLink(first->Condition()->Link());
    std::vector<TfxSQLTableLink*> chain{root};
    QStringList parts;
    for (int i = 0; i < Count(); ++i) {
        const QString text = Items(i)->GetExpression();
        if (text.isEmpty())
            continue;
        parts << u'(' + QString(text).replace(u'\r', u' ') + u')';
        if (auto* item = dynamic_cast<TfxSQLFilterCriteriaItem*>(Items(i))) {
            // The links between this item's link and the root, parents first.
            std::vector<TfxSQLTableLink*> up;
            for (TfxSQLTableLink* link = item->Condition()->Link(); link && link != root && !link->InSource;
                 link = builder->OtherLink(link, link->ChosenPaths.front().front().get()))
                up.insert(up.begin(), link);
            for (TfxSQLTableLink* link : up)
                if (std::find(chain.begin(), chain.end(), link) == chain.end())
                    chain.push_back(link);
        }
    }
    QString select = QStringLiteral("select * from ") + root->TableName +
                     (same(root->SQLAlias(), root->TableName) ? QString() : u' ' + root->Alias);
    for (size_t i = 1; i < chain.size(); ++i) {
        TfxSQLTableLink* link = chain[i];
        IXItem* r = link->ChosenPaths.front().front().get();
        select += (same(attr(r, "table"), link->TableName) ? QStringLiteral(" join ") : QStringLiteral(" left join ")) +
                  link->TableName + (same(link->SQLAlias(), link->TableName) ? QString() : u' ' + link->Alias) +
                  QStringLiteral(" on ") + builder->RelationText(link);
    }
    select += QStringLiteral(" where ") + builder->RelationText(root);
    const QString word = u' ' + BoolWord() + u' ';
    QString items = parts.join(word);
    if (parts.size() > 1)
        items = u'(' + items + u')';
    return QStringLiteral("exists (") + select + QStringLiteral("\r  and ") + items + u')';
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

void GetSQLBuilderIntf(const QString& sql, IPtr<IfxSQLBuilder>& builder)
{
    builder = make_intf<TfxSQLBuilder, IfxSQLBuilder>(sql);
}

IPtr<IfxSQLBuilder> GetSQLBuilderIntf(const QString& sql)
{
    return make_intf<TfxSQLBuilder, IfxSQLBuilder>(sql);
}

namespace {
const bool registered = [] {
    RegisterRTTI(QStringLiteral("TfxSQLBuilder"), [] { return make_intf<TfxSQLBuilder, IObjectRTTI>(QString()); });
    return true;
}();
}  // namespace
