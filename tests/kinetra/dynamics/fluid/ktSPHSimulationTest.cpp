/*
 * Checks fluid particles first in a bare simulation and then inside a stepped world. The bare
 * tests add particles by hand, link neighbours in both directions where a pair must interact, run
 * single updates and compare density, pressure, force and position with worked values. One test
 * calls the collision response on a particle directly. The last two give particles to a world with
 * solid shapes and look at the outcome after many steps, with wide bounds instead of exact values.
 */
#include "kinetra/dynamics/fluid/ktSPHSimulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"

using namespace kinetra;

namespace {

// Fills in both dt and its inverse, 60 for a step of 1/60. dt must not be 0.
ktTimeStep stepOf(float dt) {
    ktTimeStep step;
    step.dt = dt;
    step.inverseDt = 1.0f / dt;
    return step;
}

// Keeps the particles alive while the simulation works on raw pointers to them. Each has its own
// allocation, so its address stays valid when the vector grows.
struct Particles {
    ktSPHSimulation sim{nullptr};
    std::vector<std::unique_ptr<ktFluidParticle>> owned;
    ktFluidParticle* add(ktVec2 at, float mass = 1.0f) {
        owned.push_back(std::make_unique<ktFluidParticle>(at, mass, 0.1f));
        sim.addParticle(owned.back().get());
        return owned.back().get();
    }
    // addNeighbour is called both ways so that each particle sees the other.
    static void link(ktFluidParticle* a, ktFluidParticle* b) {
        a->addNeighbour(b);
        b->addNeighbour(a);
    }
};

} // namespace

TEST(ktSPHSimulationTest, ALoneParticleHasItsOwnDensityAndNoForce) {
    Particles p;
    ktFluidParticle* a = p.add({0, 0}, 2.0f);
    EXPECT_EQ(a->getType(), fluidParticleShape);
    // The single entry is the particle itself, which is why a lone particle still has a density.
    EXPECT_EQ(a->neighbours.size(), 1u);
    p.sim.update(ktVec2(0, 0), stepOf(1.0f / 60));
    // The kernel's bracket at zero distance, where FLT_EPSILON stands in for the squared distance.
    float e = p.sim.poly6.h2 - FLT_EPSILON;
    EXPECT_FLOAT_EQ(a->density, 2.0f * p.sim.poly6.factor * e * e * e);
    // Pressure is linear in density and passes through 0 at a density of 100, so it is negative
    // below that.
    EXPECT_FLOAT_EQ(a->pressure, (a->density - 100.0f) * 0.1f);
    EXPECT_EQ(a->force, ktVec2(0, 0));
    EXPECT_EQ(a->position, ktVec2(0, 0));
}

TEST(ktSPHSimulationTest, FreeFallIsDampedPositionBasedIntegration) {
    Particles p;
    ktFluidParticle* a = p.add({0, 0});
    // One step of gravity moves the particle by g * dt * dt, here 10 / 3600 or about 0.0028.
    const float drop = 10.0f / 3600.0f;
    p.sim.update(ktVec2(0, -10), stepOf(1.0f / 60));
    EXPECT_NEAR(a->position.y, -drop, 1e-7f);
    // Velocity is the step's displacement divided by dt, about -0.167.
    EXPECT_NEAR(a->velocity.y, -drop * 60, 1e-5f);
    p.sim.update(ktVec2(0, -10), stepOf(1.0f / 60));
    // The second step carries 0.99 of the previous displacement and adds a new drop, for a total
    // of 2.99 drops.
    EXPECT_NEAR(a->position.y, -drop - (0.99f * drop + drop), 1e-6f);

    // Without mass a particle keeps falling by gravity alone.
    a->setMass(0.0f);
    EXPECT_EQ(a->invMass, 0.0f);
    // A large sideways force must leave x untouched, because the inverse mass is 0.
    a->force = ktVec2(1000, 0);
    p.sim.update(ktVec2(0, -10), stepOf(1.0f / 60));
    EXPECT_EQ(a->position.x, 0.0f);
}

TEST(ktSPHSimulationTest, CloseNeighboursAreSeparatedAndPushedApart) {
    Particles p;
    ktFluidParticle* a = p.add({0, 0});
    ktFluidParticle* b = p.add({0.05f, 0});
    Particles::link(a, b);
    p.sim.update(ktVec2(0, 0), stepOf(1.0f / 60));
    // The smallest gap the update leaves between linked neighbours, half the smoothing length.
    const float d0 = p.sim.smoothingLength * 0.5f;
    EXPECT_GE(distance(a->position, b->position), d0 - 1e-5f);
    // The pair is moved symmetrically, along the line between them.
    EXPECT_NEAR(a->position.x + b->position.x, 0.05f, 1e-5f);
    EXPECT_NEAR(a->position.y, 0.0f, 1e-6f);
    // Dense particles repel: the pressure force pushes each away from the other.
    EXPECT_LT(a->force.x, 0.0f);
    EXPECT_GT(b->force.x, 0.0f);
    p.sim.resetForces();
    EXPECT_EQ(a->force, ktVec2(0, 0));

    // Coincident particles are pulled apart vertically.
    Particles q;
    // With both particles at one point there is no line between them to separate along, so a fixed
    // axis has to be used.
    ktFluidParticle* c = q.add({1, 1});
    ktFluidParticle* d = q.add({1, 1});
    Particles::link(c, d);
    q.sim.update(ktVec2(0, 0), stepOf(1.0f / 60));
    // The absolute value leaves open which of the two moves up.
    EXPECT_NEAR(std::abs(c->position.y - d->position.y), d0, 1e-4f);
    EXPECT_FLOAT_EQ(c->position.x, d->position.x);
}

TEST(ktSPHSimulationTest, CollisionResponseKeepsReflectedAndTangentialMotion) {
    struct Case {
        float restitution, friction;
        ktVec2 expectedStep;
    };
    // Moving (1, -1) per step into a floor whose normal is (0, 1).
    for (const Case& c : {Case{0, 0, {1, 0}}, Case{0, 1, {0, 0}}, Case{1, 0, {1, 1}}, Case{0.5f, 0.5f, {0.5f, 0.5f}}}) {
        // A fresh particle for each case, since the response changes both its current and its
        // previous position.
        ktFluidParticle a(ktVec2(0, 0), 1.0f, 0.1f);
        a.previousPosition = ktVec2(-1, 1);
        a.resolveCollision(ktVec2(0, -0.25f), ktVec2(0, 1), c.restitution, c.friction);
        // The first argument is subtracted from the position, which lifts the particle by 0.25 out
        // of the floor.
        EXPECT_EQ(a.position, ktVec2(0, 0.25f));
        // Motion is stored as the gap between the two positions, so the response shows up here and
        // not in a velocity field.
        ktVec2 v = a.position - a.previousPosition;
        EXPECT_NEAR(v.x, c.expectedStep.x, 1e-6f);
        EXPECT_NEAR(v.y, c.expectedStep.y, 1e-6f);
    }
}

TEST(ktSPHSimulationTest, RemovedParticlesLeaveNeighbourMapsAndIdsAreNotReused) {
    Particles p;
    ktFluidParticle* a = p.add({0, 0});
    ktFluidParticle* b = p.add({0.1f, 0});
    Particles::link(a, b);
    // The particle leaves the simulation but is still owned by the helper, so its id can be read
    // below.
    p.sim.removeParticle(b);
    EXPECT_EQ(p.sim.getParticleCount(), 1);
    EXPECT_EQ(a->neighbours.count(b->id), 0u);
    ktFluidParticle* c = p.add({5, 5});
    // The count has dropped back to 1 by now, so an id taken from the count could repeat one
    // already used.
    EXPECT_NE(c->id, a->id);
    EXPECT_NE(c->id, b->id);
}

TEST(ktSPHSimulationTest, ParticlesInATankUnderGravityStayFiniteAndInside) {
    ktWorld world(ktAABB(ktVec2(-20, -20), ktVec2(20, 20)), ktVec2(0, -10), true);
    // An open tank of static boxes: floor at y = 0, walls at x = -1.5 and 1.5.
    ktBody* tank = world.createBody(ktBodyDef(ktVec2(0, 0), 0.0f));
    // Each row holds half width, half height and centre. Walls 0.25 thick on each side of x =
    // -1.75 and 1.75 put the inner faces at -1.5 and 1.5, with tops at y = 5.5.
    for (auto [hx, hy, cx, cy] :
         {std::array<float, 4>{2.0f, 0.25f, 0.0f, -0.25f}, std::array<float, 4>{0.25f, 3.0f, -1.75f, 2.5f},
          std::array<float, 4>{0.25f, 3.0f, 1.75f, 2.5f}}) {
        ktPolyDef def(0.0f, {});
        def.makeOrientedBox(hx, hy, ktVec2(cx, cy), 0.0f);
        def.restitution = 0.2f;
        def.friction = 0.1f;
        tank->createShape(def);
    }

    std::vector<ktFluidParticle*> particles;
    // 144 particles at a spacing of 0.2, with x from -1.1 to 1.1 and y from 0.5 to 2.7.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            auto* p = new ktFluidParticle(ktVec2(-1.1f + 0.2f * float(i), 0.5f + 0.2f * float(j)), 1.0f, 0.1f);
            world.addFluidParticle(p);
            particles.push_back(p);
        }
    }
    // Four seconds of simulated time.
    for (int step = 0; step < 240; ++step) world.step(1.0f / 60.0f, 5, 1);

    // The block starts with a mean height of 1.6, so a final mean below 1 shows that it fell and
    // spread.
    float meanY = 0.0f;
    for (const ktFluidParticle* p : particles) {
        ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
        // The bounds allow 0.1 of sinking into the walls and the floor.
        EXPECT_GT(p->position.x, -1.6f);
        EXPECT_LT(p->position.x, 1.6f);
        EXPECT_GT(p->position.y, -0.1f);
        EXPECT_LT(p->position.y, 6.0f);
        EXPECT_LT(p->velocity.length(), 10.0f);
        meanY += p->position.y / float(particles.size());
    }
    // The fluid has settled downwards.
    EXPECT_LT(meanY, 1.0f);
}

TEST(ktSPHSimulationTest, AParticleOnAnEdgeChainIsHarmless) {
    ktWorld world(ktAABB(ktVec2(-20, -20), ktVec2(20, 20)), ktVec2(0, -10), true);
    ktBody* ground = world.createBody(ktBodyDef(ktVec2(0, 0), 0.0f));
    ktEdgeDef chain;
    chain.vertices = {ktVec2(-5, 0), ktVec2(5, 0)};
    // Left open, the two vertices give one edge and no second one running back.
    chain.isLoop = false;
    ground->createShape(chain);

    auto* p = new ktFluidParticle(ktVec2(0, 0.05f), 1.0f, 0.1f);
    world.addFluidParticle(p);
    for (int step = 0; step < 30; ++step) world.step(1.0f / 60.0f, 5, 1);
    EXPECT_TRUE(std::isfinite(p->position.y));
    // The particle starts 0.05 above the edge and ends below it, so the edge does not hold it up.
    EXPECT_LT(p->position.y, 0.0f);
}
