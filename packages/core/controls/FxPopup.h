#pragma once
// Drop-down popups: a borderless top-level form that borrows a control, shows it under (or over) its owner control,
// runs its own loop while the rest of the application stays usable, and gives the control back when it closes with or
// without acceptance. TfxPopupLink wires an owner control, a popup control and a style together.
#include "FxForms.h"
#include "fxDraw.h"

#include <QPointer>

// Where a point of a popup lies, as its hit test answers (the corner codes are those of fxDraw).
enum : int { HTNOWHERE = 0, HTCLIENT = 1, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTBOTTOM = 15, HTBORDER = 18 };

FX_ENUM(TfxPopupBorderStyle, pbsDialog, pbsDialogHelp, pbsSimple, pbsSysPanel)
FX_ENUM(TfxPopupSizeMode, psmStyleSize)
FX_EVENT(TfxPopupInitEvent, QObject*, TRect&)
FX_EVENT(TfxPopupAcceptEvent, QObject*, bool)

class PKG_CORE_EXPORT TfxPopupStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int MinHeight READ MinHeight WRITE SetMinHeight)
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(TfxPopupBorderStyle BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(bool Border3D MEMBER Border3D)
    Q_PROPERTY(bool Sizeable MEMBER Sizeable)
    Q_PROPERTY(bool Overlap MEMBER Overlap)
    Q_PROPERTY(bool AutoFitSize MEMBER AutoFitSize)
    Q_PROPERTY(TfxPopupSizeMode SizeMode READ SizeMode WRITE SetSizeMode STORED false)
public:
    explicit TfxPopupStyle(QObject* parent = nullptr) : QObject(parent) {}
    void Assign(const TfxPopupStyle* source);
    int MinHeight() const { return minHeight_; }
    void SetMinHeight(int v) { minHeight_ = qMax(0, v); }
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v) { minWidth_ = qMax(0, v); }
    TfxPopupSizeMode SizeMode() const { return psmStyleSize; }
    void SetSizeMode(TfxPopupSizeMode) {}

    int Height = 0;
    int Width = 0;
    QString Caption;
    TfxPopupBorderStyle BorderStyle = pbsSysPanel;
    bool Border3D = true;
    bool Sizeable = true;
    bool Overlap = false;
    bool AutoFitSize = false;

private:
    int minHeight_ = 0;
    int minWidth_ = 0;
};

// The owner side of a popup, asked through the popup form's owner component.
struct IfxPopupController : IUnknown {
    FX_INTERFACE(IUnknown, "{B1B0EC0D-626C-4C70-9EEC-A6053C8D4058}")
    virtual QWidget* GetPopupControl() = 0;
    // Before showing; the rectangle is the owner's in its own co-ordinates and may be changed.
    virtual void DoPopupInit(TRect& rect) = 0;
    virtual void DoPopupShow() = 0;
    virtual void DoPopupClose(bool accept) = 0;
};

class PKG_CORE_EXPORT TfxPopupForm : public TfxForm {
    Q_OBJECT
public:
    explicit TfxPopupForm(QObject* AOwner = nullptr);
    ~TfxPopupForm() override;

    void InitPopup(TRect rect, TfxPopupStyle* style = nullptr);
    // Shows the popup and returns when it has closed.
    void ShowPopup();
    void ClosePopup(bool accept);
    void DonePopup();
    void CalcSize(TRect rect);

    TfxPopupStyle* Style() const { return style_; }
    void SetStyle(TfxPopupStyle* value) { style_->Assign(value); }
    TfxPopupStyle* GetActiveStyle() const { return tempStyle_ ? tempStyle_.data() : style_; }
    QWidget* OwnerControl() const { return ownerControl_; }
    void SetOwnerControl(QWidget* value) { ownerControl_ = value; }
    QWidget* PopupControl() const { return popupControl_; }
    void SetPopupControl(QWidget* value) { popupControl_ = value; }
    TfxCorner GripCorner() const { return gripCorner_; }
    bool HasAsParent(QWidget* form) const;
    void CheckOwnerControl() const;
    bool Closing() const { return closing_; }
    // The system panel and its close button, in the form's co-ordinates (empty without a panel).
    TRect PanelRect() const;
    TRect CloseButtonRect() const;
    TRect GripRect() const;
    // The width of the frame drawn round the content (0 for the dialog kinds, whose frame is the window's).
    int FrameWidth() const;
    // The hit-test code of a point in the form's co-ordinates: HTCLIENT over the content, a sizing code where the
    // user may size the popup (only the grip corner's edges), HTNOWHERE elsewhere.
    int HitTest(QPoint p) const;
    // The content's area: inside the frame, less the system panel.
    void AdjustClientRect(QRect& rect) override;

    // The open popups in opening order.
    static QList<TfxPopupForm*> OpenPopups();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    bool CMDialogKey(QKeyEvent* e) override;
    // Another window took the activation: the popups close unless it is one of them.
    virtual void Deactivate();
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void Paint() override;

private:
    IPtr<IfxPopupController> controller() const;
    bool ownsWidget(QWidget* w) const;
    TfxPopupStyle* style_;
    QPointer<TfxPopupStyle> tempStyle_;
    QPointer<QWidget> ownerControl_;
    QPointer<QWidget> popupControl_;
    // The borrowed control's state.
    QPointer<QWidget> savedParent_;
    TAlign savedAlign_ = alNone;
    QRect savedBounds_;
    bool savedVisible_ = false;
    TFormBorderStyle savedFormBorder_ = bsSizeable;
    bool borrowed_ = false;
    TfxCorner gripCorner_ = xcoBottomRight;
    bool closing_ = false;
    int panHeight_ = 0;  // the system panel with its separator
    QPoint popupPos_;
    bool closeHot_ = false;
    bool closeDown_ = false;
    // A user resize in progress: its hit-test code, the press point (global) and the geometry at the press.
    int sizing_ = HTNOWHERE;
    QPoint sizePress_;
    QRect sizeStart_;
    void placeControl();
    void updateCursor(QPoint p);
};

PKG_CORE_EXPORT TfxPopupForm* CreatePopupForm(QWidget* ownerControl, QWidget* popupControl);
PKG_CORE_EXPORT bool IsPopupFormActive(QWidget* form);

// The interface of a component, when it has one: components answer QueryInterface without reference counting (their
// owner frees them).
PKG_CORE_EXPORT IUnknown* ComponentIntf(QObject* component);

class PKG_CORE_EXPORT TfxPopupLink : public QObject, public TComponentHooks, public IfxPopupController {
    Q_OBJECT
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxPopupStyle* PopupStyle READ PopupStyle WRITE SetPopupStyle)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
public:
    explicit TfxPopupLink(QObject* AOwner = nullptr);
    // Bound to its owner: the owner (a windowed control) is the controller of the popup.
    TfxPopupLink(QWidget* AOwner, bool bind);
    ~TfxPopupLink() override;

    QWidget* Control() const { return control_; }
    void SetControl(QWidget* value) { control_ = value; }
    QWidget* PopupControl() const { return popupControl_; }
    void SetPopupControl(QWidget* value) { popupControl_ = value; }
    TfxPopupStyle* PopupStyle() const { return style_; }
    void SetPopupStyle(TfxPopupStyle* value) { style_->Assign(value); }
    TfxPopupForm* GetPopupForm();
    TfxPopupForm* PopupForm() const { return form_; }
    void Execute();
    void Popup() { Execute(); }
    void CloseUp(bool accept);
    bool GetPopupVisible() const;

    // Not reference-counted: the link is a component freed by its owner.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    QWidget* GetPopupControl() override { return popupControl_; }
    void DoPopupInit(TRect& rect) override;
    void DoPopupShow() override {}
    void DoPopupClose(bool accept) override;

    TfxPopupInitEvent OnPopupInit;
    TfxPopupAcceptEvent OnPopupClose;

private:
    QObject* controllerObject() const;
    QPointer<QWidget> control_;
    QPointer<QWidget> popupControl_;
    TfxPopupStyle* style_;
    QPointer<TfxPopupForm> form_;
    bool bound_ = false;
};
