#include "RDBLib.h"

#include "AppIntf.h"
#include "Format.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "FieldAnnotations.h"
#include "FxClientQuery.h"
#include "SQLBuilder.h"
#include "SQLFmt.h"
#include "SQLParser.h"
#include "SysServ.h"
#include "XData.h"

#include <QHash>
#include <QMutex>

namespace {

const QString SObjectNotFound = QStringLiteral("RDB: object \"%s\" not found");

// The catalogue writes some settings either as an attribute or as a child element.
bool settingOf(IXItem* item, const QString& name, Variant& value)
{
    value = item->get_Attr(name);
    if (!value.IsNull() && !value.IsEmpty())
        return true;
    return GetXValue(item, name, value);
}

bool boolOf(const Variant& value)
{
    if (value.IsStr()) {
        const QString text = value.ToString().trimmed().toLower();
        return text == u"true" || text == u"1" || text == u"yes" || text == u"-1";
    }
    return value.ToBool();
}

void setChildValue(IXItem* item, const QString& name, bool value)
{
    GetXItem(item, name)->set_Value(Variant(value ? QStringLiteral("true") : QStringLiteral("false")));
}

class TfxRDBLib;

// An annotation ("[...]" outside quoted text) in a select list.
bool hasAnnotation(const QString& text)
{
    TSQLCursor p = text.constData();
    QString token;
    for (int kind; (kind = TfxSQLPr::GetToken(p, token, true)) != tkEnd;)
        if (kind == tkBracket)
            return true;
    return false;
}

class TfxRDBObj : public Implements<TfxObject, IfxRDBObj> {
public:
    TfxRDBObj(TfxRDBLib* lib, IXItem* item);

    void get_Item(IPtr<IXItem>& item) override { item = item_; }
    void get_Name(QString& name) override { name = name_; }
    void get_TableName(QString& name) override { name = table_; }
    void get_KeyField(QString& name) override { name = key_; }
    int get_AttrCount() override { return int(attrs_.size()); }
    void get_Attr(int index, IPtr<IXItem>& item) override
    {
        if (index < 0 || index >= int(attrs_.size()))
            ListIndexError(index);
        item = attrs_[size_t(index)];
    }
    const std::vector<TfxRDBLink*>& get_Links() override;
    const std::vector<TfxRDBLink*>& get_RefLinks() override;
    bool FindAttr(const QString& name, IPtr<IXItem>& item) override;
    void GetFieldsSQL(const QString& alias, bool withLookups, QString& sql) override;

private:
    void prepareAttrs();
    void buildLinks();

    TfxRDBLib* lib_;
    IPtr<IXItem> item_;
    QString name_, table_, key_;
    std::vector<IPtr<IXItem>> attrs_;
    std::vector<TfxRDBLink*> links_, refLinks_;
    bool linksBuilt_ = false;
};

class TfxRDBLib : public Implements<TfxObject, IfxRDBLib> {
public:
    explicit TfxRDBLib(IXItemList* objects);
    ~TfxRDBLib() override;

    void get_Index(IPtr<IXItemIndex>& index) override { index = index_; }
    void get_Links(IPtr<IXItemList>& links) override { links = links_; }
    const std::vector<std::unique_ptr<TfxRDBLink>>& get_LinkObjs() override { return linkObjs_; }
    void get_DataModule(IPtr<IfxRDBDataModule>& module) override;
    bool GetObj(const QString& name, IPtr<IfxRDBObj>& obj, bool mustExist) override;
    bool ExpandMacros(TDataSet* component) override;
    void BeforeOpen(TDataSet* dataSet) override;

private:
    void buildLinks();

    IPtr<IXItemIndex> index_;
    IPtr<IXItemList> links_;
    std::vector<std::unique_ptr<TfxRDBLink>> linkObjs_;
    // Case-folded name -> object; a null entry remembers a name asked for without MustExist and not found.
    QHash<QString, TfxRDBObj*> objs_;
    IPtr<IfxRDBDataModule> dataModule_;
};

TfxRDBObj::TfxRDBObj(TfxRDBLib* lib, IXItem* item) : Implements(false), lib_(lib), item_(item)
{
    name_ = VarToStr(item->get_Attr(QStringLiteral("name")));
    table_ = VarToStr(XValue(item, QStringLiteral("table"), Variant(QString())));
    key_ = VarToStr(item->get_Attr(QStringLiteral("key")));
    if (key_.isEmpty())
        key_ = QStringLiteral("id");
    prepareAttrs();
}

void TfxRDBObj::prepareAttrs()
{
    IPtr<IXItem> list;
    if (!item_->FindItem(QStringLiteral("attributes"), list))
        return;
    IPtr<IXItemIndex> sysAttrs;
    if (FGetAppDataIntf)
        AppData()->GetAttributes(sysAttrs);
    const QString prepared = QStringLiteral("__prepared__");
    const int n = list->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> attr = list->get_Items(i);
        if (attr->get_Name() != u"attribute")
            continue;
        attrs_.push_back(attr);
        IPtr<IXItem> marker;
        if (attr->FindItem(prepared, marker))
            continue;
        Variant inherit;
        const bool inherits = settingOf(attr.get(), QStringLiteral("inherit"), inherit);
        const QString sysName = inherits ? VarToStr(inherit) : VarToStr(attr->get_Attr(QStringLiteral("name")));
        IPtr<IXItem> sys;
        if (sysAttrs && sysAttrs->Find(Variant(sysName), sys)) {
            // the system description lies under the attribute's own settings
            IPtr<IXItem> merged;
            GetXItemIntf(merged, sys.get());
            XMerge(merged.get(), attr.get(), nullptr);
            attr->Clear();
            XAssign(attr.get(), merged.get());
        } else if (inherits) {
            DIE(QStringLiteral("Неизвестный системный атрибут \"%s\""), {sysName});
        }
        Variant column;
        if (!GetXValue(attr.get(), QStringLiteral("column"), column)) {
            column = Variant(true);
            setChildValue(attr.get(), QStringLiteral("column"), true);
        }
        const bool isColumn = boolOf(column);
        Variant visible;
        if (VarToStr(attr->get_Attr(QStringLiteral("name"))).compare(u"id", Qt::CaseInsensitive) == 0)
            setChildValue(attr.get(), QStringLiteral("visible"), false);
        else if (GetXValue(attr.get(), QStringLiteral("visible"), visible)) {
            if (boolOf(visible) && !isColumn)
                setChildValue(attr.get(), QStringLiteral("visible"), false);
        } else
            setChildValue(attr.get(), QStringLiteral("visible"), isColumn);
        attr->Add(prepared);
    }
}

void TfxRDBObj::buildLinks()
{
    if (linksBuilt_)
        return;
    linksBuilt_ = true;
    for (const auto& link : lib_->get_LinkObjs()) {
        if (SameName(link->ObjName, name_))
            links_.push_back(link.get());
        if (SameName(link->RefObjName, name_))
            refLinks_.push_back(link.get());
    }
}

const std::vector<TfxRDBLink*>& TfxRDBObj::get_Links()
{
    buildLinks();
    return links_;
}

const std::vector<TfxRDBLink*>& TfxRDBObj::get_RefLinks()
{
    buildLinks();
    return refLinks_;
}

bool TfxRDBObj::FindAttr(const QString& name, IPtr<IXItem>& item)
{
    for (const auto& attr : attrs_)
        if (SameName(VarToStr(attr->get_Attr(QStringLiteral("name"))), name)) {
            item = attr;
            return true;
        }
    item = nullptr;
    return false;
}

void TfxRDBObj::GetFieldsSQL(const QString& alias, bool withLookups, QString& sql)
{
    QStringList columns;
    for (const auto& attr : attrs_) {
        bool include = true;
        Variant field;
        IPtr<IXItem> link;
        if (settingOf(attr.get(), QStringLiteral("field"), field))
            include = boolOf(field);
        else if (attr->FindItem(QStringLiteral("link"), link)) {
            include = false;
            if (withLookups) {
                IPtr<IfxRDBObj> target;
                lib_->GetObj(VarToStr(link->get_Attr(QStringLiteral("to"))), target, true);
                IPtr<IXItem> targetItem, options;
                target->get_Item(targetItem);
                include = targetItem->FindItem(QStringLiteral("options"), options)
                          && boolOf(options->get_Attr(QStringLiteral("lookup")));
            }
        }
        if (include)
            columns << TfxSQLFmt::GetColSQL(alias, VarToStr(attr->get_Attr(QStringLiteral("name"))), true);
    }
    sql = columns.join(QStringLiteral(",\n"));
}

TfxRDBLib::TfxRDBLib(IXItemList* objects) : Implements(true)
{
    GetXItemIndexIntf(objects, QStringLiteral("name"), index_);
    IPtr<IXItem> templ;
    GetXItemIntf(templ);
    templ->set_XML(QStringLiteral("<object><constraint fix=\"a\"/><attributes><attribute fix=\"x:name\">"
                                  "<link fix=\"u\"/></attribute></attributes></object>"));
    XInheritIndex(index_.get(), templ.get());
    buildLinks();
}

// The objects are owned parts: TfxObject frees them with the library.
TfxRDBLib::~TfxRDBLib() = default;

void TfxRDBLib::buildLinks()
{
    IPtr<IXItemList> objects = index_->get_List();
    const int n = objects->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> obj = objects->get_Items(i);
        const QString objName = VarToStr(obj->get_Attr(QStringLiteral("name")));
        IPtr<IXItemList> found = XMatchPatt(obj.get(), QStringLiteral("attributes/attribute/link"));
        for (int j = 0; j < found->get_Count(); ++j)
            linkObjs_.push_back(std::make_unique<TfxRDBLink>(this, found->get_Items(j).get(), objName));
    }

    GetXItemListIntf(links_);
    auto constraintsOf = [](IXItem* obj, const QString& objName, const QString& table, IXItem* into) {
        IPtr<IXItemList> constraints = XMatchPatt(obj, QStringLiteral("constraint"));
        for (int k = 0; k < constraints->get_Count(); ++k) {
            IPtr<IXItem> c = into->Add(QStringLiteral("constraint"));
            XAssign(c.get(), constraints->get_Items(k).get());
            c->set_Attr(QStringLiteral("object"), Variant(objName));
            c->set_Value(Variant(QStringLiteral("[") + table + QStringLiteral("].") + VarToStr(c->get_Value())));
        }
    };
    for (const auto& link : linkObjs_) {
        IPtr<IXItem> source = index_->GetItem(Variant(link->ObjName));
        IPtr<IXItem> target;
        if (!index_->Find(Variant(link->RefObjName), target))
            DIE(SObjectNotFound, {link->RefObjName});
        const QString sourceTable = VarToStr(XValue(source.get(), QStringLiteral("table"), Variant(QString())));
        const QString targetTable = VarToStr(XValue(target.get(), QStringLiteral("table"), Variant(QString())));
        IPtr<IXItem> flat;
        GetXItemIntf(flat, link->Item.get());
        flat->set_Attr(QStringLiteral("table"), Variant(sourceTable));
        flat->set_Attr(QStringLiteral("object"), Variant(link->ObjName));
        flat->set_Attr(QStringLiteral("link_to"), Variant(link->RefObjName));
        flat->set_Attr(QStringLiteral("to"), Variant(targetTable));
        constraintsOf(source.get(), link->ObjName, sourceTable, flat.get());
        constraintsOf(target.get(), link->RefObjName, targetTable, flat.get());
        links_->AddItem(flat.get());
    }
}

bool TfxRDBLib::GetObj(const QString& name, IPtr<IfxRDBObj>& obj, bool mustExist)
{
    obj = nullptr;
    const QString key = name.toUpper();
    auto it = objs_.constFind(key);
    if (it == objs_.constEnd() || (!*it && mustExist)) {
        IPtr<IXItem> item;
        if (index_->Find(Variant(name), item)) {
            auto* made = new TfxRDBObj(this, item.get());
            made->SetController(static_cast<IfxRDBLib*>(this), true, 1);
            it = objs_.insert(key, made);
        } else if (mustExist) {
            DIE(SObjectNotFound, {name});
        } else {
            objs_.insert(key, nullptr);
            return false;
        }
    }
    if (!*it)
        return false;
    obj = IPtr<IfxRDBObj>(static_cast<IfxRDBObj*>(*it));
    return true;
}

// The lookup data sets, one per object, kept in the default connection's data module.
class TfxRDBDataModule : public Implements<TInterfacedObject, IfxRDBDataModule> {
public:
    explicit TfxRDBDataModule(IfxRDBLib* lib) : lib_(lib)
    {
        db_ = DBSession()->GetDefaultDataBase();
        if (db_)
            module_ = db_->GetIntf<IDataModule>(false);
        if (!module_)
            BUG(QStringLiteral("TfxRDBDataModule.Create\r\rUse DBObjs"));
    }

    void GetDataSet(const QString& name, IPtr<IDataSet>& ds) override;
    void get_DataModule(IPtr<IDataModule>& module) override { module = module_; }
    void GetDataSet2(const QString& name, IPtr<IDataSet>& ds) override { GetDataSet(name, ds); }
    void Refresh(const QString& names) override;

private:
    IfxRDBLib* lib_;  // the library holds this module
    IPtr<IDataBase> db_;
    IPtr<IDataModule> module_;
};

void TfxRDBDataModule::GetDataSet(const QString& name, IPtr<IDataSet>& ds)
{
    const QString objName = ExtractRDBName(name);
    IPtr<IDataSource> source;
    if (module_->FindDataSource(objName, source) && (ds = source.query<IDataSet>()))
        return;
    IPtr<IfxRDBObj> obj;
    lib_->GetObj(objName, obj, true);
    QString fields, table;
    obj->GetFieldsSQL(QString(), true, fields);
    obj->get_TableName(table);
    QString sql = u"select\n"_qs + fields + u"\nfrom\n"_qs + table;
    IPtr<IXItem> item;
    obj->get_Item(item);
    QStringList constraints;
    IPtr<IXItemList> found = XMatchPatt(item.get(), QStringLiteral("constraint"));
    for (int i = 0; i < found->get_Count(); ++i)
        constraints << u'(' + VarToStr(found->get_Items(i)->get_Value()) + u')';
    sql = TfxSQLPr::SetSection(sql, sqlWhere, constraints.join(u" and "_qs), true);
    sql = TfxSQLPr::SetSection(sql, sqlOrderBy, QStringLiteral("name"), false);

    std::unique_ptr<TfxClientQuery> query(fxCreateClientQuery(nullptr, db_.get(), sql, {}, false));
    query->setObjectName(objName);
    query->IndexDefs.Add(QStringLiteral("id"), QStringLiteral("id"));
    query->Open();
    // an empty first row lets a lookup be cleared
    query->First();
    query->Insert();
    query->Post();
    query->FetchAll();
    query->First();
    ds = module_->AddDataSet(objName, std::move(query));
}

void TfxRDBDataModule::Refresh(const QString& names)
{
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) {
        IPtr<IDataSource> source;
        IPtr<IDataSet> ds;
        if (module_->FindDataSource(ExtractRDBName(name.trimmed()), source) && (ds = source.query<IDataSet>()))
            Data_Reopen2(ds->get_DataSet(), false, QString());
    }
}

void TfxRDBLib::get_DataModule(IPtr<IfxRDBDataModule>& module)
{
    if (!dataModule_)
        dataModule_ = make_intf<TfxRDBDataModule, IfxRDBDataModule>(static_cast<IfxRDBLib*>(this));
    module = dataModule_;
}

bool TfxRDBLib::ExpandMacros(TDataSet* component)
{
    QString sql;
    if (!Data_GetSQL(component, sql) || !RDB_ExpandSQL(this, sql))
        return false;
    Data_SetSQLText(component, sql);
    return true;
}

void TfxRDBLib::BeforeOpen(TDataSet* dataSet)
{
    const bool expanded = ExpandMacros(dataSet);
    QString sql;
    if (dataSet->FieldCount() > 0 || !Data_GetSQL(dataSet, sql))
        return;
    // Fields come from the annotations when the macros wrote the select list, or when the list asks for it.
    const QString select = TfxSQLPr::GetSection(sql, sqlSelect);
    if (expanded || select.isEmpty() || hasAnnotation(select))
        ConstructFields(dataSet);
}

QMutex libLock;
IPtr<IfxRDBLib> processLib;

}  // namespace

TfxRDBLink::TfxRDBLink(IfxRDBLib* lib, IXItem* item, const QString& objName)
    : Item(item), ObjName(objName), lib_(lib)
{
    RefObjName = VarToStr(item->get_Attr(QStringLiteral("to")));
    Key = VarToStr(item->get_Attr(QStringLiteral("key")));
}

IPtr<IfxRDBObj> TfxRDBLink::get_Obj()
{
    IPtr<IfxRDBObj> obj;
    if (!obj_) {
        lib_->GetObj(ObjName, obj, true);
        obj_ = obj.get();
    }
    return IPtr<IfxRDBObj>(obj_);
}

IPtr<IfxRDBObj> TfxRDBLink::get_RefObj()
{
    IPtr<IfxRDBObj> obj;
    if (!refObj_) {
        lib_->GetObj(RefObjName, obj, true);
        refObj_ = obj.get();
    }
    return IPtr<IfxRDBObj>(refObj_);
}

IPtr<IfxRDBLib> CreateRDBLib(IXItemList* objects)
{
    return make_intf<TfxRDBLib, IfxRDBLib>(objects);
}

void RDBLib(IPtr<IfxRDBLib>& lib)
{
    QMutexLocker guard(&libLock);
    if (!processLib) {
        // A program without catalogue libraries has no relation objects: its statements have no macros to expand.
        IPtr<IXLib> xlib;
        if (FGetXLibIntf)
            GetXLibIntf(QStringLiteral("*.rdb.xml"), xlib);
        IPtr<IXItemList> objects;
        if (!xlib || !xlib->Select(QStringLiteral("object"), objects) || !objects)
            GetXItemListIntf(objects);
        processLib = CreateRDBLib(objects.get());
    }
    lib = processLib;
}

IPtr<IfxRDBLib> RDBLib()
{
    IPtr<IfxRDBLib> lib;
    RDBLib(lib);
    return lib;
}

void RDBLib_Reset()
{
    QMutexLocker guard(&libLock);
    processLib = nullptr;
}

bool ExtractRDBName(const QString& text, QString& name)
{
    if (text.startsWith(u"rdb#", Qt::CaseInsensitive)) {
        name = text.mid(4);
        return true;
    }
    name = text;
    return false;
}

QString ExtractRDBName(const QString& text)
{
    QString name;
    ExtractRDBName(text, name);
    return name;
}

bool RDB_ExpandSQL(IfxRDBLib* lib, QString& sql)
{
    static const QString open = QStringLiteral("{rdb#");
    bool replaced = false;
    // Table macros go first, so that the commands after them find the tables' aliases in the statement.
    for (const bool tablesOnly : {true, false}) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype start = sql.indexOf(open, from, Qt::CaseInsensitive);
            if (start < 0)
                break;
            const qsizetype close = sql.indexOf(u'}', start);
            if (close < 0)
                DIE(QStringLiteral("RDB: macro without \"}\": %s"), {sql.mid(start, 40)});
            const QString body = sql.mid(start + open.size(), close - start - open.size());
            const qsizetype dot = body.indexOf(u'.');
            const QString objName = dot < 0 ? body : body.left(dot);
            const QString command = dot < 0 ? QString() : body.mid(dot + 1);
            if (tablesOnly && dot >= 0) {
                from = close + 1;
                continue;
            }
            IPtr<IfxRDBObj> obj;
            lib->GetObj(objName, obj, true);
            QString table;
            obj->get_TableName(table);
            QString replacement;
            if (dot < 0)
                replacement = table;
            else {
                const QString alias = TfxSQLPr::GetTableAlias(sql, table, true);
                if (command.compare(u"#alias", Qt::CaseInsensitive) == 0)
                    replacement = alias;
                else if (command == u"*")
                    obj->GetFieldsSQL(alias, false, replacement);
                else if (command.compare(u"fields", Qt::CaseInsensitive) == 0)
                    obj->GetFieldsSQL(alias, true, replacement);
                else
                    BUG(QStringLiteral("RDB: unknown command \"%s\""), {command});
            }
            sql.replace(start, close - start + 1, replacement);
            replaced = true;
            from = start + replacement.size();
        }
    }
    return replaced;
}

namespace {
struct Init {
    Init()
    {
        DataSet_BeforeOpenProc = [](TDataSet* dataSet) { RDBLib()->BeforeOpen(dataSet); };
    }
} init;
}  // namespace
