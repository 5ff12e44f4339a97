#pragma once
// A placeholder control named by a view identifier: at run time it makes that view through the view framework and
// opens, shows, hides and notifies it on its form's behalf.
#include "Controls.h"
#include "Menus.h"
#include "SysIntf.h"
#include "pkg_core_global.h"

struct IfxViewInstance;

FX_EVENT(TfxDumpEvent, QObject*, IDump*)

class PKG_CORE_EXPORT TfxViewControl : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString VID MEMBER VID)
    Q_PROPERTY(TfxDumpEvent OnInit MEMBER OnInit)
    Q_PROPERTY(TfxDumpEvent OnShow MEMBER OnShow)
    Q_PROPERTY(TfxDumpEvent OnHide MEMBER OnHide)
public:
    explicit TfxViewControl(QObject* AOwner = nullptr);
    ~TfxViewControl() override;

    // The view, made from VID on first use when create is true (an unknown VID fails with the framework's message).
    IPtr<IfxViewInstance> GetView(bool create);
    IPtr<IfxViewInstance> get_View();
    bool get_Initialized() const;

    void InitView(IDump* params);
    // Opens the view first when it was not opened yet.
    void ShowView(IDump* params);
    void HideView(IDump* params);
    // Notification 103 to the view's control.
    void PostView(IDump* params);

    QString VID;
    TfxDumpEvent OnInit, OnShow, OnHide;

private:
    IfxViewInstance* view_ = nullptr;
};
