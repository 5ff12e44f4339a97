#include "DataSetHelpers.h"

#include "Format.h"
#include "LcLib.h"
#include "MemData.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "SysServ.h"

#include "AppServ.h"
#include "ClientQuery.h"
#include "Components.h"
#include "FxClientQuery.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QRegularExpression>
#include <unordered_set>


void FieldNotFoundError(const QString& name)
{
    DIE(SFieldNotFound, {name});
}

// ---------------------------------------------------------------------------------------------------------------
// Field access

bool FieldByName(const TDataSet* dataSet, const QString& name, TField*& field)
{
    // A data set with its own sorted index answers through it; the client queries keep one.
    if (auto* index = dynamic_cast<IfxFieldsIndex*>(const_cast<TDataSet*>(dataSet)))
        field = index->FindField(name, false);
    else
        field = dataSet->FindField(name);
    return field != nullptr;
}

TField* FieldByName(const TDataSet* dataSet, const QString& name)
{
    TField* field = nullptr;
    if (!FieldByName(dataSet, name, field))
        FieldNotFoundError(name);
    return field;
}

Variant GetFieldValue(const TDataSet* dataSet, const QString& names)
{
    if (!names.contains(u';'))
        return FieldByName(dataSet, names)->Value();
    std::vector<TField*> fields;
    dataSet->GetFieldList(fields, names);
    Variant result = VarArrayCreate(0, int(fields.size()) - 1);
    for (size_t i = 0; i < fields.size(); ++i)
        result[int(i)] = fields[i]->Value();
    return result;
}

namespace {

// Writes values into fields; when one of them refuses, the fields written so far get their values back, so a bad
// element never leaves a row half-changed.
void writeFields(const std::vector<TField*>& fields, const std::vector<Variant>& values)
{
    std::vector<Variant> previous;
    previous.reserve(fields.size());
    for (TField* f : fields)
        previous.push_back(f->Value());
    size_t written = 0;
    try {
        for (; written < fields.size(); ++written)
            fields[written]->SetValue(values[written]);
    } catch (...) {
        for (size_t i = 0; i < written; ++i) {
            try {
                fields[i]->SetValue(previous[i]);
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace

void SetFieldValue(TDataSet* dataSet, const QString& names, const Variant& value)
{
    if (!names.contains(u';')) {
        FieldByName(dataSet, names)->SetValue(value);
        return;
    }
    std::vector<TField*> fields;
    dataSet->GetFieldList(fields, names);
    if (fields.empty())
        return;
    // The array's own error (not an array, too few elements) comes before anything is written.
    value.At(value.ArrayLowBound() + int(fields.size()) - 1);
    std::vector<Variant> values;
    for (size_t i = 0; i < fields.size(); ++i)
        values.push_back(value.At(value.ArrayLowBound() + int(i)));
    writeFields(fields, values);
}

void Refilter(TDataSet* dataSet)
{
    WithControlsDisabled(dataSet, [&] {
        dataSet->SetFiltered(false);
        dataSet->SetFiltered(true);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Field lookups

bool Field_ByName(const TDataSet* dataSet, const QString& name, TField*& field, bool searchMaster)
{
    field = nullptr;
    // A master chain that loops back on itself ends the search instead of recursing for ever.
    std::unordered_set<const TDataSet*> seen;
    for (const TDataSet* ds = dataSet; ds && seen.insert(ds).second;) {
        if (FieldByName(ds, name, field))
            return true;
        if (!searchMaster)
            break;
        TDataSource* source = ds->DataSource();
        ds = source ? source->DataSet() : nullptr;
    }
    return false;
}

TField* Field_ByName(const TDataSet* dataSet, const QString& name, bool searchMaster)
{
    TField* field = nullptr;
    if (!Field_ByName(dataSet, name, field, searchMaster))
        FieldNotFoundError(name);
    return field;
}

bool Field_ByName(IfxDataCursor* cursor, const QString& name, int& index)
{
    const int count = cursor->get_FieldCount();
    for (index = 0; index < count; ++index) {
        if (SameName(cursor->get_FieldName(index), name))
            return true;
    }
    index = -1;
    return false;
}

Variant Field_DefValue(const TDataSet* dataSet, const QString& name, const Variant& defaultValue)
{
    TField* field = nullptr;
    return FieldByName(dataSet, name, field) ? field->Value() : defaultValue;
}

bool Field_ByNo(const TDataSet* dataSet, int fieldNo, TField*& field)
{
    field = dataSet->Fields().FieldByNumber(fieldNo);
    return field != nullptr;
}

bool Field_ByDisplayLabel(const TDataSet* dataSet, const QString& label, TField*& field)
{
    for (TField* f : dataSet->Fields()) {
        if (SameName(f->DisplayLabel(), label)) {
            field = f;
            return true;
        }
    }
    field = nullptr;
    return false;
}

void Field_Copy(TDataSet* dest, const TDataSet* source, const QString& name)
{
    TField* from = FieldByName(source, name);
    FieldByName(dest, name)->SetValue(from->Value());
}

void Field_PutText(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty())
        field->Clear();
    else
        field->SetText(text);
}

// ---------------------------------------------------------------------------------------------------------------
// Update kinds

QString SUpdateTitle[3] = {QStringLiteral("Правка"), QStringLiteral("Создание"), QStringLiteral("Удаление")};
QString SUpdateTitleEx[4] = {QStringLiteral("Правка"), QStringLiteral("Создание"), QStringLiteral("Удаление"),
                             QStringLiteral("Создание")};

void DBServ_Localize()
{
    for (QString& title : SUpdateTitle)
        title = _(title);
    for (QString& title : SUpdateTitleEx)
        title = _(title);
}

bool Data_InEditState(const TDataSet* dataSet)
{
    switch (dataSet->State()) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue: case dsInternalCalc:
        return true;
    default:
        return false;
    }
}

namespace {

bool inEditInsertOrKey(const TDataSet* dataSet)
{
    const TDataSetState s = dataSet->State();
    return s == dsEdit || s == dsInsert || s == dsSetKey;
}

// Runs a write under the edit-like rule: enters edit state only outside the edit-like states and posts only then;
// when the write or the post fails, an edit it started is cancelled, so no row stays half-changed.
template <class Fn>
void editAndPost(TDataSet* dataSet, Fn&& write)
{
    const bool entered = !Data_InEditState(dataSet);
    if (entered)
        dataSet->Edit();
    try {
        write();
        if (entered)
            dataSet->Post();
    } catch (...) {
        if (entered && dataSet->State() == dsEdit)
            dataSet->Cancel();
        throw;
    }
}

QStringList splitList(const QString& text)
{
    QStringList items;
    for (const QString& item : text.split(u';')) {
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    return items;
}

// Names of the given list, or of every field when it is empty; each looked up strictly.
std::vector<TField*> strictFields(const TDataSet* dataSet, const QString& names)
{
    std::vector<TField*> fields;
    if (names.trimmed().isEmpty()) {
        for (TField* f : dataSet->Fields())
            fields.push_back(f);
    } else {
        for (const QString& name : splitList(names))
            fields.push_back(FieldByName(dataSet, name));
    }
    return fields;
}

// The data set as a component, when it is one.
QObject* componentOf(const TDataSet* dataSet)
{
    return dynamic_cast<QObject*>(const_cast<TDataSet*>(dataSet));
}

// A published property by name without case; an invalid one when the component lacks it.
QMetaProperty findProperty(const QObject* component, const char* name)
{
    if (!component)
        return {};
    const QMetaObject* meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (qstricmp(prop.name(), name) == 0)
            return prop;
    }
    return {};
}

void collectDataSets(const QObject* owner, bool deep, std::vector<TDataSet*>& out)
{
    for (QObject* c : Components(owner)) {
        if (auto* ds = dynamic_cast<TDataSet*>(c))
            out.push_back(ds);
        if (deep)
            collectDataSets(c, true, out);
    }
}

std::vector<TDataSet*> ownedDataSets(const QObject* owner, bool deep)
{
    std::vector<TDataSet*> out;
    if (owner)
        collectDataSets(owner, deep, out);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Components and states

QString Data_GetDataBaseName(const QObject* component)
{
    const QMetaProperty prop = findProperty(component, "DATABASENAME");
    return prop.isValid() ? prop.read(component).toString() : QString();
}

bool Data_GetSQL(const QObject* component, QString& sql)
{
    const QMetaProperty prop = findProperty(component, "SQL");
    if (!prop.isValid()) {
        sql.clear();
        return false;
    }
    const QVariant value = prop.read(component);
    sql = value.metaType().id() == QMetaType::QStringList ? value.toStringList().join(u'\r') : value.toString();
    return true;
}

QString Data_GetSQL(const QObject* component)
{
    QString sql;
    Data_GetSQL(component, sql);
    return sql;
}

void Data_SetSQLText(QObject* component, const QString& text)
{
    const QMetaProperty prop = findProperty(component, "SQL");
    if (!prop.isValid())
        return;
    if (prop.metaType().id() == QMetaType::QStringList)
        prop.write(component, QString(text).replace(u"\r\n"_qs, u"\r"_qs).split(u'\r'));
    else
        prop.write(component, text);
}

QString Data_GetDataBaseName(const TDataSet* dataSet)
{
    if (auto* q = dynamic_cast<const TClientQuery*>(dataSet))
        return q->DatabaseName();
    if (auto* q = dynamic_cast<const TfxClientQuery*>(dataSet))
        return q->DatabaseName();
    return Data_GetDataBaseName(componentOf(dataSet));
}

bool Data_GetSQL(const TDataSet* dataSet, QString& sql)
{
    if (auto* q = dynamic_cast<const TClientQuery*>(dataSet)) {
        sql = q->SQLText();
        return true;
    }
    if (auto* q = dynamic_cast<const TfxClientQuery*>(dataSet)) {
        sql = q->SQLText();
        return true;
    }
    return Data_GetSQL(componentOf(dataSet), sql);
}

void Data_SetSQLText(TDataSet* dataSet, const QString& text)
{
    if (auto* q = dynamic_cast<TClientQuery*>(dataSet))
        q->SetSQLText(text);
    else if (auto* q = dynamic_cast<TfxClientQuery*>(dataSet))
        q->SetSQLText(text);
    else
        Data_SetSQLText(componentOf(dataSet), text);
}

IDataBase* Data_SetDataBase(QObject* owner, IDataBase* db)
{
    SetCompsPropValue(owner, nullptr, u"DATABASENAME"_qs, db ? db->get_Name() : QString());
    return db;
}

std::vector<TDataSet*> Data_OwnedDataSets(const QObject* owner)
{
    return ownedDataSets(owner, true);
}

void Data_EnableControls(const QObject* owner, bool enable)
{
    for (TDataSet* ds : ownedDataSets(owner, false)) {
        if (enable)
            ds->EnableControls();
        else
            ds->DisableControls();
    }
}

void Data_Open(const QObject* owner)
{
    for (TDataSet* ds : ownedDataSets(owner, true))
        ds->Open();
}

void Data_Close(const QObject* owner)
{
    for (TDataSet* ds : ownedDataSets(owner, true))
        ds->Close();
}

void Data_Post(const QObject* owner)
{
    for (TDataSet* ds : ownedDataSets(owner, false)) {
        if (ds->Active() && inEditInsertOrKey(ds))
            ds->Post();
    }
}

void Data_Post(std::initializer_list<TDataSet*> dataSets)
{
    for (TDataSet* ds : dataSets) {
        if (ds && ds->Active() && inEditInsertOrKey(ds))
            ds->Post();
    }
}

void Data_Edit(std::initializer_list<TDataSet*> dataSets)
{
    for (TDataSet* ds : dataSets) {
        if (ds && !inEditInsertOrKey(ds))
            ds->Edit();
    }
}

void Data_Kind(TDataSet* dataSet, TUpdateKind kind)
{
    switch (kind) {
    case ukModify: dataSet->Edit(); break;
    case ukInsert: dataSet->Insert(); break;
    case ukDelete: dataSet->Delete(); break;
    }
}

void Data_KindEx(TDataSet* dataSet, TUpdateKindEx kind)
{
    Data_Kind(dataSet, kind == uxCopy ? ukModify : UpdateKind_By_Ex[kind]);
}

void Data_UpdateRec(TDataSet* dataSet)
{
    if (inEditInsertOrKey(dataSet))
        dataSet->UpdateRecord();
}

void Data_Recalc(TDataSet* dataSet)
{
    if (!dataSet->Active())
        return;
    dataSet->CheckBrowseMode();
    dataSet->Resync();
}

void Data_NextOnDelete(TDataSet* dataSet)
{
    dataSet->Next();
    if (dataSet->Eof())
        dataSet->Prior();
}

void Data_CheckEmpty(const TDataSet* dataSet, const QString& message)
{
    if (!dataSet || dataSet->IsEmpty())
        DIE(message.isEmpty() ? SNoData : message);
}

void Data_ClearFields(TDataSet* dataSet)
{
    if (dataSet)
        dataSet->Fields().Clear();
}

void Data_CreateDefFields(TDataSet* dataSet)
{
    Data_ClearFields(dataSet);
    dataSet->UpdateFieldDefs();
    for (const TFieldDef& def : dataSet->FieldDefs())
        def.CreateField(dataSet);
}

TField* Data_AddCalcField(TDataSet* dataSet, const QString& name, TFieldType fieldType, int size)
{
    TField* field = TFieldDef(name, fieldType, size).CreateField(nullptr);
    try {
        field->FieldKind = fkCalculated;
        field->SetDataSet(dataSet);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

void Data_AssignTags(TDataSet* dest, const TDataSet* source)
{
    for (TField* f : source->Fields()) {
        TField* d = nullptr;
        if (FieldByName(dest, f->FieldName, d))
            d->Tag = f->Tag;
    }
}

void Data_ToStrings(TDataSet* dataSet, const QString& idField, const QString& textField,
                    QList<QPair<QString, int>>& list)
{
    const bool opened = !dataSet->Active();
    if (opened)
        dataSet->Open();
    try {
        list.clear();
        TField* id = FieldByName(dataSet, idField);
        TField* text = FieldByName(dataSet, textField);
        for (; !dataSet->Eof(); dataSet->Next())
            list.append({text->AsString(), id->AsInteger()});
    } catch (...) {
        if (opened)
            dataSet->Close();
        throw;
    }
    if (opened)
        dataSet->Close();
}

TBookmark Data_LockCtrls(TDataSet* dataSet)
{
    TBookmark bookmark = dataSet->Active() ? dataSet->Bookmark() : TBookmark();
    dataSet->DisableControls();
    return bookmark;
}

void Data_UnLockCtrls(TDataSet* dataSet, const TBookmark& bookmark)
{
    try {
        // A row deleted meanwhile leaves the cursor where it is.
        if (!bookmark.isEmpty() && dataSet->Active() && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

QString Data_GetOrderBy(const TDataSet* dataSet)
{
    QString sql;
    Data_GetSQL(dataSet, sql);
    return TfxSQLPr::GetSection(sql, sqlOrderBy);
}

void Data_SetOrderBy(TDataSet* dataSet, const QString& text)
{
    QString sql;
    if (!Data_GetSQL(dataSet, sql))
        BUG(u"Data_SetOrderBy: нет свойства SQL"_qs);
    Data_SetSQLText(dataSet, TfxSQLPr::SetSection(sql, sqlOrderBy, text, false));
}

void ShowProcessCursor(bool& changed)
{
    changed = QGuiApplication::overrideCursor() == nullptr;
    if (changed)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

void HideProcessCursor(bool changed)
{
    if (changed)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------------------------
// Records and values

bool Data_GetRecEx(const TDataSet* dataSet, IPtr<IDump>& rec, const QString& items, const QString& prefix)
{
    rec = GetDumpIntf();
    if (items.trimmed().isEmpty()) {
        for (TField* f : dataSet->Fields())
            rec->set_ByName(prefix + f->FieldName, f->Value());
    } else {
        for (const QString& item : splitList(items)) {
            const int eq = item.indexOf(u'=');
            const QString field = eq < 0 ? item : item.left(eq).trimmed();
            const QString name = eq < 0 ? item : item.mid(eq + 1).trimmed();
            rec->set_ByName(prefix + name, GetFieldValue(dataSet, field));
        }
    }
    return !rec->IsEmpty();
}

bool Data_GetRec(const TDataSet* dataSet, IPtr<IDump>& rec)
{
    return Data_GetRecEx(dataSet, rec, QString());
}

bool Data_GetRec(const TDataSet* dataSet, const QString& fields, IPtr<IDump>& rec)
{
    return Data_GetRecEx(dataSet, rec, fields);
}

bool Data_GetRec(const TDataSet* dataSet, const QStringList& fields, IPtr<IDump>& rec)
{
    return Data_GetRecEx(dataSet, rec, fields.join(u';'));
}

void Data_SetRec(TDataSet* dataSet, IDump* rec, const QString& fields)
{
    std::vector<TField*> targets;
    std::vector<Variant> values;
    const auto take = [&](const QString& name) {
        TField* f = nullptr;
        const int i = rec->IndexOf(name);
        if (i >= 0 && FieldByName(dataSet, name, f)) {
            targets.push_back(f);
            values.push_back(rec->get_Value(i));
        }
    };
    if (fields.trimmed().isEmpty()) {
        for (int i = 0; i < rec->get_Count(); ++i)
            take(rec->get_Name(i));
    } else {
        for (const QString& name : splitList(fields))
            take(name);
    }
    editAndPost(dataSet, [&] { writeFields(targets, values); });
}

void Data_SetRec(TDataSet* dataSet, IDump* rec, const QStringList& fields)
{
    Data_SetRec(dataSet, rec, fields.join(u';'));
}

Variant Data_GetValues(const TDataSet* dataSet, const QString& fields, bool newValues)
{
    const std::vector<TField*> list = strictFields(dataSet, fields);
    const auto valueOf = [newValues](TField* f) { return newValues ? f->NewValue() : f->Value(); };
    if (list.size() == 1)
        return valueOf(list[0]);
    Variant result = VarArrayCreate(0, int(list.size()) - 1);
    for (size_t i = 0; i < list.size(); ++i)
        result[int(i)] = valueOf(list[i]);
    return result;
}

void Data_SetValues(TDataSet* dataSet, const QString& fields, bool newValues, const Variant& value)
{
    const std::vector<TField*> list = strictFields(dataSet, fields);
    if (value.IsArray() && !list.empty())
        value.At(value.ArrayLowBound() + int(list.size()) - 1);  // too short an array fails before any write
    std::vector<TField*> targets;
    std::vector<Variant> values;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->CanModify())
            continue;
        targets.push_back(list[i]);
        values.push_back(value.IsArray() ? value.At(value.ArrayLowBound() + int(i)) : value);
    }
    if (!newValues) {
        writeFields(targets, values);
        return;
    }
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i]->SetNewValue(values[i]);
}

void Data_Put(TDataSet* dataSet, const QString& fields, const Variant& value)
{
    editAndPost(dataSet, [&] { SetFieldValue(dataSet, fields, value); });
}

void Data_FillValue(TDataSet* dataSet, const QStringList& names, const Variant& value)
{
    std::vector<TField*> targets;
    for (const QString& name : names) {
        TField* f = nullptr;
        if (FieldByName(dataSet, name.trimmed(), f))
            targets.push_back(f);
    }
    writeFields(targets, std::vector<Variant>(targets.size(), value));
}

void Data_CopyRec2(const TDataSet* source, TDataSet* dest, const QStringList& items, bool mustExist)
{
    std::vector<TField*> targets;
    std::vector<Variant> values;
    const auto copy = [&](const QString& destName, const QString& srcName) {
        TField* from = nullptr;
        TField* to = nullptr;
        if (!FieldByName(source, srcName, from)) {
            if (mustExist)
                FieldNotFoundError(srcName);
            return;
        }
        if (FieldByName(dest, destName, to)) {
            targets.push_back(to);
            values.push_back(from->Value());
        }
    };
    if (items.isEmpty()) {
        for (TField* f : source->Fields())
            copy(f->FieldName, f->FieldName);
    } else {
        for (const QString& item : items) {
            const int eq = item.indexOf(u'=');
            if (eq < 0)
                copy(item.trimmed(), item.trimmed());
            else
                copy(item.left(eq).trimmed(), item.mid(eq + 1).trimmed());
        }
    }
    writeFields(targets, values);
}

void Data_CopyRec(const TDataSet* source, TDataSet* dest, const QString& fields, bool mustExist)
{
    Data_CopyRec2(source, dest, splitList(fields), mustExist);
}

// ---------------------------------------------------------------------------------------------------------------
// Walks, sums, reopening and locating

bool Data_Totalize(TDataSet* dataSet, const QStringList& fields, IPtr<IDump>& totals)
{
    totals = GetDumpIntf();
    std::vector<TField*> list;
    std::vector<double> sums(size_t(fields.size()), 0.0);
    for (const QString& name : fields) {
        totals->set_ByName(name, 0);
        list.push_back(FieldByName(dataSet, name));
    }
    if (list.empty() || dataSet->IsEmpty())
        return false;
    const TBookmark bookmark = Data_LockCtrls(dataSet);
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            for (size_t i = 0; i < list.size(); ++i)
                sums[i] += list[i]->AsFloat();
        }
    } catch (...) {
        try {
            Data_UnLockCtrls(dataSet, bookmark);
        } catch (...) {
        }
        throw;
    }
    Data_UnLockCtrls(dataSet, bookmark);
    for (int i = 0; i < fields.size(); ++i)
        totals->set_ByName(fields[i], sums[size_t(i)]);
    return true;
}

bool Data_Totalize(TDataSet* dataSet, const QString& fields, IPtr<IDump>& totals)
{
    return Data_Totalize(dataSet, splitList(fields), totals);
}

IPtr<IDump> Data_GetTotals(TDataSet* dataSet, const QString& fields)
{
    IPtr<IDump> totals;
    Data_Totalize(dataSet, fields, totals);
    return totals;
}

bool ForEachRec(TDataSet* dataSet, const TForEachRecProc& callback, void* userData, bool fromCurrent, bool forward)
{
    const TBookmark bookmark = Data_LockCtrls(dataSet);
    bool complete = true;
    try {
        if (!fromCurrent) {
            if (forward)
                dataSet->First();
            else
                dataSet->Last();
        }
        while (forward ? !dataSet->Eof() : !dataSet->Bof()) {
            if (!callback(dataSet, userData)) {
                complete = false;
                break;
            }
            if (forward)
                dataSet->Next();
            else
                dataSet->Prior();
        }
    } catch (...) {
        try {
            Data_UnLockCtrls(dataSet, bookmark);
        } catch (...) {
        }
        throw;
    }
    Data_UnLockCtrls(dataSet, bookmark);
    return complete;
}

namespace {

bool isTextField(const TField* f)
{
    const TFieldType t = f->DataType();
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
}

bool fieldMatches(const TField* f, const Variant& value, TLocateOptions options)
{
    if (isTextField(f) && !f->IsNull() && !value.IsNull()) {
        QString text = f->AsString();
        const QString wanted = VarToStr(value);
        if (options & loPartialKey)
            text = text.left(wanted.size());
        return text.compare(wanted, (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    return f->Value() == value;
}

bool rowMatches(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const Variant& v = fields.size() > 1 || values.IsArray() ? values.At(values.ArrayLowBound() + int(i)) : values;
        if (!fieldMatches(fields[i], v, options))
            return false;
    }
    return true;
}

// Keeps the calculated-fields event away while rows are passed over, so it runs only for the final row.
class CalcDetach {
public:
    CalcDetach(TDataSet* dataSet, bool detach) : dataSet_(detach ? dataSet : nullptr)
    {
        if (dataSet_)
            saved_ = std::exchange(dataSet_->OnCalcFields, TDataSetNotifyEvent());
    }
    ~CalcDetach() { attach(); }
    bool detached() const { return dataSet_ != nullptr; }
    void attach()
    {
        if (dataSet_)
            dataSet_->OnCalcFields = std::move(saved_);
        dataSet_ = nullptr;
    }

private:
    TDataSet* dataSet_;
    TDataSetNotifyEvent saved_;
};

} // namespace

bool Data_Locate(TDataSet* dataSet, const QString& fields, const Variant& values, TLocateOptions options,
                 bool detachCalc)
{
    if (values.IsEmpty())
        return false;
    if (dynamic_cast<TCustomMemDataSet*>(dataSet))
        return dataSet->Locate(fields, values, options);
    dataSet->CheckBrowseMode();
    if (dataSet->IsEmpty())
        return false;
    std::vector<TField*> list;
    dataSet->GetFieldList(list, fields);
    if (list.size() > 1 && (!values.IsArray() || values.ArrayCount() < int(list.size())))
        values.At(values.IsArray() ? values.ArrayLowBound() + int(list.size()) - 1 : 0);
    if (rowMatches(list, values, options))
        return true;
    return WithControlsDisabled(dataSet, [&] {
        bool found = false;
        CalcDetach calc(dataSet, detachCalc);
        const TBookmark bookmark = dataSet->Bookmark();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            if (rowMatches(list, values, options)) {
                found = true;
                break;
            }
        }
        if (!found)
            dataSet->GotoBookmark(bookmark);
        const bool refresh = calc.detached();
        calc.attach();
        if (refresh)
            dataSet->Resync();
        return found;
    });
}

bool Data_Reopen(TDataSet* dataSet, const Variant& keyValue, bool returnToCurrent, const QString& keyFields)
{
    Variant target;
    if (!keyFields.trimmed().isEmpty()) {
        if (!keyValue.IsEmpty())
            target = keyValue;
        else if (returnToCurrent && dataSet->Active() && !dataSet->IsEmpty())
            target = GetFieldValue(dataSet, keyFields);
    }
    const bool hasTarget = !target.IsEmpty();
    return WithControlsDisabled(dataSet, [&] {
        bool found = false;
        CalcDetach calc(dataSet, hasTarget);
        dataSet->Close();
        dataSet->Open();
        if (hasTarget)
            found = Data_Locate(dataSet, keyFields, target, 0, false);
        calc.attach();
        if (hasTarget)
            dataSet->Resync();
        return found;
    });
}

bool Data_Reopen(TDataSet* dataSet, const Variant& keyValue, const QString& keyFields)
{
    return Data_Reopen(dataSet, keyValue, false, keyFields);
}

bool Data_Reopen2(TDataSet* dataSet, bool returnToCurrent, const QString& keyFields)
{
    return Data_Reopen(dataSet, Variant(), returnToCurrent, keyFields);
}

bool Data_Reopen2(TDataSet* dataSet, const QString& keyFields)
{
    return Data_Reopen(dataSet, Variant(), true, keyFields);
}

// ---------------------------------------------------------------------------------------------------------------
// Required fields


void Data_CheckRec(const TDataSet* dataSet, IfxErrList* errList)
{
    for (TField* f : dataSet->Fields()) {
        if ((f->Tag & (32 | 16)) == 0 || f->ReadOnly || f->FieldKind != fkData || !f->IsNull())
            continue;
        IPtr<IfxErrLink> link = make_intf<TELField, IfxErrLink>(f);
        errList->AddMsgFmt((f->Tag & 32) ? 2 : 4, SNoFieldData, link.get(), {f->DisplayName()});
    }
}

void Data_CheckRec(const TDataSet* dataSet)
{
    IPtr<IfxErrList> list;
    GetErrListIntf(componentOf(dataSet), QString(), list);
    Data_CheckRec(dataSet, list.get());
    list->Show(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Files and cached client data

void Field_LoadImageFromProp(TDataSet* dataSet, const QString& nameField, const QString& blobField)
{
    QString fileName;
    const QString text = FieldByName(dataSet, nameField)->AsString();
    for (const QString& line : QString(text).replace(u"\r\n"_qs, u"\n"_qs).split(QRegularExpression(u"[\r\n]"_qs))) {
        if (!line.trimmed().isEmpty()) {
            fileName = line.section(u';', 0, 0).trimmed();
            break;
        }
    }
    if (fileName.isEmpty())
        return;
    const bool entered = !inEditInsertOrKey(dataSet);
    try {
        TField* blob = FieldByName(dataSet, blobField);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (entered)
            dataSet->Edit();
        blob->SetValue(QString::fromLatin1(bytes));  // BLOB values travel as one character per byte
        if (entered)
            dataSet->Post();
    } catch (...) {
        // A file that cannot be stored is ignored; an edit begun here does not stay open.
        try {
            if (entered && dataSet->State() == dsEdit)
                dataSet->Cancel();
        } catch (...) {
        }
    }
}

IPtr<IDump> CDS_GetRec(IDataBase* db, const QString& name, const Variant& id)
{
    TDataSet* dataSet = GetDBClientDS(db, name);
    if (!dataSet || !Data_Locate(dataSet, u"id"_qs, id))
        BUG(u"CDS_GetRec: %s, id = %s"_qs, {name, VarToStr(id)});
    IPtr<IDump> rec;
    Data_GetRec(dataSet, rec);
    return rec;
}

// ---------------------------------------------------------------------------------------------------------------
// Row snapshots

TDSRec::~TDSRec() = default;

void TDSRec::Reload()
{
    Data_UpdateRec(dataSet_);
    Data_GetRec(dataSet_, rec_);
}

void TDSRec::Write()
{
    if (!rec_)
        return;
    editAndPost(dataSet_, [&] {
        std::vector<TField*> targets;
        std::vector<Variant> values;
        for (int i = 0; i < rec_->get_Count(); ++i) {
            TField* f = nullptr;
            if (FieldByName(dataSet_, rec_->get_Name(i), f)) {
                targets.push_back(f);
                values.push_back(rec_->get_Value(i));
            }
        }
        writeFields(targets, values);
    });
}

bool TDSRec::Modified()
{
    Data_UpdateRec(dataSet_);
    IPtr<IDump> now;
    Data_GetRec(dataSet_, now);
    if (!rec_)
        return !now->IsEmpty();
    if (now->get_Count() != rec_->get_Count())
        return true;
    for (int i = 0; i < now->get_Count(); ++i) {
        const int j = rec_->IndexOf(now->get_Name(i));
        if (j < 0 || !(rec_->get_Value(j) == now->get_Value(i)))
            return true;
    }
    return false;
}

void GetDSRec(TDataSet* dataSet, IPtr<IDSRec>& rec)
{
    rec = make_intf<TDSRec, IDSRec>(dataSet);
    rec->Reload();
}
