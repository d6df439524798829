/*
 * Tests a joint that holds a body on a line but lets it turn. Worlds with gravity across a
 * horizontal line are stepped while the body's height, travel and spin are checked, with and
 * without limit and motor. A template shared with the prismatic joint then runs a single position
 * pass by hand and measures how far it moves the body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"

namespace kinetra {
namespace {

using test::anchoredAt;

// A horizontal line through the origin on the ground; gravity pulls across it.
ktLineJointDef horizontalLine(ktWorld& world, ktBody* body) {
    ktLineJointDef def = anchoredAt<ktLineJointDef>(lineJoint, world.getGroundBody(), body, ktVec2());
    def.localAxis1 = ktVec2(1.0f, 0.0f);
    return def;
}

TEST(ktLineJoint, KeepsTheBodyOnTheLineWhileItTurnsFreely) {
    auto world = test::makeWorld();
    ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
    auto* joint = static_cast<ktLineJoint*>(world->createJoint(horizontalLine(*world, box)));
    // The y part of this velocity points across the line and must be taken out. The x part of 1
    // survives, so 60 steps, one second, carry the box 1 along the line while it turns by about 3
    // radians.
    box->linearVelocity = ktVec2(1.0f, 2.0f);
    box->angularVelocity = 3.0f;
    test::stepChecking(*world, 60, [&](int) {
        EXPECT_NEAR(box->getWorldCenter().y, 0.0f, 0.01f);
        EXPECT_EQ(joint->getReactionTorque(60.0f), 0.0f);
    });
    EXPECT_NEAR(box->getAngle(), 3.0f, 0.05f) << "the rotation is left alone";
    EXPECT_NEAR(joint->getJointTranslation(), 1.0f, 0.02f);
    EXPECT_NEAR(joint->getJointSpeed(), 1.0f, 0.01f);
}

TEST(ktLineJoint, LimitAndMotorAlongTheLine) {
    struct Case {
        float lower, upper;
        ktLimitState reached;
        float translation;
    };
    // In the first case the motor pushes the box from 0 up to the limit at 1. In the second the
    // limits are so close that they count as equal, and the box is pulled from 0 to the lower
    // value of 0.5 and held there.
    for (const Case& c : {Case{-1.0f, 1.0f, atUpperLimit, 1.0f}, Case{0.5f, 0.505f, equalLimits, 0.5f}}) {
        SCOPED_TRACE(c.lower);
        auto world = test::makeWorld();
        ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
        ktLineJointDef def = horizontalLine(*world, box);
        def.enableLimit = true;
        def.lowerTranslation = c.lower;
        def.upperTranslation = c.upper;
        def.enableMotor = true;
        def.motorSpeed = 3.0f;
        def.maxMotorForce = 100.0f;
        auto* joint = static_cast<ktLineJoint*>(world->createJoint(def));
        box->angularVelocity = 2.0f;
        test::stepChecking(*world, 90, [&](int) {
            EXPECT_LE(joint->getJointTranslation(), c.upper + 2.0f * linearSlop);
            EXPECT_NEAR(box->getWorldCenter().y, 0.0f, 0.01f);
        });
        EXPECT_EQ(joint->getLimitState(), c.reached);
        EXPECT_NEAR(joint->getJointTranslation(), c.translation, 2.0f * linearSlop);
        // At a spin of 2, 90 steps make about 3 radians, so a limit or motor that braked the
        // rotation would show clearly.
        EXPECT_GT(std::abs(box->getAngle()), 1.0f) << "still turning";
    }
}

// The translation limit's position pass, shared by the line joint and the slider.
template <typename Def, typename Joint>
void expectBoundedLimitCorrection(ktJointType type) {
    // The box is placed at the given translation by hand and one position pass runs alone. done is
    // what the pass returns, and it speaks of the error found on entry, not of what is left.
    struct Case {
        const char* what;
        float lower, upper, translation;
        bool done;
        float move; // expected change of the translation
    };
    // At 1.1 the box is 0.1 past the limit and is moved back only as far as the slop, by 0.1 -
    // linearSlop. At -2 the error of 1 is cut to maxPositionCorrection. Equal limits aim at the
    // lower value without leaving the slop: 0.303 moves the full -0.003 to 0.3.
    const Case cases[] = {
        {"inside the limits", -1.0f, 1.0f, 0.5f, true, 0.0f},
        {"within the slop below the lower limit", -1.0f, 1.0f, -1.004f, true, 0.0f},
        {"far below the lower limit", -1.0f, 1.0f, -2.0f, false, maxPositionCorrection},
        {"above the upper limit", -1.0f, 1.0f, 1.1f, false, -(0.1f - linearSlop)},
        {"equal limits far off", 0.3f, 0.305f, 1.0f, false, -maxPositionCorrection},
        {"equal limits near", 0.3f, 0.305f, 0.303f, true, -0.003f},
    };
    // Has unit length, so a translation of 1.1 places the box at (0.66, 0.88) and reads back as
    // 1.1.
    const ktVec2 axis(0.6f, 0.8f);
    ktTimeStep step;
    step.dt = test::stepDt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = test::makeWorld(ktVec2());
        ktBody* box = test::addBox(*world, ktVec2(), 0.5f, 0.25f);
        Def def = anchoredAt<Def>(type, world->getGroundBody(), box, ktVec2());
        def.localAxis1 = axis;
        // A definition without this field makes the requires expression false and the assignment
        // is dropped, so one template compiles for both joints.
        if constexpr (requires { def.referenceAngle; }) def.referenceAngle = 0.0f;
        def.enableLimit = true;
        def.lowerTranslation = c.lower;
        def.upperTranslation = c.upper;
        auto* joint = static_cast<Joint*>(world->createJoint(def));
        // The box is moved before prepareVelocitySolve, so the joint prepares for the new
        // translation. The world is not stepped, which leaves the position pass as the only thing
        // that can move the box afterwards.
        ASSERT_TRUE(box->setTransform(c.translation * axis, 0.0f));
        joint->prepareVelocitySolve(step);
        EXPECT_EQ(joint->solvePositions(0.2f), c.done);
        EXPECT_NEAR(joint->getJointTranslation() - c.translation, c.move, 1e-5f);
    }
}

TEST(ktLineJoint, PositionPassBoundsTheLimitCorrectionAsTheSliderDoes) {
    {
        SCOPED_TRACE("line");
        expectBoundedLimitCorrection<ktLineJointDef, ktLineJoint>(lineJoint);
    }
    {
        SCOPED_TRACE("prismatic");
        expectBoundedLimitCorrection<ktPrismaticJointDef, ktPrismaticJoint>(prismaticJoint);
    }
}

} // namespace
} // namespace kinetra
