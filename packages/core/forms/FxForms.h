#pragma once
// Form base classes and the application style. Every form of the system derives from TfxForm: the framework's look
// (face colour of the draw theme, 11-pixel font, centred, hints and key preview on), a title band above the client
// area, Ctrl+Enter and Escape for the "btnOk" and "btnCancel" buttons, shortcuts of the form's main menu, fitting the
// form to its content, and the application-wide style (font name, scaling, border style) re-applied to open forms
// when it changes. A form made by CreateForm<T> is freed by its last interface reference.
#include "Controls.h"
#include "AppIntf.h"
#include "Interfaces.h"
#include "Menus.h"
#include "Messages.h"
#include "RegistryRoot.h"
#include "fxDraw.h"
#include "pkg_core_global.h"

FX_ENUM(TfxFormTitleStyle, tsInfoLeft, tsInfoRight, tsInfoBottom)
FX_ENUM(TfxFormCloseAction, xcaDefault, xcaFree)
FX_ENUM(TfxFormOption, foCustom, foSyncFontName, foSyncScale, foLoadGlyphs)
FX_SET(TfxFormOptions, TfxFormOption)

inline const TfxFormOptions fxDefaultFormOptions = {foSyncFontName, foSyncScale, foLoadGlyphs};

class TfxCustomForm;
class TfxForm;

// The pair a control fills in answer to the fit-size message: the growth it needs.
struct TFitSizePair {
    int DX = 0;
    int DY = 0;
};

class PKG_CORE_EXPORT TfxFormTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(bool Edge READ Edge WRITE SetEdge)
    Q_PROPERTY(TfxFormTitleStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TfxFormTitle(TfxCustomForm* form);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    QString Info() const { return info_; }
    void SetInfo(const QString& value);
    bool Edge() const { return edge_; }
    void SetEdge(bool value);
    TfxFormTitleStyle Style() const { return style_; }
    void SetStyle(TfxFormTitleStyle value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Assign(const TfxFormTitle* source);
    // The band height in pixels (0 until measured).
    int Height() const { return height_; }
    void Measure();
    // Widens the form's client area to fit the caption and the information text.
    void AdjustWidth();

private:
    TfxCustomForm* form_;
    QString caption_, info_;
    bool edge_ = true;
    TfxFormTitleStyle style_ = tsInfoRight;
    bool visible_ = false;
    int height_ = 0;
};

struct IOleForm : IUnknown {
    FX_INTERFACE(IUnknown, "{CD02E1C1-52DA-11D0-9EA6-0020AF3D82DA}")
    virtual void OnDestroy() = 0;
    virtual void OnResize() = 0;
};

struct IFormLink : IOleForm {
    FX_INTERFACE(IOleForm, "{269E3ADC-F8C1-4FDC-8C8F-52BF0CC12693}")
    virtual void FormDestroyed() = 0;  // drops the link to the form
    virtual void FormResized() = 0;    // does nothing
};

class PKG_CORE_EXPORT TfxCustomForm : public TForm, public IUnknown {
    Q_OBJECT
    Q_PROPERTY(TfxFormTitle* Title READ Title WRITE SetTitle)
    Q_PROPERTY(TfxFormCloseAction CloseAction MEMBER CloseAction)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor STORED false)
public:
    // The plain construction (CreateNew): the framework's defaults, no resource.
    explicit TfxCustomForm(QObject* AOwner = nullptr);
    ~TfxCustomForm() override;

    // Reads the resource and makes the form owned by its interface references.
    void CreateFromResource() override;
    // Drops the minimize button before the window is shown.
    int ShowModal() override;

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override;
    int32_t _Release() override;
    int32_t RefCount() const { return refCount_; }
    bool OwnedByInterface() const { return ownedByIntf_; }

    TfxFormTitle* Title() const { return title_; }
    void SetTitle(TfxFormTitle* value) { title_->Assign(value); }
    bool TitleVisible() const;
    TRect TitleRect() const;
    void DrawTitle(TCanvas* canvas);
    void InvalidateTitle();
    void UpdateTitle();
    bool IsActiveControl(QObject* obj) const;
    void FitSize();
    IPtr<IFormLink> GetLink();

    TfxFormCloseAction CloseAction = xcaDefault;

    void AdjustClientRect(QRect& rect) override;
    void Loaded() override;
    bool IsShortCut(QKeyEvent* e) override;

protected:
    virtual void* GetInterfaceEntry(const GUID& iid);
    void Paint() override;
    void DoClose(TCloseAction& action) override;
    bool CMDialogKey(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    friend class TfxFormLink;
    TfxFormTitle* title_;
    std::atomic<int32_t> refCount_{0};
    bool ownedByIntf_ = false;
    IOleForm* oleLink_ = nullptr;  // told when the form goes
    void traceCreate();
    bool traced_ = false;
    QString className_;
};

class PKG_CORE_EXPORT TfxForm : public TfxCustomForm {
    Q_OBJECT
public:
    explicit TfxForm(QObject* AOwner = nullptr);
    void CreateFromResource() override;

    int Scale() const { return scale_; }
    TfxFormOptions Options() const { return options_; }
    void InitForm();
    void InitForm(TfxFormOptions options, bool translate);
    void ApplyStyle(TfxFormOptions options);
    void SetScale(int percent);
    void SetOwnedPos(QWidget* control);
    void DefToolBarsToMenu();
    void ToolBarMenu_Create(TMenuItem* item);
    void ToolBarMenu_Click(QObject* sender);

protected:
    bool event(QEvent* e) override;
    virtual void WMAppStyleChanged();

private:
    int scale_ = 100;
    TfxFormOptions options_;
};

class PKG_CORE_EXPORT TfxFormLink : public Implements<TInterfacedObject, IFormLink> {
public:
    explicit TfxFormLink(TfxCustomForm* form) : form_(form) {}
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    void OnDestroy() override { form_ = nullptr; }
    void OnResize() override {}
    void FormDestroyed() override { form_ = nullptr; }
    void FormResized() override {}
    TfxCustomForm* Form() const { return form_; }

private:
    TfxCustomForm* form_;
};

// A menu item that shows or hides one tool bar.
class PKG_CORE_EXPORT TToolBarMenuItem : public TMenuItem {
    Q_OBJECT
public:
    explicit TToolBarMenuItem(QObject* AOwner = nullptr) : TMenuItem(AOwner) {}
    QPointer<QToolBar> ToolBar;
};

// Replaces the default way of bringing a control to the user (set by the host's view unit).
using TActivateCtrlProc = std::function<void(QWidget* control)>;
PKG_CORE_EXPORT extern TActivateCtrlProc FActivateCtrlProc;

inline const QString SAppStyleKey = SRegistryRoot + QStringLiteral("\\APPDATA");

class PKG_CORE_EXPORT TfxAppStyle {
public:
    TfxAppStyle();
    QString FontName;
    QString PrevFontName;
    int Scaling = 100;
    bool MainMenuShortCuts = true;

    TfxBorderStyle get_BorderStyle() const { return DefaultBorderStyle; }
    void Load();
    void Save();
    void setMainMenuShortCuts(bool value);
    void Update(const QString& fontName, int scaling, TfxBorderStyle borderStyle);
    void ApplyFontName(QObject* root, const QString& fontName);
    void SetFontNameProp(QObject* instance, const QString& fontName, int charset);
    void ApplyScale(QWidget* control, int newScale, int oldScale);
    void ApplyStyle(QWidget* control);
};
PKG_CORE_EXPORT extern TfxAppStyle* AppStyle;

// The link from a collected error message to the control at fault: clicking it brings the control to the user.
class PKG_CORE_EXPORT TELCtrl : public Implements<TInterfacedObject, IfxErrLink> {
public:
    explicit TELCtrl(QObject* component);
    // Activates the control; a component that is not a control is a programming error (BUG). A control that has been
    // freed since is passed over.
    void ShowCtrl();
    // False when the control is gone.
    bool Click() override;

private:
    QPointer<QObject> component_;
};
PKG_CORE_EXPORT IPtr<IfxErrLink> ELCtrl(QObject* component);

// Routines of the unit
PKG_CORE_EXPORT QObject* FindByClass(QObject* root, const QString& className, bool recursive);
PKG_CORE_EXPORT QWidget* FindControlByClass(QWidget* parent, const QString& className, bool recursive);
PKG_CORE_EXPORT QWidget* FindControlByName(QWidget* parent, const QString& name, bool recursive);
PKG_CORE_EXPORT QWidget* FindNextChild(QWidget* parent, QWidget* current, bool forward, bool checkTabStop,
                                       bool checkParent);
PKG_CORE_EXPORT QWidget* FindFirstChild(QWidget* parent, bool checkTabStop, bool checkParent);
PKG_CORE_EXPORT bool IsCtrlMask(QObject* control, const QString& masks);
PKG_CORE_EXPORT QWidget* FindFirstListCtrl(QWidget* parent);
PKG_CORE_EXPORT QWidget* FindNextCtrlMask(QWidget* parent, QWidget* current, const QString& masks);
PKG_CORE_EXPORT bool IsSelectForm(QWidget* control);
PKG_CORE_EXPORT bool HasVisibleChilds(QWidget* parent);
PKG_CORE_EXPORT QWidget* GetRootParent(QWidget* control);
PKG_CORE_EXPORT TForm* GetOwnerForm(QObject* component);
PKG_CORE_EXPORT QWidget* GetOwnerFormOrFrame(QObject* component);
PKG_CORE_EXPORT QWidget* GetFormActiveControl(QWidget* control);
PKG_CORE_EXPORT bool ActivateCtrl(QWidget* control);
PKG_CORE_EXPORT bool CalcFitSize(QWidget* control, int& dx, int& dy);
PKG_CORE_EXPORT void CtrlFitSize(QWidget* control);
PKG_CORE_EXPORT bool IsAnsiAccel(QChar ch, const QString& caption);
// Glyphs of the buttons from the pictures "B16" + short name of the module (HResInstance when none is given).
PKG_CORE_EXPORT void Form_LoadGlyphs(QObject* form, HMODULE resModule = nullptr);
