/*
 * Tests a joint that lets a body slide along one axis and keeps it from turning. The axis is a
 * diagonal, so gravity has a part along it and a part across it. Boxes are stepped with the limit
 * or the motor on or off, and the checks read the translation, the speed, the distance from the
 * axis and the solver's stored impulses. A body with fixed rotation is the special case at the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"

namespace kinetra {
namespace {

using test::anchoredAt;

// Of unit length, which both the joint's translation and offAxis rely on to yield distances.
const ktVec2 diagonal(std::sqrt(0.5f), std::sqrt(0.5f));

// A box sliding on the ground along the diagonal through the origin; gravity
// pulls it down the slide.
ktPrismaticJointDef diagonalSlide(ktWorld& world, ktBody* box) {
    ktPrismaticJointDef def = anchoredAt<ktPrismaticJointDef>(prismaticJoint, world.getGroundBody(), box, ktVec2());
    def.localAxis1 = diagonal;
    def.referenceAngle = 0.0f;
    return def;
}

// Offset of the body's anchor from the axis line.
float offAxis(const ktPrismaticJoint& joint) {
    // For a unit axis the cross product is the signed distance from the line: an offset along the
    // diagonal gives 0, while (1, 0) gives about -0.71.
    const ktVec2 d = joint.getWorldAnchor2() - joint.getWorldAnchor1();
    return cross(diagonal, d);
}

TEST(ktPrismaticJoint, KeepsTheBodyOnItsAxisAndWithinItsLimit) {
    struct Case {
        bool limit;
        float lowest; // bound of the translation during the run
    };
    // The bound of -100 in the first case is out of reach. Gravity of 10 has a part of about 7.07
    // along the axis, which in 90 steps, or 1.5 seconds, moves a free box by about -8 to a speed
    // near -10.6.
    for (const Case& c : {Case{false, -100.0f}, Case{true, -1.0f}}) {
        SCOPED_TRACE(c.limit);
        auto world = test::makeWorld();
        ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
        ktPrismaticJointDef def = diagonalSlide(*world, box);
        def.enableLimit = c.limit;
        def.lowerTranslation = -1.0f;
        def.upperTranslation = 0.5f;
        auto* joint = static_cast<ktPrismaticJoint*>(world->createJoint(def));
        test::stepChecking(*world, 90, [&](int) {
            EXPECT_NEAR(offAxis(*joint), 0.0f, 0.01f);
            EXPECT_NEAR(box->getAngle(), 0.0f, 0.01f);
            EXPECT_GE(joint->getJointTranslation(), c.lowest - 2.0f * linearSlop);
        });
        if (c.limit) {
            EXPECT_NEAR(joint->getJointTranslation(), -1.0f, 2.0f * linearSlop);
            EXPECT_EQ(joint->getLimitState(), atLowerLimit);
        } else {
            EXPECT_LT(joint->getJointTranslation(), -3.0f) << "the box slides freely";
            EXPECT_LT(joint->getJointSpeed(), -3.0f);
        }
    }
}

TEST(ktPrismaticJoint, LowerLimitOnlyPushes) {
    auto world = test::makeWorld(ktVec2());
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
    ktPrismaticJointDef def = diagonalSlide(*world, box);
    def.enableLimit = true;
    // The box starts exactly at its lower limit, so the limit acts in the first step already.
    def.lowerTranslation = 0.0f;
    def.upperTranslation = 2.0f;
    auto* joint = static_cast<ktPrismaticJoint*>(world->createJoint(def));
    box->linearVelocity = -2.0f * diagonal; // into the limit
    world->step(test::stepDt, 10, 8);
    EXPECT_EQ(joint->getLimitState(), atLowerLimit);
    // The z part of the impulse belongs to the limit. Being positive, it pushes the box up the
    // axis, away from the lower limit.
    EXPECT_GT(joint->impulse.z, 0.0f);
    EXPECT_NEAR(joint->getJointSpeed(), 0.0f, 1e-4f);
    // Moving away, the warm-started push is taken back.
    box->linearVelocity = 2.0f * diagonal;
    world->step(test::stepDt, 10, 8);
    EXPECT_EQ(joint->getLimitState(), atLowerLimit);
    EXPECT_EQ(joint->impulse.z, 0.0f);
    // The whole speed of 2 must survive. If the impulse kept from the last step were not taken
    // back, it would add to the speed; if the limit could also pull, it would brake the box.
    EXPECT_NEAR(joint->getJointSpeed(), 2.0f, 1e-4f);
    EXPECT_NEAR(offAxis(*joint), 0.0f, 0.01f);
}

TEST(ktPrismaticJoint, EqualLimitsHoldTheTranslation) {
    auto world = test::makeWorld();
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
    ktPrismaticJointDef def = diagonalSlide(*world, box);
    def.enableLimit = true;
    def.lowerTranslation = 0.3f;
    // The gap of 0.005 is small enough to count as equal, so the box is held at the lower value of
    // 0.3 and not somewhere in between.
    def.upperTranslation = 0.305f;
    def.enableMotor = true; // skipped while the limits are equal
    def.motorSpeed = -10.0f;
    def.maxMotorForce = 1000.0f;
    auto* joint = static_cast<ktPrismaticJoint*>(world->createJoint(def));
    test::run(*world, 60);
    EXPECT_EQ(joint->getLimitState(), equalLimits);
    EXPECT_NEAR(joint->getJointTranslation(), 0.3f, 2.0f * linearSlop);
    EXPECT_EQ(joint->getMotorImpulse(), 0.0f);
}

TEST(ktPrismaticJoint, MotorDrivesWithinItsForce) {
    struct Case {
        float maxForce;
        float expectedSpeed;
    };
    // With a force of 0 the motor is on but powerless: the box stays at rest, and the bound on the
    // impulse below becomes exactly 0.
    for (const Case& c : {Case{1000.0f, 2.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.maxForce);
        auto world = test::makeWorld(ktVec2());
        ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
        ktPrismaticJointDef def = diagonalSlide(*world, box);
        def.enableMotor = true;
        def.motorSpeed = 2.0f;
        def.maxMotorForce = c.maxForce;
        auto* joint = static_cast<ktPrismaticJoint*>(world->createJoint(def));
        test::run(*world, 30);
        EXPECT_NEAR(joint->getJointSpeed(), c.expectedSpeed, 1e-3f);
        EXPECT_LE(std::abs(joint->getMotorImpulse()), test::stepDt * c.maxForce * 1.0001f);
        EXPECT_NEAR(offAxis(*joint), 0.0f, 0.01f);
    }
}

TEST(ktPrismaticJoint, BodyThatCannotTurnStaysFinite) {
    auto world = test::makeWorld();
    ktBodyDef fixed;
    // A body that cannot turn has no inverse inertia, and neither has the ground, so the joint's
    // equation for the angle has nothing to work on. Dividing by that zero would spread NaN into
    // the position.
    fixed.fixedRotation = true;
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f, 1.0f, 0.6f, 0.0f, fixed);
    auto* joint = static_cast<ktPrismaticJoint*>(world->createJoint(diagonalSlide(*world, box)));
    test::run(*world, 30);
    EXPECT_TRUE(std::isfinite(box->getWorldCenter().x));
    EXPECT_NEAR(offAxis(*joint), 0.0f, 0.01f);
    // Half a second of gravity along the axis gives a travel of about -0.88, so the box must still
    // slide although it cannot turn.
    EXPECT_LT(joint->getJointTranslation(), -0.5f);
}

} // namespace
} // namespace kinetra
