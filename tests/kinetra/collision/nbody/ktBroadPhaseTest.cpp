/*
 * Tests the broad phase against a brute-force model: an independent quantiser turns boxes into
 * integer bounds, and the overlaps found by comparing them directly must equal the pairs reported
 * to a recording callback. Moves are buffered until commit(), while creating or destroying a proxy
 * commits at once, so expectations depend on where those calls stand. A structural check reads the
 * bound arrays themselves and can run between commits. Further tests cover the world's edges,
 * refused input, id reuse, queries and full pools.
 */
#include "kinetra/collision/nbody/ktBroadPhase.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "zq/core/Exception.hpp"

using namespace kinetra;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keeps the pairs the broad phase reported, by owner index (smaller first),
// and the order of the calls.
struct PairSet : ktPairCallback {
    struct Event {
        bool added;
        intptr_t a, b;
        bool operator==(const Event&) const = default;
    };
    std::set<std::pair<intptr_t, intptr_t>> pairs;
    std::vector<Event> events;
    // Starts at 1 so that no token is a null pointer, and each added pair gets a different one.
    intptr_t nextToken = 1;
    std::map<std::pair<intptr_t, intptr_t>, void*> tokens;

    static intptr_t owner(void* userData) { return reinterpret_cast<intptr_t>(userData); }

    // The key keeps the argument order, so a removal has to name the two owners in the same order
    // as the addition did, or it counts as unknown.
    void* pairAdded(void* u1, void* u2) override {
        auto key = std::make_pair(owner(u1), owner(u2));
        EXPECT_TRUE(pairs.insert(key).second) << "pair added twice";
        events.push_back({true, key.first, key.second});
        void* token = reinterpret_cast<void*>(nextToken++);
        tokens[key] = token;
        return token;
    }
    void pairRemoved(void* u1, void* u2, void* pairUserData) override {
        auto key = std::make_pair(owner(u1), owner(u2));
        EXPECT_EQ(pairs.erase(key), 1u) << "unknown pair removed";
        // The token returned when the pair was added must come back here. Old entries stay in the
        // map, and a pair that is added again overwrites its entry with a fresh token.
        EXPECT_EQ(tokens[key], pairUserData);
        events.push_back({false, key.first, key.second});
    }
};

// The index itself is the pointer value and is not dereferenced here. Index 0 normally becomes a
// null pointer, which in a query result looks the same as an unused slot.
void* ownerData(intptr_t i) { return reinterpret_cast<void*>(i); }

ktAABB box(float x0, float y0, float x1, float y1) { return ktAABB(ktVec2(x0, y0), ktVec2(x1, y1)); }

// Quantisation as the broad phase defines it, written out independently.
struct Quantizer {
    ktAABB world;
    // Maps the world's extent onto 2^31 steps. For the world from -100 to 100 the factor
    // 10737418.24 rounds to 10737418 as a float, so coordinate 0 becomes 100 * 10737418 =
    // 1073741800. The float factor and the double product both matter, since results are compared
    // for exact equality.
    int32_t q(float c, int axis) const {
        float lo = axis == 0 ? world.lowerBound.x : world.lowerBound.y;
        float hi = axis == 0 ? world.upperBound.x : world.upperBound.y;
        float factor = 2147483648.0f / (hi - lo);
        // The order of the comparison decides what NaN does: c < hi is false for it, so it lands
        // on the upper edge.
        float clamped = c < hi ? c : hi;
        clamped = lo > clamped ? lo : clamped;
        double v = (double(clamped) - double(lo)) * double(factor);
        // The product can reach exactly 2^31, which does not fit an int32_t, so it saturates to
        // the largest value.
        return v >= 2147483648.0 ? 0x7FFFFFFF : int32_t(v);
    }
    ktBoundValues values(const ktAABB& b) const {
        ktBoundValues v;
        // Lower values are made even and upper values odd, so a lower and an upper end are never
        // equal. At the same coordinate the lower end sorts first, which makes touching boxes
        // overlap.
        v.lowerValues = {q(b.lowerBound.x, 0) & 0x7FFFFFFE, q(b.lowerBound.y, 1) & 0x7FFFFFFE};
        v.upperValues = {q(b.upperBound.x, 0) | 1, q(b.upperBound.y, 1) | 1};
        return v;
    }
    bool overlap(const ktAABB& a, const ktAABB& b) const {
        ktBoundValues va = values(a), vb = values(b);
        for (int axis = 0; axis < 2; ++axis) {
            // A gap on one axis is enough to separate the boxes.
            if (va.lowerValues[axis] > vb.upperValues[axis] || va.upperValues[axis] < vb.lowerValues[axis]) {
                return false;
            }
        }
        return true;
    }
};

// Sorted bounds, stabbing counts that match the open intervals, and proxy
// bound indices that point back at their bounds.
void expectConsistent(const ktBroadPhase& bp) {
    for (int axis = 0; axis < 2; ++axis) {
        int32_t open = 0;
        for (int32_t i = 0; i < 2 * bp.proxyCount; ++i) {
            const ktBound& b = bp.bounds[axis][i];
            if (i > 0) {
                ASSERT_LE(bp.bounds[axis][i - 1].value, b.value) << "axis " << axis << " at " << i;
            }
            // The count includes the bound just passed. Two overlapping intervals, with ends in
            // the order lower, lower, upper, upper, give 1, 2, 1, 0.
            open += b.isLower() ? 1 : -1;
            ASSERT_EQ(b.stabbingCount, open) << "axis " << axis << " at " << i;
            const ktProxy* proxy = bp.getProxy(b.proxyId);
            ASSERT_NE(proxy, nullptr);
            // Catches a bound that was moved in the array without its proxy being told the new
            // index.
            ASSERT_EQ((b.isLower() ? proxy->lowerBounds : proxy->upperBounds)[axis], i);
        }
        ASSERT_EQ(open, 0);
    }
}

// The member order matters: bp is constructed from world and the address of callback, so both are
// declared before it. Each test gets a fresh fixture.
struct BroadPhaseTest : ::testing::Test {
    ktAABB world = box(-100, -100, 100, 100);
    PairSet callback;
    ktBroadPhase bp{world, &callback};
    Quantizer quantizer{world};
};

} // namespace

// Creates, moves and destroys boxes at random and checks after every commit
// that the reported pairs are exactly the overlapping quantised boxes. On the
// grid, coordinates repeat and boxes may have no extent, so many bound values
// are equal.
void runRandomScenario(ktBroadPhase& bp, PairSet& callback, const Quantizer& quantizer, unsigned seed, bool onGrid) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto grid = [&](float v) { return onGrid ? std::round(v) : v; };
    auto randomBox = [&] {
        // Off the grid a side is at least 0.5 long. On the grid the rounded length is lowered by
        // 1, so boxes without extent occur: 0.9 rounds to 1 and becomes 0.
        float w = grid(0.5f + 4.0f * unit(rng)) - (onGrid ? 1.0f : 0.0f);
        float h = grid(0.5f + 4.0f * unit(rng)) - (onGrid ? 1.0f : 0.0f);
        // Some boxes stick out of the world box; all stay in range.
        float x = grid(-103.0f + 204.0f * unit(rng)), y = grid(-103.0f + 204.0f * unit(rng));
        return box(x, y, x + w, y + h);
    };

    struct Live {
        int32_t proxyId;
        ktAABB aabb;
    };
    // The model: each owner's proxy id and the box last accepted for it. It must change together
    // with the broad phase, or the comparison below loses its meaning.
    std::map<intptr_t, Live> live;
    intptr_t nextOwner = 0;

    // Valid only when no moves are pending, as the expected pairs come from the latest boxes. The
    // quantised ends are compared first, so a rounding difference shows up as such and not as a
    // puzzling pair mismatch.
    auto check = [&] {
        std::set<std::pair<intptr_t, intptr_t>> expected;
        for (auto i = live.begin(); i != live.end(); ++i) {
            const ktProxy* p = bp.getProxy(i->second.proxyId);
            ASSERT_NE(p, nullptr);
            ktBoundValues v = quantizer.values(i->second.aabb);
            for (int axis = 0; axis < 2; ++axis) {
                ASSERT_EQ(bp.bounds[axis][p->lowerBounds[axis]].value, v.lowerValues[axis]);
                ASSERT_EQ(bp.bounds[axis][p->upperBounds[axis]].value, v.upperValues[axis]);
            }
            for (auto j = std::next(i); j != live.end(); ++j) {
                if (!quantizer.overlap(i->second.aabb, j->second.aabb)) continue;
                // The callback names the owner of the smaller proxy id first.
                bool inOrder = i->second.proxyId < j->second.proxyId;
                // The map runs by owner, but freed proxy ids are reused, so a later owner can have
                // the smaller id and the pair has to be turned round.
                expected.insert(inOrder ? std::make_pair(i->first, j->first) : std::make_pair(j->first, i->first));
            }
        }
        ASSERT_EQ(callback.pairs, expected);
        // The pool's own count must agree too, which reveals a pair that is still stored though
        // its removal was reported.
        ASSERT_EQ(bp.pairManager.pairCount, int32_t(expected.size()));
        expectConsistent(bp);
    };

    auto create = [&] {
        intptr_t owner = nextOwner++;
        ktAABB b = randomBox();
        live[owner] = {bp.createProxy(b, ownerData(owner)), b};
    };
    auto destroy = [&] {
        // Needs at least one live box, as the index range would otherwise be invalid.
        auto it = std::next(live.begin(), std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng));
        bp.destroyProxy(it->second.proxyId);
        live.erase(it);
    };

    for (int i = 0; i < 300; ++i) create();
    ASSERT_NO_FATAL_FAILURE(check());

    for (int round = 0; round < 40; ++round) {
        for (auto& [owner, entry] : live) {
            float r = unit(rng);
            // About 60% of the boxes stay put in a round, 35% make a small change and 5% jump to a
            // new random box.
            if (r < 0.6f) continue;
            ktAABB b = entry.aabb;
            if (r < 0.95f) {
                // A short hop, or a grow/shrink of one side.
                ktVec2 d(grid(6.0f * unit(rng) - 3.0f), grid(6.0f * unit(rng) - 3.0f));
                b = ktAABB(b.lowerBound + d, b.upperBound + d);
                // Shrinking may push the upper end past the lower one, and such a box would be
                // refused with an exception, so it stops at zero width.
                b.upperBound.x = ktMax(b.lowerBound.x, b.upperBound.x + grid(unit(rng) - 0.5f));
            } else {
                b = randomBox();
            }
            // A box that is out of range is dropped before either side sees it, so the model keeps
            // the old box, just as the broad phase does.
            if (!bp.inRange(b)) continue;
            bp.moveProxy(entry.proxyId, b);
            entry.aabb = b;
        }
        bp.commit();
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round;

        // Creation and destruction commit at once, pending moves included.
        if (round % 4 == 1) {
            // Happens in rounds 1, 5, 9 and so on. Replacing eight boxes keeps the total at 300
            // but puts freed ids back into use.
            for (int k = 0; k < 8; ++k) destroy();
            ASSERT_NO_FATAL_FAILURE(check());
            for (int k = 0; k < 8; ++k) create();
            ASSERT_NO_FATAL_FAILURE(check());
        }
    }

    while (!live.empty()) destroy();
    // With no boxes left the expected set is empty, so every pair must have been reported as
    // removed.
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(bp.proxyCount, 0);
}

TEST_F(BroadPhaseTest, RandomCreateMoveDestroyMatchesBruteForceAfterEveryCommit) {
    runRandomScenario(bp, callback, quantizer, 12345, false);
}

TEST_F(BroadPhaseTest, RandomBoxesOnAGridWithEqualEndsMatchBruteForce) {
    runRandomScenario(bp, callback, quantizer, 777, true);
}

TEST_F(BroadPhaseTest, CommitReportsInBufferOrderWithRemovalsInterleaved) {
    bp.createProxy(box(0, 0, 2, 1), ownerData(0));               // A
    int32_t b = bp.createProxy(box(1, 0, 3, 1), ownerData(1));   // B, overlaps A
    bp.createProxy(box(5, 0, 7, 1), ownerData(2));               // C
    int32_t d = bp.createProxy(box(10, 0, 11, 1), ownerData(3)); // D
    bp.createProxy(box(13, 0, 14, 1), ownerData(4));             // E
    EXPECT_EQ(callback.events, (std::vector<PairSet::Event>{{true, 0, 1}}));
    callback.events.clear();

    bp.moveProxy(d, box(12.5f, 0, 13.5f, 1)); // D begins to overlap E
    // B goes from 1..3 to 2.5..5.5, so on x it passes C's lower end at 5 and A's upper end at 2.
    bp.moveProxy(b, box(2.5f, 0, 5.5f, 1));   // B's upper end reaches C, then its lower end leaves A
    EXPECT_TRUE(callback.events.empty());
    bp.commit();
    // The pair of D and E comes first because D was moved first, although its ids are larger. The
    // removal stays in its place after B's addition.
    EXPECT_EQ(callback.events, (std::vector<PairSet::Event>{{true, 3, 4}, {true, 1, 2}, {false, 0, 1}}));
}

TEST_F(BroadPhaseTest, CreateAndDestroyReportAtOnceIncludingPendingMoves) {
    int32_t a = bp.createProxy(box(0, 0, 1, 1), ownerData(0));
    int32_t b = bp.createProxy(box(5, 5, 6, 6), ownerData(1));
    bp.moveProxy(b, box(0.5f, 0.5f, 1.5f, 1.5f));
    EXPECT_TRUE(callback.events.empty());

    // This box lies inside the first one and also meets the pending place of the second, so three
    // pairs are due at once.
    int32_t c = bp.createProxy(box(0.2f, 0.2f, 0.8f, 0.8f), ownerData(2));
    // The pending move first, then the new proxy's pairs in their order of discovery on y.
    EXPECT_EQ(callback.events, (std::vector<PairSet::Event>{{true, 0, 1}, {true, 1, 2}, {true, 0, 2}}));
    callback.events.clear();

    bp.destroyProxy(a);
    EXPECT_EQ(callback.events, (std::vector<PairSet::Event>{{false, 0, 2}, {false, 0, 1}}));
    EXPECT_EQ(bp.getProxy(a), nullptr);
    EXPECT_NE(bp.getProxy(c), nullptr);
    // The pair left over is that of the second and third box, which still share 0.5 to 0.8.
    EXPECT_EQ(bp.pairManager.pairCount, 1);
}

TEST_F(BroadPhaseTest, OverlapThatBeginsAndEndsBetweenCommitsIsNotReported) {
    bp.createProxy(box(0, 0, 1, 1), ownerData(0));
    int32_t b = bp.createProxy(box(5, 0, 6, 1), ownerData(1));
    bp.moveProxy(b, box(0.5f, 0, 1.5f, 1));
    // Back where it started, so the net change is nothing and the commit has neither an addition
    // nor a removal to report.
    bp.moveProxy(b, box(5, 0, 6, 1));
    bp.commit();
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(bp.pairManager.pairCount, 0);
}

TEST_F(BroadPhaseTest, TouchingBoxesOverlap) {
    int32_t a = bp.createProxy(box(0, 0, 1, 1), ownerData(0));
    // On x the first box ends at 1084479219 and this one starts at 1084479218, the same step with
    // the odd and even marks, so they overlap by the integer comparison.
    int32_t b = bp.createProxy(box(1, 0, 2, 1), ownerData(1));
    EXPECT_TRUE(bp.testOverlap(*bp.getProxy(a), *bp.getProxy(b)));
    EXPECT_EQ(callback.pairs.size(), 1u);
}

TEST(ktBroadPhaseEdgeTest, TheUpperWorldEdgeSaturatesAndOutsideEndsAreClamped) {
    // With a power-of-two extent the upper edge quantises to exactly 2^31.
    PairSet callback;
    // The extent of 256 gives a factor of exactly 2^23, so 256 * 2^23 is 2^31 without any
    // rounding.
    ktBroadPhase bp(box(-128, -128, 128, 128), &callback);
    int32_t edge = bp.createProxy(box(90, 90, 128, 128), ownerData(0));
    int32_t outside = bp.createProxy(box(-150, -150, 150, 150), ownerData(1));
    int32_t inside = bp.createProxy(box(0, 0, 1, 1), ownerData(2));
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(bp.bounds[axis][bp.getProxy(edge)->upperBounds[axis]].value, 0x7FFFFFFF);
        EXPECT_EQ(bp.bounds[axis][bp.getProxy(outside)->upperBounds[axis]].value, 0x7FFFFFFF);
        EXPECT_EQ(bp.bounds[axis][bp.getProxy(outside)->lowerBounds[axis]].value, 0);
        EXPECT_LT(bp.bounds[axis][bp.getProxy(inside)->upperBounds[axis]].value, 0x7FFFFFFF);
    }
    // The large box meets both others, while 90..128 and 0..1 stay apart.
    EXPECT_EQ(callback.pairs, (std::set<std::pair<intptr_t, intptr_t>>{{0, 1}, {1, 2}}));
    expectConsistent(bp);

    // A lower end on the upper edge keeps the largest even value instead of
    // wrapping to 0, so a box beyond the edge finds only what reaches it.
    ktBoundValues beyond = bp.computeBounds(box(130, 130, 140, 140));
    EXPECT_EQ(beyond.lowerValues, (std::array<int32_t, 2>{0x7FFFFFFE, 0x7FFFFFFE}));
    EXPECT_EQ(beyond.upperValues, (std::array<int32_t, 2>{0x7FFFFFFF, 0x7FFFFFFF}));
    // The two boxes whose upper ends saturated are the hits. Asking for three leaves one slot
    // over, which must be null.
    std::vector<void*> found = bp.query(box(130, 130, 140, 140), 3);
    ASSERT_EQ(found.size(), 3u);
    // The order of the hits is not part of the expectation, hence the set.
    EXPECT_EQ(std::set<void*>(found.begin(), found.begin() + 2), (std::set<void*>{ownerData(0), ownerData(1)}));
    EXPECT_EQ(found[2], nullptr);
}

TEST_F(BroadPhaseTest, ComputeBoundsQuantisesEveryEndAlike) {
    // Each coordinate in every one of the four ends, so that a mix-up of
    // lanes or axes shows: edges, beyond them, infinities, NaN, signed zero,
    // values next to the ones that round to a step.
    const float inf = std::numeric_limits<float>::infinity();
    const float coordinates[] = {-100.0f, 100.0f,  -150.0f,   150.0f,     -inf,   inf,   kNaN,   0.0f,      -0.0f,
                                 1e-30f,  -1e-30f, 99.99999f, -99.99999f, 37.25f, -3.5f, 0.004f, 12.345678f};
    // Four different values, so an end written to the wrong place gives a visibly wrong number.
    const ktAABB reference = box(-7.0f, 3.0f, 11.0f, 42.0f);
    for (float c : coordinates) {
        for (int end = 0; end < 4; ++end) {
            ktAABB b = reference;
            float* ends[] = {&b.lowerBound.x, &b.lowerBound.y, &b.upperBound.x, &b.upperBound.y};
            *ends[end] = c;
            // Many of these boxes are inverted or not finite, which createProxy would refuse;
            // computeBounds has to quantise them all the same. The 17 coordinates in 4 ends make
            // 68 boxes.
            const ktBoundValues got = bp.computeBounds(b), want = quantizer.values(b);
            EXPECT_EQ(got.lowerValues, want.lowerValues) << c << " at end " << end;
            EXPECT_EQ(got.upperValues, want.upperValues) << c << " at end " << end;
        }
    }
}

TEST_F(BroadPhaseTest, InRangeNeedsPositiveOverlapWithTheWorldBox) {
    struct Case {
        ktAABB aabb;
        bool inRange;
    };
    // Merely touching the world's edge is not enough here, unlike between two proxies: 100..110 on
    // x is out, 90..110 is in.
    for (const Case& c :
         {Case{box(-1, -1, 1, 1), true}, Case{box(90, 90, 110, 110), true}, Case{box(-200, -200, 200, 200), true},
          Case{box(100, 0, 110, 1), false}, Case{box(-110, 0, -100, 1), false}, Case{box(200, 200, 210, 210), false},
          Case{box(0, 100, 1, 120), false}}) {
        EXPECT_EQ(bp.inRange(c.aabb), c.inRange) << c.aabb.lowerBound.x << "," << c.aabb.lowerBound.y;
    }
}

TEST_F(BroadPhaseTest, InvalidBoxesAreRefusedAndChangeNothing) {
    int32_t a = bp.createProxy(box(0, 0, 1, 1), ownerData(0));
    // Inverted on each axis, then NaN and infinity in each of the four ends.
    for (const ktAABB& bad :
         {box(2, 0, 1, 1), box(0, 2, 1, 1), box(kNaN, 0, 1, 1), box(0, kNaN, 1, 1), box(0, 0, kNaN, 1),
          box(0, 0, 1, kNaN), box(-kInf, 0, 1, 1), box(0, -kInf, 1, 1), box(0, 0, kInf, 1), box(0, 0, 1, kInf)}) {
        EXPECT_THAT([&] { bp.moveProxy(a, bad); }, ThrowsMessage<zq::core::Exception>("Invalid AABB"));
        EXPECT_THAT([&] { bp.createProxy(bad, ownerData(1)); }, ThrowsMessage<zq::core::Exception>("Invalid AABB"));
    }
    EXPECT_EQ(bp.proxyCount, 1);
    // The proxy must still have its first bounds, so the check has to come before anything is
    // written.
    EXPECT_EQ(bp.bounds[0][bp.getProxy(a)->upperBounds[0]].value, quantizer.values(box(0, 0, 1, 1)).upperValues[0]);
    expectConsistent(bp);
    // Equal ends make a valid box of no size.
    EXPECT_NO_THROW(bp.moveProxy(a, box(0.5f, 0.5f, 0.5f, 0.5f)));
    expectConsistent(bp);
}

TEST_F(BroadPhaseTest, BadIdsAreIgnoredAndIdsAreReusedLastFreedFirst) {
    std::vector<int32_t> ids;
    // Boxes 1 wide and 3 apart, so no pairs get in the way.
    for (int i = 0; i < 8; ++i) ids.push_back(bp.createProxy(box(float(i) * 3, 0, float(i) * 3 + 1, 1), ownerData(i)));
    EXPECT_EQ(ids[5], 5);

    // Besides the null id and -1 this has 1024, the first index past the pool, and 100, which lies
    // within it but was not handed out.
    for (int32_t bad : {nullProxy, -1, 1024, 5000, 100}) {
        EXPECT_EQ(bp.getProxy(bad), nullptr);
        bp.moveProxy(bad, box(0, 0, 1, 1));
        bp.destroyProxy(bad);
    }
    bp.destroyProxy(5);
    // A second release must do nothing. Otherwise the count would drop below 7 and id 5 could be
    // handed out twice.
    bp.destroyProxy(5);
    bp.moveProxy(5, box(0, 0, 50, 50));
    EXPECT_EQ(bp.getProxy(5), nullptr);
    EXPECT_EQ(bp.proxyCount, 7);
    expectConsistent(bp);

    bp.destroyProxy(2);
    // 5 was freed before 2, so 2 comes back first and 5 next.
    EXPECT_EQ(bp.createProxy(box(0, 0, 1, 1), ownerData(20)), 2);
    EXPECT_EQ(bp.createProxy(box(0, 0, 1, 1), ownerData(21)), 5);
}

TEST_F(BroadPhaseTest, QueryFillsAtMostMaxCountEntries) {
    // Owners count from 10, so no hit can be mistaken for a null slot.
    for (int i = 0; i < 3; ++i) bp.createProxy(box(float(i), 0, float(i) + 0.5f, 1), ownerData(10 + i));
    bp.createProxy(box(50, 50, 51, 51), ownerData(99));

    // Without hits the result is empty, whereas with hits it has the requested length and is
    // filled up with nulls.
    EXPECT_TRUE(bp.query(box(-50, -50, -40, -40), 5).empty());

    // Three boxes match but only two fit. Which two is left open.
    std::vector<void*> two = bp.query(box(0, 0, 3, 1), 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], nullptr);
    EXPECT_NE(two[1], nullptr);

    std::vector<void*> five = bp.query(box(0, 0, 3, 1), 5);
    ASSERT_EQ(five.size(), 5u);
    std::set<void*> found(five.begin(), five.begin() + 3);
    EXPECT_EQ(found, (std::set<void*>{ownerData(10), ownerData(11), ownerData(12)}));
    EXPECT_EQ(five[3], nullptr);
    EXPECT_EQ(five[4], nullptr);
    // The internal hit count is back at zero, so the next query starts afresh.
    EXPECT_EQ(bp.queryResultCount, 0);
}

TEST_F(BroadPhaseTest, QueriesStayCorrectAcrossTheTimeStampWrap) {
    bp.createProxy(box(0, 0, 1, 1), ownerData(1));
    bp.createProxy(box(5, 5, 6, 6), ownerData(2));
    // Two steps below the largest int32_t. The loop makes twelve queries, so the wrap falls among
    // them.
    bp.timeStamp = 0x7FFFFFFF - 2;
    for (int i = 0; i < 6; ++i) {
        std::vector<void*> r = bp.query(box(0.5f, 0.5f, 5.5f, 5.5f), 4);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(std::set<void*>(r.begin(), r.begin() + 2), (std::set<void*>{ownerData(1), ownerData(2)}));
        EXPECT_EQ(r[2], nullptr);
        // The second box was a hit just before and must not be one now, so a mark left from the
        // earlier query would show.
        std::vector<void*> one = bp.query(box(0.2f, 0.2f, 0.4f, 0.4f), 4);
        ASSERT_EQ(one.size(), 4u);
        EXPECT_EQ(one[0], ownerData(1));
        EXPECT_EQ(one[1], nullptr);
    }
    EXPECT_LT(bp.timeStamp, 100);
}

TEST_F(BroadPhaseTest, AFullProxyPoolThrowsNamingIt) {
    // Boxes in a row that do not overlap, so only the proxy pool fills up.
    for (int i = 0; i < maxProxies; ++i) {
        // The last of the 1024 boxes starts at about 94.37, still inside the world, and the gaps
        // of 0.14 rule out pairs.
        float x = -100.0f + float(i) * 0.19f;
        bp.createProxy(box(x, 0, x + 0.05f, 1), ownerData(i));
    }
    EXPECT_THAT([&] { bp.createProxy(box(0, 50, 1, 51), ownerData(5000)); },
                ThrowsMessage<zq::core::Exception>(HasSubstr("1024 broad-phase proxies")));
    EXPECT_EQ(bp.proxyCount, maxProxies);
    expectConsistent(bp);

    bp.destroyProxy(17);
    // The creation that just failed succeeds once a slot is free, and takes the freed id.
    EXPECT_EQ(bp.createProxy(box(0, 50, 1, 51), ownerData(5000)), 17);
}

TEST_F(BroadPhaseTest, AFullPairPoolThrowsNamingItAndLeavesTheBroadPhaseUsable) {
    // 128 mutually overlapping boxes make 8128 pairs; a 129th would need 128 more.
    for (int i = 0; i < 128; ++i) bp.createProxy(box(0, 0, 1, 1), ownerData(i));
    EXPECT_EQ(bp.pairManager.pairCount, 8128);
    callback.events.clear();

    // 8192 - 8128 leaves room for 64 pairs, but this box needs 128. A failed creation is undone
    // completely: no proxy, no pairs and no events.
    EXPECT_THAT([&] { bp.createProxy(box(0.5f, 0.5f, 2, 2), ownerData(500)); },
                ThrowsMessage<zq::core::Exception>(HasSubstr("8192 pairs")));
    EXPECT_EQ(bp.proxyCount, 128);
    EXPECT_EQ(bp.pairManager.pairCount, 8128);
    EXPECT_TRUE(callback.events.empty());
    expectConsistent(bp);

    // Moving a far box into the cluster runs out of pairs too; the move
    // itself completes so the bound arrays stay sorted.
    int32_t far = bp.createProxy(box(50, 50, 51, 51), ownerData(600));
    EXPECT_THAT([&] { bp.moveProxy(far, box(0.5f, 0.5f, 2, 2)); },
                ThrowsMessage<zq::core::Exception>(HasSubstr("8192 pairs")));
    // Checked before the commit, because the bound arrays must already be in order while the pairs
    // are still pending.
    ASSERT_NO_FATAL_FAILURE(expectConsistent(bp));
    bp.commit();
    // The 64 pairs that fitted are kept, filling the pool.
    EXPECT_EQ(bp.pairManager.pairCount, 8192);

    // Leaving the cluster again frees every pair of the moved box.
    bp.moveProxy(far, box(50, 50, 51, 51));
    bp.commit();
    // All 64 are gone again, and the overlaps that had found no room cause no trouble on leaving.
    EXPECT_EQ(bp.pairManager.pairCount, 8128);
    // The cluster was created first, so it has ids 0 to 127. The far box stays alive and has no
    // pairs.
    for (int32_t id = 0; id < 128; ++id) bp.destroyProxy(id);
    EXPECT_EQ(bp.pairManager.pairCount, 0);
    EXPECT_TRUE(callback.pairs.empty());
    expectConsistent(bp);
}
