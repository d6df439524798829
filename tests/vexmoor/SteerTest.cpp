/*
 * Checks steering arithmetic with small hand-computed cases: forces, predicted pursuit points,
 * closest approach, front/beside/back classification and wander. A fixture builds a world, a ship
 * in it and a steer bound to that ship. Most tests then write the steer's own fields directly and
 * pass other ships in as plain state values, so no simulation step runs. Only the sync test goes
 * through the ship's state, and only the wander test touches the shared random generator.
 */
#include "vexmoor/steer.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kinetra/ktWorld.hpp"
#include "vexmoor/pelloth.hpp"
#include "vexmoor/utilities.hpp"

namespace vexmoor {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

class SteerTest : public ::testing::Test {
protected:
    // Declaration order matters: the ship is built from the world and the steer keeps the ship's
    // address, so members must be constructed in this order and destroyed in reverse.
    kinetra::ktWorld world{kinetra::ktAABB({-400, -250}, {400, 250}), {0, 0}, false};
    Pelloth ship{world};
    Steer steer{ship};

    // Places the steering ship at the origin, nose along +x.
    void own(float speed) {
        // These writes bypass the ship; a later syncFromShip() would overwrite them.
        steer.position = {0, 0};
        steer.forward = {1, 0};
        steer.speed = speed;
        steer.velocity = {speed, 0};
    }
};

// Speed is derived from velocity, but forward is taken as given, so a test can make a ship head
// one way and move another.
ShipState state(ktVec2 position, ktVec2 forward, ktVec2 velocity) {
    ShipState s;
    s.position = position;
    s.forward = forward;
    s.velocity = velocity;
    s.speed = velocity.length();
    return s;
}

TEST_F(SteerTest, ConstructionAndWanderReset) {
    EXPECT_EQ(steer.ship, &ship);
    // NaN compares unequal even to itself, hence isnan; resetWanderState() must run before the
    // wander values are usable.
    EXPECT_TRUE(std::isnan(steer.wanderSide));
    EXPECT_TRUE(std::isnan(steer.wanderUp));
    EXPECT_EQ(steer.up, ktVec2(0, 0));
    EXPECT_EQ(steer.side, ktVec2(0, 0));
    steer.resetWanderState();
    EXPECT_EQ(steer.wanderSide, 0.0f);
    EXPECT_EQ(steer.wanderUp, 0.0f);
}

TEST_F(SteerTest, SyncCopiesTheShipState) {
    ship.state = state({3, 4}, {0, 1}, {0, 7});
    ship.state.maxForce = 2.5f;
    steer.syncFromShip();
    EXPECT_EQ(steer.position, ktVec2(3, 4));
    EXPECT_EQ(steer.velocity, ktVec2(0, 7));
    EXPECT_EQ(steer.forward, ktVec2(0, 1));
    EXPECT_EQ(steer.speed, 7.0f);
    EXPECT_EQ(steer.maxForce, 2.5f);
}

TEST_F(SteerTest, SeekFleeAndObstacleAvoidance) {
    steer.position = {1, 1};
    steer.velocity = {2, 0};
    // Desired offset minus current velocity, without normalising: (3, 4) - (2, 0) = (1, 4).
    // Fleeing negates only the offset: (-3, -4) - (2, 0) = (-5, -4).
    EXPECT_EQ(steer.seekForce({4, 5}), ktVec2(1, 4));
    EXPECT_EQ(steer.fleeForce({4, 5}), ktVec2(-5, -4));
    EXPECT_EQ(steer.obstacleAvoidanceForce(3.0f), ktVec2(0, 0));
}

// The prediction factor for every combination of where the quarry is and
// which way it heads, with a direct travel time of exactly 1 s.
TEST_F(SteerTest, PursuitPredictionFactors) {
    struct Case {
        ktVec2 offset;  // quarry position relative to the pursuer
        ktVec2 heading; // quarry forward
        float factor;
    };
    const Case cases[] = {
        {{10, 0}, {1, 0}, 4.0f},  {{10, 0}, {0, 1}, 1.8f},  {{10, 0}, {-1, 0}, 0.85f},
        {{0, 10}, {1, 0}, 1.0f},  {{0, 10}, {0, 1}, 0.8f},  {{0, 10}, {-1, 0}, 4.0f},
        {{-10, 0}, {1, 0}, 0.5f}, {{-10, 0}, {0, 1}, 2.0f}, {{-10, 0}, {-1, 0}, 2.0f},
    };
    own(10.0f);
    for (const Case& c : cases) {
        // The quarry moves at 1 unit/s along y whatever its heading, so with a travel time of 1 s
        // the y displacement of the predicted point equals the factor.
        const ShipState quarry = state(c.offset, c.heading, {0, 1});
        const ktVec2 p = steer.pursuitPoint(quarry);
        EXPECT_FLOAT_EQ(p.x, c.offset.x) << c.factor;
        EXPECT_FLOAT_EQ(p.y, c.offset.y + c.factor) << c.factor;
    }
}

TEST_F(SteerTest, PursuitPredictionIsLimited) {
    // At 10 units/s from x = 1, a prediction of 0.08 s gives 1.8 and the 0.1 s limit gives 2.0.
    const ShipState quarry = state({1, 0}, {1, 0}, {10, 0});
    own(50.0f); // travel time 0.02 s, factor 4: 0.08 s
    EXPECT_NEAR(steer.pursuitPointWithLimit(quarry, 0.1f).x, 1.8f, 1e-5f);
    own(1.0f); // travel time 1 s, factor 4: cut to the limit
    EXPECT_NEAR(steer.pursuitPointWithLimit(quarry, 0.1f).x, 2.0f, 1e-5f);
    own(0.0f); // infinite travel time: the limit
    EXPECT_NEAR(steer.pursuitPointWithLimit(quarry, 0.1f).x, 2.0f, 1e-5f);
}

TEST_F(SteerTest, PursuitOfACoincidentQuarryAtRestIsNaN) {
    // Zero distance over zero speed is 0/0, and the limit does not replace the resulting NaN.
    own(0.0f);
    const ktVec2 p = steer.pursuitPointWithLimit(state({0, 0}, {1, 0}, {0, 0}), 0.1f);
    EXPECT_TRUE(std::isnan(p.x));
    EXPECT_TRUE(std::isnan(p.y));
}

TEST_F(SteerTest, EvasionFleesThePredictedPosition) {
    steer.position = {0, 0};
    steer.velocity = {0, 0};
    const ShipState menace = state({10, 0}, {-1, 0}, {-5, 0}); // rough time 2 s
    // In 2 s the menace reaches our own position, leaving no offset to flee; capped at 1 s it is
    // predicted at (5, 0), which gives (-5, 0).
    EXPECT_EQ(steer.evasionForce(menace, 100.0f), ktVec2(0, 0));
    EXPECT_EQ(steer.evasionForce(menace, 1.0f), ktVec2(-5, 0));
}

TEST_F(SteerTest, ClosestApproach) {
    own(0.0f);
    steer.velocity = {0, 0};
    // Coming straight at us from 10 units at 5 units/s.
    const ShipState other = state({10, 0}, {-1, 0}, {-5, 0});
    EXPECT_FLOAT_EQ(steer.timeToClosestApproach(other), 2.0f);
    EXPECT_FLOAT_EQ(steer.distanceAtClosestApproach(other, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(steer.distanceAtClosestApproach(other, 1.0f), 5.0f);
    // Same velocity: no relative motion.
    steer.velocity = {-5, 0};
    // Only velocity was changed and speed is still 0, so this result depends on velocity; zero
    // relative speed yields 0 rather than a division by zero.
    EXPECT_EQ(steer.timeToClosestApproach(other), 0.0f);
}

TEST_F(SteerTest, TargetSpeedForceIsBoundByMaxForce) {
    own(3.0f);
    // The bound is still zero here, so the speed error of 7 yields no force; with a bound of 2 it
    // is cut to 2, while the error of -0.5 passes unchanged.
    EXPECT_EQ(steer.targetSpeedForce(10.0f), ktVec2(0, 0));
    steer.maxForce = 2.0f;
    EXPECT_EQ(steer.targetSpeedForce(10.0f), ktVec2(2, 0));
    EXPECT_EQ(steer.targetSpeedForce(2.5f), ktVec2(-0.5f, 0));
}

TEST_F(SteerTest, AheadAsideBehind) {
    struct Case {
        ktVec2 point;
        bool front, beside, back;
    };
    // The near-diagonal points bracket the limits: the cosine to forward is about 0.704 for (10,
    // 10.1), which is beside, and about -0.711 for (-10, 9.9), which is behind. NaN belongs to no
    // class, so isBeside cannot simply negate the other two.
    const Case cases[] = {
        {{10, 0}, true, false, false},  {{10, 10.1f}, false, true, false}, {{0, -10}, false, true, false},
        {{-10, 0}, false, false, true}, {{-10, 9.9f}, false, false, true}, {{nan, 0}, false, false, false},
    };
    own(1.0f);
    for (const Case& c : cases) {
        EXPECT_EQ(steer.isInFront(c.point), c.front) << c.point.x << "," << c.point.y;
        EXPECT_EQ(steer.isBeside(c.point), c.beside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(steer.isInBack(c.point), c.back) << c.point.x << "," << c.point.y;
    }
}

TEST_F(SteerTest, WanderAdvancesTheGeneratorTwiceAndYieldsZero) {
    steer.resetWanderState();
    kiss().seed(5);
    // The copy must be taken after seeding and before wanderForce(); matching outputs after two
    // mirror steps then show that the call drew exactly two numbers.
    Kiss mirror = kiss();
    const ktVec2 f = steer.wanderForce(0.1f);
    EXPECT_EQ(f, ktVec2(0, 0));
    mirror.next();
    mirror.next();
    EXPECT_EQ(kiss().next(), mirror.next());
    // A step of 1.2 from 0 either way ends on a bound.
    EXPECT_EQ(std::fabs(steer.wanderSide), 1.0f);
    EXPECT_EQ(std::fabs(steer.wanderUp), 1.0f);
}

} // namespace
} // namespace vexmoor
