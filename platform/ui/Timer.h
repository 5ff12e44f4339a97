#pragma once
// A timer component: while enabled, with a positive interval and a handler, it fires OnTimer every Interval ms.
#include "Components.h"

#include <QTimer>

class UI_EXPORT TTimer : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(TNotifyEvent OnTimer READ OnTimer WRITE SetOnTimer)
public:
    explicit TTimer(QObject* AOwner = nullptr);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    int Interval() const { return interval_; }
    void SetInterval(int value);
    TNotifyEvent OnTimer() const { return onTimer_; }
    void SetOnTimer(const TNotifyEvent& value);
    // True while the timer counts down (enabled, interval above 0, a handler assigned).
    bool IsActive() const { return timer_.isActive(); }

private:
    // Stops and, when all conditions hold, starts the interval afresh.
    void updateTimer();
    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 1000;
    TNotifyEvent onTimer_;
};
