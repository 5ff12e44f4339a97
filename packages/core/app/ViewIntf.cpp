#include "ViewIntf.h"

#include "SysServ.h"
#include "XData.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

TGetViewIntfProc FGetViewIntf = nullptr;
TGetViewSiteIntfProc FGetViewSiteIntf = nullptr;
TGetViewPagerIntfProc FGetViewPagerIntf = nullptr;
TShowTabPagerProc FShowTabPagerProc = nullptr;

namespace {

const char* const kVInstProperty = "_fx_vinst";

struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// Created by the first registration, freed when the package unloads.
std::unique_ptr<std::map<QString, TViewCreateProc, CaseInsensitiveLess>>& viewCreateProcs()
{
    static std::unique_ptr<std::map<QString, TViewCreateProc, CaseInsensitiveLess>> procs;
    return procs;
}

QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

}  // namespace

void GetViewIntf(QWidget* control, IPtr<IfxViewInstance>& view)
{
    view = nullptr;
    if (!FGetViewIntf)
        DIE(QStringLiteral("Handler \"GetViewIntf\" not assigned"));
    FGetViewIntf(control, view);
}

void GetViewIntf(QWidget* host, QWidget* control, IPtr<IfxViewInstance>& view)
{
    GetViewIntf(control, view);
    view->SetHost(host);
}

void GetViewForEditor(IXItem* item, IPtr<IfxViewInstance>& view)
{
    GetViewIntf(nullptr, view);
    view->AssignXItem(item);
    view->CreateControl();
}

void GetViewForEditor(const QString& viewID, IPtr<IfxViewInstance>& view)
{
    view = nullptr;
    IPtr<IXItem> item;
    TfxViewPr::GetItem(viewID, item, true);
    GetViewForEditor(item.get(), view);
}

void GetViewSiteIntf(IUnknown* owner, QWidget* control, IPtr<IfxViewSite>& site)
{
    site = nullptr;
    if (!FGetViewSiteIntf)
        DIE(QStringLiteral("Handler \"GetViewSiteIntf\" not assigned"));
    FGetViewSiteIntf(owner, control, site);
}

void GetViewPagerIntf(QWidget* control, IXItem* item, IDump* params, IPtr<IfxViewPager>& pager)
{
    pager = nullptr;
    if (!FGetViewPagerIntf)
        DIE(QStringLiteral("Handler \"GetViewPagerIntf\" not assigned"));
    FGetViewPagerIntf(control, item, params, pager);
}

void GetViewPagerIntf(QWidget* control, const QString& libName, const QString& pagerID, IDump* params,
                      IPtr<IfxViewPager>& pager)
{
    pager = nullptr;
    IPtr<IXItem> item = XLib_LoadXItem(libName, QStringLiteral("pager"), QStringLiteral("id"), Variant(pagerID), true);
    GetViewPagerIntf(control, item.get(), params, pager);
}

void ShowTabPager(const QMetaObject* frameClass, IDump* params)
{
    if (!FShowTabPagerProc)
        DIE(QStringLiteral("Handler \"FShowTabPagerProc\" not assigned"));
    FShowTabPagerProc(frameClass, params);
}

// ---- the view instance of a control

void SetVInst(QWidget* control, IfxViewInstance* view)
{
    if (!control)
        return;
    control->setProperty(kVInstProperty, view ? QVariant::fromValue(quintptr(view)) : QVariant());
}

IPtr<IfxViewInstance> VInst(QWidget* control, bool must)
{
    IPtr<IfxViewInstance> view;
    if (control) {
        const QVariant stored = control->property(kVInstProperty);
        if (stored.isValid())
            view = reinterpret_cast<IfxViewInstance*>(stored.value<quintptr>());
    }
    if (!view && must)
        DIE(QStringLiteral("Control \"%s\" do not support interface IfxViewInstance"),
            {control ? control->objectName() : QString()});
    return view;
}

bool GetVInst(QWidget* control, IPtr<IfxViewInstance>& view, bool must)
{
    view = VInst(control, must);
    return bool(view);
}

bool GetVInstParams(QWidget* control, IPtr<IDump>& params)
{
    params = nullptr;
    IPtr<IfxViewInstance> view;
    if (!GetVInst(control, view, false))
        return false;
    return view->GetParamValues(params, QString());
}

bool GetVHost(QWidget* control, IPtr<IfxViewInstance>& view, IPtr<IfxViewHost>& host)
{
    host = nullptr;
    if (!GetVInst(control, view, false))
        return false;
    return view->GetViewHost(host);
}

bool GetVHost(QWidget* control, IPtr<IfxViewHost>& host)
{
    IPtr<IfxViewInstance> view;
    return GetVHost(control, view, host);
}

IPtr<IfxViewHost> VHost(QWidget* control, bool must)
{
    IPtr<IfxViewHost> host;
    if (!GetVHost(control, host) && must)
        DIE(QStringLiteral("VHost: IfxViewHost not implemented"));
    return host;
}

void SetMainForm(QWidget* form)
{
    mainForm() = form;
}

QWidget* MainForm()
{
    return mainForm().data();
}

IPtr<IfxViewHost> MainVHost()
{
    // A form answers interfaces when its class also derives from IUnknown.
    IPtr<IfxViewHost> host;
    if (auto* intf = dynamic_cast<IUnknown*>(MainForm()))
        Supports(intf, host);
    if (!host)
        DIE(QStringLiteral("MainVHost: IfxViewHost not implemented"));
    return host;
}

bool NavigateFromInst(QWidget* control, const QString& name, IDump* params)
{
    IPtr<IfxViewHost> host;
    if (!GetVHost(control, host) || !host)
        return false;
    host->Navigate(name, params);
    return true;
}

bool SameView(IDump* params, QWidget* control)
{
    qint64 stored = 0;
    if (params && params->IndexOf(QStringLiteral("view")) >= 0) {
        const Variant value = params->get_ByName(QStringLiteral("view"));
        if (!value.IsNumeric())
            return false;  // an interface or a text never names a control
        stored = value.ToInt64();
    }
    return stored == qint64(quintptr(control));
}

bool SendCommand(IUnknown* target, int command, IDump* params, int& result)
{
    IPtr<IfxViewCommand> cmd;
    if (!target || !Supports(target, cmd))
        return false;
    result = cmd->Execute(command, params);
    return true;
}

int SendCommand(IUnknown* target, int command, IDump* params, bool must)
{
    int result = 0;
    if (!SendCommand(target, command, params, result) && must)
        DIE(QStringLiteral("SendCommand: IfxViewCommand is not supported"));
    return result;
}

void RegisterViewCreateProc(const QString& typeName, TViewCreateProc proc)
{
    auto& procs = viewCreateProcs();
    if (!procs)
        procs = std::make_unique<std::map<QString, TViewCreateProc, CaseInsensitiveLess>>();
    procs->emplace(typeName, proc);  // the first registration stays
}

bool GetViewCreateProc(const QString& typeName, TViewCreateProc& proc)
{
    proc = nullptr;
    const auto& procs = viewCreateProcs();
    if (!procs)
        return false;
    const auto it = procs->find(typeName);
    if (it == procs->end())
        return false;
    proc = it->second;
    return true;
}

// ---- the view catalogue

bool TfxViewPr::GetItem(const QString& id, IPtr<IXItem>& item, bool must)
{
    item = nullptr;
    IPtr<IXItemIndex> views;
    AppData()->GetViews(views);
    IPtr<IXItem> found;
    if (views && views->Find(Variant(id), found)) {
        GetXItemIntf(item);
        XAssign(item.get(), found.get());
        return true;
    }
    if (must)
        DIE(QStringLiteral("Просмотровый объект с id = \"%s\" не зарегистрирован"), {id});
    return false;
}

void TfxViewPr::Merge(IXItem* item, IPtr<IXItem>& merged)
{
    merged = nullptr;
    IPtr<IXItem> instance;
    if (item->FindItem(QStringLiteral("instance"), instance)) {
        merged = item;
        return;
    }
    IPtr<IXItem> templ;
    GetXItemIntf(templ);
    templ->set_XML(QStringLiteral("<item><params><param fix=\":name\"/></params><page.matches fix=\"a\"/></item>"));
    const QString id = VarToStr(item->get_Attr(QStringLiteral("id")));
    IPtr<IXItem> copy;
    GetItem(id, copy, true);
    XMerge(copy.get(), item, templ.get());
    merged = copy;
}

bool TfxViewPr::AddTest(IXItem* item, IDump* params, IPtr<IXItem>& merged)
{
    Merge(item, merged);
    IPtr<IXItem> matches;
    if (params && merged->FindItem(QStringLiteral("page.matches"), matches))
        return XMatchParams(matches.get(), params, true, 1);
    return true;
}

bool GetViewSrc(const QString& id, IPtr<IXItem>& item, bool must)
{
    return TfxViewPr::GetItem(id, item, must);
}
