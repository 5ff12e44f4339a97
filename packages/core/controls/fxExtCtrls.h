#pragma once
// Smaller controls that forms place: a message panel with a standard icon sized to its text, a rebar of tool-bar
// rows, a title bar with a drop-down button and an information text, a hyperlink, a font box, the text holder with
// named sections, and two timer routines.
#include "FxPopup.h"
#include "GraphicControl.h"
#include "Timer.h"
#include "fxStdCtrls.h"
#include "fxDateUtils.h"
#include "fxEdits.h"
#include "Variant.h"

#include "Classes.h"

FX_ENUM(TfxMsgImageID, iidCustom, iidAppIcon, iidInformation, iidQuest, iidWarning, iidError)
FX_ENUM(TfxMsgImageSize, iszSmall, iszNormal, iszBig)

class PKG_CORE_EXPORT TfxMsgPanel : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(bool BoldText READ BoldText WRITE SetBoldText)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(int MinLines READ MinLines WRITE SetMinLines)
    Q_PROPERTY(int MaxLines READ MaxLines WRITE SetMaxLines)
    Q_PROPERTY(TfxMsgImageID ImageID READ ImageID WRITE SetImageID)
    Q_PROPERTY(TfxMsgImageSize ImageSize READ ImageSize WRITE SetImageSize)
    Q_PROPERTY(TVerticalAlignment ImagePosition READ ImagePosition WRITE SetImagePosition)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)
public:
    explicit TfxMsgPanel(QObject* AOwner = nullptr);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    bool BoldText() const { return boldText_; }
    void SetBoldText(bool v);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    int MinLines() const { return minLines_; }
    void SetMinLines(int v);
    int MaxLines() const { return maxLines_; }
    void SetMaxLines(int v);
    TfxMsgImageID ImageID() const { return imageID_; }
    void SetImageID(TfxMsgImageID v);
    TfxMsgImageSize ImageSize() const { return imageSize_; }
    void SetImageSize(TfxMsgImageSize v);
    TVerticalAlignment ImagePosition() const { return imagePosition_; }
    void SetImagePosition(TVerticalAlignment v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* v) { focusControl_ = v; }
    bool AutoSize() const { return autoSize_; }
    // The picture: the standard icon of ImageID, or the form's own with iidCustom (then call PictureChanged).
    TPicture& Picture() { return picture_; }
    void PictureChanged() { UpdatePanel(); }

    void CalcDrawParams(const TRect& rect, TRect& imageRect, TRect& textRect, int& lineHeight, int& textHeight) const;
    int CalcHeight(const TRect& rect) const;
    void UpdatePanel();
    void LoadImage();
    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void adjustSize_();
    TPicture picture_;
    QPointer<QWidget> focusControl_;
    int borderWidth_ = 0, indent_ = 0, minLines_ = 0, maxLines_ = 0;
    bool boldText_ = false, transparent_ = false, autoSize_ = true, adjusting_ = false;
    int shortcutId_ = 0;
    TfxMsgImageID imageID_ = iidCustom;
    TfxMsgImageSize imageSize_ = iszNormal;
    TVerticalAlignment imagePosition_ = vaCenter;
};

class TfxRebar;

class PKG_CORE_EXPORT TfxRebarBand : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool Break READ Break WRITE SetBreak)
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
public:
    explicit TfxRebarBand(TCollection* collection) : TCollectionItem(collection) {}
    bool Break() const { return break_; }
    void SetBreak(bool v);
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* value);
    void Assign(const TfxRebarBand* source);
    QString GetDisplayName() const;
    TfxRebar* Rebar() const;
    // Shown: it holds a visible control.
    bool GetActualVisible() const;
    void GetBandRect(TRect& rect) const;
    int Row = 0, Left = 0, Top = 0;

private:
    QPointer<QWidget> control_;
    bool break_ = false;
};

class PKG_CORE_EXPORT TfxRebarBands : public TCollection {
    Q_OBJECT
public:
    explicit TfxRebarBands(TfxRebar* rebar);
    TfxRebarBand* Add() { return static_cast<TfxRebarBand*>(TCollection::Add()); }
    TfxRebarBand* Items(int index) const { return static_cast<TfxRebarBand*>(TCollection::Items(index)); }
    TfxRebarBand* FindBand(const QWidget* control) const;

protected:
    void Update(TCollectionItem* item) override;
};

class PKG_CORE_EXPORT TfxRebar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TfxRebarBands* Bands READ Bands)
    Q_PROPERTY(bool AutoSize MEMBER AutoSize)
public:
    explicit TfxRebar(QObject* AOwner = nullptr);
    ~TfxRebar() override;
    TfxRebarBands* Bands() const { return bands_; }
    void ArrangeBands();
    void UpdateBand(int index) { realign(); }
    void UpdateBands() { realign(); }
    int GetRowCount() const { return -1; }
    int BandsBottom() const { return bottom_; }
    void Loaded() override;
    bool IsPropStored(const QString& name) const override;
    bool AutoSize = true;

protected:
    void Paint() override;
    virtual void PaintControlFrame(TCanvas* canvas, TfxRebarBand* band);
    void childEvent(QChildEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TfxRebarBand;
    friend class TfxRebarBands;
    void realign();
    void dropLostBands();
    // Before the bands: the collection's own construction is a child event already.
    bool aligning_ = true;
    int bottom_ = 0;
    TfxRebarBands* bands_;
};

class TfxTitleBar;

class PKG_CORE_EXPORT TfxTitleBarInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
public:
    explicit TfxTitleBarInfo(TfxTitleBar* bar);
    QString Text() const { return text_; }
    void SetText(const QString& v);
    QFont Font() const { return font_; }
    void SetFont(const QFont& v);
    void Assign(const TfxTitleBarInfo* source);
    void Update();

private:
    TfxTitleBar* bar_;
    QString text_;
    QFont font_;
};

class TPopupMenu;

class PKG_CORE_EXPORT TfxTitleBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TPopupMenu* DropDownMenu READ DropDownMenu WRITE SetDropDownMenu)
    Q_PROPERTY(QWidget* PopupControl READ PopupControl WRITE SetPopupControl)
    Q_PROPERTY(TfxTitleBarInfo* Info READ Info)
    Q_PROPERTY(TfxPopupInitEvent OnPopupInit MEMBER OnPopupInit)
    Q_PROPERTY(TfxPopupAcceptEvent OnPopupClose MEMBER OnPopupClose)
public:
    explicit TfxTitleBar(QObject* AOwner = nullptr);
    TPopupMenu* DropDownMenu() const;
    void SetDropDownMenu(TPopupMenu* v);
    QWidget* PopupControl() const { return link_->PopupControl(); }
    void SetPopupControl(QWidget* v) { link_->SetPopupControl(v); }
    TfxPopupStyle* PopupStyle() const { return link_->PopupStyle(); }
    TfxTitleBarInfo* Info() const { return info_; }
    bool ButtonEnabled() const;
    TRect ButtonRect() const { return buttonRect_; }
    void AdjustBounds(bool repaint);
    void DropDown();
    void CloseUp(bool accept);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    void Loaded() override;
    bool IsPropStored(const QString& name) const override;

    TfxPopupInitEvent OnPopupInit;
    TfxPopupAcceptEvent OnPopupClose;

protected:
    virtual void DoPopupInit(TRect& rect);
    virtual void DoPopupClose(bool accept);
    void Paint() override;
    void TextChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showMenu();
    TfxPopupLink* link_;
    TfxTitleBarInfo* info_;
    QPointer<TPopupMenu> dropDownMenu_;
    TRect buttonRect_;
    int arrowSize_ = 0;
    bool hot_ = false;
    bool menuOpen_ = false;
};

FX_EVENT(TfxNavigateEvent, QObject*, QString&, bool&)

class PKG_CORE_EXPORT TfxHyperLink : public TfxCustomControl {
    Q_OBJECT
    Q_PROPERTY(TColor LinkColor MEMBER LinkColor)
    Q_PROPERTY(bool LinkUnderLine MEMBER LinkUnderLine)
    Q_PROPERTY(bool LinkVisited MEMBER LinkVisited)
    Q_PROPERTY(bool HotTrack MEMBER HotTrack)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TfxNavigateEvent OnNavigate MEMBER OnNavigate)
public:
    explicit TfxHyperLink(QObject* AOwner = nullptr);
    virtual bool IsVisited() const { return LinkVisited; }
    // OnNavigate may change the address or cancel; an empty address opens the caption. The address reaches the
    // desktop's opener as one argument; one that begins with "-" is refused.
    void DoNavigate();
    void Click();

    TColor LinkColor = clBlue;
    bool LinkUnderLine = false;
    bool LinkVisited = false;
    bool HotTrack = true;
    QString URL;
    TfxNavigateEvent OnNavigate;

protected:
    void AdjustBounds() override;
    void Paint() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QCursor savedCursor_;
};

class PKG_CORE_EXPORT TfxFontComboBox : public TfxCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(bool Preview MEMBER Preview)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(TNotifyEvent OnChanged MEMBER OnChanged)
    Q_PROPERTY(TNotifyEvent OnCloseUp MEMBER OnCloseUp)
    Q_PROPERTY(TNotifyEvent OnDropDown MEMBER OnDropDown)
public:
    explicit TfxFontComboBox(QObject* AOwner = nullptr);
    ~TfxFontComboBox() override;
    QString FontName() const { return Text(); }
    void SetFontName(const QString& name);
    void LoadFontNames();
    void Reset();
    // The type bits of the item's font: 4 a scalable (TrueType) font, $10 a symbol font.
    int FontType(int index) const;
    int GetComboItemHeight() const override;
    TCustomImageList* TypeImages() const { return images_; }
    bool Preview = true;

private:
    TCustomImageList* images_;
};

class PKG_CORE_EXPORT TfxTextData : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    explicit TfxTextData(QObject* AOwner = nullptr);
    QStringList Lines() const { return lines_; }
    void SetLines(const QStringList& value) { lines_ = value; }
    // The lines of the section headed "[Name]" (case ignored), each followed by CR LF; empty when there is none.
    QString GetSection(const QString& name) const;
    // The name=value lines of the section.
    void ReadSectionValues(const QString& name, TStrings* strings) const;

private:
    QStringList lines_;
};

// A timer owned by the owner; Enabled, Interval and OnTimer are set in this order.
PKG_CORE_EXPORT TTimer* Timer_Create(QObject* owner, int interval, const TNotifyEvent& onTimer, bool enabled);
// Switches the timer off and on again, so its interval starts afresh.
PKG_CORE_EXPORT void Timer_Reset(TTimer* timer);

// ---- date edits and the calendar grid ------------------------------------------------------------------------------

// The absence of a date wherever a date is passed to or from a date edit.
inline constexpr double NullDate = -700000;

// A popup that edits one value; it calls the registered callback, with itself as sender, on every change.
struct IfxPopupEditor : IUnknown {
    FX_INTERFACE(IUnknown, "{E29C1C0E-FCBD-4FD9-9C76-38A6301737AA}")
    virtual Variant get_EditValue() = 0;
    virtual void set_EditValue(const Variant& value) = 0;
    virtual void InitEditor(TNotifyEvent onChange) = 0;
};

// A popup that edits a date period.
struct IfxDatePeriodEditor : IUnknown {
    FX_INTERFACE(IUnknown, "{F9992C40-A29A-4DA3-BDA8-9718F4859178}")
    virtual int get_Interval() = 0;
    virtual TDateTime get_DateLo() = 0;
    virtual TDateTime get_DateHi() = 0;
    virtual void InitEditor(int interval, TDateTime dateLo, TDateTime dateHi) = 0;
};

// The calendar frame the date edit opens in its popup, owned by owner.
PKG_CORE_EXPORT QWidget* GetPopupDateEditor(QObject* owner);

inline const QString SDateUndefined = QStringLiteral("Дата неопределена");
inline const QString SDateInvalid = QStringLiteral("Ошибка при вводе даты");

class PKG_CORE_EXPORT TfxCustomDateEdit : public TfxCustomEdit {
    Q_OBJECT
public:
    explicit TfxCustomDateEdit(QObject* AOwner = nullptr);

    // The typed date plus the kept time of day; raises on an empty, partial or invalid text.
    TDateTime GetDate() const;
    // NullDate clears the edit.
    void SetDate(TDateTime value);
    TDateTime DateDef(TDateTime def) const;
    virtual void ApplyDate(TDateTime value);
    bool IsEmpty() const override;
    void UpdateDateFormat();
    QString DateFormat() const { return format_; }

    bool DefaultToday() const { return defaultToday_; }
    void SetDefaultToday(bool value) { defaultToday_ = value; }
    bool FourDigitYear() const { return fourDigitYear_; }
    void SetFourDigitYear(bool value);
    bool SyncPopupValue = true;

    void Loaded() override;
    void DoPopupInit(TRect& rect) override;
    void DoPopupClose(bool accept) override;
    QWidget* PopupEditor() const { return popup_; }

protected:
    void DoDisplayText(QString& text, bool& accept) override;
    void DoClear() override { SetDate(TDateTime(NullDate)); }
    void KeyPress(QChar& key) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void DoPopupDateChanged(QObject* sender);
    bool defaultToday_ = true;
    bool fourDigitYear_ = false;
    QString format_;
    double time_ = 0;
    QPointer<QWidget> popup_;
};

class PKG_CORE_EXPORT TfxDateEdit : public TfxCustomDateEdit {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton STORED false)
    Q_PROPERTY(bool DefaultToday READ DefaultToday WRITE SetDefaultToday)
    Q_PROPERTY(bool FourDigitYear READ FourDigitYear WRITE SetFourDigitYear)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool SyncPopupValue MEMBER SyncPopupValue)
    Q_PROPERTY(TfxEditGetDisplayTextEvent OnGetDisplayText MEMBER OnGetDisplayText)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER OnKeyUp)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
public:
    explicit TfxDateEdit(QObject* AOwner = nullptr) : TfxCustomDateEdit(AOwner) {}
};

class PKG_CORE_EXPORT TfxDatePeriodEditPersistValues : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Period MEMBER Period)
public:
    explicit TfxDatePeriodEditPersistValues(QObject* parent = nullptr) : QObject(parent) {}
    bool Period = false;
};

class PKG_CORE_EXPORT TfxDatePeriodEdit : public TfxCustomEdit {
    Q_OBJECT
    Q_PROPERTY(int Interval READ IntervalOrd WRITE SetIntervalOrd)
    Q_PROPERTY(TfxDatePeriodEditPersistValues* PersistValues READ PersistValues WRITE SetPersistValues)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(TfxEditGetDisplayTextEvent OnGetDisplayText MEMBER OnGetDisplayText)
public:
    explicit TfxDatePeriodEdit(QObject* AOwner = nullptr);
    ~TfxDatePeriodEdit() override;

    TfxDateIntervalType Interval() const { return interval_; }
    void SetInterval(TfxDateIntervalType value);
    int IntervalOrd() const { return interval_; }
    void SetIntervalOrd(int value) { SetInterval(TfxDateIntervalType(value)); }
    TfxDatePeriodEditPersistValues* PersistValues() const { return persist_; }
    void SetPersistValues(TfxDatePeriodEditPersistValues* value);

    // While the edit tracks today, both bounds read as the current day.
    TDateTime GetDateLo();
    TDateTime GetDateHi();
    TDateTime GetDateTimeHi();
    TDateTime GetNextDateHi();
    bool GetAllMode() const { return interval_ == dtiAll; }
    void SetPeriod(TfxDateIntervalType interval, TDateTime lo, TDateTime hi);
    void SetPeriod(TDateTime lo, TDateTime hi) { SetPeriod(interval_, lo, hi); }
    void SetDateLo(TDateTime value);
    void SetDateHi(TDateTime value);
    void GotoDate(TDateTime value);
    void BeginChange() { ++changeCount_; }
    void EndChange();

    void DoUpDown(double& newValue, bool& allowChange, bool up) override;
    void DoPopupInit(TRect& rect) override;
    void DoPopupClose(bool accept) override;

    // The period's own change event: fired only by the popup's acceptance and, once, after a run of steps.
    TNotifyEvent OnChange;

private:
    void timerFired();
    TfxDateIntervalType interval_ = dtiMonth;
    TfxDatePeriodEditPersistValues* persist_;
    TDateTime dateLo_, dateHi_;
    int changeCount_ = 0;
    bool pending_ = false;
    TTimer* timer_ = nullptr;
    bool today_ = false;
};

// A month calendar: a header row of day names, six week rows from Monday, and week numbers on the left.
class PKG_CORE_EXPORT TfxCalendarGrid : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(bool ShowWeekNumbers READ ShowWeekNumbers WRITE SetShowWeekNumbers)
    Q_PROPERTY(int WeekRowCount READ WeekRowCount WRITE SetWeekRowCount)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
public:
    enum DrawState : int { dsSelected = 1, dsFocused = 2, dsFixed = 4 };

    explicit TfxCalendarGrid(QObject* AOwner = nullptr);

    TDateTime Date() const { return date_; }
    void SetDate(TDateTime value);
    void NextMonth();
    void PrevMonth();
    void NextYear();
    void PrevYear();
    // Kind 1 year, 2 month, 3 day.
    int GetDateElement(int kind) const;
    void SetDateElement(int kind, int value);
    TDateTime GetCellDate(int col, int row) const;
    static bool IsHoliday(TDateTime d);
    bool IsWeekend(int col) const;
    int DayX(int col) const { return showWeekNumbers_ ? col - 1 : col; }
    int DayCol(int x) const { return showWeekNumbers_ ? x + 1 : x; }
    int DayRow(int y) const { return y + 1; }
    void UpdateCalendar(bool invalidate);
    void ResizeCells();
    void InitLayout();

    bool ShowWeekNumbers() const { return showWeekNumbers_; }
    void SetShowWeekNumbers(bool value);
    int WeekRowCount() const { return weekRows_; }
    void SetWeekRowCount(int value);

    // The grid's geometry.
    int Col() const { return col_; }
    int Row() const { return row_; }
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int FixedCols() const { return fixedCols_; }
    int GridLineWidth() const { return 1; }
    int ColWidth(int col) const { return colWidths_.value(col); }
    int RowHeight(int row) const { return rowHeights_.value(row); }
    TRect CellRect(int col, int row) const;
    // false outside the cells.
    bool MouseToCell(int x, int y, int& col, int& row) const;

    void Loaded() override;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;

protected:
    virtual void DrawCell(int col, int row, TRect rect, int state);
    virtual void Change();
    virtual void Click();
    virtual void DblClick();
    void KeyDown(int key, Qt::KeyboardModifiers mods);
    void Paint() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TDateTime date_;
    int offset_ = 0;
    bool showWeekNumbers_ = true;
    int weekRows_ = 6;
    bool monthChanged_ = false;
    bool pressed_ = false;
    int col_ = 1, row_ = 1, colCount_ = 8, rowCount_ = 7, fixedCols_ = 1;
    QVector<int> colWidths_, rowHeights_;
};
