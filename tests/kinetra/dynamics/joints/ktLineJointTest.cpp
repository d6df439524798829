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
        EXPECT_GT(std::abs(box->getAngle()), 1.0f) << "still turning";
    }
}

} // namespace
} // namespace kinetra
