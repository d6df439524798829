/*
 * Tests the hinge, from a free pendulum to a chain of links falling onto a floor. The tests build
 * a definition pinned at the world origin, let the world create the joint, and then either step
 * the world or drive the solver by hand. When driven by hand, the joint must first run
 * prepareVelocitySolve and only then solvePositions. The checks watch the pivot, the angle, the
 * limit's state and the impulses that are carried from one step to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"

namespace kinetra {
namespace {

using test::anchoredAt;

// A hinge at the world origin between the ground and body.
ktRevoluteJointDef pinnedAtOrigin(ktWorld& world, ktBody* body) {
    return anchoredAt<ktRevoluteJointDef>(revoluteJoint, world.getGroundBody(), body, ktVec2());
}

TEST(ktRevoluteJoint, PendulumKeepsItsPivotAndSwingsThroughTheBottom) {
    auto world = test::makeWorld();
    // The bob starts level with the pivot and at rest, 2 to its right, so it can swing to nearly
    // -2 on the far side but not above y = 0.
    ktBody* bob = test::addCircle(*world, ktVec2(2.0f, 0.0f), 0.25f);
    auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(pinnedAtOrigin(*world, bob)));
    ASSERT_NE(joint, nullptr);
    // Both start from the bob's first position, so maxY cannot end below 0 and reveals only a gain
    // in height.
    float minX = 2.0f, maxY = 0.0f;
    test::stepChecking(*world, 150, [&](int) {
        EXPECT_LT(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 0.01f);
        EXPECT_NEAR(distance(bob->getWorldCenter(), ktVec2()), 2.0f, 0.02f);
        minX = std::min(minX, bob->getWorldCenter().x);
        maxY = std::max(maxY, bob->getWorldCenter().y);
    });
    EXPECT_LT(minX, -1.5f) << "the bob swings over to the other side";
    EXPECT_LT(maxY, 0.05f) << "the swing gains no height";
    // The ground does not turn, so the angle between the two bodies is the bob's own angle.
    EXPECT_NEAR(joint->getJointAngle(), bob->getAngle(), 1e-6f);
}

TEST(ktRevoluteJoint, LimitHoldsTheAngle) {
    struct Case {
        float lower, upper;
        ktLimitState reached;
    };
    const float quarter = 0.25f * ktPi;
    // From angle 0 the bob falls onto the lower limit at -45 degrees. In the second case the
    // limits are only 0.01 apart and count as equal; the bob then starts outside them and is
    // brought to -0.3.
    for (const Case& c : {Case{-quarter, quarter, atLowerLimit}, Case{-0.3f, -0.29f, equalLimits}}) {
        SCOPED_TRACE(c.lower);
        auto world = test::makeWorld();
        ktBody* bob = test::addCircle(*world, ktVec2(2.0f, 0.0f), 0.25f);
        ktRevoluteJointDef def = pinnedAtOrigin(*world, bob);
        def.enableLimit = true;
        def.lowerAngle = c.lower;
        def.upperAngle = c.upper;
        auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
        // The first 30 steps carry no check on the angle, because the bob needs them to fall or be
        // pulled to its limit. After that the bounds must hold in each step.
        test::stepChecking(*world, 30, [](int) {});
        test::stepChecking(*world, 150, [&](int) {
            EXPECT_GE(joint->getJointAngle(), c.lower - 3.0f * angularSlop);
            EXPECT_LE(joint->getJointAngle(), c.upper + 3.0f * angularSlop);
            EXPECT_LT(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 0.01f);
        });
        EXPECT_EQ(joint->getLimitState(), c.reached);
        // Both cases end at the lower value, since equal limits hold the angle there too.
        EXPECT_NEAR(joint->getJointAngle(), c.lower, 3.0f * angularSlop);
        // Gravity pulls the bob below the limit, so the limit pushes back.
        EXPECT_GT(joint->getReactionTorque(1.0f / test::stepDt), 0.0f);
    }
}

TEST(ktRevoluteJoint, MotorReachesItsSpeedWithinItsTorque) {
    struct Case {
        float maxTorque;
        bool reachesSpeed;
    };
    const float speed = 5.0f;
    // The first torque is ample for the speed of 5. The second is too weak to get there in 60
    // steps, so the wheel must still be gaining speed at a constant rate when the run ends.
    for (const Case& c : {Case{1000.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.maxTorque);
        auto world = test::makeWorld(ktVec2());
        ktBody* wheel = test::addCircle(*world, ktVec2(), 1.0f);
        ktRevoluteJointDef def = pinnedAtOrigin(*world, wheel);
        def.enableMotor = true;
        def.motorSpeed = speed;
        def.maxMotorTorque = c.maxTorque;
        auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
        float previous = 0.0f;
        test::stepChecking(*world, 60, [&](int) {
            EXPECT_LE(std::abs(joint->getMotorImpulse()), test::stepDt * c.maxTorque * 1.0001f);
            // Never faster than the torque allows in one step.
            const float gain = wheel->angularVelocity - previous;
            // Torque times step time times inverse inertia is the largest gain in one step. The
            // check holds in both cases, but the weak motor runs right at this bound.
            EXPECT_LE(gain, test::stepDt * c.maxTorque * wheel->getInverseInertia() * 1.001f);
            EXPECT_LE(wheel->angularVelocity, speed * 1.001f);
            previous = wheel->angularVelocity;
        });
        EXPECT_FLOAT_EQ(joint->getJointSpeed(), wheel->angularVelocity);
        if (c.reachesSpeed) {
            EXPECT_NEAR(wheel->angularVelocity, speed, 1e-3f);
        } else {
            // The factor 1.0f is the time in seconds: 60 steps at constant torque add up to torque
            // times inverse inertia.
            EXPECT_NEAR(wheel->angularVelocity, 1.0f * c.maxTorque * wheel->getInverseInertia(), 1e-3f);
        }
        EXPECT_EQ(joint->getReactionTorque(60.0f), 0.0f) << "the motor's torque is not reported";

        // Switching the motor off has to clear its impulse in the next step, or warm starting
        // would go on turning the wheel.
        joint->enableMotor(false);
        world->step(test::stepDt, 10, 8);
        EXPECT_EQ(joint->getMotorImpulse(), 0.0f);
    }
}

TEST(ktRevoluteJoint, SettersWakeBothBodies) {
    auto world = test::makeWorld(ktVec2());
    ktBody* wheel = test::addCircle(*world, ktVec2(), 1.0f);
    auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(pinnedAtOrigin(*world, wheel)));
    // Each lambda is one setter call. They run in this order on the same joint, so the getters
    // after the loop read what the calls have stored.
    for (const auto& set :
         std::vector<std::function<void()>>{[&] { joint->enableLimit(true); }, [&] { joint->setLimits(-1.0f, 1.0f); },
                                            [&] { joint->enableMotor(true); }, [&] { joint->setMotorSpeed(2.0f); },
                                            [&] { joint->setMaxMotorTorque(3.0f); }}) {
        // The setter before has woken the wheel, so it is put to sleep again each time. The ASSERT
        // makes sure that it really sleeps; otherwise the check after set would prove nothing.
        wheel->putToSleep();
        ASSERT_TRUE(wheel->isSleeping());
        set();
        EXPECT_FALSE(wheel->isSleeping());
    }
    EXPECT_TRUE(joint->isLimitEnabled());
    EXPECT_EQ(joint->getLowerLimit(), -1.0f);
    EXPECT_EQ(joint->getUpperLimit(), 1.0f);
    EXPECT_TRUE(joint->isMotorEnabled());
    EXPECT_EQ(joint->getMotorSpeed(), 2.0f);
}

TEST(ktRevoluteJoint, LimitOnABodyThatCannotTurnStaysFinite) {
    auto world = test::makeWorld();
    ktBodyDef fixed;
    // The limit and the motor both try to turn a body that has no inverse inertia. Their effective
    // mass cannot be found by dividing, so the results must at least stay finite.
    fixed.fixedRotation = true;
    ktBody* bob = test::addCircle(*world, ktVec2(2.0f, 0.0f), 0.25f, 1.0f, 0.6f, 0.0f, fixed);
    ktRevoluteJointDef def = pinnedAtOrigin(*world, bob);
    def.enableLimit = true;
    // The bob's angle of 0 lies outside the range from 0.5 to 1, so the limit is violated from the
    // first step and cannot be satisfied.
    def.lowerAngle = 0.5f;
    def.upperAngle = 1.0f;
    def.enableMotor = true;
    def.motorSpeed = 1.0f;
    def.maxMotorTorque = 10.0f;
    auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
    test::run(*world, 30);
    EXPECT_TRUE(std::isfinite(bob->getAngle()));
    EXPECT_TRUE(std::isfinite(bob->getWorldCenter().x));
    EXPECT_TRUE(std::isfinite(joint->getMotorImpulse()));
    // As the bob cannot turn, the pivot alone has to carry it, and it must still hold the anchors
    // together.
    EXPECT_LT(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 0.01f);
}

TEST(ktRevoluteJoint, LimitStateFollowsTheAngle) {
    // before is the state left by an earlier step, after the one that prepareVelocitySolve must
    // choose from the angle. A changed state drops the limit impulse, as a push from one limit
    // would be wrong at the other.
    struct Case {
        float angle, lower, upper;
        ktLimitState before, after;
        float limitImpulseAfter; // from a limit impulse of 1 before
    };
    // In the third row the angle 0.5 is at the upper limit while the old state is the lower one,
    // so the impulse goes to 0. In the last row the gap of 0.06 is about 3.4 degrees, so the
    // limits count as equal although 0.3 lies above both, and the impulse is kept.
    const Case cases[] = {
        {-0.5f, -0.5f, 0.5f, inactiveLimit, atLowerLimit, 0.0f}, // at the limit counts as at it
        {-0.7f, -0.5f, 0.5f, atLowerLimit, atLowerLimit, 1.0f},  // staying keeps the impulse
        {0.5f, -0.5f, 0.5f, atLowerLimit, atUpperLimit, 0.0f},   {0.0f, -0.5f, 0.5f, atUpperLimit, inactiveLimit, 0.0f},
        {0.3f, 0.1f, 0.16f, inactiveLimit, equalLimits, 1.0f}, // closer than 4 degrees
    };
    ktTimeStep step;
    step.dt = test::stepDt;
    // With warm starting on and a ratio of 1, an impulse that is kept is carried over unscaled, so
    // it can be compared with exactly 1.
    step.dtRatio = 1.0f;
    step.warmStarting = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto world = test::makeWorld(ktVec2());
        ktBody* bob = test::addCircle(*world, ktVec2(2.0f, 0.0f), 0.25f);
        ktRevoluteJointDef def = pinnedAtOrigin(*world, bob);
        def.enableLimit = true;
        def.lowerAngle = c.lower;
        def.upperAngle = c.upper;
        auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
        bob->setAngle(c.angle);
        // State and impulse are written straight into the joint to imitate an earlier step, so the
        // world need not be stepped to reach each starting point.
        joint->limitState = c.before;
        joint->impulse.z = 1.0f;
        joint->prepareVelocitySolve(step);
        EXPECT_EQ(joint->getLimitState(), c.after);
        EXPECT_EQ(joint->impulse.z, c.limitImpulseAfter);

        // A disabled limit keeps its state.
        joint->enableLimit(false);
        // Angle 0 lies inside the limits of -0.5 and 0.5, so an enabled limit would now become
        // inactive. The old state shows that it was not looked at again.
        bob->setAngle(0.0f);
        joint->prepareVelocitySolve(step);
        EXPECT_EQ(joint->getLimitState(), c.after);
    }
}

TEST(ktRevoluteJoint, LowerLimitReleasesWhenTheBodyTurnsAway) {
    auto world = test::makeWorld(ktVec2());
    ktBody* wheel = test::addCircle(*world, ktVec2(), 0.5f);
    ktRevoluteJointDef def = pinnedAtOrigin(*world, wheel);
    def.enableLimit = true;
    // The wheel starts exactly at its lower limit and spins about its centre, so nothing but the
    // limit changes its speed.
    def.lowerAngle = 0.0f;
    def.upperAngle = 1.0f;
    auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
    wheel->angularVelocity = -2.0f; // into the limit
    world->step(test::stepDt, 10, 8);
    EXPECT_EQ(joint->getLimitState(), atLowerLimit);
    EXPECT_GT(joint->impulse.z, 0.0f);
    EXPECT_NEAR(wheel->angularVelocity, 0.0f, 1e-4f);
    // Turning away, the warm-started push is taken back: the limit may only push.
    wheel->angularVelocity = 2.0f;
    world->step(test::stepDt, 10, 8);
    // The state is chosen from the angle at the start of the step, which is still at the limit,
    // although the wheel is already turning away.
    EXPECT_EQ(joint->getLimitState(), atLowerLimit);
    EXPECT_EQ(joint->impulse.z, 0.0f);
    // The full speed of 2 remains: the stored push neither speeds the wheel up nor is turned into
    // a pull that holds it.
    EXPECT_NEAR(wheel->angularVelocity, 2.0f, 1e-4f);
}

TEST(ktRevoluteJoint, DisablingEqualLimitsFreesTheMotor) {
    auto world = test::makeWorld(ktVec2());
    ktBody* wheel = test::addCircle(*world, ktVec2(), 0.5f);
    ktRevoluteJointDef def = pinnedAtOrigin(*world, wheel);
    def.enableLimit = true;
    def.lowerAngle = 0.0f;
    // Equal limits fix the angle at 0 while the motor asks for a speed of 3. The limit wins, and
    // the motor must not build up an impulse that would be let loose when the limit goes off.
    def.upperAngle = 0.0f;
    def.enableMotor = true;
    def.motorSpeed = 3.0f;
    def.maxMotorTorque = 100.0f;
    auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
    test::run(*world, 10);
    EXPECT_EQ(joint->getLimitState(), equalLimits);
    EXPECT_NEAR(joint->getJointAngle(), 0.0f, angularSlop);
    EXPECT_EQ(joint->getMotorImpulse(), 0.0f) << "the motor rests while the angle is held";
    joint->enableLimit(false);
    test::run(*world, 10);
    // Once the limit is off, the same motor settings take effect without being set again.
    EXPECT_NEAR(wheel->angularVelocity, 3.0f, 1e-3f);
}

TEST(ktRevoluteJoint, PositionPassReportsAndBoundsItsCorrection) {
    // done is the return value of solvePositions. It reports the error found on entry: with
    // anchors 0.006 apart it is false, even though the same pass brings them together.
    struct Case {
        const char* what;
        ktVec2 centre;
        float angle;
        bool limit;
        float lower, upper;
        bool done;
        float turn; // the wheel's expected change of angle
    };
    // Rows without a limit give NaN as its bounds. If the pass used them all the same, the angle
    // would turn to NaN and fail the comparison.
    const float nan = std::nanf("");
    const float slop = angularSlop;
    // Past a limit, only the part beyond the slop is corrected: 1.1 slops below gives a turn of
    // 0.1 slop. An error of 0.5 or more is cut to maxAngularCorrection. Equal limits aim at the
    // lower value exactly, so 0.01 turns back by the full 0.01 and still counts as done.
    const Case cases[] = {
        {"anchors within the slop", ktVec2(0.004f, 0.0f), 0.0f, false, nan, nan, true, 0.0f},
        {"anchors beyond the slop", ktVec2(0.006f, 0.0f), 0.0f, false, nan, nan, false, 0.0f},
        {"anchors far apart", ktVec2(1.0f, -0.5f), 0.0f, false, nan, nan, false, 0.0f},
        {"within the slop below the lower limit", ktVec2(), -0.5f - 0.9f * slop, true, -0.5f, 0.5f, true, 0.0f},
        {"beyond the slop below the lower limit", ktVec2(), -0.5f - 1.1f * slop, true, -0.5f, 0.5f, false, 0.1f * slop},
        {"far above the upper limit", ktVec2(), 1.0f, true, -0.5f, 0.5f, false, -maxAngularCorrection},
        {"equal limits far off", ktVec2(), 1.0f, true, 0.0f, 0.01f, false, -maxAngularCorrection},
        {"equal limits near", ktVec2(), 0.01f, true, 0.0f, 0.01f, true, -0.01f},
    };
    ktTimeStep step;
    step.dt = test::stepDt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = test::makeWorld(ktVec2());
        ktBody* wheel = test::addCircle(*world, ktVec2(), 0.5f);
        ktRevoluteJointDef def = pinnedAtOrigin(*world, wheel);
        def.enableLimit = c.limit;
        def.lowerAngle = c.lower;
        def.upperAngle = c.upper;
        auto* joint = static_cast<ktRevoluteJoint*>(world->createJoint(def));
        // Moved after the joint was created, the wheel takes its anchor along while the ground's
        // stays at the origin. A centre at (1, -0.5) thus pulls the anchors about 1.12 apart.
        ASSERT_TRUE(wheel->setTransform(c.centre, c.angle));
        // Has to follow the move, since the limit's state is chosen here from the current angle
        // and the position pass goes by that state.
        joint->prepareVelocitySolve(step);
        EXPECT_EQ(joint->solvePositions(0.2f), c.done);
        EXPECT_NEAR(wheel->getAngle() - c.angle, c.turn, 1e-5f);
        // The anchor sits at the wheel's centre, so one pass joins the anchors.
        EXPECT_LT(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 1e-5f);
    }
}

TEST(ktRevoluteJoint, ChainOfLinksHangsTogetherAndRestsOnAFloor) {
    auto world = test::makeWorld();
    // The floor's top is at -6 + 0.5 = -5.5. It reaches 10 to either side, as far as the stretched
    // chain could.
    test::addBox(*world, ktVec2(0.0f, -6.0f), 10.0f, 0.5f, 0.0f);
    std::vector<ktRevoluteJoint*> joints;
    // The first link hangs from the ground body, and each later one from the link before it.
    ktBody* previous = world->getGroundBody();
    for (int i = 0; i < 10; ++i) {
        // Link i spans from x = i to i + 1, so its left end meets the right end of its neighbour,
        // and the joint is placed at that shared point x = i.
        ktBody* link = test::addBox(*world, ktVec2(0.5f + i, 0.0f), 0.5f, 0.125f, 2.0f);
        joints.push_back(static_cast<ktRevoluteJoint*>(world->createJoint(
            anchoredAt<ktRevoluteJointDef>(revoluteJoint, previous, link, ktVec2(static_cast<float>(i), 0.0f)))));
        previous = link;
    }
    // Four seconds are enough for the chain to fall and come to rest. Its ten links would reach
    // down to about -10 if there were no floor.
    test::run(*world, 240);
    float lowest = 0.0f;
    for (ktRevoluteJoint* joint : joints) {
        EXPECT_LT(distance(joint->getWorldAnchor1(), joint->getWorldAnchor2()), 0.05f);
        // The link is the second body of its joint, so getBody2 visits each link once and leaves
        // out the ground.
        lowest = std::min(lowest, joint->getBody2()->getWorldCenter().y);
    }
    EXPECT_LT(lowest, -4.0f) << "the chain fell";
    // A link lying flat on the floor has its centre at -5.5 + 0.125 = -5.375. A centre at -5.6
    // would already be below the floor's top.
    EXPECT_GT(lowest, -5.6f) << "onto the floor, not through it";
}

} // namespace
} // namespace kinetra
