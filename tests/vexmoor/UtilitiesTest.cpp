/*
 * Checks a random generator, a random walk and an interval comparison against values worked out by
 * hand. The walk draws from the generator that kiss() returns, and that generator is shared state:
 * each walk test seeds it first, so none depends on what ran before. A copied Kiss carries on with
 * the same sequence on its own, which lets a test predict the shared one.
 */
#include "vexmoor/utilities.hpp"

#include "vexmoor/Vexmoor.hpp"
#include "zq/core/Modules.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace vexmoor {
namespace {

TEST(KissTest, SeedUsesTheLowWordOfTheCounter) {
    struct Case {
        std::uint64_t counter;
        std::uint32_t x, y, z, w;
    };
    const Case cases[] = {
        {0, 1, 2, 4, 8},
        {0xFFFFFFFFull, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x1234567800000000ull, 1, 2, 4, 8},
        {0x10, 0x11, 0x12, 0x14, 0x18},
    };
    for (const Case& c : cases) {
        Kiss k;
        // Junk in all five fields, so a field that seed() left alone would show. Counter 0x10
        // gives 0x11, 0x12, 0x14 and 0x18: the low word with bit 0, 1, 2 or 3 set.
        k.x = k.y = k.z = k.w = k.c = 77;
        k.seed(c.counter);
        EXPECT_EQ(k.x, c.x);
        EXPECT_EQ(k.y, c.y);
        EXPECT_EQ(k.z, c.z);
        EXPECT_EQ(k.w, c.w);
        EXPECT_EQ(k.c, 0u);
    }
}

TEST(KissTest, FirstStepFromTheInitialState) {
    // x = 69069 + 1; y = xorshift(2); z, w, c from the lag step; r = x + y + w.
    Kiss k;
    // By hand: 2 becomes 16386, the right shift adds nothing, and the last step gives 540738. With
    // w = 20 the result is 69070 + 540738 + 20 = 609828.
    std::uint32_t y = 2;
    y ^= y << 13;
    y ^= y >> 17;
    y ^= y << 5;
    const std::uint32_t w = 2 * 8 + 4 + 0;
    EXPECT_EQ(k.next(), 69070u + y + w);
    EXPECT_EQ(k.x, 69070u);
    EXPECT_EQ(k.z, 8u);
    EXPECT_EQ(k.w, w);
    EXPECT_EQ(k.c, 0u);
}

TEST(KissTest, SameSeedSameSequence) {
    Kiss a, b;
    a.seed(123456789);
    b.seed(123456789);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next());
}

TEST(RandomWalkStepTest, StaysInsideTheInterval) {
    const std::uint64_t seeds[] = {0, 1, 0xDEADBEEF, 0xFFFFFFFF};
    const float speeds[] = {0.0f, 0.01f, 0.3f, 5.0f};
    for (std::uint64_t seed : seeds) {
        kiss().seed(seed);
        for (float speed : speeds) {
            float v = 0.0f;
            for (int i = 0; i < 500; ++i) {
                v = randomWalkStep(v, speed, -1.0f, 1.0f);
                ASSERT_GE(v, -1.0f);
                ASSERT_LE(v, 1.0f);
            }
        }
    }
}

TEST(RandomWalkStepTest, MovesByTheWalkSpeedOrIsClamped) {
    kiss().seed(42);
    float v = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const float next = randomWalkStep(v, 0.25f, -1.0f, 1.0f);
        const float step = std::fabs(next - v);
        // 0.25 is exact in binary, so the differences can be compared with ==. At a bound the
        // clamp may swallow the step.
        ASSERT_TRUE(step == 0.25f || next == -1.0f || next == 1.0f) << v << " -> " << next;
        v = next;
    }
}

TEST(RandomWalkStepTest, ZeroSpeedClampsTheValue) {
    kiss().seed(7);
    EXPECT_EQ(randomWalkStep(0.5f, 0.0f, -1.0f, 1.0f), 0.5f);
    EXPECT_EQ(randomWalkStep(3.0f, 0.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(randomWalkStep(-3.0f, 0.0f, -1.0f, 1.0f), -1.0f);
    // NaN must come through the clamp as NaN, not as a bound.
    EXPECT_TRUE(std::isnan(randomWalkStep(std::numeric_limits<float>::quiet_NaN(), 0.1f, -1.0f, 1.0f)));
}

TEST(RandomWalkStepTest, OddDrawsStepUpEvenDrawsStepDown) {
    kiss().seed(99);
    // Copied after seeding; it stays in step because randomWalkStep draws once per call.
    Kiss mirror = kiss();
    for (int i = 0; i < 50; ++i) {
        const bool odd = (mirror.next() & 1u) != 0;
        EXPECT_EQ(randomWalkStep(0.0f, 0.5f, -1.0f, 1.0f), odd ? 0.5f : -0.5f);
    }
}

TEST(CompareToIntervalTest, Cases) {
    struct Case {
        float x;
        int expected;
    };
    // The bounds themselves count as inside, and NaN, which is neither below nor above, gives 0.
    const Case cases[] = {
        {0.707f, 0},    {-0.707f, 0}, {0.0f, 0},   {0.7071f, 1},
        {-0.7071f, -1}, {5.0f, 1},    {-5.0f, -1}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(compareToInterval(c.x, -0.707f, 0.707f), c.expected) << c.x;
}

TEST(InitVexmoorTest, SeedsTheGeneratorOnce) {
    initVexmoor();
    EXPECT_TRUE(zq::core::isModuleInitialised("kinetra"));
    EXPECT_TRUE(zq::core::isModuleInitialised("vexmoor.utilities"));
    // A known state after the first initialisation: a second seeding would replace it.
    kiss().seed(0);
    initVexmoor();
    EXPECT_EQ(kiss().x, 1u);
    EXPECT_EQ(kiss().w, 8u);
}

} // namespace
} // namespace vexmoor
