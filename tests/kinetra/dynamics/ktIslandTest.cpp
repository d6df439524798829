/*
 * Runs the island solver directly on chosen bodies and joints, so that one call to solve can be
 * checked against numbers worked out by hand. The world mostly serves to create the bodies and is
 * not stepped; gravity goes to the solver as an argument. Results are read back from the bodies,
 * or from the call counters of the test joint. The last test takes the other way in and steps a
 * whole world to see what its contact listener receives.
 */
#include <gtest/gtest.h>

#include "kinetra/dynamics/ktIsland.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra {
namespace {

// dt must not be zero, because its inverse is computed here.
ktTimeStep makeStep(float dt, int velocityIterations = 5, int positionIterations = 1) {
    ktTimeStep step;
    step.dt = dt;
    step.inverseDt = 1.0f / dt;
    step.dtRatio = 1.0f;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    step.warmStarting = true;
    return step;
}

// An island of the given bodies, no contacts.
void solveAlone(std::initializer_list<ktBody*> bodies, const ktTimeStep& step, ktVec2 gravity,
                bool allowSleep = false) {
    // The island is sized for exactly these bodies and lives for one solve, so whatever must last
    // from call to call has to be stored in the bodies.
    ktIsland island(static_cast<int32_t>(bodies.size()), 0, 0, nullptr);
    for (ktBody* b : bodies) island.addBody(b);
    island.solve(step, gravity, allowSleep);
}

TEST(ktIsland, VelocityIsIntegratedBeforePosition) {
    auto world = test::makeWorld(ktVec2());
    ktBody* body = test::addCircle(*world, ktVec2(0.0f, 10.0f), 0.5f);
    const float dt = 0.1f;
    // Velocity becomes -10 * 0.1 = -1 first, and the position then moves by -1 * 0.1 to 9.9. With
    // the opposite order the body would still be at 10.
    solveAlone({body}, makeStep(dt), ktVec2(0.0f, -10.0f));
    EXPECT_NEAR(body->linearVelocity.y, -1.0f, 1e-6f);
    EXPECT_NEAR(body->getPosition().y, 10.0f - 0.1f, 1e-5f);
    EXPECT_EQ(body->getIslandIndex(), 0);

    // Forces act once and are cleared.
    body->force = ktVec2(body->getMass() * 10.0f, 0.0f);
    // Scaling by mass and inertia makes both accelerations 10, so 0.1 s yields a speed and a spin
    // of 1.
    body->torque = body->getInertia() * 10.0f;
    solveAlone({body}, makeStep(dt), ktVec2());
    EXPECT_NEAR(body->linearVelocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->angularVelocity, 1.0f, 1e-5f);
    EXPECT_EQ(body->force, ktVec2());
    EXPECT_EQ(body->torque, 0.0f);
}

TEST(ktIsland, DampingAndSpeedLimits) {
    auto world = test::makeWorld(ktVec2());
    ktBodyDef def;
    def.linearDamping = 2.0f;
    ktBody* stopped = test::addCircle(*world, ktVec2(), 0.5f, 1.0f, 0.6f, 0.0f, def);
    stopped->linearVelocity = ktVec2(3.0f, 4.0f);
    // The factor 1 - dt * damping is 1 - 1 * 2 = -1 here. It has to be held at 0, or the body
    // would reverse instead of stopping.
    solveAlone({stopped}, makeStep(1.0f), ktVec2());
    EXPECT_EQ(stopped->linearVelocity, ktVec2());

    def.linearDamping = 0.5f;
    def.angularDamping = 1.0f;
    ktBody* damped = test::addCircle(*world, ktVec2(5.0f, 0.0f), 0.5f, 1.0f, 0.6f, 0.0f, def);
    damped->linearVelocity = ktVec2(2.0f, 0.0f);
    damped->angularVelocity = 1.0f;
    // Linear factor 1 - 0.5 * 0.5 = 0.75, angular factor 1 - 0.5 * 1 = 0.5.
    solveAlone({damped}, makeStep(0.5f), ktVec2());
    EXPECT_NEAR(damped->linearVelocity.x, 2.0f * 0.75f, 1e-6f);
    EXPECT_NEAR(damped->angularVelocity, 0.5f, 1e-6f);

    ktBody* fast = test::addCircle(*world, ktVec2(-5.0f, 0.0f), 0.5f);
    fast->linearVelocity = ktVec2(0.0f, -300.0f);
    fast->angularVelocity = -400.0f;
    // The short step keeps the body well inside the world: even at 300 units per second it covers
    // half a unit. The limit shortens the velocity without turning it, so x stays 0.
    solveAlone({fast}, makeStep(1.0f / 600.0f), ktVec2());
    EXPECT_NEAR(fast->linearVelocity.y, -maxLinearVelocity, 1e-3f);
    EXPECT_NEAR(fast->linearVelocity.x, 0.0f, 1e-6f);
    EXPECT_EQ(fast->angularVelocity, -maxAngularVelocity);
}

// Each damping acts alone when the other is zero, and a zero of either sign damps nothing.
TEST(ktIsland, EachDampingActsAlone) {
    auto world = test::makeWorld(ktVec2());
    ktBodyDef def;
    def.angularDamping = 1.0f;
    ktBody* spinning = test::addCircle(*world, ktVec2(), 0.5f, 1.0f, 0.6f, 0.0f, def);
    // The first body was created from its own copy of the definition, so it keeps its angular
    // damping of 1.
    def.angularDamping = -0.0f;
    def.linearDamping = -0.0f;
    ktBody* free = test::addCircle(*world, ktVec2(5.0f, 0.0f), 0.5f, 1.0f, 0.6f, 0.0f, def);
    for (ktBody* b : {spinning, free}) {
        b->linearVelocity = ktVec2(2.0f, 0.0f);
        b->angularVelocity = 1.0f;
        solveAlone({b}, makeStep(0.5f), ktVec2());
        // Compared exactly, since a damping of zero must leave the value untouched.
        EXPECT_EQ(b->linearVelocity, ktVec2(2.0f, 0.0f));
    }
    EXPECT_NEAR(spinning->angularVelocity, 0.5f, 1e-6f);
    EXPECT_EQ(free->angularVelocity, 1.0f);
}

// One body that spins too fast or may not sleep keeps the whole island awake. The spins 0.0111 and
// 0.0112 lie on either side of the angular limit.
TEST(ktIsland, SleepNeedsEveryBodyRestedAndAllowed) {
    struct Case {
        float spin;
        bool sleepAllowed;
        bool asleep;
    };
    for (Case c :
         {Case{0.0f, true, true}, Case{0.0111f, true, true}, Case{0.0112f, true, false}, Case{0.0f, false, false}}) {
        auto world = test::makeWorld(ktVec2());
        ktBody* ground = world->getGroundBody();
        ktBody* a = test::addCircle(*world, ktVec2(), 0.5f);
        ktBodyDef def;
        def.allowSleep = c.sleepAllowed;
        ktBody* b = test::addCircle(*world, ktVec2(3.0f, 0.0f), 0.5f, 1.0f, 0.6f, 0.0f, def);
        const float dt = 0.125f; // four steps make exactly timeToSleep
        // Three steps add up to 0.375 s, short of the time needed, so nobody may sleep yet. The
        // spin is set again before each solve so that all of them judge the same speed.
        for (int i = 0; i < 3; ++i) {
            b->angularVelocity = c.spin;
            solveAlone({a, b, ground}, makeStep(dt), ktVec2(), true);
            EXPECT_FALSE(a->isSleeping()) << i;
        }
        b->angularVelocity = c.spin;
        solveAlone({a, b, ground}, makeStep(dt), ktVec2(), true);
        EXPECT_EQ(a->isSleeping(), c.asleep) << c.spin;
        EXPECT_EQ(b->isSleeping(), c.asleep) << c.spin;
        // The static ground body does not hold the others awake, and it goes to sleep with them.
        EXPECT_EQ(ground->isSleeping(), c.asleep);
        if (c.asleep) {
            // Falling asleep clears even a spin that was within the limit.
            EXPECT_EQ(b->angularVelocity, 0.0f);
        }
    }
}

TEST(ktIsland, JointsTakePartInTheSolverProtocol) {
    auto world = test::makeWorld(ktVec2());
    ktBody* a = test::addCircle(*world, ktVec2(), 0.5f);
    ktBody* b = test::addCircle(*world, ktVec2(3.0f, 0.0f), 0.5f);
    test::ktTestJointDef def;
    def.body1 = a;
    def.body2 = b;
    auto* joint = static_cast<test::ktTestJoint*>(world->createJoint(def));
    // The joint reports failure on purpose, to use up the whole budget of position iterations.
    joint->positionsOkay = false;

    ktIsland island(2, 0, 1, nullptr);
    island.addBody(a);
    island.addBody(b);
    island.addJoint(joint);
    island.solve(makeStep(0.1f, 5, 3), ktVec2(), false);
    EXPECT_EQ(joint->prepares, 1);
    EXPECT_EQ(joint->velocitySolves, 5);
    // A joint that never converges runs every position iteration; once
    // contacts and joints converge the iterations stop.
    EXPECT_EQ(joint->positionSolves, 3);
    // The joint now reports success on its first position pass, so the count goes from 3 to 4
    // although three passes were allowed.
    joint->positionsOkay = true;
    island.solve(makeStep(0.1f, 5, 3), ktVec2(), false);
    EXPECT_EQ(joint->positionSolves, 4);
    // Set back to failing, so that a single pass in the next solve shows that the joint's answer
    // is ignored there.
    joint->positionsOkay = false;

    // The time-of-impact solve warm-starts joints and stops on the contacts alone.
    ktTimeStep sub = makeStep(0.05f, 4, 3);
    sub.warmStarting = false;
    island.solveTOI(sub);
    EXPECT_TRUE(joint->lastStep.warmStarting);
    // 5 + 5 from the two full solves and 4 from this one make 14. The position count rises by just
    // one, from 4 to 5, as there are no contacts left to wait for.
    EXPECT_EQ(joint->velocitySolves, 14);
    EXPECT_EQ(joint->positionSolves, 5);
}

TEST(ktIsland, ReportsEachPointOfEachSolvedContact) {
    auto world = test::makeWorld(ktVec2(0.0f, -10.0f));
    test::RecordingContactListener listener;
    world->setContactListener(&listener);
    test::addBox(*world, ktVec2(0.0f, -1.0f), 10.0f, 1.0f, 0.0f);
    // The ground's top is at y = 0 and the box's bottom at 0.49 - 0.5 = -0.01, so they touch from
    // the start. The flat side rests on two corners, which gives two points.
    ktBody* box = test::addBox(*world, ktVec2(0.0f, 0.49f), 0.5f, 0.5f);
    test::run(*world, 3);
    // Dropping the earlier records leaves those of a single step to count.
    listener.results.clear();
    test::run(*world, 1);
    ASSERT_EQ(listener.results.size(), 2u);
    for (const ktContactResult& r : listener.results) {
        EXPECT_GT(r.normalImpulse, 0.0f);
        EXPECT_TRUE(r.shape1 == box->getShapeList() || r.shape2 == box->getShapeList());
        // Either shape may come first in the contact, so the normal can point up or down.
        EXPECT_NEAR(std::abs(r.normal.y), 1.0f, 1e-5f);
    }

    // A world without a listener must still step. This also detaches the listener before it goes
    // out of scope, which happens ahead of the world's own destruction.
    world->setContactListener(nullptr);
    test::run(*world, 1);
    EXPECT_EQ(listener.results.size(), 2u);
}

} // namespace
} // namespace kinetra
