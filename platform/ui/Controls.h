#pragma once
// Stand-ins of the class library's basic controls and forms over Qt widgets. Every class takes its owner in the
// constructor (a widget owner is also the first visual parent), publishes the system's property names, and fires its
// event properties. A form class built from a resource is made with CreateForm<T>(owner): construction, the form
// resources of its classes (ancestors first), then OnCreate; a failure frees the half-built form.
#include "ComponentModel.h"
#include "FormResource.h"
#include "Graphics.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <memory>

class TMainMenu;
class TCustomImageList;
class TContainedAction;

FX_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
        poMainFormCenter, poOwnerFormCenter)
FX_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
FX_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
FX_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
FX_EVENT(TMouseEvent, QObject*, TMouseButton, TShiftState, int, int)
FX_EVENT(TMouseMoveEvent, QObject*, TShiftState, int, int)
FX_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
FX_SET(TAnchors, TAnchorKind)
FX_ENUM(TDragMode, dmManual, dmAutomatic)
FX_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
FX_EVENT(TDragDropEvent, QObject*, QObject*, int, int)
FX_EVENT(TDragOverEvent, QObject*, QObject*, int, int, TDragState, bool&)
FX_EVENT(TEndDragEvent, QObject*, QObject*, int, int)
FX_EVENT(TStartDragEvent, QObject*, QObject*&)
// The cursor shown while a control is dragged (crDrag).
enum : int { crDrag = -12 };

using TModalResult = int;
enum : TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                      mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11 };

UI_EXPORT TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
// The key and modifiers of a key event as a shortcut value.
UI_EXPORT TShortCut ShortCutOf(const QKeyEvent* e);
UI_EXPORT TShortCut TextToShortCut(const QString& text);
UI_EXPORT QString ShortCutToText(TShortCut shortCut);

// The tab order of a control: its place among the parent's component controls in the window's focus chain (-1 for a
// window, a control without a parent or a widget that is not a component). Setting it moves the control and its
// children in the chain; while the control is being read from a form resource the value waits until
// FixupTabOrder(parent) sorts the parent's controls by the values read.
UI_EXPORT int ControlTabOrder(const QWidget* w);
UI_EXPORT void SetControlTabOrder(QWidget* w, int order);
UI_EXPORT void FixupTabOrder(QWidget* parent);

// The bound (Left, Top, Width, Height) is set by the parent's alignment of the control, so a form resource need not
// keep it: it is realigned when read.
UI_EXPORT bool IsAlignedBound(const QWidget* w, const QString& name);

class TPopupMenu;

class UI_EXPORT TCustomControl : public QWidget, public TComponentHooks {
    Q_OBJECT
    Q_MOC_INCLUDE("Menus.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint MEMBER ShowHint)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(TNotifyEvent OnResize MEMBER OnResize)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER OnMouseDown)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER OnMouseUp)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER OnMouseMove)
    Q_PROPERTY(TAnchors Anchors MEMBER Anchors)
    Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(TDragMode DragMode MEMBER DragMode)
    Q_PROPERTY(int DragCursor MEMBER DragCursor)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER OnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER OnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER OnEndDrag)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER OnStartDrag)
public:
    explicit TCustomControl(QObject* AOwner = nullptr);
    ~TCustomControl() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    // With ParentColor the parent's colour, else the control's own.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    bool ParentFont() const { return !testAttribute(Qt::WA_SetFont); }
    void SetParentFont(bool value);
    // The canvas while painting (nullptr otherwise).
    TCanvas* Canvas() const { return canvas_; }
    TRect ClientRect() const;
    void Invalidate() { update(); }
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);
    // The colour is stored only when the control does not take its parent's.
    bool IsPropStored(const QString& name) const override;

    bool ShowHint = true;
    TAnchors Anchors = TAnchors{akLeft, akTop};
    TDragMode DragMode = dmManual;
    int DragCursor = crDrag;
    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;

protected:
    virtual void Paint();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void TextChanged() {}
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // The popup menu, when there is one, opens where the menu was asked for.
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TCanvas* canvas_ = nullptr;
    QPointer<TPopupMenu> popupMenu_;
    QString caption_;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    bool pressed_ = false;
};

class UI_EXPORT TPanel : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TBevelCut BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(TBevelCut BevelInner MEMBER BevelInner)
public:
    explicit TPanel(QObject* AOwner = nullptr);
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;

protected:
    void Paint() override;
};

class UI_EXPORT TFrame : public TCustomControl {
    Q_OBJECT
public:
    explicit TFrame(QObject* AOwner = nullptr);
    // Reads the resources of the frame's classes (after construction, as CreateFrame does).
    virtual void CreateFromResource();
};

class UI_EXPORT TForm : public QDialog, public TComponentHooks {
    Q_OBJECT
    Q_MOC_INCLUDE("Menus.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(QWidget* ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(TMainMenu* Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(bool KeyPreview MEMBER KeyPreview)
    Q_PROPERTY(bool ShowHint MEMBER ShowHint)
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
    Q_PROPERTY(bool AutoScroll MEMBER AutoScroll)
    Q_PROPERTY(bool Scaled MEMBER Scaled)
    Q_PROPERTY(bool OldCreateOrder MEMBER OldCreateOrder)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult STORED false)
    Q_PROPERTY(TNotifyEvent OnCreate MEMBER OnCreate)
    Q_PROPERTY(TNotifyEvent OnDestroy MEMBER OnDestroy)
    Q_PROPERTY(TNotifyEvent OnShow MEMBER OnShow)
    Q_PROPERTY(TNotifyEvent OnHide MEMBER OnHide)
    Q_PROPERTY(TNotifyEvent OnResize MEMBER OnResize)
    Q_PROPERTY(TNotifyEvent OnActivate MEMBER OnActivate)
    Q_PROPERTY(TNotifyEvent OnPaint MEMBER OnPaint)
    Q_PROPERTY(TCloseEvent OnClose MEMBER OnClose)
    Q_PROPERTY(TCloseQueryEvent OnCloseQuery MEMBER OnCloseQuery)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
    Q_PROPERTY(TShortCutEvent OnShortCut MEMBER OnShortCut)
public:
    // The plain construction (CreateNew): no resource is read.
    explicit TForm(QObject* AOwner = nullptr);
    ~TForm() override;

    // Reads the resources of the form's classes and fires OnCreate; CreateForm<T> calls it after construction.
    virtual void CreateFromResource();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }
    int ClientWidth() const { return width(); }
    void SetClientWidth(int w) { resize(w, height()); }
    int ClientHeight() const;
    void SetClientHeight(int h);
    TRect ClientRect() const;
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    QWidget* ActiveControl() const;
    void SetActiveControl(QWidget* control);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value);
    bool Modal() const { return inModal_; }
    TCanvas* Canvas() const { return canvas_; }

    // Runs the form as a modal window until it gets a modal result; a form class prepares its window first.
    virtual int ShowModal();
    void Show();
    void Close();
    void Release() { deleteLater(); }
    // Fires OnDestroy while the form's class is whole; the destructor does it for a form deleted directly, but by
    // then only handlers outside the form's own class can run.
    void BeforeDestruction() override;
    // The key went through the form's shortcuts; used by the application-wide key filter.
    virtual bool IsShortCut(QKeyEvent* e);

    bool KeyPreview = false;
    bool ShowHint = false;
    int HelpContext = 0;
    bool AutoScroll = true;
    bool Scaled = true;
    bool OldCreateOrder = false;
    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnResize, OnActivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TShortCutEvent OnShortCut;

    void AdjustClientRect(QRect& rect) override;
    // A form stores its client size, not its outer size.
    bool IsPropStored(const QString& name) const override;

protected:
    virtual void DoCreate();
    virtual void DoClose(TCloseAction& action);
    virtual bool CloseQuery();
    virtual void Paint();
    // A key that no control took (Enter, Escape...): true when the form handled it.
    virtual bool CMDialogKey(QKeyEvent* e);
    virtual void DoShow();

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    friend class TKeyPreviewFilter;
    bool previewKey(QKeyEvent* e);
    TCanvas* canvas_ = nullptr;
    TColor color_ = clBtnFace;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TPosition position_ = poDesigned;
    QPointer<TMainMenu> menu_;
    QWidget* menuBar_ = nullptr;
    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool positioned_ = false;
    bool destroying_ = false;
};

// Constructs the form and reads its resource; a failure frees the half-built form and passes the error on.
template <class T>
T* CreateForm(QObject* owner)
{
    std::unique_ptr<T> form(new T(owner));
    form->CreateFromResource();
    return form.release();
}
template <class T>
T* CreateFrame(QObject* owner)
{
    std::unique_ptr<T> frame(new T(owner));
    frame->CreateFromResource();
    return frame.release();
}
// A control of a form built in code: owned by the form (also its parent unless another is given), named and placed.
template <class T>
T* NewCtrl(QWidget* form, const QString& name, const QRect& bounds, QWidget* parent = nullptr)
{
    auto* control = new T(form);
    if (parent)
        control->setParent(parent);
    SetComponentName(control, name);
    control->setGeometry(bounds);
    return control;
}
// Registers a form or frame class: created by name it reads its resource.
template <class T>
void RegisterFormClass()
{
    if constexpr (std::is_base_of_v<TForm, T>)
        RegisterClass(&T::staticMetaObject, [](QObject* o) -> QObject* { return CreateForm<T>(o); },
                      [](QObject* o) -> QObject* { return new T(o); });
    else
        RegisterClass(&T::staticMetaObject, [](QObject* o) -> QObject* { return CreateFrame<T>(o); },
                      [](QObject* o) -> QObject* { return new T(o); });
}
// The form that contains the widget (itself included), or nullptr.
UI_EXPORT TForm* GetParentForm(const QWidget* w);

// A button with an action shows the action's caption and state and executes it when clicked without an OnClick.
class UI_EXPORT TButton : public QPushButton {
    Q_OBJECT
    Q_MOC_INCLUDE("ActnList.h")
    Q_PROPERTY(TContainedAction* Action READ Action WRITE SetAction)
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int ModalResult MEMBER ModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel MEMBER Cancel)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TButton(QObject* AOwner = nullptr);
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    void Click() { click(); }
    TContainedAction* Action() const;
    void SetAction(TContainedAction* action);

    int ModalResult = mrNone;
    bool Cancel = false;
    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void actionChanged();
    bool default_ = false;
    QPointer<TContainedAction> action_;
    QMetaObject::Connection actionConn_;
};

class UI_EXPORT TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)
public:
    explicit TLabel(QObject* AOwner = nullptr);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    QWidget* FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget* w) { setBuddy(w); }

private:
    TAlignment alignment_ = taLeftJustify;
};

class UI_EXPORT TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TEdit(QObject* AOwner = nullptr);
    int MaxLength() const { return maxLength() == 32767 ? 0 : maxLength(); }
    void SetMaxLength(int n) { setMaxLength(n <= 0 ? 32767 : n); }
    TNotifyEvent OnChange;
};

class UI_EXPORT TCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TCheckBox(QObject* AOwner = nullptr);
    TNotifyEvent OnClick;
};

FX_ENUM(TTBDrawingStyle, dsNormal, dsGradient)
FX_ENUM(TEdgeStyle, esNone, esRaised, esLowered)
FX_ENUM(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom)
FX_SET(TEdgeBorders, TEdgeBorder)
class TToolButton;
class QHBoxLayout;

// A row of tool buttons (TToolButton) in their order, and any other controls placed on it.
class UI_EXPORT TToolBar : public QToolBar, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(bool ShowCaptions READ ShowCaptions WRITE SetShowCaptions)
    Q_PROPERTY(bool AutoSize MEMBER AutoSize)
    Q_PROPERTY(bool Flat MEMBER Flat)
    Q_PROPERTY(bool List MEMBER List)
    Q_PROPERTY(bool Transparent MEMBER Transparent)
    Q_PROPERTY(bool Wrapable MEMBER Wrapable)
    Q_PROPERTY(TTBDrawingStyle DrawingStyle READ DrawingStyle WRITE SetDrawingStyle)
    Q_PROPERTY(TColor GradientStartColor READ GradientStartColor WRITE SetGradientStartColor)
    Q_PROPERTY(TColor GradientEndColor READ GradientEndColor WRITE SetGradientEndColor)
    Q_PROPERTY(TEdgeBorders EdgeBorders MEMBER EdgeBorders)
    Q_PROPERTY(TEdgeStyle EdgeInner MEMBER EdgeInner)
    Q_PROPERTY(TEdgeStyle EdgeOuter MEMBER EdgeOuter)
public:
    explicit TToolBar(QObject* AOwner = nullptr);
    ~TToolBar() override;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);

    int ButtonCount() const { return int(buttons_.size()); }
    TToolButton* Buttons(int index) const { return buttons_.value(index); }
    // Places the button at that position of the row (at its end when out of range).
    void InsertButton(TToolButton* button, int index);
    void RemoveButton(TToolButton* button);
    // The controls on the bar in their order (buttons and others).
    QList<QWidget*> Controls() const;

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);
    TTBDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TTBDrawingStyle value);
    TColor GradientStartColor() const { return gradientStart_; }
    void SetGradientStartColor(TColor value);
    TColor GradientEndColor() const { return gradientEnd_; }
    void SetGradientEndColor(TColor value);

    bool AutoSize = false;
    bool Flat = true;
    bool List = false;
    bool Transparent = false;
    bool Wrapable = true;
    TEdgeBorders EdgeBorders = TEdgeBorders{ebTop};
    TEdgeStyle EdgeInner = esRaised;
    TEdgeStyle EdgeOuter = esLowered;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    friend class TToolButton;
    void updateButtons();
    QWidget* row_;
    QHBoxLayout* rowLayout_;
    QPointer<TCustomImageList> images_;
    QList<TToolButton*> buttons_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool showCaptions_ = false;
    TTBDrawingStyle drawingStyle_ = dsNormal;
    TColor gradientStart_ = clWindow;
    TColor gradientEnd_ = clBtnFace;
};
