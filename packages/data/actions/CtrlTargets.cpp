#include "CtrlTargets.h"

#include "DataSetHelpers.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "fxDBGrid.h"

#include <QObject>

#include <memory>

TfxCustomTarget::~TfxCustomTarget() = default;

// ---- data-set adapter ------------------------------------------------------------------------------------------------

bool TfxDataSetTarget::IsEmpty(QObject* control) const
{
    TDataSet* ds;
    return !GetDataSet(control, ds) || ds->IsEmpty();
}

void TfxDataSetTarget::GetRec(QObject* control, IPtr<IDump>& record) const
{
    record = GetDumpIntf();
    TDataSet* ds;
    if (GetDataSet(control, ds) && !ds->IsEmpty())
        Data_GetRec(ds, record);
}

Variant TfxDataSetTarget::GetValue(QObject* control, const QString& fieldName) const
{
    TDataSet* ds;
    if (!GetDataSet(control, ds) || ds->IsEmpty())
        return Null;
    return GetFieldValue(ds, fieldName);
}

// ---- grid adapter ----------------------------------------------------------------------------------------------------

bool TfxDBGridTarget::GetValueEx(QObject* control, const QString& name, IDump* params, Variant& value) const
{
    value = Variant();
    auto* grid = qobject_cast<TfxDBGrid*>(control);
    if (!grid || name.compare(u"getselected", Qt::CaseInsensitive) != 0)
        return false;
    QString key = QStringLiteral("id");
    if (params)
        if (QString k; Dump_GetValue(params, QStringLiteral("key"), k) && !k.isEmpty())
            key = k;
    IPtr<IfxIDList> ids;
    DBGrid_LoadIDs(grid, key, ids, true);
    value = Variant(ids);
    return true;
}

void TfxDBGridTarget::Perform(QObject* control, const QString& command, IDump* params) const
{
    TDataSet* ds;
    if (!GetDataSet(control, ds))
        return;
    Variant id;
    const bool hasID = params && Dump_GetValue(params, QStringLiteral("ID"), id) && !id.IsEmptyOrNull();
    const QString idField = QStringLiteral("ID");
    if (command.compare(u"open", Qt::CaseInsensitive) == 0) {
        if (ds->Active() && !(params && params->IndexOf(QStringLiteral("__refresh__")) >= 0))
            return;
        if (hasID) {
            // Values of a command text arrive as texts: the key field's type decides the value looked for.
            if (TField* f = ds->FindField(idField))
                try {
                    id = f->ConvertValue(id);
                } catch (const Exception&) {
                }
            Data_Reopen(ds, id, false, idField);
        } else {
            Data_Reopen(ds, Variant(), true, idField);
        }
    } else if (command.compare(u"close", Qt::CaseInsensitive) == 0) {
        ds->Close();
    } else if (command.compare(u"suppress", Qt::CaseInsensitive) == 0) {
        if (!hasID || !ds->Active())
            return;
        if (TField* f = ds->FindField(idField))
            try {
                id = f->ConvertValue(id);
            } catch (const Exception&) {
                return;
            }
        if (Data_Locate(ds, idField, id))
            ds->Delete();
    }
}

bool TfxDBGridTarget::GetDataSet(QObject* control, TDataSet*& dataSet) const
{
    dataSet = nullptr;
    if (auto* grid = qobject_cast<TCustomDBGrid*>(control); grid && grid->DataSource())
        dataSet = grid->DataSource()->DataSet();
    return dataSet != nullptr;
}

const TfxDBGridTarget& TfxDBGridTarget::Instance()
{
    static const TfxDBGridTarget instance;
    return instance;
}

// ---- registry --------------------------------------------------------------------------------------------------------

void TfxRegTargets::Add(const QString& className, const TfxCustomTarget* adapter)
{
    const QString key = className.toLower();
    if (items_.contains(key))
        throw EListError(QStringLiteral("String list does not allow duplicates"));
    items_.insert(key, adapter);
}

const TfxCustomTarget* TfxRegTargets::Find(const QString& className) const
{
    return items_.value(className.toLower(), nullptr);
}

TfxRegTargets& RegTargets()
{
    static TfxRegTargets registry;
    return registry;
}

void RegisterTarget(const QString& controlClass, const TfxCustomTarget* adapter)
{
    RegTargets().Add(controlClass, adapter);
}

bool IsTarget(const QObject* control)
{
    return control && RegTargets().Find(QString::fromLatin1(control->metaObject()->className()));
}

const TfxCustomTarget& AsTarget(const QObject* control)
{
    const QString name = control ? QString::fromLatin1(control->metaObject()->className()) : QString();
    const TfxCustomTarget* adapter = control ? RegTargets().Find(name) : nullptr;
    if (!adapter)
        DIE(QStringLiteral("Unknown target class \"%s\""), {name});
    return *adapter;
}

QString ParseExpr(const QString& expression, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    const int open = expression.indexOf(u'(');
    if (open < 0)
        return expression.trimmed();
    QString rest = expression.mid(open + 1);
    while (rest.endsWith(u')'))
        rest.chop(1);
    Dump_FromString(params.get(), rest, u';');
    return expression.left(open).trimmed();
}

namespace {
const bool registered = [] {
    RegisterTarget(QStringLiteral("TfxDBGrid"), &TfxDBGridTarget::Instance());
    RegisterTarget(QStringLiteral("TfxDataGrid"), &TfxDBGridTarget::Instance());
    return true;
}();
}  // namespace
