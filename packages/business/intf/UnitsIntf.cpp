#include "UnitsIntf.h"

#include "FieldAnnotations.h"
#include "GenCache.h"
#include "SysServ.h"

namespace {

const QString SUnitCaps = QStringLiteral("UNIT_CAPS");

bool SameValue(const Variant& value, int expected)
{
    return !value.IsEmptyOrNull() && value.ToInt() == expected;
}

}  // namespace

QString TfxUnitCapsPr::GetBoldText(const QString& alias, IfxDSPr* dsPr, TDataSet* dataSet)
{
    if (!dsPr || !dataSet || dataSet->IsEmpty())
        return {};
    IPtr<IfxSQLPrData> sql = dsPr->get_SQLPrData();
    const QString reference = alias.isEmpty() ? SUnitCaps : alias;
    TSQLTableInfo table;
    if (!sql->FindTable(reference, !alias.isEmpty(), table))
        BUG(QString());
    const QString tableAlias = sql->ResolveTableAlias(reference);
    const QStringList names = sql->GetFieldList(tableAlias, u';', false).split(u';', Qt::SkipEmptyParts);
    const QStringList columns = sql->GetFieldList(tableAlias, u';', true).split(u';', Qt::SkipEmptyParts);
    QStringList parts;
    for (qsizetype i = 0; i < names.size() && i < columns.size(); ++i) {
        if (columns[i].compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
            continue;
        TField* field = dataSet->FindField(names[i]);
        if (!field || !(field->Tag & 1))  // the column flag of the field annotations
            continue;
        const QString text = field->Text();
        if (!text.isEmpty())
            parts << field->DisplayLabel() + QStringLiteral(": <b>") + text + QStringLiteral("</b>");
    }
    return parts.join(QStringLiteral("   "));
}

void TfxUnitCapsPr::UpdateRec(TUpdateKind uk, IfxDSPr* dsPr, IDBGenCache* genCache, const QString& linkField,
                              const QString& alias, int objType_ID, int obj_ID)
{
    if ((uk != ukModify && uk != ukInsert) || !dsPr || !dsPr->TableExists(alias))
        return;
    TField* typeField = nullptr;
    TField* objField = nullptr;
    if (!dsPr->FindFieldByOrigin(alias, QStringLiteral("OBJ_TYPE_ID"), typeField) ||
        !dsPr->FindFieldByOrigin(alias, QStringLiteral("OBJ_ID"), objField))
        return;
    TDataSet* dataSet = dsPr->get_DataSet();
    TField* link = dataSet->FieldByName(linkField);
    const Variant linkValue = link->Value();
    if (linkValue.IsEmptyOrNull() || linkValue.ToInt() <= 0) {
        TField* idField = dsPr->FieldByOrigin(alias, QStringLiteral("ID"));
        TUpdateKind kind = ukInsert;
        Variant id;
        if (uk == ukModify && SameValue(typeField->OldValue(), objType_ID) && SameValue(objField->OldValue(), obj_ID)) {
            kind = ukModify;
            id = idField->OldValue();
        } else {
            id = genCache->GetNextID(SUnitCaps);
        }
        link->SetValue(id);
        idField->SetValue(id);
        typeField->SetValue(objType_ID);
        objField->SetValue(obj_ID);
        dsPr->ApplyTableUpdate(kind, alias, dataSet, QStringLiteral("ID"));
    } else if (uk == ukModify && SameValue(typeField->Value(), objType_ID) && SameValue(objField->Value(), obj_ID)) {
        dsPr->ApplyTableUpdate(ukModify, alias, dataSet, QStringLiteral("ID"));
    }
}
