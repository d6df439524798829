/*
 * Checks force generators by building each one on a body, calling update() directly and reading
 * the force and torque it left there. As the world is not stepped in those tests, its gravity adds
 * nothing to the results. Forces are cleared between updates so that each check sees one
 * contribution, while velocities stay set until changed. One test registers a generator with the
 * world and steps it, and the last ones look at buoyancy, down to the clipping of single triangles
 * at the surface.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/forces/ktAttractor.hpp"
#include "kinetra/dynamics/forces/ktBungee1.hpp"
#include "kinetra/dynamics/forces/ktBungee2.hpp"
#include "kinetra/dynamics/forces/ktBuoyancy.hpp"
#include "kinetra/dynamics/forces/ktDrag.hpp"
#include "kinetra/dynamics/forces/ktGravity.hpp"
#include "kinetra/dynamics/forces/ktRepulsor.hpp"
#include "kinetra/dynamics/forces/ktSpring1.hpp"
#include "kinetra/dynamics/forces/ktSpring2.hpp"
#include "kinetra/dynamics/forces/ktStayUprightSpring.hpp"
#include "kinetra/dynamics/forces/ktThruster.hpp"
#include "kinetra/dynamics/forces/ktWind.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"

using namespace kinetra;

namespace {

void expectNear(const ktVec2& v, float x, float y, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

// Gives each test its own world with gravity (0, -10), which buoyancy depends on.
struct ForcesTest : ::testing::Test {
    ktWorld world{ktAABB(ktVec2(-100, -100), ktVec2(100, 100)), ktVec2(0, -10), true};

    // A dynamic body with a unit circle of density 1 at its origin.
    ktBody* ball(ktVec2 at, float angle = 0.0f) {
        ktBody* b = world.createBody(ktBodyDef(at, angle));
        b->createShape(ktCircleDef(1.0f, 1.0f));
        // With density 1 and radius 1 the mass comes out as pi.
        b->computeMassFromShapes();
        return b;
    }
    ktBody* bodyWith(const ktShapeDef& def, ktVec2 at) {
        ktBody* b = world.createBody(ktBodyDef(at, 0.0f));
        b->createShape(def);
        b->computeMassFromShapes();
        return b;
    }
    // Leaves the velocities alone, so damping in a later check still sees the motion set earlier.
    static void clearForces(ktBody* b) {
        b->force = ktVec2();
        b->torque = 0.0f;
    }
};

} // namespace

TEST_F(ForcesTest, AttractorPullsWithTheDistanceVectorBeyondItsInnerRadius) {
    ktBody* b = ball({0, 0});
    ktAttractor attractor(b, ktVec2(0, 0), 2.0f, 1.0f, 3.0f);
    EXPECT_TRUE(attractor.active);
    // The constructor also attaches the generator to its body.
    EXPECT_EQ(b->forceGenerator, &attractor);

    struct Case {
        ktVec2 at;
        ktVec2 force;
    };
    // d points from the body to the centre; t ramps from 0 at 1 to 1 at 3.
    for (const Case& c : {Case{{0, 0}, {0, 0}}, Case{{0.5f, 0}, {0, 0}}, Case{{1, 0}, {0, 0}}, Case{{2, 0}, {-2, 0}},
                          Case{{0, -3}, {0, 6}}, Case{{10, 0}, {-20, 0}}}) {
        // The force is strength * t * d. At (2, 0), t is 0.5 and d is (-2, 0), giving 2 * 0.5 * -2
        // = -2. At (10, 0), t stays at 1 but d keeps growing, so the pull is 20.
        b->setTransform(c.at, 0.0f);
        clearForces(b);
        attractor.update();
        expectNear(b->force, c.force.x, c.force.y);
        EXPECT_EQ(b->torque, 0.0f);
    }
}

TEST_F(ForcesTest, AttractorRegisteredWithTheWorldDrawsTheBodyIn) {
    // Without gravity the attractor is the one thing moving the body, so it should stay on the x
    // axis.
    world.setGravity(ktVec2(0, 0));
    ktBody* b = ball({20, 0});
    world.addForceGenerator(new ktAttractor(b, ktVec2(0, 0), 1.0f, 1.0f, 30.0f));
    float start = b->getPosition().length();
    // In one second the pull of about 13 on a mass of pi moves the body by roughly 2, well over
    // the margin of 1 below.
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60.0f, 5, 1);
    EXPECT_LT(b->getPosition().length(), start - 1.0f);
    EXPECT_LT(b->linearVelocity.x, 0.0f);
    EXPECT_NEAR(b->getPosition().y, 0.0f, 1e-4f);
}

TEST_F(ForcesTest, RepulsorPushesFullyInsideAndNotAtAllBeyond) {
    ktBody* b = ball({0, 0});
    ktRepulsor repulsor(b, ktVec2(0, 0), 4.0f, 1.0f, 3.0f);
    // At the exact centre there is no direction to push in, so a fixed diagonal is used, with 4 /
    // sqrt(2) on each axis.
    const float diagonal = 4.0f / std::sqrt(2.0f);
    struct Case {
        ktVec2 at;
        ktVec2 force;
    };
    for (const Case& c : {Case{{0, 0}, {-diagonal, -diagonal}}, Case{{0.5f, 0}, {4, 0}}, Case{{0, -2}, {0, -2}},
                          Case{{3, 0}, {0, 0}}, Case{{7, 0}, {0, 0}}}) {
        // Unlike the attractor, the push does not grow with distance. It is 4 up to radius 1, half
        // of that at radius 2, and 0 from radius 3 on.
        b->setTransform(c.at, 0.0f);
        clearForces(b);
        repulsor.update();
        expectNear(b->force, c.force.x, c.force.y, 1e-3f);
    }
}

TEST_F(ForcesTest, OneBodySpringsAndBungees) {
    ktBody* b = ball({3, 4});
    // Zero rest length: -stiffness * d, no torque from the body origin.
    ktSpring1 spring(b, ktVec2(0, 0), ktVec2(0, 0), 0.0f, 2.0f, 0.0f);
    spring.update();
    expectNear(b->force, -6, -8);
    EXPECT_EQ(b->torque, 0.0f);

    // Rest length 3 of a length 5: pulls with 2 * (5 - 3) towards the anchor.
    clearForces(b);
    // The pull of 4 splits along (-0.6, -0.8) into (-2.4, -3.2).
    spring.restLength = 3.0f;
    spring.update();
    expectNear(b->force, -2.4f, -3.2f, 1e-3f);

    // Moving away, damping adds to the pull; an off-centre point adds torque.
    clearForces(b);
    // This velocity points straight away from the anchor at speed 5, so damping acts along the
    // spring.
    b->linearVelocity = ktVec2(3, 4);
    spring.damping = 1.0f;
    spring.update();
    EXPECT_GT(b->force.length(), 4.0f + 1e-3f);
    clearForces(b);
    spring.connectionPoint = ktVec2(0, 1);
    spring.update();
    EXPECT_NE(b->torque, 0.0f);

    // A bungee shorter than its rest length does nothing, damping included.
    clearForces(b);
    // The rest length 6 exceeds the distance 5. The body is still moving, so a zero force shows
    // that damping is switched off too.
    ktBungee1 bungee(b, ktVec2(0, 0), ktVec2(0, 0), 6.0f, 2.0f, 1.0f);
    bungee.update();
    EXPECT_EQ(b->force, ktVec2(0, 0));
    EXPECT_EQ(b->torque, 0.0f);
    bungee.restLength = 3.0f;
    // Damping is removed because the leftover velocity would otherwise change the expected pull.
    bungee.damping = 0.0f;
    bungee.update();
    expectNear(b->force, -2.4f, -3.2f, 1e-3f);
}

TEST_F(ForcesTest, TwoBodySpringsActEquallyAndOppositely) {
    ktBody* a = ball({0, 0});
    ktBody* b = ball({4, 0});
    ktSpring2 spring(a, ktVec2(0, 0.5f), b, ktVec2(0, -0.5f), 1.0f, 3.0f, 0.5f);
    a->linearVelocity = ktVec2(-1, 0);
    spring.update();
    // The two forces must cancel, or the spring would give the pair momentum from nothing.
    expectNear(a->force + b->force, 0, 0);
    EXPECT_GT(a->force.x, 0.0f);
    // Each torque uses its own lever arm.
    EXPECT_NEAR(a->torque, cross(ktVec2(0, 0.5f), a->force), 1e-4f);
    EXPECT_NEAR(b->torque, -cross(ktVec2(0, -0.5f), -b->force), 1e-4f);
    EXPECT_TRUE(spring.actsOn(a));
    EXPECT_TRUE(spring.actsOn(b));

    clearForces(a);
    clearForces(b);
    // The bodies are 4 apart, well short of the rest length 10, so the slack cord stays idle even
    // though a is moving.
    ktBungee2 slack(a, ktVec2(0, 0), b, ktVec2(0, 0), 10.0f, 3.0f, 0.5f);
    slack.update();
    EXPECT_EQ(a->force, ktVec2(0, 0));
    EXPECT_EQ(b->force, ktVec2(0, 0));
}

TEST_F(ForcesTest, DragGravityWindAndStayUpright) {
    ktBody* b = ball({0, 0});
    ktDrag drag(b, 0.5f, 0.25f);
    drag.update();
    // A body at rest has no direction of motion, and the result must be a plain zero.
    EXPECT_EQ(b->force, ktVec2(0, 0));
    b->linearVelocity = ktVec2(0, -2);
    drag.update();
    // At speed 2 the linear part gives 1 and the quadratic part 1, so the drag is 2 against the
    // motion.
    expectNear(b->force, 0, 0.5f * 2 + 0.25f * 4);

    clearForces(b);
    Gravity gravity(b, ktVec2(0, -3));
    gravity.update();
    // This force scales with mass, unlike the wind below, which is applied as given.
    expectNear(b->force, 0, -3 * b->getMass());

    clearForces(b);
    ktWind wind(b, ktVec2(7, 1));
    wind.update();
    expectNear(b->force, 7, 1);

    clearForces(b);
    b->setAngle(0.25f);
    b->angularVelocity = 2.0f;
    ktStayUprightSpring upright(b, ktVec2(0, 1), 4.0f, 0.5f);
    EXPECT_NEAR(upright.upAngle, ktPi / 2, 1e-6f);
    upright.update();
    // Stiffness times the remaining angle, less damping times the spin: 4 * 1.3208 - 1, or about
    // 4.28.
    EXPECT_NEAR(b->torque, 4.0f * (ktPi / 2 - 0.25f) - 0.5f * 2.0f, 1e-4f);
}

TEST_F(ForcesTest, GeneratorsWithoutTheirBodiesStayInactive) {
    ktBody* b = ball({0, 0});
    ktWind orphan(nullptr, ktVec2(1, 0));
    ktAttractor lost(nullptr, ktVec2(0, 0), 1.0f, 0.0f, 1.0f);
    // One missing body is enough to make a spring inactive, yet it still answers for the body it
    // does have.
    ktSpring2 halfTied(b, ktVec2(), nullptr, ktVec2(), 1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(orphan.active);
    EXPECT_FALSE(lost.active);
    EXPECT_FALSE(halfTied.active);
    ktThruster idle(nullptr, ktVec2(1, 0), ktVec2());
    // The switch must work without a body, as there is nothing to wake.
    idle.setThrusting(true);
    EXPECT_TRUE(idle.isThrusting());
    EXPECT_FALSE(idle.active);
    // A null argument does not match the generator's own null body.
    EXPECT_FALSE(orphan.actsOn(nullptr));
    EXPECT_TRUE(halfTied.actsOn(b));
}

TEST_F(ForcesTest, ThrusterTurnsWithTheBodyAndWakesItOnlyWhenSwitchedOn) {
    ktBody* b = ball({5, 5}, ktPi / 2);
    ktThruster thruster(b, ktVec2(1, 0), ktVec2(0, -1));
    // A thruster starts switched off, so the first update adds nothing.
    thruster.update();
    EXPECT_EQ(b->force, ktVec2(0, 0));

    b->putToSleep();
    // Switching off must not wake the body; the next call shows that switching on does.
    thruster.setThrusting(false);
    EXPECT_TRUE(b->isSleeping());
    thruster.setThrusting(true);
    EXPECT_FALSE(b->isSleeping());
    EXPECT_TRUE(thruster.isThrusting());

    thruster.update();
    // Rotated a quarter turn: force (0, 1) at lever arm (1, 0).
    expectNear(b->force, 0, 1);
    EXPECT_NEAR(b->torque, 1.0f, 1e-5f);
}

TEST_F(ForcesTest, BuoyancyLiftsTheSubmergedAreaAlongTheNormal) {
    ktPolyDef boxDef(1.0f, {});
    boxDef.makeBox(1.0f, 1.0f);
    ktBody* box = bodyWith(boxDef, {0, 0});
    // The same gravity as the fixture's world, needed to work out the expected lift.
    const float density = 2.0f, g = -10.0f;
    struct Case {
        float surface;
        float submergedArea;
    };
    // Above the box, through its middle, below it.
    for (const Case& c : {Case{5.0f, 4.0f}, Case{0.0f, 2.0f}, Case{0.5f, 3.0f}, Case{-5.0f, 0.0f}}) {
        clearForces(box);
        ktBuoyancy buoyancy(box, density, 0.0f, 0.0f, ktVec2(0, 0), ktVec2(0, -1), c.surface);
        buoyancy.update();
        // The box is 2 wide and reaches down to y = -1, so a surface at 0.5 covers 1.5 * 2 = 3.
        // The lift is then 2 * 3 * 10 = 60, upwards because g is negative.
        expectNear(box->force, 0, -density * c.submergedArea * g, 1e-3f);
    }

    // Drag follows the fluid's velocity relative to the body.
    clearForces(box);
    ktBuoyancy current(box, density, 1.0f, 0.0f, ktVec2(3, 0), ktVec2(0, -1), 5.0f);
    current.update();
    // The box is at rest and fully under water, so the relative velocity is 3 and the force is 3
    // times its mass of 4.
    EXPECT_NEAR(box->force.x, 3.0f * box->getMass(), 1e-3f);
}

TEST_F(ForcesTest, BuoyancyOfAHalfSubmergedCircleActsAtItsWetCentroid) {
    ktCircleDef def(1.0f, 1.0f);
    def.localPosition = ktVec2(0, 0);
    ktBody* b = bodyWith(def, {0, 0});
    // A horizontal normal makes the torque reveal the centroid's height.
    ktBuoyancy buoyancy(b, 1.0f, 0.0f, 0.0f, ktVec2(0, 0), ktVec2(1, 0), 0.0f);
    buoyancy.update();
    const float wetArea = ktPi / 2;
    float lift = wetArea * -10.0f;
    EXPECT_NEAR(b->force.x, lift, 1e-3f);
    // The centroid of a half disc lies 4r / (3 pi) from its flat side, here 0.424 below the
    // surface. The lower half is the wet one even with a sideways normal, and the torque is about
    // -6.67.
    const float centroidY = -4.0f / (3.0f * ktPi);
    EXPECT_NEAR(b->torque, -centroidY * lift, 1e-3f);
}

TEST_F(ForcesTest, ClippingKeepsTheWetPartOfATriangle) {
    ktBody* b = ball({0, 0});
    ktBuoyancy buoyancy(b, 1.0f, 0.0f, 0.0f, ktVec2(), ktVec2(0, -1), 0.0f);
    // Adds up the areas of the pieces that clipTriangle leaves in clippedTriangles, reading just
    // the first n.
    auto wetArea = [&](const ktTri2& t) {
        int n = buoyancy.clipTriangle(t);
        float area = 0.0f;
        for (int i = 0; i < n; ++i) {
            const ktTri2& c = buoyancy.clippedTriangles[i];
            area += ktAbs(cross(c.b - c.a, c.c - c.a)) * 0.5f;
        }
        return std::make_pair(n, area);
    };
    struct Case {
        ktTri2 triangle;
        int count;
        float area;
    };
    // A right triangle of area 2 with corners (0,y0), (2,y0), (0,y0+2).
    auto tri = [](float y0) { return ktTri2(ktVec2(0, y0), ktVec2(2, y0), ktVec2(0, y0 + 2)); };
    // The surface is y = 0. tri(-1) loses a tip of area 0.5 and leaves a four-sided part, hence
    // two pieces and 1.5. tri(-2) touches the surface with its top corner and still gives two
    // pieces, while tri(0) rests on it and counts as dry.
    for (const Case& c :
         {Case{tri(-3), 1, 2.0f}, Case{tri(1), -1, 0.0f}, Case{tri(-1), 2, 1.5f}, Case{tri(-2), 2, 2.0f},
          Case{tri(0), -1, 0.0f}, Case{ktTri2(ktVec2(0, 1), ktVec2(2, 1), ktVec2(1, -1)), 1, 0.5f}}) {
        auto [n, area] = wetArea(c.triangle);
        // Zero and negative counts both mean nothing is wet, so they are treated as one result.
        EXPECT_EQ(n < 1 ? -1 : n, c.count) << c.triangle.a.y;
        EXPECT_NEAR(area, c.area, 1e-5f) << c.triangle.a.y;
    }
    // The crossing points are kept in order of x.
    buoyancy.clipTriangle(ktTri2(ktVec2(2, 1), ktVec2(0, 1), ktVec2(1, -1)));
    // The crossings are at x = 0.5 and 1.5, though here the corner at x = 2 is given first.
    EXPECT_LT(buoyancy.crossingPoints[0].x, buoyancy.crossingPoints[1].x);
}
