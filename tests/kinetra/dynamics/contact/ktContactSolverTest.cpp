/*
 * Drives the contact solver directly, without stepping a world, on manifolds written by hand. A
 * scene places bodies, fills a contact's manifold and builds a solver, which turns contacts with
 * points into constraints; the passes then change the bodies' velocities or positions. Body state
 * must be set before the solver is built, since the velocity bias is worked out at that time. The
 * tests cover bias, warm starting, the two-point solve, friction and position correction, and
 * demand bit-equal results from the combined calls and the separate ones.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/contact/ktContactSolver.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra {
namespace {

// A contact whose manifold the test writes by hand.
class HandContact : public ktContact {
public:
    using ktContact::ktContact;
    // Left empty so that nothing recomputes the manifold the test has filled in.
    void evaluate(ktContactListener*) override {}
};

// A static ground (shape1, below) and a dynamic box (shape2, above) that
// meet on the line y = 0, with a manifold of up to two points on that line.
struct Scene {
    Scene() {
        world = test::makeWorld(ktVec2(), false);
        // The ground is centred at y = -1 with half height 1 and the box at y = 1 with half height
        // 1, so their faces meet at y = 0. Ground restitution is 0 and that of the box 0.5.
        ground = test::addBox(*world, ktVec2(0.0f, -1.0f), 10.0f, 1.0f, 0.0f, 0.5f, 0.0f);
        box = test::addBox(*world, ktVec2(0.0f, 1.0f), 1.0f, 1.0f, 1.0f, 0.5f, 0.5f);
        contact = std::make_unique<HandContact>(ground->getShapeList(), box->getShapeList());
    }

    // Starts the manifold afresh, so impulses stored earlier are lost: set them after this call.
    // The manifold holds two points, so pass no more than two x values. An empty list also sets
    // manifoldCount to 0, which marks the contact as not touching.
    void setPoints(std::initializer_list<float> xs, float separation = 0.0f) {
        ktManifold& m = contact->manifold;
        m.normal = ktVec2(0.0f, 1.0f);
        m.pointCount = 0;
        for (float x : xs) {
            ktManifoldPoint& p = m.points[m.pointCount++];
            p = ktManifoldPoint();
            // The same world point is stored in each body's own frame, so the anchors coincide and
            // the gap is given by the separation alone.
            p.localPoint1 = ground->getLocalPoint(ktVec2(x, 0.0f));
            p.localPoint2 = box->getLocalPoint(ktVec2(x, 0.0f));
            p.separation = separation;
        }
        contact->manifoldCount = m.pointCount > 0 ? 1 : 0;
    }

    // Builds a solver for the one contact from the bodies' present state. The pointer array ends
    // with this function, so the solver must not rely on it afterwards.
    ktContactSolver solver(float dt = 1.0f / 60.0f, bool warm = true, float ratio = 1.0f) {
        ktTimeStep step;
        step.dt = dt;
        step.inverseDt = 1.0f / dt;
        step.dtRatio = ratio;
        step.velocityIterations = 10;
        step.positionIterations = 8;
        step.warmStarting = warm;
        ktContact* contacts[] = {contact.get()};
        return ktContactSolver(step, contacts, 1);
    }

    // The world owns ground and box. It is declared before the contact, so the contact is
    // destroyed first, while the shapes it refers to still exist.
    std::unique_ptr<ktWorld> world;
    ktBody* ground;
    ktBody* box;
    std::unique_ptr<HandContact> contact;
};

TEST(ktContactSolver, RestitutionOnlyAboveTheBounceThreshold) {
    struct Case {
        float approach;
        float bias;
    };
    // An approach speed of exactly 1 does not bounce yet; just above it the bias is restitution
    // times speed: 0.5 * 1.0001 = 0.50005, and 0.5 * 4 = 2.
    for (Case c : {Case{1.0f, 0.0f}, Case{0.5f, 0.0f}, Case{1.0001f, 0.50005f}, Case{4.0f, 2.0f}}) {
        Scene s;
        s.setPoints({0.0f});
        s.box->linearVelocity = ktVec2(0.0f, -c.approach);
        ktContactSolver solver = s.solver();
        ASSERT_EQ(solver.getConstraintCount(), 1);
        EXPECT_NEAR(solver.getConstraints()[0].points[0].bias, c.bias, 1e-4f) << c.approach;
        EXPECT_FLOAT_EQ(solver.getConstraints()[0].restitution, 0.5f);
    }
}

TEST(ktContactSolver, PositiveSeparationAimsToCloseTheGapInOneStep) {
    Scene s;
    s.setPoints({0.0f}, 0.1f);
    s.box->linearVelocity = ktVec2(0.0f, -5.0f);
    ktContactSolver solver = s.solver(0.5f);
    // The gap of 0.1 over a step of 0.5 gives -0.1 / 0.5 = -0.2. An approach speed of 5 would
    // otherwise bounce with 2.5, so an open gap takes precedence over restitution.
    EXPECT_FLOAT_EQ(solver.getConstraints()[0].points[0].bias, -0.2f);
    solver.solveVelocities();
    // Approaching faster than the gap allows: slowed to close it exactly.
    EXPECT_NEAR(s.box->linearVelocity.y, -0.2f, 1e-4f);
}

TEST(ktContactSolver, NearlyRedundantPointsAreSolvedAsOne) {
    Scene s;
    // Two points in the same place give identical rows in the two-point system, which then cannot
    // be inverted. The solver drops to a single point; anchors 2 apart keep both.
    s.setPoints({0.3f, 0.3f});
    EXPECT_EQ(s.solver().getConstraints()[0].pointCount, 1);
    s.setPoints({-1.0f, 1.0f});
    EXPECT_EQ(s.solver().getConstraints()[0].pointCount, 2);
}

TEST(ktContactSolver, WarmStartScalesStoredImpulsesByTheStepRatio) {
    for (float ratio : {1.0f, 0.5f, 0.0f}) {
        Scene s;
        s.setPoints({-1.0f, 1.0f});
        s.contact->manifold.points[0].normalImpulse = 0.2f;
        s.contact->manifold.points[1].normalImpulse = 0.2f;
        ktContactSolver solver = s.solver(1.0f / 60.0f, true, ratio);
        solver.warmStart(solver.step);
        EXPECT_FLOAT_EQ(solver.getConstraints()[0].points[0].normalImpulse, 0.2f * ratio);
        // The two impulses act at x = -1 and x = 1, so their turning effects cancel and only the
        // sum counts. At ratio 0.5 each becomes 0.1, together 0.2 times the inverse mass.
        EXPECT_NEAR(s.box->linearVelocity.y, 0.4f * ratio * s.box->getInverseMass(), 1e-6f);
    }
    Scene cold;
    cold.setPoints({-1.0f, 1.0f});
    cold.contact->manifold.points[0].normalImpulse = 0.2f;
    // With warm starting off, the stored 0.2 is dropped and the box stays at rest.
    ktContactSolver solver = cold.solver(1.0f / 60.0f, false);
    solver.warmStart(solver.step);
    EXPECT_EQ(solver.getConstraints()[0].points[0].normalImpulse, 0.0f);
    EXPECT_EQ(cold.box->linearVelocity, ktVec2());
}

TEST(ktContactSolver, FusedWarmStartAndPassesMatchTheSeparateCalls) {
    struct Case {
        std::initializer_list<float> xs;
        bool warm;
    };
    for (Case c : {Case{{-1.0f, 1.0f}, true}, Case{{0.2f}, true}, Case{{-1.0f, 1.0f}, false}}) {
        // Each run builds its own scene, because solving changes the velocities of the bodies and
        // the second run would otherwise start from the first one's result.
        auto run = [&](bool fused) {
            Scene s;
            s.setPoints(c.xs);
            for (ktManifoldPoint& p : s.contact->manifold.points) {
                p.normalImpulse = 0.3f;
                p.tangentImpulse = -0.1f;
            }
            s.box->linearVelocity = ktVec2(0.7f, -1.5f);
            s.box->angularVelocity = 0.4f;
            ktContactSolver solver = s.solver(1.0f / 60.0f, c.warm, 0.75f);
            if (fused) {
                solver.warmStartAndSolveVelocities(solver.step, 10);
            } else {
                solver.warmStart(solver.step);
                solver.solveVelocities(10);
            }
            const ktConstraintPoint& p = solver.getConstraints()[0].points[0];
            return std::make_tuple(s.box->linearVelocity.x, s.box->linearVelocity.y, s.box->angularVelocity,
                                   p.normalImpulse, p.tangentImpulse);
        };
        // Compared exactly, not within a tolerance: the fused call has to do the same
        // floating-point operations in the same order. The cases cover one point, two points, and
        // a start without stored impulses.
        EXPECT_EQ(run(true), run(false)) << c.xs.size() << " points, warm " << c.warm;
    }
}

TEST(ktContactSolver, PassesInOneCallMatchOnePassPerCall) {
    // Both points' impulses, as the points and the manifold report them, and
    // the body's velocities, after warm-started passes in one call or one by one.
    auto run = [](bool oneCall) {
        Scene s;
        s.setPoints({-1.0f, 1.0f});
        for (ktManifoldPoint& p : s.contact->manifold.points) p.normalImpulse = 0.3f;
        s.box->linearVelocity = ktVec2(0.7f, -1.5f);
        s.box->angularVelocity = 0.4f;
        ktContactSolver solver = s.solver(1.0f / 60.0f, true, 0.75f);
        if (oneCall) {
            solver.warmStartAndSolveVelocities(solver.step, 6);
        } else {
            solver.warmStart(solver.step);
            for (int it = 0; it < 6; ++it) solver.solveVelocities();
        }
        // The passes work on the constraint's impulses; this copies them back to the manifold,
        // where the next step's warm start would find them.
        solver.storeImpulses();
        const ktContactConstraint& c = solver.getConstraints()[0];
        const ktManifoldPoint* m = s.contact->manifold.points;
        EXPECT_EQ(c.pointCount, 2);
        return std::make_tuple(c.points[0].normalImpulse, c.points[1].normalImpulse, m[0].normalImpulse,
                               m[1].normalImpulse, c.points[1].tangentImpulse, s.box->linearVelocity.x,
                               s.box->linearVelocity.y, s.box->angularVelocity);
    };
    const auto together = run(true);
    EXPECT_EQ(together, run(false));
    EXPECT_EQ(std::get<0>(together), std::get<2>(together));
    EXPECT_EQ(std::get<1>(together), std::get<3>(together));
    // 0.3 * 0.75 is the value after warm starting. Were it unchanged, the two runs would agree
    // without having tested any pass.
    EXPECT_NE(std::get<1>(together), 0.3f * 0.75f); // the passes moved it
}

TEST(ktContactSolver, BlockSolveStopsBothPointsWithoutPulling) {
    // Without friction one pass stops both corners exactly.
    Scene s;
    s.setPoints({-1.0f, 1.0f});
    // Set before the solver is built, which works out the pair's friction. Zero on the box has to
    // be enough, as the ground keeps its 0.5.
    s.box->getShapeList()->friction = 0.0f;
    s.box->linearVelocity = ktVec2(0.7f, -0.5f);
    // The vertical speed at a corner is -0.5 + 0.3 * x, that is -0.8 on the left and -0.2 on the
    // right. Both sink, so both need a push, and both stay under the bounce threshold, so the
    // target speed is 0.
    s.box->angularVelocity = 0.3f;
    ktContactSolver solver = s.solver();
    solver.solveVelocities();
    const ktContactConstraint& c = solver.getConstraints()[0];
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(c.points[i].normalImpulse, 0.0f);
        ktVec2 v = s.box->getVelocityAtWorldPoint(ktVec2(i == 0 ? -1.0f : 1.0f, 0.0f));
        EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    }
    solver.storeImpulses();
    EXPECT_EQ(s.contact->manifold.points[1].normalImpulse, c.points[1].normalImpulse);

    // With friction the friction impulses stay inside the cone.
    Scene rough;
    rough.setPoints({-1.0f, 1.0f});
    rough.box->linearVelocity = ktVec2(3.0f, -0.5f);
    ktContactSolver roughSolver = rough.solver();
    for (int it = 0; it < 10; ++it) roughSolver.solveVelocities();
    const ktContactConstraint& rc = roughSolver.getConstraints()[0];
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(rc.points[i].normalImpulse, 0.0f);
        // The limit for a point is the friction coefficient times that same point's normal
        // impulse; the small addition only absorbs rounding.
        EXPECT_LE(std::abs(rc.points[i].tangentImpulse), rc.friction * rc.points[i].normalImpulse + 1e-6f);
        ktVec2 v = rough.box->getVelocityAtWorldPoint(ktVec2(i == 0 ? -1.0f : 1.0f, 0.0f));
        EXPECT_GE(v.y, -1e-3f);
    }
    // Shows that friction did slow the slide, since zero friction impulses would also satisfy the
    // cone.
    EXPECT_LT(rough.box->linearVelocity.x, 3.0f);

    // A box lifting off one corner: that point carries no impulse, so no friction either.
    Scene lift;
    lift.setPoints({-1.0f, 1.0f});
    lift.box->angularVelocity = 2.0f; // the right corner rises, the left one sinks
    lift.box->linearVelocity = ktVec2(1.0f, 0.0f);
    ktContactSolver liftSolver = lift.solver();
    liftSolver.solveVelocities();
    const ktContactConstraint& lc = liftSolver.getConstraints()[0];
    EXPECT_GT(lc.points[0].normalImpulse, 0.0f);
    // At 2 * x the right corner rises with speed 2. Stopping it would take a negative impulse, a
    // pull, so the solver must hold it at zero and solve for the left corner alone.
    EXPECT_EQ(lc.points[1].normalImpulse, 0.0f);
    EXPECT_EQ(lc.points[1].tangentImpulse, 0.0f);
}

TEST(ktContactSolver, PositionCorrectionIsBoundedAndLeavesSlopAlone) {
    Scene none;
    none.setPoints({});
    // With no points there is nothing to correct, so the first pass already reports success.
    EXPECT_TRUE(none.solver().solvePositions(0.2f));

    Scene shallow;
    // A depth of exactly linearSlop is tolerated. The solver must report success without moving
    // the box at all, hence the exact comparison.
    shallow.setPoints({0.0f}, -linearSlop);
    ktVec2 before = shallow.box->getWorldCenter();
    EXPECT_TRUE(shallow.solver().solvePositions(0.2f));
    EXPECT_EQ(shallow.box->getWorldCenter(), before);

    Scene deep;
    deep.setPoints({-1.0f, 1.0f}, -0.5f);
    before = deep.box->getWorldCenter();
    ktContactSolver solver = deep.solver();
    // False means that penetration remains: the correction of one pass is capped, so a depth of
    // 0.5 needs several.
    EXPECT_FALSE(solver.solvePositions(0.2f));
    float moved = deep.box->getWorldCenter().y - before.y;
    EXPECT_GT(moved, 0.0f);
    // Two points, each at most 0.2 * maxPositionCorrection, for a unit position mass.
    EXPECT_LE(moved, 2.0f * 0.2f * maxPositionCorrection + 1e-5f);
    // The ground does not move.
    EXPECT_EQ(deep.ground->getWorldCenter(), ktVec2(0.0f, -1.0f));
}

// A tilted box pressed into a static ground and a second box sunk into it,
// with an empty contact between them in the list: the solver's own copy of
// the bodies (iterations in one call) must end exactly where the passes one
// by one on the bodies do.
struct Stack {
    Stack() {
        world = test::makeWorld(ktVec2(), false);
        ground = test::addBox(*world, ktVec2(0.0f, -1.0f), 10.0f, 1.0f, 0.0f);
        lower = test::addBox(*world, ktVec2(0.1f, 0.45f), 1.0f, 0.5f, 1.0f, 0.6f, 0.0f, ktBodyDef({}, 0.05f));
        upper = test::addBox(*world, ktVec2(0.3f, 1.3f), 0.5f, 0.5f, 2.0f, 0.6f, 0.0f, ktBodyDef({}, -0.2f));
        touch(below, ground, lower, {{-0.9f, -0.08f}, {1.1f, -0.02f}});
        // Gets no points, so it yields no constraint. Placed between the other two, it makes the
        // second constraint's index differ from its contact's index.
        contacts.push_back(std::make_unique<HandContact>(ground->getShapeList(), upper->getShapeList()));
        touch(above, lower, upper, {{-0.1f, -0.12f}, {0.6f, -0.05f}});
    }

    // A manifold with a point at each (x, separation) on the line y = 0.9 x.
    void touch(HandContact*& contact, ktBody* b1, ktBody* b2, std::initializer_list<ktVec2> points) {
        contacts.push_back(std::make_unique<HandContact>(b1->getShapeList(), b2->getShapeList()));
        contact = contacts.back().get();
        ktManifold& m = contact->manifold;
        // The normal is tilted and scaled to unit length, so that corrections move the boxes
        // sideways as well as up.
        m.normal = ktVec2(0.1f, 1.0f) * (1.0f / ktVec2(0.1f, 1.0f).length());
        for (ktVec2 p : points) {
            ktManifoldPoint& mp = m.points[m.pointCount++];
            mp.localPoint1 = b1->getLocalPoint(ktVec2(p.x, 0.9f * p.x));
            mp.localPoint2 = b2->getLocalPoint(ktVec2(p.x, 0.9f * p.x));
            mp.separation = p.y;
        }
        contact->manifoldCount = 1;
    }

    ktContactSolver solver() {
        ktTimeStep step;
        step.dt = 1.0f / 60.0f;
        step.inverseDt = 60.0f;
        step.positionIterations = 8;
        // Keeps the order in which the contacts were added, with the empty one in the middle. The
        // order matters, since each constraint sees the positions left by the one before.
        std::vector<ktContact*> list;
        for (auto& c : contacts) list.push_back(c.get());
        return ktContactSolver(step, list.data(), static_cast<int32_t>(list.size()));
    }

    std::unique_ptr<ktWorld> world;
    ktBody *ground, *lower, *upper;
    // Declared after the world, so the contacts go before the shapes they point to.
    std::vector<std::unique_ptr<HandContact>> contacts;
    HandContact *below = nullptr, *above = nullptr;
};

TEST(ktContactSolver, PositionPassesOnTheSolversCopyMatchThePassesOnTheBodies) {
    for (int32_t iterations : {1, 3, 8}) {
        Stack copy, direct;
        ktContactSolver copySolver = copy.solver();
        // Three contacts go in and two constraints come out.
        ASSERT_EQ(copySolver.getConstraintCount(), 2);
        const bool copyOkay = copySolver.solvePositions(0.2f, iterations);

        ktContactSolver directSolver = direct.solver();
        bool directOkay = false;
        // Stops at the first pass that reports success, as the combined call does. One more pass
        // could move the bodies again and break the exact match.
        for (int32_t it = 0; it < iterations && !directOkay; ++it) directOkay = directSolver.solvePositions(0.2f);

        EXPECT_EQ(copyOkay, directOkay) << iterations;
        const ktBody* copyBodies[] = {copy.ground, copy.lower, copy.upper};
        const ktBody* directBodies[] = {direct.ground, direct.lower, direct.upper};
        for (int b = 0; b < 3; ++b) {
            SCOPED_TRACE(testing::Message() << iterations << " iterations, body " << b);
            // Both the sweep and the transform are compared, because the combined call has to
            // write its results back to each of them.
            EXPECT_EQ(copyBodies[b]->sweep.c, directBodies[b]->sweep.c);
            EXPECT_EQ(copyBodies[b]->sweep.a, directBodies[b]->sweep.a);
            EXPECT_EQ(copyBodies[b]->transform.R, directBodies[b]->transform.R);
            EXPECT_EQ(copyBodies[b]->transform.position, directBodies[b]->transform.position);
        }
        // Both boxes moved and turned; the ground did not.
        EXPECT_NE(copy.lower->sweep.a, 0.05f);
        EXPECT_NE(copy.upper->sweep.a, -0.2f);
        EXPECT_EQ(copy.ground->getWorldCenter(), ktVec2(0.0f, -1.0f));
    }
}

} // namespace
} // namespace kinetra
