// Application timers loaded from a real database, their weekday window on an injected clock, and real ticks.
#include "AppTimers.h"
#include "DBSysData.h"
#include "DBTestUtils.h"
#include "Forms.h"
#include "SQLParams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

QDateTime At(int day, const char* time)
{
    return QDateTime(QDate(2026, 12, day), QTime::fromString(QString::fromLatin1(time), "hh:mm:ss.zzz"));
}

void WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class SysDataTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ConnectTestDB("timers");
        RunSQL(db.get(), R"(
            delete from SYS$APPHOOKS;
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('t.every', 60000, null, null, 0, 1);
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('t.monday', 1000, '09:00', '18:00', 6, 1);
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('T.Sunday', 1000, null, null, 258, 1);
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('t.off', 1000, null, null, 0, 1);
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('t.other', 1000, null, null, 0, 0);
            insert into SYS$APPHOOKS (CODE, DELAY, START_TM, STOP, FLAGS, ACTIVED) values ('t.mine', 1000, '10:00', '11:00', 0, 1);
            insert into SYS$APPHOOKS_USERS (CODE, USER_NAME, ACTIVED) values ('t.off', 'SYSDBA', 0);
            insert into SYS$APPHOOKS_USERS (CODE, USER_NAME, ACTIVED) values ('t.other', 'OTHER', 1);
            insert into SYS$APPHOOKS_USERS (CODE, USER_NAME, DELAY, FLAGS, ACTIVED) values ('t.mine', 'SYSDBA', 500, 10, 1);
        )");
        list.SetRunProc([this](const QString& code) { runs << code; });
    }
    void TearDown() override
    {
        SetSysDataNowProc({});
        FHandleExceptionProc = nullptr;
    }
    IPtr<IDataBase> db;
    TfxAppTimerList list;
    QStringList runs;
};

}  // namespace

TEST_F(SysDataTimers, TheUsersRowsReplaceTheDefaultsAndOnlyActiveCodesLoad)
{
    list.LoadTimers(db.get());
    QStringList codes;
    for (int i = 0; i < list.Count(); ++i)
        codes << list.Items(i)->Code();
    EXPECT_EQ(codes, QStringList({"t.every", "t.mine", "t.monday", "T.Sunday"}));

    TfxAppTimerItem* every = list.Find("T.EVERY");
    EXPECT_FALSE(every->Restricted());
    EXPECT_EQ(every->Timer()->interval(), 60000);
    EXPECT_TRUE(every->Timer()->isActive());

    TfxAppTimerItem* monday = list.Find("t.monday");
    EXPECT_TRUE(monday->Restricted());
    EXPECT_EQ(monday->Mask(), 1);

    // The user's row is taken whole: its period and flags, and its Null times (the whole day).
    TfxAppTimerItem* mine = list.Find("t.mine");
    EXPECT_EQ(mine->Timer()->interval(), 500);
    EXPECT_EQ(mine->Mask(), 2);
    EXPECT_EQ(mine->Start(), EncodeTime(0, 0, 0, 0));
    EXPECT_EQ(mine->Stop(), EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(list.Find("T.SUNDAY")->Mask(), 64);

    list.StopTimers();
    EXPECT_FALSE(every->Timer()->isActive());
    EXPECT_EQ(list.Count(), 4);
    list.LoadTimers(db.get());  // not cleared first
    EXPECT_EQ(list.Count(), 8);
}

TEST_F(SysDataTimers, RestrictedTimersRunOnlyOnTheirWeekdaysWithinTheWindow)
{
    list.LoadTimers(db.get());
    list.StopTimers();
    struct {
        const char* code;
        int day;  // December 2026: the 14th is a Monday, the 20th a Sunday
        const char* time;
        bool runs;
    } cases[] = {
        {"t.monday", 14, "08:59:59.999", false}, {"t.monday", 14, "09:00:00.000", true},
        {"t.monday", 14, "18:00:00.000", true},  {"t.monday", 14, "18:00:00.001", false},
        {"t.monday", 15, "12:00:00.000", false}, {"t.monday", 21, "12:00:00.000", true},
        {"T.Sunday", 20, "00:00:00.000", true},  {"T.Sunday", 20, "23:59:59.999", true},
        {"T.Sunday", 19, "12:00:00.000", false}, {"t.every", 19, "03:00:00.000", true},
        {"t.every", 20, "23:00:00.000", true},   {"t.mine", 15, "23:30:00.000", true},
    };
    for (const auto& c : cases) {
        const QDateTime now = At(c.day, c.time);
        SetSysDataNowProc([now] { return now; });
        runs.clear();
        list.Find(c.code)->Tick();
        EXPECT_EQ(runs.size(), c.runs ? 1 : 0) << c.code << " on the " << c.day << " at " << c.time;
    }
}

TEST_F(SysDataTimers, TicksRunTheHandlerAndAnErrorKeepsTheTimerGoing)
{
    QStringList shown;
    FHandleExceptionProc = [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    int calls = 0;
    list.SetRunProc([&](const QString& code) {
        ++calls;
        if (calls == 1)
            throw Exception("handler failed: " + code);
    });
    TfxAppTimerItem* item = list.AddTimer("t.fast", 5, 0, EncodeTime(23, 59, 59, 999), EncodeTime(0, 0, 0, 0), false);
    WaitFor([&] { return calls >= 3; });
    EXPECT_GE(calls, 3);
    EXPECT_EQ(shown, QStringList({"handler failed: t.fast"}));
    EXPECT_TRUE(item->Timer()->isActive());
    list.StopTimers();
    const int stoppedAt = calls;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(calls, stoppedAt);
}
