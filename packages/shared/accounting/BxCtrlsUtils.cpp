#include "BxCtrlsUtils.h"

#include "AppIntf.h"
#include "ComponentModel.h"
#include "DB.h"
#include "DBFilter.h"
#include "Messages.h"
#include "DBGrids.h"
#include "DBListCombo.h"
#include "Format.h"
#include "SQLParams.h"

#include <QLineEdit>

namespace {

// Runs work with the box's change event detached, re-attaching it on every way out.
template <class F>
void withoutChange(TDBListCombo* combo, F&& work)
{
    TNotifyEvent saved = combo->OnChanged;
    combo->OnChanged = TNotifyEvent();
    try {
        work();
    } catch (...) {
        combo->OnChanged = saved;
        throw;
    }
    combo->OnChanged = saved;
}

// Walks with the controls off; keepPos re-locates the row of the key at the end.
template <class F>
void walk(TDataSet* ds, bool keepPos, const QString& keyField, F&& work)
{
    Variant key;
    Data_DisableCtrls(ds, keepPos ? keyField : QString(), key);
    try {
        work();
    } catch (...) {
        Data_EnableCtrls(ds, key, keepPos ? keyField : QString());
        throw;
    }
    Data_EnableCtrls(ds, key, keepPos ? keyField : QString());
}

}  // namespace

qintptr SendOwnerMessage(QObject* control, int msg, qintptr wParam, qintptr lParam)
{
    QObject* owner = control ? Owner(control) : nullptr;
    return owner ? SendMessage(owner, msg, wParam, lParam) : 0;
}

QString FilterAction_GetMappingStr(TDSFilterAction* action, TCustomDBGrid* /*grid*/)
{
    if (!action || !action->Active() || !action->DataSet())
        return {};
    QString result;
    for (const QString& mapping : action->Mappings()) {
        const int eq = mapping.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = mapping.left(eq).trimmed();
        TField* field = action->DataSet()->FindField(name);
        if (!field)
            continue;
        QString text = mapping.left(eq) + QStringLiteral(": ") + mapping.mid(eq + 1);
        const int at = text.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, name.size(), field->DisplayLabel());
        result += text + u';';
    }
    return result.left(250);
}

void PutFilterParams(IPersistStg* storage, TDSFilterAction* action)
{
    PutPersistObjs(storage, {action});
}

void GetFilterParams(IPersistStg* storage, TDataSet* dataSet, TDSFilterAction* action, bool keepActive)
{
    GetPersistObjs(storage, {action});
    if (!keepActive)
        action->SetActive(false);
    action->SetDataSet(dataSet);
}

void DoActivateCombo(TDBListCombo* combo)
{
    withoutChange(combo, [&] { combo->SetActive(true); });
}

void SetComboKeyValue(TDBListCombo* combo, int key, bool force, int defaultKey)
{
    withoutChange(combo, [&] {
        if (!combo->Active())
            combo->SetActive(true);
        const int current = combo->GetKeyAsInt();
        if (key == current || (!force && current == defaultKey))
            return;
        try {
            combo->SetKeyValue(key);
        } catch (...) {
            try {
                combo->SetKeyValue(defaultKey);
            } catch (...) {
            }
        }
    });
}

void SetRangeText(QLineEdit* edit, TDateTime from, TDateTime to)
{
    edit->setText(QStringLiteral("C %1 по %2").arg(DateToStr(from), DateToStr(to)));
}

void SetAcntText(IDataBase* db, QLineEdit* edit, int& acnt_ID)
{
    IPtr<IDump> row;
    if (!RunSelectSQL(db, QStringLiteral("SELECT NAME FROM BXACNTS WHERE ID = :ID"), PutParam("ID", acnt_ID), row)) {
        acnt_ID = -1;
        edit->setText(QString());
        return;
    }
    edit->setText(QStringLiteral("Счет ") + VarToStr(row->get_ByName(QStringLiteral("NAME"))));
}

void SetSelectedColumn(TCustomDBGrid* grid, const QString& fieldName)
{
    TDBGridColumns* columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        column->SetVisible(true);
        for (int c = 0; c < grid->FieldCount(); ++c)
            if (grid->Fields(c) && grid->Fields(c)->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
                grid->SetSelectedIndex(c);
                break;
            }
        return;
    }
}

void Grid_ChangeSelect(TCustomDBGrid* grid, bool toggle, bool select, const QString& matchField,
                       const Variant& matchValue, bool keepPos, const QString& keyField)
{
    TDataSet* ds = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!ds || ds->IsEmpty())
        return;
    TField* match = matchField.trimmed().isEmpty() ? nullptr : ds->FindField(matchField);
    TBookmarkList* rows = grid->SelectedRows();
    walk(ds, keepPos, keyField, [&] {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (match && VarToStr(match->Value()) != VarToStr(matchValue))
                continue;
            const bool selected = rows->CurrentRowSelected();
            rows->SetCurrentRowSelected(selected && !toggle ? true : (!selected && select));
        }
    });
}

void Grid_RevSelect(TCustomDBGrid* grid, bool keepPos, const QString& keyField)
{
    Grid_ChangeSelect(grid, true, true, QString(), Variant(), keepPos, keyField);
}

void Data_CopyVariant(TDataSet* dataSet, const QList<Variant>& values, const QString& fields)
{
    for (const QString& name : fields.split(u';', Qt::SkipEmptyParts)) {
        TField* field = dataSet->FieldByName(name.trimmed());
        const int index = field->Index();
        if (index >= 0 && index < values.size())
            field->SetValue(values[index]);
    }
}

void Data_DisableCtrls(TDataSet* dataSet, const QString& keyField, Variant& key)
{
    key = Variant();
    if (!keyField.isEmpty() && !dataSet->IsEmpty())
        key = dataSet->FieldByName(keyField)->Value();
    dataSet->DisableControls();
}

bool Data_EnableCtrls(TDataSet* dataSet, const Variant& key, const QString& keyField, int options)
{
    bool found = false;
    try {
        if (!keyField.isEmpty() && !key.IsEmptyOrNull())
            found = dataSet->Locate(keyField, key, options);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return found;
}

void Data_DeleteTree(TDataSet* dataSet)
{
    const Variant id = dataSet->FieldByName(QStringLiteral("ID"))->Value();
    while (dataSet->Locate(QStringLiteral("PARENT_ID"), id))
        Data_DeleteTree(dataSet);
    if (dataSet->Locate(QStringLiteral("ID"), id))
        dataSet->Delete();
}

void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*)>& proc, bool allRecords, bool keepPos,
                  const QString& keyField)
{
    const QString filter = dataSet->Filter();
    const bool filtered = dataSet->Filtered();
    auto restore = [&] {
        if (allRecords) {
            dataSet->SetFilter(filter);
            dataSet->SetFiltered(filtered);
        }
    };
    walk(dataSet, keepPos, keyField, [&] {
        if (allRecords)
            dataSet->SetFiltered(false);
        try {
            if (!dataSet->IsEmpty())
                for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                    proc(dataSet);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    });
}

void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*, Variant&)>& proc, Variant& value,
                  bool allRecords, bool keepPos, const QString& keyField)
{
    Data_LookAll(dataSet, std::function<void(TDataSet*)>([&](TDataSet* ds) { proc(ds, value); }), allRecords, keepPos,
                 keyField);
}

void Data_LookAll(TDataSet* dataSet, const std::function<void(TDataSet*, const Variant&)>& proc, const Variant& value,
                  bool allRecords, bool keepPos, const QString& keyField)
{
    Data_LookAll(dataSet, std::function<void(TDataSet*)>([&](TDataSet* ds) { proc(ds, value); }), allRecords, keepPos,
                 keyField);
}

void Data_LookAll(TDataSet* dataSet, const std::function<void()>& proc, bool allRecords, bool keepPos,
                  const QString& keyField)
{
    Data_LookAll(dataSet, std::function<void(TDataSet*)>([&](TDataSet*) { proc(); }), allRecords, keepPos, keyField);
}
