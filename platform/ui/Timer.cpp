#include "Timer.h"

#include "Forms.h"

TTimer::TTimer(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
    connect(&timer_, &QTimer::timeout, this, [this] { SafeHandle([this] { onTimer_(this); }); });
}

void TTimer::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    updateTimer();
}

void TTimer::SetInterval(int value)
{
    if (interval_ == value)
        return;
    interval_ = value;
    updateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& value)
{
    onTimer_ = value;
    updateTimer();
}

void TTimer::updateTimer()
{
    timer_.stop();
    if (enabled_ && interval_ > 0 && onTimer_.Assigned())
        timer_.start(interval_);
}
