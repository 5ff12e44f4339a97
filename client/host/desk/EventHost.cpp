#include "EventHost.h"

#include "Forms.h"
#include "SysClasses.h"
#include "SysDump.h"

#include <QDateTime>

namespace {

const QString kCode = QStringLiteral("___event.code");
const QString kSubCode = QStringLiteral("___event.subcode");
const QString kTime = QStringLiteral("___event.tm");
const QString kDelay = QStringLiteral("__event.delay__");
const QString kPointID = QStringLiteral("__event.point_id__");
const QString kMasterID = QStringLiteral("__event.master_id__");
constexpr int kDefaultDelay = 600;

int intValue(IDump* bag, const QString& name, int defaultValue)
{
    if (bag->IndexOf(name) < 0)
        return defaultValue;
    const Variant v = bag->get_ByName(name);
    return v.IsEmptyOrNull() ? defaultValue : v.ToInt();
}

}  // namespace

class TfxEventPoint : public Implements<TInterfacedObject, IfxEventPoint> {
public:
    TfxEventPoint(TfxEventHost* host, IfxEventHandler* handler, int number)
        : host_(host), handler_(handler), number_(number)
    {
        host_->points_.append(this);
    }
    ~TfxEventPoint() override { host_->points_.removeOne(this); }

    int GetID() override { return number_; }
    void FireEvent(int code, const QString& subCode, bool posted, IDump* params) override
    {
        IPtr<IDump> bag = params ? IPtr<IDump>(params) : GetDumpIntf();
        bag->set_ByName(kPointID, Variant(number_));
        host_->FireEvent(code, subCode, posted, bag.get());
    }
    IfxEventHandler* Handler() const { return handler_; }

private:
    IPtr<TfxEventHost> host_;  // the host outlives its points
    IfxEventHandler* handler_;  // not counted: the subscriber owns the point
    int number_;
};

TfxEventHost::TfxEventHost()
{
    timer_.setInterval(kDefaultDelay);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        SafeHandle([this] {
            IPtr<IfxEventHost> keep(this);
            processQueue();
        });
    });
}

TfxEventHost::~TfxEventHost() = default;

int TfxEventHost::CreateEventPoint(IfxEventHandler* handler, IPtr<IfxEventPoint>& point)
{
    const int number = ++counter_;
    point = make_intf<TfxEventPoint, IfxEventPoint>(this, handler, number);
    return number;
}

void TfxEventHost::deliver(int code, const QString& subCode, IDump* params)
{
    const int master = params ? intValue(params, kMasterID, -1) : -1;
    const bool hasMaster = params && params->IndexOf(kMasterID) >= 0;
    // A handler may create or drop points: walk a copy, skipping points gone meanwhile.
    const QList<TfxEventPoint*> points = points_;
    for (TfxEventPoint* point : points) {
        if (!points_.contains(point) || !point->Handler())
            continue;
        if (hasMaster && master != point->GetID())
            continue;
        point->Handler()->HandleEvent(code, subCode, params);
    }
}

void TfxEventHost::FireEvent(int code, const QString& subCode, bool posted, IDump* params)
{
    if (IsSuspended())
        return;
    if (!posted) {
        deliver(code, subCode, params);
        return;
    }
    timer_.stop();
    IPtr<IDump> bag = params ? IPtr<IDump>(params) : GetDumpIntf();
    bag->set_ByName(kCode, Variant(code));
    bag->set_ByName(kSubCode, Variant(subCode));
    bag->set_ByName(kTime, Variant(TDateTime::FromQDateTime(QDateTime::currentDateTime())));
    if (intValue(bag.get(), kDelay, 0) < 100)
        bag->set_ByName(kDelay, Variant(kDefaultDelay));
    const int point = intValue(bag.get(), kPointID, -1);
    bool replaced = false;
    for (auto& queued : queue_) {
        if (intValue(queued.get(), kPointID, -1) == point && intValue(queued.get(), kCode, 0) == code &&
            VarToStr(queued->get_ByName(kSubCode)).compare(subCode, Qt::CaseInsensitive) == 0) {
            queued = bag;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        queue_.append(bag);
    processQueue();
}

void TfxEventHost::processQueue()
{
    timer_.stop();
    const QDateTime now = QDateTime::currentDateTime();
    struct Rearm {
        TfxEventHost* host;
        ~Rearm()
        {
            if (!host->queue_.isEmpty())
                host->timer_.start();
        }
    } rearm{this};
    for (int i = int(queue_.size()) - 1; i >= 0 && i < int(queue_.size()); --i) {
        IPtr<IDump> bag = queue_[i];
        const QDateTime posted = bag->get_ByName(kTime).ToDateTime().ToQDateTime();
        const qint64 remaining = intValue(bag.get(), kDelay, kDefaultDelay) - posted.msecsTo(now);
        if (remaining > 0) {
            if (queue_.size() == 1 || remaining < timer_.interval())
                timer_.setInterval(int(remaining));
            continue;
        }
        queue_.removeAt(i);
        deliver(intValue(bag.get(), kCode, 0), VarToStr(bag->get_ByName(kSubCode)), bag.get());
    }
}

namespace {

IPtr<IfxEventHost>& theHost()
{
    static IPtr<IfxEventHost> host;
    return host;
}

}  // namespace

void EventHost_Startup()
{
    FGetEventHostIntf = [](IPtr<IfxEventHost>& host) {
        if (!theHost())
            theHost() = make_intf<TfxEventHost, IfxEventHost>();
        host = theHost();
    };
}

void EventHost_Shutdown()
{
    FGetEventHostIntf = nullptr;
    theHost().reset();
}
