#include "DataSetHelpers.h"

#include "Format.h"
#include "SysClasses.h"
#include "SysServ.h"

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
    dataSet->DisableControls();
    try {
        dataSet->SetFiltered(false);
        dataSet->SetFiltered(true);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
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
