#include "SQLPrData.h"

#include "Exceptions.h"
#include "SysServ.h"
#include "XData.h"

namespace {

QString attr(IXItem* item, const char* name)
{
    return VarToStr(item->get_Attr(QString::fromLatin1(name)));
}

} // namespace

TfxSQLPrDataIntf::TfxSQLPrDataIntf()
{
    SetXData(nullptr);
}

TfxSQLPrDataIntf::~TfxSQLPrDataIntf() = default;

void TfxSQLPrDataIntf::SetXData(IXItem* item)
{
    GetXItemIntf(root_, item);
}

QList<IPtr<IXItem>> TfxSQLPrDataIntf::elements(const QString& listName, const QString& itemName)
{
    QList<IPtr<IXItem>> out;
    IPtr<IXItem> list;
    if (!root_->FindItem(listName, list))
        return out;
    for (int i = 0; i < list->get_Count(); ++i) {
        IPtr<IXItem> child = list->get_Items(i);
        if (SameName(child->get_Name(), itemName))
            out << child;
    }
    return out;
}

bool TfxSQLPrDataIntf::IsEmpty()
{
    return elements(u"fields"_qs, u"field"_qs).isEmpty();
}

void TfxSQLPrDataIntf::set_SQL(const QString& text)
{
    sql_ = text;
    root_->Clear();
    root_->set_Name(u"sql"_qs);

    IPtr<IXItem> fields = root_->Add(u"fields"_qs);
    int keywordStart = 0, bodyStart = 0, sectionEnd = 0;
    if (!TfxSQLPr::GetSection(sql_, sqlSelect, keywordStart, bodyStart, sectionEnd))
        bodyStart = 0;
    TSQLCursor p = sql_.constData() + bodyStart;
    TSQLFieldInfo fi;
    while (TfxSQLPr::ExtractFieldInfo(p, fi)) {
        IPtr<IXItem> f = fields->Add(u"field"_qs);
        f->set_Attr(u"name"_qs, fi.Name);
        f->set_Attr(u"origin"_qs, fi.Origin);
        f->set_Attr(u"tableAlias"_qs, fi.TableAlias);
        f->set_Attr(u"source"_qs, fi.Source);
        f->set_Attr(u"extra"_qs, fi.Extra);
    }

    IPtr<IXItem> tables = root_->Add(u"tables"_qs);
    const QString from = TfxSQLPr::GetSection(sql_, sqlFrom);
    if (from.isEmpty())
        return;
    TSQLCursor q = from.constData();
    TSQLTableInfo ti;
    while (TfxSQLPr::ExtractTableInfo(q, ti)) {
        IPtr<IXItem> t = tables->Add(u"table"_qs);
        t->set_Attr(u"name"_qs, ti.Name);
        t->set_Attr(u"alias"_qs, ti.Alias);
        t->set_Attr(u"source"_qs, ti.Source);
        t->set_Attr(u"join_type"_qs, ti.JoinType);
        t->set_Attr(u"join_cond"_qs, ti.JoinCond);
    }
}

// ---- tables

int TfxSQLPrDataIntf::get_TableCount()
{
    return IsEmpty() ? 0 : int(elements(u"tables"_qs, u"table"_qs).size());
}

IPtr<IXItem> TfxSQLPrDataIntf::GetTableItem(int index)
{
    const QList<IPtr<IXItem>> list = elements(u"tables"_qs, u"table"_qs);
    if (index < 0 || index >= list.size())
        ListIndexError(index);
    return list[index];
}

void TfxSQLPrDataIntf::GetTableItemInfo(IXItem* item, TSQLTableInfo& info)
{
    info.Source = attr(item, "source");
    info.Alias = attr(item, "alias");
    info.Name = attr(item, "name");
    info.JoinType = attr(item, "join_type");
    info.JoinCond = attr(item, "join_cond");
}

void TfxSQLPrDataIntf::GetTableInfo(int index, TSQLTableInfo& info)
{
    GetTableItemInfo(GetTableItem(index).get(), info);
}

bool TfxSQLPrDataIntf::FindTable(const QString& name, bool byAlias, int& index, TSQLTableInfo& info)
{
    const QList<IPtr<IXItem>> list = elements(u"tables"_qs, u"table"_qs);
    for (index = 0; index < list.size(); ++index) {
        GetTableItemInfo(list[index].get(), info);
        if (name.isEmpty() || SameName(byAlias ? info.Alias : info.Name, name))
            return true;
    }
    index = -1;
    info = TSQLTableInfo();
    return false;
}

bool TfxSQLPrDataIntf::FindTable(const QString& name, bool byAlias, TSQLTableInfo& info)
{
    int index = -1;
    return FindTable(name, byAlias, index, info);
}

QString TfxSQLPrDataIntf::GetTableAlias(const QString& tableName, bool nameWhenNoAlias)
{
    TSQLTableInfo info;
    if (!FindTable(tableName, false, info))
        return QString();
    return info.Alias.isEmpty() && nameWhenNoAlias ? info.Name : info.Alias;
}

QString TfxSQLPrDataIntf::GetTableNameByAlias(const QString& alias)
{
    TSQLTableInfo info;
    return FindTable(alias, true, info) ? info.Name : QString();
}

QString TfxSQLPrDataIntf::ResolveTableAlias(const QString& reference)
{
    TSQLTableInfo info;
    QString byName;
    bool named = false;
    for (const IPtr<IXItem>& item : elements(u"tables"_qs, u"table"_qs)) {
        GetTableItemInfo(item.get(), info);
        if (SameName(info.Alias, reference))
            return info.Alias;
        if (!named && SameName(info.Name, reference)) {
            byName = info.Alias;
            named = true;
        }
    }
    return named ? byName : reference;
}

bool TfxSQLPrDataIntf::TableExists(const QString& reference)
{
    TSQLTableInfo info;
    return FindTable(ResolveTableAlias(reference), true, info);
}

bool TfxSQLPrDataIntf::IsNotJoined(IXItem* item)
{
    return attr(item, "join_cond").isEmpty();
}

// ---- fields

int TfxSQLPrDataIntf::get_FieldCount()
{
    return int(elements(u"fields"_qs, u"field"_qs).size());
}

IPtr<IXItem> TfxSQLPrDataIntf::GetFieldItem(int index)
{
    const QList<IPtr<IXItem>> list = elements(u"fields"_qs, u"field"_qs);
    if (index < 0 || index >= list.size())
        ListIndexError(index);
    return list[index];
}

IPtr<IXItem> TfxSQLPrDataIntf::get_Fields()
{
    IPtr<IXItem> fields;
    root_->FindItem(u"fields"_qs, fields);
    return fields;
}

void TfxSQLPrDataIntf::GetFieldItemInfo(IXItem* item, TSQLFieldInfo& info)
{
    info.Source = attr(item, "source");
    info.TableAlias = attr(item, "tableAlias");
    info.Name = attr(item, "name");
    info.Origin = attr(item, "origin");
    info.Extra = attr(item, "extra");
}

void TfxSQLPrDataIntf::GetFieldInfo(int index, TSQLFieldInfo& info)
{
    GetFieldItemInfo(GetFieldItem(index).get(), info);
}

bool TfxSQLPrDataIntf::FindField(const QString& name, TSQLFieldInfo& info)
{
    for (const IPtr<IXItem>& item : elements(u"fields"_qs, u"field"_qs)) {
        GetFieldItemInfo(item.get(), info);
        if (SameName(info.Name, name))
            return true;
    }
    info = TSQLFieldInfo();
    return false;
}

bool TfxSQLPrDataIntf::FindField(const QString& tableAlias, const QString& origin, int& index, TSQLFieldInfo& info)
{
    const QList<IPtr<IXItem>> list = elements(u"fields"_qs, u"field"_qs);
    for (index = 0; index < list.size(); ++index) {
        GetFieldItemInfo(list[index].get(), info);
        if (SameName(info.TableAlias, tableAlias) && SameName(info.Origin, origin))
            return true;
    }
    index = -1;
    info = TSQLFieldInfo();
    return false;
}

bool TfxSQLPrDataIntf::FindField(const QString& tableAlias, const QString& origin, TSQLFieldInfo& info)
{
    int index = -1;
    return FindField(tableAlias, origin, index, info);
}

QString TfxSQLPrDataIntf::GetFieldName(const QString& tableAlias, const QString& origin)
{
    TSQLFieldInfo info;
    if (!FindField(tableAlias, origin, info))
        DIE(u"Field with table alias \"%s\" and origin name \"%s\" not found"_qs, {tableAlias, origin});
    return info.Name;
}

QString TfxSQLPrDataIntf::GetFieldList(const QString& tableAlias, QChar separator, bool useOrigin)
{
    QStringList names;
    TSQLFieldInfo info;
    for (const IPtr<IXItem>& item : elements(u"fields"_qs, u"field"_qs)) {
        GetFieldItemInfo(item.get(), info);
        if (SameName(info.TableAlias, tableAlias))
            names << (useOrigin ? info.Origin : info.Name);
    }
    return names.join(separator);
}

bool TfxSQLPrDataIntf::HasAnnotations()
{
    for (const IPtr<IXItem>& item : elements(u"fields"_qs, u"field"_qs)) {
        if (!attr(item.get(), "extra").isEmpty())
            return true;
    }
    return false;
}

bool TfxSQLPrDataIntf::HasPseudoFields()
{
    for (const IPtr<IXItem>& item : elements(u"fields"_qs, u"field"_qs)) {
        if (attr(item.get(), "source").startsWith(u'.'))
            return true;
    }
    return false;
}

void GetSQLPrDataIntf(const QString& sql, IPtr<IfxSQLPrData>& data)
{
    data = make_intf<TfxSQLPrDataIntf, IfxSQLPrData>();
    if (!sql.isEmpty())
        data->set_SQL(sql);
}
