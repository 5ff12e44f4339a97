#pragma once
// The host's view objects: a view instance over one control (created on demand by the procedure its description's
// "instance" names), and the view site that holds several views in one parent control and shows one at a time.
// The registered procedures create controls for the instance types "class" (a registered class by name) and "dll"
// (an export of a plug-in module).
#include "ViewIntf.h"
#include "client_host_global.h"

#include <QList>
#include <QPointer>

class TfxViewSite;

// Applies an instance item with "form" children to a new control (the client's start-up fills it with the XML forms
// package's loader).
using TLoadInstProc = void (*)(QWidget* control, IXItem* instance, IDump* params);
CLIENT_HOST_EXPORT extern TLoadInstProc FLoadInstProc;

class CLIENT_HOST_EXPORT TfxViewInstance : public Implements<TInterfacedObject, IfxViewInstance, IObjectReference> {
public:
    enum : unsigned {
        vfInstApplied = 0x1,
        vfLoaded = 0x2,
        vfClosed = 0x4,
        vfInitTried = 0x10,
        vfOpen = 0x20,
        vfOwnsControl = 0x100,
        vfShown = 0x200,
    };

    explicit TfxViewInstance(QWidget* control = nullptr);
    ~TfxViewInstance() override;

    // Its own interfaces first, then those of its control.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    TObject* GetInstance() override { return this; }

    IPtr<IfxViewSite> GetSite() override;
    void SetSite(IfxViewSite* site) override;
    IPtr<IfxViewInstance> GetOwnerView() override { return master_; }
    void SetOwnerView(IfxViewInstance* view) override { master_ = view; }
    QWidget* GetHost() override { return host_; }
    void SetHost(QWidget* control) override;
    QString GetID() override { return id_; }
    void SetID(const QString& id) override { id_ = id; }
    QString GetCaption() override { return caption_; }
    void SetCaption(const QString& caption) override { caption_ = caption; }
    IPtr<IXItem> GetXItem() override { return xitem_; }
    IPtr<IXItem> GetInstanceItem() override;
    IPtr<IXItem> GetParamsItem() override;
    QString GetPrefix() override;
    void SetPrefix(const QString& prefix) override;
    IPtr<IDump> GetParams() override { return params_; }
    int GetIndex() override;
    bool IsOpened() override { return flags_ & vfInitTried; }
    bool IsActive() override;
    bool OwnsControl() override { return flags_ & vfOwnsControl; }
    void SetOwnsControl(bool value) override;
    QWidget* GetControl() override { return control_; }
    void CreateControl() override;
    void Load() override { Load(nullptr); }
    void Open(IDump* params) override { Init(params, true); }
    void Done(IDump* params) override { DoDone(params, true, true); }
    // Code 7, forced.
    void Save(IDump* params) override { Send(vnSave, params); }
    void Show(IDump* params) override;
    void Hide(IDump* params) override;
    void Notify(int kind, IDump* params) override;
    bool GetParamValues(IPtr<IDump>& params, const QString& prefix) override;
    bool GetAllParamValues(IPtr<IDump>& params) override { return GetParamValues(params, QString()); }
    bool ApplyDetailParams(IDump* params) override;
    void GetViewData(IPtr<IDump>& data) override;
    bool GetViewHost(IPtr<IfxViewHost>& host) override;
    void MergeActions() override;
    QWidget* GetToolBar() override;
    void PostViewEvent() override;
    void AssignXItem(IXItem* item) override;

    unsigned Flags() const { return flags_; }
    void Load(IDump* params);
    void Init(IDump* params, bool force);
    void DoDone(IDump* params, bool force, bool reraise);
    void DoShow(IDump* params);
    void DoHide(IDump* params, bool reraise);
    // Sends the code to the control (and the site owner's hook); results in the bag flow back to the caller's bag.
    void Send(int code, IDump* params);
    IPtr<IDump> BuildParams(IDump* params);
    // Hides, sends close once and frees an owned control.
    void Release();

private:
    friend class TfxViewSite;
    void takeControl(QWidget* control);
    void attach();
    void detach();
    QWidget* hostContainer() const;
    void dockToolBars(bool dock);

    TfxViewSite* site_ = nullptr;
    IPtr<IfxViewInstance> master_;
    QPointer<QWidget> host_;
    QString id_, caption_;
    IPtr<IXItem> xitem_, instItem_, paramsItem_;
    IPtr<IDump> params_, openBag_;
    QPointer<QWidget> control_;
    QPointer<QWidget> lastFocused_;
    unsigned flags_ = 0;
};

class CLIENT_HOST_EXPORT TfxViewSite : public Implements<TInterfacedObject, IfxViewSite, IObjectReference> {
public:
    TfxViewSite(IUnknown* owner, QWidget* control);
    ~TfxViewSite() override;
    TObject* GetInstance() override { return this; }

    IPtr<IUnknown> GetOwner() override { return owner_; }
    QWidget* GetControl() override { return control_; }
    int GetOptions() override { return mergeThrough_; }
    void SetOptions(int value) override { mergeThrough_ = value; }
    IPtr<IfxViewInstance> GetView(int index) override;
    int Count() override { return int(views_.size()); }
    int GetActiveIndex() override;
    IPtr<IfxViewInstance> GetActiveView() override { return active_; }
    IPtr<IDump> GetParams() override { return params_; }
    void SetParams(IDump* params) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void AddView(const QString& id, IfxViewInstance* view) override;
    IPtr<IfxViewInstance> CreateView(IXItem* item) override;
    void ShowView(int index, IDump* params) override;
    void HideActive() override { HideView(GetActiveIndex(), nullptr, true); }
    void DoneActive() override;
    void Close() override;
    void Broadcast(int kind, IDump* params, bool onlyCreated) override;
    IPtr<IfxViewInstance> FindView(const QString& id) override;
    bool GetViewHost(IPtr<IfxViewHost>& host) override;

    // A view over an existing control, added under the id and caption.
    IPtr<IfxViewInstance> AddControl(const QString& id, const QString& caption, bool owns, QWidget* control);
    void HideView(int index, IDump* params, bool reraise);
    void HideActive(IDump* params) { HideView(GetActiveIndex(), params, true); }
    int UpdateCount() const { return updates_; }

private:
    friend class TfxViewInstance;
    IUnknown* owner_;  // not counted: the owner holds the site
    QPointer<QWidget> control_;
    QList<IPtr<IfxViewInstance>> views_;
    IPtr<IfxViewInstance> active_;
    IPtr<IDump> params_;
    int mergeThrough_ = 0;
    int updates_ = 0;
    QPointer<QWidget> lockedRoot_;
};

// Fills the view hooks of the framework and registers the procedures "class" and "dll" and the activation hook.
CLIENT_HOST_EXPORT void ViewInst_Startup();
CLIENT_HOST_EXPORT void ViewInst_Shutdown();
