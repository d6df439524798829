/*
 * Checks a distance joint between the ground and a small circle in its rigid and its spring form.
 * The scenes share one builder for the definition, then either step the whole world and watch the
 * anchor distance, or call the joint's solver passes by hand to isolate one of them. The remaining
 * tests cover the degenerate direction of coinciding anchors and the spring settings that creation
 * refuses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

// Ties body to a ground point.
ktDistanceJointDef tether(ktWorld& world, ktBody* body, ktVec2 groundPoint, float length) {
    // Frequency and damping ratio stay NaN here, so a test that wants a spring has to set both
    // before creating the joint.
    ktDistanceJointDef def;
    def.type = distanceJoint;
    def.body1 = world.getGroundBody();
    def.body2 = body;
    def.localAnchor1 = world.getGroundBody()->getLocalPoint(groundPoint);
    // The zero anchor is the body's own origin, so the joint's length runs from the ground point
    // to that origin.
    def.localAnchor2 = ktVec2();
    def.length = length;
    return def;
}

TEST(ktDistanceJoint, StiffJointKeepsItsLength) {
    // Frequency left NaN, or 0: both are rigid.
    for (float frequency : {std::nanf(""), 0.0f}) {
        SCOPED_TRACE(frequency);
        auto world = test::makeWorld();
        ktBody* bob = test::addCircle(*world, ktVec2(3.0f, 0.0f), 0.25f);
        ktDistanceJointDef def = tether(*world, bob, ktVec2(), 3.0f);
        def.frequencyHz = frequency;
        auto* joint = static_cast<ktDistanceJoint*>(world->createJoint(def));
        float minX = 3.0f;
        test::stepChecking(*world, 120, [&](int) {
            EXPECT_NEAR(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 3.0f, 0.02f);
            minX = std::min(minX, bob->getWorldCenter().x);
        });
        // The bob starts at x = 3 with its anchor at the origin; a negative x shows that it passed
        // beneath the anchor, so the length was tested in motion and not only at rest.
        EXPECT_LT(minX, 0.0f) << "the bob swings";
        EXPECT_EQ(joint->gamma, 0.0f);
        EXPECT_EQ(joint->getReactionTorque(60.0f), 0.0f);
        // Tension: the reaction on the bob points back at the anchor.
        EXPECT_LT(dot(joint->getReactionForce(60.0f), bob->getWorldCenter()), 0.0f);
    }
}

TEST(ktDistanceJoint, SoftJointOscillatesAroundItsLength) {
    auto world = test::makeWorld(ktVec2());
    // The bob starts one unit beyond the rest length of 3 in a world without gravity, so the
    // spring alone drives the motion.
    ktBody* bob = test::addCircle(*world, ktVec2(4.0f, 0.0f), 0.25f);
    ktDistanceJointDef def = tether(*world, bob, ktVec2(), 3.0f);
    def.frequencyHz = 1.0f;
    def.dampingRatio = 0.1f;
    auto* joint = static_cast<ktDistanceJoint*>(world->createJoint(def));
    int crossings = 0;
    // Matches the initial length of 4, so the first crossing is counted when the length drops
    // below 3, not on the first step.
    bool above = true;
    float farthestAfterStart = 0.0f;
    test::stepChecking(*world, 180, [&](int i) {
        const float length = distance(joint->getWorldAnchor1(), joint->getWorldAnchor2());
        if ((length > 3.0f) != above) {
            ++crossings;
            above = !above;
        }
        // At 1 Hz and 60 steps per second a cycle takes about 60 steps. Skipping the first 45
        // leaves out the initial stretch, so the maximum comes from later outward swings. An ideal
        // oscillator with damping ratio 0.1 keeps about 53% of its amplitude per cycle and returns
        // to about 3.53, inside the bounds below.
        if (i > 45) farthestAfterStart = std::max(farthestAfterStart, length);
    });
    EXPECT_GE(crossings, 4) << "the length swings through its rest value both ways";
    EXPECT_GT(farthestAfterStart, 3.2f);
    EXPECT_LT(farthestAfterStart, 4.0f) << "the damping takes energy out";
    EXPECT_GT(joint->gamma, 0.0f);
}

TEST(ktDistanceJoint, PositionPassCorrectsABoundedStepAtATime) {
    struct Case {
        float frequency;
        bool moves;
    };
    ktTimeStep step;
    step.dt = test::stepDt;
    step.dtRatio = 1.0f;
    for (const Case& c : {Case{0.0f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.frequency);
        auto world = test::makeWorld(ktVec2());
        ktBody* bob = test::addCircle(*world, ktVec2(4.0f, 0.0f), 0.25f);
        ktDistanceJointDef def = tether(*world, bob, ktVec2(), 3.0f);
        def.frequencyHz = c.frequency;
        def.dampingRatio = 0.5f;
        auto* joint = static_cast<ktDistanceJoint*>(world->createJoint(def));
        // The joint is prepared by hand and the world is never stepped, so the bob's x changes in
        // the loop only through solvePositions.
        joint->prepareVelocitySolve(step);
        float length = 4.0f;
        bool done = false;
        for (int i = 0; i < 10 && !done; ++i) {
            done = joint->solvePositions(0.2f);
            const float now = bob->getWorldCenter().x;
            // The bob lies on the x axis and the anchor at the origin, so its x is the joint's
            // length. The extra 1e-5 allows for float rounding.
            EXPECT_LE(length - now, maxPositionCorrection + 1e-5f);
            if (c.moves) {
                // Here length still holds the value from before the call: the result reports the
                // error the pass found, not the one it left. Starting at 4, the first call sees an
                // error of 1.
                EXPECT_EQ(done, std::abs(length - 3.0f) < linearSlop);
            }
            length = now;
        }
        EXPECT_TRUE(done);
        // A spring reports done at once and leaves the bob at 4, as its stretch must not be
        // removed by the position pass.
        EXPECT_NEAR(bob->getWorldCenter().x, c.moves ? 3.0f : 4.0f, linearSlop);
    }
}

TEST(ktDistanceJoint, CoincidingAnchorsExertNothing) {
    auto world = test::makeWorld(ktVec2());
    // Both anchors sit at the origin while the wanted length is 1, so there is an error but no
    // direction in which to correct it. Normalising the zero separation would divide by zero,
    // hence the check that u is the zero vector.
    ktBody* bob = test::addCircle(*world, ktVec2(), 0.25f);
    ktDistanceJointDef def = tether(*world, bob, ktVec2(), 1.0f);
    auto* joint = static_cast<ktDistanceJoint*>(world->createJoint(def));
    bob->linearVelocity = ktVec2(0.0f, 0.001f);
    world->step(test::stepDt, 10, 0);
    EXPECT_EQ(joint->u, ktVec2());
    EXPECT_FLOAT_EQ(bob->linearVelocity.y, 0.001f);
}

TEST(ktDistanceJoint, SpringWithoutDampingRatioIsRefused) {
    struct Case {
        float frequency, damping;
        bool accepted;
    };
    const float nan = std::nanf("");
    for (const Case& c :
         {Case{2.0f, nan, false}, Case{2.0f, -1.0f, false}, Case{2.0f, 0.0f, true}, Case{0.0f, nan, true}}) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, damping " << c.damping);
        auto world = test::makeWorld();
        ktBody* bob = test::addCircle(*world, ktVec2(3.0f, 0.0f), 0.25f);
        ktDistanceJointDef def = tether(*world, bob, ktVec2(), 3.0f);
        def.frequencyHz = c.frequency;
        def.dampingRatio = c.damping;
        if (!c.accepted) {
            EXPECT_THROW(world->createJoint(def), zq::core::Exception);
            EXPECT_EQ(world->getJointCount(), 0);
            continue;
        }
        world->createJoint(def);
        test::run(*world, 10);
        // A NaN that reached the solver would spread into the position, which this check would
        // catch.
        EXPECT_TRUE(std::isfinite(bob->getWorldCenter().y));
    }
}

} // namespace
} // namespace kinetra
