#pragma once
// The single-line edit of every form: a painted frame around an inner editor that is shown only while the edit has the
// focus, buttons drawn inside its right edge, spin buttons, a caption label beside it and a drop-down popup. When not
// edited it paints a display text of its own, formatted by the value type.
#include "Controls.h"
#include "FxPopup.h"
#include "fxDraw.h"
#include "fxEditLookupList.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class TfxCustomEdit;

// Posted to an edit to open its drop-down once the current event is done.
enum : int { CM_EDITDROPDOWN = 0xB202 };

// The line editor's input mask for an edit mask of the class library ("!99/99/0000;1;_": the mask, whether literals
// are part of the text, the blank character).
PKG_CORE_EXPORT QString ConvertEditMask(const QString& mask, bool* saveLiterals = nullptr);

FX_ENUM(TfxEditType, etText, etFloat, etInteger, etCurrency, etPercent)
FX_ENUM(TfxEditMode, xemStandard, xemPopup)
FX_ENUM(TfxLabelStyle, lsDefault, lsBold)
FX_ENUM(TLabelPosition, lpAbove, lpBelow, lpLeft, lpRight)
FX_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
FX_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
        imSHanguel, imHanguel)
FX_EVENT(TfxEditGetDisplayTextEvent, QObject*, QString&, bool&)
FX_EVENT(TfxEditUpDownEvent, QObject*, double&, bool&, bool)

// A button drawn inside the edit's right edge; it registers itself with its edit.
class PKG_CORE_EXPORT TfxCustomEditButton : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint MEMBER Hint)
public:
    explicit TfxCustomEditButton(TfxCustomEdit* edit);
    ~TfxCustomEditButton() override;

    virtual void Assign(const TfxCustomEditButton* source);
    virtual void Draw(TCanvas* canvas) = 0;
    virtual int CalcWidth(int clientHeight) const;
    virtual void StartTracking(int x, int y);
    virtual void TrackButton(int x, int y);
    virtual bool CanClick() const;
    virtual void Click();
    virtual bool ButtonVisible() const { return visible_; }

    TfxCustomEdit* Edit() const { return edit_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Down() const { return down_; }
    bool Tracking() const { return tracking_; }
    TRect BoundsRect() const { return rect_; }
    void SetBoundsRect(const TRect& r) { rect_ = r; }
    int GetIndex() const;
    void SetIndex(int index);
    int GetHeight() const { return rect_.Height(); }
    int GetWidth() const { return rect_.Width(); }
    bool OverButton(int x, int y) const;
    void DoTracking(int x, int y);
    void StopTracking();
    void Redraw();

    QString Hint;
    TNotifyEvent OnClick;

protected:
    friend class TfxCustomEdit;

    TfxCustomEdit* edit_;
    bool visible_ = true;
    bool enabled_ = true;
    bool down_ = false;
    bool tracking_ = false;
    TRect rect_;
};

class PKG_CORE_EXPORT TfxEditButton : public TfxCustomEditButton {
    Q_OBJECT
    Q_PROPERTY(TfxEditButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
public:
    explicit TfxEditButton(TfxCustomEdit* edit);
    void Assign(const TfxCustomEditButton* source) override;
    void Draw(TCanvas* canvas) override;
    bool ButtonVisible() const override { return visible_ && kind_ != xbkNone; }
    TfxEditButtonKind Kind() const { return kind_; }
    void SetKind(TfxEditButtonKind value);

protected:
    TfxEditButtonKind kind_ = xbkEllipsis;
};

// The edit's own main button: invisible until a kind is chosen.
class PKG_CORE_EXPORT TfxPublishedEditButton : public TfxEditButton {
    Q_OBJECT
public:
    explicit TfxPublishedEditButton(TfxCustomEdit* edit);
};

// A pair of spin buttons that steps the edit's number.
class PKG_CORE_EXPORT TfxEditUpDown : public TfxCustomEditButton {
    Q_OBJECT
    Q_PROPERTY(double Increment MEMBER Increment)
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(bool MinCheck MEMBER MinCheck)
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(bool MaxCheck MEMBER MaxCheck)
public:
    explicit TfxEditUpDown(TfxCustomEdit* edit);
    void Assign(const TfxCustomEditButton* source) override;
    void Draw(TCanvas* canvas) override;
    int CalcWidth(int) const override { return 13; }
    void StartTracking(int x, int y) override;
    void TrackButton(int x, int y) override;
    TRect UpDnRect(bool up) const;
    // One step up or down; errors leave the text as it was.
    void UpDown(bool up);
    bool UpPressed() const { return up_; }
    QTimer* Timer() const { return timer_; }

    double Increment = 1;
    double MinValue = 0;
    bool MinCheck = false;
    double MaxValue = 100;
    bool MaxCheck = false;

private:
    void timerTick();
    QTimer* timer_;
    bool up_ = false;
};

// The edit's own spin buttons: hidden until shown.
class PKG_CORE_EXPORT TfxPublishedEditUpDown : public TfxEditUpDown {
    Q_OBJECT
public:
    explicit TfxPublishedEditUpDown(TfxCustomEdit* edit);
};

// The caption label placed beside an edit, combo box or memo.
class PKG_CORE_EXPORT TfxEditLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TfxLabelStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TLabelPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TfxEditLabel(QWidget* control);
    ~TfxEditLabel() override;
    void Assign(const TfxEditLabel* source);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    TfxLabelStyle Style() const { return style_; }
    void SetStyle(TfxLabelStyle value);
    TLabelPosition Position() const { return position_; }
    void SetPosition(TLabelPosition value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);

    int GetSpacing() const;
    void Update();
    void SetBounds();
    bool GetBoundsRect(TRect& r) const;
    TLabel* Label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> control_;
    QPointer<TLabel> label_;
    QString caption_;
    TfxLabelStyle style_ = lsDefault;
    TLabelPosition position_ = lpAbove;
    int spacing_ = -1;
    bool visible_ = false;
};

// The inner editor: a masked line editor whose keys go through the outer edit first.
class PKG_CORE_EXPORT TfxInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TfxInplaceEdit(TfxCustomEdit* edit);
    TfxCustomEdit* OuterEdit() const { return edit_; }
    bool Shown() const { return shown_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TfxCustomEdit;

    TfxCustomEdit* edit_;
    bool shown_ = false;
    QElapsedTimer lastPress_;  // the press the outer edit passed on
    struct KeyPassGuard;
};

class PKG_CORE_EXPORT TfxCustomEdit : public TCustomControl, public IfxPopupController {
    Q_OBJECT
public:
    explicit TfxCustomEdit(QObject* AOwner = nullptr);
    ~TfxCustomEdit() override;

    // Text and value access
    QString GetText() const;
    virtual void SetText(const QString& value);
    int GetAsInteger() const;
    void SetAsInteger(int value);
    double GetAsFloat() const;
    void SetAsFloat(double value);
    double GetAsCurrency() const;
    void SetAsCurrency(double value);
    virtual bool IsEmpty() const;
    void CheckText();
    [[noreturn]] void ShowError(const QString& message);
    void Clear();
    QString GetEditText() const;
    void SetEditText(const QString& value);
    QString GetInplaceText() const;
    void SetInplaceText(const QString& value);
    bool IsTextStored() const;
    bool GetModified() const;
    void SetModified(bool value);
    int GetSelStart() const;
    void SetSelStart(int value);
    int GetSelLength() const;
    void SetSelLength(int value);
    void CopyToClipboard();
    void CutToClipboard();
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    QChar GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar value);
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    QString GetEditMask() const { return editMask_; }
    void SetEditMask(const QString& value);
    void SelectAll(bool onlyFocused);
    virtual QString GetDisplayText();

    // Focus and state
    bool Focused() const;
    bool IsFocused() const;
    bool HotTracked() const;
    bool CanInput() const;
    virtual bool CanModify() const { return !readOnly_; }
    virtual bool DoCanEdit() const { return CanModify(); }
    virtual bool CanButtonClick() const;
    virtual bool IsValidChar(QChar c) const;
    TColor GetEditColor() const;

    // Properties
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool CanClear() const { return canClear_; }
    void SetCanClear(bool value);
    bool CanClearButton() const { return canClearButton_; }
    void SetCanClearButton(bool value);
    bool Editing() const { return editing_; }
    void SetEditing(bool value);
    TfxEditType EditType() const { return editType_; }
    void SetEditType(TfxEditType value);
    TfxEditMode EditMode() const { return editMode_; }
    void SetEditMode(TfxEditMode value) { editMode_ = value; }
    TfxEditLabel* Lab() const { return lab_; }
    void SetLab(TfxEditLabel* value) { lab_->Assign(value); }
    TfxPublishedEditButton* Button() const { return button_; }
    void SetButton(TfxPublishedEditButton* value) { button_->Assign(value); }
    TfxPublishedEditUpDown* UpDown() const { return upDown_; }
    void SetUpDown(TfxPublishedEditUpDown* value) { upDown_->Assign(value); }
    TfxEditButton* ClearButton() const { return clearButton_; }
    TfxInplaceEdit* InplaceEdit() const { return inner_; }
    TfxPopupLink* PopupLink() const { return popupLink_; }
    QWidget* PopupControl() const;
    void SetPopupControl(QWidget* value);
    TfxPopupStyle* PopupStyle() const;
    void SetPopupStyle(TfxPopupStyle* value);

    // Drop-down
    bool GetDroppedDown() const;
    void SetDroppedDown(bool value);
    void DropDown();
    void CloseUp(bool accept);
    bool GetListVisible() const { return GetDroppedDown() || GetLookupListVisible(); }

    // Lookup list
    void QueryLookupListData(const QString& filter, IPtr<IfxEditLookupListData>& data);
    void SetLookupListData(IfxEditLookupListData* data);
    // Decides on every text change whether to ask for new data (once typing has paused) or to close the list.
    void RefreshLookupList(const QString& filter);
    void CloseLookupList(bool accept);
    void SelectLookupListItem(int index);
    bool GetLookupListVisible() const;
    TfxEditLookupList* LookupList() const { return lookupList_; }

    // Buttons
    void AddEditButton(TfxCustomEditButton* button);
    void RemoveEditButton(TfxCustomEditButton* button);
    int GetEditButtonCount() const { return int(buttons_.size()); }
    TfxCustomEditButton* GetEditButtons(int index) const { return buttons_.at(index); }
    TfxCustomEditButton* GetEditButtonAt(int x, int y) const;
    virtual void EditButtonClick(TfxCustomEditButton*) {}
    virtual void DoUpDown(double& newValue, bool& allowChange, bool up);

    // Layout
    TRect EditRect() const { return editRect_; }
    // The area inside the painted border.
    TRect InnerClientRect() const;
    void UpdateLayout();
    void AdjustHeight();
    void ShowEditor();
    void HideEditor();

    // IfxPopupController; not reference-counted: the edit is a component freed by its owner.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    QWidget* GetPopupControl() override;
    void DoPopupInit(TRect& rect) override;
    void DoPopupShow() override {}
    void DoPopupClose(bool accept) override;

    void Loaded() override;
    // Besides bounds and font, the popup's size in the style scales with the form.
    void ChangeScale(int M, int D) override;
    // The input method of the inner editor: imDisable switches it off, the alphanumeric modes ask for Latin input;
    // the other modes and the input method's name have no counterpart here and are only kept.
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode value);
    QString ImeName;

    bool CellEditor = false;
    TNotifyEvent OnButtonClick, OnChange, OnClear, OnEnter, OnExit;
    TfxEditGetDisplayTextEvent OnGetDisplayText;
    TfxEditUpDownEvent OnUpDown;
    TfxEditLookupListGetDataEvent OnLookupListGetData;
    TfxEditLookupListSelectItemEvent OnLookupListSelectItem;
    TfxPopupInitEvent OnPopupInit;
    TfxPopupAcceptEvent OnPopupClose;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    friend class TfxInplaceEdit;
    friend class TfxCustomEditButton;
    virtual void DoDisplayText(QString& text, bool& accept);
    virtual void DoClear() { SetText(QString()); }
    virtual void CalcEditBounds();
    virtual void DoDropDown();
    virtual void Change();
    virtual void ButtonClick();
    // Key handlers reached from the inner editor before its own handling; a key set to 0 is consumed.
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void KeyPress(QChar& key);
    void DropDownPopupForm();
    void UpdateClearButton();
    void DoOnChange();
    virtual void DoSelectLookupListItem(IfxEditLookupListData* data, int index);
    // The delayed refresh: asks for the data of the last filter and shows them.
    void DoRefreshLookupListData();
    void CreateLookupList();

    void Paint() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

    bool SuppressChange = false;

private:
    void innerFocusLost(QWidget* newFocus);
    void LookupListTextChanged();
    // A key of the open lookup list; true when the list took it.
    bool LookupListKey(int key);
    TfxInplaceEdit* inner_;
    QList<TfxCustomEditButton*> buttons_;
    TfxPublishedEditButton* button_ = nullptr;
    TfxPublishedEditUpDown* upDown_ = nullptr;
    TfxEditButton* clearButton_ = nullptr;
    TfxEditLabel* lab_ = nullptr;
    TfxPopupLink* popupLink_ = nullptr;
    TfxEditLookupList* lookupList_ = nullptr;
    QTimer* lookupTimer_ = nullptr;
    QString lookupFilter_;
    bool selectingLookup_ = false;
    TAlignment alignment_ = taLeftJustify;
    TfxBorderStyle borderStyle_ = xbsDefault;
    TfxEditType editType_ = etText;
    TfxEditMode editMode_ = xemStandard;
    TEditCharCase charCase_ = ecNormal;
    TImeMode imeMode_ = imDontCare;
    void applyImeMode();
    QChar passwordChar_;
    QString editMask_;
    int maxLength_ = 0;
    bool saveLiterals_ = true;
    bool readOnly_ = false;
    bool canClear_ = false;
    bool canClearButton_ = true;
    bool editing_ = true;
    bool keyDown_ = false;
    bool forwarding_ = false;
    QKeyEvent* passedKey_ = nullptr;  // the inner editor's key event now on its way up  // a press passed on to the inner editor, whose release follows it
    bool mouseInside_ = false;
    bool wasHidden_ = true;
    bool destroying_ = false;
    TRect editRect_;
};

class PKG_CORE_EXPORT TfxEdit : public TfxCustomEdit {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton)
    Q_PROPERTY(TfxPublishedEditUpDown* UpDown READ UpDown WRITE SetUpDown)
    Q_PROPERTY(bool CanClear READ CanClear WRITE SetCanClear)
    Q_PROPERTY(bool CanClearButton READ CanClearButton WRITE SetCanClearButton)
    Q_PROPERTY(TEditCharCase CharCase READ GetCharCase WRITE SetCharCase)
    Q_PROPERTY(QString EditMask READ GetEditMask WRITE SetEditMask)
    Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString PasswordChar READ PasswordCharText WRITE SetPasswordCharText)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxPopupStyle* PopupStyle READ PopupStyle WRITE SetPopupStyle)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TfxEditType EditType READ EditType WRITE SetEditType)
    Q_PROPERTY(TfxEditMode EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TImeMode ImeMode READ ImeMode WRITE SetImeMode)
    Q_PROPERTY(QString ImeName MEMBER ImeName)
    Q_PROPERTY(TNotifyEvent OnButtonClick MEMBER OnButtonClick)
    Q_PROPERTY(TfxEditGetDisplayTextEvent OnGetDisplayText MEMBER OnGetDisplayText)
    Q_PROPERTY(TfxEditUpDownEvent OnUpDown MEMBER OnUpDown)
    Q_PROPERTY(TNotifyEvent OnClear MEMBER OnClear)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TfxEditLookupListGetDataEvent OnLookupListGetData MEMBER OnLookupListGetData)
    Q_PROPERTY(TfxEditLookupListSelectItemEvent OnLookupListSelectItem MEMBER OnLookupListSelectItem)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER OnKeyUp)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
public:
    explicit TfxEdit(QObject* AOwner = nullptr) : TfxCustomEdit(AOwner) {}
    // The password character as text: empty for none.
    QString PasswordCharText() const { return GetPasswordChar().isNull() ? QString() : QString(GetPasswordChar()); }
    void SetPasswordCharText(const QString& value) { SetPasswordChar(value.isEmpty() ? QChar() : value[0]); }
    // The text only when it differs from the empty one; the height follows the font and is never stored.
    bool IsPropStored(const QString& name) const override;
};
