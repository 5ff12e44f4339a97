#include "SysIntf.h"

#include <QMutex>

namespace {
// SQL runs on report threads too: the sink is read and replaced under a lock, and called outside it.
QMutex monitorLock;
IPtr<IfxSysMonitor> monitorIntf;

IPtr<IfxSysMonitor> monitorSink()
{
    QMutexLocker locker(&monitorLock);
    return monitorIntf;
}
}  // namespace

IPtr<IDump> VariantAsIDump(const Variant& value)
{
    return value.IsInterface() ? value.ToIntf<IDump>() : IPtr<IDump>();
}

IPtr<IDumpList> VariantAsIDumpList(const Variant& value)
{
    return value.IsInterface() ? value.ToIntf<IDumpList>() : IPtr<IDumpList>();
}

void TfxSysMonitor::RegIntf(IfxSysMonitor* sink)
{
    IPtr<IfxSysMonitor> old;
    QMutexLocker locker(&monitorLock);
    old = std::exchange(monitorIntf, IPtr<IfxSysMonitor>(sink));
}

bool TfxSysMonitor::Active()
{
    return bool(monitorSink());
}

void TfxSysMonitor::TraceStart(const QString& category, const QString& operation, const QString& text,
                               const QString& details, int& traceID)
{
    if (IPtr<IfxSysMonitor> sink = monitorSink())
        sink->TraceStart(category, operation, text, details, traceID);
}

void TfxSysMonitor::TraceNext(int traceID, const QString& stage, const QString& text)
{
    if (IPtr<IfxSysMonitor> sink = monitorSink())
        sink->TraceNext(traceID, stage, text);
}

void TfxSysMonitor::TraceEnd(int traceID, const QString& text)
{
    TraceNext(traceID, QString(), text);
}
