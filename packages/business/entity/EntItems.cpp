// Item lists: an object's dependent objects shown as a client data set, kept in step with the objects; cursors over
// entity data sets; and indexes, second sort orders over a list's rows.
#include "EntClasses.h"

#include "DataSetHelpers.h"
#include "EntCommon_p.h"
#include "SQLBuilder.h"
#include "SQLParams.h"
#include "XData.h"

using namespace ent_p;

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityCursor

bool TfxEntityCursor::Locate(const QString& fieldNames, const Variant& value, TLocateOptions options)
{
    return get_DS()->Locate(fieldNames, value, options);
}

bool TfxEntityCursor::Locate(const QString& fieldNames, const std::vector<Variant>& values, TLocateOptions options)
{
    return get_DS()->Locate(fieldNames, VarArrayOf(values), options);
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityItems

TfxEntityItems::TfxEntityItems(IDataBase* db) : TfxEntityCursorOf(nullptr, db)
{
    GetXItemIntf(xdata_);
    xdata_->set_Name(QStringLiteral("items"));
}

TfxEntityItems::TfxEntityItems(TfxEntityObject* owner, const QString& itemsName)
    : TfxEntityCursorOf(owner->WorkSet(), owner->DB()), owner_(owner)
{
    IPtr<IXItem> source = FindXItem(owner->get_XData().get(), QStringLiteral("items"), QStringLiteral("name"),
                                    Variant(itemsName), true);
    GetXItemIntf(xdata_, source.get());
    if (ws_)
        SetController(ws_->AsUnknown(), true, PartLink);
    owner->RegSubItem(QStringLiteral("items"), itemsName, this);
}

TfxEntityItems::~TfxEntityItems()
{
    for (TfxEntityIndex* index : indexes_)
        index->Detach();
}

QString TfxEntityItems::get_EntityName()
{
    return VarToStr(xdata_->get_Attr(QStringLiteral("entity")));
}

IfxEntityInfo* TfxEntityItems::get_EntityInfo()
{
    if (!info_)
        EntityLib()->GetInfo(get_EntityName(), info_);
    return info_.get();
}

QString TfxEntityItems::get_DisplaySQL()
{
    return VarToStr(XValue(xdata_.get(), QStringLiteral("sql"), Variant(QString())));
}

void TfxEntityItems::set_DisplaySQL(const QString& sql)
{
    IPtr<IXItem> item;
    if (!xdata_->FindItem(QStringLiteral("sql"), item))
        item = xdata_->Add(QStringLiteral("sql"));
    item->set_Value(Variant(sql));
}

QString TfxEntityItems::get_IndexFieldNames()
{
    return static_cast<TfxClientQuery*>(get_DS())->IndexFieldNames();
}

void TfxEntityItems::set_IndexFieldNames(const QString& names)
{
    static_cast<TfxClientQuery*>(get_DS())->SetIndexFieldNames(names);
}

TDataSet* TfxEntityItems::CreateDS()
{
    auto query = std::make_unique<TfxClientQuery>();
    query->SetDatabaseName(db_->get_Name());
    QString sql = get_DisplaySQL();
    if (sql.trimmed().isEmpty()) {
        IfxEntityInfo* info = get_EntityInfo();
        std::function<void(IXItem*)> fill = [&](IXItem* item) {
            for (int i = 0; i < item->get_Count(); ++i) {
                IPtr<IXItem> child = item->get_Items(i);
                if (child->get_Name() == u"condition" &&
                    child->get_Attr(QStringLiteral("tablealias")).IsEmptyOrNull())
                    child->set_Attr(QStringLiteral("tablealias"), Variant(info->get_TableName()));
                fill(child.get());
            }
        };
        fill(xdata_.get());
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(info->GenBaseSQL());
        builder->get_Filter()->Load(xdata_.get());
        builder->GenerateSQL(false, sql);
    }
    query->SetSQLText(sql);
    TParams& params = query->Params();
    if (owner_ && owner_->get_Active()) {
        owner_->PostDS();
        TDataSet* ownerDS = owner_->get_DS();
        for (int i = 0; i < params.Count(); ++i)
            if (TField* field = ownerDS->FindField(params[i].Name))
                params[i].SetValue(field->Value());
    }
    for (int i = 0; i < params.Count(); ++i)
        InitParams()->set_ByName(params[i].Name, params[i].Value());
    query->Open();
    query->FetchAll();
    return query.release();
}

TfxEntityObject* TfxEntityItems::EditItem(TUpdateKind uk)
{
    TDataSet* ds = get_DS();
    TfxEntityObject* obj = nullptr;
    if (uk != ukInsert) {
        const QString entity = get_EntityName();
        if (ds->IsEmpty())
            DIE(QStringLiteral("Error edit entity item \"%s\".\rEntity item list \"%s\" is empty."),
                {entity, VarToStr(xdata_->get_Attr(QStringLiteral("name")))});
        const Variant key = ds->FieldValues(get_EntityInfo()->get_KeyFields());
        if (HasNull(key))
            DIE(QStringLiteral("Entity \"%s\" item edit/delete error: key is null"), {entity});
        if (ws_)
            ws_->FindObj(entity, key, obj);
        if (obj && obj->ItemsBookmark().isEmpty() && !obj->OwnerItems())
            obj->SetItemsBookmark(ds->Bookmark());
    }
    if (!obj) {
        if (!ws_)
            DIE(QStringLiteral("Entity item list \"%s\" has no work set"), {get_EntityName()});
        obj = ws_->CreateObj(get_EntityName(), nullptr);
        obj->SetOwnerItems(this);
        try {
            obj->Edit(uk);
        } catch (...) {
            ws_->ReleaseObj(obj);
            throw;
        }
        return obj;
    }
    obj->SetOwnerItems(this);
    obj->Edit(uk);
    return obj;
}

void TfxEntityItems::GetItem(IPtr<IfxEntityObject>& obj)
{
    obj = EditItem(ukModify);
}

void TfxEntityItems::Add(IPtr<IfxEntityObject>& obj)
{
    obj = EditItem(ukInsert);
}

void TfxEntityItems::Delete()
{
    EditItem(ukDelete);
}

void TfxEntityItems::DeleteItems()
{
    TDataSet* ds = get_DS();
    ds->First();
    while (!ds->Eof() && !ds->IsEmpty())
        Delete();
}

void TfxEntityItems::RefreshRec()
{
    IPtr<IDump> row = GetDumpIntf();
    TDataSet* ds = get_DS();
    for (int i = 0; i < ds->FieldCount(); ++i)
        row->set_ByName(ds->Fields()[i]->FieldName, ds->Fields()[i]->Value());
    if (ws_)
        ws_->LookupData(DSPr(), row.get());
}

void TfxEntityItems::GetIndex(const QString& fieldNames, IPtr<IfxEntityIndex>& index)
{
    index = make_intf<TfxEntityIndex, IfxEntityIndex>(this, fieldNames);
}

void TfxEntityItems::SetCalcFieldsEvent(const TDataSetNotifyEvent& event)
{
    TDataSet* ds = get_DS();
    ds->OnCalcFields = event;
    if (ds->Active() && !ds->IsEmpty())
        ds->Resync();
}

void TfxEntityItems::NewRec(TfxEntityObject* obj)
{
    const QString sql = static_cast<TfxClientQuery*>(get_DS())->SQLText();
    IPtr<IDump> names;
    GetSQLParams(sql, names);
    for (int i = 0; names && i < names->get_Count(); ++i) {
        const QString name = names->get_Name(i);
        int at = sql.indexOf(u':' + name, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        int p = at - 1;
        while (p >= 0 && sql[p].isSpace())
            --p;
        if (p < 0 || sql[p] != u'=')
            continue;
        --p;
        while (p >= 0 && sql[p].isSpace())
            --p;
        const int end = p + 1;
        while (p >= 0 && !sql[p].isSpace() && sql[p] != u'(' && sql[p] != u'.')
            --p;
        const QString field = sql.mid(p + 1, end - p - 1);
        if (field.isEmpty() || !obj->get_DS()->FindField(field))
            continue;
        obj->AssignFieldValue(field, InitParams()->get_ByName(name));
    }
    for (int i = 0; i < xdata_->get_Count(); ++i) {
        IPtr<IXItem> c = xdata_->get_Items(i);
        if (c->get_Name() != u"condition" || !c->get_Attr(QStringLiteral("key")).IsEmptyOrNull())
            continue;
        const Variant value = c->get_Attr(QStringLiteral("value"));
        if (!value.IsEmptyOrNull())
            obj->AssignFieldValue(VarToStr(c->get_Attr(QStringLiteral("field"))), value);
    }
}

void TfxEntityItems::EditRec(TfxEntityObject* obj)
{
    TDataSet* ds = get_DS();
    TDataSet* target = obj->get_DS();
    for (const QString& name : static_cast<TfxEntityInfo*>(obj->get_EntityInfo().get())->AttrNames())
        if (TField* from = ds->FindField(name))
            if (TField* to = target->FindField(name))
                to->SetValue(from->Value());
    obj->SetItemsBookmark(ds->Bookmark());
}

void TfxEntityItems::OnPostRec(TfxEntityObject* obj)
{
    TDataSet* ds = get_DS();
    ds->DisableControls();
    try {
        const bool appended = obj->ItemsBookmark().isEmpty();
        if (appended)
            ds->Append();
        else {
            ds->GotoBookmark(obj->ItemsBookmark());
            ds->Edit();
        }
        IPtr<IDump> rec;
        obj->GetRec(rec, QString());
        const bool lookups = !get_DisplaySQL().trimmed().isEmpty();
        IPtr<IDump> before;
        if (lookups) {
            before = GetDumpIntf();
            for (int i = 0; i < ds->FieldCount(); ++i)
                before->set_ByName(ds->Fields()[i]->FieldName, ds->Fields()[i]->Value());
        }
        for (int i = 0; i < rec->get_Count(); ++i)
            if (TField* field = ds->FindField(rec->get_Name(i)))
                if (!SameValue(field->Value(), rec->get_Value(i)))
                    field->SetValue(rec->get_Value(i));
        if (lookups && ws_) {
            IPtr<IDump> changed = GetDumpIntf();
            for (int i = 0; i < rec->get_Count(); ++i)
                if (!SameValue(before->get_ByName(rec->get_Name(i)), rec->get_Value(i)))
                    changed->set_ByName(rec->get_Name(i), rec->get_Value(i));
            if (!changed->IsEmpty())
                ws_->LookupData(DSPr(), changed.get());
        }
        ds->Post();
        if (appended)
            obj->SetItemsBookmark(ds->Bookmark());
    } catch (...) {
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    RowsChanged();
}

void TfxEntityItems::OnRemoveRec(TfxEntityObject* obj)
{
    if (obj->ItemsBookmark().isEmpty())
        return;
    TDataSet* ds = get_DS();
    ds->GotoBookmark(obj->ItemsBookmark());
    ds->Delete();
    obj->SetItemsBookmark(TBookmark());
    RowsChanged();
}

void TfxEntityItems::AttachIndex(TfxEntityIndex* index)
{
    if (int(indexes_.size()) >= MaxIndexes)
        DIE(QStringLiteral("Entity item list \"%s\": no more than %d indexes"), {get_EntityName(), MaxIndexes});
    indexes_.push_back(index);
}

void TfxEntityItems::DetachIndex(TfxEntityIndex* index)
{
    std::erase(indexes_, index);
}

void TfxEntityItems::RowsChanged()
{
    for (TfxEntityIndex* index : indexes_)
        index->Refill();
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityIndex

TfxEntityIndex::TfxEntityIndex(TfxEntityItems* items, const QString& fieldNames)
    : TfxEntityCursorOf(items->WorkSet(), items->DB()), items_(items), itemsRef_(items), fieldNames_(fieldNames)
{
    items->AttachIndex(this);
    try {
        Refill();
    } catch (...) {
        items->DetachIndex(this);
        throw;
    }
}

TfxEntityIndex::~TfxEntityIndex()
{
    if (items_)
        items_->DetachIndex(this);
}

TDataSet* TfxEntityIndex::CreateDS()
{
    auto* ds = new TfxClientDataSet();
    return ds;
}

void TfxEntityIndex::Refill()
{
    if (!items_)
        return;
    TDataSet* source = items_->get_DS();
    auto* ds = static_cast<TfxClientDataSet*>(get_DS());
    ds->DisableControls();
    try {
        TBookmark position;
        if (ds->Active()) {
            if (!ds->IsEmpty())
                position = ds->Bookmark();
            ds->Close();
        }
        ds->FieldDefs().Assign(source->FieldDefs());
        ds->SetIndexFieldNames(QString());
        ds->CreateDataSet();
        TBookmark sourcePosition = source->IsEmpty() ? TBookmark() : source->Bookmark();
        const int n = source->FieldCount();
        std::vector<Variant> values(static_cast<size_t>(n));
        source->DisableControls();
        source->First();
        while (!source->Eof()) {
            for (int i = 0; i < n; ++i)
                values[size_t(i)] = source->Fields()[i]->Value();
            ds->AppendRecord(values);
            source->Next();
        }
        if (!sourcePosition.isEmpty())
            source->GotoBookmark(sourcePosition);
        source->EnableControls();
        ds->SetIndexFieldNames(fieldNames_);
        ds->First();
        if (!position.isEmpty() && ds->BookmarkValid(position))
            ds->GotoBookmark(position);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}
