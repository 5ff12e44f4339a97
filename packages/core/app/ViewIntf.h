#pragma once
// The view contract shared by the programs that host views, the plug-in modules that create them and the frames that
// run inside them. pkg_core implements none of the view objects: it declares the interfaces, keeps the host's hooks
// and the registry of view-creating procedures, and finds the view instance, host and catalogue from a plain control.
//
// A view instance is attached to its control without a reference count, in the control's dynamic property
// "_fx_vinst" (see SetVInst); the host's view instance sets it when it takes the control and clears it when it drops
// it. Only the control itself carries it, not its children.
#include "AppIntf.h"

class QWidget;

struct IfxViewSite;
struct IfxViewHost;

// Notification kinds of IfxViewNotify, IfxViewHook and IfxViewInstance::Notify.
enum : int {
    vnCreated = 1,  // the control has just been created by the instance
    vnLoad = 2,     // the stored state has been applied; once per control
    vnOpen = 3,     // the view receives its parameters
    vnShow = 4,
    vnHide = 5,
    vnDone = 6,     // the view gives up its parameters
    vnSave = 7,     // the view stores its settings
    vnFree = 8,     // the instance is about to free the control it created
};

// One view, attached to its control. Implemented by the host programs.
struct IfxViewInstance : IUnknown {
    FX_INTERFACE(IUnknown, "{90AC4711-55C3-426A-AF42-CF3438C31C64}")
    virtual IPtr<IfxViewSite> GetSite() = 0;
    // Leaves the old site, joins the new one and takes its parent control as host window.
    virtual void SetSite(IfxViewSite* site) = 0;
    // The view whose "detail" description feeds this view's parameters.
    virtual IPtr<IfxViewInstance> GetOwnerView() = 0;
    virtual void SetOwnerView(IfxViewInstance* view) = 0;
    // The control in which the view's control is placed and whose menus receive its actions.
    virtual QWidget* GetHost() = 0;
    // Clearing the host hides the view first.
    virtual void SetHost(QWidget* control) = 0;
    virtual QString GetID() = 0;
    virtual void SetID(const QString& id) = 0;
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual IPtr<IXItem> GetXItem() = 0;
    // The description's "instance" and "params" sub-items; empty items when there are none.
    virtual IPtr<IXItem> GetInstanceItem() = 0;
    virtual IPtr<IXItem> GetParamsItem() = 0;
    virtual QString GetPrefix() = 0;
    virtual void SetPrefix(const QString& prefix) = 0;
    virtual IPtr<IDump> GetParams() = 0;
    virtual int GetIndex() = 0;  // -1 without a site
    virtual bool IsOpened() = 0;
    virtual bool IsActive() = 0;
    virtual bool OwnsControl() = 0;
    virtual void SetOwnsControl(bool value) = 0;
    virtual QWidget* GetControl() = 0;  // nullptr before it is created
    // Once, by the description's "type" through the registered view-creating procedures.
    virtual void CreateControl() = 0;
    virtual void Load() = 0;
    virtual void Open(IDump* params) = 0;
    virtual void Done(IDump* params) = 0;
    virtual void Save(IDump* params) = 0;
    virtual void Show(IDump* params) = 0;
    virtual void Hide(IDump* params) = 0;
    // 3 Open, 4 Show, 5 Hide, 6 Done, 7 Save; any other kind goes to the control's IfxViewNotify.
    virtual void Notify(int kind, IDump* params) = 0;
    // Only the names that begin with the prefix (removed) when one is given; true when the bag is not empty.
    virtual bool GetParamValues(IPtr<IDump>& params, const QString& prefix) = 0;
    virtual bool GetAllParamValues(IPtr<IDump>& params) = 0;
    virtual bool ApplyDetailParams(IDump* params) = 0;
    // The "__vew.data__" bag of the view's parameters (a new bag when there is none).
    virtual void GetViewData(IPtr<IDump>& data) = 0;
    virtual bool GetViewHost(IPtr<IfxViewHost>& host) = 0;
    virtual void MergeActions() = 0;
    virtual QWidget* GetToolBar() = 0;
    // Posts the application event 20090617 with the view as "view".
    virtual void PostViewEvent() = 0;
    virtual void AssignXItem(IXItem* item) = 0;
};

// The place in which views are shown on behalf of an owner inside one parent control. Implemented by the hosts.
struct IfxViewSite : IUnknown {
    FX_INTERFACE(IUnknown, "{07853CD5-125B-4CE3-BEC1-76C88D1E2D49}")
    virtual IPtr<IUnknown> GetOwner() = 0;
    virtual QWidget* GetControl() = 0;
    // Passed on by the views when they merge into and leave the host window.
    virtual int GetOptions() = 0;
    virtual void SetOptions(int value) = 0;
    virtual IPtr<IfxViewInstance> GetView(int index) = 0;
    virtual int Count() = 0;
    virtual int GetActiveIndex() = 0;  // -1 when none
    virtual IPtr<IfxViewInstance> GetActiveView() = 0;
    virtual IPtr<IDump> GetParams() = 0;
    // Merges the bag with the site's both ways and keeps it.
    virtual void SetParams(IDump* params) = 0;
    // Counted; the outermost pair locks and unlocks redrawing of the root window.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // An id in use fails with "Просмотровый объект "%s" уже зарегистрирован с id = "%s" ".
    virtual void AddView(const QString& id, IfxViewInstance* view) = 0;
    virtual IPtr<IfxViewInstance> CreateView(IXItem* item) = 0;
    virtual void ShowView(int index, IDump* params) = 0;
    virtual void HideActive() = 0;
    virtual void DoneActive() = 0;
    // Hides the current view and removes all views.
    virtual void Close() = 0;
    virtual void Broadcast(int kind, IDump* params, bool onlyCreated) = 0;
    virtual IPtr<IfxViewInstance> FindView(const QString& id) = 0;
    virtual bool GetViewHost(IPtr<IfxViewHost>& host) = 0;
};

// A container of views (the desk window, the pagers).
struct IfxViewHost : IUnknown {
    FX_INTERFACE(IUnknown, "{15E20E5E-5E0C-43D2-9A7A-33616ED3F317}")
    virtual IPtr<IfxViewSite> GetSite() = 0;
    // Opens the named view or desk item; an unknown name fails with the host's message.
    virtual void Navigate(const QString& name, IDump* params) = 0;
    virtual void NavigateByKey(int key, IDump* params) = 0;
};

// A tabbed set of views.
struct IfxViewPager : IfxViewHost {
    FX_INTERFACE(IfxViewHost, "{325CE5D5-6CBF-4CAD-9386-7904587959A2}")
};

// Implemented by a view's control (frame or form) to follow its life.
struct IfxViewNotify : IUnknown {
    FX_INTERFACE(IUnknown, "{81409E60-F153-4015-81B7-531B04192CAA}")
    virtual void Notify(int kind, IfxViewInstance* view, IDump* params) = 0;
};

// Implemented by the owner of a site: called with the negated kind before and with the kind after each view's own
// notification.
struct IfxViewHook : IUnknown {
    FX_INTERFACE(IUnknown, "{75E48931-4939-4563-99CB-53B9EF594BC4}")
    virtual void Notify(int kind, IfxViewInstance* view, IDump* params) = 0;
};

// A data frame: puts its entered data ("ids", "group_ids" ...) into the bag; false when it has nothing to give.
struct IfxViewData : IUnknown {
    FX_INTERFACE(IUnknown, "{A1DEA0AB-C43F-4219-8470-74ED0C7FBC3D}")
    virtual bool GetData(IDump* params) = 0;
};

struct IfxViewData2 : IfxViewData {
    FX_INTERFACE(IfxViewData, "{1AA06811-4F27-4955-BAC3-5AA259566C7C}")
    // ORs bits that describe what the frame holds (64: a group selection is set).
    virtual void GetDataFlags(int& flags) = 0;
    virtual void ClearData() = 0;
};

struct IfxViewCommand : IUnknown {
    FX_INTERFACE(IUnknown, "{76AF877B-BFA9-4E28-A752-A88D90843C64}")
    virtual int Execute(int command, IDump* params) = 0;
};

struct IfxViewDrag : IUnknown {
    FX_INTERFACE(IUnknown, "{9FDE44CE-060B-40AC-BE66-89E63102A5AC}")
    // True when the drag source is the view's own list.
    virtual bool IsDragSource(QObject* source) = 0;
};

// A form's reaction to an item chosen in a selection view.
struct IfxSelectAction : IUnknown {
    FX_INTERFACE(IUnknown, "{6A32153C-B3C9-43D5-9FFC-960C3BC5E89F}")
    virtual void DoSelect(IDump* params) = 0;
};

// ---- host hooks: empty until a host program sets them

using TGetViewIntfProc = void (*)(QWidget* control, IPtr<IfxViewInstance>& view);
using TGetViewSiteIntfProc = void (*)(IUnknown* owner, QWidget* control, IPtr<IfxViewSite>& site);
using TGetViewPagerIntfProc = void (*)(QWidget* control, IXItem* item, IDump* params, IPtr<IfxViewPager>& pager);
using TShowTabPagerProc = void (*)(const QMetaObject* frameClass, IDump* params);

PKG_CORE_EXPORT extern TGetViewIntfProc FGetViewIntf;
PKG_CORE_EXPORT extern TGetViewSiteIntfProc FGetViewSiteIntf;
PKG_CORE_EXPORT extern TGetViewPagerIntfProc FGetViewPagerIntf;
PKG_CORE_EXPORT extern TShowTabPagerProc FShowTabPagerProc;

// A view-creating procedure: the view's description and parameter bag give the new control.
using TViewCreateProc = QWidget* (*)(IXItem* item, IDump* params);

// ---- routines (each out-interface argument is cleared first)

PKG_CORE_EXPORT void GetViewIntf(QWidget* control, IPtr<IfxViewInstance>& view);
// The instance for the control, then its SetHost with the host.
PKG_CORE_EXPORT void GetViewIntf(QWidget* host, QWidget* control, IPtr<IfxViewInstance>& view);
// An instance for no control that takes the description and creates its control.
PKG_CORE_EXPORT void GetViewForEditor(IXItem* item, IPtr<IfxViewInstance>& view);
PKG_CORE_EXPORT void GetViewForEditor(const QString& viewID, IPtr<IfxViewInstance>& view);
PKG_CORE_EXPORT void GetViewSiteIntf(IUnknown* owner, QWidget* control, IPtr<IfxViewSite>& site);
PKG_CORE_EXPORT void GetViewPagerIntf(QWidget* control, IXItem* item, IDump* params, IPtr<IfxViewPager>& pager);
// The "pager" element with that "id" of the XML library.
PKG_CORE_EXPORT void GetViewPagerIntf(QWidget* control, const QString& libName, const QString& pagerID, IDump* params,
                                      IPtr<IfxViewPager>& pager);
PKG_CORE_EXPORT void ShowTabPager(const QMetaObject* frameClass, IDump* params);

// Attaches the view instance to its control (nullptr detaches); no reference is counted.
PKG_CORE_EXPORT void SetVInst(QWidget* control, IfxViewInstance* view);
// The instance attached to the control itself (not to its parents); none and must fails.
PKG_CORE_EXPORT IPtr<IfxViewInstance> VInst(QWidget* control, bool must);
PKG_CORE_EXPORT bool GetVInst(QWidget* control, IPtr<IfxViewInstance>& view, bool must);
PKG_CORE_EXPORT bool GetVInstParams(QWidget* control, IPtr<IDump>& params);
PKG_CORE_EXPORT bool GetVHost(QWidget* control, IPtr<IfxViewInstance>& view, IPtr<IfxViewHost>& host);
PKG_CORE_EXPORT bool GetVHost(QWidget* control, IPtr<IfxViewHost>& host);
PKG_CORE_EXPORT IPtr<IfxViewHost> VHost(QWidget* control, bool must);

// The application's main form: the window that the host program names at start-up.
PKG_CORE_EXPORT void SetMainForm(QWidget* form);
PKG_CORE_EXPORT QWidget* MainForm();
// The main form as IfxViewHost.
PKG_CORE_EXPORT IPtr<IfxViewHost> MainVHost();
PKG_CORE_EXPORT bool NavigateFromInst(QWidget* control, const QString& name, IDump* params);
// The bag's "view" value (0 when absent) is the control's address: modules recognise notifications about themselves.
PKG_CORE_EXPORT bool SameView(IDump* params, QWidget* control);
PKG_CORE_EXPORT bool SendCommand(IUnknown* target, int command, IDump* params, int& result);
// Unsupported and must fails; unsupported without must gives 0.
PKG_CORE_EXPORT int SendCommand(IUnknown* target, int command, IDump* params, bool must);

// A second registration under a name already present is ignored. Type names compare without regard to case.
PKG_CORE_EXPORT void RegisterViewCreateProc(const QString& typeName, TViewCreateProc proc);
PKG_CORE_EXPORT bool GetViewCreateProc(const QString& typeName, TViewCreateProc& proc);

// The view descriptions of the application data (the view catalogue).
class PKG_CORE_EXPORT TfxViewPr {
public:
    // A full copy of the registered description, free to change. Unknown with must fails.
    static bool GetItem(const QString& id, IPtr<IXItem>& item, bool must);
    // A reference to a registered view completed from the catalogue; an item with an "instance" child is complete.
    static void Merge(IXItem* item, IPtr<IXItem>& merged);
    // Does the view apply to these parameters ("page.matches" of the merged description).
    static bool AddTest(IXItem* item, IDump* params, IPtr<IXItem>& merged);
};

PKG_CORE_EXPORT bool GetViewSrc(const QString& id, IPtr<IXItem>& item, bool must);
