// The application event host: immediate delivery, posted events coalesced on the timer, suspend.
#include "EventHost.h"
#include "SysClasses.h"
#include "SysDump.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Received {
    int code;
    QString subCode;
    QString tag;
    qint64 at;
};

class RecordingHandler : public Implements<TInterfacedObject, IfxEventHandler> {
public:
    QList<Received> Got;
    QElapsedTimer Clock;
    bool Fail = false;
    RecordingHandler() { Clock.start(); }
    void HandleEvent(int code, const QString& subCode, IDump* params) override
    {
        Got.append({code, subCode, params ? VarToStr(params->get_ByName("tag")) : QString(), Clock.elapsed()});
        if (Fail)
            throw Exception(QStringLiteral("handler failed"));
    }
};

IPtr<IDump> tagged(const QString& tag)
{
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName("tag", Variant(tag));
    return bag;
}

struct EventHostFixture : ::testing::Test {
    IPtr<IfxEventHost> host = make_intf<TfxEventHost, IfxEventHost>();
    IPtr<RecordingHandler> h1 = IPtr<RecordingHandler>(new RecordingHandler);
    IPtr<RecordingHandler> h2 = IPtr<RecordingHandler>(new RecordingHandler);
    IPtr<RecordingHandler> h3 = IPtr<RecordingHandler>(new RecordingHandler);
    IPtr<IfxEventPoint> p1, p2, p3;
    void SetUp() override
    {
        EXPECT_EQ(host->CreateEventPoint(h1.get(), p1), 1);
        EXPECT_EQ(host->CreateEventPoint(h2.get(), p2), 2);
        EXPECT_EQ(host->CreateEventPoint(h3.get(), p3), 3);
    }
    TfxEventHost* impl() { return static_cast<TfxEventHost*>(host.get()); }
    void waitQueue(int ms = 2000) { QTest::qWaitFor([&] { return impl()->QueueCount() == 0; }, ms); }
};

}  // namespace

TEST_F(EventHostFixture, ImmediateDeliveryReachesEveryPointOrOnlyTheMaster)
{
    host->FireEvent(7, "a", false, tagged("all").get());
    for (auto* h : {h1.get(), h2.get(), h3.get()}) {
        ASSERT_EQ(h->Got.size(), 1);
        EXPECT_EQ(h->Got[0].code, 7);
        EXPECT_EQ(h->Got[0].tag, "all");
    }
    IPtr<IDump> bag = tagged("master");
    bag->set_ByName("__event.master_id__", Variant(3));
    host->FireEvent(8, "", false, bag.get());
    EXPECT_EQ(h1->Got.size(), 1);
    EXPECT_EQ(h2->Got.size(), 1);
    ASSERT_EQ(h3->Got.size(), 2);
    EXPECT_EQ(h3->Got[1].tag, "master");
}

TEST_F(EventHostFixture, PointNumbersAreNeverReusedAndDroppedPointsGetNothing)
{
    p2 = nullptr;
    IPtr<IfxEventPoint> p4;
    EXPECT_EQ(host->CreateEventPoint(h2.get(), p4), 4);
    host->FireEvent(1, "", false, nullptr);
    EXPECT_EQ(h1->Got.size(), 1);
    EXPECT_EQ(h2->Got.size(), 1);  // through point 4 only
}

TEST_F(EventHostFixture, HandlerErrorStopsDeliveryAndReachesTheCaller)
{
    h2->Fail = true;
    EXPECT_THROW(host->FireEvent(5, "", false, nullptr), Exception);
    EXPECT_EQ(h1->Got.size(), 1);
    EXPECT_EQ(h2->Got.size(), 1);
    EXPECT_EQ(h3->Got.size(), 0);
}

TEST_F(EventHostFixture, RepeatedPostsOfOnePointCoalesceIntoTheLastBag)
{
    p1->FireEvent(20090617, "Sub", true, tagged("first").get());
    p1->FireEvent(20090617, "sub", true, tagged("second").get());  // sub-codes differing in case coalesce
    p2->FireEvent(20090617, "sub", true, tagged("other point").get());
    EXPECT_EQ(impl()->QueueCount(), 2);
    waitQueue();
    ASSERT_EQ(h3->Got.size(), 2);
    QStringList tags{h3->Got[0].tag, h3->Got[1].tag};
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"other point", "second"}));
}

TEST_F(EventHostFixture, DelayBelow100MeansTheDefault600)
{
    struct Case {
        int delay;
        int least, most;
    };
    for (const Case c : {Case{50, 580, 1500}, Case{150, 140, 550}}) {
        h1->Got.clear();
        h1->Clock.restart();
        IPtr<IDump> bag = tagged("d");
        bag->set_ByName("__event.delay__", Variant(c.delay));
        host->FireEvent(9, "", true, bag.get());
        EXPECT_TRUE(h1->Got.isEmpty()) << c.delay;
        waitQueue();
        ASSERT_EQ(h1->Got.size(), 1) << c.delay;
        EXPECT_GE(h1->Got[0].at, c.least) << c.delay;
        EXPECT_LT(h1->Got[0].at, c.most) << c.delay;
    }
}

TEST_F(EventHostFixture, EventsFiredWhileSuspendedAreLost)
{
    host->Suspend();
    EXPECT_TRUE(host->IsSuspended());
    host->FireEvent(1, "", false, nullptr);
    host->FireEvent(2, "", true, nullptr);
    host->Resume();
    EXPECT_FALSE(host->IsSuspended());
    QTest::qWait(700);
    EXPECT_TRUE(h1->Got.isEmpty());
    EXPECT_EQ(impl()->QueueCount(), 0);
}

TEST(EventHostHook, StartupGivesOneHostUntilShutdown)
{
    EventHost_Startup();
    IPtr<IfxEventHost> a = EventHost();
    IPtr<IfxEventHost> b = EventHost();
    EXPECT_EQ(a.get(), b.get());
    a = nullptr;
    b = nullptr;
    EventHost_Shutdown();
    EXPECT_ANY_THROW(EventHost());
}
