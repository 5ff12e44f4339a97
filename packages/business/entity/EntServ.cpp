#include "EntServ.h"

#include "DBClasses.h"
#include "DataObjs.h"
#include "SysDump.h"

void TfxEntityPr::GetWorkSetFromParams(IDump* params, IPtr<IfxEntityWorkSet>& workSet)
{
    if (Dump_GetIntf(params, QStringLiteral("_ws_"), workSet, false) && workSet)
        return;
    IPtr<IDataBase> db;
    if (IPtr<IfxDataParams> dataParams = IPtr<IDump>(params).query<IfxDataParams>())
        dataParams->get_DB(db);
    if (!db)
        db = DBSession()->GetDefaultDataBase();
    EntityLib()->GetWorkSet(db.get(), workSet);
    params->set_ByName(QStringLiteral("_ws_"), Variant(workSet));
}

// -------------------------------------------------------------------------------------------------------------------
// Table-based entities

#include "AccessMasks.h"
#include "ClientQuery.h"
#include "DataSetHelpers.h"
#include "EntCommon_p.h"
#include "FieldAnnotations.h"
#include "GenCache.h"
#include "LcLib.h"
#include "SQLParams.h"
#include "XData.h"

namespace {

bool editing(TDataSet* ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// Copies the fields of the list (every field of the source when it is empty) that both have and whose values
// differ; the destination is in edit state.
void copyChanged(TDataSet* source, TDataSet* dest, const QString& fields)
{
    QStringList names;
    if (fields.trimmed().isEmpty()) {
        for (int i = 0; i < source->FieldCount(); ++i)
            names << source->Fields()[i]->FieldName;
    } else {
        for (const QString& n : fields.split(u';', Qt::SkipEmptyParts))
            names << n.trimmed();
    }
    for (const QString& name : names) {
        TField* from = source->FindField(name);
        TField* to = dest->FindField(name);
        if (from && to && !VarSameValue(from->Value(), to->Value()))
            to->SetValue(from->Value());
    }
}

// The query's columns as its statement gives them, without rows. The statement runs once for its description; the
// select of one row by ID (new rows ask for ID -1) finds none.
void openEmpty(TClientQuery* query)
{
    query->Open();
    if (!query->IsEmpty())
        query->EmptyDataSet();
    query->MergeChangeLog();
}

QStringList splitList(const QString& text)
{
    QStringList list;
    for (const QString& n : text.split(u';', Qt::SkipEmptyParts))
        list << n.trimmed();
    return list;
}

}  // namespace

TfxEntity::TfxEntity(IDataBase* db, TDataSet* extDS, const QString& entityName)
    : db_(db), extDS_(extDS)
{
    init(entityName);
}

TfxEntity::TfxEntity(IDataBase* db, const QString& entityName) : db_(db)
{
    init(entityName);
}

TfxEntity::TfxEntity(IDataBase* db, TDataSet* extDS) : db_(db), extDS_(extDS)
{
    init(QString());
}

void TfxEntity::init(const QString& entityName)
{
    genCache_ = make_intf<TDBGenIntf, IDBGenCache>(db_.get());
    GetXItemIntf(description_);
    description_->set_Name(QStringLiteral("entity"));
    IPtr<IfxEntityLib> lib;
    if (!entityName.isEmpty() && FGetEntityLibIntf)
        lib = EntityLib();
    IPtr<IXItem> found;
    if (lib && lib->get_Index()->Find(Variant(entityName), found))
        XAssign(description_.get(), found.get());
}

TfxEntity::~TfxEntity()
{
    Close();
}

QString TfxEntity::setting(const QString& child) const
{
    return VarToStr(XValue(description_.get(), child, Variant(QString())));
}

void TfxEntity::setSetting(const QString& child, const QString& value)
{
    IPtr<IXItem> item;
    if (!description_->FindItem(child, item))
        item = description_->Add(child);
    item->set_Value(Variant(value));
}

QString TfxEntity::rdbAttr(const QString& elem, const QString& attr) const
{
    IPtr<IXItem> item;
    return description_->FindItem(elem, item) ? VarToStr(item->get_Attr(attr)) : QString();
}

void TfxEntity::setRdbAttr(const QString& elem, const QString& attr, const QString& value)
{
    IPtr<IXItem> item;
    if (!description_->FindItem(elem, item))
        item = description_->Add(elem);
    item->set_Attr(attr, Variant(value));
}

QString TfxEntity::get_Caption() { return setting(QStringLiteral("caption")); }
void TfxEntity::set_Caption(const QString& value) { setSetting(QStringLiteral("caption"), value); }
QString TfxEntity::get_SQL() { return setting(QStringLiteral("sql")); }
void TfxEntity::set_SQL(const QString& value) { setSetting(QStringLiteral("sql"), value); }
QString TfxEntity::get_UpdateFields() { return setting(QStringLiteral("update_fields")); }
void TfxEntity::set_UpdateFields(const QString& value) { setSetting(QStringLiteral("update_fields"), value); }
QString TfxEntity::get_TableName() { return rdbAttr(QStringLiteral("rdb"), QStringLiteral("tablename")); }
void TfxEntity::set_TableName(const QString& value) { setRdbAttr(QStringLiteral("rdb"), QStringLiteral("tablename"), value); }
QString TfxEntity::get_KeyFields() { return rdbAttr(QStringLiteral("rdb"), QStringLiteral("key")); }
void TfxEntity::set_KeyFields(const QString& value) { setRdbAttr(QStringLiteral("rdb"), QStringLiteral("key"), value); }
QString TfxEntity::get_ObjCode() { return rdbAttr(QStringLiteral("access"), QStringLiteral("obj_code")); }
void TfxEntity::set_ObjCode(const QString& value) { setRdbAttr(QStringLiteral("access"), QStringLiteral("obj_code"), value); }

int TfxEntity::get_ID()
{
    return FieldByName(get_DS(), QStringLiteral("ID"))->AsInteger();
}

void TfxEntity::InitDataSource(TDataSource* dataSource)
{
    dataSource->SetDataSet(get_DS());
}

TDataSet* TfxEntity::get_DS()
{
    if (!ds_) {
        ds_ = CreateDS();
        if (!ds_)
            BUG(QStringLiteral("FDS is nil"));
    }
    return ds_;
}

void TfxEntity::BeforeOpen(TDataSet* dataSet)
{
    static_cast<TClientQuery*>(dataSet)->ParamByName(QStringLiteral("ID")).SetValue(Variant(id_));
}

TClientQuery* TfxEntity::CreateDS()
{
    auto query = std::make_unique<TClientQuery>();
    query->SetDatabaseName(db_->get_Name());
    query->SetSQLText(get_SQL());
    query->OnNewRecord = [this](TDataSet* ds) { OnNewRecord(ds); };
    query->OnCalcFields = [this](TDataSet* ds) { OnCalcFields(ds); };
    query->BeforeOpen = [this](TDataSet* ds) { BeforeOpen(ds); };
    query->BeforePost = [this](TDataSet* ds) { BeforePost(ds); };
    const bool newWithKey = uk_ == ukInsert && KeySource == 1;
    if (extDS_) {
        openEmpty(query.get());
        query->Insert();
        if (uk_ == ukModify) {
            for (int i = 0; i < extDS_->FieldCount(); ++i)
                if (TField* field = query->FindField(extDS_->Fields()[i]->FieldName))
                    field->SetValue(extDS_->Fields()[i]->Value());
        } else if (newWithKey) {
            query->FieldByName(QStringLiteral("ID"))->SetValue(Variant(genCache_->GetNextID(get_TableName())));
        }
        query->Post();
    } else {
        query->UpdateFields = splitList(get_UpdateFields());
        const QString keys = get_KeyFields();
        if (!keys.isEmpty())
            query->KeyFields = keys;
        query->TableName = get_TableName();
        if (uk_ == ukInsert) {
            openEmpty(query.get());
            query->Insert();
            if (newWithKey)
                query->FieldByName(QStringLiteral("ID"))->SetValue(Variant(genCache_->GetNextID(get_TableName())));
            query->Post();
        } else {
            query->Open();
            if (query->IsEmpty())
                DIE(_("Объект") + QStringLiteral(": ") + get_Caption() + QStringLiteral("\r\r") +
                    Format(QStringLiteral("Нет данных по условию ID = %d"), {id_}));
            oldRec_ = GetDumpIntf();
            for (int i = 0; i < query->FieldCount(); ++i)
                oldRec_->set_ByName(query->Fields()[i]->FieldName, query->Fields()[i]->Value());
        }
    }
    query->Edit();
    return query.release();
}

void TfxEntity::Close()
{
    id_ = -1;
    delete ds_;
    ds_ = nullptr;
    if (genCache_)
        genCache_->PutBackAll();
    oldRec_ = nullptr;
}

void TfxEntity::Open(int id)
{
    Close();
    id_ = id;
    uk_ = id == -1 ? ukInsert : ukModify;
}

void TfxEntity::Open(TUpdateKind uk)
{
    if (!extDS_)
        BUG(QStringLiteral("FExtDS is nil"));
    if (uk == ukDelete)
        BUG(QStringLiteral("FUK = ukDelete"));
    Close();
    uk_ = uk;
}

Variant TfxEntity::get_FieldValue(const QString& name) { return FieldByName(get_DS(), name)->Value(); }
int TfxEntity::GetFieldInt(const QString& name) { return FieldByName(get_DS(), name)->AsInteger(); }
double TfxEntity::GetFieldFloat(const QString& name) { return FieldByName(get_DS(), name)->AsFloat(); }
QString TfxEntity::GetFieldStr(const QString& name) { return FieldByName(get_DS(), name)->AsString(); }
TDateTime TfxEntity::GetFieldDate(const QString& name) { return FieldByName(get_DS(), name)->AsDateTime(); }
bool TfxEntity::GetFieldBool(const QString& name) { return FieldByName(get_DS(), name)->AsBoolean(); }

namespace {
// Writes within an edit bracket: the data set is posted again when the bracket put it into edit state.
template <class F>
void inEdit(TDataSet* ds, F write)
{
    const bool wasEditing = editing(ds);
    if (!wasEditing)
        ds->Edit();
    write();
    if (!wasEditing)
        ds->Post();
}

void setKeyField(TDataSet* ds, const QString& name, const Variant& value)
{
    TField* field = FieldByName(ds, name);
    if (VarSameValue(field->Value(), value))
        return;
    inEdit(ds, [&] {
        field->SetValue(value);
        GetDSPrIntf(ds)->FieldChanged(name, false);
    });
}
}  // namespace

void TfxEntity::set_FieldValue(const QString& name, const Variant& value)
{
    TDataSet* ds = get_DS();
    inEdit(ds, [&] { FieldByName(ds, name)->SetValue(value); });
}

void TfxEntity::SetKeyFieldValue(const QString& name, const Variant& value)
{
    setKeyField(get_DS(), name, value);
}

void TfxEntity::ApplyUpdates()
{
    if (extDS_)
        copyChanged(ds_, extDS_, get_UpdateFields());
    else
        ds_->ApplyUpdates(0);
}

void TfxEntity::Save()
{
    if (!ds_)
        return;
    CheckBeforeSave();
    if (uk_ == ukInsert && KeySource == 2)
        set_FieldValue(QStringLiteral("ID"), Variant(GenMax_ID(db_.get(), get_TableName(), QStringLiteral("ID"), 1)));
    const bool wasEditing = editing(ds_);
    if (extDS_) {
        if (wasEditing)
            ds_->Post();
        const bool extEditing = editing(extDS_);
        try {
            if (uk_ == ukInsert)
                extDS_->Append();
            else if (!extEditing)
                extDS_->Edit();
            ApplyUpdates();
            if (uk_ == ukInsert || !extEditing)
                extDS_->Post();
            if (uk_ == ukInsert)
                genCache_->Confirm();
        } catch (...) {
            if (uk_ == ukInsert && editing(extDS_))
                extDS_->Cancel();
            else if (!extEditing && editing(extDS_))
                extDS_->Cancel();
            if (wasEditing)
                ds_->Edit();
            throw;
        }
        if (wasEditing)
            ds_->Edit();
    } else {
        const QString objCode = get_ObjCode();
        if (!objCode.isEmpty())
            AccessTest(db_.get(), objCode, uk_ == ukInsert ? 0 : id_, uk_);
        if (wasEditing)
            ds_->Post();
        try {
            RunUnderMainTransaction(db_.get(), [this] {
                ApplyUpdates();
                if (uk_ == ukInsert)
                    genCache_->Confirm();
            });
            ds_->MergeChangeLog();
        } catch (...) {
            if (wasEditing)
                ds_->Edit();
            throw;
        }
        if (wasEditing)
            ds_->Edit();
    }
    uk_ = ukModify;
}

void TfxEntity::ApplyDelete()
{
    DeleteByIden(db_.get(), get_TableName(), get_ID());
}

void TfxEntity::Delete()
{
    TDataSet* ds = get_DS();
    if (editing(ds))
        ds->Post();
    CheckBeforeDelete();
    if (extDS_) {
        if (uk_ != ukInsert)
            extDS_->Delete();
        Close();
        return;
    }
    const QString objCode = get_ObjCode();
    if (!objCode.isEmpty())
        AccessTest(db_.get(), objCode, get_ID(), ukDelete);
    RunUnderMainTransaction(db_.get(), [this] { ApplyDelete(); });
    Close();
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityList

TfxEntityList::TfxEntityList(IDataBase* db, TDataSet* dataSet, TDataSet* extDS)
    : db_(db), ds_(dataSet), extDS_(extDS)
{
}

TfxEntityList::~TfxEntityList()
{
    if (ownsDS_)
        delete ds_;
}

TDataSet* TfxEntityList::DS()
{
    if (!ds_) {
        ds_ = CreateDS();
        if (!ds_)
            BUG(QString());
        ownsDS_ = true;
    }
    return ds_;
}

TDataSet* TfxEntityList::CreateDS()
{
    auto query = std::make_unique<TClientQuery>();
    query->SetDatabaseName(db_->get_Name());
    query->SetSQLText(SQLText);
    query->SetIndexFieldNames(IndexFieldNames);
    query->OnNewRecord = [this](TDataSet* ds) { OnNewRecord(ds); };
    query->BeforeOpen = [this](TDataSet* ds) { BeforeOpen(ds); };
    query->AfterOpen = [this](TDataSet* ds) { AfterOpen(ds); };
    query->AfterScroll = [this](TDataSet* ds) { AfterScroll(ds); };
    query->OnCalcFields = [this](TDataSet* ds) { OnCalcFields(ds); };
    query->BeforeEdit = [this](TDataSet* ds) { BeforeEdit(ds); };
    query->BeforeInsert = [this](TDataSet* ds) { BeforeInsert(ds); };
    query->BeforePost = [this](TDataSet* ds) { BeforePost(ds); };
    query->AfterPost = [this](TDataSet* ds) { AfterPost(ds); };
    query->BeforeDelete = [this](TDataSet* ds) { BeforeDelete(ds); };
    if (extDS_) {
        openEmpty(query.get());
        const TBookmark position = extDS_->IsEmpty() ? TBookmark() : extDS_->Bookmark();
        query->DisableControls();
        extDS_->DisableControls();
        try {
            extDS_->First();
            while (!extDS_->Eof()) {
                query->Append();
                for (int i = 0; i < extDS_->FieldCount(); ++i)
                    if (TField* field = query->FindField(extDS_->Fields()[i]->FieldName))
                        field->SetValue(extDS_->Fields()[i]->Value());
                query->Post();
                extDS_->Next();
            }
            if (!position.isEmpty())
                extDS_->GotoBookmark(position);
        } catch (...) {
            extDS_->EnableControls();
            query->EnableControls();
            throw;
        }
        extDS_->EnableControls();
        query->EnableControls();
        query->First();
        query->MergeChangeLog();
    } else {
        query->UpdateFields = splitList(UpdateFields);
        query->KeyFields = KeyField;
        query->TableName = TableName;
        query->Open();
    }
    return query.release();
}

int TfxEntityList::get_Count()
{
    return DS()->RecordCount();
}

int TfxEntityList::get_Index()
{
    return DS()->IsEmpty() ? -1 : DS()->RecNo() - 1;
}

void TfxEntityList::set_Index(int index)
{
    if (index < 0 || index >= get_Count())
        DIE(QStringLiteral("Индекс элемента вне диапазона"));
    DS()->SetRecNo(index + 1);
}

int TfxEntityList::get_ID()
{
    return FieldByName(DS(), IDFieldName)->AsInteger();
}

void TfxEntityList::set_ID(int id)
{
    SetKeyFieldValue(IDFieldName, Variant(id));
}

bool TfxEntityList::FindBy_ID(int id)
{
    return DS()->Locate(IDFieldName, Variant(id), 0);
}

bool TfxEntityList::Locate(const QString& fieldNames, const Variant& values, TLocateOptions options)
{
    return DS()->Locate(fieldNames, values, options);
}

void TfxEntityList::Edit()
{
    if (!editing(DS()))
        DS()->Edit();
}

void TfxEntityList::Post()
{
    if (editing(DS()))
        DS()->Post();
}

void TfxEntityList::Cancel()
{
    if (editing(DS()))
        DS()->Cancel();
}

void TfxEntityList::Clear()
{
    while (!DS()->IsEmpty())
        DS()->Delete();
}

void TfxEntityList::LookupKey_ID()
{
    LookupKeyField(IDFieldName);
}

void TfxEntityList::LookupAll()
{
    GetDSPrIntf(DS())->RefreshAllLookups(false);
}

void TfxEntityList::LookupKeyField(const QString& name)
{
    GetDSPrIntf(DS())->FieldChanged(name, false);
}

Variant TfxEntityList::get_FieldValue(const QString& name)
{
    return FieldByName(DS(), name)->Value();
}

void TfxEntityList::set_FieldValue(const QString& name, const Variant& value)
{
    TDataSet* ds = DS();
    inEdit(ds, [&] { FieldByName(ds, name)->SetValue(value); });
}

void TfxEntityList::SetKeyFieldValue(const QString& name, const Variant& value)
{
    setKeyField(DS(), name, value);
}

void TfxEntityList::InitDataSource(TDataSource* dataSource)
{
    dataSource->SetDataSet(DS());
}

void TfxEntityList::ApplyUpdates()
{
    TDataSet* ds = DS();
    if (!extDS_) {
        static_cast<TClientDataSet*>(ds)->ApplyUpdates(0);
        return;
    }
    if (editing(extDS_))
        extDS_->Post();
    const TBookmark position = ds->IsEmpty() ? TBookmark() : ds->Bookmark();
    QList<Variant> keys;
    ds->DisableControls();
    try {
        ds->First();
        while (!ds->Eof()) {
            const Variant key = ds->FieldByName(KeyField)->Value();
            keys << key;
            if (extDS_->Locate(KeyField, key, 0))
                extDS_->Edit();
            else
                extDS_->Append();
            copyChanged(ds, extDS_, UpdateFields);
            extDS_->Post();
            ds->Next();
        }
        extDS_->First();
        while (!extDS_->Eof()) {
            const Variant key = extDS_->FieldByName(KeyField)->Value();
            bool kept = false;
            for (const Variant& k : keys)
                kept = kept || ent_p::SameValue(k, key);
            if (kept)
                extDS_->Next();
            else
                extDS_->Delete();
        }
        if (!position.isEmpty())
            ds->GotoBookmark(position);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TfxEntityList::Save()
{
    if (!ds_)
        return;
    CheckBeforeSave();
    const bool wasEditing = editing(ds_);
    if (wasEditing)
        ds_->Post();
    if (extDS_) {
        ApplyUpdates();
    } else {
        try {
            RunUnderMainTransaction(db_.get(), [this] { ApplyUpdates(); });
            static_cast<TCustomMemDataSet*>(ds_)->MergeChangeLog();
        } catch (...) {
            if (wasEditing)
                ds_->Edit();
            throw;
        }
    }
    if (wasEditing)
        ds_->Edit();
}
