#pragma once
// Data handlers that the main client runs periodically (sys$apphooks, with per-user rows in sys$apphooks_users):
// one window timer per handler code, optionally only on chosen weekdays within a time window.
#include "DBIntf.h"
#include "DateTime.h"
#include "client_host_global.h"

#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class QTimer;
class TfxAppTimerList;

class CLIENT_HOST_EXPORT TfxAppTimerItem {
public:
    TfxAppTimerItem(TfxAppTimerList* owner, QString code, quint16 mask, TDateTime start, TDateTime stop,
                    bool restricted);
    ~TfxAppTimerItem();
    TfxAppTimerItem(const TfxAppTimerItem&) = delete;
    TfxAppTimerItem& operator=(const TfxAppTimerItem&) = delete;

    const QString& Code() const { return code_; }
    quint16 Mask() const { return mask_; }
    bool Restricted() const { return restricted_; }
    TDateTime Start() const { return start_; }
    TDateTime Stop() const { return stop_; }
    // Made, disabled, on first need.
    QTimer* Timer();
    // Today's weekday is in the mask (bit 0 Monday ... bit 6 Sunday) and the time of day within start..stop.
    bool InWindow(const QDateTime& now) const;
    // One tick: runs the handler unless restricted and outside the window; an error is shown and the timer goes on.
    void Tick();

private:
    TfxAppTimerList* owner_;
    std::unique_ptr<QTimer> timer_;
    QString code_;
    quint16 mask_;
    TDateTime start_;
    TDateTime stop_;
    bool restricted_;
};

class CLIENT_HOST_EXPORT TfxAppTimerList {
public:
    // Runs the handler of a code; by default ExecDataHandler on the session's default database.
    using TRunProc = std::function<void(const QString& code)>;

    TfxAppTimerList();
    ~TfxAppTimerList();

    // The active timers of the connection's user (the list is not cleared first); db defaults to the session's.
    void LoadTimers(IDataBase* db = nullptr);
    // A new item whose timer runs at once with the period (milliseconds).
    TfxAppTimerItem* AddTimer(const QString& code, int period, quint16 mask, TDateTime stop, TDateTime start,
                              bool restricted);
    // Disables every timer; the items stay.
    void StopTimers();
    void Clear();
    int Count() const { return int(items_.size()); }
    // In the order of their codes (without case).
    TfxAppTimerItem* Items(int index) const { return items_.at(size_t(index)).get(); }
    TfxAppTimerItem* Find(const QString& code) const;
    void SetRunProc(TRunProc proc);
    void Run(const QString& code);

private:
    std::vector<std::unique_ptr<TfxAppTimerItem>> items_;
    TRunProc runProc_;
};

// The program's list, made on first call and freed when the application ends.
CLIENT_HOST_EXPORT TfxAppTimerList& AppTimers();
