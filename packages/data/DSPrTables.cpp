// The run-time side of a data set's field attributes: a record of a query over a join treated table by table.
#include "DSPrTables.h"

#include "DataSetHelpers.h"
#include "RDBLib.h"
#include "SQLParams.h"
#include "SysDump.h"
#include "SysServ.h"
#include "SysStr.h"

#include <vector>

namespace {

// A modify or delete without keys would reach every row of the table.
const QString SNoTableKeyFields = QStringLiteral("Не указаны ключевые поля таблицы \"%s\"");

struct ModelField {
    QString Name, Origin, TableAlias, Kind;
};

std::vector<ModelField> modelFields(IfxSQLPrData* model)
{
    std::vector<ModelField> fields;
    const int count = model->get_FieldCount();
    fields.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        IPtr<IXItem> item = model->GetFieldItem(i);
        TSQLFieldInfo info;
        model->GetFieldItemInfo(item.get(), info);
        fields.push_back({info.Name, info.Origin, info.TableAlias, VarToStr(item->get_Attr(u"kind"_qs))});
    }
    return fields;
}

bool isDataKind(const QString& kind)
{
    return kind.isEmpty() || kind.compare(u"data", Qt::CaseInsensitive) == 0;
}

QStringList splitNames(const QString& list)
{
    QStringList names;
    for (const QString& item : list.split(u';')) {
        const QString name = item.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

TDataSet* requireDataSet(TDataSet* dataSet)
{
    if (!dataSet)
        BUG(u"IfxDSPr: no data set"_qs);
    return dataSet;
}

// The "table" element of the reference: its alias, or (for a table without alias) its name.
IPtr<IXItem> findTableItem(IfxSQLPrData* model, const QString& reference)
{
    const QString alias = model->ResolveTableAlias(reference);
    for (int i = 0; i < model->get_TableCount(); ++i) {
        IPtr<IXItem> item = model->GetTableItem(i);
        TSQLTableInfo info;
        model->GetTableItemInfo(item.get(), info);
        if (alias.isEmpty() ? info.Alias.isEmpty() && SameName(info.Name, reference) : SameName(info.Alias, alias))
            return item;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Fields of a table

QString TfxDSPrIntf::GetFieldName(const QString& reference, const QString& column)
{
    return model_->GetFieldName(ResolveTableAlias(reference), column);
}

QString TfxDSPrIntf::GetFieldList(const QString& reference, QChar separator, bool useColumns)
{
    return model_->GetFieldList(ResolveTableAlias(reference), separator, useColumns);
}

TField* TfxDSPrIntf::FieldByOrigin(const QString& reference, const QString& column)
{
    return FieldByName(requireDataSet(dataSet_), GetFieldName(reference, column));
}

bool TfxDSPrIntf::FindFieldByOrigin(const QString& reference, const QString& column, TField*& field)
{
    field = nullptr;
    TSQLFieldInfo info;
    if (!dataSet_ || !model_->FindField(ResolveTableAlias(reference), column, info))
        return false;
    return FieldByName(dataSet_, info.Name, field);
}

// ---------------------------------------------------------------------------------------------------------------------
// Records of a table

bool TfxDSPrIntf::GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, const QString& include,
                              const QString& exclude, int flags)
{
    rec = GetDumpIntf();
    if (!dataSet)
        return false;
    const QString alias = ResolveTableAlias(reference);
    const QStringList included = splitNames(include), excluded = splitNames(exclude);
    for (const ModelField& mf : modelFields(model_.get())) {
        if (!SameName(mf.TableAlias, alias))
            continue;
        TField* field = nullptr;
        if (!FieldByName(dataSet, mf.Name, field) || ((flags & trDataOnly) && field->FieldKind != fkData))
            continue;
        QString key = (flags & trColumns) ? mf.Origin : mf.Name;
        if ((!included.isEmpty() && !containsName(included, key)) || containsName(excluded, key))
            continue;
        if (flags & trAliasPrefix)
            key = alias + u'.' + key;
        Variant value;
        if (flags & trNewValues) {
            value = field->NewValue();
            if (value.IsEmpty())
                value = field->Value();
        } else if (flags & trOldValues) {
            value = field->OldValue();
        } else {
            value = field->Value();
        }
        rec->set_ByName(key, value);
        if (flags & trOldEntries) {
            const Variant old = field->OldValue();
            rec->set_ByName(u"OLD_"_qs + key, old.IsEmpty() ? Variant(Null) : old);
        }
    }
    return !rec->IsEmpty();
}

bool TfxDSPrIntf::GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, int flags)
{
    return GetTableRec(reference, dataSet, rec, QString(), QString(), flags);
}

bool TfxDSPrIntf::GetTableRec(const QString& reference, IPtr<IDump>& rec)
{
    return GetTableRec(reference, dataSet_, rec, 0);
}

bool TfxDSPrIntf::GetRec(IPtr<IDump>& rec)
{
    return Data_GetRec(requireDataSet(dataSet_), rec);
}

bool TfxDSPrIntf::GetTableOriginRec(const QString& reference, IPtr<IDump>& rec)
{
    return GetTableRec(reference, dataSet_, rec, trColumns);
}

void TfxDSPrIntf::SetTableRec(const QString& reference, IDump* values)
{
    if (!values)
        return;
    IPtr<IDump> byField = GetDumpIntf();
    for (int i = 0; i < values->get_Count(); ++i) {
        TField* field = nullptr;
        if (FindFieldByOrigin(reference, values->get_Name(i), field))
            byField->set_ByName(field->FieldName, values->get_Value(i));
    }
    if (!byField->IsEmpty())
        Data_SetRec(dataSet_, byField.get());
}

bool TfxDSPrIntf::GetTableUpdateRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec)
{
    return GetTableRec(reference, dataSet, rec, trColumns | trNewValues | trOldEntries | trDataOnly);
}

bool TfxDSPrIntf::GetQualifiedRec(IPtr<IDump>& rec)
{
    rec = GetDumpIntf();
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return false;
    for (const ModelField& mf : modelFields(model_.get())) {
        if (mf.Origin.isEmpty())  // an expression or a pseudo field shows no column of a table
            continue;
        const QString table = model_->GetTableNameByAlias(mf.TableAlias);
        if (!table.isEmpty())
            rec->set_ByName(table + u'.' + mf.Origin, GetFieldValue(dataSet_, mf.Name));
    }
    return !rec->IsEmpty();
}

bool TfxDSPrIntf::SetQualifiedRec(IDump* values)
{
    if (!values || !dataSet_)
        return false;
    IPtr<IDump> byField = GetDumpIntf();
    for (int i = 0; i < values->get_Count(); ++i) {
        const QString name = values->get_Name(i);
        const qsizetype dot = name.indexOf(u'.');
        TField* field = nullptr;
        const bool found = dot >= 0 ? FindFieldByOrigin(name.left(dot), name.mid(dot + 1), field)
                                    : FieldByName(dataSet_, name, field);
        if (found)
            byField->set_ByName(field->FieldName, values->get_Value(i));
    }
    if (byField->IsEmpty())
        return false;
    Data_SetRec(dataSet_, byField.get());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// Writing a table's row

bool TfxDSPrIntf::ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet,
                                   const QString& keyFields)
{
    const QString alias = ResolveTableAlias(reference);
    IPtr<IDump> values;
    if (!GetTableUpdateRec(alias, dataSet, values))
        return false;
    const QString table = model_->GetTableNameByAlias(alias);
    QString keys = keyFields.trimmed();
    if (keys == u"?") {
        IPtr<IfxRDBObj> obj;
        RDBLib()->GetObj(table, obj, true);
        obj->get_KeyField(keys);
    }
    if (kind != ukInsert && splitNames(keys).isEmpty())
        DIE(SNoTableKeyFields, {table});
    return RunUpdateSQL(get_DB().get(), kind, table, keys, values.get());
}

bool TfxDSPrIntf::ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet)
{
    return ApplyTableUpdate(kind, reference, dataSet, u"?"_qs);
}

bool TfxDSPrIntf::ApplyTableUpdate(TUpdateKind kind, const QString& reference)
{
    return ApplyTableUpdate(kind, reference, dataSet_);
}

// ---------------------------------------------------------------------------------------------------------------------
// Lookups of joined tables

bool TfxDSPrIntf::GetLookupSQL(IXItem* table, QString& sql, IPtr<IDump>& keys)
{
    sql.clear();
    keys = GetDumpIntf();
    IPtr<IXItem> statement;
    if (!table || !table->FindItem(u"lookup.sql"_qs, statement))
        return false;
    sql = VarToStr(statement->get_Value());
    if (sql.trimmed().isEmpty())
        return false;
    IPtr<IDump> names = GetDumpIntf();
    ParseParams(sql, names.get(), u':', false);
    if (names->IsEmpty())
        return false;
    QStringList fields;
    for (int i = 0; i < names->get_Count(); ++i)
        fields << names->get_Name(i);
    Data_GetRec(requireDataSet(dataSet_), fields, keys);
    return true;
}

void TfxDSPrIntf::RunLookup(IXItem* table, const QString& sql, bool mustExist, IDump* keys)
{
    requireDataSet(dataSet_);
    bool anyKey = false;
    for (int i = 0; keys && i < keys->get_Count() && !anyKey; ++i)
        anyKey = !keys->get_Value(i).IsEmptyOrNull();
    IPtr<IDump> row;
    if (!anyKey || !RunSelectSQL(get_DB().get(), sql, keys, row, mustExist)) {
        // No key or no row: the joined table's columns are cleared. Only data fields are written, as the statement
        // selects only those.
        row = GetDumpIntf();
        const QString alias = VarToStr(table->get_Attr(u"alias"_qs));
        for (const ModelField& mf : modelFields(model_.get()))
            if (!mf.Origin.isEmpty() && isDataKind(mf.Kind) && SameName(mf.TableAlias, alias))
                row->set_ByName(mf.Name, Null);
    }
    if (!row->IsEmpty())
        Data_SetRec(dataSet_, row.get());
}

bool TfxDSPrIntf::GetLookupKeys(IPtr<IDump>& keys)
{
    keys = GetDumpIntf();
    for (int t = 0; t < model_->get_TableCount(); ++t) {
        QString sql;
        IPtr<IDump> tableKeys;
        if (GetLookupSQL(model_->GetTableItem(t).get(), sql, tableKeys))
            for (int i = 0; i < tableKeys->get_Count(); ++i)
                keys->set_ByName(tableKeys->get_Name(i), tableKeys->get_Value(i));
    }
    return !keys->IsEmpty();
}

bool TfxDSPrIntf::RefreshLookups(const QString& references, bool mustExist)
{
    bool ran = false;
    for (const QString& reference : splitNames(references)) {
        IPtr<IXItem> table = findTableItem(model_.get(), reference);
        QString sql;
        IPtr<IDump> keys;
        if (table && GetLookupSQL(table.get(), sql, keys)) {
            RunLookup(table.get(), sql, mustExist, keys.get());
            ran = true;
        }
    }
    return ran;
}

bool TfxDSPrIntf::FieldChanged(const QString& fieldName, const Variant& value, bool mustExist)
{
    if (!value.IsEmpty())
        Data_Put(requireDataSet(dataSet_), fieldName, value);
    bool ran = false;
    for (int t = 0; t < model_->get_TableCount(); ++t) {
        IPtr<IXItem> table = model_->GetTableItem(t);
        QString sql;
        IPtr<IDump> keys;
        if (!GetLookupSQL(table.get(), sql, keys) || (!fieldName.isEmpty() && keys->IndexOf(fieldName) < 0))
            continue;
        RunLookup(table.get(), sql, mustExist, keys.get());
        ran = true;
    }
    return ran;
}

bool TfxDSPrIntf::FieldChanged(const QString& fieldName, bool mustExist)
{
    return FieldChanged(fieldName, Variant(), mustExist);
}

bool TfxDSPrIntf::RefreshAllLookups(bool mustExist)
{
    return FieldChanged(QString(), Variant(), mustExist);
}

bool TfxDSPrIntf::RefreshChangedLookups(IDump* previousKeys, bool mustExist)
{
    if (!previousKeys)
        return false;
    bool ran = false;
    for (int t = 0; t < model_->get_TableCount(); ++t) {
        IPtr<IXItem> table = model_->GetTableItem(t);
        QString sql;
        IPtr<IDump> keys;
        if (!GetLookupSQL(table.get(), sql, keys))
            continue;
        bool allKnown = true;
        for (int i = 0; i < keys->get_Count() && allKnown; ++i)
            allKnown = previousKeys->IndexOf(keys->get_Name(i)) >= 0;
        if (!allKnown || Dump_SameValues(keys.get(), previousKeys))
            continue;
        RunLookup(table.get(), sql, mustExist, keys.get());
        ran = true;
    }
    return ran;
}

void TfxDSPrIntf::LoadTableRec(const QString& reference, const QString& keyField, const Variant& keyValue)
{
    IPtr<IXItem> table = findTableItem(model_.get(), reference);
    if (!table)
        return;
    TSQLTableInfo info;
    model_->GetTableItemInfo(table.get(), info);
    const QString fields = GetFieldList(reference, u',', true);
    if (fields.isEmpty())
        return;
    IPtr<IDump> row;
    RunSelectSQL(get_DB().get(), info.Name, fields, PutAsKey(keyField, keyValue), row, true);
    SetTableRec(reference, row.get());
}

// ---------------------------------------------------------------------------------------------------------------------

bool Data_GetPrRec(TDataSet* dataSet, IPtr<IDump>& rec)
{
    return GetDSPrIntf(dataSet)->GetQualifiedRec(rec);
}

bool Data_SetPrRec(TDataSet* dataSet, IDump* values)
{
    return GetDSPrIntf(dataSet)->SetQualifiedRec(values);
}
