#include "ViewInst.h"

#include "ComponentRef.h"
#include "ComponentModel.h"
#include "Controls.h"
#include "Forms.h"
#include "Exceptions.h"
#include "FxForms.h"
#include "LcLib.h"
#include "Menus.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "XData.h"
#include "fxComCtrls.h"
#include "fxExtCtrls.h"
#include "fxMenus.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QVBoxLayout>

TLoadInstProc FLoadInstProc = nullptr;

namespace {

const QString kModuleLink = QStringLiteral("__imodulelink__");
const char* const kFormerParent = "_fx_dock_parent";

// A control that implements several interfaces holds several IUnknown bases, so the cast to IUnknown is ambiguous;
// any one interface of it answers for all the others.
IUnknown* unknownOfControl(QObject* control)
{
    if (!control)
        return nullptr;
    if (auto* intf = dynamic_cast<IUnknown*>(control))
        return intf;
    if (auto* intf = dynamic_cast<IfxViewNotify*>(control))
        return intf;
    if (auto* intf = dynamic_cast<IfxViewHost*>(control))
        return intf;
    if (auto* intf = dynamic_cast<IfxViewHook*>(control))
        return intf;
    if (auto* intf = dynamic_cast<IfxViewData*>(control))
        return intf;
    if (auto* intf = dynamic_cast<IfxEventHandler*>(control))
        return intf;
    return nullptr;
}

IPtr<IUnknown> unknownOf(QWidget* control)
{
    return IPtr<IUnknown>(unknownOfControl(control));
}

template <class T>
IPtr<T> controlIntf(QWidget* control)
{
    if (!control)
        return {};
    return unknownOf(control).query<T>();
}

void showError(const std::exception& e)
{
    if (!dynamic_cast<const EAbort*>(&e))
        HandleException(e);
}

QString traceName(int code)
{
    switch (code) {
    case vnLoad: return QStringLiteral("load");
    case vnOpen: return QStringLiteral("init");
    case vnDone: return QStringLiteral("done");
    default: return {};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfxViewInstance::TfxViewInstance(QWidget* control) : params_(GetDumpIntf())
{
    if (control)
        takeControl(control);
}

TfxViewInstance::~TfxViewInstance()
{
    try {
        Release();
    } catch (const std::exception& e) {
        showError(e);
    }
    if (control_)
        SetVInst(control_, nullptr);
}

HRESULT TfxViewInstance::QueryInterface(const GUID& iid, void** obj)
{
    const HRESULT own = Implements::QueryInterface(iid, obj);
    if (own == S_OK || !control_)
        return own;
    if (IUnknown* intf = unknownOfControl(control_.data()))
        return intf->QueryInterface(iid, obj);
    return own;
}

void TfxViewInstance::takeControl(QWidget* control)
{
    control_ = control;
    SetVInst(control, this);
}

IPtr<IfxViewSite> TfxViewInstance::GetSite()
{
    return IPtr<IfxViewSite>(site_);
}

void TfxViewInstance::SetSite(IfxViewSite* site)
{
    IPtr<IfxViewInstance> keep(this);
    if (site_) {
        Release();
        TfxViewSite* old = site_;
        if (old->active_.get() == this)
            old->active_ = nullptr;
        for (int i = 0; i < old->views_.size(); ++i)
            if (old->views_[i].get() == static_cast<IfxViewInstance*>(this)) {
                old->views_.removeAt(i);
                break;
            }
        site_ = nullptr;
        host_ = nullptr;
    }
    if (site) {
        auto* target = dynamic_cast<TfxViewSite*>(site);
        if (!target)
            BUG(QStringLiteral("TfxViewInstance.SetSite: foreign site"));
        site_ = target;
        target->views_.append(IPtr<IfxViewInstance>(this));
        host_ = target->control_;
    }
}

void TfxViewInstance::SetHost(QWidget* control)
{
    if (!control && host_)
        Hide(nullptr);
    host_ = control;
}

IPtr<IXItem> TfxViewInstance::GetInstanceItem()
{
    if (!instItem_) {
        if (xitem_)
            instItem_ = xitem_->Add(QStringLiteral("instance"));
        else
            GetXItemIntf(instItem_);
    }
    return instItem_;
}

IPtr<IXItem> TfxViewInstance::GetParamsItem()
{
    if (!paramsItem_) {
        if (xitem_)
            paramsItem_ = xitem_->Add(QStringLiteral("params"));
        else
            GetXItemIntf(paramsItem_);
    }
    return paramsItem_;
}

QString TfxViewInstance::GetPrefix()
{
    return paramsItem_ ? VarToStr(paramsItem_->get_Attr(QStringLiteral("prefix"))) : QString();
}

void TfxViewInstance::SetPrefix(const QString& prefix)
{
    GetParamsItem()->set_Attr(QStringLiteral("prefix"), Variant(prefix));
}

int TfxViewInstance::GetIndex()
{
    if (!site_)
        return -1;
    for (int i = 0; i < site_->views_.size(); ++i)
        if (site_->views_[i].get() == static_cast<IfxViewInstance*>(this))
            return i;
    return -1;
}

bool TfxViewInstance::IsActive()
{
    if (site_)
        return site_->active_.get() == static_cast<IfxViewInstance*>(this);
    return flags_ & vfShown;
}

void TfxViewInstance::SetOwnsControl(bool value)
{
    if (value)
        flags_ |= vfOwnsControl;
    else
        flags_ &= ~vfOwnsControl;
}

void TfxViewInstance::CreateControl()
{
    if (control_)
        return;
    const QString type = VarToStr(GetInstanceItem()->get_Attr(QStringLiteral("type")));
    TViewCreateProc proc = nullptr;
    if (!GetViewCreateProc(type, proc))
        DIE(QStringLiteral("Неизвестный тип просмотрового объекта \"%s\""), {type});
    flags_ |= vfOwnsControl;
    QWidget* control = proc(instItem_.get(), params_.get());
    if (!control)
        BUG(QStringLiteral("TfxViewInstance.CreateControl: no control"));
    takeControl(control);
    if (!qobject_cast<TfxCustomForm*>(control)) {
        try {
            LcLib()->TranslateComponent(control, QString());
            if (AppStyle)
                AppStyle->ApplyStyle(control);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    Send(vnCreated, nullptr);
}

void TfxViewInstance::Load(IDump* params)
{
    CreateControl();
    if (!(flags_ & vfInstApplied)) {
        IPtr<IXItem> form;
        if (instItem_ && instItem_->FindItem(QStringLiteral("form"), form)) {
            if (!FLoadInstProc)
                DIE(QStringLiteral("Просмотровый объект \"%s\": описание формы (\"form\") не может быть применено - "
                                   "пакет XML-форм не подключен"),
                    {id_});
            IPtr<IDump> bag = BuildParams(params);
            FLoadInstProc(control_, instItem_.get(), bag.get());
        }
        flags_ |= vfInstApplied;
    }
    if (!(flags_ & vfLoaded)) {
        Send(vnLoad, params);
        flags_ |= vfLoaded;
    }
}

void TfxViewInstance::Init(IDump* params, bool force)
{
    if (!force && (flags_ & vfOpen))
        return;
    Load(params);
    openBag_ = params;
    flags_ |= vfInitTried;
    Send(vnOpen, params);
    flags_ |= vfOpen;
}

void TfxViewInstance::DoDone(IDump* params, bool force, bool reraise)
{
    if (!force && !(flags_ & vfOpen))
        return;
    try {
        Send(vnDone, params);
    } catch (const Exception& e) {
        flags_ &= ~vfOpen;
        openBag_ = nullptr;
        if (reraise)
            throw;
        showError(e);
        return;
    } catch (...) {
        flags_ &= ~vfOpen;
        openBag_ = nullptr;
        throw;
    }
    flags_ &= ~vfOpen;
    openBag_ = nullptr;
}

void TfxViewInstance::Show(IDump* params)
{
    if (site_) {
        site_->ShowView(GetIndex(), params);
        return;
    }
    if (!IsActive())
        DoShow(params);
}

void TfxViewInstance::Hide(IDump* params)
{
    if (site_) {
        site_->HideView(GetIndex(), params, true);
        return;
    }
    if (IsActive())
        DoHide(params, true);
}

void TfxViewInstance::Notify(int kind, IDump* params)
{
    CreateControl();
    switch (kind) {
    case vnOpen: Open(params); break;
    case vnShow: Show(params); break;
    case vnHide: Hide(params); break;
    case vnDone: Done(params); break;
    case vnSave: Save(params); break;
    default: Send(kind, params); break;
    }
}

void TfxViewInstance::Send(int code, IDump* params)
{
    IPtr<IfxViewNotify> notify = controlIntf<IfxViewNotify>(control_);
    int traceID = 0;
    const QString trace = traceName(code);
    const bool traced = !trace.isEmpty() && TfxSysMonitor::Active();
    if (traced)
        TfxSysMonitor::TraceStart(QStringLiteral("view"), trace,
                                  caption_ + u'\n' + id_ + u'\n' +
                                      (control_ ? QString::fromLatin1(control_->metaObject()->className()) : QString()),
                                  QString(), traceID);
    struct TraceEnd {
        bool on;
        int id;
        ~TraceEnd()
        {
            if (on)
                TfxSysMonitor::TraceEnd(id, QString());
        }
    } traceEnd{traced, traceID};
    if (!notify)
        return;
    IPtr<IDump> bag = BuildParams(params);
    IPtr<IfxViewHook> hook;
    if (site_ && site_->owner_)
        Supports(site_->owner_, hook);
    IPtr<IfxViewInstance> self(this);
    if (hook)
        hook->Notify(-code, this, bag.get());
    notify->Notify(code, this, bag.get());
    if (hook)
        hook->Notify(code, this, bag.get());
    if (params && params != bag.get())
        Dump_Assign(params, bag.get(), QString());
}

IPtr<IDump> TfxViewInstance::BuildParams(IDump* params)
{
    IPtr<IDump> bag = GetDumpIntf();
    if (site_ && site_->params_) {
        IDump* siteBag = site_->params_.get();
        const QString prefix = GetPrefix();
        for (int i = 0; i < siteBag->get_Count(); ++i) {
            QString name = siteBag->get_Name(i);
            const Variant value = siteBag->get_Value(i);
            if (paramsItem_) {
                for (int k = 0; k < paramsItem_->get_Count(); ++k) {
                    IPtr<IXItem> p = paramsItem_->get_Items(k);
                    if (p->get_Name().compare(QStringLiteral("param"), Qt::CaseInsensitive) == 0 &&
                        VarToStr(p->get_Attr(QStringLiteral("name-on-site"))) == name) {
                        name = VarToStr(p->get_Attr(QStringLiteral("name")));
                        break;
                    }
                }
            }
            if (prefix.isEmpty())
                bag->set_ByName(name, value);
            else if (name.startsWith(prefix, Qt::CaseInsensitive)) {
                const QString rest = name.mid(prefix.size());
                if (!rest.isEmpty())
                    bag->set_ByName(rest, value);
            } else if (siteBag->IndexOf(prefix + name) < 0)
                bag->set_ByName(name, value);
        }
    }
    Dump_Assign(bag.get(), params_.get(), QString());
    ApplyDetailParams(bag.get());
    if (params)
        Dump_Assign(bag.get(), params, QString());
    return bag;
}

bool TfxViewInstance::ApplyDetailParams(IDump* params)
{
    if (!master_)
        return false;
    IPtr<IXItem> description = master_->GetXItem();
    IPtr<IXItem> detail;
    if (!description || !description->FindItem(QStringLiteral("detail"), detail))
        return false;
    IPtr<IDump> data;
    master_->GetViewData(data);
    IPtr<IXItem> names;
    if (detail->FindItem(QStringLiteral("params"), names)) {
        for (int i = 0; i < names->get_Count(); ++i) {
            QString name, origin;
            Variant value;
            if (!XParamsPr::IsParamItem(names->get_Items(i).get(), name, origin, value))
                continue;
            if (data->IndexOf(origin) >= 0)
                params->set_ByName(name, data->get_ByName(origin));
            else if (const int at = params->IndexOf(origin); at >= 0)
                params->Delete(at);
        }
    } else {
        Dump_Assign(params, data.get(), QString());
    }
    return true;
}

void TfxViewInstance::GetViewData(IPtr<IDump>& data)
{
    data = VariantAsIDump(Dump_DefValue(params_.get(), QStringLiteral("__vew.data__"), Variant()));
    const bool existed = bool(data);
    if (!data)
        data = GetDumpIntf();
    if (IPtr<IfxViewData> source = controlIntf<IfxViewData>(control_))
        source->GetData(data.get());
    (void)existed;
}

bool TfxViewInstance::GetParamValues(IPtr<IDump>& params, const QString& prefix)
{
    IPtr<IDump> all = BuildParams(openBag_.get());
    if (prefix.isEmpty()) {
        params = all;
    } else {
        params = GetDumpIntf();
        for (int i = 0; i < all->get_Count(); ++i)
            params->set_ByName(prefix + all->get_Name(i), all->get_Value(i));
    }
    return params->get_Count() > 0;
}

bool TfxViewInstance::GetViewHost(IPtr<IfxViewHost>& host)
{
    host = nullptr;
    for (int i = 0; i < params_->get_Count(); ++i)
        if (params_->get_Value(i).IsInterface() && Supports(params_->get_Value(i).ToInterface(), host))
            return true;
    return site_ && site_->GetViewHost(host);
}

void TfxViewInstance::PostViewEvent()
{
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName(QStringLiteral("view"), Variant(static_cast<IfxViewInstance*>(this)));
    EventHost()->FireEvent(20090617, QString(), true, bag.get());
}

void TfxViewInstance::AssignXItem(IXItem* item)
{
    xitem_ = item;
    id_ = VarToStr(item->get_Attr(QStringLiteral("id")));
    IPtr<IXItem> caption;
    if (item->FindItem(QStringLiteral("caption"), caption))
        caption_ = _(VarToStr(caption->get_Value()));
    else
        caption_ = QStringLiteral("???");
    instItem_ = FindXItem(item, QStringLiteral("instance"), true);
    paramsItem_ = nullptr;
    if (item->FindItem(QStringLiteral("params"), paramsItem_))
        XParamsPr::AssignParamValues(paramsItem_.get(), params_.get());
    else
        paramsItem_ = nullptr;
}

// ---- showing and hiding

void TfxViewInstance::DoShow(IDump* params)
{
    Init(params, false);
    attach();
    flags_ |= vfShown;
    Send(vnShow, params);
    if (!control_)
        return;
    QWidget* form = control_->window();
    if (form && !form->focusWidget()) {
        if (lastFocused_ && form->isAncestorOf(lastFocused_) && lastFocused_->isEnabled() &&
            lastFocused_->focusPolicy() != Qt::NoFocus)
            lastFocused_->setFocus();
        else if (QWidget* list = FindFirstListCtrl(control_))
            list->setFocus();
        else if (QWidget* first = FindFirstChild(control_, true, true))
            first->setFocus();
    }
}

void TfxViewInstance::DoHide(IDump* params, bool reraise)
{
    try {
        Send(vnHide, params);
    } catch (const Exception& e) {
        if (reraise) {
            flags_ &= ~vfShown;
            detach();
            throw;
        }
        showError(e);
    }
    flags_ &= ~vfShown;
    if (control_)
        lastFocused_ = control_->window() ? control_->window()->focusWidget() : nullptr;
    detach();
    DoDone(params, false, false);
}

QWidget* TfxViewInstance::hostContainer() const
{
    QWidget* w = host_;
    while (w) {
        if (!w->parentWidget() || qobject_cast<TfxRebar*>(w->parentWidget()))
            break;
        if (!(site_ && site_->mergeThrough_) && !Owner(w))
            break;
        w = w->parentWidget();
    }
    if (w && (qobject_cast<TForm*>(w) || qobject_cast<TFrame*>(w)))
        return w;
    return nullptr;
}

void TfxViewInstance::attach()
{
    if (!host_ || !control_)
        return;
    if (auto* form = qobject_cast<TForm*>(control_.data())) {
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetActiveControl(nullptr);
    }
    control_->setParent(host_);
    control_->setWindowFlags(Qt::Widget);
    if (!host_->layout()) {
        auto* layout = new QVBoxLayout(host_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    host_->layout()->addWidget(control_);
    control_->show();
    QWidget* container = hostContainer();
    if (!container)
        return;
    TfxMenuPr::MergeActions(container, control_);
    if (auto* form = qobject_cast<TForm*>(control_.data()); form && form->Menu())
        if (auto* bar = container->findChild<TfxMenuBar*>()) {
            TMainMenu* menu = form->Menu();
            const int base = bar->actions().size();
            for (int i = 0; i < menu->Items()->Count(); ++i)
                menu->Items()->Items(i)->SetGroupIndex(base + i);
            bar->Merge(menu);
        }
    dockToolBars(true);
}

void TfxViewInstance::detach()
{
    if (!control_)
        return;
    QWidget* container = hostContainer();
    control_->hide();
    if (container) {
        TfxMenuPr::UnmergeActions(container, control_);
        if (auto* form = qobject_cast<TForm*>(control_.data()); form && form->Menu())
            if (auto* bar = container->findChild<TfxMenuBar*>())
                bar->Unmerge(form->Menu());
        dockToolBars(false);
    }
    if (control_->parentWidget() && control_->parentWidget()->layout())
        control_->parentWidget()->layout()->removeWidget(control_);
    control_->setParent(nullptr);
}

void TfxViewInstance::dockToolBars(bool dock)
{
    QWidget* container = hostContainer();
    auto* rebar = container ? container->findChild<TfxRebar*>() : nullptr;
    if (!rebar || !control_)
        return;
    if (dock) {
        const bool hasMenuBar = container->findChild<TfxMenuBar*>() &&
                                container->findChild<TfxMenuBar*>()->parentWidget() == rebar;
        const QList<TToolBar*> bars = control_->findChildren<TToolBar*>();
        for (TToolBar* bar : bars) {
            if (Owner(bar) != control_ || !bar->isVisibleTo(control_))
                continue;
            if (qobject_cast<TfxMenuBar*>(bar) && hasMenuBar)
                continue;
            bar->setProperty(kFormerParent, QVariant::fromValue(static_cast<QObject*>(bar->parentWidget())));
            TfxToolBar::InitDrawStyle(bar);
            bar->setParent(rebar);
            bar->show();
        }
        rebar->setVisible(HasVisibleChilds(rebar));
    } else {
        for (QObject* child : rebar->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || Owner(w) != control_)
                continue;
            auto* former = qobject_cast<QWidget*>(w->property(kFormerParent).value<QObject*>());
            if (!former)
                continue;
            w->setProperty(kFormerParent, QVariant());
            w->setParent(former);
            w->show();
        }
        rebar->setVisible(HasVisibleChilds(rebar));
    }
}

void TfxViewInstance::MergeActions()
{
    dockToolBars(false);
    dockToolBars(true);
}

QWidget* TfxViewInstance::GetToolBar()
{
    return control_ ? control_->findChild<TToolBar*>() : nullptr;
}

void TfxViewInstance::Release()
{
    if (!control_)
        return;
    try {
        if (IsActive()) {
            if (site_)
                site_->HideView(GetIndex(), nullptr, false);
            else
                DoHide(nullptr, false);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
    if (!(flags_ & vfClosed)) {
        flags_ |= vfClosed;
        try {
            Send(vnSave, nullptr);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    if (flags_ & vfOwnsControl) {
        QPointer<QWidget> control = control_;
        try {
            Send(vnFree, nullptr);
        } catch (const std::exception& e) {
            showError(e);
        }
        if (control) {
            SetVInst(control, nullptr);
            delete control.data();
        }
        control_ = nullptr;
        flags_ &= ~vfOwnsControl;
    }
}

// ---------------------------------------------------------------------------------------------------------------------
TfxViewSite::TfxViewSite(IUnknown* owner, QWidget* control) : owner_(owner), control_(control), params_(GetDumpIntf())
{
}

TfxViewSite::~TfxViewSite()
{
    Close();
}

IPtr<IfxViewInstance> TfxViewSite::GetView(int index)
{
    if (index < 0 || index >= views_.size())
        DIE(QStringLiteral("TfxViewSite.GetView: index %d out of bounds"), {index});
    return views_[index];
}

int TfxViewSite::GetActiveIndex()
{
    for (int i = 0; i < views_.size(); ++i)
        if (views_[i] == active_)
            return active_ ? i : -1;
    return -1;
}

void TfxViewSite::SetParams(IDump* params)
{
    if (!params)
        return;
    Dump_Assign(params_.get(), params, QString());
    Dump_Assign(params, params_.get(), QString());
    params_ = params;
}

void TfxViewSite::BeginUpdate()
{
    if (updates_++ > 0 || !control_)
        return;
    QWidget* root = control_->window();
    if (root && root->isVisible() && root->updatesEnabled()) {
        root->setUpdatesEnabled(false);
        lockedRoot_ = root;
    }
}

void TfxViewSite::EndUpdate()
{
    if (updates_ <= 0 || --updates_ > 0)
        return;
    if (lockedRoot_) {
        lockedRoot_->setUpdatesEnabled(true);
        lockedRoot_->update();
        lockedRoot_ = nullptr;
    }
}

void TfxViewSite::AddView(const QString& id, IfxViewInstance* view)
{
    if (!id.isEmpty())
        if (FindView(id))
            DIE(QStringLiteral("Просмотровый объект \"%s\" уже зарегистрирован с id = \"%s\" "),
                {view->GetCaption(), id});
    view->SetID(id);
    view->SetSite(this);
}

IPtr<IfxViewInstance> TfxViewSite::AddControl(const QString& id, const QString& caption, bool owns, QWidget* control)
{
    if (!id.isEmpty())
        if (IPtr<IfxViewInstance> other = FindView(id))
            DIE(QStringLiteral("Просмотровый объект \"%s\" уже зарегистрирован с id = \"%s\" "), {caption, id});
    IPtr<IfxViewInstance> view;
    GetViewIntf(control, view);
    view->SetID(id);
    view->SetCaption(caption);
    view->SetSite(this);
    view->SetOwnsControl(owns);
    return view;
}

IPtr<IfxViewInstance> TfxViewSite::CreateView(IXItem* item)
{
    IPtr<IfxViewInstance> view = make_intf<TfxViewInstance, IfxViewInstance>();
    view->AssignXItem(item);
    view->SetSite(this);
    return view;
}

void TfxViewSite::ShowView(int index, IDump* params)
{
    if (index == GetActiveIndex())
        return;
    BeginUpdate();
    struct Unlock {
        TfxViewSite* site;
        ~Unlock() { site->EndUpdate(); }
    } unlock{this};
    HideView(GetActiveIndex(), params, true);
    if (index >= 0) {
        IPtr<IfxViewInstance> view = GetView(index);
        active_ = view;
        try {
            static_cast<TfxViewInstance*>(view.get())->DoShow(params);
        } catch (...) {
            if (active_ == view && !(static_cast<TfxViewInstance*>(view.get())->Flags() & TfxViewInstance::vfShown))
                active_ = nullptr;
            throw;
        }
    }
}

void TfxViewSite::HideView(int index, IDump* params, bool reraise)
{
    if (index < 0 || index != GetActiveIndex())
        return;
    IPtr<IfxViewInstance> view = active_;
    struct Clear {
        TfxViewSite* site;
        ~Clear() { site->active_ = nullptr; }
    } clear{this};
    static_cast<TfxViewInstance*>(view.get())->DoHide(params, reraise);
}

void TfxViewSite::DoneActive()
{
    if (active_)
        active_->Done(nullptr);
}

void TfxViewSite::Close()
{
    try {
        HideView(GetActiveIndex(), nullptr, false);
    } catch (const std::exception& e) {
        showError(e);
    }
    while (!views_.isEmpty()) {
        IPtr<IfxViewInstance> view = views_.last();
        try {
            view->SetSite(nullptr);
        } catch (const std::exception& e) {
            showError(e);
        }
        if (!views_.isEmpty() && views_.last() == view)
            views_.removeLast();
    }
    active_ = nullptr;
}

void TfxViewSite::Broadcast(int kind, IDump* params, bool onlyCreated)
{
    const QList<IPtr<IfxViewInstance>> views = views_;
    for (const auto& view : views)
        if (!onlyCreated || view->GetControl())
            view->Notify(kind, params);
}

IPtr<IfxViewInstance> TfxViewSite::FindView(const QString& id)
{
    for (const auto& view : views_)
        if (view->GetID() == id)
            return view;
    return {};
}

bool TfxViewSite::GetViewHost(IPtr<IfxViewHost>& host)
{
    host = nullptr;
    for (int i = 0; i < params_->get_Count(); ++i)
        if (params_->get_Value(i).IsInterface() && Supports(params_->get_Value(i).ToInterface(), host))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {

QWidget* createClassView(IXItem* item, IDump*)
{
    const QString name = VarToStr(item->get_Attr(QStringLiteral("src")));
    QObject* obj = CreateComponent(name, nullptr);
    auto* control = qobject_cast<QWidget*>(obj);
    if (!control) {
        delete obj;
        DIE(QStringLiteral("Класс \"%s\" не является элементом управления"), {name});
    }
    return control;
}

QWidget* createDllView(IXItem* item, IDump* params)
{
    QString module = VarToStr(item->get_Attr(QStringLiteral("module")));
    const QString proc = VarToStr(item->get_Attr(QStringLiteral("proc")));
    if (module.isEmpty())
        DIE(QStringLiteral("Не задан атрибут \"module\" просмотрового объекта"));
    if (proc.isEmpty())
        DIE(QStringLiteral("Не задан атрибут \"proc\" просмотрового объекта"));
    if (QFileInfo(module).suffix().isEmpty())
        module += QStringLiteral(".dll");
    IPtr<IfxModuleLink> link;
    GetModuleLink(module, link);
    auto entry = reinterpret_cast<TfxModuleProc>(link->GetProc(proc));
    IPtr<IUnknown> result;
    entry(nullptr, result);
    IPtr<IInterfaceComponentReference> ref;
    if (!Supports(result, ref))
        BUG(QStringLiteral("Export \"%s\" of \"%s\" gave no component"), {proc, module});
    auto* control = qobject_cast<QWidget*>(ref->GetComponent());
    if (!control)
        BUG(QStringLiteral("Export \"%s\" of \"%s\" gave no control"), {proc, module});
    params->set_ByName(kModuleLink, Variant(link));
    return control;
}

void activateControl(QWidget* control)
{
    if (!control)
        return;
    control->show();
    QWidget* form = GetParentForm(control);
    if (!form) {
        QWidget* root = control->window();
        if (controlIntf<IfxViewNotify>(root))
            if (IPtr<IfxViewInstance> view = VInst(root, false)) {
                view->Show(nullptr);
                form = GetParentForm(control);
            }
    }
    if (form) {
        form->show();
        if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
            if (auto* f = qobject_cast<TForm*>(form))
                f->SetActiveControl(control);
    }
}

}  // namespace

void ViewInst_Startup()
{
    FGetViewIntf = [](QWidget* control, IPtr<IfxViewInstance>& view) {
        view = make_intf<TfxViewInstance, IfxViewInstance>(control);
    };
    FGetViewSiteIntf = [](IUnknown* owner, QWidget* control, IPtr<IfxViewSite>& site) {
        site = make_intf<TfxViewSite, IfxViewSite>(owner, control);
    };
    RegisterViewCreateProc(QStringLiteral("class"), createClassView);
    RegisterViewCreateProc(QStringLiteral("dll"), createDllView);
    FActivateCtrlProc = activateControl;
}

void ViewInst_Shutdown()
{
    FGetViewIntf = nullptr;
    FGetViewSiteIntf = nullptr;
    FActivateCtrlProc = nullptr;
}
