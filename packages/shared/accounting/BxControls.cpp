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

// ---- plans tabs
TBxPlansTab::TBxPlansTab(QObject* AOwner) : QTabBar(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!detached_)
            Change(index);
    });
}

TBxPlansTab::~TBxPlansTab()
{
    plans_ = nullptr;
    db_ = nullptr;
}

void TBxPlansTab::Change(int index)
{
    SetActiveTab(index);
}

void TBxPlansTab::Init(int self_ID, int plan_ID, bool force)
{
    if (!db_)
        db_ = DBSession()->GetDefaultDataBase();
    self_ID = qMax(self_ID, 0);
    if (self_ID != self_ID_ || force || !plans_) {
        self_ID_ = self_ID;
        Variant key;
        TDataSet* ds = filterDataSet_;
        // A client query names its key fields; other data sets are keyed by ID.
        QString keyName = ds ? ds->property("KeyFields").toString() : QString();
        if (keyName.isEmpty())
            keyName = QStringLiteral("ID");
        if (ds && ds->Active() && !ds->IsEmpty()) {
            try {
                key = ds->FieldValues(keyName);
            } catch (...) {
                // Without its key field the row is simply not looked for again.
            }
        }
        const int oldPlan = plans_ ? GetPlan_ID() : -1;
        detached_ = true;
        try {
            while (count() > 0)
                removeTab(0);
            plans_ = GetPlanListIntf(db_.get(), self_ID);
            if (!plans_->IsEmpty())
                for (plans_->First(); !plans_->Eof(); plans_->Next())
                    if (IPtr<IPlan> plan = plans_->get_Plan())
                        setTabData(addTab(plan->get_Name()), plan->get_ID());
            SetActiveTab(IndexOfPlan_ID(plan_ID >= 1 ? plan_ID : oldPlan));
            if (GetPlan_ID() == oldPlan && !key.IsEmptyOrNull() && ds)
                ds->Locate(keyName, key);
        } catch (...) {
            detached_ = false;
            DoAdjustVisible();
            throw;
        }
        detached_ = false;
        DoAdjustVisible();
    } else if (GetPlan_ID() != plan_ID) {
        SetPlan_ID(plan_ID);
    }
}

void TBxPlansTab::Rebuild()
{
    Init(self_ID_, GetPlan_ID(), true);
}

int TBxPlansTab::IndexOfPlan_ID(int id) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toInt() == id)
            return i;
    return -1;
}

void TBxPlansTab::SetActiveTab(int index)
{
    if (index >= 0) {
        const bool was = detached_;
        detached_ = true;
        setCurrentIndex(index);
        detached_ = was;
    }
    if (TDataSet* ds = filterDataSet_; ds && ds->Filtered()) {
        ds->SetFiltered(false);
        ds->SetFiltered(true);
    }
    if (OnPlanChange.Assigned())
        OnPlanChange(this);
}

void TBxPlansTab::SetDataSet(TDataSet* dataSet)
{
    filterDataSet_ = dataSet;
    if (!dataSet)
        return;
    oldFilterRecord_ = dataSet->OnFilterRecord();
    dataSet->SetOnFilterRecord([this](TDataSet* ds, bool& accept) { FilterRecord(ds, accept); });
}

IPtr<IPlan> TBxPlansTab::GetPlan()
{
    IPtr<IPlan> plan;
    if (plans_ && GetPlan_ID() >= 0)
        plans_->FindPlan(QStringLiteral("ID"), GetPlan_ID(), plan, false);
    return plan;
}

int TBxPlansTab::GetPlan_ID() const
{
    const int index = currentIndex();
    return index >= 0 ? tabData(index).toInt() : -1;
}

void TBxPlansTab::SetAutoHide(bool value)
{
    autoHide_ = value;
    DoAdjustVisible();
}

void TBxPlansTab::DoAdjustVisible()
{
    setVisible(!autoHide_ || count() > 1);
}

void TBxPlansTab::FilterRecord(TDataSet* dataSet, bool& accept)
{
    accept = true;
    if (oldFilterRecord_.Assigned())
        oldFilterRecord_(dataSet, accept);
    if (!accept)
        return;
    TField* field = FilterFieldName.isEmpty() ? nullptr : dataSet->FindField(FilterFieldName);
    accept = field && field->AsInteger() == GetPlan_ID();
}

namespace {
const bool registered = [] {
    RegisterClasses<TDocClassesCombo, TBxPlanCombo, TBxSelfCombo, TBxPlansTab>();
    return true;
}();
}  // namespace
