// The work set: the objects by entity and key, the in-memory transaction, selection and lookups; and the save tree
// that writes a group of objects in one database transaction in the order their relations ask for.
#include "EntClasses.h"

#include "AppIntf.h"
#include "DataSetHelpers.h"
#include "EntCommon_p.h"
#include "FieldAnnotations.h"
#include "GenCache.h"
#include "Forms.h"
#include "SQLParams.h"
#include "SQLPrData.h"
#include "XData.h"

#include <algorithm>

using namespace ent_p;

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityWorkSet

TfxEntityWorkSet::TfxEntityWorkSet(IDataBase* db) : db_(db)
{
    if (!db)
        DIE(QStringLiteral("EntityWorkSet.Create: DB = nil"));
}

TfxEntityWorkSet::~TfxEntityWorkSet()
{
    // The objects and lists are parts: they go with the work set (TfxObject), the indexes and the list here.
    transList_.reset();
    FreeLinks();
    indexes_.clear();
}

TfxKeyIndex* TfxEntityWorkSet::KeyIndex(const QString& entityName, bool create)
{
    const QString name = entityName.toUpper();
    auto it = indexes_.find(name);
    if (it != indexes_.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto& slot = indexes_[name];
    slot = std::make_unique<TfxKeyIndex>(dupError, true, true);
    return slot.get();
}

TfxEntityObject* TfxEntityWorkSet::CreateObj(const QString& entityName, IDump* params)
{
    IPtr<IfxEntityLib> lib = EntityLib();
    IPtr<IfxEntityInfo> info;
    lib->GetInfo(entityName, info);
    void* out = nullptr;
    db_->GetIntfEx(info->GetObjGUID(), 0, &out, true);
    IPtr<IUnknown> created = IPtr<IUnknown>::attach(static_cast<IUnknown*>(out));
    IPtr<IObjectReference> ref = created.query<IObjectReference>();
    auto* obj = ref ? dynamic_cast<TfxEntityObject*>(ref->GetInstance()) : nullptr;
    if (!obj)
        BUG(QStringLiteral("EntityWorkSet.CreateObj: \"%s\" is not an entity object"), {entityName});
    obj->Init(this, info.get());
    if (params)
        for (int i = 0; i < params->get_Count(); ++i)
            obj->InitParams()->set_ByName(params->get_Name(i), params->get_Value(i));
    return obj;
}

// An object that failed to load leaves the work set at once.
namespace {
template <class F>
TfxEntityObject* loadOrDrop(TfxEntityWorkSet* ws, TfxEntityObject* obj, F load)
{
    try {
        load(obj);
    } catch (...) {
        ws->ReleaseObj(obj);
        throw;
    }
    return obj;
}
}  // namespace

TfxEntityObject* TfxEntityWorkSet::NewObj(const QString& entityName, IDump* params)
{
    return loadOrDrop(this, CreateObj(entityName, params), [](TfxEntityObject* o) { o->New(); });
}

TfxEntityObject* TfxEntityWorkSet::OpenObj(const QString& entityName, const Variant& key)
{
    return loadOrDrop(this, CreateObj(entityName, nullptr), [&key](TfxEntityObject* o) { o->Open(key); });
}

TfxEntityObject* TfxEntityWorkSet::OpenOrFind(const QString& entityName, const Variant& key)
{
    TfxEntityObject* obj = nullptr;
    if (FindObj(entityName, key, obj))
        return obj;
    return OpenObj(entityName, key);
}

void TfxEntityWorkSet::New(const QString& entityName, IPtr<IfxEntityObject>& obj)
{
    obj = NewObj(entityName, nullptr);
}

void TfxEntityWorkSet::Open(const QString& entityName, const Variant& key, IPtr<IfxEntityObject>& obj)
{
    obj = OpenOrFind(entityName, key);
}

void TfxEntityWorkSet::Wrap(const QString& entityName, TDataSet* dataSet, TUpdateKind uk, IPtr<IfxEntityObject>& obj)
{
    TfxEntityObject* o = CreateObj(entityName, nullptr);
    o->Wrap(dataSet, uk);
    obj = o;
}

QString TfxEntityWorkSet::GetDisplayText(const QString& entityName, const Variant& key)
{
    return OpenOrFind(entityName, key)->GetDisplayText();
}

bool TfxEntityWorkSet::FindObj(const QString& entityName, const Variant& key, TfxEntityObject*& obj)
{
    obj = nullptr;
    TfxKeyIndex* index = KeyIndex(entityName, false);
    int at = 0;
    if (!index || HasNull(key) || !index->FindKey(key, at))
        return false;
    obj = static_cast<TfxEntityObject*>(index->get_KeyData(at));
    if (!obj || !SameValue(obj->CurrentKey(), key, true))
        DIE(QStringLiteral("EntityWorkSet.FindObj: error entity key in workset"));
    return true;
}

void TfxEntityWorkSet::PutObj(TfxEntityObject* obj, const Variant& key)
{
    if (HasNull(key))
        return;
    TfxEntityInfo* info = obj->Info();
    const QString name = info->get_Name();
    TfxEntityObject* other = nullptr;
    if (FindObj(name, key, other)) {
        if (other == obj)
            return;
        if (!other->IsDeleted())
            DIE(QStringLiteral("Entity: %s\r%s = %s\r\rDuplicate entity key in workset"),
                {name, info->get_KeyFields(), KeyText(key)});
        // The new object takes the deleted one's place: a stored row is then updated, not deleted and inserted.
        IPtr<IDump> oldRec = other->oldRec_;
        const bool stored = !other->HasState(TfxEntityObject::esNew);
        ReleaseObj(other);
        if (stored) {
            obj->oldRec_ = oldRec;
            obj->uk_ = ukModify;
        }
    }
    KeyIndex(name, true)->AddKey(key, obj);
}

void TfxEntityWorkSet::RemoveKey(TfxEntityObject* obj)
{
    TfxKeyIndex* index = KeyIndex(obj->Info()->get_Name(), false);
    if (!index)
        return;
    int at = 0;
    const Variant key = obj->CurrentKey();
    if (!HasNull(key) && index->FindKey(key, at) && index->get_KeyData(at) == obj) {
        index->DeleteKey(at);
        return;
    }
    for (int i = 0; i < index->get_Count(); ++i)
        if (index->get_KeyData(i) == obj) {
            index->DeleteKey(i);
            return;
        }
}

void TfxEntityWorkSet::RemoveObj(TfxEntityObject* obj)
{
    RemoveKey(obj);
    if (transList_)
        std::erase(*transList_, obj);
}

void TfxEntityWorkSet::ReleaseObj(TfxEntityObject* obj)
{
    RemoveObj(obj);
    for (const TLinkRec& link : Links())
        if (auto* other = dynamic_cast<TfxEntityObject*>(link.Part))
            other->ForgetSubItem(obj);
    obj->ws_ = nullptr;
    obj->SetController(nullptr, false, 0);  // may free it: its last reference is gone
}

void TfxEntityWorkSet::RegInTransaction(TfxEntityObject* obj)
{
    if (transList_ && std::find(transList_->begin(), transList_->end(), obj) == transList_->end())
        transList_->push_back(obj);
}

void TfxEntityWorkSet::GetContainerItems(const QString& entityName, TfxEntityItems* items,
                                         std::vector<TfxEntityObject*>& list)
{
    list.clear();
    TfxKeyIndex* index = KeyIndex(entityName, false);
    if (!index)
        return;
    for (int i = 0; i < index->get_Count(); ++i) {
        auto* obj = static_cast<TfxEntityObject*>(index->get_KeyData(i));
        if (obj && obj->OwnerItems() == items)
            list.push_back(obj);
    }
}

bool TfxEntityWorkSet::Locate(const QString& entityName, const QString& fieldNames, const Variant& values,
                              const GUID& iid, void** intf)
{
    *intf = nullptr;
    IPtr<IfxEntityInfo> info;
    EntityLib()->GetInfo(entityName, info);
    TfxEntityObject* found = nullptr;
    if (SameName(QString(fieldNames).remove(u' '), info->get_KeyFields())) {
        FindObj(entityName, values, found);
    } else if (TfxKeyIndex* index = KeyIndex(entityName, false)) {
        for (int i = 0; i < index->get_Count() && !found; ++i) {
            auto* obj = static_cast<TfxEntityObject*>(index->get_KeyData(i));
            if (obj && SameValue(obj->GetFieldValues(fieldNames), values))
                found = obj;
        }
    }
    if (!found)
        return false;
    if (static_cast<IfxEntityObject*>(found)->QueryInterface(iid, intf) != S_OK)
        DIE(QStringLiteral("Entity object \"%s\" not supported interface \"%s\""), {entityName, iid.toString()});
    return true;
}

qint64 TfxEntityWorkSet::NextKey(IDBGenCache* cache, const QString& tableName)
{
    int& block = keyBlocks_[tableName.toUpper()];
    block = block ? std::min(block * 2, 64) : 1;
    if (block > 1) {
        // The generator is advanced under the pools' lock, as the caches do.
        TDBGenSession& session = TDBGenSession::Instance();
        std::lock_guard guard(session.Lock());
        TDBGenCache& pool = session.Pool(db_->get_Name());
        if (pool.Count(tableName) == 0) {
            const qint64 last = db_->GenID(tableName, block);
            for (qint64 v = last - block + 1; v <= last; ++v)
                pool.Add(tableName, v);
        }
    }
    return cache->GetNextID(tableName);
}

// ---- selection

bool TfxEntityWorkSet::DoSelect(IXItem* select, IDump* params)
{
    IPtr<IDump> bag = GetDumpIntf();
    if (params)
        for (int i = 0; i < params->get_Count(); ++i)
            bag->set_ByName(params->get_Name(i), params->get_Value(i));
    IPtr<IXItem> paramsItem;
    if (select->FindItem(QStringLiteral("params"), paramsItem))
        XParamsPr::AssignParamValues(paramsItem.get(), bag.get());
    const QString view = VarToStr(XAttr(select, QStringLiteral("view")));
    IPtr<IDump> result;
    if (!GetViewDump(view, bag.get(), result, true))
        return false;
    if (params && result)
        for (int i = 0; i < result->get_Count(); ++i)
            params->set_ByName(result->get_Name(i), result->get_Value(i));
    return true;
}

bool TfxEntityWorkSet::Select(const QString& entityName, IDump* params)
{
    IPtr<IfxEntityInfo> info;
    EntityLib()->GetInfo(entityName, info);
    IPtr<IXItem> select;
    info->GetSelectItem(select, true);
    return DoSelect(select.get(), params);
}

bool TfxEntityWorkSet::SelectItem(const QString& entityName, const QString& itemName, IDump* params)
{
    IPtr<IfxEntityInfo> info;
    EntityLib()->GetInfo(entityName, info);
    IPtr<IXItem> item;
    info->GetItemInfo(itemName, item, true);
    IPtr<IXItem> select;
    if (item->FindItem(QStringLiteral("select"), select))
        return DoSelect(select.get(), params);
    return Select(VarToStr(item->get_Attr(QStringLiteral("entity"))), params);
}

// ---- transactions in memory

void TfxEntityWorkSet::StartTransaction()
{
    if (transList_)
        DIE(QStringLiteral("Workset already in transaction"));
    transList_ = std::make_unique<std::vector<TfxEntityObject*>>();
}

void TfxEntityWorkSet::Commit()
{
    if (!transList_)
        DIE(QStringLiteral("Workset is not in transaction"));
    IPtr<IfxEntityWorkSet> hold(this);
    {
        TfxEntityUpdateSet set(this);
        const std::vector<TfxEntityObject*> objs = *transList_;
        for (TfxEntityObject* obj : objs)
            set.AddObj(obj);
        set.Save(db_);
    }
    transList_.reset();
}

void TfxEntityWorkSet::Rollback()
{
    if (!transList_)
        DIE(QStringLiteral("Workset is not in transaction"));
    IPtr<IfxEntityWorkSet> hold(this);
    // A reset may release an object: the list is walked by position and checked as it shrinks.
    for (size_t i = transList_->size(); i-- > 0;) {
        if (i >= transList_->size())
            continue;
        TfxEntityObject* obj = (*transList_)[i];
        try {
            obj->Reset();
        } catch (const Exception& e) {
            HandleException(e);
        }
    }
    transList_.reset();
}

// ---- lookups

void TfxEntityWorkSet::LookupData(IfxDSPr* dsPr, IDump* changedValues)
{
    IPtr<IfxSQLPrData> model = dsPr->get_SQLPrData();
    for (int t = 0; t < dsPr->get_TableCount(); ++t) {
        IPtr<IXItem> table = dsPr->GetTableItem(t);
        QString sql;
        IPtr<IDump> keys;
        if (!dsPr->GetLookupSQL(table.get(), sql, keys))
            continue;
        bool touched = false;
        bool allEqual = true;
        for (int i = 0; i < keys->get_Count(); ++i) {
            const int at = changedValues->IndexOf(keys->get_Name(i));
            if (at >= 0)
                touched = true;
            if (at < 0 || !SameValue(keys->get_Value(i), changedValues->get_Value(at)) ||
                changedValues->get_Value(at).IsEmpty())
                allEqual = false;
        }
        if (!touched)
            continue;
        TSQLTableInfo tableInfo;
        model->GetTableItemInfo(table.get(), tableInfo);
        const Variant key = keys->get_Count() == 1 ? keys->get_Value(0) : VarArrayOf(keys->get_Values());
        bool found = false;
        for (const auto& [name, index] : indexes_) {
            if (!index->get_Count())
                continue;
            IPtr<IfxEntityInfo> info;
            EntityLib()->GetInfo(name, info);
            if (!SameName(info->get_TableName(), tableInfo.Name))
                continue;
            TfxEntityObject* obj = nullptr;
            if (FindObj(name, key, obj)) {
                IPtr<IDump> rec;
                obj->GetRec(rec, QString());
                dsPr->SetTableRec(tableInfo.Alias.isEmpty() ? tableInfo.Name : tableInfo.Alias, rec.get());
                found = true;
                break;
            }
        }
        if (!found && !allEqual)
            dsPr->RunLookup(table.get(), sql, false, keys.get());
    }
}

void TfxEntityWorkSet::LookupKey(IfxDSPr* dsPr, const QString& fieldName)
{
    IPtr<IDump> changed = GetDumpIntf();
    changed->set_ByName(fieldName, Variant());
    LookupData(dsPr, changed.get());
}

// -------------------------------------------------------------------------------------------------------------------
// The save tree

TfxEntityUpdateNode::TfxEntityUpdateNode(TfxEntityUpdateSet* set, TfxEntityObject* obj) : set_(set), obj_(obj)
{
    set_->nodes_.push_back(this);
    set_->byObj_[obj] = this;
}

TfxEntityUpdateNode::~TfxEntityUpdateNode()
{
    std::erase(set_->nodes_, this);
    set_->byObj_.erase(obj_);
}

void TfxEntityUpdateNode::Relate(TfxEntityUpdateNode* other, const QString& fieldName)
{
    int order = 2;
    other->obj_->DoResolveUpdateOrder(obj_, fieldName, order);
    auto join = [](std::vector<TfxEntityUpdateNode*>& list, TfxEntityUpdateNode* node) {
        if (std::find(list.begin(), list.end(), node) == list.end())
            list.push_back(node);
    };
    if (order == 1) {
        join(before_, other);
        join(other->after_, this);
    } else if (order == 2) {
        join(after_, other);
        join(other->before_, this);
    } else {
        DIE(QStringLiteral("GetUpdateOrder: Invalid update order"));
    }
}

void TfxEntityUpdateNode::Build()
{
    IPtr<IXItem> description = obj_->get_XData();
    if (!description)
        return;
    for (int i = 0; i < description->get_Count(); ++i) {
        IPtr<IXItem> child = description->get_Items(i);
        const QString kind = child->get_Name();
        const QString name = VarToStr(child->get_Attr(QStringLiteral("name")));
        if (kind == u"item") {
            TfxEntityObject* rel = obj_->GetRelObj(name, 0);
            if (!rel)
                continue;
            TfxEntityUpdateNode* node = set_->AddObj(rel);
            if (VarToStr(child->get_Attr(QStringLiteral("rel_type"))).trimmed().toInt() != 0) {
                IPtr<IXItem> condition = FindXItem(child.get(), QStringLiteral("condition"), true);
                Relate(node, VarToStr(condition->get_Attr(QStringLiteral("field"))));
            } else {
                node->Relate(this, VarToStr(child->get_Attr(QStringLiteral("key"))));
            }
        } else if (kind == u"items") {
            TfxEntityItems* items = obj_->GetEntityItems(name, false);
            if (!items || items->get_EntityName().isEmpty() || !set_->WorkSet())
                continue;
            IPtr<IXItem> condition = FindXItem(child.get(), QStringLiteral("condition"), true);
            const QString field = VarToStr(condition->get_Attr(QStringLiteral("field")));
            std::vector<TfxEntityObject*> objs;
            set_->WorkSet()->GetContainerItems(items->get_EntityName(), items, objs);
            for (TfxEntityObject* o : objs)
                Relate(set_->AddObj(o), field);
        }
    }
}

TfxEntityUpdateSet::TfxEntityUpdateSet(TfxEntityWorkSet* workSet) : ws_(workSet) {}

TfxEntityUpdateSet::~TfxEntityUpdateSet()
{
    while (!nodes_.empty())
        delete nodes_.back();
}

TfxEntityUpdateNode* TfxEntityUpdateSet::FindNode(TfxEntityObject* obj) const
{
    auto it = byObj_.find(obj);
    return it == byObj_.end() ? nullptr : it->second;
}

TfxEntityUpdateNode* TfxEntityUpdateSet::AddObj(TfxEntityObject* obj)
{
    if (TfxEntityUpdateNode* node = FindNode(obj))
        return node;
    auto* node = new TfxEntityUpdateNode(this, obj);
    node->Build();
    return node;
}

void TfxEntityUpdateSet::DoArrangeList()
{
    for (TfxEntityUpdateNode* node : nodes_)
        node->Visited = false;
    std::vector<TfxEntityUpdateNode*> arranged;
    arranged.reserve(nodes_.size());
    std::vector<bool> placed;
    // Depth-first without recursion: deep chains of relations must not exhaust the stack.
    struct Frame {
        TfxEntityUpdateNode* node;
        size_t next;
    };
    std::vector<Frame> stack;
    std::map<TfxEntityUpdateNode*, bool> inList;
    for (TfxEntityUpdateNode* start : nodes_) {
        if (start->Visited)
            continue;
        start->Visited = true;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            auto& first = top.node->Obj()->IsDeleted() ? top.node->After() : top.node->Before();
            if (top.next < first.size()) {
                TfxEntityUpdateNode* dep = first[top.next++];
                if (!dep->Visited) {
                    dep->Visited = true;
                    stack.push_back({dep, 0});
                }
                continue;
            }
            if (!inList[top.node]) {
                inList[top.node] = true;
                arranged.push_back(top.node);
            }
            stack.pop_back();
        }
    }
    nodes_ = std::move(arranged);
}

void TfxEntityUpdateSet::Save(IDataBase* db)
{
    DoArrangeList();
    // Each step posts pending edits first; a wrapped object, or one waiting for its caller's commit, is skipped.
    auto active = [](TfxEntityObject* obj) {
        obj->PostDS();
        return !obj->Wrapped() && !obj->HasState(TfxEntityObject::esCommitWait);
    };
    const std::vector<TfxEntityUpdateNode*> nodes = nodes_;
    for (TfxEntityUpdateNode* node : nodes)
        if (active(node->Obj()))
            node->Obj()->Validate();
    const bool callerTransaction = db->InTransaction();
    try {
        if (!callerTransaction)
            db->StartTransaction(1);
        for (TfxEntityUpdateNode* node : nodes)
            if (active(node->Obj()))
                node->Obj()->DoApplyUpdates();
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if (active((*it)->Obj()))
                (*it)->Obj()->DoTotalize();
        if (!callerTransaction) {
            db->Commit(1);
        }
    } catch (...) {
        if (!callerTransaction && db->InTransaction())
            db->Rollback(1);
        throw;
    }
    // Objects that a merge releases stay alive for the loop: each is held while it is merged.
    std::vector<IPtr<IfxEntityObject>> held;
    held.reserve(nodes.size());
    for (TfxEntityUpdateNode* node : nodes)
        held.emplace_back(node->Obj());
    for (TfxEntityUpdateNode* node : nodes) {
        TfxEntityObject* obj = node->Obj();
        if (!active(obj))
            continue;
        if (callerTransaction)
            obj->SubscribeOnCommit();
        else
            obj->DoMergeUpdates();
    }
}
