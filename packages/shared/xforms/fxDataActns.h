#pragma once
// An action whose work is described in XML: one of the built-in grid commands or a data handler called with
// parameters from its target or its view, then the post steps; enabled and visible by the target's data.
#include "ActnList.h"
#include "FxXMLData.h"
#include "XIntf.h"
#include "pkg_xforms_global.h"

#include <QPointer>
#include <functional>

struct IfxViewInstance;

// Runs a data handler by its code (the session's current database by default); tests and hosts may replace it.
using TfxDataActionExecProc = std::function<bool(const QString& code, IDump* params, IPtr<IDump>& results)>;
PKG_XFORMS_EXPORT extern TfxDataActionExecProc FDataActionExecProc;

class PKG_XFORMS_EXPORT TfxDataAction : public TAction {
    Q_OBJECT
    Q_PROPERTY(QString HandlerCode MEMBER HandlerCode)
    Q_PROPERTY(QObject* Target READ Target WRITE SetTarget)
    Q_PROPERTY(QString TargetName MEMBER TargetName)
    Q_PROPERTY(QString TargetClass MEMBER TargetClass)
    Q_PROPERTY(bool HideWithoutTarget MEMBER HideWithoutTarget)
    Q_PROPERTY(bool DataRequired MEMBER DataRequired)
public:
    explicit TfxDataAction(QObject* AOwner = nullptr);
    ~TfxDataAction() override;

    QString HandlerCode;
    QString TargetName;
    QString TargetClass;
    bool HideWithoutTarget = false;
    bool DataRequired = true;

    QObject* Target() const { return target_; }
    void SetTarget(QObject* value) { target_ = value; }
    TfxXMLData* XTag() const { return xtag_; }
    // The description (the root of the XML text); nullptr while there is none.
    IPtr<IXItem> Description();

    bool IsStdAction() const;
    bool StdAction_Visible(QObject* component) const;
    bool StdAction_DataRequired() const;
    const QMetaObject* GetTargetClassType() const;
    QWidget* GetOwnerControl() const;
    bool HasTargetInfo() const;
    bool IsTarget(QObject* component) const;
    bool IsTargetCtrl(QWidget* control, QObject*& component) const;
    using TContainedAction::FindTarget;
    bool FindTarget(QObject*& component) const;
    QObject* GetTarget() const;
    bool TargetDataRequired(QObject* component) const;
    bool GetViewInst(const QString& name, IPtr<IfxViewInstance>& instance, bool must) const;
    void GetHandlerParams(QObject* target, IPtr<IDump>& params);
    void ExecAction(QObject* target);
    void PostAction(IDump* results);
    void GetActionState(QObject* target, bool& visible, bool& enabled);

    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;


private:
    QPointer<QObject> target_;
    TfxXMLData* xtag_;
};
