#pragma once
// Progress indicators: TfrStatus, a frame with an animation, a heading, a progress bar and a detail line;
// TfmStatusView, a window that shows the frame and blocks the program's other windows while it is shown; TfxStatus,
// that window as a script object. The unit installs the status factory (FGetStatusIntf) when the package loads.
#include "FxForms.h"
#include "ObjectRTTI.h"
#include "SysIntf.h"

class QMovie;
Q_MOC_INCLUDE("ComCtrls.h")
Q_MOC_INCLUDE("FxLayouts.h")
class TProgressBar;
class TfxLayoutGrid;

// Animations are resources of a module: the module registers the animation's data (a GIF) under its own handle when
// it loads; a status frame finds it by the text "module;name".
PKG_CORE_EXPORT void RegisterAnimationResource(HMODULE module, const QString& name, const QByteArray& data);
PKG_CORE_EXPORT QByteArray LoadAnimationResource(HMODULE module, const QString& name);

class PKG_CORE_EXPORT TfrStatus : public TFrame, public IStatus {
    Q_OBJECT
    Q_PROPERTY(TfxLayoutGrid* layData MEMBER layData)
    Q_PROPERTY(QLabel* Animate MEMBER Animate)
    Q_PROPERTY(TLabel* labLab MEMBER labLab)
    Q_PROPERTY(TProgressBar* ProgressBar MEMBER ProgressBar)
    Q_PROPERTY(TLabel* labTxt MEMBER labTxt)
public:
    explicit TfrStatus(QObject* AOwner = nullptr);
    ~TfrStatus() override;

    TfxLayoutGrid* layData = nullptr;
    QLabel* Animate = nullptr;
    TLabel* labLab = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TLabel* labTxt = nullptr;
    // "module;animation": the module that registered the animation and its name.
    QString AnimationName;

    // The frame lives with its parent; interface references do not own it.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }

    QString Get_Lab() override;
    void Set_Lab(const QString& text) override;
    QString Get_Txt() override;
    void Set_Txt(const QString& text) override;
    bool Get_Cancel() override;
    void Set_Cancel(bool value) override { cancel_ = value; }
    void Show(const QString& lab, int max) override;
    void Show(const QString& lab, const QString& txt) override;
    void Hide() override;
    void Pause() override;
    void StepIt(const QString& text) override;
    // True while the animation plays.
    bool AnimationActive() const;

private:
    void startAnimation();
    void stopAnimation();
    bool loadAnimation();
    void releaseAnimation();
    QMovie* movie_ = nullptr;
    QByteArray movieData_;
    void* library_ = nullptr;
    bool cancel_ = false;
};

class PKG_CORE_EXPORT TfmStatusView : public TfxForm, public IStatus {
    Q_OBJECT
    Q_PROPERTY(TfrStatus* frStatus MEMBER frStatus)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TfmStatusView(QObject* AOwner = nullptr);
    ~TfmStatusView() override;

    TfrStatus* frStatus = nullptr;
    TButton* btnCancel = nullptr;

    void Init(const QString& caption, const QString& animation, bool canCancel);

    HRESULT QueryInterface(const GUID& iid, void** obj) override { return TfxCustomForm::QueryInterface(iid, obj); }
    int32_t _AddRef() override { return TfxCustomForm::_AddRef(); }
    int32_t _Release() override { return TfxCustomForm::_Release(); }

    QString Get_Lab() override { return frStatus->Get_Lab(); }
    void Set_Lab(const QString& text) override { frStatus->Set_Lab(text); }
    QString Get_Txt() override { return frStatus->Get_Txt(); }
    void Set_Txt(const QString& text) override { frStatus->Set_Txt(text); }
    bool Get_Cancel() override { return frStatus->Get_Cancel(); }
    void Set_Cancel(bool value) override { frStatus->Set_Cancel(value); }
    void Show(const QString& lab, int max) override;
    void Show(const QString& lab, const QString& txt) override;
    void Hide() override;
    void Pause() override { frStatus->Pause(); }
    void StepIt(const QString& text) override { frStatus->StepIt(text); }

public slots:
    void btnCancelClick(QObject* Sender);

protected:
    void* GetInterfaceEntry(const GUID& iid) override;

private:
    void showWindow();
    QPointer<QWidget> prevActive_;
    QList<QPointer<QWidget>> disabled_;
    bool shown_ = false;
};

class PKG_CORE_EXPORT TfxStatus : public TfmStatusView, public IObjectRTTI {
    Q_OBJECT
public:
    explicit TfxStatus(QObject* AOwner = nullptr) : TfmStatusView(AOwner) {}

    HRESULT QueryInterface(const GUID& iid, void** obj) override { return TfxCustomForm::QueryInterface(iid, obj); }
    int32_t _AddRef() override { return TfxCustomForm::_AddRef(); }
    int32_t _Release() override { return TfxCustomForm::_Release(); }

    Variant GetProp(TObject* instance, const QString& classType, const QString& name) override;
    void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) override;
    Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) override;

protected:
    void* GetInterfaceEntry(const GUID& iid) override;
};

// The status factory: a new status window owned by its interface references.
PKG_CORE_EXPORT void CreateStatusIntf(const QString& caption, const QString& animation, bool canCancel,
                                      IPtr<IStatus>& status);
