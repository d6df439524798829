#include "vexmoor/ai.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"
#include "vexmoor/drevak.hpp"
#include "vexmoor/pelloth.hpp"

namespace vexmoor {
namespace {

class AITest : public ::testing::Test {
protected:
    kinetra::ktWorld world{kinetra::ktAABB({-400, -250}, {400, 250}), {0, 0}, false};
    Drevak enemy{world};
    Pelloth own{world};
    AI ai{own};

    // Own ship at (100, 100) with its nose along +x, at rest; the enemy at
    // rest at the given offset from it.
    void place(ktVec2 enemyOffset) {
        own.body->setTransform({100, 100}, 0.0f);
        own.updateState();
        enemy.body->setTransform(ktVec2(100, 100) + enemyOffset, 0.0f);
        enemy.updateState();
    }
};

TEST_F(AITest, FreshStatesPredictNothingAndFailNothing) {
    ai.move(enemy);
    EXPECT_TRUE(std::isnan(own.state.target.x));
    EXPECT_FALSE(own.state.turning);
    EXPECT_EQ(own.body->angularVelocity, 0.0f);
    EXPECT_EQ(own.body->force, ktVec2(0, 0));
    EXPECT_EQ(own.body->torque, 0.0f);
}

TEST_F(AITest, TargetAheadStopsTheRotationAndThrusts) {
    place({10, 0});
    own.body->angularVelocity = 1.5f;
    own.state.turning = true;
    ai.move(enemy);
    EXPECT_EQ(own.state.target, ktVec2(110, 100));
    EXPECT_EQ(own.body->angularVelocity, 0.0f);
    EXPECT_FALSE(own.state.turning);
    EXPECT_EQ(own.body->force, ktVec2(500, 0));
    EXPECT_EQ(own.body->torque, 0.0f);
}

// One kick per turn, towards the side of the target, and no thrust while the
// nose is a quarter turn or more away.
TEST_F(AITest, TurnKicks) {
    struct Case {
        ktVec2 offset;
        float torque;
    };
    const Case cases[] = {
        {{0, 10}, 2500.0f},   // left
        {{0, -10}, -2500.0f}, // right
        {{-10, 0}, -2500.0f}, // exactly behind: right
        {{5, 6}, 2500.0f},    // ahead-left beyond 45 degrees
    };
    for (const Case& c : cases) {
        place(c.offset);
        own.body->torque = 0.0f;
        own.state.turning = false;
        ai.move(enemy);
        EXPECT_FLOAT_EQ(own.body->torque, c.torque) << c.offset.x << "," << c.offset.y;
        EXPECT_TRUE(own.state.turning);
        ai.move(enemy);
        EXPECT_FLOAT_EQ(own.body->torque, c.torque) << "second kick";
        EXPECT_EQ(own.body->force, ktVec2(0, 0));
    }
}

TEST_F(AITest, ThrustsWithinAQuarterTurnWhileTurning) {
    place({10, 5}); // about 26.6 degrees to the left
    ai.move(enemy);
    EXPECT_FLOAT_EQ(own.body->torque, 2500.0f);
    EXPECT_EQ(own.body->force, ktVec2(500, 0));
}

TEST_F(AITest, NoThrustWithinTwoUnits) {
    struct Case {
        float distance;
        bool thrust;
    };
    const Case cases[] = {{1.5f, false}, {2.0f, false}, {2.25f, true}, {40.0f, true}};
    for (const Case& c : cases) {
        place({c.distance, 0});
        own.body->force = {0, 0};
        ai.move(enemy);
        EXPECT_EQ(own.body->force.x, c.thrust ? 500.0f : 0.0f) << c.distance;
    }
}

TEST_F(AITest, AlignmentClearsTheTurn) {
    place({0, 10});
    ai.move(enemy);
    ASSERT_TRUE(own.state.turning);
    own.body->angularVelocity = 2.0f;
    // The nose now points at the target (within 0.05 rad).
    enemy.body->setTransform({140, 101}, 0.0f);
    enemy.updateState();
    ai.move(enemy);
    EXPECT_FALSE(own.state.turning);
    EXPECT_EQ(own.body->angularVelocity, 0.0f);
}

} // namespace
} // namespace vexmoor
