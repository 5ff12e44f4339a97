#pragma once
// Scroll bars that a control drives itself: the bar sits on the control's edge, its look follows the border style, the
// content is scrolled by moving the control's children, scrolling by line or page may run in small timed steps, and a
// hook lets the owner take the scrolling over.
#include "fxDraw.h"

#include <QPointer>
#include <QScrollBar>

FX_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

class TfxControlScrollBar;
FX_EVENT(TfxScrollByEvent, TfxControlScrollBar*, int, int, bool&)

// Scroll request codes.
enum : int { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
             SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };
enum : int { SB_HORZ = 0, SB_VERT = 1 };
// Modes of the flat look.
enum : int { FSB_FLAT_MODE = 2, FSB_ENCARTA_MODE = 1, FSB_REGULAR_MODE = 0 };

class PKG_CORE_EXPORT TfxFlatSB : public QObject {
    Q_OBJECT
public:
    TfxFlatSB(QWidget* control, TScrollBarKind kind);
    ~TfxFlatSB() override;
    QWidget* Control() const { return control_; }
    TScrollBarKind Kind() const { return kind_; }
    int GetSBCode() const { return kind_ == sbVertical ? SB_VERT : SB_HORZ; }
    bool GetSBVisible() const;
    int GetSBPosition() const;
    void SetSBPosition(int value);
    int GetSBTrackPos(int defaultValue) const;
    void InitStyle(TfxBorderStyle borderStyle);
    int FlatMode() const { return flatMode_; }
    // The bar widget on the control's edge.
    QScrollBar* Bar() const { return bar_; }

protected:
    QPointer<QWidget> control_;
    TScrollBarKind kind_;
    QPointer<QScrollBar> bar_;
    int flatMode_ = FSB_REGULAR_MODE;
};

class PKG_CORE_EXPORT TfxControlScrollBar : public TfxFlatSB {
    Q_OBJECT
    Q_PROPERTY(int Range READ Range WRITE SetRange)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Increment MEMBER Increment)
    Q_PROPERTY(bool Smooth MEMBER Smooth)
    Q_PROPERTY(bool Tracking MEMBER Tracking)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(TfxScrollByEvent OnScrollBy MEMBER OnScrollBy)
public:
    TfxControlScrollBar(QWidget* control, TScrollBarKind kind);

    int Range() const { return range_; }
    void SetRange(int value) { range_ = qMax(0, value); }
    int Position() const { return position_; }
    void SetPosition(int value);
    int ControlSize() const { return controlSize_; }
    void SetControlSize(int value);
    int PageStep() const { return pageStep_; }
    int Extent() const { return extent_; }
    int CalcControlSize(bool controlSB, bool assumeSB) const;
    bool NeedsScrollBarVisible() const { return CalcControlSize(false, false) < range_; }
    void Update(bool controlSB, bool assumeSB);
    void ScrollMessage(int code, int pos);

    int Increment = 8;
    bool Smooth = false;
    bool Tracking = false;
    bool Visible = true;
    TfxScrollByEvent OnScrollBy;
    // Steps of a smooth line and page scroll.
    int LineSteps = 4;
    int PageSteps = 12;

private:
    void placeBar();
    void moveBy(int delta);
    int range_ = 0;
    int position_ = 0;
    int pageStep_ = 80;
    int controlSize_ = 0;
    int extent_ = 0;
    bool syncing_ = false;
};

// The other bar of the same control, when it has one.
PKG_CORE_EXPORT bool ScrollBarVisible(QWidget* control, int code);
