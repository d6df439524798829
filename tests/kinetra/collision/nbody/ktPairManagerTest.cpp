/*
 * Exercises the pair manager in two ways: addPair and removePair change the table at once, while
 * the buffered calls collect changes that commit settles and reports. The fixture's callback
 * records those reports as events and hands out a token for each added pair. The tests then
 * compare that log with find, pairCount and pairBufferCount, so both the table and what the client
 * hears are checked. The remaining tests look at bucket chains, record reuse and a full pool.
 */
#include "kinetra/collision/nbody/ktPairManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "zq/core/Exception.hpp"

using namespace kinetra;

namespace {

struct RecordingCallback : ktPairCallback {
    struct Event {
        bool added;
        void* userData1;
        void* userData2;
        void* pairUserData;
    };
    std::vector<Event> events;
    // Tokens are distinct non-null values that are never dereferenced, so a removal event can be
    // matched to the add that produced its token.
    intptr_t nextToken = 1000;

    void* pairAdded(void* a, void* b) override {
        void* token = reinterpret_cast<void*>(nextToken++);
        events.push_back({true, a, b, token});
        return token;
    }
    void pairRemoved(void* a, void* b, void* pairUserData) override { events.push_back({false, a, b, pairUserData}); }
};

struct PairManagerTest : ::testing::Test {
    // Declared before manager, so it is built first and destroyed last, and the pointer passed in
    // SetUp stays valid for the manager's whole life.
    RecordingCallback callback;
    ktPairManager manager;
    void SetUp() override { manager.initialize(nullptr, &callback); }
};

} // namespace

TEST(ktPairManagerHashTest, BucketsOfKnownPairsInEitherOrder) {
    struct Case {
        int32_t a, b;
        uint32_t bucket;
    };
    // The expected buckets are fixed numbers, so a changed hash fails here even if it still treats
    // (0, 1) and (1, 0) alike.
    for (const Case& c : {Case{0, 1, 1364}, Case{1, 0, 1364}, Case{1, 2, 5682}, Case{5, 1000, 2543}}) {
        EXPECT_EQ(ktPairManager::bucketOf(c.a, c.b), c.bucket) << c.a << "," << c.b;
    }
}

TEST_F(PairManagerTest, AddPairOrdersIdsAndIsIdempotent) {
    ktPair* p = manager.addPair(7, 3);
    EXPECT_EQ(manager.addPair(3, 7), p);
    EXPECT_EQ(p->proxyId1, 3);
    EXPECT_EQ(p->proxyId2, 7);
    EXPECT_EQ(manager.pairCount, 1);
    EXPECT_EQ(manager.find(7, 3), p);
    EXPECT_EQ(manager.find(3, 8), nullptr);
}

TEST_F(PairManagerTest, RemovingAMissingPairThrowsAndChangesNothing) {
    manager.addPair(1, 2);
    try {
        manager.removePair(1, 3);
        // FAIL returns from the test, so the count and lookup below are checked only after a
        // throw.
        FAIL() << "no exception";
    } catch (const zq::core::Exception& e) {
        EXPECT_STREQ(e.what(), "Attempted to remove a pair that does not exist");
    }
    EXPECT_EQ(manager.pairCount, 1);
    EXPECT_NE(manager.find(1, 2), nullptr);
}

TEST_F(PairManagerTest, CommitReportsInBufferOrderAndRemovalsCarryTheAddedUserData) {
    manager.addBufferedPair(5, 2);
    manager.addBufferedPair(1, 9);
    manager.commit();
    ASSERT_EQ(callback.events.size(), 2u);
    EXPECT_TRUE(callback.events[0].added);
    // Copied out because the events are cleared before the removal is checked against it.
    void* token52 = callback.events[0].pairUserData;
    EXPECT_EQ(manager.find(2, 5)->userData, token52);
    EXPECT_TRUE(manager.find(2, 5)->isFinal());

    callback.events.clear();
    manager.removeBufferedPair(2, 5);
    manager.addBufferedPair(3, 4);
    manager.commit();
    ASSERT_EQ(callback.events.size(), 2u);
    EXPECT_FALSE(callback.events[0].added);
    EXPECT_EQ(callback.events[0].pairUserData, token52);
    EXPECT_TRUE(callback.events[1].added);
    EXPECT_EQ(manager.find(2, 5), nullptr);
    // Two pairs from the first commit, less (2, 5), plus (3, 4).
    EXPECT_EQ(manager.pairCount, 2);
    EXPECT_EQ(manager.pairBufferCount, 0);
}

TEST_F(PairManagerTest, ChangesThatCancelBeforeACommitAreNeverReported) {
    // A new pair that ends before the commit is freed silently.
    manager.addBufferedPair(1, 2);
    manager.removeBufferedPair(2, 1);
    manager.commit();
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(manager.pairCount, 0);

    // A reported pair that ends and begins again stays, silently.
    manager.addBufferedPair(3, 4);
    manager.commit();
    // Drops the add reported by the commit above, so anything logged from here on comes from the
    // remove and re-add.
    callback.events.clear();
    manager.removeBufferedPair(3, 4);
    manager.addBufferedPair(3, 4);
    manager.commit();
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(manager.pairCount, 1);

    // Removing an unknown pair and committing nothing are no-ops.
    manager.removeBufferedPair(8, 9);
    manager.commit();
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(manager.pairCount, 1);
}

TEST_F(PairManagerTest, ChainsSurviveRemovalOfHeadMiddleAndTail) {
    // Collect four id pairs that share one bucket.
    std::map<uint32_t, std::vector<std::pair<int32_t, int32_t>>> byBucket;
    std::vector<std::pair<int32_t, int32_t>> chain;
    // The break below leaves only the inner loop; the chain.empty() test is what stops the outer
    // one.
    for (int32_t a = 0; a < 1024 && chain.empty(); ++a) {
        // Starting at a + 1 visits each unordered pair once, so the four entries collected are
        // different pairs.
        for (int32_t b = a + 1; b < 1024; ++b) {
            auto& list = byBucket[ktPairManager::bucketOf(a, b)];
            list.push_back({a, b});
            if (list.size() == 4) {
                chain = list;
                break;
            }
        }
    }
    ASSERT_EQ(chain.size(), 4u);

    for (int victim = 0; victim < 4; ++victim) {
        // A fresh manager for each victim rebuilds the same chain: victim 3 is the head, 0 the
        // tail, 1 and 2 lie between.
        ktPairManager m;
        for (auto [a, b] : chain) m.addPair(a, b);
        // Pairs are linked at the head, so the last added is the head.
        m.removePair(chain[victim].first, chain[victim].second);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.find(chain[i].first, chain[i].second) != nullptr, i != victim) << victim << " " << i;
        }
        EXPECT_EQ(m.pairCount, 3);
    }
}

TEST_F(PairManagerTest, FreedRecordsAreReusedLastFreedFirst) {
    ktPair* a = manager.addPair(1, 2);
    ktPair* b = manager.addPair(3, 4);
    manager.removePair(1, 2);
    manager.removePair(3, 4);
    // The same addresses come back, so a ktPair pointer kept after removePair may later name a
    // different pair.
    EXPECT_EQ(manager.addPair(5, 6), b);
    EXPECT_EQ(manager.addPair(7, 8), a);
}

TEST_F(PairManagerTest, AFullPairPoolThrowsNamingItAndKeepsTheTable) {
    // The offset makes every pair unique and keeps (1, 2) out of the table, so the adds below need
    // a new record and cannot return an existing one.
    for (int32_t i = 0; i < ktPairManager::maxPairs; ++i) manager.addPair(i, i + 100000);
    EXPECT_THAT([&] { manager.addPair(1, 2); },
                ::testing::ThrowsMessage<zq::core::Exception>(::testing::HasSubstr("8192 pairs")));
    EXPECT_THAT([&] { manager.addBufferedPair(1, 2); },
                ::testing::ThrowsMessage<zq::core::Exception>(::testing::HasSubstr("8192 pairs")));
    EXPECT_EQ(manager.pairCount, ktPairManager::maxPairs);
    EXPECT_EQ(manager.pairBufferCount, 0);
    // Existing pairs are still found and an existing pair can still be buffered.
    EXPECT_NE(manager.find(5, 100005), nullptr);
    manager.addBufferedPair(5, 100005);
    EXPECT_EQ(manager.pairBufferCount, 1);
}
