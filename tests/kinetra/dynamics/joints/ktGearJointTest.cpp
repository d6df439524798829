/*
 * Checks the gear joint, which ties the coordinates of two other joints together so that
 * coordinate1 + ratio * coordinate2 stays constant. Small builders create wheels pinned to the
 * ground and boxes sliding on it, and a gear is then laid over two of those joints. The tests
 * follow the constraint through full steps, through single solver passes and across a change of
 * step size. The last ones cover refused inputs and the loss of a coupled joint while the gear
 * still exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

using test::anchoredAt;

// A wheel pinned to the ground at its centre.
ktRevoluteJoint* wheelAt(ktWorld& world, ktVec2 centre) {
    ktBody* wheel = test::addCircle(world, centre, 0.5f);
    return static_cast<ktRevoluteJoint*>(
        world.createJoint(anchoredAt<ktRevoluteJointDef>(revoluteJoint, world.getGroundBody(), wheel, centre)));
}

// A box sliding on the ground along x.
ktPrismaticJoint* sliderAt(ktWorld& world, ktVec2 centre) {
    ktBody* box = test::addBox(world, centre, 0.5f, 0.25f);
    auto def = anchoredAt<ktPrismaticJointDef>(prismaticJoint, world.getGroundBody(), box, centre);
    def.localAxis1 = ktVec2(1.0f, 0.0f);
    def.referenceAngle = 0.0f;
    return static_cast<ktPrismaticJoint*>(world.createJoint(def));
}

// Gives the quantity the gear couples: an angle for a revolute joint, otherwise a translation. The
// second cast is unchecked, so callers may pass only these two kinds.
float coordinate(ktJoint* joint) {
    if (auto* r = dynamic_cast<ktRevoluteJoint*>(joint)) return r->getJointAngle();
    return static_cast<ktPrismaticJoint*>(joint)->getJointTranslation();
}

ktGearJoint* gear(ktWorld& world, ktJoint* joint1, ktJoint* joint2, float ratio) {
    // The type already defaults to gearJoint and the bodies stay null, since the gear takes them
    // from the two joints.
    ktGearJointDef def;
    def.joint1 = joint1;
    def.joint2 = joint2;
    def.ratio = ratio;
    return static_cast<ktGearJoint*>(world.createJoint(def));
}

TEST(ktGearJoint, DefaultDefinition) {
    ktGearJointDef def;
    EXPECT_EQ(def.type, gearJoint);
    EXPECT_EQ(def.ratio, 1.0f);
    EXPECT_EQ(def.joint1, nullptr);
    EXPECT_EQ(def.body1, nullptr);
}

TEST(ktGearJoint, KeepsTheWeightedSumOfTheCoordinates) {
    struct Case {
        bool prismatic2;
        float ratio;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{false, 2.0f}, Case{true, 0.5f}}) {
        SCOPED_TRACE(c.ratio);
        auto world = test::makeWorld(ktVec2());
        ktRevoluteJoint* driven = wheelAt(*world, ktVec2());
        // Casting the slider to the base class gives both arms of the conditional a common type;
        // the two derived pointer types have none.
        ktJoint* follower = c.prismatic2 ? static_cast<ktJoint*>(sliderAt(*world, ktVec2(3.0f, 0.0f)))
                                         : wheelAt(*world, ktVec2(3.0f, 0.0f));
        ktGearJoint* joint = gear(*world, driven, follower, c.ratio);
        ASSERT_NE(joint, nullptr);
        // The ground is the first body of each coupled joint, so the gear has to act on the second
        // bodies, the ones that move.
        EXPECT_EQ(joint->getBody1(), driven->getBody2());
        EXPECT_EQ(joint->getBody2(), follower->getBody2());
        // With ratio 2, a driven angle of 0.2 has to be balanced by a follower angle of -0.1,
        // because 0.2 + 2 * -0.1 = 0.
        const float constant = coordinate(driven) + c.ratio * coordinate(follower);
        driven->getBody2()->angularVelocity = 2.0f;
        test::stepChecking(*world, 60, [&](int) {
            EXPECT_NEAR(coordinate(driven) + c.ratio * coordinate(follower), constant, 0.01f);
        });
        // Without these two checks the test would also pass if nothing moved at all.
        EXPECT_GT(std::abs(coordinate(driven)), 0.05f) << "the driven side moved";
        EXPECT_GT(std::abs(coordinate(follower)), 0.05f) << "and took the other with it";
    }
}

TEST(ktGearJoint, PositionPassRemovesTheWholeErrorAtOnce) {
    auto world = test::makeWorld(ktVec2());
    ktRevoluteJoint* wheel1 = wheelAt(*world, ktVec2());
    ktRevoluteJoint* wheel2 = wheelAt(*world, ktVec2(3.0f, 0.0f));
    ktGearJoint* joint = gear(*world, wheel1, wheel2, 2.0f);
    wheel1->getBody2()->setAngle(0.7f); // far beyond any per-iteration bound
    ktTimeStep step;
    step.dt = test::stepDt;
    // Fills in J, whose entries are checked next: -1 for the first wheel and minus the ratio for
    // the second.
    joint->prepareVelocitySolve(step);
    EXPECT_EQ(joint->J.angular1, -1.0f);
    EXPECT_EQ(joint->J.angular2, -2.0f);
    EXPECT_TRUE(joint->solvePositions(0.2f));
    // The error starts at 0.7. For two equal wheels, a correction spread along J turns the first
    // by -0.14 and the second by -0.28, giving 0.56 + 2 * -0.28 = 0.
    EXPECT_NEAR(wheel1->getJointAngle() + 2.0f * wheel2->getJointAngle(), 0.0f, 1e-5f);
}

TEST(ktGearJoint, WarmStartReusesTheFullImpulseWhenTheStepChanges) {
    auto world = test::makeWorld(ktVec2());
    ktRevoluteJoint* wheel1 = wheelAt(*world, ktVec2());
    ktRevoluteJoint* wheel2 = wheelAt(*world, ktVec2(3.0f, 0.0f));
    ktGearJoint* joint = gear(*world, wheel1, wheel2, 1.0f);
    ktBody* body2 = wheel2->getBody2();
    wheel1->getBody2()->angularVelocity = 2.0f;
    world->step(test::stepDt, 10, 8);
    const float impulse = joint->impulse;
    ASSERT_NE(impulse, 0.0f);
    // Read after the world step, so the later difference contains only what prepareVelocitySolve
    // applies.
    const float before = body2->angularVelocity;
    ktTimeStep halfStep;
    halfStep.dt = 0.5f * test::stepDt;
    halfStep.dtRatio = 0.5f;
    halfStep.warmStarting = true;
    joint->prepareVelocitySolve(halfStep);
    // A dtRatio of 0.5 must not scale the stored impulse; scaling would halve both this value and
    // the velocity change checked below.
    EXPECT_EQ(joint->impulse, impulse);
    // With ratio 1 the second wheel's entry in J is -1, which gives the minus sign.
    EXPECT_FLOAT_EQ(body2->angularVelocity - before, -body2->getInverseInertia() * impulse);
}

TEST(ktGearJoint, RefusesJointsItCannotCouple) {
    auto world = test::makeWorld(ktVec2());
    ktRevoluteJoint* wheel = wheelAt(*world, ktVec2());
    ktDistanceJointDef distanceDef;
    distanceDef.type = distanceJoint;
    distanceDef.body1 = world->getGroundBody();
    distanceDef.body2 = wheel->getBody2();
    distanceDef.length = 1.0f;
    ktJoint* distance = world->createJoint(distanceDef);
    for (ktJoint* other : {static_cast<ktJoint*>(nullptr), distance}) {
        try {
            gear(*world, wheel, other, 1.0f);
            // Reached only if creation did not throw; it records a failure and lets the loop go on
            // to the next input.
            ADD_FAILURE() << "accepted";
        } catch (const zq::core::Exception& e) {
            EXPECT_STREQ(e.what(), "Gear joint needs a revolute or prismatic joint on each side.");
        }
    }
    // The wheel's pin and the distance joint remain, so neither refused gear was left in the
    // world.
    EXPECT_EQ(world->getJointCount(), 2);
}

TEST(ktGearJoint, OutlivingACoupledJointLeavesItInert) {
    auto world = test::makeWorld(ktVec2());
    ktRevoluteJoint* wheel1 = wheelAt(*world, ktVec2());
    ktRevoluteJoint* wheel2 = wheelAt(*world, ktVec2(3.0f, 0.0f));
    ktGearJoint* joint = gear(*world, wheel1, wheel2, 1.0f);
    ktBody* body2 = wheel2->getBody2();
    test::run(*world, 5);
    // The gear still refers to this joint, so destroying it has to uncouple the gear before the
    // next step could read it.
    world->destroyJoint(wheel1);
    EXPECT_FALSE(joint->isCoupled());
    body2->angularVelocity = 1.0f;
    test::run(*world, 10);
    // The second wheel keeps its own pin, which leaves rotation free, so an unchanged spin shows
    // that the gear applies no impulse.
    EXPECT_NEAR(body2->angularVelocity, 1.0f, 1e-5f) << "the gear no longer acts";
    world->destroyJoint(joint);
    // Only the second wheel's pin is left.
    EXPECT_EQ(world->getJointCount(), 1);
    test::run(*world, 2);
}

} // namespace
} // namespace kinetra
