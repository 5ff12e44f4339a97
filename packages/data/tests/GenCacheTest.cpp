#include "GenCache.h"

#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Every test connects under names of its own: pools live as long as the process and are found by connection name.
class GenCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        path_ = NewTestDatabase(QStringLiteral("gencache.fdb"));
        IPtr<IDataBase> db = Connect(QStringLiteral("GenCacheSetup"));
        db->ExecSQL(QStringLiteral("create sequence GC_DOC_ID"), nullptr);
        db->ExecSQL(QStringLiteral("create sequence GC_LINE_ID"), nullptr);
    }

    static IPtr<IDataBase> Connect(const QString& name)
    {
        return ConnectTestDatabase(name, path_);
    }

    // The generator's current value, read without advancing it.
    static qint64 Current(IDataBase* db, const QString& name) { return db->GenID(name, 0); }

    static inline QString path_;
};

std::vector<qint64> Take(IDBGenCache* cache, const QString& name, int count)
{
    std::vector<qint64> values;
    for (int i = 0; i < count; ++i)
        values.push_back(cache->GetNextID(name));
    return values;
}

}  // namespace

TEST_F(GenCacheTest, ValuesNotConfirmedAreHandedOutAgainFirstInFirstOut)
{
    IPtr<IDataBase> db = Connect(QStringLiteral("GenReuse"));
    const qint64 start = Current(db.get(), "GC_DOC");
    std::vector<qint64> first;
    {
        IPtr<IDBGenCache> cache = GetDBGenIntf(db.get());
        EXPECT_EQ(cache->get_DB(), db);
        first = Take(cache.get(), "GC_DOC", 3);
        EXPECT_EQ(first, (std::vector<qint64>{start + 1, start + 2, start + 3}));
    }  // released without Confirm: the three go to the pool
    IPtr<IDBGenCache> second;
    GetDBGenIntf(db.get(), second);
    // Generator names are not case-sensitive; the pool is used before the server is asked again.
    EXPECT_EQ(Take(second.get(), "gc_doc", 4), (std::vector<qint64>{start + 1, start + 2, start + 3, start + 4}));
    EXPECT_EQ(Current(db.get(), "GC_DOC"), start + 4);
    second->Confirm();
    second = nullptr;

    // Confirmed values are gone for good: a new object goes to the generator.
    IPtr<IDBGenCache> third = GetDBGenIntf(db.get());
    EXPECT_EQ(third->GetNextID("GC_DOC"), start + 5);
    third->Confirm();
}

TEST_F(GenCacheTest, PutBackAllKeepsTheOrderAndTheGeneratorsApart)
{
    IPtr<IDataBase> db = Connect(QStringLiteral("GenOrder"));
    IPtr<IDBGenCache> cache = GetDBGenIntf(db.get());
    const std::vector<qint64> docs = Take(cache.get(), "GC_DOC", 2);
    const std::vector<qint64> lines = Take(cache.get(), "GC_LINE", 2);
    cache->PutBackAll();
    cache->PutBackAll();  // nothing is taken any more: no value goes back twice
    EXPECT_EQ(Take(cache.get(), "GC_LINE", 2), lines);
    EXPECT_EQ(Take(cache.get(), "GC_DOC", 2), docs);
    EXPECT_EQ(cache->GetNextID("GC_DOC"), docs.back() + 1);
    cache->Confirm();
}

TEST_F(GenCacheTest, PutBackIDTakesOnlyValuesThisObjectHandedOut)
{
    IPtr<IDataBase> db = Connect(QStringLiteral("GenPutBack"));
    IPtr<IDBGenCache> owner = GetDBGenIntf(db.get());
    IPtr<IDBGenCache> other = GetDBGenIntf(db.get());
    const qint64 a = owner->GetNextID("GC_DOC");
    const qint64 b = owner->GetNextID("GC_DOC");

    EXPECT_FALSE(other->PutBackID("GC_DOC", a));   // not handed out by this object
    EXPECT_FALSE(owner->PutBackID("GC_LINE", a));  // handed out for another generator
    EXPECT_FALSE(owner->PutBackID("GC_DOC", b + 100));
    EXPECT_EQ(other->GetNextID("GC_DOC"), b + 1);  // the pool stayed empty
    other->Confirm();

    EXPECT_TRUE(owner->PutBackID("GC_DOC", a));
    EXPECT_FALSE(owner->PutBackID("GC_DOC", a));  // once only
    EXPECT_EQ(other->GetNextID("GC_DOC"), a);
    other->Confirm();
    owner->Confirm();
    owner = nullptr;  // b was confirmed: it does not come back
    EXPECT_EQ(other->GetNextID("GC_DOC"), b + 2);
    other->Confirm();
}

TEST_F(GenCacheTest, PoolsBelongToTheConnectionName)
{
    IPtr<IDataBase> left = Connect(QStringLiteral("GenLeft"));
    IPtr<IDataBase> right = Connect(QStringLiteral("GenRight"));
    qint64 returned = 0;
    {
        IPtr<IDBGenCache> cache = GetDBGenIntf(left.get());
        returned = cache->GetNextID("GC_DOC");
    }
    IPtr<IDBGenCache> onRight = GetDBGenIntf(right.get());
    EXPECT_NE(onRight->GetNextID("GC_DOC"), returned);
    onRight->Confirm();

    // A later connection of the same name (in other letters) shares the pool.
    left = nullptr;
    IPtr<IDataBase> again = Connect(QStringLiteral("GENLEFT"));
    IPtr<IDBGenCache> onAgain = GetDBGenIntf(again.get());
    EXPECT_EQ(onAgain->GetNextID("GC_DOC"), returned);
    onAgain->Confirm();
}

// Threads take values, give some back at once and release others with their cache objects, through one shared object
// and through objects of their own; no value may ever be held by two of them at the same time.
TEST_F(GenCacheTest, ThreadsNeverHoldOneValueTwice)
{
    IPtr<IDataBase> db = Connect(QStringLiteral("GenThreads"));
    const qint64 start = Current(db.get(), "GC_LINE");
    IPtr<IDBGenCache> shared = GetDBGenIntf(db.get());
    std::mutex heldLock;
    std::set<qint64> held;
    std::atomic<int> duplicates{0};
    std::atomic<int> failures{0};

    auto hold = [&](qint64 value) {
        std::lock_guard guard(heldLock);
        if (!held.insert(value).second)
            ++duplicates;
    };
    auto release = [&](qint64 value) {
        std::lock_guard guard(heldLock);
        held.erase(value);
    };

    auto worker = [&](int seed) {
        try {
            for (int round = 0; round < 40; ++round) {
                IPtr<IDBGenCache> own = GetDBGenIntf(db.get());
                IDBGenCache* cache = (round + seed) % 2 ? shared.get() : own.get();
                std::vector<qint64> mine;
                for (int i = 0; i < 5; ++i) {
                    mine.push_back(cache->GetNextID("GC_LINE"));
                    hold(mine.back());
                }
                // Give back every second value at once; the rest go back with the object (own) or are kept.
                for (size_t i = 0; i < mine.size(); i += 2) {
                    release(mine[i]);
                    if (!cache->PutBackID("GC_LINE", mine[i]))
                        ++failures;
                }
                if (cache == own.get()) {
                    for (size_t i = 1; i < mine.size(); i += 2)
                        release(mine[i]);
                    own = nullptr;
                }
            }
        } catch (...) {
            ++failures;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(duplicates.load(), 0);
    EXPECT_EQ(failures.load(), 0);

    // Nothing was confirmed: once the shared object gives back what the threads kept, the pool holds every value the
    // generator gave, each once.
    shared->PutBackAll();
    IPtr<IDBGenCache> check = GetDBGenIntf(db.get());
    std::set<qint64> seen;
    const qint64 top = Current(db.get(), "GC_LINE");
    for (;;) {
        const qint64 value = check->GetNextID("GC_LINE");
        if (value > top)
            break;
        EXPECT_TRUE(seen.insert(value).second) << value;
    }
    EXPECT_EQ(seen.size(), size_t(top - start));
    EXPECT_EQ(*seen.begin(), start + 1);
    check->Confirm();
}
