/*
 * Tests two bodies that hang from fixed points on one rope, where the second side counts with a
 * ratio. The scene struct builds the bodies and a definition; a test may change the definition and
 * then calls create, which reads it as it stands. After stepping, the tests compare side lengths,
 * impulses and velocities with those of a taut, slack or fully drawn-in rope. Others check only
 * what creation accepts and works out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

// Two bodies hanging 5 below two fixed points 4 apart.
struct PulleyScene {
    // Must stay the first member that owns anything, since the bodies are created in it and live
    // only as long as it does.
    std::unique_ptr<ktWorld> world = test::makeWorld();
    ktBody* left;
    ktBody* right;
    ktPulleyJointDef def;

    PulleyScene(float leftDensity, float rightDensity) {
        left = test::addCircle(*world, ktVec2(-2.0f, 5.0f), 0.5f, leftDensity);
        right = test::addCircle(*world, ktVec2(2.0f, 5.0f), 0.5f, rightDensity);
        def.type = pulleyJoint;
        def.body1 = left;
        def.body2 = right;
        def.groundAnchor1 = ktVec2(-2.0f, 10.0f);
        def.groundAnchor2 = ktVec2(2.0f, 10.0f);
        def.length1 = 5.0f;
        def.length2 = 5.0f;
        // The rope's constant is length1 + ratio * length2, here 5 + 2 * 5 = 15. When the left
        // side grows by 1, the right one shrinks by 0.5.
        def.ratio = 2.0f;
    }
    ktPulleyJoint* create() { return static_cast<ktPulleyJoint*>(world->createJoint(def)); }
};

TEST(ktPulleyJoint, TautRopeKeepsItsWeightedLength) {
    PulleyScene scene(3.0f, 1.0f); // the left side outweighs twice the right
    ktPulleyJoint* joint = scene.create();
    EXPECT_EQ(joint->getFixedAnchor1(), ktVec2(-2.0f, 10.0f));
    EXPECT_EQ(joint->getFixedAnchor2(), ktVec2(2.0f, 10.0f));
    // The left side is longest when the right one is drawn in to its minimum length, which counts
    // twice because of the ratio.
    EXPECT_FLOAT_EQ(joint->maxLength1, 15.0f - 2.0f * minPulleyLength);
    test::stepChecking(*scene.world, 180, [&](int) {
        // The side limit engages at the start of a step, so one step's travel may pass it.
        EXPECT_LE(joint->getLength1(), joint->maxLength1 + 0.2f);
        EXPECT_GE(joint->impulse, 0.0f) << "the rope only pulls";
        EXPECT_GE(joint->limitImpulse1, 0.0f);
        // Until the heavy side reaches its maximum the light one follows on a taut rope.
        if (joint->getLength1() < joint->maxLength1 - 0.1f) {
            EXPECT_NEAR(joint->getLength1() + joint->getRatio() * joint->getLength2(), 15.0f, 0.02f);
        }
    });
    // The left body starts at y = 5, so to get below 0 its side must grow from 5 to more than 10.
    EXPECT_LT(scene.left->getWorldCenter().y, 0.0f) << "the heavy side went down";
    EXPECT_NEAR(joint->getLength1(), joint->maxLength1, 0.02f) << "and stopped at its maximum";
    EXPECT_EQ(joint->getReactionTorque(60.0f), 0.0f);
    // Reported along side 2 of the rope.
    const ktVec2 force = joint->getReactionForce(60.0f);
    EXPECT_GT(force.length(), 0.0f);
    // The right body hangs straight below its fixed point, so the force along that side has almost
    // no x part.
    EXPECT_NEAR(force.x, 0.0f, 1e-3f * force.length());
}

TEST(ktPulleyJoint, SlackRopeLetsBothFall) {
    PulleyScene scene(1.0f, 1.0f);
    // The constant becomes 6 + 2 * 5 = 16 while the bodies hang at 15. One step of falling does
    // not use up the slack of 1, so both sides must gain the plain speed of gravity.
    scene.def.length1 = 6.0f; // the rope is longer than the bodies hang
    ktPulleyJoint* joint = scene.create();
    scene.world->step(test::stepDt, 10, 8);
    EXPECT_EQ(joint->state, inactiveLimit);
    EXPECT_EQ(joint->impulse, 0.0f);
    EXPECT_NEAR(scene.left->linearVelocity.y, -10.0f * test::stepDt, 1e-5f);
    EXPECT_NEAR(scene.right->linearVelocity.y, -10.0f * test::stepDt, 1e-5f);
}

TEST(ktPulleyJoint, RopeEndAtItsFixedPointPullsNothingOnThatSide) {
    PulleyScene scene(1.0f, 1.0f);
    // With the body on its fixed point, that side has no length and so no direction. u1 must
    // become zero, as dividing by the length would give NaN.
    ASSERT_TRUE(scene.left->setTransform(scene.def.groundAnchor1, 0.0f));
    scene.def.length1 = 0.0f; // the rope is taut: 0 + 2 * 5 reaches the constant
    ktPulleyJoint* joint = scene.create();
    scene.world->step(test::stepDt, 10, 8);
    EXPECT_EQ(joint->state, atUpperLimit);
    EXPECT_EQ(joint->u1, ktVec2());
    EXPECT_GT(joint->impulse, 0.0f) << "the other side hangs on the rope";
    EXPECT_FLOAT_EQ(scene.left->linearVelocity.y, -10.0f * test::stepDt) << "this side falls freely";
    EXPECT_EQ(scene.left->linearVelocity.x, 0.0f);
    // The rope counts as taut from the start, so the right body is held although the left end
    // cannot be pulled.
    EXPECT_NEAR(scene.right->linearVelocity.y, 0.0f, 1e-4f);
}

TEST(ktPulleyJoint, SideMaximaDefaultToTheRopeBounds) {
    struct Case {
        float max1, max2;
        float expected1, expected2;
    };
    const float nan = std::nanf("");
    // With a ratio of 1 the constant is 10, and the expected bound of 8 implies a minimum length
    // of 2 for the other side. NaN means no maximum was given and takes the bound, 6 is kept, and
    // 20 is cut to 8.
    for (const Case& c : {Case{nan, nan, 8.0f, 8.0f}, Case{6.0f, 20.0f, 6.0f, 8.0f}}) {
        PulleyScene scene(1.0f, 1.0f);
        scene.def.ratio = 1.0f;
        scene.def.maxLength1 = c.max1;
        scene.def.maxLength2 = c.max2;
        ktPulleyJoint* joint = scene.create();
        EXPECT_FLOAT_EQ(joint->maxLength1, c.expected1);
        EXPECT_FLOAT_EQ(joint->maxLength2, c.expected2);
    }
}

TEST(ktPulleyJoint, RefusesARatioThatIsNotPositive) {
    // NaN is listed because it is neither above zero nor at or below it, so a check for "ratio <=
    // 0" would let it through.
    for (float ratio : {0.0f, -1.0f, std::nanf("")}) {
        PulleyScene scene(1.0f, 1.0f);
        scene.def.ratio = ratio;
        EXPECT_THROW(scene.create(), zq::core::Exception);
        EXPECT_EQ(scene.world->getJointCount(), 0);
    }
}

} // namespace
} // namespace kinetra
