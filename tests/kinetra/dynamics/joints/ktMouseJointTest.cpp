/*
 * Tests a joint that pulls a grabbed point of a body towards a movable target with a damped spring
 * of limited force. Each test grabs a box in a world without gravity, moves the target and then
 * steps the world or reads the joint. The checks cover arrival at the target, the cap on the
 * force, waking, and which spring settings createJoint refuses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

// The target is at first the grabbed point itself, so the spring starts without stretch. Creating
// the joint fixes that point on the body; a later setTarget moves only the other end.
ktMouseJointDef grab(ktWorld& world, ktBody* body, ktVec2 point, float maxForce) {
    ktMouseJointDef def;
    def.type = mouseJoint;
    def.body1 = world.getGroundBody();
    def.body2 = body;
    def.target = point;
    def.maxForce = maxForce;
    def.frequencyHz = 5.0f;
    def.dampingRatio = 0.7f;
    return def;
}

TEST(ktMouseJoint, DragsTheBodyToItsTargetWithinItsForce) {
    auto world = test::makeWorld(ktVec2());
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.5f);
    // Scaled by the mass, the cap allows an acceleration of up to 100 whatever the box weighs.
    const float maxForce = 100.0f * box->getMass();
    auto* joint = static_cast<ktMouseJoint*>(world->createJoint(grab(*world, box, ktVec2(0.25f, 0.0f), maxForce)));
    EXPECT_EQ(joint->getWorldAnchor2(), ktVec2(0.25f, 0.0f));
    const ktVec2 target(5.0f, 2.0f);
    joint->setTarget(target);
    EXPECT_EQ(joint->getWorldAnchor1(), target);
    // The joint reports impulse times inverse step time, so the force can be compared with
    // maxForce directly; the factor 1.001 leaves room for rounding.
    test::stepChecking(
        *world, 120, [&](int) { EXPECT_LE(joint->getReactionForce(1.0f / test::stepDt).length(), maxForce * 1.001f); });
    EXPECT_LT(distance(joint->getWorldAnchor2(), target), 0.05f);
}

TEST(ktMouseJoint, WeakForceIsCappedAndLinearOnlyLeavesTheSpinToDamping) {
    auto world = test::makeWorld(ktVec2());
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.5f);
    // Grabbed away from its centre, the box would normally be turned by the pull. With linearOnly
    // set, the spin must lose just the 2 percent checked below, from 1 to 0.98.
    ktMouseJointDef def = grab(*world, box, ktVec2(0.5f, 0.5f), 1.0f);
    def.linearOnly = true;
    auto* joint = static_cast<ktMouseJoint*>(world->createJoint(def));
    joint->setTarget(ktVec2(50.0f, 0.5f));
    box->angularVelocity = 1.0f;
    world->step(test::stepDt, 10, 8);
    // The pull far exceeds the cap, so the impulse sits exactly at it.
    EXPECT_NEAR(joint->impulse.length(), test::stepDt * 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(box->angularVelocity, 0.98f);
    // The spring works on velocities alone, so the position pass has nothing to correct and
    // reports that it is done.
    EXPECT_TRUE(joint->solvePositions(0.2f));
}

TEST(ktMouseJoint, SetTargetWakesASleepingBody) {
    auto world = test::makeWorld(ktVec2());
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.5f);
    auto* joint = static_cast<ktMouseJoint*>(world->createJoint(grab(*world, box, ktVec2(), 10.0f)));
    box->putToSleep();
    // Moving the grabbed point leaves the body asleep; it is setTarget that wakes it.
    joint->setWorldAnchor(ktVec2(0.5f, 0.0f));
    EXPECT_TRUE(box->isSleeping());
    EXPECT_EQ(joint->getWorldAnchor2(), ktVec2(0.5f, 0.0f));
    joint->setTarget(ktVec2(1.0f, 1.0f));
    EXPECT_FALSE(box->isSleeping());
}

TEST(ktMouseJoint, SpringWithoutFrequencyOrDampingIsRefused) {
    struct Case {
        float frequency, damping;
        bool accepted;
    };
    const float nan = std::nanf("");
    // Zero damping is fine as long as there is a frequency, but damping without a frequency is
    // refused. NaN has its own rows because a plain test such as "less than zero" is false for it.
    const Case cases[] = {
        {5.0f, 0.0f, true}, {0.0f, 0.7f, false}, {-1.0f, 0.7f, false},
        {nan, 0.7f, false}, {5.0f, nan, false},  {5.0f, -0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, damping " << c.damping);
        auto world = test::makeWorld(ktVec2());
        ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.5f);
        ktMouseJointDef def = grab(*world, box, ktVec2(), 10.0f);
        def.frequencyHz = c.frequency;
        def.dampingRatio = c.damping;
        if (!c.accepted) {
            EXPECT_THROW(world->createJoint(def), zq::core::Exception);
            // A refused definition must leave no half-made joint behind in the world.
            EXPECT_EQ(world->getJointCount(), 0);
            continue;
        }
        auto* joint = static_cast<ktMouseJoint*>(world->createJoint(def));
        // The target lies to the right, so a spring that works must move the centre to a positive
        // x within ten steps.
        joint->setTarget(ktVec2(1.0f, 0.0f));
        test::run(*world, 10);
        EXPECT_TRUE(std::isfinite(box->getWorldCenter().x));
        EXPECT_GT(box->getWorldCenter().x, 0.0f);
    }
}

} // namespace
} // namespace kinetra
