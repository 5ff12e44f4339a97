#include "BxControls.h"

#include "DBClasses.h"
#include "FacesServ.h"
#include "SQLParams.h"
#include "SysClasses.h"

namespace {
const QString AllSelfsSQL =
    QStringLiteral("SELECT DISTINCT F.ID, F.Name FROM BxSelfsPlansAttach A LEFT JOIN Faces F ON (A.Self_ID = F.ID) ");
}  // namespace

TBxListCombo::TBxListCombo(QObject* AOwner) : TDBListCombo(AOwner)
{
    SetStyle(csDropDownList);
}

void TBxListCombo::DoAfterBuild()
{
    if (keyAll_)
        AddItem(0, AllText(), -1, Null);
    TDBListCombo::DoAfterBuild();
    if (!DataLinked())
        return;
    try {
        const Variant key = FieldLink()->Field()->Value();
        if (key.IsEmptyOrNull() || key.ToInt() <= 0 || IndexOfKey(key) >= 0)
            return;
        AddItem(count(), MissingKeyText(key.ToInt()), key.ToInt(), Null);
    } catch (...) {
        // The extra item is a convenience; a failing lookup leaves the list as it is.
    }
}

QString TBxListCombo::KeyMacro(const QString& alias, const QString& field) const
{
    const int key = GetKeyAsInt();
    return key > 0 ? QStringLiteral("AND %1.%2 = %3").arg(alias, field).arg(key) : QString();
}

// ---- document classes
TDocClassesCombo::TDocClassesCombo(QObject* AOwner) : TBxListCombo(AOwner)
{
    SetListSQL({QStringLiteral("SELECT ID, Name FROM DocClasses ORDER BY ID")});
}

QString TDocClassesCombo::AllText() const
{
    return QStringLiteral("Все документы");
}

QString TDocClassesCombo::MissingKeyText(int key)
{
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!ds || ds->State() != dsBrowse)
        return {};
    // Found by locating, then the row the box is bound to is made current again.
    const TBookmark here = ds->GetBookmark();
    QString name;
    ds->DisableControls();
    try {
        if (ds->Locate(QStringLiteral("ID"), key))
            if (TField* field = ds->FindField(QStringLiteral("NAME")))
                name = field->AsString();
        ds->GotoBookmark(here);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    return name;
}

// ---- plans of accounts
TBxPlanCombo::TBxPlanCombo(QObject* AOwner) : TBxListCombo(AOwner)
{
    SetListSQL({QStringLiteral("SELECT A.ID, A.DISPLAYNAME, A.FLAGS FROM BXACNTS A WHERE A.TYPE_ID = 0 ORDER BY 2,1")});
    SetKeyNameField(QStringLiteral("DISPLAYNAME"));
}

QString TBxPlanCombo::AllText() const
{
    return QStringLiteral("По всем планам счетов");
}

QString TBxPlanCombo::MissingKeyText(int key)
{
    IPtr<IDump> r;
    RunSelectSQL(DBSession()->GetDataBase(DataBaseName()).get(),
                 QStringLiteral("SELECT DISPLAYNAME FROM BXACNTS WHERE ID = :ID"), PutParam("ID", key), r, false);
    return r ? VarToStr(r->get_ByName(QStringLiteral("DISPLAYNAME"))) : QString();
}

// ---- organisations of plans
TBxSelfCombo::TBxSelfCombo(QObject* AOwner) : TBxListCombo(AOwner)
{
    SetListSQL({AllSelfsSQL});
}

QString TBxSelfCombo::AllText() const
{
    return QStringLiteral("<По всем организациям>");
}

QString TBxSelfCombo::MissingKeyText(int key)
{
    return FaceName(DataBaseName(), key);
}

void TBxSelfCombo::SetPlan_ID(int plan_ID)
{
    plan_ID_ = plan_ID;
    SetListSQL({plan_ID <= 0 ? AllSelfsSQL
                             : QStringLiteral("SELECT F.ID, F.Name FROM BxSelfsPlansAttach A JOIN Faces F ON "
                                              "(A.Self_ID = F.ID) WHERE A.Plan_ID = %1")
                                   .arg(plan_ID)});
    const Variant key = KeyValue();
    RebuildItems();
    try {
        // The rebuilt box may still hold a key its new list lacks; that counts as a failed choice.
        if (IndexOfKey(key) < 0)
            throw Exception(QString());
        SetKeyValue(key);
    } catch (...) {
        if (KeyAll())
            try {
                SetKeyValue(-1);
            } catch (...) {
            }
    }
}

namespace {
const bool registered = [] {
    RegisterClasses<TDocClassesCombo, TBxPlanCombo, TBxSelfCombo>();
    return true;
}();
}  // namespace
