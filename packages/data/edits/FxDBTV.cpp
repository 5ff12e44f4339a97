#include "FxDBTV.h"
#include "DBClasses.h"
#include "KeyValues_p.h"
#include "SQLParams.h"
#include "SysDump.h"

#include <QSet>
#include <QScrollBar>

namespace {
// Keys are written into the generated SQL, so only integers pass.
qint64 IntegerKey(const Variant& key)
{
    bool ok = false;
    qint64 value = 0;
    if (!key.IsEmptyOrNull() && !key.IsArray()) {
        try {
            value = VarToStr(key).trimmed().toLongLong(&ok);
        } catch (const Exception&) {
            ok = false;
        }
    }
    if (!ok)
        throw Exception(QStringLiteral("Ключ дерева \"%1\" не является целым числом")
                            .arg(key.IsArray() ? QStringLiteral("массив") : VarToStr(key)));
    return value;
}

// The node after this one in tree order; only through expanded nodes when visibleOnly.
QTreeWidgetItem* NextNode(QTreeWidgetItem* node, bool visibleOnly)
{
    if (node->childCount() > 0 && (!visibleOnly || node->isExpanded()))
        return node->child(0);
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        QTreeWidgetItem* parent = n->parent();
        const int index = parent ? parent->indexOfChild(n) : n->treeWidget()->indexOfTopLevelItem(n);
        const int count = parent ? parent->childCount() : n->treeWidget()->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : n->treeWidget()->topLevelItem(index + 1);
    }
    return nullptr;
}
}  // namespace

void TfxDBTreeNode::Assign(const TfxDBTreeNode* source)
{
    SetText(source->Text());
    Data = source->Data;
    Key = source->Key;
}

TfxCustomDBTreeView::TfxCustomDBTreeView(QObject* AOwner) : TfxCustomTreeView(AOwner) {}

TfxCustomDBTreeView::~TfxCustomDBTreeView() = default;

QString TfxCustomDBTreeView::RootValueProp() const
{
    return RootValue.IsEmptyOrNull() ? QString() : VarToStr(RootValue);
}

void TfxCustomDBTreeView::SetRootValueProp(const QString& value)
{
    if (value.isEmpty() || value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        RootValue = Null;
    else
        RootValue = value;
}

bool TfxCustomDBTreeView::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("RootValueProp"))
        return !RootValue.IsEmptyOrNull();
    return TfxCustomTreeView::IsPropStored(name);
}

void TfxCustomDBTreeView::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    try {
        RebuildKey(Variant());
        ActiveChanged();
    } catch (...) {
        active_ = false;
        Items().Clear();
        throw;
    }
}

QString TfxCustomDBTreeView::CreateSqlText(TfxDBTVSqlKind kind, const Variant& value) const
{
    const QString tbl = TableAlias(false);
    const QString par = TableAlias(true);
    const QString br = QStringLiteral("\r");
    QString sql = QStringLiteral("select") + br + tbl + u'.' + KeyField + u',' + br + tbl + u'.' + KeyParentField +
                  u',' + br + tbl + u'.' + KeyTextField;
    for (const QString& f : KeyDataField.split(u';', Qt::SkipEmptyParts))
        sql += u',' + br + tbl + u'.' + f.trimmed();
    sql += br + QStringLiteral("from") + br + TableName + u' ' + tbl;
    if (kind == sqlBranchChildren)
        sql += u',' + br + TableName + u' ' + par;
    const QString test =
        value.IsEmptyOrNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ") + QString::number(IntegerKey(value));
    QString cond;
    switch (kind) {
    case sqlKey:
        cond = tbl + u'.' + KeyField + test;
        break;
    case sqlBranch:
        cond = tbl + u'.' + KeyParentField + test;
        break;
    case sqlBranchChildren:
        cond = tbl + u'.' + KeyParentField + u'=' + par + u'.' + KeyField + QStringLiteral(" AND") + br + par + u'.' +
               KeyParentField + test;
        break;
    }
    sql += br + QStringLiteral("where") + br + cond;
    if (!Filter.isEmpty())
        sql += QStringLiteral(" AND") + br + Filter;
    return sql;
}

IPtr<IQuery> TfxCustomDBTreeView::RunQuery(TfxDBTVSqlKind kind, const Variant& value)
{
    const QString sql = CreateSqlText(kind, value);
    ++queryCount_;
    return CreateQuery(DBSession()->GetDataBase(DatabaseName).get(), sql);
}

TfxDBTreeNode* TfxCustomDBTreeView::insertNode(TTreeNode* parent, int index, const QString& text, const Variant& key,
                                               void* data)
{
    auto* node = new TfxDBTreeNode(text);
    node->Key = key;
    node->Data = data;
    if (parent)
        parent->insertChild(index < 0 ? parent->childCount() : index, node);
    else
        insertTopLevelItem(index < 0 ? topLevelItemCount() : index, node);
    Added(node);
    return node;
}

TfxDBTreeNode* TfxCustomDBTreeView::AddNode(TTreeNode* parent, const QString& text, const Variant& key, void* data)
{
    return insertNode(parent, -1, text, key, data);
}

TfxDBTreeNode* TfxCustomDBTreeView::AddNodeFirst(TTreeNode* parent, const QString& text, const Variant& key,
                                                 void* data)
{
    return insertNode(parent, 0, text, key, data);
}

TTreeNode* TfxCustomDBTreeView::GetNodeFirstChild(TTreeNode* node) const
{
    return node ? node->Item(0) : static_cast<TTreeNode*>(topLevelItem(0));
}

void TfxCustomDBTreeView::DoLoadNode(TDataSet* dataSet, TTreeNode* node)
{
    if (OnLoadNode.Assigned())
        OnLoadNode(this, dataSet, node);
}

TfxDBTreeNode* TfxCustomDBTreeView::LoadRow(TTreeNode* parent, TDataSet* row)
{
    bool accept = true;
    if (OnFilterNode.Assigned())
        OnFilterNode(this, parent, row, accept);
    if (!accept)
        return nullptr;
    TfxDBTreeNode* node = AddNode(parent, row->Fields()[2]->AsString(), row->Fields()[0]->Value(), nullptr);
    if (CheckBoxes())
        CheckToState(node, parent ? GetCheckState(parent) : chkNone);
    DoLoadNode(row, node);
    return node;
}

TfxDBTreeNode* TfxCustomDBTreeView::FindByKeyIn(TTreeNode* parent, const Variant& key) const
{
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        auto* node = static_cast<TfxDBTreeNode*>(parent ? parent->child(i) : topLevelItem(i));
        if (SameKeyValue(node->Key, key))
            return node;
    }
    return nullptr;
}

void TfxCustomDBTreeView::BuildRoot()
{
    TfxDBTreeNode* top = nullptr;
    if (RootVisible) {
        IPtr<IQuery> q = RunQuery(sqlKey, RootValue);
        TDataSet* ds = q->get_DataSet();
        if (!ds->Eof())
            top = LoadRow(nullptr, ds);
    }
    {
        IPtr<IQuery> q = RunQuery(sqlBranch, RootValue);
        TDataSet* ds = q->get_DataSet();
        for (; !ds->Eof(); ds->Next())
            LoadRow(top, ds);
    }
    if (top)
        top->ChildrenLoaded = true;
    else
        BuildBranchChildren(nullptr);
}

void TfxCustomDBTreeView::BuildBranchChildren(TfxDBTreeNode* node)
{
    IPtr<IQuery> q = RunQuery(sqlBranchChildren, node ? node->Key : RootValue);
    TDataSet* ds = q->get_DataSet();
    TfxDBTreeNode* last = nullptr;
    for (; !ds->Eof(); ds->Next()) {
        const Variant parentKey = ds->Fields()[1]->Value();
        if (!last || !SameKeyValue(last->Key, parentKey))
            last = FindByKeyIn(node, parentKey);
        if (last)
            LoadRow(last, ds);
    }
    const int count = node ? node->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i)
        static_cast<TfxDBTreeNode*>(node ? node->child(i) : topLevelItem(i))->ChildrenLoaded = true;
}

void TfxCustomDBTreeView::BuildFromLookupDataSet()
{
    TDataSet* ds = lookupDataSet_;
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    const bool wasOpen = ds->Active();
    if (!wasOpen)
        ds->Open();
    QSet<QString> loaded;  // keys already in the tree: a cycle of parent keys ends here
    std::function<void(TTreeNode*, const Variant&)> loadChildren = [&](TTreeNode* parent, const Variant& value) {
        if (!ds->Locate(KeyParentField, value))
            return;
        std::vector<TfxDBTreeNode*> children;
        for (; !ds->Eof() && SameKeyValue(ds->FieldByName(KeyParentField)->Value(), value); ds->Next()) {
            const QString k = VarToStr(ds->FieldByName(KeyField)->Value());
            if (loaded.contains(k))
                continue;
            loaded.insert(k);
            if (TfxDBTreeNode* node = LoadRow(parent, ds))
                children.push_back(node);
        }
        for (TfxDBTreeNode* child : children)
            loadChildren(child, child->Key);
    };
    try {
        TfxDBTreeNode* top = nullptr;
        Variant root = RootValue;
        if (RootVisible && ds->Locate(KeyParentField, RootValue)) {
            top = LoadRow(nullptr, ds);
            if (top) {
                root = top->Key;
                loaded.insert(VarToStr(top->Key));
            }
        }
        loadChildren(top, root);
    } catch (...) {
        if (!wasOpen)
            ds->Close();
        setSortingEnabled(sorting);
        throw;
    }
    if (!wasOpen)
        ds->Close();
    setSortingEnabled(sorting);
}

void TfxCustomDBTreeView::Expand(TTreeNode* node)
{
    TfxCustomTreeView::Expand(node);
    if (lookupDataSet_ || !node || node->childCount() == 0)
        return;
    auto* first = static_cast<TfxDBTreeNode*>(node->child(0));
    if (!first->ChildrenLoaded)
        BuildBranchChildren(static_cast<TfxDBTreeNode*>(node));
}

TfxDBTreeNode* TfxCustomDBTreeView::FindNode(TTreeNode* start, const Variant& key, bool visibleOnly) const
{
    QTreeWidgetItem* n = start ? NextNode(start, visibleOnly) : topLevelItem(0);
    for (; n; n = NextNode(n, visibleOnly))
        if (SameKeyValue(static_cast<TfxDBTreeNode*>(n)->Key, key))
            return static_cast<TfxDBTreeNode*>(n);
    return nullptr;
}

TfxDBTreeNode* TfxCustomDBTreeView::GetNodeByKey(const Variant& key)
{
    return GetNodeByKeyDepth(key, 0);
}

TfxDBTreeNode* TfxCustomDBTreeView::GetNodeByKeyDepth(const Variant& key, int depth)
{
    if (key.IsEmptyOrNull())
        return nullptr;
    if (TfxDBTreeNode* node = FindNode(nullptr, key, false))
        return node;
    // A chain of parents longer than any tree can be is a cycle of parent keys.
    if (lookupDataSet_ || depth > 1000)
        return nullptr;
    IPtr<IDump> rec = GetRecByIden(DBSession()->GetDataBase(DatabaseName).get(), TableName, KeyParentField,
                                   IntegerKey(key), false, KeyField);
    ++queryCount_;
    Variant parentKey;
    if (rec)
        Dump_GetValue(rec.get(), KeyParentField, parentKey);
    if (parentKey.IsEmptyOrNull())
        return nullptr;
    TfxDBTreeNode* parent = GetNodeByKeyDepth(parentKey, depth + 1);
    if (!parent || parent->childCount() > 0)
        return nullptr;
    BuildBranchChildren(static_cast<TfxDBTreeNode*>(parent->Parent()));
    return FindNode(parent, key, false);
}

void TfxCustomDBTreeView::ExpandKey(const Variant& key)
{
    if (TfxDBTreeNode* node = GetNodeByKey(key))
        node->SetExpanded(true);
}

Variant TfxCustomDBTreeView::GetKeyValue() const
{
    auto* node = static_cast<TfxDBTreeNode*>(Selected());
    return node ? node->Key : Variant(Null);
}

void TfxCustomDBTreeView::SetKeyValue(const Variant& key)
{
    if (topLevelItemCount() == 0 || SameKeyValue(key, GetKeyValue()))
        return;
    if (TfxDBTreeNode* node = GetNodeByKey(key))
        SetSelected(node);
}

void TfxCustomDBTreeView::Rebuild()
{
    RebuildKey(GetKeyValue());
}

void TfxCustomDBTreeView::RebuildKey(const Variant& key)
{
    Items().BeginUpdate();
    try {
        if (!active_) {
            Items().Clear();
            Items().EndUpdate();
            return;
        }
        const Variant selected = Selected() ? GetKeyValue() : Variant();
        Variant topKey;
        if (auto* top = static_cast<TfxDBTreeNode*>(itemAt(0, 0)))
            topKey = top->Key;
        QList<Variant> expanded;
        expanded.reserve(10);
        for (QTreeWidgetItem* n = topLevelItem(0); n; n = NextNode(n, true))
            if (n->isExpanded())
                expanded << static_cast<TfxDBTreeNode*>(n)->Key;
        Items().Clear();
        if (lookupDataSet_)
            BuildFromLookupDataSet();
        else
            BuildRoot();
        for (const Variant& k : expanded)
            ExpandKey(k);
        Items().EndUpdate();
        if (!topKey.IsEmpty())
            if (TfxDBTreeNode* top = FindNode(nullptr, topKey, true))
                scrollToItem(top, QAbstractItemView::PositionAtTop);
        if (!key.IsEmpty()) {
            if (TfxDBTreeNode* node = GetNodeByKey(key))
                SetSelected(node);
            else if (!selected.IsEmpty())
                if (TfxDBTreeNode* node = GetNodeByKey(selected))
                    SetSelected(node);
        }
        if (!Selected() && topLevelItemCount() > 0)
            SetSelected(static_cast<TTreeNode*>(topLevelItem(0)));
    } catch (...) {
        Items().EndUpdate();
        throw;
    }
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDBTreeView>();
    return true;
}();
}  // namespace
