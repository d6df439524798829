#include "kinetra/collision/pairwise/ktTimeOfImpact.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "kinetra/collision/pairwise/ktDistance.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

using namespace kinetra;

namespace {

std::unique_ptr<ktPolygon> makeBox(float hx, float hy) {
    ktPolyDef def(1.0f, {});
    def.makeBox(hx, hy);
    auto box = std::make_unique<ktPolygon>(def);
    box->computeSweepRadius(ktVec2());
    return box;
}

std::unique_ptr<ktCircle> makeCircle(float radius) {
    auto circle = std::make_unique<ktCircle>(ktCircleDef(1.0f, radius));
    circle->computeSweepRadius(ktVec2());
    return circle;
}

ktSweep moving(ktVec2 from, ktVec2 to, float a0 = 0.0f, float a = 0.0f) {
    ktSweep s;
    s.c0 = from;
    s.c = to;
    s.a0 = a0;
    s.a = a;
    return s;
}

ktSweep resting(ktVec2 at) { return moving(at, at); }

float distanceAt(const ktShape* s1, const ktSweep& w1, const ktShape* s2, const ktSweep& w2, float t) {
    ktTransform T1, T2;
    w1.getTransform(t, T1);
    w2.getTransform(t, T2);
    ktVec2 x1, x2;
    return distance(x1, x2, s1, T1, s2, T2);
}

} // namespace

TEST(ktTimeOfImpactTest, AFastSmallBoxStopsShortOfAThinWall) {
    auto bullet = makeBox(0.1f, 0.1f);
    auto wall = makeBox(0.05f, 5.0f);
    ktSweep fast = moving({-10, 0.3f}, {10, 0.3f});
    ktSweep still = resting({0, 0});

    float alpha = timeOfImpact(bullet.get(), fast, wall.get(), still);
    ASSERT_GT(alpha, 0.0f);
    ASSERT_LT(alpha, 1.0f);
    // At the impact time the cores are at the target distance: the surfaces
    // overlap by the margin's half at most, far from passing through.
    float d = distanceAt(bullet.get(), fast, wall.get(), still, alpha);
    EXPECT_GT(d, 0.06f - 1e-3f);
    EXPECT_LT(d, 0.06f + 0.002f);
    ktTransform T;
    fast.getTransform(alpha, T);
    float front = T.position.x + 0.1f;
    EXPECT_LT(front, -0.05f + 0.021f);
    EXPECT_GT(front, -0.05f);
}

TEST(ktTimeOfImpactTest, AFastCircleStopsShortOfABox) {
    auto ball = makeCircle(0.5f);
    auto box = makeBox(1.0f, 1.0f);
    ktSweep fast = moving({-30, 0}, {30, 0});
    ktSweep still = resting({0, 0});

    float alpha = timeOfImpact(ball.get(), fast, box.get(), still);
    ASSERT_GT(alpha, 0.0f);
    ASSERT_LT(alpha, 1.0f);
    ktTransform T;
    fast.getTransform(alpha, T);
    // The ball's surface is at the box's, entering it by a few hundredths at
    // most (far distances are estimated within 1%, which costs some overshoot).
    float front = T.position.x + 0.5f;
    EXPECT_LT(front, -1.0f + 0.06f);
    EXPECT_GT(front, -1.05f);

    // The box moving into a resting ball, shapes in the other order.
    float beta = timeOfImpact(box.get(), moving({30, 0}, {-30, 0}), ball.get(), resting({0, 0}));
    EXPECT_GT(beta, 0.0f);
    EXPECT_LT(beta, 1.0f);
}

TEST(ktTimeOfImpactTest, NoImpactWhenStillOrMovingApart) {
    auto a = makeBox(1, 1), b = makeBox(1, 1);
    EXPECT_EQ(timeOfImpact(a.get(), resting({0, 0}), b.get(), resting({5, 0})), 1.0f);
    EXPECT_EQ(timeOfImpact(a.get(), moving({0, 0}, {-5, 0}), b.get(), moving({5, 0}, {10, 0})), 1.0f);
    // Passing well beside each other.
    EXPECT_EQ(timeOfImpact(a.get(), moving({-10, 0}, {10, 0}), b.get(), resting({0, 10})), 1.0f);
}

TEST(ktTimeOfImpactTest, TargetDependsOnTheStartingDistance) {
    auto a = makeBox(1, 1), b = makeBox(1, 1);
    struct Case {
        float gap; // between the cores at the start
        float target;
    };
    for (const Case& c : {Case{0.003f, 0.002f}, Case{0.015f, 0.002f}, Case{0.05f, 0.03f}, Case{0.5f, 0.06f}}) {
        ktSweep mover = moving({0, 0}, {2, 0});
        ktSweep still = resting({1.92f + c.gap, 0});
        float alpha = timeOfImpact(a.get(), mover, b.get(), still);
        if (c.gap < 0.004f) {
            EXPECT_EQ(alpha, 0.0f) << c.gap;
            continue;
        }
        EXPECT_GT(alpha, 0.0f) << c.gap;
        float d = distanceAt(a.get(), mover, b.get(), still, alpha);
        EXPECT_NEAR(d, c.target, 0.002f) << c.gap;
    }
}

TEST(ktTimeOfImpactTest, OverlappingAndParticlePairsGiveZero) {
    auto a = makeBox(1, 1), b = makeBox(1, 1);
    EXPECT_EQ(timeOfImpact(a.get(), moving({0, 0}, {5, 0}), b.get(), resting({0.5f, 0})), 0.0f);

    ktFluidParticle particle(ktVec2(50, 50), 1.0f, 0.1f);
    EXPECT_EQ(timeOfImpact(a.get(), moving({0, 0}, {5, 0}), &particle, resting({50, 50})), 0.0f);
}

TEST(ktTimeOfImpactTest, ARotatingBarIsCaughtBeforeItSweepsThroughABox) {
    // A long bar turning a quarter turn about its centre would pass through
    // a box that sits beside its tip.
    auto bar = makeBox(3.0f, 0.1f);
    auto box = makeBox(0.2f, 0.2f);
    ktSweep turning = moving({0, 0}, {0, 0}, 0.0f, ktPi / 2);
    ktSweep still = resting({1.5f, 1.5f});
    float alpha = timeOfImpact(bar.get(), turning, box.get(), still);
    ASSERT_GT(alpha, 0.0f);
    ASSERT_LT(alpha, 1.0f);
    EXPECT_GT(distanceAt(bar.get(), turning, box.get(), still, alpha), 0.0f);
}

TEST(ktTimeOfImpactTest, AFarPairIsAdvancedOnlyWhenItsFirstAdvanceStaysInsideTheStep) {
    // Two balls head on, their cores 1 apart: the first advance covers
    // (1 - 0.06) / speed of the step, so the pair meets inside the step
    // exactly when that ratio is below 1.
    auto a = makeCircle(0.5f), b = makeCircle(0.5f);
    for (float ratio : {0.5f, 0.98f, 0.999f, 1.001f, 1.005f, 1.02f, 3.0f, 100.0f}) {
        const float speed = 0.94f / ratio;
        const float alpha = timeOfImpact(a.get(), moving({0, 0}, {speed, 0}), b.get(), resting({1.92f, 0}));
        if (ratio < 1.0f) {
            EXPECT_GT(alpha, 0.0f) << ratio;
            EXPECT_LT(alpha, 1.0f) << ratio;
        } else {
            EXPECT_EQ(alpha, 1.0f) << ratio;
        }
    }
    // A spinning box reaches out by its corner: the turn counts with the box's
    // sweep radius, the corner touching within the step.
    auto box = makeBox(1.0f, 0.1f);
    const float alpha = timeOfImpact(box.get(), moving({0, 0}, {0, 0}, 0.0f, 1.5f), b.get(), resting({0, 1.3f}));
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
}

TEST(ktTimeOfImpactTest, ShapesWithoutACoreDistanceGiveZeroWhereverTheyAre) {
    // Pairs that distance() does not measure stay at 0, even far apart and still.
    auto box = makeBox(1, 1);
    ktFluidParticle particle(ktVec2(50, 50), 1.0f, 0.1f);
    EXPECT_EQ(timeOfImpact(box.get(), resting({0, 0}), &particle, resting({50, 50})), 0.0f);
    EXPECT_EQ(timeOfImpact(&particle, resting({50, 50}), box.get(), resting({0, 0})), 0.0f);
}

TEST(ktTimeOfImpactTest, ABoxRestingOnABallMeetsItOnlyWhenItCanCloseTheGapWithinTheStep) {
    // A box sunk 0.005 into a big ball: their cores are 0.075 apart, and the
    // first advance must cover 0.02 of that at the approach bound (the sink,
    // plus the turn times the box's sweep radius of about 0.368).
    auto ball = makeCircle(7.0f);
    auto box = makeBox(0.3f, 0.3f);
    struct Case {
        float sink, turn;
        bool meets;
    };
    for (const Case& c : {Case{0.01f, 0.0f, false}, Case{0.019f, 0.0f, false}, Case{0.03f, 0.0f, true},
                          Case{0.0f, 0.05f, false}, Case{0.0f, 0.2f, true}}) {
        const ktVec2 start(0.0f, 7.295f);
        const ktSweep boxSweep = moving(start, start - ktVec2(0.0f, c.sink), 0.0f, c.turn);
        for (bool boxFirst : {true, false}) {
            const float alpha = boxFirst ? timeOfImpact(box.get(), boxSweep, ball.get(), resting({0, 0}))
                                         : timeOfImpact(ball.get(), resting({0, 0}), box.get(), boxSweep);
            if (c.meets) {
                EXPECT_GT(alpha, 0.0f) << c.sink << " " << c.turn;
                EXPECT_LT(alpha, 1.0f) << c.sink << " " << c.turn;
            } else {
                EXPECT_EQ(alpha, 1.0f) << c.sink << " " << c.turn;
            }
        }
    }
}

TEST(ktTimeOfImpactTest, AThinBoxWhoseCoreStandsOutOfItStillMeetsABall) {
    // A box thinner than twice the margin: its core outline, moved in by the
    // margin from each side, crosses over and stands 0.02 out of the box above
    // and below. A ball 0.01 above that core, closing 0.01 in the step, meets
    // it inside the step.
    auto slab = makeBox(1.0f, 0.01f);
    auto ball = makeCircle(1.0f);
    const float coreTop = 0.03f, ballCore = 0.96f;
    const ktSweep falling = moving({0, coreTop + ballCore + 0.01f}, {0, coreTop + ballCore});
    for (bool slabFirst : {true, false}) {
        const float alpha = slabFirst ? timeOfImpact(slab.get(), resting({0, 0}), ball.get(), falling)
                                      : timeOfImpact(ball.get(), falling, slab.get(), resting({0, 0}));
        EXPECT_GT(alpha, 0.0f) << slabFirst;
        EXPECT_LT(alpha, 1.0f) << slabFirst;
    }
}
