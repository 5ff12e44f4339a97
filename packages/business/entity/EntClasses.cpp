// The entity library, its descriptions, and what the package registers for the entity model when it loads.
#include "EntClasses.h"

#include "DBClasses.h"
#include "EntCommon_p.h"
#include "RDBLib.h"
#include "SQLBuilder.h"
#include "SQLFmt.h"
#include "XData.h"

EfxEntityError::~EfxEntityError() = default;

const QStringList REC_EDITINFO_FIELDS = {QStringLiteral("CREATED_BY"), QStringLiteral("CREATE_TIME"),
                                         QStringLiteral("EDITED_BY"), QStringLiteral("EDIT_TIME")};

namespace {

// When the own content is merged over the base, these elements replace the base's one with the same key.
const QString InheritTemplate = QStringLiteral(
    "<entitiy><attrs><attr fix=\":name\"/></attrs><item fix=\":name\"><select><params><param fix=\":name\"/></params>"
    "</select></item><items fix=\":name\"><condition fix=\":field\"/><select><params><param fix=\":name\"/></params>"
    "</select></items></entitiy>");

bool positiveAttr(IXItem* item, const QString& name)
{
    const Variant v = item->get_Attr(name);
    if (v.IsEmptyOrNull())
        return false;
    bool ok = false;
    const int n = VarToStr(v).trimmed().toInt(&ok);
    return ok && n > 0;
}

}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityInfo

TfxEntityInfo::TfxEntityInfo(TfxEntityLib* lib, IXItem* description) : Implements(true), description_(description)
{
    IPtr<IXItem> rdb;
    if (description_->FindItem(QStringLiteral("rdb"), rdb))
        tableName_ = VarToStr(rdb->get_Attr(QStringLiteral("tablename")));
    loadAttrs();
    loadItems();
    SetController(lib->AsUnknown(), true, ent_p::PartLink);
}

TfxEntityInfo::~TfxEntityInfo() = default;

QString TfxEntityInfo::get_Name()
{
    return VarToStr(description_->get_Attr(QStringLiteral("name")));
}

QString TfxEntityInfo::get_Caption()
{
    return VarToStr(XValue(description_.get(), QStringLiteral("caption"), Variant(QString())));
}

void TfxEntityInfo::set_Caption(const QString& caption)
{
    IPtr<IXItem> item;
    if (!description_->FindItem(QStringLiteral("caption"), item))
        item = description_->Add(QStringLiteral("caption"));
    item->set_Value(Variant(caption));
}

QString TfxEntityInfo::get_TableName()
{
    return tableName_;
}

QString TfxEntityInfo::get_KeyFields()
{
    return KeyFieldList().join(u';');
}

const QStringList& TfxEntityInfo::KeyFieldList()
{
    if (!keysRead_) {
        QString key;
        IPtr<IfxRDBObj> obj;
        RDBLib()->GetObj(get_TableName(), obj, true);
        obj->get_KeyField(key);
        if (key.trimmed().isEmpty())
            key = QStringLiteral("id");
        keyFields_.clear();
        for (const QString& k : key.split(u';', Qt::SkipEmptyParts))
            keyFields_ << k.trimmed();
        keysRead_ = true;
    }
    return keyFields_;
}

bool TfxEntityInfo::IsKeyField(const QString& name)
{
    for (const QString& k : KeyFieldList())
        if (SameName(k, name))
            return true;
    return false;
}

GUID TfxEntityInfo::GetObjGUID()
{
    IPtr<IXItem> intf = FindXItem(description_.get(), QStringLiteral("intf"), true);
    const QString text = VarToStr(XAttr(intf.get(), QStringLiteral("guid")));
    const std::optional<GUID> guid = GUID::fromString(text);
    if (!guid)
        DIE(QStringLiteral("Неверный GUID \"%s\""), {text});
    return *guid;
}

bool TfxEntityInfo::GetAttrInfo(const QString& name, IPtr<IXItem>& item, bool must)
{
    item = nullptr;
    if (attrIndex_->Find(Variant(name), item))
        return true;
    if (must)
        DIE(QStringLiteral("Object \"%s\": unknown attribute \"%s\""), {get_Caption(), name});
    return false;
}

bool TfxEntityInfo::GetItemInfo(const QString& name, IPtr<IXItem>& item, bool must)
{
    item = nullptr;
    if (itemIndex_->Find(Variant(name), item))
        return true;
    if (must)
        DIE(QStringLiteral("Object \"%s\": unknown item(s) \"%s\""), {get_Caption(), name});
    return false;
}

bool TfxEntityInfo::GetSelectItem(IPtr<IXItem>& item, bool must)
{
    item = FindXItem(description_.get(), QStringLiteral("select"), must);
    return bool(item);
}

QString TfxEntityInfo::GenBaseSQL()
{
    QString list;
    for (const QString& name : attrNames_)
        list += QStringLiteral("tbl.") + name + QStringLiteral(",\r");
    if (list.isEmpty())
        return QString();
    list.chop(2);
    return QStringLiteral("select\r") + list + QStringLiteral("\rfrom\r") + get_TableName() + QStringLiteral(" tbl");
}

bool TfxEntityInfo::AttrReadOnly(const QString& name)
{
    IPtr<IXItem> attr;
    return attrIndex_->Find(Variant(name), attr) && positiveAttr(attr.get(), QStringLiteral("readonly"));
}

bool TfxEntityInfo::AttrNullValClear(const QString& name)
{
    IPtr<IXItem> attr;
    return attrIndex_->Find(Variant(name), attr) && positiveAttr(attr.get(), QStringLiteral("null_val_clear"));
}

const QString& TfxEntityInfo::KeySQL()
{
    if (keySQL_.isEmpty()) {
        const QString table = get_TableName();
        IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(GenBaseSQL());
        for (const QString& key : KeyFieldList())
            builder->get_Filter()->Add(u'[' + table + QStringLiteral("].") + key, QStringLiteral("="),
                                       Variant(u':' + key), false);
        builder->GenerateSQL(false, keySQL_);
    }
    return keySQL_;
}

const TFieldDefs& TfxEntityInfo::FieldDefsFor(IDataBase* db)
{
    const QString name = db->get_Name().toUpper();
    auto it = fieldDefs_.find(name);
    if (it != fieldDefs_.end())
        return it->second;
    // The select by key with Null keys finds no row; its columns are what the driver describes.
    TSQLParamList keys;
    for (const QString& key : KeyFieldList())
        AddParam(keys, key, Variant(Null));
    std::unique_ptr<TfxClientQuery> query(fxCreateClientQuery(nullptr, db, KeySQL(), std::move(keys), true));
    TFieldDefs& defs = fieldDefs_[name];
    defs.Assign(query->FieldDefs());
    return defs;
}

bool TfxEntityInfo::InsertStatement(IDump* values, TSQLText& text)
{
    if (updateFieldList_.size() > 64)
        return false;  // the caller generates the statement for the record
    quint64 shape = 0;
    for (int i = 0; i < updateFieldList_.size(); ++i)
        if (values->get_ByName(updateFieldList_[i]).IsEmptyOrNull())
            shape |= quint64(1) << i;
    auto it = insertSQL_.find(shape);
    if (it == insertSQL_.end()) {
        QString sql;
        if (!TfxSQLFmt::GenUpdateSQL(ukInsert, tableName_, updateFields_, get_KeyFields(), values, sql) ||
            sql.isEmpty())
            return false;
        TSQLText checked(sql);
        checked.Check();
        it = insertSQL_.emplace(shape, checked).first;
    }
    text = it->second;
    return true;
}

void TfxEntityInfo::loadAttrs()
{
    attrs_ = XMatchPatt(description_.get(), QStringLiteral("attrs/attr"));
    const int n = attrs_->get_Count();
    IPtr<IfxRDBObj> rdbObj;
    const QString table = get_TableName();
    if (n > 0 && !table.isEmpty())
        RDBLib()->GetObj(table, rdbObj, true);
    IPtr<IXItemList> items = XMatchPatt(description_.get(), QStringLiteral("item"));
    QStringList updates;
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> attr = attrs_->get_Items(i);
        const QString name = VarToStr(attr->get_Attr(QStringLiteral("name")));
        attrNames_ << name;
        if (!positiveAttr(attr.get(), QStringLiteral("readonly")))
            updates << name;
        IPtr<IXItem> field;
        if (!rdbObj || !rdbObj->FindAttr(name, field))
            continue;
        IPtr<IXItem> merged;
        GetXItemIntf(merged, field.get());
        XAssign(merged.get(), attr.get());
        for (int k = 0; k < items->get_Count(); ++k) {
            IPtr<IXItem> item = items->get_Items(k);
            if (SameName(VarToStr(item->get_Attr(QStringLiteral("key"))), name)) {
                IPtr<IXItem> lookup = merged->Add(QStringLiteral("lookup"));
                lookup->set_Attr(QStringLiteral("type"), Variant(QStringLiteral("rel")));
                lookup->set_Attr(QStringLiteral("entity"), item->get_Attr(QStringLiteral("entity")));
                break;
            }
        }
        attr->Clear();
        XAssign(attr.get(), merged.get());
    }
    updateFieldList_ = updates;
    updateFields_ = updates.join(u';');
    // The index sorts the list it is given: the attributes keep their order in a list of their own.
    IPtr<IXItemList> byName;
    GetXItemListIntf(byName);
    for (int i = 0; i < n; ++i)
        byName->AddItem(attrs_->get_Items(i).get());
    GetXItemIndexIntf(byName.get(), QStringLiteral("name"), attrIndex_);
}

void TfxEntityInfo::loadItems()
{
    IPtr<IXItemList> list = XMatchPatt(description_.get(), QStringLiteral("item"));
    IPtr<IXItemList> lists = XMatchPatt(description_.get(), QStringLiteral("items"));
    for (int i = 0; i < lists->get_Count(); ++i)
        list->AddItem(lists->get_Items(i).get());
    GetXItemIndexIntf(list.get(), QStringLiteral("name"), itemIndex_);
}

// -------------------------------------------------------------------------------------------------------------------
// TfxEntityLib

TfxEntityLib::TfxEntityLib()
{
    IPtr<IXLib> xlib;
    GetXLibIntf(QStringLiteral("*.ent.xml"), xlib);
    IPtr<IXItemList> entities;
    if (!xlib || !xlib->Select(QStringLiteral("entity"), entities) || !entities)
        GetXItemListIntf(entities);
    GetXItemIndexIntf(entities.get(), QStringLiteral("name"), index_);
    IPtr<IXItem> templ;
    GetXItemIntf(templ);
    templ->set_XML(InheritTemplate);
    XInheritIndex(index_.get(), templ.get());
}

TfxEntityLib::~TfxEntityLib() = default;  // the descriptions are parts: they go with the library

TfxEntityInfo* TfxEntityLib::Info(const QString& name)
{
    if (name.isEmpty())
        DIE(QStringLiteral("EntityLib.GetInfo: EntityName is empty"));
    const QString key = name.toUpper();
    auto it = cache_.find(key);
    if (it != cache_.end())
        return it->second;
    IPtr<IXItem> description;
    if (!index_->Find(Variant(name), description))
        DIE(QStringLiteral("Entity \"") + name + QStringLiteral("\" is not registered"));
    // A description that fails to load is freed here and never cached.
    auto* info = new TfxEntityInfo(this, description.get());
    cache_[key] = info;
    return info;
}

void TfxEntityLib::GetInfo(const QString& name, IPtr<IfxEntityInfo>& info)
{
    info = Info(name);
}

void TfxEntityLib::GetWorkSet(IDataBase* db, IPtr<IfxEntityWorkSet>& workSet)
{
    workSet = make_intf<TfxEntityWorkSet, IfxEntityWorkSet>(db);
}

void TfxEntityLib::New(IDataBase* db, const QString& name, IPtr<IfxEntityObject>& obj)
{
    IPtr<IfxEntityWorkSet> ws;
    GetWorkSet(db, ws);
    ws->New(name, obj);
}

void TfxEntityLib::Open(IDataBase* db, const QString& name, const Variant& key, IPtr<IfxEntityObject>& obj)
{
    IPtr<IfxEntityWorkSet> ws;
    GetWorkSet(db, ws);
    ws->Open(name, key, obj);
}

bool TfxEntityLib::Select(IDataBase* db, const QString& name, IDump* params)
{
    IPtr<IfxEntityWorkSet> ws;
    GetWorkSet(db, ws);
    return ws->Select(name, params);
}

bool TfxEntityLib::SelectItem(IDataBase* db, const QString& entityName, const QString& itemName, IDump* params)
{
    IPtr<IfxEntityWorkSet> ws;
    GetWorkSet(db, ws);
    return ws->SelectItem(entityName, itemName, params);
}

// -------------------------------------------------------------------------------------------------------------------
// Loading

namespace {

void createEntityLib(IPtr<IfxEntityLib>& lib)
{
    lib = make_intf<TfxEntityLib, IfxEntityLib>();
}

struct EntClassesUnit {
    EntClassesUnit()
    {
        FGetEntityLibIntf = &createEntityLib;
        DBSession()->RegisterIntf(
            IfxEntityObject::IID,
            [](IDataBase* db) -> IPtr<IUnknown> {
                auto* obj = new TfxEntityObject(db);
                return IPtr<IUnknown>(obj->AsUnknown());
            },
            0, 3);
    }
    ~EntClassesUnit() { FGetEntityLibIntf = nullptr; }
};
const EntClassesUnit entClassesUnit;

}  // namespace
