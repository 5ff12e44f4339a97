#include "DSActions.h"

#include "AppActns.h"
#include "DBClasses.h"
#include "DataObjs.h"
#include "ModuleIntf.h"
#include "SysDump.h"

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

namespace {
// Binds the library for one call of one entry and releases it after, whatever the call does.
template <class Entry, class... Args>
bool callDialogEntry(const char* name, Args&&... args)
{
    void* handle = nullptr;
    auto entry = reinterpret_cast<Entry>(GetDLLProc(CommonDialogsLibName, QString::fromLatin1(name), handle));
    struct Release {
        void* handle;
        ~Release()
        {
            if (handle)
                dlclose(handle);
        }
    } release{handle};
    return entry(std::forward<Args>(args)...);
}

// The data source a target stands for: a data source itself, or the data source of a data-aware control.
TDataSource* sourceOf(QObject* target)
{
    if (!target)
        return nullptr;
    if (auto* s = qobject_cast<TDataSource*>(target))
        return s;
    if (auto* g = qobject_cast<TCustomDBGrid*>(target))
        return g->DataSource();
    const QVariant v = target->property("DataSource");
    if (v.isValid())
        if (QObject* o = v.value<QObject*>())
            return qobject_cast<TDataSource*>(o);
    return nullptr;
}

QWidget* windowOf(QObject* action)
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QObject* o = action->parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return nullptr;
}
}  // namespace

bool ShowColumnsDlg(TCustomDBGrid* grid)
{
    callDialogEntry<TShowColumnsDlgEntry>("ShowColumnsDlg", grid);
    return true;
}

bool ShowSortDlg(TSortSQL* sort)
{
    return callDialogEntry<TShowSortDlgEntry>("ShowSortDlg", sort);
}

bool ShowExportWizard(TCustomDBGrid* grid, const QString& fileName, const TOnGenerateHtmlEvent& onGenerateHtml)
{
    return callDialogEntry<TShowExportWizardEntry>("ShowExportWizard", grid, fileName, onGenerateHtml);
}

// ---- TfxCustomDSAction -------------------------------------------------------------------------------------------------

TfxCustomDSAction::TfxCustomDSAction(QObject* AOwner) : TAction(AOwner) {}

TDataSet* TfxCustomDSAction::GetDataSet(QObject*)
{
    return nullptr;
}

bool TfxCustomDSAction::HandlesTarget(QObject* target)
{
    return GetDataSet(target) != nullptr;
}

void TfxCustomDSAction::UpdateTarget(QObject* target)
{
    TDataSet* ds = GetDataSet(target);
    setEnabled(CustomEnabled && ds && ds->Active() && (!CheckEmpty || !ds->IsEmpty()));
}

QObject* TfxCustomDSAction::FindAnyTarget()
{
    if (QObject* target = FindTarget())
        return target;
    if (QWidget* window = windowOf(this))
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && HandlesTarget(w))
                return w;
    return nullptr;
}

bool TfxCustomDSAction::Execute()
{
    if (OnExecute.Assigned()) {
        OnExecute(this);
        return true;
    }
    QObject* target = FindAnyTarget();
    if (!target)
        return false;
    ExecuteTarget(target);
    return true;
}

bool TfxCustomDSAction::Update()
{
    if (OnUpdate.Assigned()) {
        OnUpdate(this);
        return true;
    }
    if (QObject* target = FindAnyTarget()) {
        UpdateTarget(target);
        return true;
    }
    if (DisableIfNoHandler)
        setEnabled(HasExecuteHandler());
    return false;
}

// ---- TfxDSAction ---------------------------------------------------------------------------------------------------------

TfxDSAction::TfxDSAction(QObject* AOwner) : TfxCustomDSAction(AOwner)
{
    CheckEmpty = true;
}

TDataSet* TfxDSAction::GetDataSet(QObject* target)
{
    TDataSource* source = sourceOf(target);
    if (!source)
        return nullptr;
    if (dataSet_)
        return source->DataSet() == dataSet_ ? dataSet_.data() : nullptr;
    if (dataSource_)
        return source == dataSource_ ? source->DataSet() : nullptr;
    return nullptr;
}

TDSAction::TDSAction(QObject* AOwner) : TfxDSAction(AOwner) {}

// ---- grid actions ----------------------------------------------------------------------------------------------------

TDBGridAction::TDBGridAction(QObject* AOwner) : TfxCustomDSAction(AOwner) {}

TCustomDBGrid* TDBGridAction::GetDBGrid(QObject* target)
{
    auto* form = qobject_cast<QWidget*>(target);
    if (!form || form->parentWidget())
        return nullptr;
    QWidget* active = form->focusWidget();
    if (auto* grid = qobject_cast<TCustomDBGrid*>(active))
        return grid;
    // The grid's cell editor has the focus while a cell is edited; the grid is still the active control.
    if (active)
        if (auto* grid = qobject_cast<TCustomDBGrid*>(active->parentWidget());
            grid && static_cast<QWidget*>(grid->InplaceEditor()) == active)
            return grid;
    return nullptr;
}

TDataSet* TDBGridAction::GetDataSet(QObject* target)
{
    TCustomDBGrid* grid = GetDBGrid(target);
    return grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
}

TColumnsAction::TColumnsAction(QObject* AOwner) : TDBGridAction(AOwner) {}

void TColumnsAction::ExecuteTarget(QObject* target)
{
    if (TCustomDBGrid* grid = GetDBGrid(target))
        ShowColumnsDlg(grid);
}

TSortSQLAction::TSortSQLAction(QObject* AOwner) : TDBGridAction(AOwner), sort_(new TSortSQL(this)) {}

TSortSQLAction::~TSortSQLAction() = default;

void TSortSQLAction::ExecuteTarget(QObject* target)
{
    sort_->SetDataSet(GetDataSet(target));
    sort_->OnGetDataOrder = OnGetDataOrder;
    sort_->UpdateSQL = DoUpdateSQL;
    sort_->ReopenSQL = DoReopen;
    sort_->OnReorder = OnReorder;
    sort_->UpdateOrder();
    if (sort_->Execute() && OnAfterSort)
        OnAfterSort(this);
}

TExportAction::TExportAction(QObject* AOwner) : TDBGridAction(AOwner) {}

void TExportAction::ExecuteTarget(QObject* target)
{
    if (TCustomDBGrid* grid = GetDBGrid(target))
        ShowExportWizard(grid, QString(), OnGenerateHtml);
}

TDSAnalyzeAction::TDSAnalyzeAction(QObject* AOwner) : TDBGridAction(AOwner) {}

void TDSAnalyzeAction::ExecuteTarget(QObject* target)
{
    IPtr<IDump> params;
    QString prefix;
    if (OnGetSettingsPrefix)
        OnGetSettingsPrefix(prefix);
    if (!prefix.isEmpty()) {
        params = GetDumpIntf();
        params->set_ByName(QStringLiteral("SettingsPrefix"), prefix);
    }
    Exec(DBSession()->GetDefaultDataBase().get(), GetDataSet(target), params.get());
}

bool TDSAnalyzeAction::Exec(IDataBase* db, TDataSet* dataSet, IDump* params)
{
    IPtr<IDataSet> intf = GetDataSetIntf(db, dataSet, false);
    return Exec(db, intf.get(), params);
}

bool TDSAnalyzeAction::Exec(IDataBase* db, IDataSet* dataSet, IDump* params)
{
    IPtr<IfxDataParams> obj;
    GetDataObjIntf(db, QStringLiteral("OLAP"), obj);
    obj->set_ByName(QStringLiteral("DS"), Variant(static_cast<IUnknown*>(dataSet)));
    if (params)
        Dump_Assign(obj.get(), params, QString());
    return obj->Exec(QStringLiteral("ANALYZE"));
}

TDSModifyAction::TDSModifyAction(QObject* AOwner) : TDSAnalyzeAction(AOwner) {}

namespace {
const bool registered = [] {
    RegisterClasses<TDSAction, TColumnsAction, TSortSQLAction, TExportAction, TDSAnalyzeAction, TDSModifyAction>();
    return true;
}();
}  // namespace
