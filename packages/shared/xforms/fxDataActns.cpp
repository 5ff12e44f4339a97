#include "fxDataActns.h"

#include "Controls.h"
#include "CtrlTargets.h"
#include "DBClasses.h"
#include "DBGrids.h"
#include "DSActions.h"
#include "DataObjs.h"
#include "FxForms.h"
#include "SortSQL.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "ViewIntf.h"
#include "XData.h"

#include <QRegularExpression>

TfxDataActionExecProc FDataActionExecProc = [](const QString& code, IDump* params, IPtr<IDump>& results) {
    return ExecDataHandler(DBSession()->GetDefaultDataBase().get(), code, params, results);
};

namespace {
const QStringList kStdCodes{QStringLiteral("select_ok"), QStringLiteral("columns"), QStringLiteral("sort"),
                            QStringLiteral("export"), QStringLiteral("olap.analyze")};

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "*text*" with "*" for any sequence and "?" for any character, without regard to case.
bool matchesMask(const QString& value, const QString& text)
{
    QString pattern;
    for (QChar c : QStringLiteral("*") + text + QStringLiteral("*")) {
        if (c == u'*')
            pattern += QStringLiteral(".*");
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(value)
        .hasMatch();
}

QString attrText(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

void childrenOf(IXItem* item, const QString& tag, QList<IPtr<IXItem>>& list)
{
    const int n = item ? item->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (sameText(c->get_Name(), tag))
            list.append(c);
    }
}
}  // namespace

TfxDataAction::TfxDataAction(QObject* AOwner) : TAction(AOwner), xtag_(new TfxXMLData(nullptr))
{
    xtag_->setObjectName(QStringLiteral("XTag"));
    xtag_->setParent(this);
}

TfxDataAction::~TfxDataAction() = default;

IPtr<IXItem> TfxDataAction::Description()
{
    if (xtag_->XML().isEmpty())
        return {};
    return xtag_->get_Root();
}

bool TfxDataAction::IsStdAction() const
{
    return kStdCodes.contains(HandlerCode, Qt::CaseInsensitive);
}

bool TfxDataAction::StdAction_Visible(QObject* component) const
{
    if (!sameText(HandlerCode, QStringLiteral("select_ok")))
        return true;
    auto* control = qobject_cast<QWidget*>(component);
    if (!control)
        control = GetOwnerControl();
    return control && IsSelectForm(control);
}

bool TfxDataAction::StdAction_DataRequired() const
{
    return sameText(HandlerCode, QStringLiteral("select_ok")) || sameText(HandlerCode, QStringLiteral("export")) ||
           sameText(HandlerCode, QStringLiteral("olap.analyze"));
}

const QMetaObject* TfxDataAction::GetTargetClassType() const
{
    if (IsStdAction() && !sameText(HandlerCode, QStringLiteral("select_ok")))
        return &TDBGrid::staticMetaObject;
    return nullptr;
}

QWidget* TfxDataAction::GetOwnerControl() const
{
    for (QObject* o = Owner(this); o; o = Owner(o))
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return nullptr;
}

bool TfxDataAction::HasTargetInfo() const
{
    return target_ || !TargetName.isEmpty() || !TargetClass.isEmpty() || GetTargetClassType();
}

bool TfxDataAction::IsTarget(QObject* component) const
{
    if (!component)
        return false;
    if (!HasTargetInfo())
        return component == GetOwnerControl();
    bool ok = !target_ || target_ == component;
    if (!TargetName.isEmpty() && !component->objectName().isEmpty())
        ok = matchesMask(component->objectName(), TargetName);
    if (!TargetClass.isEmpty())
        ok = matchesMask(QString::fromLatin1(component->metaObject()->className()), TargetClass);
    if (const QMetaObject* cls = GetTargetClassType())
        ok = component->metaObject()->inherits(cls);
    return ok;
}

bool TfxDataAction::IsTargetCtrl(QWidget* control, QObject*& component) const
{
    component = IsTarget(control) ? control : nullptr;
    return component != nullptr;
}

bool TfxDataAction::FindTarget(QObject*& component) const
{
    component = target_;
    if (component)
        return true;
    QWidget* owner = GetOwnerControl();
    if (!owner)
        return false;
    if (TForm* form = GetParentForm(owner))
        if (IsTargetCtrl(form->ActiveControl(), component))
            return true;
    // depth first through the controls the owner control owns; embedded frames keep their controls
    std::function<bool(QWidget*)> walk = [&](QWidget* w) {
        if (IsTargetCtrl(w, component))
            return true;
        for (QObject* c : w->children())
            if (auto* child = qobject_cast<QWidget*>(c); child && Owner(child) == owner && walk(child))
                return true;
        return false;
    };
    return walk(owner);
}

QObject* TfxDataAction::GetTarget() const
{
    QObject* component = nullptr;
    FindTarget(component);
    return component;
}

bool TfxDataAction::TargetDataRequired(QObject*) const
{
    return IsStdAction() ? StdAction_DataRequired() : DataRequired;
}

bool TfxDataAction::GetViewInst(const QString& name, IPtr<IfxViewInstance>& instance, bool must) const
{
    if (!name.isEmpty())
        DIE(QStringLiteral("not implemented"));
    QWidget* owner = GetOwnerControl();
    if (!owner)
        BUG(QStringLiteral("TfxDataAction: нет владельца-элемента"));
    instance = VInst(owner, false);
    if (!instance && must)
        DIE(QStringLiteral("Просмотровый объект с id = \"%s\" не зарегистрирован"), {QStringLiteral("self")});
    return bool(instance);
}

void TfxDataAction::GetActionState(QObject* target, bool& visible, bool& enabled)
{
    bool required = DataRequired;
    if (IsStdAction()) {
        required = StdAction_DataRequired();
        if (!StdAction_Visible(target))
            visible = false;
    }
    if (required) {
        try {
            if (AsTarget(target).IsEmpty(target))
                enabled = false;
        } catch (...) {
            enabled = false;
        }
    }
    IPtr<IXItem> desc = Description();
    IPtr<IXItem> visibleItem, enabledItem;
    const bool hasVisible = desc && desc->FindItem(QStringLiteral("visible"), visibleItem) && visibleItem;
    const bool hasEnabled = desc && desc->FindItem(QStringLiteral("enabled"), enabledItem) && enabledItem;
    IPtr<IDump> record;
    bool read = false;
    auto rec = [&]() -> IDump* {
        if (!read) {
            read = true;
            try {
                AsTarget(target).GetRec(target, record);
            } catch (...) {
                record = nullptr;
            }
            if (!record)
                record = GetDumpIntf();
        }
        return record.get();
    };
    if (visible && hasVisible && !XMatchParams(visibleItem.get(), rec(), true, 1))
        visible = false;
    if (enabled && hasEnabled && !XMatchParams(enabledItem.get(), rec(), true, 1))
        enabled = false;
}

bool TfxDataAction::HandlesTarget(QObject* target)
{
    return target && target == GetOwnerControl();
}

void TfxDataAction::UpdateTarget(QObject*)
{
    if (HandlerCode.isEmpty()) {
        setVisible(true);
        setEnabled(false);
        return;
    }
    if (!HasTargetInfo())
        return;
    QObject* target = nullptr;
    if (FindTarget(target)) {
        bool visible = true, enabled = true;
        GetActionState(target, visible, enabled);
        setVisible(visible);
        setEnabled(enabled);
    } else if (HideWithoutTarget) {
        setVisible(false);
    } else {
        setEnabled(false);
    }
}

void TfxDataAction::ExecuteTarget(QObject*)
{
    QObject* target = nullptr;
    if (FindTarget(target))
        ExecAction(target);
}

void TfxDataAction::GetHandlerParams(QObject* target, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    QString source;
    bool hadParams = false;
    QList<IPtr<IXItem>> handlers, lists;
    IPtr<IXItem> desc = Description();
    IPtr<IXItem> handler;
    if (desc && desc->FindItem(QStringLiteral("handler"), handler) && handler)
        childrenOf(handler.get(), QStringLiteral("params"), lists);
    QObject* sourceComponent = nullptr;
    auto resolveSource = [&]() -> QObject* {
        if (!sourceComponent) {
            if (source.isEmpty()) {
                sourceComponent = target;
            } else if (sameText(source, QStringLiteral("view"))) {
                IPtr<IfxViewInstance> view;
                GetViewInst(QString(), view, true);
                sourceComponent = view->GetControl();
            } else {
                sourceComponent = GetOwnerControl() ? FindComponentEx(GetOwnerControl(), source) : nullptr;
                if (!sourceComponent)
                    DIE(QStringLiteral("Source \"") + source + QStringLiteral("\" not found"));
            }
        }
        return sourceComponent;
    };
    IPtr<IDump> record;
    auto resolveRecord = [&]() -> IDump* {
        if (!record) {
            if (sameText(source, QStringLiteral("view"))) {
                IPtr<IfxViewInstance> view;
                GetViewInst(QString(), view, true);
                record = view->GetParams();
            } else {
                QObject* c = resolveSource();
                AsTarget(c).GetRec(c, record);
            }
            if (!record)
                record = GetDumpIntf();
        }
        return record.get();
    };
    for (const IPtr<IXItem>& list : lists) {
        hadParams = true;
        source = attrText(list.get(), QStringLiteral("source"));
        sourceComponent = nullptr;
        record = nullptr;
        const int n = list->get_Count();
        for (int i = 0; i < n; ++i) {
            IPtr<IXItem> item = list->get_Items(i);
            QString name, origin;
            Variant constant;
            if (!XParamsPr::IsParamItem(item.get(), name, origin, constant))
                continue;
            const QString get = attrText(item.get(), QStringLiteral("get"));
            Variant value;
            bool assigned = false;
            if (!get.isEmpty()) {
                QObject* c = resolveSource();
                IPtr<IDump> keys;
                const QString field = ParseExpr(get, keys);
                assigned = AsTarget(c).GetValueEx(c, field, keys.get(), value);
            } else if (constant.IsNull()) {
                IDump* rec = resolveRecord();
                const QString from = origin.isEmpty() ? name : origin;
                const int index = rec->IndexOf(from);
                value = index >= 0 ? rec->get_Value(index) : Variant(Null);
                assigned = true;
            } else {
                value = constant;
                assigned = true;
            }
            if (assigned)
                params->set_ByName(name, value);
        }
    }
    if (params->get_Count() == 0 && (!source.isEmpty() || (HasTargetInfo() && TargetDataRequired(target)))) {
        if (!hadParams)
            source.clear();
        IDump* rec = resolveRecord();
        for (int i = 0; i < rec->get_Count(); ++i)
            params->set_ByName(rec->get_Name(i), rec->get_Value(i));
    }
}

void TfxDataAction::ExecAction(QObject* target)
{
    IPtr<IDump> params;
    GetHandlerParams(target, params);
    auto* grid = qobject_cast<TCustomDBGrid*>(target);
    if (sameText(HandlerCode, QStringLiteral("select_ok"))) {
        IPtr<IfxViewInstance> view;
        GetViewInst(QString(), view, true);
        view->GetParams()->set_ByName(QStringLiteral("__vew.data__"), Variant(params.get()));
        if (auto* w = qobject_cast<QWidget*>(target))
            if (TForm* form = GetParentForm(w))
                form->SetModalResult(mrOk);
    } else if (sameText(HandlerCode, QStringLiteral("sort"))) {
        TSortSQL sort(nullptr);
        sort.UpdateSQL = true;
        sort.ReopenSQL = true;
        sort.SetDataSet(grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr);
        sort.Execute();
    } else if (sameText(HandlerCode, QStringLiteral("columns"))) {
        ShowColumnsDlg(grid);
    } else if (sameText(HandlerCode, QStringLiteral("export"))) {
        ShowExportWizard(grid, QString(), {});
    } else if (sameText(HandlerCode, QStringLiteral("olap.analyze"))) {
        TDSAnalyzeAction::Exec(DBSession()->GetDefaultDataBase().get(),
                               grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr, nullptr);
    } else {
        IPtr<IDump> results;
        if (FDataActionExecProc(HandlerCode, params.get(), results))
            PostAction(results ? results.get() : params.get());
    }
}

void TfxDataAction::PostAction(IDump* results)
{
    QList<IPtr<IXItem>> steps;
    childrenOf(Description().get(), QStringLiteral("post"), steps);
    for (const IPtr<IXItem>& step : steps) {
        IPtr<IfxViewInstance> view;
        GetViewInst(QString(), view, true);
        IPtr<IDump> p;
        IPtr<IXItem> list;
        if (step->FindItem(QStringLiteral("params"), list) && list) {
            p = GetDumpIntf();
            for (int i = 0; i < list->get_Count(); ++i) {
                QString name, origin;
                Variant constant;
                if (!XParamsPr::IsParamItem(list->get_Items(i).get(), name, origin, constant))
                    continue;
                if (constant.IsNull()) {
                    const int index = results->IndexOf(origin.isEmpty() ? name : origin);
                    p->set_ByName(name, index >= 0 ? results->get_Value(index) : Variant(Null));
                } else {
                    p->set_ByName(name, constant);
                }
            }
        } else {
            p = Dump_Clone(results);
        }
        const QString navigate = attrText(step.get(), QStringLiteral("navigate"));
        if (!navigate.isEmpty()) {
            IPtr<IDump> open = Dump_Clone(p.get());
            open->set_ByName(QStringLiteral("verb"), Variant(navigate));
            MainVHost()->Navigate(navigate, open.get());
        }
        const Variant init = step->get_Attr(QStringLiteral("init"));
        if (init.IsEmptyOrNull() || VarToStr(init) == QLatin1String("1")) {
            p->set_ByName(QStringLiteral("__refresh__"), Variant(1));
            view->Open(p.get());
        }
        QList<IPtr<IXItem>> performs;
        childrenOf(step.get(), QStringLiteral("perform"), performs);
        for (const IPtr<IXItem>& perform : performs) {
            IPtr<IDump> cmd = GetDumpIntf();
            cmd->set_ByName(QStringLiteral("cmd"), perform->get_Attr(QStringLiteral("cmd")));
            for (int i = 0; i < p->get_Count(); ++i)
                cmd->set_ByName(p->get_Name(i), p->get_Value(i));
            view->Notify(999, cmd.get());
        }
    }
}

namespace {
const bool registered = [] {
    RegisterClass<TfxDataAction>();
    return true;
}();
}  // namespace
