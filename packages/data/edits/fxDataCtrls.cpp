#include "fxDataCtrls.h"
#include "DBClasses.h"
#include "DataObjs.h"
#include "DBGrids.h"
#include "Forms.h"
#include "Messages.h"
#include "SysServ.h"

void TfxDataObjectLink::Assign(const TfxDataObjectLink* source)
{
    if (!source)
        return;
    Code = source->Code;
    KeyName = source->KeyName;
}

bool TfxDataObjectLink::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("KeyName"))
        return KeyName.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0;
    return true;
}

bool TfxDataObjectLink::Edit(TDataSet* dataSet, const QString& fieldName)
{
    const QString owner = QString::fromLatin1(metaObject()->className());
    if (Code.isEmpty())
        DIE(owner + QStringLiteral(": ") + QStringLiteral("Код объекта данных неопределен"));
    if (!dataSet)
        DIE(owner + QStringLiteral(": DataSet = nil"));
    TField* field = dataSet->FieldByName(fieldName);
    IPtr<IfxDataParams> params;
    GetDataObjIntf(DBSession()->GetDefaultDataBase().get(), Code, params);
    params->set_ByName(QStringLiteral("reset"), 1);
    const int id = field->IsNull() ? 0 : field->AsInteger();
    bool done;
    if (id >= 1) {
        params->set_ByName(QStringLiteral("ID"), id);
        done = params->Exec(ukModify);
    } else {
        done = params->Exec(ukInsert);
    }
    if (done) {
        const Variant newId = params->get_ByName(QStringLiteral("ID"));
        if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
            dataSet->Edit();
        if (newId.IsEmptyOrNull() || newId.ToInt() < 1)
            field->Clear();
        else
            field->SetValue(newId);
    }
    return done;
}

void TfxDataButtonDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    button_->UpdateChecked();
}

void TfxDataButtonDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    button_->UpdateChecked();
}

TfxDataButton::TfxDataButton(QObject* AOwner)
    : TfxCustomButton(AOwner), link_(std::make_unique<TfxDataButtonDataLink>(this)),
      dataObject_(new TfxDataObjectLink(this))
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (Mode() == xbmPopup)
            return;
        SafeHandle([this] { lastResult_ = dataObject_->Edit(DataSet(), DataField()); });
    });
}

TfxDataButton::~TfxDataButton()
{
    disconnect(sourceDestroyed_);
    link_->SetDataSource(nullptr);
}

void TfxDataButton::SetDataSource(TDataSource* value)
{
    disconnect(sourceDestroyed_);
    link_->SetDataSource(value);
    if (value)
        sourceDestroyed_ = connect(value, &QObject::destroyed, this, [this] { link_->SetDataSource(nullptr); });
    UpdateChecked();
}

void TfxDataButton::SetDataField(const QString& value)
{
    link_->SetFieldName(value);
    UpdateChecked();
}

void TfxDataButton::SetCheckDataFields(const QString& value)
{
    checkDataFields_ = value;
    UpdateChecked();
}

void TfxDataButton::UpdateChecked()
{
    TDataSet* ds = DataSet();
    if (!ds || (checkDataFields_.isEmpty() && !CheckBox()) || !ds->Active())
        return;
    const QString names = checkDataFields_.isEmpty() ? DataField() : checkDataFields_;
    bool checked = false;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) {
        TField* field = ds->FindField(name.trimmed());
        if (field && !field->IsNull()) {
            checked = true;
            break;
        }
    }
    SetChecked(checked);
}

bool TfxDataButton::event(QEvent* e)
{
    if (e->type() == QEvent::Type(CM_GETDATALINK)) {
        static_cast<TMessageEvent*>(e)->Result = qintptr(static_cast<TDataLink*>(link_.get()));
        return true;
    }
    return TfxCustomButton::event(e);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxDataButton>();
    return true;
}();
}  // namespace
