#include "AppTimers.h"

#include "DBClasses.h"
#include "DBSysData.h"
#include "DataObjs.h"
#include "Forms.h"
#include "SQLParams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cmath>

namespace {

int msecOfDay(TDateTime t)
{
    return int(std::lround(TimeOf(t).Value * MSecsPerDay));
}

// Per code, the current user's row when there is one (the whole row, its Null times included), else the default.
const char* const LoadSQL =
    "select h.CODE,"
    " iif(u.CODE is null, h.DELAY, u.DELAY) as DELAY,"
    " iif(u.CODE is null, h.START_TM, u.START_TM) as START_TM,"
    " iif(u.CODE is null, h.STOP, u.STOP) as STOP,"
    " iif(u.CODE is null, h.FLAGS, u.FLAGS) as FLAGS"
    " from SYS$APPHOOKS h left join SYS$APPHOOKS_USERS u on u.CODE = h.CODE and u.USER_NAME = current_user"
    " where iif(u.CODE is null, h.ACTIVED, u.ACTIVED) > 0"
    " order by h.CODE";

std::unique_ptr<TfxAppTimerList>& theList()
{
    static std::unique_ptr<TfxAppTimerList> list;
    return list;
}

}  // namespace

TfxAppTimerItem::TfxAppTimerItem(TfxAppTimerList* owner, QString code, quint16 mask, TDateTime start, TDateTime stop,
                                 bool restricted)
    : owner_(owner), code_(std::move(code)), mask_(mask), start_(start), stop_(stop), restricted_(restricted)
{
}

TfxAppTimerItem::~TfxAppTimerItem() = default;

QTimer* TfxAppTimerItem::Timer()
{
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { SafeHandle([this] { Tick(); }); });
    }
    return timer_.get();
}

bool TfxAppTimerItem::InWindow(const QDateTime& now) const
{
    if (!(mask_ & (1u << (now.date().dayOfWeek() - 1))))
        return false;
    const int ms = now.time().msecsSinceStartOfDay();
    return ms >= msecOfDay(start_) && ms <= msecOfDay(stop_);
}

void TfxAppTimerItem::Tick()
{
    if (!restricted_ || InWindow(SysDataNow()))
        owner_->Run(code_);
}

TfxAppTimerList::TfxAppTimerList() = default;
TfxAppTimerList::~TfxAppTimerList() = default;

void TfxAppTimerList::LoadTimers(IDataBase* db)
{
    IPtr<IDataBase> session;
    if (!db) {
        session = DBSession()->GetDefaultDataBase();
        db = session.get();
    }
    IPtr<IQuery> q = CreateQuery(db, QString::fromLatin1(LoadSQL));
    for (; !q->Eof(); q->Next()) {
        const Variant start = q->GetValues(QStringLiteral("START_TM"));
        const Variant stop = q->GetValues(QStringLiteral("STOP"));
        const int flags = q->GetValues(QStringLiteral("FLAGS")).ToInt();
        AddTimer(VarToStr(q->GetValues(QStringLiteral("CODE"))), q->GetValues(QStringLiteral("DELAY")).ToInt(),
                 quint16((flags >> 2) & 127),
                 stop.IsEmptyOrNull() ? EncodeTime(23, 59, 59, 999) : stop.ToDateTime(),
                 start.IsEmptyOrNull() ? EncodeTime(0, 0, 0, 0) : start.ToDateTime(), (flags & 2) > 0);
    }
}

TfxAppTimerItem* TfxAppTimerList::AddTimer(const QString& code, int period, quint16 mask, TDateTime stop,
                                           TDateTime start, bool restricted)
{
    auto item = std::make_unique<TfxAppTimerItem>(this, code, mask, start, stop, restricted);
    item->Timer()->setInterval(period);
    item->Timer()->start();
    const auto at = std::upper_bound(items_.begin(), items_.end(), code, [](const QString& c, const auto& i) {
        return c.compare(i->Code(), Qt::CaseInsensitive) < 0;
    });
    return items_.insert(at, std::move(item))->get();
}

void TfxAppTimerList::StopTimers()
{
    for (const auto& item : items_)
        item->Timer()->stop();
}

void TfxAppTimerList::Clear()
{
    items_.clear();
}

TfxAppTimerItem* TfxAppTimerList::Find(const QString& code) const
{
    for (const auto& item : items_)
        if (item->Code().compare(code, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TfxAppTimerList::SetRunProc(TRunProc proc)
{
    runProc_ = std::move(proc);
}

void TfxAppTimerList::Run(const QString& code)
{
    if (runProc_) {
        runProc_(code);
        return;
    }
    ExecDataHandler(DBSession()->GetDefaultDataBase().get(), code, nullptr);
}

TfxAppTimerList& AppTimers()
{
    std::unique_ptr<TfxAppTimerList>& list = theList();
    if (!list) {
        list = std::make_unique<TfxAppTimerList>();
        // The timers must go while the application that runs them still exists.
        qAddPostRoutine([] { theList().reset(); });
    }
    return *list;
}
