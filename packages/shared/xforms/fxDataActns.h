#pragma once
// An action whose work is described in XML: one of the built-in grid commands or a data handler called with
// parameters from its target or its view, then the post steps; enabled and visible by the target's data.
#include "ActnList.h"
#include "FxXMLData.h"
#include "XIntf.h"
#include "pkg_xforms_global.h"

#include <QPointer>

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


private:
    QPointer<QObject> target_;
    TfxXMLData* xtag_;
};
