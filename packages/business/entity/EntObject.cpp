// The entity object: one row of the entity's table in a one-row data set, its update kind, its record as last loaded
// or saved, its related objects and item lists.
#include "EntClasses.h"

#include "DataSetHelpers.h"
#include "EntCommon_p.h"
#include "FieldAnnotations.h"
#include "LcLib.h"
#include "SQLParams.h"
#include "XData.h"

#include <QSet>

using namespace ent_p;

namespace {

const QString SEntityInMode = QStringLiteral("Entity in \"%s\" mode");

bool isEmptyOfType(TField* field, const Variant& value)
{
    switch (field->DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
        return value.IsStr() && value.ToString().isEmpty();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return value.IsNumeric() || value.VarType() == varDate ? value.ToDouble() == 0 : false;
    default:
        return false;
    }
}

}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityBase

TfxEntityBase::TfxEntityBase(TfxEntityWorkSet* workSet, IDataBase* db) : ws_(workSet), db_(db) {}

TfxEntityBase::~TfxEntityBase()
{
    FreeDS();
}

void TfxEntityBase::FreeDS()
{
    dsPr_ = nullptr;
    if (ds_ && ownsDS_)
        delete ds_;
    ds_ = nullptr;
    ownsDS_ = true;
}

IPtr<IfxEntityWorkSet> TfxEntityBase::get_WS()
{
    return ws_ ? IPtr<IfxEntityWorkSet>(ws_) : IPtr<IfxEntityWorkSet>();
}

TDataSet* TfxEntityBase::get_DS()
{
    if (!ds_) {
        ds_ = CreateDS();
        ownsDS_ = true;
        if (!ds_)
            DoRaise(QStringLiteral("DS is nil"));
    }
    return ds_;
}

IfxDSPr* TfxEntityBase::DSPr()
{
    if (!dsPr_)
        dsPr_ = GetDSPrIntf(get_DS());
    return dsPr_.get();
}

IDump* TfxEntityBase::InitParams()
{
    if (!initParams_)
        initParams_ = GetDumpIntf();
    return initParams_.get();
}

void TfxEntityBase::DoRaise(const QString& message)
{
    DIE(ClassName() + QStringLiteral("\r\r") + message);
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityDataSet

TfxEntityDataSet::TfxEntityDataSet(TfxEntityObject* obj) : obj_(obj) {}

TfxEntityDataSet::~TfxEntityDataSet() = default;

HRESULT TfxEntityDataSet::QueryInterface(const GUID& iid, void** obj)
{
    if (TfxClientQuery::QueryInterface(iid, obj) == S_OK)
        return S_OK;
    return obj_ ? static_cast<IfxEntityObject*>(obj_)->QueryInterface(iid, obj) : E_NOINTERFACE;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityObject

TfxEntityObject::TfxEntityObject(IDataBase* db) : Implements(nullptr, db) {}

TfxEntityObject::~TfxEntityObject()
{
    if (wrapped_) {
        ds_ = nullptr;  // the caller's
        ownsDS_ = true;
    }
}

void TfxEntityObject::Init(TfxEntityWorkSet* workSet, IfxEntityInfo* info)
{
    info_ = info;
    xdata_ = info->get_XData();
    ws_ = workSet;
    SetController(workSet->AsUnknown(), true, PartLink);
}

TDataSet* TfxEntityObject::CreateDS()
{
    auto* ds = new TfxEntityDataSet(this);
    ds->SetDatabaseName(db_->get_Name());
    return ds;
}

IDBGenCache* TfxEntityObject::GenCache()
{
    if (!genCache_)
        genCache_ = make_intf<TDBGenIntf, IDBGenCache>(db_);
    return genCache_.get();
}

Variant TfxEntityObject::CurrentKey()
{
    if (!ds_ || !ds_->Active())
        return Variant(Null);
    return ValuesOf(Info()->KeyFieldList(), [this](const QString& name) { return FieldByName(ds_, name)->Value(); });
}

Variant TfxEntityObject::get_KeyValue()
{
    return CurrentKey();
}

int TfxEntityObject::get_ID()
{
    if (get_Active())
        return FieldByName(ds_, QStringLiteral("ID"))->AsInteger();
    return InitParams()->get_ByName(QStringLiteral("ID")).ToInt();
}

void TfxEntityObject::PostDS()
{
    if (ds_ && (ds_->State() == dsEdit || ds_->State() == dsInsert))
        ds_->Post();
}

// ---- loading

void TfxEntityObject::Open(const Variant& key)
{
    const QStringList& keys = Info()->KeyFieldList();
    if (keys.size() == 1 || !key.IsArray()) {
        InitParams()->set_ByName(keys.first(), key);
    } else {
        for (int i = 0; i < keys.size(); ++i)
            InitParams()->set_ByName(keys[i], key.At(key.ArrayLowBound() + i));
    }
    Edit(ukModify);
}

void TfxEntityObject::Wrap(TDataSet* dataSet, TUpdateKind uk)
{
    FreeDS();
    ds_ = dataSet;
    ownsDS_ = false;
    wrapped_ = true;
    uk_ = uk;
}

void TfxEntityObject::InternalOpen()
{
    state_ |= esOpening;
    try {
        auto* ds = static_cast<TfxEntityDataSet*>(get_DS());
        IDump* params = InitParams();
        if (uk_ == ukInsert || ownerItems_) {
            ds->FieldDefs().Assign(Info()->FieldDefsFor(db_));
            ds->CreateDataSet();
            ds->Append();
            for (int i = 0; i < params->get_Count(); ++i)
                if (TField* field = ds->FindField(params->get_Name(i)))
                    field->SetValue(params->get_Value(i));
            if (uk_ == ukInsert) {
                state_ |= esNew;
                DoGenKey();
                if (ownerItems_)
                    ownerItems_->NewRec(this);
                if (ds->State() != dsInsert && ds->State() != dsEdit)
                    ds->Edit();
                DoNew();
            } else {
                ownerItems_->EditRec(this);
            }
            ds->Post();
        } else {
            ds->SetSQLText(Info()->KeySQL());
            TParams& queryParams = ds->Params();
            for (int i = 0; i < queryParams.Count(); ++i) {
                TParam& p = queryParams[i];
                const int at = params->IndexOf(p.Name);
                if (at >= 0)
                    p.SetValue(params->get_Value(at));
            }
            ds->Open();
            if (ds->IsEmpty()) {
                QStringList lines;
                for (int i = 0; i < params->get_Count(); ++i)
                    lines << params->get_Name(i) + u'=' + VarToStr(params->get_Value(i));
                throw EfxEntityError(this, _("Объект") + QStringLiteral(": ") + Info()->get_Caption() +
                                               QStringLiteral("\r\r") + QStringLiteral("Нет данных по условию:") +
                                               QStringLiteral("\r") + lines.join(u'\r'));
            }
        }
    } catch (...) {
        state_ &= ~esOpening;
        FreeDS();
        throw;
    }
    state_ &= ~esOpening;
    GetRec(oldRec_, QString());
    if (ws_)
        ws_->PutObj(this, CurrentKey());
}

void TfxEntityObject::DoGenKey()
{
    TField* field = ds_ ? ds_->FindField(QStringLiteral("ID")) : nullptr;
    if (field && field->IsNull())
        field->SetValue(Variant(ws_ ? ws_->NextKey(GenCache(), Info()->get_TableName())
                                    : GenCache()->GetNextID(Info()->get_TableName())));
}

void TfxEntityObject::Edit(TUpdateKind uk)
{
    if (get_Active()) {
        if (uk == ukModify || uk == ukInsert) {
            if (IsDeleted())
                DoRaise(Format(SEntityInMode, {SUpdateKind[ukDelete]}));
            return;
        }
        if (IsDeleted())
            return;
        uk_ = ukDelete;
    } else {
        uk_ = uk;
        InternalOpen();
    }
    if (uk == ukDelete) {
        DoRecUpdated();
        DoDelete();
    } else if (uk == ukInsert) {
        DoRecUpdated();
    }
    DoEdit(uk);
}

bool TfxEntityObject::RecChanged()
{
    if (uk_ == ukInsert)
        return true;
    IPtr<IDump> rec;
    GetRec(rec, QString());
    if (!oldRec_)
        return true;
    for (int i = 0; i < rec->get_Count(); ++i)
        if (!SameValue(rec->get_Value(i), oldRec_->get_ByName(rec->get_Name(i))))
            return true;
    return false;
}

// ---- fields

bool TfxEntityObject::DoGetFieldValue(const QString& name, Variant& value)
{
    TDataSet* ds = get_DS();
    TField* field = ds->Active() ? ds->FindField(name) : nullptr;
    if (field) {
        value = field->Value();
        return true;
    }
    for (const QString& info : REC_EDITINFO_FIELDS)
        if (SameName(info, name)) {
            value = EditInfo()->get_ByName(info);
            return true;
        }
    return false;
}

void TfxEntityObject::GetFieldValue(const QString& name, Variant& value)
{
    if (!DoGetFieldValue(name, value))
        FieldNotFoundError(name);
}

Variant TfxEntityObject::get_FieldValue(const QString& name)
{
    Variant value;
    GetFieldValue(name, value);
    return value;
}

int TfxEntityObject::GetFieldInt(const QString& name)
{
    return FieldByName(get_DS(), name)->AsInteger();
}

double TfxEntityObject::GetFieldFloat(const QString& name)
{
    return FieldByName(get_DS(), name)->AsFloat();
}

QString TfxEntityObject::GetFieldStr(const QString& name)
{
    return FieldByName(get_DS(), name)->AsString();
}

TDateTime TfxEntityObject::GetFieldDate(const QString& name)
{
    return FieldByName(get_DS(), name)->AsDateTime();
}

bool TfxEntityObject::GetFieldBool(const QString& name)
{
    return FieldByName(get_DS(), name)->AsBoolean();
}

Variant TfxEntityObject::GetFieldValues(const QString& names)
{
    if (!names.contains(u';'))
        return get_FieldValue(names);
    QStringList list;
    for (const QString& n : names.split(u';'))
        list << n.trimmed();
    return ValuesOf(list, [this](const QString& n) { return get_FieldValue(n); });
}

void TfxEntityObject::AssignFieldValue(const QString& name, const Variant& value)
{
    TDataSet* ds = get_DS();
    TField* field = FieldByName(ds, name);
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    if (!value.IsNull() && isEmptyOfType(field, value) && Info()->AttrNullValClear(name))
        field->Clear();
    else
        field->SetValue(value);
}

void TfxEntityObject::SetFieldValue(const QString& name, const Variant& value)
{
    if (IsDeleted())
        DoRaise(Format(SEntityInMode, {SUpdateKind[ukDelete]}));
    Variant oldValue;
    GetFieldValue(name, oldValue);
    if (SameValue(value, oldValue))
        return;
    const bool isKey = !HasState(esOpening) && Info()->IsKeyField(name);
    if (isKey && ws_ && !HasNull(CurrentKey()))
        ws_->RemoveKey(this);
    AssignFieldValue(name, value);
    if (isKey && ws_)
        ws_->PutObj(this, CurrentKey());
    BeginUpdate();
    try {
        DoSetFieldValue(name, value, oldValue);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfxEntityObject::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        DoRecUpdated();
}

void TfxEntityObject::DoRecUpdated()
{
    if (ws_ && ws_->InTransaction())
        ws_->RegInTransaction(this);
    if (ownerItems_) {
        if (IsDeleted())
            ownerItems_->OnRemoveRec(this);
        else
            ownerItems_->OnPostRec(this);
    }
}

void TfxEntityObject::GetRec(IPtr<IDump>& rec, const QString& names)
{
    PostDS();
    rec = GetDumpIntf();
    if (names.trimmed().isEmpty()) {
        for (const QString& n : Info()->AttrNames())
            rec->set_ByName(n, get_FieldValue(n));
    } else {
        for (const QString& n : names.split(u';', Qt::SkipEmptyParts))
            rec->set_ByName(n.trimmed(), get_FieldValue(n.trimmed()));
    }
}

void TfxEntityObject::Assign(IUnknown* source, const QString& fields, const QString& excludedFields)
{
    IPtr<IUnknown> src(source);
    IPtr<IfxEntityObject> srcObj = src.query<IfxEntityObject>();
    IPtr<IDump> srcDump = srcObj ? IPtr<IDump>() : src.query<IDump>();
    if (!srcObj && !srcDump)
        BUG(QStringLiteral("IfxEntityObject.Assign: Unknown source type"));
    QSet<QString> excluded;
    for (const QString& n : excludedFields.split(u';', Qt::SkipEmptyParts))
        excluded.insert(n.trimmed().toUpper());
    auto write = [&](const QString& name, const Variant& value) {
        IPtr<IXItem> attr;
        if (excluded.contains(name.toUpper()) || Info()->IsKeyField(name) || !Info()->GetAttrInfo(name, attr, false) ||
            Info()->AttrReadOnly(name))
            return;
        SetFieldValue(name, value);
    };
    BeginUpdate();
    try {
        if (!fields.trimmed().isEmpty()) {
            for (QString name : fields.split(u';', Qt::SkipEmptyParts)) {
                name = name.trimmed();
                if (srcObj) {
                    if (TField* field = srcObj->get_DS()->FindField(name))
                        write(name, field->Value());
                } else if (srcDump->IndexOf(name) >= 0) {
                    write(name, srcDump->get_ByName(name));
                }
            }
        } else if (srcObj) {
            IPtr<IXItemList> attrs = srcObj->get_EntityInfo()->get_Attrs();
            for (int i = 0; i < attrs->get_Count(); ++i) {
                const QString name = VarToStr(attrs->get_Items(i)->get_Attr(QStringLiteral("name")));
                write(name, srcObj->get_FieldValue(name));
            }
        } else {
            for (int i = 0; i < srcDump->get_Count(); ++i)
                write(srcDump->get_Name(i), srcDump->get_Value(i));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfxEntityObject::Assign(IUnknown* source, const QStringList& fields, const QStringList& excludedFields)
{
    Assign(source, fields.join(u';'), excludedFields.join(u';'));
}

// ---- texts

Variant TfxEntityObject::ExtractValue(const QString& path)
{
    const int dot = path.indexOf(u'.');
    if (dot >= 0) {
        TfxEntityObject* obj = GetEntityItem(path.left(dot), false);
        if (!obj)
            return Variant(QString());
        return obj->ExtractValue(path.mid(dot + 1));
    }
    if (path.compare(QStringLiteral("displaytext"), Qt::CaseInsensitive) == 0)
        return Variant(GetDisplayText());
    return get_FieldValue(path);
}

QString TfxEntityObject::GetDisplayText()
{
    IPtr<IXItem> display;
    QString format;
    QString fields = QStringLiteral("name");
    if (xdata_ && xdata_->FindItem(QStringLiteral("displaytext"), display)) {
        format = VarToStr(display->get_Attr(QStringLiteral("format")));
        const QString f = VarToStr(display->get_Attr(QStringLiteral("fields")));
        if (!f.isEmpty())
            fields = f;
    }
    QStringList texts;
    for (const QString& p : fields.split(u';', Qt::SkipEmptyParts)) {
        QString text = VarToStr(ExtractValue(p.trimmed())).trimmed();
        texts << (text.isEmpty() ? QStringLiteral("_") : text);
    }
    if (format.isEmpty())
        return texts.join(u' ');
    QList<FormatArg> args;
    for (const QString& t : texts)
        args << FormatArg(t);
    return Format(format, args);
}

// ---- record edit info

IDump* TfxEntityObject::EditInfo()
{
    if (!editInfo_) {
        if (uk_ == ukInsert) {
            editInfo_ = GetDumpIntf();
            const Variant user(db_->get_UserName());
            const Variant now(Now());
            editInfo_->set_ByName(REC_EDITINFO_FIELDS[0], user);
            editInfo_->set_ByName(REC_EDITINFO_FIELDS[1], now);
            editInfo_->set_ByName(REC_EDITINFO_FIELDS[2], user);
            editInfo_->set_ByName(REC_EDITINFO_FIELDS[3], now);
        } else {
            TSQLParamList keys;
            for (const QString& k : Info()->KeyFieldList())
                AddParam(keys, k, FieldByName(get_DS(), k)->Value(), true);
            IPtr<IDump> row;
            RunSelectSQL(db_, Info()->get_TableName(), REC_EDITINFO_FIELDS.join(u';'), std::move(keys), row, true);
            editInfo_ = row;
        }
    }
    return editInfo_.get();
}

QString TfxEntityObject::get_Created_By()
{
    return VarToStr(EditInfo()->get_ByName(REC_EDITINFO_FIELDS[0]));
}

TDateTime TfxEntityObject::get_Create_Time()
{
    return EditInfo()->get_ByName(REC_EDITINFO_FIELDS[1]).ToDateTime();
}

QString TfxEntityObject::get_Edited_By()
{
    return VarToStr(EditInfo()->get_ByName(REC_EDITINFO_FIELDS[2]));
}

TDateTime TfxEntityObject::get_Edit_Time()
{
    return EditInfo()->get_ByName(REC_EDITINFO_FIELDS[3]).ToDateTime();
}

// ---- related objects and item lists

IPtr<IXItem> TfxEntityObject::GetEntityItemInfo(const QString& itemName)
{
    return FindXItem(xdata_.get(), QStringLiteral("item"), QStringLiteral("name"), Variant(itemName), true);
}

TObject* TfxEntityObject::FindSubItem(const QString& kind, const QString& name) const
{
    auto it = subItems_.find(kind + u'.' + name.toUpper());
    return it == subItems_.end() ? nullptr : it->second;
}

void TfxEntityObject::RegSubItem(const QString& kind, const QString& name, TObject* obj)
{
    const QString key = kind + u'.' + name.toUpper();
    if (obj)
        subItems_[key] = obj;
    else
        subItems_.erase(key);
}

void TfxEntityObject::ForgetSubItem(TObject* obj)
{
    for (auto it = subItems_.begin(); it != subItems_.end();)
        it = it->second == obj ? subItems_.erase(it) : std::next(it);
}

TfxEntityObject* TfxEntityObject::GetRelObj(const QString& itemName, int flags)
{
    IPtr<IXItem> item = GetEntityItemInfo(itemName);
    const int relType = VarToStr(item->get_Attr(QStringLiteral("rel_type"))).trimmed().toInt();
    IPtr<IXItem> condition;
    QString keyField;
    if (relType != 0) {
        condition = FindXItem(item.get(), QStringLiteral("condition"), true);
        keyField = VarToStr(condition->get_Attr(QStringLiteral("key")));
    } else {
        keyField = VarToStr(item->get_Attr(QStringLiteral("key")));
    }
    TField* field = get_DS()->FindField(keyField);
    if (!field) {
        if (wrapped_)
            return nullptr;
        FieldNotFoundError(keyField);
    }
    const Variant value = field->Value();
    auto* cached = static_cast<TfxEntityObject*>(FindSubItem(QStringLiteral("item"), itemName));
    if (cached && cached->ws_ && SameValue(cached->CurrentKey(), value))
        return cached;
    const QString entity = VarToStr(item->get_Attr(QStringLiteral("entity")));
    TfxEntityObject* obj = nullptr;
    if (!value.IsEmptyOrNull() && ws_) {
        ws_->FindObj(entity, value, obj);
        if (!obj && (flags & 1)) {
            try {
                obj = ws_->OpenObj(entity, value);
            } catch (const EfxEntityError&) {
                if (relType <= 0)
                    throw;
                obj = nullptr;
            }
        }
    }
    if (!obj && (flags & 2) && ws_) {
        IPtr<IDump> params = GetDumpIntf();
        if (condition && !value.IsEmptyOrNull())
            params->set_ByName(VarToStr(condition->get_Attr(QStringLiteral("field"))), value);
        obj = ws_->NewObj(entity, params.get());
        if (!SameName(Info()->get_KeyFields(), keyField))
            SetFieldValue(keyField, obj->CurrentKey());
    }
    RegSubItem(QStringLiteral("item"), itemName, obj);
    return obj;
}

TfxEntityObject* TfxEntityObject::GetEntityItem(const QString& itemName, bool create)
{
    return GetRelObj(itemName, create ? 3 : 1);
}

IPtr<IfxEntityObject> TfxEntityObject::GetObjItem(const QString& itemName, bool create)
{
    TfxEntityObject* obj = GetEntityItem(itemName, create);
    return obj ? IPtr<IfxEntityObject>(obj) : IPtr<IfxEntityObject>();
}

TfxEntityItems* TfxEntityObject::CreateEntityItems(const QString& itemsName)
{
    return new TfxEntityItems(this, itemsName);
}

TfxEntityItems* TfxEntityObject::GetEntityItems(const QString& itemsName, bool create)
{
    if (auto* items = static_cast<TfxEntityItems*>(FindSubItem(QStringLiteral("items"), itemsName)))
        return items;
    return create ? CreateEntityItems(itemsName) : nullptr;
}

IPtr<IfxEntityItems> TfxEntityObject::GetObjItems(const QString& itemsName, bool create)
{
    TfxEntityItems* items = GetEntityItems(itemsName, create);
    return items ? IPtr<IfxEntityItems>(items) : IPtr<IfxEntityItems>();
}

// ---- saving

void TfxEntityObject::Validate()
{
    state_ |= esValidating;
    try {
        DoPostUpdates();
    } catch (...) {
        state_ &= ~esValidating;
        throw;
    }
    state_ &= ~esValidating;
}

void TfxEntityObject::Save()
{
    IPtr<IfxEntityObject> hold(this);  // a merged deletion leaves the work set
    TfxEntityUpdateSet set(ws_);
    set.AddObj(this);
    set.Save(db_);
}

void TfxEntityObject::DoApplyUpdates()
{
    if (IsDeleted() && !oldRec_)
        DoRaise(QStringLiteral("Record already deleted"));
    PostDS();
    IPtr<IDump> rec = GetDumpIntf();
    TDataSet* ds = get_DS();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields()[i];
        rec->set_ByName(field->FieldName, field->Value());
    }
    TfxEntityInfo* info = Info();
    const QString keys = info->get_KeyFields();
    if (onBeforeSave_)
        onBeforeSave_(uk_, info->get_TableName(), info->UpdateFieldNames(), keys, rec.get(), oldRec_.get());
    // An insert needs no old values; its statement depends only on where the record holds Nulls.
    TSQLText insert;
    if (uk_ == ukInsert && info->InsertStatement(rec.get(), insert))
        db_->ExecSQL(insert, rec.get());
    else
        RunUpdateSQL(db_, uk_, info->get_TableName(), keys, info->UpdateFieldNames(), rec.get(), oldRec_.get());
}

void TfxEntityObject::DoMergeUpdates()
{
    if (genCache_)
        genCache_->Confirm();
    const bool deleted = IsDeleted();
    if (deleted) {
        oldRec_ = nullptr;
    } else {
        uk_ = ukModify;
        GetRec(oldRec_, QString());
    }
    editInfo_ = nullptr;
    state_ &= ~esNew;
    if (deleted && ws_)
        ws_->ReleaseObj(this);
}

void TfxEntityObject::DoCancelUpdates()
{
    if (!oldRec_)
        return;
    if (IsDeleted())
        uk_ = HasState(esNew) ? ukInsert : ukModify;
    TDataSet* ds = get_DS();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    for (int i = 0; i < oldRec_->get_Count(); ++i)
        if (TField* field = ds->FindField(oldRec_->get_Name(i)))
            field->SetValue(oldRec_->get_Value(i));
    ds->Post();
    if (ownerItems_)
        ownerItems_->OnPostRec(this);
}

void TfxEntityObject::DoReset()
{
    if (HasState(esNew)) {
        if (ownerItems_)
            ownerItems_->OnRemoveRec(this);
        if (ws_)
            ws_->ReleaseObj(this);
        return;
    }
    DoCancelUpdates();
}

void TfxEntityObject::DBNotify(int code)
{
    IPtr<IfxEntityObject> hold(this);
    state_ &= ~esCommitWait;
    if (code == 1)
        DoMergeUpdates();
    wsHold_ = nullptr;
}

void TfxEntityObject::SubscribeOnCommit()
{
    if (!ws_)
        return;
    wsHold_ = IPtr<IfxEntityWorkSet>(ws_);
    db_->Subscribe(AsUnknown());
    state_ |= esCommitWait;
}
