#include "XData.h"

#include "Format.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XBlock_p.h"
#include "XMLPr.h"
#include "XMLUtils.h"
#include "XText_p.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <functional>

TGetXLibIntfProc FGetXLibIntf = nullptr;
TGetXFilesIntfProc FGetXFilesIntf = nullptr;
TXTransformProc FXTransformProc = nullptr;
IPtr<IXLib> FGlobalXLib;

namespace {
// The model's own item behind an interface, or nullptr for lists and foreign implementations.
TXItem* ownItem(IXItem* item)
{
    auto* intf = dynamic_cast<TXItemIntf*>(item);
    return intf ? intf->Item() : nullptr;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Quick sort with the middle element as pivot, as the lists of the system sort (not stable). The larger part is
// handled by the loop so that the depth stays logarithmic.
template <class T, class Less>
void quickSort(std::vector<T>& a, int l, int r, const Less& cmp)
{
    while (l < r) {
        int i = l, j = r;
        const T pivot = a[size_t((unsigned(l) + unsigned(r)) >> 1)];
        do {
            while (cmp(a[size_t(i)], pivot) < 0)
                ++i;
            while (cmp(a[size_t(j)], pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(a[size_t(i)], a[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j)
                quickSort(a, l, j, cmp);
            l = i;
        } else {
            if (i < r)
                quickSort(a, i, r, cmp);
            r = j;
        }
    }
}

QString notImplemented()
{
    return QStringLiteral("Not implemented");
}

// ---- the item list

class TXItemList final : public Implements<TInterfacedObject, IXItemList> {
public:
    IPtr<IXDoc> get_Doc() override { return {}; }
    IPtr<IXItem> get_Parent() override { fail(); }
    int get_Index() override { fail(); }
    int get_Count() override { return int(items_.size()); }
    IPtr<IXItem> get_Items(int index) override
    {
        if (index < 0 || index >= int(items_.size()))
            ListIndexError(index);
        return items_[size_t(index)];
    }
    QString get_Name() override { return name_; }
    void set_Name(const QString& name) override { name_ = name; }
    Variant get_Value() override { return value_; }
    void set_Value(const Variant& value) override { value_ = value; }
    bool get_IsCDATA() override { return false; }
    QString get_CDATA() override { fail(); }
    void set_CDATA(const QString&) override { fail(); }
    Variant get_Attr(const QString& name) override
    {
        if (!attrs_)
            return Variant(Null);
        const int i = attrs_->IndexOf(name);
        return i >= 0 ? attrs_->get_Value(i) : Variant(Null);
    }
    void set_Attr(const QString& name, const Variant& value) override
    {
        if (!attrs_)
            attrs_ = GetDumpIntf();
        attrs_->set_ByName(name, value);
    }
    QString get_XML() override
    {
        const QString name = name_.isEmpty() ? QStringLiteral("lib") : name_;
        QString text = u'<' + name + QStringLiteral(">\r\n");
        for (const auto& item : items_)
            text += item->get_XML();
        return text + QStringLiteral("</") + name + QStringLiteral(">\r\n");
    }
    void set_XML(const QString&) override { fail(); }
    void Clear() override { items_.clear(); }
    void Delete(int index) override
    {
        get_Items(index);
        items_.erase(items_.begin() + index);
    }
    IPtr<IXItem> Insert(int, const QString&) override { fail(); }
    IPtr<IXItem> Add(const QString&) override { fail(); }
    bool FindItem(const QString& name, IPtr<IXItem>& item) override
    {
        for (const auto& it : items_)
            if (sameText(it->get_Name(), name)) {
                item = it;
                return true;
            }
        item = nullptr;
        return false;
    }
    bool GetAttrList(IPtr<IDump>& attrs) override
    {
        attrs = attrs_ ? Dump_Clone(attrs_.get()) : GetDumpIntf();
        return attrs->get_Count() > 0;
    }
    void LoadFromStream(QIODevice*) override { fail(); }
    void SaveToStream(QIODevice*) override { fail(); }

    void AddItem(IXItem* item) override { items_.emplace_back(item); }
    void AddItems(IXItem* source) override
    {
        const int n = source->get_Count();
        for (int i = 0; i < n; ++i)
            items_.push_back(source->get_Items(i));
    }
    int IndexOfItem(IXItem* item) override
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    void Sort(TXItemCompare compare, int data) override
    {
        if (items_.size() > 1)
            quickSort(items_, 0, int(items_.size()) - 1,
                      [&](const IPtr<IXItem>& a, const IPtr<IXItem>& b) { return compare(a.get(), b.get(), data); });
    }

private:
    [[noreturn]] static void fail() { throw Exception(notImplemented()); }

    std::vector<IPtr<IXItem>> items_;
    QString name_;
    Variant value_ = Variant(Null);
    IPtr<IDump> attrs_;
};

// ---- the index: sorted by the key attribute as the system's lists are, with a hash of the texts of the keys so
// that a lookup by key costs the same however long the list is

class TXItemIndex final : public Implements<TInterfacedObject, IXItemIndex> {
public:
    TXItemIndex(IXItemList* list, const QString& keyName) : list_(list), keyName_(keyName) { Reindex(); }

    IPtr<IXItemList> get_List() override { return list_; }
    QString get_KeyName() override { return keyName_; }

    bool Find(const Variant& key, IPtr<IXItem>& item) override
    {
        item = nullptr;
        if (!key.IsNull() && !key.IsArray() && !key.IsInterface()) {
            const auto it = hash_.constFind(VarToStr(key).toCaseFolded());
            if (it != hash_.constEnd()) {
                item = *it;
                return true;
            }
            if (key.IsStr())
                return false;  // texts compare as texts: the hash has answered
        }
        // keys of other types compare by the variant rules: halving search
        int low = 0, high = int(entries_.size()) - 1;
        bool found = false;
        while (high >= low) {
            const int middle = (low + high) / 2;
            const int c = xtext::compareVar(entries_[size_t(middle)].key, key, true);
            if (c < 0) {
                low = middle + 1;
            } else {
                high = middle - 1;
                if (c == 0)
                    found = true;
            }
        }
        if (found)
            item = entries_[size_t(low)].item;
        return found;
    }

    IPtr<IXItem> GetItem(const Variant& key) override
    {
        IPtr<IXItem> item;
        if (!Find(key, item))
            DIE(QStringLiteral("Элемент по ключу \"%s=%s\" не найден"), {keyName_, VarToStr(key)});
        return item;
    }

    void Reindex() override
    {
        entries_.clear();
        hash_.clear();
        const int n = list_->get_Count();
        entries_.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            IPtr<IXItem> item = list_->get_Items(i);
            entries_.push_back({item->get_Attr(keyName_), item});
        }
        if (entries_.size() > 1)
            quickSort(entries_, 0, int(entries_.size()) - 1,
                      [](const Entry& a, const Entry& b) { return xtext::compareVar(a.key, b.key, true); });
        list_->Clear();
        hash_.reserve(qsizetype(entries_.size()));
        for (size_t i = 0; i < entries_.size(); ++i) {
            list_->AddItem(entries_[i].item.get());
            if (!entries_[i].key.IsNull())
            {
                const QString k = VarToStr(entries_[i].key).toCaseFolded();
                if (!hash_.contains(k))
                    hash_.insert(k, entries_[i].item.get());
            }
        }
    }

private:
    struct Entry {
        Variant key;
        IPtr<IXItem> item;
    };
    IPtr<IXItemList> list_;
    QString keyName_;
    std::vector<Entry> entries_;
    QHash<QString, IXItem*> hash_;  // the first item of each key text; entries_ holds the references
};

// ---- path steps

struct Condition {
    QByteArray name;
    QString value;
};

QString pathFailMessage(const QString& path, const QString& stripped, const QString& step, const QString& stepName)
{
    QString msg;
    if (stripped != step)
        msg = QStringLiteral("FindXPath fail \"") + path + QStringLiteral("\"\r\r");
    if (!stepName.isEmpty())
        msg += Format(QStringLiteral("Tag <%s> not found"), {stepName});
    return msg;
}

bool conditionsHold(TXItem* own, IXItem* item, const std::vector<Condition>& conds)
{
    for (const Condition& c : conds) {
        const Variant v = own ? own->get_Attr(xtext::toQString(c.name)) : item->get_Attr(xtext::toQString(c.name));
        if (v.IsNull() || !sameText(VarToStr(v), c.value))
            return false;
    }
    return true;
}

bool findStep(IXItem* item, const QString& step, QString& stepName, IPtr<IXItem>& found)
{
    const qsizetype bracket = step.indexOf(u'[');
    if (bracket < 0) {
        stepName = step;
        return item->FindItem(step, found);
    }
    stepName = step.left(bracket).trimmed();
    QString condText = step.mid(bracket + 1);
    while (!condText.isEmpty() && (condText.back() == u' ' || condText.back() == u']'))
        condText.chop(1);
    const QByteArray bytes = xtext::toBytes(condText);
    std::vector<Condition> conds;
    qsizetype pos = 0, start, length;
    QByteArrayView name, value;
    while (xdoc_detail::extractAttr(bytes, pos, name, value, start, length, "@"))
        conds.push_back({name.toByteArray(), TfxXMLPr::Decode(xtext::toQString(value.data(), value.size()))});

    TXItem* own = ownItem(item);
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        if (own) {
            TXItem* child = own->get_Items(i);
            if (child->NameIs(stepName) && conditionsHold(child, nullptr, conds)) {
                found = child->get_Intf();
                return true;
            }
        } else {
            IPtr<IXItem> child = item->get_Items(i);
            if (sameText(child->get_Name(), stepName) && conditionsHold(nullptr, child.get(), conds)) {
                found = child;
                return true;
            }
        }
    }
    found = nullptr;
    return false;
}

bool attrMatches(const Variant& actual, const QString& expected)
{
    return !actual.IsNull() && sameText(VarToStr(actual), expected);
}

// Children (and with recursive their subtrees, depth first) by tag name and attribute value.
bool findByTag(IXItem* item, const QString& tagName, const QString& attrName, const QString& attrValue, bool recursive,
               IPtr<IXItem>& found)
{
    if (TXItem* own = ownItem(item)) {
        std::function<TXItem*(TXItem*)> walk = [&](TXItem* parent) -> TXItem* {
            for (int i = 0; i < parent->get_Count(); ++i) {
                TXItem* c = parent->get_Items(i);
                if (c->NameIs(tagName) && (attrName.isEmpty() || attrMatches(c->get_Attr(attrName), attrValue)))
                    return c;
                if (recursive)
                    if (TXItem* r = walk(c))
                        return r;
            }
            return nullptr;
        };
        TXItem* r = walk(own);
        found = r ? r->get_Intf() : IPtr<IXItem>();
        return r != nullptr;
    }
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (sameText(c->get_Name(), tagName) && (attrName.isEmpty() || attrMatches(c->get_Attr(attrName), attrValue))) {
            found = c;
            return true;
        }
        if (recursive && findByTag(c.get(), tagName, attrName, attrValue, true, found))
            return true;
    }
    found = nullptr;
    return false;
}

[[noreturn]] void tagNotFound(const QString& tagName, const QString& attrName, const Variant& attrValue)
{
    throw Exception(Format(QStringLiteral("Tag <%s %s=\"%s\"> not found"), {tagName, attrName, VarToStr(attrValue)}));
}

QString translate(const QString& text)
{
    // the interface-language translator joins here once it is registered; until then texts stand as written
    return text;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------------

void GetXItemIntf(const QString& fileName, IPtr<IXItem>& item)
{
    IPtr<IXDoc> doc;
    if (fileName.isEmpty())
        doc = make_intf<TXDocIntf, IXDoc>();
    else
        GetXDocIntf(fileName, doc);
    item = doc->get_Root();
}

void GetXItemIntf(IPtr<IXItem>& item, IXItem* source)
{
    IPtr<IXDoc> doc = make_intf<TXDocIntf, IXDoc>();
    item = doc->get_Root();
    if (source)
        XAssign(item.get(), source);
}

bool FindXPath(IXItem* item, const QString& path, bool must, IPtr<IXItem>& found)
{
    found = nullptr;
    qsizetype from = 0;
    while (from < path.size() && (path[from] == u' ' || path[from] == u'/'))
        ++from;
    QString stripped = path.mid(from);
    while (stripped.endsWith(u'/'))
        stripped.chop(1);
    if (path.isEmpty() || !item) {
        if (must)
            throw Exception(pathFailMessage(path, QStringLiteral("\x01"), QString(), QString()));
        return false;
    }
    const QStringList steps = stripped.split(u'/');
    IPtr<IXItem> cur(item);
    for (const QString& step : steps) {
        QString stepName;
        IPtr<IXItem> next;
        if (!findStep(cur.get(), step, stepName, next)) {
            if (must)
                throw Exception(pathFailMessage(path, stripped, step, stepName));
            return false;
        }
        cur = next;
    }
    found = cur;
    return true;
}

bool FindXPatt(IXItem* item, const QString& path, bool must, IPtr<IXItem>& found)
{
    return FindXPath(item, path, must, found);
}

bool FindXItem(IXItem* item, const QString& path, IPtr<IXItem>& found)
{
    try {
        return FindXPath(item, path, false, found);
    } catch (const Exception&) {
        found = nullptr;
        return false;
    }
}

IPtr<IXItem> FindXItem(IXItem* item, const QString& path, bool must)
{
    IPtr<IXItem> found;
    if (must)
        FindXPath(item, path, true, found);
    else
        FindXItem(item, path, found);
    return found;
}

bool FindXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue, bool recursive,
               IPtr<IXItem>& found)
{
    found = nullptr;
    if (!item)
        return false;
    return findByTag(item, tagName, attrName, VarToStr(attrValue), recursive, found);
}

bool FindXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
               IPtr<IXItem>& found)
{
    return FindXItem(item, tagName, attrName, attrValue, false, found);
}

IPtr<IXItem> FindXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
                       bool must)
{
    IPtr<IXItem> found;
    if (!FindXItem(item, tagName, attrName, attrValue, false, found) && must)
        tagNotFound(tagName, attrName, attrValue);
    return found;
}

IPtr<IXItem> FindXRecurse(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
                          bool must)
{
    IPtr<IXItem> found;
    if (!FindXItem(item, tagName, attrName, attrValue, true, found) && must)
        tagNotFound(tagName, attrName, attrValue);
    return found;
}

IPtr<IXItem> GetXItem(IXItem* item, const QString& name)
{
    IPtr<IXItem> found;
    if (FindXItem(item, name, found))
        return found;
    return item->Add(name);
}

IPtr<IXItem> GetXItem(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue)
{
    IPtr<IXItem> found;
    if (FindXItem(item, tagName, attrName, attrValue, false, found))
        return found;
    found = item->Add(tagName);
    found->set_Attr(attrName, attrValue);
    return found;
}

bool GetXValue(IXItem* item, const QString& name, Variant& value)
{
    value = Variant(Null);
    IPtr<IXItem> child;
    if (!item || !item->FindItem(name, child))
        return false;
    value = child->get_Value();
    return !value.IsNull();
}

Variant XValue(IXItem* item, const QString& name, const Variant& defaultValue)
{
    Variant value;
    return GetXValue(item, name, value) ? value : defaultValue;
}

Variant XValue(IXItem* item, const QString& name)
{
    return XValue(item, name, Variant(Null));
}

Variant XValue(IXItem* item, const QString& tagName, const QString& attrName, const Variant& attrValue,
               const Variant& defaultValue)
{
    IPtr<IXItem> child;
    if (item && FindXItem(item, tagName, attrName, attrValue, false, child))
        return child->get_Value();
    return defaultValue;
}

Variant FindXVal(IXItem* item, const QString& name, bool must)
{
    if (must)
        return FindXItem(item, name, true)->get_Value();
    return XValue(item, name);
}

bool GetXAttr(IXItem* item, const QString& name, Variant& value)
{
    value = item->get_Attr(name);
    return !value.IsNull();
}

bool GetXAttr(IXItem* item, const QString& name, TVarType varType, Variant& value)
{
    const bool has = GetXAttr(item, name, value);
    value = XMLCast(value, varType);
    return has;
}

Variant XAttr(IXItem* item, const QString& name, const Variant& defaultValue)
{
    const Variant v = item->get_Attr(name);
    return v.IsNull() ? defaultValue : v;
}

Variant XAttr(IXItem* item, const QString& name)
{
    const Variant v = item->get_Attr(name);
    if (v.IsNull())
        throw Exception(Format(QStringLiteral("Tag <%s>: аttribute \"%s\" not found"), {item->get_Name(), name}));
    return v;
}

// ---------------------------------------------------------------------------------------------------------------

void GetXItemListIntf(IPtr<IXItemList>& list)
{
    list = make_intf<TXItemList, IXItemList>();
}

namespace {
bool hasWildcards(const QString& s)
{
    return s.contains(u'*') || s.contains(u'?');
}

void matchOwn(TXItem* item, const QString& head, const QString& rest, IXItemList* list)
{
    const bool any = head == QLatin1String(".");
    const bool mask = !any && hasWildcards(head);
    QString restHead, restRest;
    if (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf(u'/');
        restHead = slash < 0 ? rest : rest.left(slash);
        restRest = slash < 0 ? QString() : rest.mid(slash + 1);
    }
    for (int i = 0; i < item->get_Count(); ++i) {
        TXItem* c = item->get_Items(i);
        const bool hit = any || (mask ? xtext::strCompMask(c->get_Name(), head) : c->NameIs(head));
        if (!hit)
            continue;
        if (rest.isEmpty())
            list->AddItem(c->get_Intf().get());
        else
            matchOwn(c, restHead, restRest, list);
    }
}
}  // namespace

void XMatchPatt(IXItem* item, const QString& pattern, IXItemList* list)
{
    const qsizetype slash = pattern.indexOf(u'/');
    const QString head = slash < 0 ? pattern : pattern.left(slash);
    const QString rest = slash < 0 ? QString() : pattern.mid(slash + 1);
    if (TXItem* own = ownItem(item)) {
        matchOwn(own, head, rest, list);
        return;
    }
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (head != QLatin1String(".") && !xtext::strCompMask(c->get_Name(), head))
            continue;
        if (rest.isEmpty())
            list->AddItem(c.get());
        else
            XMatchPatt(c.get(), rest, list);
    }
}

IPtr<IXItemList> XMatchPatt(IXItem* item, const QString& pattern)
{
    IPtr<IXItemList> list;
    GetXItemListIntf(list);
    XMatchPatt(item, pattern, list.get());
    return list;
}

void GetXItemIndexIntf(IXItemList* list, const QString& keyName, IPtr<IXItemIndex>& index)
{
    index = make_intf<TXItemIndex, IXItemIndex>(list, keyName);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
bool paramEquals(const Variant& paramValue, const Variant& bagValue)
{
    if (bagValue.IsStr())
        return sameText(VarToStr(paramValue), bagValue.ToString());
    try {
        return VarCompareValue(paramValue, bagValue) == TVariantRelationship::vrEqual;
    } catch (const Exception&) {
        return false;  // a text that does not convert to the bag value's type differs from it
    }
}

bool isParam(IXItem* c, QString& name)
{
    if (!sameText(c->get_Name(), QStringLiteral("param")))
        return false;
    name = VarToStr(c->get_Attr(QStringLiteral("name")));
    return !name.isEmpty();
}

bool matchHolds(IXItem* match, IDump* params, int mode)
{
    const int n = match->get_Count();
    if (mode == 1 || mode == 2) {
        int compared = 0;
        for (int i = 0; i < n; ++i) {
            IPtr<IXItem> c = match->get_Items(i);
            QString name;
            if (!isParam(c.get(), name))
                continue;
            const int idx = params ? params->IndexOf(name) : -1;
            if (idx < 0) {
                if (mode == 2)
                    return false;
                continue;
            }
            ++compared;
            const Variant v = c->get_Value();
            if (mode == 1 && v.IsNull())
                continue;
            if (!paramEquals(v, params->get_Value(idx)))
                return false;
        }
        return compared > 0;
    }
    const int count = params ? params->get_Count() : 0;
    for (int i = 0; i < count; ++i) {
        IPtr<IXItem> c;
        if (!FindXItem(match, QStringLiteral("param"), QStringLiteral("name"), Variant(params->get_Name(i)), false, c))
            return false;
        if (!paramEquals(c->get_Value(), params->get_Value(i)))
            return false;
    }
    return count > 0;
}
}  // namespace

bool XMatchParams(IXItem* item, IDump* params, bool defaultResult, int mode)
{
    IPtr<IXItemList> matches = XMatchPatt(item, QStringLiteral("match"));
    if (matches->get_Count() == 0)
        return defaultResult;
    if (mode < 1 || mode > 3)
        DIE(QStringLiteral("XMatchParams: invalid mode"));
    for (int i = 0; i < matches->get_Count(); ++i)
        if (matchHolds(matches->get_Items(i).get(), params, mode))
            return true;
    return false;
}

bool XParamsPr::IsParamItem(IXItem* item, QString& name, Variant& value)
{
    value = Variant(Null);
    if (!sameText(item->get_Name(), QStringLiteral("param")))
        return false;
    name = VarToStr(item->get_Attr(QStringLiteral("name")));
    value = item->get_Value();
    return true;
}

bool XParamsPr::IsParamItem(IXItem* item, QString& name, QString& origin, Variant& value)
{
    if (!IsParamItem(item, name, value))
        return false;
    origin = VarToStr(item->get_Attr(QStringLiteral("origin")));
    if (origin.isEmpty())
        origin = name;
    return true;
}

bool XParamsPr::IsParamBind(IXItem* item, QString& name, QString& bind, Variant& value)
{
    if (!IsParamItem(item, name, value))
        return false;
    bind = VarToStr(item->get_Attr(QStringLiteral("bind")));
    return true;
}

bool XParamsPr::AssignParamValues(IXItem* item, IDump* params)
{
    bool any = false;
    const int n = item ? item->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        QString name;
        Variant value;
        if (IsParamItem(c.get(), name, value) && !value.IsNull()) {
            params->set_ByName(name, value);
            any = true;
        }
    }
    return any;
}

bool XParamsPr::GetParamValues(IXItem* item, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    return AssignParamValues(item, params.get());
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
void copyHead(IXItem* dest, IXItem* source)
{
    dest->set_Name(source->get_Name());
    dest->set_Value(source->get_Value());
    IPtr<IDump> attrs;
    if (source->GetAttrList(attrs))
        for (int i = 0; i < attrs->get_Count(); ++i)
            dest->set_Attr(attrs->get_Name(i), attrs->get_Value(i));
}

// Template mode: the first character of the "fix" text before ":", and the key names after it.
QChar templateMode(IXItem* templ, QString* keys = nullptr)
{
    const QString fix = templ ? VarToStr(templ->get_Attr(QStringLiteral("fix"))) : QString();
    const qsizetype colon = fix.indexOf(u':');
    const QString mode = (colon < 0 ? fix : fix.left(colon)).trimmed();
    if (keys)
        *keys = colon < 0 ? QString() : fix.mid(colon + 1);
    return mode.isEmpty() ? QChar(u'm') : mode.at(0);
}
}  // namespace

IXItem* XAssign(IXItem* dest, IXItem* source)
{
    copyHead(dest, source);
    const int n = source->get_Count();  // taken first: the destination may lie inside the source
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> child = dest->Add(QString());
        XAssign(child.get(), source->get_Items(i).get());
    }
    return dest;
}

bool SameXItem(IXItem* item, const QString& name, const QString& keys, bool strict, const Variant& values)
{
    if (!sameText(item->get_Name(), name))
        return false;
    const QStringList keyNames = keys.split(u';', Qt::SkipEmptyParts);
    IPtr<IDump> bag = VariantAsIDump(values);
    for (int k = 0; k < keyNames.size(); ++k) {
        const Variant expected = bag                ? bag->get_ByName(keyNames[k])
                                 : values.IsArray() ? values.At(values.ArrayLowBound() + k)
                                                    : values;
        const Variant actual = item->get_Attr(keyNames[k]);
        if (xtext::compareVar(actual, expected, true) != 0 && (strict || !actual.IsNull()))
            return false;
    }
    return true;
}

bool SameXItem(IXItem* item, const QString& name, IDump* attrs, bool strict)
{
    if (!sameText(item->get_Name(), name))
        return false;
    const int n = attrs ? attrs->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        const Variant actual = item->get_Attr(attrs->get_Name(i));
        if (xtext::compareVar(actual, attrs->get_Value(i), true) != 0 && (strict || !actual.IsNull()))
            return false;
    }
    return true;
}

bool LocateXItem(IXItem* item, const QString& name, const QString& keys, bool strict, const Variant& values,
                 IPtr<IXItem>& found)
{
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (SameXItem(c.get(), name, keys, strict, values)) {
            found = c;
            return true;
        }
    }
    found = nullptr;
    return false;
}

bool LocateXItem(IXItem* item, const QString& name, IDump* attrs, bool strict, IPtr<IXItem>& found)
{
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (SameXItem(c.get(), name, attrs, strict)) {
            found = c;
            return true;
        }
    }
    found = nullptr;
    return false;
}

void XCopyItems(IXItem* dest, IXItem* source)
{
    const int n = source->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> s = source->get_Items(i);
        IPtr<IDump> attrs;
        s->GetAttrList(attrs);
        IPtr<IXItem> d;
        if (LocateXItem(dest, s->get_Name(), attrs.get(), true, d))
            XCopyItems(d.get(), s.get());
        else
            XMerge(dest->Add(s->get_Name()).get(), s.get(), nullptr);
    }
}

void XMerge(IXItem* dest, IXItem* source, IXItem* templ)
{
    copyHead(dest, source);
    if (templ && templateMode(templ) == u'u')
        dest->Clear();
    const int n = source->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> s = source->get_Items(i);
        IPtr<IXItem> t;
        if (templ)
            FindXItem(templ, s->get_Name(), t);
        IPtr<IXItem> d;
        QString keys;
        if (t && templateMode(t.get(), &keys) == u'a') {
            d = dest->Add(QString());
        } else {
            IPtr<IDump> attrs;
            s->GetAttrList(attrs);
            if (!LocateXItem(dest, s->get_Name(), keys, false, Variant(attrs), d))
                d = dest->Add(QString());
        }
        XMerge(d.get(), s.get(), t.get());
    }
}

namespace {
bool inheritEntry(IUnknown* source, const QString& keyName, const Variant& key, IPtr<IXItem>& entry)
{
    IPtr<IUnknown> src(source);
    if (IPtr<IXItemIndex> index = src.query<IXItemIndex>())
        return index->Find(key, entry);
    IPtr<IXItem> items = src.query<IXItem>();
    if (!items || items->get_Count() == 0)
        BUG(QStringLiteral("XInherit: invalid source"));
    return FindXItem(items.get(), items->get_Items(0)->get_Name(), keyName, key, false, entry);
}

[[noreturn]] void inheritCycle(const QString& key)
{
    DIE(QStringLiteral("Циклическое наследование элементов по ключу \"%s\""), {key});
}

bool inheritInto(IXItem* result, IUnknown* source, const QString& keyName, const Variant& key, IXItem* templ,
                 QSet<QString>& chain)
{
    IPtr<IXItem> entry;
    if (!inheritEntry(source, keyName, key, entry))
        return false;
    const QString folded = VarToStr(key).toCaseFolded();
    if (chain.contains(folded))
        inheritCycle(VarToStr(key));
    chain.insert(folded);
    const QString base = VarToStr(XValue(entry.get(), QStringLiteral("inherit")));
    if (!base.isEmpty())
        inheritInto(result, source, keyName, Variant(base), templ, chain);
    XMerge(result, entry.get(), templ);
    return true;
}
}  // namespace

bool XInherit(IUnknown* source, const QString& keyName, const Variant& key, IXItem* templ, IPtr<IXItem>& result)
{
    GetXItemIntf(result);
    QSet<QString> chain;
    return inheritInto(result.get(), source, keyName, key, templ, chain);
}

void XInheritIndex(IXItemIndex* index, IXItem* templ)
{
    IPtr<IXItemList> list = index->get_List();
    QSet<IXItem*> done, active;
    std::function<void(IXItem*)> resolve = [&](IXItem* item) {
        if (done.contains(item))
            return;
        IPtr<IXItem> inherit;
        if (!item->FindItem(QStringLiteral("inherit"), inherit)) {
            done.insert(item);
            return;
        }
        const Variant key = inherit->get_Value();
        IPtr<IXItem> base;
        if (!index->Find(key, base))
            DIE(QStringLiteral("Unknown standart attribute \"%s\""), {VarToStr(key)});
        if (active.contains(item) || base.get() == item)
            inheritCycle(VarToStr(key));
        active.insert(item);
        resolve(base.get());
        IPtr<IXItem> merged;
        GetXItemIntf(merged);
        XAssign(merged.get(), base.get());
        XMerge(merged.get(), item, templ);
        item->Clear();
        XAssign(item, merged.get());
        active.remove(item);
        done.insert(item);
    };
    // the list is held for the whole walk, so that the raw pointers in the sets stay valid
    const int n = list->get_Count();
    std::vector<IPtr<IXItem>> items;
    for (int i = 0; i < n; ++i)
        items.push_back(list->get_Items(i));
    for (const auto& item : items)
        resolve(item.get());
}

// ---------------------------------------------------------------------------------------------------------------

void GetXLibIntf(const QString& mask, IPtr<IXLib>& lib)
{
    if (!FGetXLibIntf)
        throw Exception(QStringLiteral("GetXLibIntf: обработчик не зарегистрирован"));
    FGetXLibIntf(mask, lib);
}

void GetXLibIntf(const QString& mask, bool must, IPtr<IXLib>& lib)
{
    GetXLibIntf(mask, lib);
    if (must && (!lib || lib->get_Count() == 0))
        throw Exception(Format(QStringLiteral("Необходимые файлы по маске \"%s\" не найдены"), {mask}));
}

IPtr<IXLib> GlobalXLib()
{
    if (!FGlobalXLib)
        GetXLibIntf(QString(), FGlobalXLib);
    return FGlobalXLib;
}

IPtr<IXItem> XLib_LoadXItem(const QString& address, bool must)
{
    const qsizetype slash = address.indexOf(u'/');
    if (slash < 0)
        throw Exception(Format(QStringLiteral("Can't define %s in url pattern \"%s\""), {"XMask", address}));
    const QString mask = address.left(slash).trimmed();
    const QString path = address.mid(slash + 1).trimmed();
    if (path.isEmpty())
        throw Exception(Format(QStringLiteral("Can't define %s in url pattern \"%s\""), {"XPath", address}));
    IPtr<IXLib> lib;
    GetXLibIntf(mask, true, lib);
    for (int i = 0; i < lib->get_Count(); ++i) {
        // the path's first step names the document's root element ("views/view[...]" in "*.views.xml")
        IPtr<IXItemList> top;
        GetXItemListIntf(top);
        top->AddItem(lib->get_Items(i).get());
        IPtr<IXItem> found;
        if (FindXPath(top.get(), path, false, found)) {
            IPtr<IXItem> copy;
            GetXItemIntf(copy, found.get());
            return copy;
        }
    }
    if (must)
        throw Exception(QStringLiteral("FindXPath fail \"") + path + QStringLiteral("\"\r\r"));
    return {};
}

IPtr<IXItem> XLib_LoadXItem(const QString& mask, const QStringList& tagNames, const QString& attrName,
                            const Variant& attrValue, bool must)
{
    IPtr<IXLib> lib;
    GetXLibIntf(mask, true, lib);
    for (int i = 0; i < lib->get_Count(); ++i) {
        IPtr<IXItem> root = lib->get_Items(i);
        for (const QString& tag : tagNames) {
            IPtr<IXItem> found;
            if (FindXItem(root.get(), tag, attrName, attrValue, false, found)) {
                IPtr<IXItem> copy;
                GetXItemIntf(copy, found.get());
                return copy;
            }
        }
    }
    if (must)
        tagNotFound(tagNames.value(0), attrName, attrValue);
    return {};
}

IPtr<IXItem> XLib_LoadXItem(const QString& mask, const QString& tagName, const QString& attrName,
                            const Variant& attrValue, bool must)
{
    return XLib_LoadXItem(mask, QStringList{tagName}, attrName, attrValue, must);
}

bool XLib_LoadTitles(IXLib* lib, const QString& attrName, QStringList& strings, QList<int>& objects)
{
    const int n = lib->get_Count();
    for (int i = 0; i < n; ++i) {
        QString title = translate(VarToStr(lib->get_Items(i)->get_Attr(attrName)));
        if (title.isEmpty())
            title = lib->get_Names(i);
        strings.append(title);
        objects.append(i);
    }
    return n > 0;
}

bool XFilesPr::GetIntf(const QString& mask, bool must, IPtr<IXFiles>& files)
{
    if (!FGetXFilesIntf)
        throw Exception(QStringLiteral("GetXFilesIntf: hook not registered"));
    const bool ok = FGetXFilesIntf(mask, files);
    if (must && (!ok || !files || files->get_Count() == 0))
        throw Exception(Format(QStringLiteral("Необходимые файлы по маске \"%s\" не найдены"), {mask}));
    return ok;
}

bool XFilesPr::GetIntf(const QString& mask, IPtr<IXFiles>& files)
{
    return GetIntf(mask, false, files);
}

QString XFilesPr::LoadFileText(const QString& mask)
{
    IPtr<IXFiles> files;
    GetIntf(mask, true, files);
    const QString fileName = files->get_Files(0);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(0, Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    const QString text = xtext::toQString(file.readAll());
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        while (j < text.size() && text[j] != u'\r' && text[j] != u'\n')
            ++j;
        out += QStringView(text).mid(i, j - i);
        out += QStringLiteral("\r\n");
        if (j < text.size() && text[j] == u'\r' && j + 1 < text.size() && text[j + 1] == u'\n')
            ++j;
        i = j + 1;
    }
    return out;
}

QString XTransform(const QString& xmlText, const QString& styleMask)
{
    if (!FXTransformProc)
        DIE(QStringLiteral("Процедура трансфоормации XML данных не зарегистрирована"));
    QString result;
    FXTransformProc(xmlText, styleMask, result);
    return result;
}
