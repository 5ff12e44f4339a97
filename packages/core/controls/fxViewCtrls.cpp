#include "fxViewCtrls.h"

#include "ViewIntf.h"

TfxViewControl::TfxViewControl(QObject* AOwner) : TCustomControl(AOwner)
{
    SetParentFont(true);
    setVisible(false);
}

TfxViewControl::~TfxViewControl()
{
    if (view_)
        view_->_Release();
}

IPtr<IfxViewInstance> TfxViewControl::GetView(bool create)
{
    if (!view_ && create) {
        IPtr<IfxViewInstance> view;
        GetViewForEditor(VID, view);
        view->SetHost(this);
        view_ = view.get();
        view_->_AddRef();
    }
    return IPtr<IfxViewInstance>(view_);
}

IPtr<IfxViewInstance> TfxViewControl::get_View()
{
    return GetView(true);
}

bool TfxViewControl::get_Initialized() const
{
    return view_ != nullptr;
}

void TfxViewControl::InitView(IDump* params)
{
    IPtr<IfxViewInstance> view = get_View();
    if (OnInit)
        OnInit(this, params);
    view->Open(params);
}

void TfxViewControl::ShowView(IDump* params)
{
    IPtr<IfxViewInstance> view = get_View();
    if (!view->IsOpened())
        InitView(params);
    if (OnShow)
        OnShow(this, params);
    view->Show(params);
    setVisible(true);
}

void TfxViewControl::HideView(IDump* params)
{
    IPtr<IfxViewInstance> view = get_View();
    if (OnHide)
        OnHide(this, params);
    view->Hide(params);
    setVisible(false);
}

void TfxViewControl::PostView(IDump* params)
{
    get_View()->Notify(103, params);
}
