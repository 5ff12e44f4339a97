#include "fxDBVTCtrls.h"
#include "KeyValues_p.h"
#include "DBClasses.h"
#include "SQLParams.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QHash>

namespace {
constexpr int kLoaded = 1;
constexpr int kMarked = 2;

// A key as text for the indexes of a full load (a multi-column key joined by ";").
QString KeyText(const Variant& v)
{
    if (!v.IsArray())
        return v.IsNull() ? QStringLiteral("\x01null") : VarToStr(v);
    QStringList parts;
    for (int i = 0; i <= v.ArrayHighBound(); ++i)
        parts << KeyText(v[i]);
    return parts.join(u';');
}

QStringList SplitNames(const QString& names)
{
    QStringList list;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts))
        list << n.trimmed();
    return list;
}
}  // namespace

// The rows of a tree query: read through the cursor, or through its data set when a load handler wants to see the
// rows as a data set (the data set keeps every row it reads, which a plain load does not need).
class TfxDBVTRows {
public:
    TfxDBVTRows(IQuery* query, bool asDataSet) : query_(query), ds_(asDataSet ? query->get_DataSet() : nullptr) {}
    bool Eof() const { return ds_ ? ds_->Eof() : query_->Eof(); }
    void Next()
    {
        if (ds_)
            ds_->Next();
        else
            query_->Next();
    }
    int Count() const { return ds_ ? ds_->FieldCount() : query_->get_FieldCount(); }
    Variant Value(int i) const { return ds_ ? ds_->Fields()[i]->Value() : query_->get_FieldValue(i); }
    TDataSet* DataSet() const { return ds_; }

private:
    IQuery* query_;
    TDataSet* ds_;
};


TfxCustomDBVirtualTree::TfxCustomDBVirtualTree(QObject* AOwner) : TfxVirtualTree(AOwner)
{
    SetNodeDataSize(int(sizeof(TfxDBVTKeyData*)));
    TreeOptionsBase()->AutoOptions = TVTAutoOptions{toAutoDropExpand, toAutoScrollOnExpand, toAutoSort,
                                                    toAutoTristateTracking, toAutoDeleteMovedNodes};
}

TfxCustomDBVirtualTree::~TfxCustomDBVirtualTree()
{
    Clear();
}

void TfxCustomDBVirtualTree::CheckInactive(const char* what) const
{
    Q_UNUSED(what);
    if (active_)
        throw Exception(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" is active"));
}

void TfxCustomDBVirtualTree::SetDatabaseName(const QString& value)
{
    CheckInactive("DatabaseName");
    databaseName_ = value;
}

void TfxCustomDBVirtualTree::SetKeyFields(const QString& value)
{
    CheckInactive("KeyFields");
    keyFields_ = value;
}

void TfxCustomDBVirtualTree::SetParentKeyFields(const QString& value)
{
    CheckInactive("ParentKeyFields");
    parentKeyFields_ = value;
}

void TfxCustomDBVirtualTree::SetRootValue(const Variant& value)
{
    CheckInactive("RootValue");
    rootValue_ = value;
}

void TfxCustomDBVirtualTree::SetRootVisible(bool value)
{
    CheckInactive("RootVisible");
    rootVisible_ = value;
}

bool TfxCustomDBVirtualTree::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("KeyFields"))
        return keyFields_.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0;
    if (name == QLatin1String("ParentKeyFields"))
        return parentKeyFields_.compare(QLatin1String("PARENT_ID"), Qt::CaseInsensitive) != 0;
    return TfxVirtualTree::IsPropStored(name);
}

IPtr<IDataBase> TfxCustomDBVirtualTree::DB() const
{
    IPtr<IDataBase> db = databaseName_.isEmpty() ? DBSession()->GetDefaultDataBase()
                                                  : DBSession()->GetDataBase(databaseName_);
    if (!db)
        DIE(QStringLiteral("DBVirtuaTree: DatabaseName not assigned"));
    return db;
}

TfxDBVTKeyData* TfxCustomDBVirtualTree::Data(PVirtualNode node, bool create)
{
    if (!node)
        return nullptr;
    auto** slot = static_cast<TfxDBVTKeyData**>(GetNodeData(node));
    if (!*slot && create)
        *slot = new TfxDBVTKeyData;
    return *slot;
}

void TfxCustomDBVirtualTree::DoFreeNode(PVirtualNode node)
{
    auto** slot = static_cast<TfxDBVTKeyData**>(GetNodeData(node));
    delete *slot;
    *slot = nullptr;
    TfxVirtualTree::DoFreeNode(node);
}

// ---- the SQL text -----------------------------------------------------------------------------------------------------
void TfxCustomDBVirtualTree::ParseSQL()
{
    const QString sql = GetSQLText();
    columns_.clear();
    const QString select = TfxSQLPr::GetSection(sql, sqlSelect);
    TSQLCursor p = select.constData();
    for (TSQLFieldInfo info; TfxSQLPr::ExtractFieldInfo(p, info);)
        if (!info.Name.isEmpty())
            columns_ << info.Name;
    TSQLTableInfo table;
    if (!TfxSQLPr::ExtractTableInfo(TfxSQLPr::GetSection(sql, sqlFrom), table))
        BUG(QStringLiteral("DBVirtuaTree: no table in the SQL text"));
    tableName_ = table.Name;
    tableAlias_ = table.Alias;
    keyIdx_ = Indexes(keyFields_);
    parentIdx_.clear();
    listOnly_ = true;
    for (const QString& n : SplitNames(parentKeyFields_)) {
        const int i = ColumnIndex(n);
        parentIdx_ << i;
        if (i >= 0)
            listOnly_ = false;
    }
    if (parentIdx_.contains(-1))
        listOnly_ = true;
    rootIdx_ = RootValueFields.isEmpty() ? QList<int>() : Indexes(RootValueFields);
    textColumn_ = -1;
    for (int i = 0; i < columns_.size(); ++i)
        if (!keyIdx_.contains(i) && !parentIdx_.contains(i)) {
            textColumn_ = i;
            break;
        }
}

int TfxCustomDBVirtualTree::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> TfxCustomDBVirtualTree::Indexes(const QString& names) const
{
    QList<int> list;
    for (const QString& n : SplitNames(names)) {
        const int i = ColumnIndex(n);
        if (i < 0)
            DIE(QStringLiteral("DBVirtuaTree: Col \"%s\" not found"), {n});
        list << i;
    }
    return list;
}

QString TfxCustomDBVirtualTree::GenerateSQL(int kind, const Variant& key)
{
    if (keyFields_.isEmpty())
        DIE(QStringLiteral("DBVirtuaTree: KeyFields not assigned"));
    if (parentKeyFields_.isEmpty())
        DIE(QStringLiteral("DBVirtuaTree: ParentKeyFields not assigned"));
    if (tableName_.isEmpty())
        DIE(QStringLiteral("DBVirtuaTree: TableName not defined"));
    if (tableAlias_.isEmpty())
        DIE(QStringLiteral("DBVirtuaTree: TableAlias not defined"));
    QString sql = GetSQLText();
    const QStringList keys = SplitNames(keyFields_);
    const QStringList parents = SplitNames(parentKeyFields_);
    const QString p = tableAlias_ + u'p';
    if (kind == 4) {
        QStringList on;
        for (int i = 0; i < keys.size() && i < parents.size(); ++i)
            on << p + u'.' + keys.at(i) + u'=' + tableAlias_ + u'.' + parents.at(i);
        // Every key column must match, so the join conditions are joined by "and".
        const QString from = TfxSQLPr::GetSection(sql, sqlFrom) +
                             QStringLiteral("\rjoin %1 %2 on (%3)").arg(tableName_, p, on.join(QStringLiteral(" and\r")));
        sql = TfxSQLPr::SetSection(sql, sqlFrom, from, false);
    }
    QString where = TfxSQLPr::GetSection(sql, sqlWhere);
    if (!where.isEmpty())
        where = u'(' + where + QStringLiteral(") and ");
    const QStringList& cols = kind == 2 ? keys : parents;
    const QString alias = kind == 4 ? p : tableAlias_;
    QStringList conds;
    for (int i = 0; i < cols.size(); ++i) {
        const Variant v = key.IsArray() ? key[i] : key;
        const QString col = alias + u'.' + cols.at(i);
        conds << (v.IsEmptyOrNull() ? u'(' + col + QStringLiteral(" is null)")
                                    : u'(' + col + u'=' + VarToSQLValue(v) + u')');
    }
    where += conds.join(QStringLiteral(" and\r"));
    return TfxSQLPr::SetSection(sql, sqlWhere, QStringLiteral("\r") + where, false);
}

IPtr<IQuery> TfxCustomDBVirtualTree::DoCreateTreeQuery(const QString& text)
{
    QString sql = text;
    IPtr<IDump> params = GetDumpIntf();
    if (OnInitSQL)
        OnInitSQL(this, sql, params.get());
    ++queryCount_;
    return DB()->OpenQueryParams(sql, params.get());
}

// ---- node values ------------------------------------------------------------------------------------------------------
Variant TfxCustomDBVirtualTree::RowValues(const TfxDBVTRows& rows) const
{
    Variant values = VarArrayCreate(0, int(columns_.size()) - 1);
    const int count = std::min(int(columns_.size()), rows.Count());
    for (int i = 0; i < count; ++i)
        values[i] = rows.Value(i);
    return values;
}

Variant TfxCustomDBVirtualTree::ValuesOf(const Variant& values, const QList<int>& indexes) const
{
    if (indexes.size() == 1)
        return values[indexes.first()];
    std::vector<Variant> list;
    for (int i : indexes)
        list.push_back(values[i]);
    return VarArrayOf(list);
}

Variant TfxCustomDBVirtualTree::NodeValue(PVirtualNode node, const QString& names)
{
    const QList<int> indexes = Indexes(names);
    TfxDBVTKeyData* d = Data(node, false);
    if (!d || !d->Values.IsArray())
        return Variant();
    return ValuesOf(d->Values, indexes);
}

void TfxCustomDBVirtualTree::SetNodeValue(PVirtualNode node, const QString& names, const Variant& value)
{
    const QList<int> indexes = Indexes(names);
    TfxDBVTKeyData* d = Data(node, true);
    if (!d->Values.IsArray())
        d->Values = VarArrayCreate(0, int(columns_.size()) - 1);
    if (indexes.size() == 1)
        d->Values[indexes.first()] = value;
    else
        for (int i = 0; i < indexes.size(); ++i)
            d->Values[indexes.at(i)] = value[i];
}

QString TfxCustomDBVirtualTree::NodeText(PVirtualNode node)
{
    TfxDBVTKeyData* d = Data(node, false);
    if (textColumn_ < 0 || !d || !d->Values.IsArray())
        return QStringLiteral("?");
    return VarToStr(d->Values[textColumn_]);
}

void TfxCustomDBVirtualTree::DoGetText(PVirtualNode node, int column, TVSTTextType type, QString& text)
{
    if (column < 0 || column == Header()->MainColumn())
        text = NodeText(node);
    TfxVirtualTree::DoGetText(node, column, type, text);
}

void TfxCustomDBVirtualTree::DoPaintText(PVirtualNode node, TCanvas* canvas, int column, TVSTTextType type)
{
    if (NodeFiltered(node)) {
        canvas->Font.setBold(true);
        if (!Selected(node))
            canvas->FontColor = clGreen;
    }
    TfxVirtualTree::DoPaintText(node, canvas, column, type);
}

// ---- loading ----------------------------------------------------------------------------------------------------------
bool TfxCustomDBVirtualTree::LoadNode(PVirtualNode node, const TfxDBVTRows& rows, const Variant& values)
{
    Data(node, true)->Values = values;
    if (CheckSupport() && CheckType(node) == ctNone)
        SetCheckType(node, ctCheckBox);
    bool accept = true;
    if (OnLoadNode.Assigned())
        OnLoadNode(this, node, rows.DataSet(), accept);
    if (!accept)
        TBaseVirtualTree::DeleteNode(node);
    return accept;
}

void TfxCustomDBVirtualTree::FullLoad()
{
    QString sql = GetSQLText();
    if (!listOnly_ && !TfxSQLPr::SectionExists(sql, sqlUnion)) {
        QStringList positions;
        for (int i : parentIdx_)
            positions << QString::number(i + 1);
        QString order = positions.join(u',');
        const QString own = TfxSQLPr::GetSection(sql, sqlOrderBy);
        if (!own.isEmpty())
            order += QStringLiteral(", ") + own;
        sql = TfxSQLPr::SetSection(sql, sqlOrderBy, order, false);
    }
    IPtr<IQuery> q = DoCreateTreeQuery(sql);
    TfxDBVTRows rows(q.get(), OnLoadNode.Assigned());
    if (listOnly_) {
        for (; !rows.Eof(); rows.Next())
            LoadNode(AddChild(nullptr), rows, RowValues(rows));
        return;
    }
    // Nodes by key, and rows waiting for their parent's row (by the parent's key); rows left waiting at the end
    // have no parent in the result and are dropped with their descendants. Integer keys are indexed as numbers,
    // others by their text.
    struct TKey {
        bool isInt = false;
        qint64 n = 0;
        QString s;
        bool operator==(const TKey& o) const { return isInt == o.isInt && (isInt ? n == o.n : s == o.s); }
    };
    auto keyOf = [](const Variant& v) {
        TKey k;
        const TVarType vt = v.VarType();
        if (vt == varInteger || vt == varSmallint || vt == varInt64 || vt == varShortInt || vt == varByte ||
            vt == varWord || vt == varLongWord) {
            k.isInt = true;
            k.n = v.ToInt64();
        } else {
            k.s = KeyText(v);
        }
        return k;
    };
    QHash<qint64, PVirtualNode> intNodes;
    QHash<QString, PVirtualNode> textNodes;
    QHash<qint64, std::vector<Variant>> intWaiting;
    QHash<QString, std::vector<Variant>> textWaiting;
    intNodes.reserve(4096);
    auto addNode = [&](const TKey& k, PVirtualNode node) {
        if (k.isInt)
            intNodes.insert(k.n, node);
        else
            textNodes.insert(k.s, node);
    };
    auto findNode = [&](const TKey& k) {
        return k.isInt ? intNodes.value(k.n, nullptr) : textNodes.value(k.s, nullptr);
    };
    auto takeWaiting = [&](const TKey& k, std::vector<Variant>& out) {
        if (k.isInt) {
            auto it = intWaiting.find(k.n);
            if (it == intWaiting.end())
                return false;
            out = std::move(it.value());
            intWaiting.erase(it);
        } else {
            auto it = textWaiting.find(k.s);
            if (it == textWaiting.end())
                return false;
            out = std::move(it.value());
            textWaiting.erase(it);
        }
        return true;
    };
    // Attaches the rows waiting for this node, and theirs in turn (without recursion: chains may be long).
    auto attachWaiting = [&](PVirtualNode first, const TKey& firstKey) {
        std::vector<std::pair<PVirtualNode, TKey>> todo{{first, firstKey}};
        while (!todo.empty()) {
            auto [parent, key] = std::move(todo.back());
            todo.pop_back();
            std::vector<Variant> waitingRows;
            if (!takeWaiting(key, waitingRows))
                continue;
            for (Variant& values : waitingRows) {
                PVirtualNode child = AddChild(parent);
                Data(child, true)->Values = values;
                if (CheckSupport())
                    SetCheckType(child, ctCheckBox);
                const TKey childKey = keyOf(ValuesOf(values, keyIdx_));
                addNode(childKey, child);
                todo.emplace_back(child, childKey);
            }
        }
    };
    TKey lastParentKey;
    PVirtualNode lastParent = nullptr;
    bool haveLast = false;
    for (; !rows.Eof(); rows.Next()) {
        const Variant values = RowValues(rows);
        const Variant parentKey = ValuesOf(values, parentIdx_);
        const Variant rootCmp = !rootIdx_.isEmpty() ? ValuesOf(values, rootIdx_)
                                : rootVisible_      ? ValuesOf(values, keyIdx_)
                                                    : parentKey;
        PVirtualNode parent = nullptr;
        if (!SameKeyValue(rootCmp, rootValue_)) {
            TKey pk = keyOf(parentKey);
            if (!haveLast || !(pk == lastParentKey)) {
                lastParent = findNode(pk);
                lastParentKey = std::move(pk);
                haveLast = true;
            }
            if (!lastParent) {
                if (lastParentKey.isInt)
                    intWaiting[lastParentKey.n].push_back(values);
                else
                    textWaiting[lastParentKey.s].push_back(values);
                continue;
            }
            parent = lastParent;
        }
        PVirtualNode node = AddChild(parent);
        if (!LoadNode(node, rows, values)) {
            haveLast = false;
            continue;
        }
        const TKey key = keyOf(ValuesOf(values, keyIdx_));
        addNode(key, node);
        attachWaiting(node, key);
    }
}

void TfxCustomDBVirtualTree::QueryRoot()
{
    PVirtualNode top = nullptr;
    if (rootVisible_) {
        IPtr<IQuery> q = DoCreateTreeQuery(GenerateSQL(2, rootValue_));
        TfxDBVTRows rows(q.get(), OnLoadNode.Assigned());
        if (!rows.Eof()) {
            top = AddChild(nullptr);
            if (!LoadNode(top, rows, RowValues(rows)))
                top = nullptr;
        }
    }
    {
        IPtr<IQuery> q = DoCreateTreeQuery(GenerateSQL(3, rootValue_));
        TfxDBVTRows rows(q.get(), OnLoadNode.Assigned());
        for (; !rows.Eof(); rows.Next())
            LoadNode(AddChild(top), rows, RowValues(rows));
    }
    if (top) {
        Data(top, true)->Flags |= kLoaded;
        // Expanding the top node loads the children of its children first.
        if (top->ChildCount > 0)
            top->States &= ~vsChildrenInit;
    } else {
        QueryBrChilds(nullptr);
    }
}

void TfxCustomDBVirtualTree::QueryBrChilds(PVirtualNode node)
{
    BeginUpdate();
    try {
        const Variant key = node ? NodeKey(node) : rootValue_;
        IPtr<IQuery> q = DoCreateTreeQuery(GenerateSQL(4, key));
        TfxDBVTRows rows(q.get(), OnLoadNode.Assigned());
        PVirtualNode last = nullptr;
        Variant lastKey;
        for (; !rows.Eof(); rows.Next()) {
            const Variant values = RowValues(rows);
            const Variant parentKey = ValuesOf(values, parentIdx_);
            if (!last || !SameKeyValue(lastKey, parentKey)) {
                last = nullptr;
                lastKey = parentKey;
                for (PVirtualNode c = GetFirstChild(node); c; c = GetNextSibling(c))
                    if (SameKeyValue(NodeKey(c), parentKey)) {
                        last = c;
                        break;
                    }
            }
            if (last)
                LoadNode(AddChild(last), rows, values);
        }
        for (PVirtualNode c = GetFirstChild(node); c; c = GetNextSibling(c)) {
            Data(c, true)->Flags |= kLoaded;
            if (c->ChildCount > 0)
                c->States &= ~vsChildrenInit;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

quint32 TfxCustomDBVirtualTree::DoInitChildren(PVirtualNode node)
{
    if (QueryMode && !listOnly_ && active_ && !loading_) {
        PVirtualNode first = node->FirstChild;
        TfxDBVTKeyData* d = Data(first, false);
        if (first && !(d && (d->Flags & kLoaded)))
            QueryBrChilds(node);
    }
    return node->ChildCount;
}

// ---- opening ----------------------------------------------------------------------------------------------------------
void TfxCustomDBVirtualTree::DoOpen(const Variant& key)
{
    BeginUpdate();
    Variant topKey;
    try {
        ParseSQL();
        Variant focused = active_ && FocusedNode() ? NodeKey(FocusedNode()) : Variant();
        QList<Variant> expanded;
        expanded.reserve(36);
        if (active_) {
            for (PVirtualNode n = GetFirstVisible(); n; n = GetNextVisible(n))
                if (Expanded(n))
                    expanded << NodeKey(n);
            qint64 top = 0;
            if (PVirtualNode t = GetNodeAt(0, 0))
                topKey = NodeKey(t);
            Q_UNUSED(top);
        }
        Clear();
        active_ = false;
        filterMode_ = false;
        loading_ = true;
        if (!QueryMode || listOnly_)
            FullLoad();
        else
            QueryRoot();
        loading_ = false;
        active_ = true;
        if (rootVisible_) {
            PVirtualNode first = GetFirst();
            if (first && SameKeyValue(NodeKey(first), rootValue_))
                SetExpanded(first, true);
        }
        for (const Variant& k : expanded)
            if (PVirtualNode n = GetNodeByKey(k))
                SetExpanded(n, true);
        if (!key.IsEmpty())
            SetKeyValue(key);
        if (!FocusedNode() && !focused.IsEmpty())
            SetKeyValue(focused);
        if (TreeOptionsBase()->AutoOptions.Contains(toAutoSort) && Header()->SortColumn >= 0)
            SortTree(Header()->SortColumn, Header()->SortDirection);
        SelectNode(FocusedNode(), true, false);
        if (OnAfterOpen.Assigned())
            OnAfterOpen(this);
    } catch (...) {
        loading_ = false;
        EndUpdate();
        throw;
    }
    EndUpdate();
    if (key.IsEmpty()) {
        if (!topKey.IsEmpty())
            if (PVirtualNode t = GetNodeByKey(topKey))
                ScrollIntoView(t, false);
    } else if (FocusedNode()) {
        ScrollIntoView(FocusedNode(), false);
    }
}

void TfxCustomDBVirtualTree::SetActive(bool value)
{
    if (value == active_)
        return;
    if (value) {
        try {
            DoOpen(Variant());
        } catch (...) {
            Close();
            throw;
        }
    } else {
        Close();
    }
}

void TfxCustomDBVirtualTree::Close()
{
    Clear();
    active_ = false;
    filterMode_ = false;
}

void TfxCustomDBVirtualTree::Reopen()
{
    DoOpen(Variant());
}

void TfxCustomDBVirtualTree::Reopen(const Variant& key)
{
    DoOpen(key);
}

// ---- keys -------------------------------------------------------------------------------------------------------------
Variant TfxCustomDBVirtualTree::KeyValue()
{
    if (!active_ || !FocusedNode())
        return Variant();
    return NodeKey(FocusedNode());
}

void TfxCustomDBVirtualTree::SetKeyValue(const Variant& key)
{
    if (!active_ || SameKeyValue(key, KeyValue()))
        return;
    if (PVirtualNode node = GetNodeByKey(key))
        SelectNode(node, true, true);
}

bool TfxCustomDBVirtualTree::FindNode(PVirtualNode start, const Variant& key, bool visibleOnly, PVirtualNode& node)
{
    for (node = start ? start : (visibleOnly ? GetFirstVisible() : GetFirst()); node;
         node = visibleOnly ? GetNextVisible(node) : GetNext(node))
        if (SameKeyValue(NodeKey(node), key))
            return true;
    return false;
}

PVirtualNode TfxCustomDBVirtualTree::GetNodeByKey(const Variant& key)
{
    return GetNodeByKeyDepth(key, 0);
}

PVirtualNode TfxCustomDBVirtualTree::GetNodeByKeyDepth(const Variant& key, int depth)
{
    PVirtualNode node = nullptr;
    if (key.IsEmptyOrNull() || FindNode(nullptr, key, false, node))
        return node;
    // A chain of parents longer than any tree can be is a cycle of parent keys.
    if (!QueryMode || listOnly_ || depth > 1000)
        return nullptr;
    const QStringList keys = SplitNames(keyFields_);
    TSQLParamList list;
    for (int i = keys.size() - 1; i >= 0; --i)
        list = PutAsKey(keys.at(i), key.IsArray() ? key[i] : key, std::move(list));
    ++queryCount_;
    IPtr<IDump> row;
    if (!RunSelectSQL(DB().get(), tableName_, parentKeyFields_.split(u';').join(u','), std::move(list), row))
        return nullptr;
    const QStringList parents = SplitNames(parentKeyFields_);
    Variant parentKey;
    if (parents.size() == 1) {
        parentKey = row->get_ByName(parents.first());
    } else {
        std::vector<Variant> values;
        for (const QString& p : parents)
            values.push_back(row->get_ByName(p));
        parentKey = VarArrayOf(values);
    }
    if (parentKey.IsEmptyOrNull())
        return nullptr;
    PVirtualNode parent = GetNodeByKeyDepth(parentKey, depth + 1);
    if (!parent)
        return nullptr;
    if (parent->ChildCount == 0) {
        QueryBrChilds(parent->Parent == RootNode() ? nullptr : parent->Parent);
        FindNode(parent, key, false, node);
    }
    return node;
}

// ---- checks -----------------------------------------------------------------------------------------------------------
bool TfxCustomDBVirtualTree::GetChecksIDs(IPtr<IfxIDList>& ids, const QString& column)
{
    ids = GetIDListIntf();
    const QString name = column.isEmpty() ? keyFields_ : column;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (IsChecked(n)) {
            const Variant v = NodeValue(n, name);
            if (!v.IsEmptyOrNull())
                ids->Add(v.ToInt());
        }
    return ids->get_Count() > 0;
}

void TfxCustomDBVirtualTree::SetChecksIDs(IfxIDList* ids, const QString& column)
{
    SetFocusedNode(nullptr);
    ClearSelection();
    const QString name = column.isEmpty() ? keyFields_ : column;
    BeginUpdate();
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) {
        const Variant v = NodeValue(n, name);
        int index = 0;
        const bool in = ids && !v.IsEmptyOrNull() && ids->Find(v.ToInt(), index);
        SetCheckState(n, in ? csCheckedNormal : csUncheckedNormal);
    }
    EndUpdate();
}

// ---- marks and filter mode --------------------------------------------------------------------------------------------
bool TfxCustomDBVirtualTree::NodeFiltered(PVirtualNode node)
{
    TfxDBVTKeyData* d = Data(node, false);
    return d && (d->Flags & kMarked);
}

void TfxCustomDBVirtualTree::SetNodeFiltered(PVirtualNode node, bool value)
{
    if (!node || NodeFiltered(node) == value)
        return;
    TfxDBVTKeyData* d = Data(node, true);
    d->Flags = value ? d->Flags | kMarked : d->Flags & ~kMarked;
    if (filterMode_)
        Refilter(node, false);
    InvalidateNode(node);
}

void TfxCustomDBVirtualTree::SetKeyFiltered(const Variant& key, bool value)
{
    SetNodeFiltered(GetNodeByKey(key), value);
}

void TfxCustomDBVirtualTree::SetKeyFiltered2(const QList<Variant>& keys, bool value)
{
    for (const Variant& k : keys)
        SetKeyFiltered(k, value);
}

void TfxCustomDBVirtualTree::SetKeyFiltered3(TDataSet* dataSet, const QString& columns, bool value)
{
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        SetKeyFiltered(dataSet->FieldValues(columns), value);
}

void TfxCustomDBVirtualTree::Refilter(PVirtualNode node, bool expand)
{
    if (NodeFiltered(node)) {
        SetIsVisible(node, true);
        for (PVirtualNode p = node->Parent; p && p != RootNode(); p = p->Parent) {
            SetIsVisible(p, true);
            if (expand)
                SetExpanded(p, true);
        }
    } else {
        SetIsVisible(node, false);
    }
}

void TfxCustomDBVirtualTree::SetFilterMode(bool value)
{
    if (value == filterMode_)
        return;
    filterMode_ = value;
    BeginUpdate();
    if (value) {
        // Parents come before their children in tree order, so a marked child shows its hidden parent again.
        for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
            Refilter(n, true);
    } else {
        for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) {
            if (TfxDBVTKeyData* d = Data(n, false))
                d->Flags &= ~kMarked;
            SetIsVisible(n, true);
        }
    }
    EndUpdate();
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBVirtualTree>();
    return true;
}();
}  // namespace
