#pragma once
// The framework's everyday controls: a painted check box (a radio button through its group index), a panel and a
// group box with per-edge borders, a memo and a combo box whose borders follow the application's border style and
// that carry a caption label, push buttons painted by the draw theme (down in a group, a check box on the face, a
// drop-down popup) with the tab button of tab strips, and the text painter PaintTxt for runs of texts side by side.
#include "fxEdits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>

FX_ENUM(TGroupBoxStyle, gsFrame, gsLabel)
FX_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

// Draws the text in the rectangle and takes the used part off it, so that successive calls place texts side by side.
PKG_CORE_EXPORT void PaintTxt(TCanvas* canvas, int indent, TRect& rect, const QString& text, bool red, bool bold,
                              TAlignment alignment);

// The base of painted focusable controls.
class PKG_CORE_EXPORT TfxCustomControl : public TCustomControl {
    Q_OBJECT
public:
    explicit TfxCustomControl(QObject* AOwner = nullptr);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool MouseOver() const { return mouseOver_; }
    void Loaded() override;

protected:
    virtual void AdjustBounds() {}
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void TextChanged() override;

    bool mouseOver_ = false;
    bool autoSize_ = true;
};

class PKG_CORE_EXPORT TfxCustomCheckBox : public TfxCustomControl {
    Q_OBJECT
public:
    explicit TfxCustomCheckBox(QObject* AOwner = nullptr);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    virtual void Toggle();
    void CheckClick();
    void CalcPaintInfo(TRect& imageRect, TRect& textRect);
    void Loaded() override;
    // The group message: another box of the group was checked.
    void CMCheckClicked(int groupIndex, QObject* sender);

protected:
    virtual void Click();
    void AdjustBounds() override;
    void Paint() override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void TextChanged() override;

private:
    void applyGroupRule();
    int shortcutId_ = 0;
    bool checked_ = false;
    int groupIndex_ = 0;
    TAlignment alignment_ = taRightJustify;
    bool spacePressed_ = false;
    bool clicking_ = false;
};

class PKG_CORE_EXPORT TfxCheckBox : public TfxCustomCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
    explicit TfxCheckBox(QObject* AOwner = nullptr) : TfxCustomCheckBox(AOwner) {}
};

class PKG_CORE_EXPORT TfxPanel : public TPanel {
    Q_OBJECT
    Q_PROPERTY(TfxBorderEdges BevelEdges READ BevelEdges WRITE SetBevelEdges)
    Q_PROPERTY(TColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TfxBorderEdges BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(TVerticalAlignment VerticalAlignment READ VerticalAlignment WRITE SetVerticalAlignment)
    Q_PROPERTY(TAlignment Alignment MEMBER Alignment)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
public:
    explicit TfxPanel(QObject* AOwner = nullptr);
    TfxBorderEdges BevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TfxBorderEdges v);
    TfxBorderEdges BorderEdges() const { return borderEdges_; }
    void SetBorderEdges(TfxBorderEdges v);
    TColor BorderColor() const { return borderColor_ == clDefault ? DrawTheme()->FaceColor() : borderColor_; }
    void SetBorderColor(TColor v);
    TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    void AdjustClientRect(QRect& rect) override;
    // The edges are stored only while something is drawn on them.
    bool IsPropStored(const QString& name) const override;

    TAlignment Alignment = taCenter;

protected:
    void Paint() override;

private:
    void realign();
    TfxBorderEdges bevelEdges_ = xbeAll;
    TfxBorderEdges borderEdges_ = xbeAll;
    TColor borderColor_ = clDefault;
    TVerticalAlignment verticalAlignment_ = vaCenter;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

class PKG_CORE_EXPORT TfxGroupBox : public QGroupBox, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(TfxBorderEdges BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(TGroupBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    explicit TfxGroupBox(QObject* AOwner = nullptr);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    // The edges are stored only while a border is drawn on them.
    bool IsPropStored(const QString& name) const override;
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TfxBorderEdges BorderEdges() const { return borderEdges_; }
    void SetBorderEdges(TfxBorderEdges v);
    TGroupBoxStyle Style() const { return style_; }
    void SetStyle(TGroupBoxStyle v);
    void AdjustClientRect(QRect& rect) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int borderWidth_ = 0;
    TfxBorderEdges borderEdges_ = xbeAll;
    TGroupBoxStyle style_ = gsFrame;
    bool ctl3D_ = true;
};

class PKG_CORE_EXPORT TfxMemo : public QPlainTextEdit, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(QString Text READ toPlainText WRITE setPlainText STORED false)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool WantReturns MEMBER WantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TfxMemo(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle v);
    TfxEditLabel* Lab() const { return lab_; }
    void SetLab(TfxEditLabel* v) { lab_->Assign(v); }
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    void SetWordWrap(bool v) { setLineWrapMode(v ? WidgetWidth : NoWrap); }
    bool WantTabs() const { return !tabChangesFocus(); }
    void SetWantTabs(bool v) { setTabChangesFocus(!v); }
    // The text line by line (an empty memo has no lines).
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    // 0: no limit; typing and pasting stop at that many characters.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = qMax(0, v); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool WantReturns = true;
    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int roomLeft() const;
    TfxEditLabel* lab_;
    TfxBorderStyle borderStyle_ = xbsDefault;
    TScrollStyle scrollBars_ = ssNone;
    TAlignment alignment_ = taLeftJustify;
    int maxLength_ = 0;
    bool mouseOver_ = false;
};

FX_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
FX_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
        odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
FX_SET(TOwnerDrawState, TOwnerDrawStateItem)
FX_EVENT(TDrawItemEvent, QObject*, int, TRect, TOwnerDrawState)
FX_EVENT(TMeasureItemEvent, QObject*, int, int&)

class PKG_CORE_EXPORT TfxCustomComboBox : public QComboBox, public TComponentHooks {
    Q_OBJECT
public:
    explicit TfxCustomComboBox(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle v);
    TfxEditLabel* Lab() const { return lab_; }
    void SetLab(TfxEditLabel* v) { lab_->Assign(v); }
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int v);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int v) { setCurrentIndex(v); }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle v);
    // The height of the list's items: all of them when owner-drawn with a fixed height, the preset that
    // OnMeasureItem starts from when variable.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool v);
    bool IsOwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    QStringList Items() const;
    void SetItems(const QStringList& items);
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v);
    // 0: no limit on the typed text.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool AutoDropDown = false;
    virtual void SearchChanged(int index) { SetItemIndex(index); }
    virtual int GetComboItemHeight() const { return Font_tmHeight(font()) + 2; }
    bool DroppedDown() const { return dropped_; }
    // The height of one item of the list (OnMeasureItem for a variable owner-drawn list).
    int MeasureItem(int index) const;
    TNotifyEvent OnChanged;
    TNotifyEvent OnChange, OnClick, OnCloseUp, OnDropDown, OnSelect;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void showPopup() override;
    void hidePopup() override;
    void Loaded() override;

protected:
    virtual void Changed();
    void DoChanged();
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void autoItemHeight();
    void applyEditOptions();
    void userSelected();
    TfxEditLabel* lab_;
    TfxBorderStyle borderStyle_ = xbsDefault;
    TComboBoxStyle style_ = csDropDown;
    int itemHeight_ = 16;
    bool autoSize_ = true;
    bool sorted_ = false;
    bool autoComplete_ = true;
    int maxLength_ = 0;
    int dropDownWidth_ = 0;
    int droppedIndex_ = -1;
    bool dropped_ = false;
    bool userInput_ = false;
    bool mouseOver_ = false;
};

class PKG_CORE_EXPORT TfxComboBox : public TfxCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(int DropDownWidth READ DropDownWidth WRITE SetDropDownWidth)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE SetAutoComplete)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TDrawItemEvent OnDrawItem MEMBER OnDrawItem)
    Q_PROPERTY(TMeasureItemEvent OnMeasureItem MEMBER OnMeasureItem)
    Q_PROPERTY(bool AutoDropDown MEMBER AutoDropDown)
    Q_PROPERTY(TNotifyEvent OnChanged MEMBER OnChanged)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnCloseUp MEMBER OnCloseUp)
    Q_PROPERTY(TNotifyEvent OnDropDown MEMBER OnDropDown)
    Q_PROPERTY(TNotifyEvent OnSelect MEMBER OnSelect)
public:
    explicit TfxComboBox(QObject* AOwner = nullptr) : TfxCustomComboBox(AOwner) {}
};

FX_ENUM(TfxButtonMode, xbmStandard, xbmPopup)

// A push button painted by the draw theme. With a group index it stays down and releases the other down button of
// its group on the same parent; it may show a check box on its face and, in popup mode, drop its popup control down
// under itself after the click.
class PKG_CORE_EXPORT TfxCustomButton : public TButton, public TComponentHooks, public IfxPopupController {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TfxCustomButton(QObject* AOwner = nullptr);
    ~TfxCustomButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& value);
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool value);
    bool AutoHeight() const { return autoHeight_; }
    void SetAutoHeight(bool value);
    bool Down() const { return down_; }
    void SetDown(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    TfxButtonMode Mode() const { return mode_; }
    void SetMode(TfxButtonMode value);
    bool CheckBox() const { return checkBox_; }
    void SetCheckBox(bool value);
    virtual bool GetChecked() const { return checked_; }
    virtual void SetChecked(bool value);
    QWidget* PopupControl() const { return popupLink_->PopupControl(); }
    void SetPopupControl(QWidget* value) { popupLink_->SetPopupControl(value); }
    TfxPopupStyle* PopupStyle() const { return popupLink_->PopupStyle(); }
    void SetPopupStyle(TfxPopupStyle* value) { popupLink_->SetPopupStyle(value); }
    TfxPopupLink* PopupLink() const { return popupLink_; }
    TfxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TfxBorderStyle value);
    bool MouseOver() const { return mouseOver_; }
    // The emphasis of the button that Enter presses: the focused button, else the form's default one.
    bool DefaultEmphasis() const { return emphasis_; }
    virtual void SetButtonStyle(bool isDefault);

    virtual int CalcAutoWidth() const;
    virtual int CalcAutoHeight() const;
    // The caption's size as drawn (an accelerator's "&" takes no room).
    QSize CalcTextSize() const;
    void AdjustBounds();
    void Loaded() override;
    // Another button of the parent went down in the group: a down button of that group goes up.
    void CMButtonPressed(int groupIndex, QObject* sender);

    // Not reference-counted: the button is a component freed by its owner.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    QWidget* GetPopupControl() override { return popupLink_->PopupControl(); }
    void DoPopupInit(TRect& rect) override;
    void DoPopupShow() override {}
    void DoPopupClose(bool accept) override;

    bool AllowAllUp = false;
    TfxPopupInitEvent OnPopupInit;
    TfxPopupAcceptEvent OnPopupClose;

protected:
    virtual TColor FaceColor() const;
    virtual TColor TextColor() const;
    virtual int FocusInset() const { return 4; }
    void DrawItem(TCanvas* canvas);
    void DrawButtonText(TCanvas* canvas, TRect r, TColor color);
    // A click first toggles the down state (the click's own step before its handlers run).
    void nextCheckState() override;
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Stores a changed value and repaints; sizes the button again when the value takes part in the auto sizes.
    template <class T>
    void change(T& field, T value, bool sizes);
    void updateEmphasis();
    TfxPopupLink* popupLink_;
    TfxBorderStyle borderStyle_ = xbsDefault;
    TfxButtonMode mode_ = xbmStandard;
    int groupIndex_ = 0;
    bool autoWidth_ = false;
    bool autoHeight_ = false;
    bool down_ = false;
    bool checkBox_ = false;
    bool checked_ = false;
    bool mouseOver_ = false;
    bool emphasis_ = false;
    bool groupRelease_ = false;
};

class PKG_CORE_EXPORT TfxButton : public TfxCustomButton {
    Q_OBJECT
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(bool AutoHeight READ AutoHeight WRITE SetAutoHeight)
    Q_PROPERTY(bool AllowAllUp MEMBER AllowAllUp)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(TfxButtonMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(bool CheckBox READ CheckBox WRITE SetCheckBox)
    Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxPopupStyle* PopupStyle READ PopupStyle WRITE SetPopupStyle)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
public:
    explicit TfxButton(QObject* AOwner = nullptr) : TfxCustomButton(AOwner) {}
};

// The button of tab strips: down in group 1 from the start, sized to its caption and font, in the tab colours.
class PKG_CORE_EXPORT TfxTabButton : public TfxCustomButton {
    Q_OBJECT
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
public:
    explicit TfxTabButton(QObject* AOwner = nullptr);
    int CalcAutoHeight() const override;

protected:
    TColor FaceColor() const override;
    TColor TextColor() const override;
    int FocusInset() const override { return 3; }
};
