#pragma once
// The application event host: subscribers create event points with their handlers; an event is delivered at once to
// every point, or posted: queued, coalesced with an earlier post of the same point, code and sub-code, and delivered
// by a timer once its delay has passed.
#include "AppIntf.h"
#include "client_host_global.h"

#include <QList>
#include <QTimer>

class TfxEventPoint;

class CLIENT_HOST_EXPORT TfxEventHost : public Implements<TInterfacedObject, IfxEventHost, IObjectReference> {
public:
    TfxEventHost();
    ~TfxEventHost() override;

    bool IsSuspended() override { return suspended_ > 0; }
    void Suspend() override { ++suspended_; }
    void Resume() override { --suspended_; }
    int CreateEventPoint(IfxEventHandler* handler, IPtr<IfxEventPoint>& point) override;
    void FireEvent(int code, const QString& subCode, bool posted, IDump* params) override;
    TObject* GetInstance() override { return this; }

    // The posted events still waiting (tests).
    int QueueCount() const { return int(queue_.size()); }
    int TimerInterval() const { return timer_.interval(); }

private:
    friend class TfxEventPoint;
    void deliver(int code, const QString& subCode, IDump* params);
    void processQueue();

    QList<TfxEventPoint*> points_;
    int counter_ = 0;
    QList<IPtr<IDump>> queue_;
    QTimer timer_;
    int suspended_ = 0;
};

// Fills the event-host hook: one host per program, made on first request and kept until EventHost_Shutdown.
CLIENT_HOST_EXPORT void EventHost_Startup();
CLIENT_HOST_EXPORT void EventHost_Shutdown();
