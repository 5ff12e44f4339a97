#include "FxSB.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QThread>

namespace {
int barThickness()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QScrollBar* findBar(const QWidget* control, Qt::Orientation orientation)
{
    if (!control)
        return nullptr;
    for (QScrollBar* b : control->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == orientation && b->property("fxControlBar").toBool())
            return b;
    return nullptr;
}
}  // namespace

bool ScrollBarVisible(QWidget* control, int code)
{
    QScrollBar* bar = findBar(control, code == SB_VERT ? Qt::Vertical : Qt::Horizontal);
    return bar && !bar->isHidden();
}

TfxFlatSB::TfxFlatSB(QWidget* control, TScrollBarKind kind) : QObject(control), control_(control), kind_(kind)
{
    bar_ = new QScrollBar(kind == sbVertical ? Qt::Vertical : Qt::Horizontal, control);
    bar_->setProperty("fxControlBar", true);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->hide();
}

TfxFlatSB::~TfxFlatSB()
{
    delete bar_.data();
}

bool TfxFlatSB::GetSBVisible() const
{
    return ScrollBarVisible(control_, GetSBCode());
}

int TfxFlatSB::GetSBPosition() const
{
    return bar_ ? bar_->value() : 0;
}

void TfxFlatSB::SetSBPosition(int value)
{
    if (bar_ && bar_->value() != value) {
        const QSignalBlocker block(bar_);
        bar_->setValue(value);
        bar_->setSliderPosition(value);
    }
}

int TfxFlatSB::GetSBTrackPos(int defaultValue) const
{
    return bar_ ? bar_->sliderPosition() : defaultValue;
}

void TfxFlatSB::InitStyle(TfxBorderStyle borderStyle)
{
    switch (XBorderStyle(borderStyle, false)) {
    case xbsNone: flatMode_ = FSB_FLAT_MODE; break;
    case xbsSingle:
    case xbsThick:
    case xbsFlat: flatMode_ = FSB_ENCARTA_MODE; break;
    default: flatMode_ = FSB_REGULAR_MODE; break;
    }
    if (bar_)
        bar_->update();
}

TfxControlScrollBar::TfxControlScrollBar(QWidget* control, TScrollBarKind kind) : TfxFlatSB(control, kind)
{
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: break;
        }
        if (code >= 0)
            ScrollMessage(code, bar_->sliderPosition());
        // The bar shows the position this object settled on, not its own step.
        bar_->setSliderPosition(code == SB_THUMBTRACK && !Tracking ? bar_->sliderPosition() : position_);
    });
    connect(bar_, &QScrollBar::sliderReleased, this,
            [this] { ScrollMessage(SB_THUMBPOSITION, bar_->sliderPosition()); });
}

int TfxControlScrollBar::CalcControlSize(bool controlSB, bool assumeSB) const
{
    if (controlSize_ > 0)
        return controlSize_;
    if (!control_)
        return 0;
    const int size = kind_ == sbVertical ? control_->height() : control_->width();
    const bool otherVisible = ScrollBarVisible(control_, kind_ == sbVertical ? SB_HORZ : SB_VERT);
    const int thick = barThickness();
    // The other bar takes its thickness off the control's area while it shows.
    const int client = size - (otherVisible ? thick : 0);
    if (controlSB)
        return client;
    if (assumeSB)
        return otherVisible ? client : client - thick;
    return otherVisible ? client + thick : client;
}

void TfxControlScrollBar::SetControlSize(int value)
{
    if (controlSize_ != value) {
        controlSize_ = value;
        position_ = 0;
    }
}

void TfxControlScrollBar::placeBar()
{
    if (!bar_ || !control_)
        return;
    const int thick = barThickness();
    const bool show = extent_ > 0;
    const bool other = ScrollBarVisible(control_, kind_ == sbVertical ? SB_HORZ : SB_VERT);
    if (kind_ == sbVertical)
        bar_->setGeometry(control_->width() - thick, 0, thick, control_->height() - (other ? thick : 0));
    else
        bar_->setGeometry(0, control_->height() - thick, control_->width() - (other ? thick : 0), thick);
    bar_->setVisible(show);
    if (show)
        bar_->raise();
}

void TfxControlScrollBar::Update(bool controlSB, bool assumeSB)
{
    const int size = CalcControlSize(controlSB, assumeSB);
    extent_ = Visible ? qMax(0, range_ - size) : 0;
    if (bar_) {
        const QSignalBlocker block(bar_);
        bar_->setRange(0, extent_);
        bar_->setPageStep(size + 1);
        bar_->setSingleStep(qMax(1, Increment));
        bar_->setValue(position_);
    }
    placeBar();
    SetPosition(position_);
    pageStep_ = CalcControlSize(true, false) * 9 / 10;
    if (Smooth)
        Increment = pageStep_ / 10;
}

void TfxControlScrollBar::moveBy(int delta)
{
    if (!control_ || delta == 0)
        return;
    for (QWidget* w : control_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->property("fxControlBar").toBool())
            continue;
        w->move(kind_ == sbHorizontal ? w->pos() + QPoint(delta, 0) : w->pos() + QPoint(0, delta));
    }
    control_->update();
}

void TfxControlScrollBar::SetPosition(int value)
{
    if (control_ && IsLoading(control_)) {
        position_ = value;
        return;
    }
    value = qBound(0, value, extent_);
    if (value != position_) {
        const int old = position_;
        position_ = value;
        bool handled = false;
        if (OnScrollBy.Assigned())
            OnScrollBy(this, value, old, handled);
        if (!handled)
            moveBy(old - value);
    }
    SetSBPosition(position_);
}

void TfxControlScrollBar::ScrollMessage(int code, int pos)
{
    const bool line = code == SB_LINEUP || code == SB_LINEDOWN;
    const bool page = code == SB_PAGEUP || code == SB_PAGEDOWN;
    if (Smooth && (line || page)) {
        const int total = line ? Increment : pageStep_;
        const int count = line ? LineSteps : PageSteps;
        const int step = total / count;
        const int rest = total - step * count;
        const int sign = (code == SB_LINEUP || code == SB_PAGEUP) ? -1 : 1;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -10;
        auto move = [&](int by) {
            const qint64 wait = 10 - (clock.elapsed() - last);
            if (wait > 0)
                QThread::msleep(quint64(wait));
            last = clock.elapsed();
            SetPosition(position_ + sign * by);
            if (control_)
                control_->repaint();
        };
        for (int i = 0; i < count; ++i)
            move(step);
        if (rest > 0)
            move(rest);
        return;
    }
    switch (code) {
    case SB_LINEUP: SetPosition(position_ - Increment); break;
    case SB_LINEDOWN: SetPosition(position_ + Increment); break;
    case SB_PAGEUP: SetPosition(position_ - CalcControlSize(true, false)); break;
    case SB_PAGEDOWN: SetPosition(position_ + CalcControlSize(true, false)); break;
    case SB_THUMBPOSITION: SetPosition(extent_ >= 32768 ? GetSBTrackPos(pos) : pos); break;
    case SB_THUMBTRACK:
        if (Tracking)
            SetPosition(extent_ >= 32768 ? GetSBTrackPos(pos) : pos);
        break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(extent_); break;
    default: break;
    }
}
