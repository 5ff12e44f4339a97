#include "GdsProps.h"

#include "EntIntf.h"
#include "GdsObjProps.h"
#include "GdsServ.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"

namespace {

Variant OrNull(const Variant& v)
{
    return v.IsEmpty() ? Variant(Null) : v;
}

void PropControl(IDataBase* db, const QString& proc, TUpdateKind kind, int ownerID, int propID, int nn,
                 const Variant& valueID, const Variant& valueTag, bool valueChanged)
{
    // The procedures take the kind's ordinal: 0 change, 1 insert, 2 delete.
    RunSQLProc(db, proc,
               PutParam(QStringLiteral("ID"), ownerID,
               PutParam(QStringLiteral("UpdateKind"), int(kind),
               PutParam(QStringLiteral("PROP_ID"), propID,
               PutParam(QStringLiteral("NN"), nn,
               PutParam(QStringLiteral("ChngValue"), valueChanged ? 1 : 0,
               PutParam(QStringLiteral("VALUE_ID"), OrNull(valueID), ftInteger,
               PutParam(QStringLiteral("VALUE_TAG"), OrNull(valueTag), ftFloat))))))));
}

// The attachment of the property in the goods item's "gdprops", made when missing and asked for.
IPtr<IfxEntityObject> PropAttach(IfxEntityWorkSet* workSet, int goodID, int propID, bool create)
{
    IPtr<IfxEntityObject> good;
    workSet->Open(QStringLiteral("GOOD"), goodID, good);
    IPtr<IfxEntityItems> props = good->GetObjItems(QStringLiteral("gdprops"), true);
    IPtr<IfxEntityObject> attach;
    if (props->Locate(QStringLiteral("PROP_ID"), Variant(propID), 0)) {
        props->GetItem(attach);
        return attach;
    }
    if (!create)
        return nullptr;
    props->Add(attach);
    attach->set_FieldValue(QStringLiteral("GOOD_ID"), Variant(goodID));
    attach->set_FieldValue(QStringLiteral("PROP_ID"), Variant(propID));
    attach->set_FieldValue(QStringLiteral("VALUE_ID"), Variant(-1));
    return attach;
}

int IntOr(const Variant& v, int def)
{
    return v.IsEmptyOrNull() ? def : v.ToInt();
}

}  // namespace

bool DefinePropValue(IDataBase* db, int propID, const Variant& valueID, const QString& valueText,
                     const Variant& valueTag, Variant& resultID, Variant& resultTag)
{
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("GOOD_DEFINEPROPVALUE"),
               PutParam(QStringLiteral("prop_id"), propID,
               PutParam(QStringLiteral("value_id"), OrNull(valueID), ftInteger,
               PutParam(QStringLiteral("value_str"), valueText, ftString,
               PutParam(QStringLiteral("value_tag"), OrNull(valueTag), ftFloat,
               PutAsOut(QStringLiteral("resval_id"), ftInteger, PutAsOut(QStringLiteral("resval_tag"), ftFloat,
               PutAsOut(QStringLiteral("newflag"), ftInteger))))))),
               out);
    resultID = out->get_ByName(QStringLiteral("resval_id"));
    resultTag = out->get_ByName(QStringLiteral("resval_tag"));
    return IntOr(out->get_ByName(QStringLiteral("newflag")), 0) > 0;
}

void Goods_CheckPropUsed(IDataBase* db, int valueID, int propID)
{
    RunSQLProc(db, QStringLiteral("GOOD_CheckPropUsed"),
               PutParam(QStringLiteral("ID"), valueID, PutParam(QStringLiteral("PARENT_ID"), propID)));
}

void GoodPropsForceDesc(IDataBase* db, int propID, const Variant& valueID)
{
    RunSQLProc(db, QStringLiteral("GOOD_PropsForceDescr"),
               PutParam(QStringLiteral("Prop_ID"), propID, PutParam(QStringLiteral("Value_ID"), OrNull(valueID), ftInteger)));
}

void GoodGroupPropCtrl(IDataBase* db, TUpdateKind kind, int groupID, int propID, int nn, const Variant& valueID,
                       const Variant& valueTag, bool valueChanged)
{
    PropControl(db, QStringLiteral("GOOD_GroupPropControl"), kind, groupID, propID, nn, valueID, valueTag, valueChanged);
}

void GoodPropCtrl(IDataBase* db, TUpdateKind kind, int goodID, int propID, int nn, const Variant& valueID,
                  const Variant& valueTag, bool valueChanged)
{
    PropControl(db, QStringLiteral("GOOD_PropControl"), kind, goodID, propID, nn, valueID, valueTag, valueChanged);
    RunSQL(db, QStringLiteral("update GOODS set EDIT_TIME = null where ID = :ID"), PutParam(QStringLiteral("ID"), goodID));
}

void UpdateGoodsDsc(IDataBase* db, int goodID)
{
    RunSQLProc(db, QStringLiteral("GOOD_FormDescription"),
               PutParam(QStringLiteral("GOOD_ID"), goodID, PutParam(QStringLiteral("Separator"), QStringLiteral(" "))));
}

Variant Good_RunPropValueUpdateSQL(IDataBase* db, TUpdateKind kind, int propID, const Variant& valueID,
                                   const QString& valueName)
{
    Variant id = valueID;
    if (kind == ukInsert && IntOr(id, 0) <= 0)
        id = Variant(int(db->GenID(QStringLiteral("GOODSGROUPS"), 1)));
    RunUpdateSQL(db, kind, QStringLiteral("GOODSGROUPS"),
                 PutAsKey(QStringLiteral("ID"), id,
                 PutParam(QStringLiteral("NAME"), valueName,
                 PutParam(QStringLiteral("TYPE_ID/I"), 2,
                 PutParam(QStringLiteral("PARENT_ID/I"), propID)))));
    return kind == ukDelete ? Variant(Null) : id;
}

void PostProp(TDataSet* dataSet, const QString& ownerColumn, int ownerID, int nn, int propID, const Variant& valueID,
              const Variant& valueName, const Variant& valueTag)
{
    if (dataSet->State() != dsInsert && dataSet->State() != dsEdit)
        return;
    dataSet->FieldByName(ownerColumn)->SetValue(Variant(ownerID));
    dataSet->FieldByName(QStringLiteral("NN"))->SetValue(Variant(nn));
    dataSet->FieldByName(QStringLiteral("PROP_ID"))->SetValue(Variant(propID));
    if (!valueID.IsEmpty())
        dataSet->FieldByName(QStringLiteral("VALUE_ID"))->SetValue(valueID);
    if (!valueName.IsEmpty())
        dataSet->FieldByName(QStringLiteral("VALUE_NAME"))->SetValue(valueName);
    if (!valueTag.IsEmpty())
        dataSet->FieldByName(QStringLiteral("VALUE_TAG"))->SetValue(valueTag);
    dataSet->Post();
}

void PostSysProp(TDataSet* dataSet, const QString& ownerColumn, int ownerID, int propID, const Variant& value,
                 const QString& valueColumn)
{
    const bool isNull = value.IsEmptyOrNull();
    if (dataSet->Locate(QStringLiteral("PROP_ID"), Variant(propID))) {
        const Variant stored = dataSet->FieldByName(valueColumn)->Value();
        const bool sameValue = stored.IsEmptyOrNull() ? isNull : (!isNull && VarToStr(stored) == VarToStr(value));
        const Variant owner = dataSet->FieldByName(ownerColumn)->Value();
        const bool sameOwner = !owner.IsEmptyOrNull() && owner.ToInt() == ownerID;
        if (sameValue && sameOwner)
            return;
        if (isNull) {
            dataSet->Delete();
            return;
        }
        dataSet->Edit();
    } else {
        if (isNull)
            return;
        dataSet->Append();
    }
    if (dataSet->State() == dsInsert || dataSet->State() == dsEdit) {
        const QString column = valueColumn.toUpper();
        PostProp(dataSet, ownerColumn, ownerID, -1, propID, column == QLatin1String("VALUE_ID") ? value : Variant(),
                 column == QLatin1String("VALUE_NAME") ? value : Variant(),
                 column == QLatin1String("VALUE_TAG") ? value : Variant());
    }
}

void Good_SyncPropsFromCert(IDataBase* db, int goodID, int certID)
{
    const QString list = VarToStr(DBDef(db, QStringLiteral("GOOD.SYNC_CERT_PROPS_IDS"), Variant(QString())));
    QStringList ids;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // Only integers enter the statements.
        if (ok)
            ids << QString::number(id);
    }
    if (ids.isEmpty())
        return;
    const QString in = ids.join(u',');
    RunSQL(db, QStringLiteral("delete from PROP$ATTACH where CODE = 'GOOD' and OBJ_ID = :G and PROP_ID in (%1)").arg(in),
           PutParam(QStringLiteral("G"), goodID));
    if (certID > 0)
        RunSQL(db, QStringLiteral("insert into PROP$ATTACH (OBJ_ID, CODE, PROP_ID, NN, FLAGS, VS, VN, VD, V_ID)"
                                  " select :G, 'GOOD', PROP_ID, NN, FLAGS, VS, VN, VD, V_ID from PROP$ATTACH"
                                  " where CODE = 'GDCERT' and OBJ_ID = :C and PROP_ID in (%1) order by ID").arg(in),
               PutParam(QStringLiteral("G"), goodID, PutParam(QStringLiteral("C"), certID)));
}

void TfxGoodPr::DefineGdPropValue(IfxEntityWorkSet* workSet, int propID, const QString& valueName, Variant& valueID)
{
    valueID = Variant(Null);
    if (valueName.isEmpty())
        return;
    IPtr<IfxEntityObject> prop;
    workSet->Open(QStringLiteral("GDPROP"), propID, prop);
    IPtr<IfxEntityItems> values = prop->GetObjItems(QStringLiteral("values"), true);
    IPtr<IfxEntityObject> value;
    if (values->Locate(QStringLiteral("NAME"), Variant(valueName), loCaseInsensitive)) {
        values->GetItem(value);
    } else {
        values->Add(value);
        value->set_FieldValue(QStringLiteral("PARENT_ID"), Variant(propID));
        value->set_FieldValue(QStringLiteral("TYPE_ID"), Variant(2));
        value->set_FieldValue(QStringLiteral("NAME"), Variant(valueName));
        value->Save();
    }
    valueID = Variant(value->get_ID());
}

void TfxGoodPr::DefineGdPropValue(IfxEntityWorkSet* workSet, int propID, const QString& valueName, Variant& valueID,
                                  Variant& valueTag)
{
    DefineGdPropValue(workSet, propID, valueName, valueID);
    valueTag = Variant();
}

void TfxGoodPr::UpdateGdProp(IfxEntityWorkSet* workSet, int goodID, int propID, const QString& valueName, int mode,
                             bool force)
{
    if (propID <= 0 || mode < 0 || mode > 2)
        return;
    Variant valueID, valueTag;
    if (mode == 2) {
        DefineGdPropValue(workSet, propID, valueName, valueID, valueTag);
    } else {
        if (valueName.isEmpty())
            return;
        DefineGdPropValue(workSet, propID, valueName, valueID, valueTag);
        if (valueID.IsEmptyOrNull())
            return;
    }
    IPtr<IfxEntityObject> attach = PropAttach(workSet, goodID, propID, mode != 1);
    if (!attach)
        return;
    if (mode != 1 && !force && IntOr(attach->get_FieldValue(QStringLiteral("VALUE_ID")), -1) >= 1)
        return;
    attach->set_FieldValue(QStringLiteral("VALUE_ID"), OrNull(valueID));
    attach->set_FieldValue(QStringLiteral("VALUE_TAG"), OrNull(valueTag));
    attach->Save();
}

void TfxGoodPr::UpdateGdProp(IfxEntityWorkSet* workSet, int goodID, int propID, const QString& valueName,
                             bool onlyExisting, bool force)
{
    UpdateGdProp(workSet, goodID, propID, valueName, onlyExisting ? 1 : 0, force);
}

Variant TfxGoodPr::GetPropVal(IDataBase* db, int goodID, int propID, const QString& column)
{
    static const QStringList columns = {QStringLiteral("VALUE_ID"), QStringLiteral("VALUE_NAME"),
                                        QStringLiteral("VALUE_TAG"), QStringLiteral("NN")};
    // The column name goes into the SQL text: only the procedure's own columns are taken.
    if (!columns.contains(column, Qt::CaseInsensitive))
        DIE(QStringLiteral("Некорректное имя поля: %1").arg(column));
    const Variant v = RunSQL(db, QStringLiteral("select %1 from GOOD_PROPVALUE(:G, :P, 1)").arg(column.toUpper()),
                             PutParam(QStringLiteral("G"), goodID, PutParam(QStringLiteral("P"), propID)));
    return v.IsEmpty() ? Variant(Null) : v;
}

void TfxGoodPr::UpdateObjProp(IfxEntityWorkSet* workSet, int goodID, const QString& text, int propID)
{
    IPtr<IDataBase> db = workSet->get_DB();
    IPtr<IProp> prop = GoodsPropIntf(db.get());
    prop->Load(propID);
    if (prop->get_VType() != QLatin1String("P"))
        BUG(QStringLiteral("Тип аналитики не поддерживается"));

    IPtr<IObjProps> objProps = GoodsObjPropsIntf(db.get());
    const QString objCode = QStringLiteral("GOOD");
    objProps->Open(objCode, goodID);
    IPtr<IObjPropItem> attached = objProps->FindProp(propID);

    IPtr<IPropValueListItem> value = prop->get_Values()->Append();
    value->set_Value(Variant(PropFileNames(text)));
    value->set_Info(text);
    prop->SaveValues();

    // The attachment row of the object.
    if (attached)
        RunUpdateSQL(db.get(), ukModify, QStringLiteral("PROP$ATTACH"),
                     PutParam(QStringLiteral("V_ID"), value->get_ID(), PutAsKey(QStringLiteral("ID"), attached->get_ID())));
    else
        RunUpdateSQL(db.get(), ukInsert, QStringLiteral("PROP$ATTACH"),
                     PutParam(QStringLiteral("NN"), objProps->get_Count(),
                              PutParam(QStringLiteral("CODE"), Variant(objCode),
                                       PutParam(QStringLiteral("OBJ_ID"), goodID,
                                                PutParam(QStringLiteral("PROP_ID"), propID,
                                                         PutParam(QStringLiteral("V_ID"), value->get_ID()))))));
}
