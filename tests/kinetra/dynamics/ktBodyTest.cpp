/*
 * Checks a rigid body from the outside: mass, forces, placement, freezing, its shape list and its
 * joints. Each test builds its own world with makeWorld and works on bodies the world hands out as
 * raw pointers, which are used only while the world's unique_ptr is alive. State set by one call
 * is often the starting point of the next, so statements inside a test can't be reordered freely.
 * Broad phase proxies and contact counts show whether the body and its world still agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

using test::addBox;
using test::addCircle;
using test::makeWorld;

// A body defined with zero mass starts static with an inverse mass of 0. Computing the mass from a
// shape with density then makes it dynamic.
TEST(ktBody, MassComesFromDefinitionOrShapes) {
    auto world = makeWorld();
    ktBody* body = world->createBody(ktBodyDef(ktVec2(1.0f, 2.0f), 0.0f));
    EXPECT_TRUE(body->isStatic);
    EXPECT_EQ(body->getInverseMass(), 0.0f);

    // Density 1 and radius 2 give a mass of pi * 2^2 = 4 pi. The circle sits at local (3, 0) on a
    // body at (1, 2), so the world centre becomes (4, 2).
    ktCircleDef circle(1.0f, 2.0f);
    circle.localPosition = ktVec2(3.0f, 0.0f);
    ASSERT_NE(body->createShape(circle), nullptr);
    body->computeMassFromShapes();
    EXPECT_FALSE(body->isStatic);
    EXPECT_NEAR(body->getMass(), 4.0f * ktPi, 1e-4f);
    EXPECT_NEAR(body->getInverseMass(), 1.0f / (4.0f * ktPi), 1e-6f);
    EXPECT_EQ(body->getLocalCenter(), ktVec2(3.0f, 0.0f));
    EXPECT_NEAR(body->getWorldCenter().x, 4.0f, 1e-6f);
    EXPECT_NEAR(body->getWorldCenter().y, 2.0f, 1e-6f);
    // Inertia moved to the centre of mass: m r^2 / 2.
    EXPECT_NEAR(body->getInertia(), 4.0f * ktPi * 2.0f, 1e-3f);
    // The shape got a proxy again after the static/dynamic change.
    EXPECT_NE(body->getShapeList()->proxyId, nullProxy);
}

// Fixed rotation wins over an inertia given in the definition: 5 goes in and 0 comes out, while
// the mass of 2 still keeps the body dynamic.
TEST(ktBody, FixedRotationAndMasslessShapes) {
    auto world = makeWorld();
    ktBodyDef def;
    def.fixedRotation = true;
    def.massData.mass = 2.0f;
    def.massData.I = 5.0f;
    ktBody* fixed = world->createBody(def);
    EXPECT_EQ(fixed->getInertia(), 0.0f);
    EXPECT_EQ(fixed->getInverseInertia(), 0.0f);
    EXPECT_FALSE(fixed->isStatic);
    // addBox recomputes the mass from the shape, and that second route must not bring the inertia
    // back either.
    ktBody* boxed = addBox(*world, ktVec2(), 1.0f, 1.0f, 1.0f, 0.6f, 0.0f, def);
    EXPECT_EQ(boxed->getInverseInertia(), 0.0f);
    EXPECT_GT(boxed->getMass(), 0.0f);

    // A shape of density 0 adds no mass, so the body falls back to static and its centre stays at
    // the local origin instead of coming from a division by zero mass.
    ktBody* massless = addBox(*world, ktVec2(5.0f, 5.0f), 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(massless->isStatic);
    EXPECT_EQ(massless->getMass(), 0.0f);
    EXPECT_EQ(massless->getInertia(), 0.0f);
    EXPECT_EQ(massless->getLocalCenter(), ktVec2());
}

TEST(ktBody, ForcesTorquesAndImpulses) {
    auto world = makeWorld();
    ktBody* body = addCircle(*world, ktVec2(2.0f, 3.0f), 1.0f);
    // The body has to be asleep first, or the next check could not show that applyForce wakes it.
    body->putToSleep();
    ASSERT_TRUE(body->isSleeping());

    // A force through the centre of mass has no lever arm, so it adds no torque.
    body->applyForce(ktVec2(5.0f, 0.0f), body->getWorldCenter());
    EXPECT_FALSE(body->isSleeping());
    EXPECT_EQ(body->force, ktVec2(5.0f, 0.0f));
    EXPECT_EQ(body->torque, 0.0f);

    // The lever (1, 0) crossed with the force (0, 1) gives 1 * 1 - 0 * 0 = 1. Torques accumulate,
    // so the 2 applied next makes 3.
    body->applyForce(ktVec2(0.0f, 1.0f), body->getWorldCenter() + ktVec2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->torque, 1.0f);
    body->applyTorque(2.0f);
    EXPECT_FLOAT_EQ(body->torque, 3.0f);

    // An impulse changes the velocity at once, by impulse / mass. An impulse as large as the mass
    // therefore gives exactly one unit of speed, and none of spin because it acts at the centre.
    body->applyImpulse(ktVec2(0.0f, body->getMass()), body->getWorldCenter());
    EXPECT_NEAR(body->linearVelocity.y, 1.0f, 1e-6f);
    EXPECT_EQ(body->angularVelocity, 0.0f);

    // Sleeping drops the accumulated force and torque along with the velocity, so nothing left
    // over acts when the body wakes.
    body->putToSleep();
    EXPECT_EQ(body->force, ktVec2());
    EXPECT_EQ(body->linearVelocity, ktVec2());
    EXPECT_EQ(body->torque, 0.0f);
}

TEST(ktBody, FluidForceActsAboutTheBodyOrigin) {
    auto world = makeWorld();
    ktBody* body = addCircle(*world, ktVec2(1.0f, 1.0f), 1.0f);
    // The particle lies at offset (0, 1) from the body and pushes to the right, which turns the
    // body clockwise, hence the negative torque. The force of 2 arrives on the body as 1.
    ktFluidParticle particle(ktVec2(1.0f, 2.0f), 1.0f, 0.1f);
    particle.force = ktVec2(2.0f, 0.0f);
    body->applyFluidForce(particle);
    EXPECT_EQ(body->force, ktVec2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->torque, -0.05f);
}

TEST(ktBody, PointAndVelocityConversions) {
    auto world = makeWorld();
    ktBody* body = addCircle(*world, ktVec2(1.0f, 0.0f), 0.5f);
    // A quarter turn takes local (1, 0) to (0, 1), and adding the position (1, 0) gives (1, 1).
    // The checks allow a tolerance because the float cosine of pi / 2 is not exactly 0.
    ASSERT_TRUE(body->setTransform(ktVec2(1.0f, 0.0f), ktPi / 2.0f));
    ktVec2 p = body->getWorldPoint(ktVec2(1.0f, 0.0f));
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    ktVec2 back = body->getLocalPoint(p);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 0.0f, 1e-6f);
    body->angularVelocity = 2.0f;
    body->linearVelocity = ktVec2(1.0f, 0.0f);
    // The offset from the centre is r = (0, 1). Spin 2 adds (-2 * 1, 2 * 0) = (-2, 0) to the
    // linear velocity (1, 0), which leaves (-1, 0).
    ktVec2 v = body->getVelocityAtWorldPoint(ktVec2(1.0f, 1.0f));
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
}

TEST(ktBody, SetTransformMovesOrFreezes) {
    auto world = makeWorld();
    ktBody* body = addBox(*world, ktVec2(), 1.0f, 1.0f);
    ASSERT_TRUE(body->setTransform(ktVec2(10.0f, 5.0f), 0.5f));
    EXPECT_EQ(body->getPosition(), ktVec2(10.0f, 5.0f));
    EXPECT_FLOAT_EQ(body->getAngle(), 0.5f);

    // Outside the world box: frozen even though freezing is allowed or not.
    body->setFreezeAllowed(false);
    // A velocity other than zero is needed here so that the zero found later proves that freezing
    // cleared it.
    body->linearVelocity = ktVec2(3.0f, 0.0f);
    // makeWorld reaches 200 units from the origin, so x = 500 is outside. The failed move is
    // reported by the return value and the body loses its proxy.
    EXPECT_FALSE(body->setTransform(ktVec2(500.0f, 0.0f), 0.0f));
    EXPECT_TRUE(body->isFrozen());
    EXPECT_EQ(body->linearVelocity, ktVec2());
    EXPECT_EQ(body->getShapeList()->proxyId, nullProxy);
    // A frozen body refuses to move.
    EXPECT_FALSE(body->setTransform(ktVec2(0.0f, 0.0f), 0.0f));
}

TEST(ktBody, UnfrozenBodyGetsItsProxiesBackAndCollidesAgain) {
    // Without gravity, only the contact with the wall can move the body.
    auto world = makeWorld(ktVec2());
    ktBody* wall = addBox(*world, ktVec2(0.0f, 0.0f), 1.0f, 5.0f, 0.0f);
    ktBody* body = addBox(*world, ktVec2(10.0f, 0.0f), 1.0f, 1.0f);
    ASSERT_FALSE(body->setTransform(ktVec2(500.0f, 0.0f), 0.0f));
    ASSERT_TRUE(body->isFrozen());

    body->unfreeze();
    EXPECT_FALSE(body->isFrozen());
    // The wall spans x from -1 to 1 and the body now spans -0.5 to 1.5, so they overlap. The
    // contact must exist before the first step, which means that the move itself finds the new
    // pair.
    ASSERT_TRUE(body->setTransform(ktVec2(0.5f, 0.0f), 0.0f));
    EXPECT_NE(body->getShapeList()->proxyId, nullProxy);
    ASSERT_EQ(world->getContactCount(), 1);
    test::run(*world, 1);
    // The overlap with the wall pushes the body out.
    EXPECT_GT(body->getPosition().x, 0.5f);
    EXPECT_EQ(wall->getPosition(), ktVec2());

    // A body frozen inside the world box gets its proxies at once.
    ktBody* other = addCircle(*world, ktVec2(-20.0f, 0.0f), 0.5f);
    other->setFreezeAllowed(true);
    ASSERT_FALSE(other->setTransform(ktVec2(-500.0f, 0.0f), 0.0f));
    // setTransform refuses a frozen body, so setWorldCenter brings it back inside. Unfreezing then
    // needs no further move to restore the proxy.
    other->setWorldCenter(ktVec2(-20.0f, 0.0f));
    other->unfreeze();
    EXPECT_NE(other->getShapeList()->proxyId, nullProxy);
}

// With no shapes there is nothing to place in the broad phase, so the update reports failure.
// Unlike setTransform above, it freezes the body only if the definition allows it.
TEST(ktBody, UpdateShapeProxiesFailsWithoutShapesAndFreezesWhenAllowed) {
    auto world = makeWorld();
    ktBody* bare = world->createBody(ktBodyDef(ktVec2(), 0.0f));
    EXPECT_FALSE(bare->updateShapeProxies());
    EXPECT_TRUE(bare->isFrozen());

    ktBodyDef def;
    def.allowFreeze = false;
    ktBody* keep = world->createBody(def);
    EXPECT_FALSE(keep->updateShapeProxies());
    EXPECT_FALSE(keep->isFrozen());
}

TEST(ktBody, DestroyShapeKeepsTheRestOfTheList) {
    // Removing the first, second and third shape in turn covers both ends and the middle of the
    // linked list, whichever way createShape links it. Each pass needs a fresh world with all
    // three shapes.
    for (int victim = 0; victim < 3; ++victim) {
        auto world = makeWorld();
        ktBody* body = world->createBody(ktBodyDef());
        ktShape* shapes[3];
        for (int i = 0; i < 3; ++i) {
            ktCircleDef def(1.0f, 0.5f);
            def.localPosition = ktVec2(float(i), 0.0f);
            shapes[i] = body->createShape(def);
        }
        body->destroyShape(shapes[victim]);
        EXPECT_EQ(body->getShapeCount(), 2);
        int found = 0;
        for (ktShape* s = body->getShapeList(); s; s = s->next) {
            // The destroyed shape is gone by now; its address is only compared, never read.
            EXPECT_NE(s, shapes[victim]);
            ++found;
        }
        EXPECT_EQ(found, 2);
        EXPECT_EQ(world->getProxyCount(), 2);
    }
}

TEST(ktBody, EdgeLoopBecomesLinkedEdges) {
    auto world = makeWorld();
    ktBody* body = world->createBody(ktBodyDef());
    ktEdgeDef def;
    // Four corners in counterclockwise order give four edges. The shape returned is the closing
    // edge, from the last corner (0, 10) to the first (0, 0).
    def.vertices = {ktVec2(0, 0), ktVec2(10, 0), ktVec2(10, 10), ktVec2(0, 10)};
    auto* first = dynamic_cast<ktEdge*>(body->createShape(def));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(body->getShapeCount(), 4);
    EXPECT_EQ(first->getVertex1(), ktVec2(0, 10));
    EXPECT_EQ(first->getVertex2(), ktVec2(0, 0));
    ktEdge* second = first->getNextEdge();
    ASSERT_NE(second, nullptr);
    // The core vertex is the corner (0, 0) moved 0.04 inwards along both axes. Neighbouring edges
    // must agree on it exactly, or the core outline would have a gap.
    EXPECT_NEAR(first->getCoreVertex2().x, 0.04f, 1e-5f);
    EXPECT_NEAR(first->getCoreVertex2().y, 0.04f, 1e-5f);
    EXPECT_EQ(first->getCoreVertex2(), second->getCoreVertex1());
    EXPECT_TRUE(first->isCorner2Convex());
    // The loop closes back on the first edge.
    ktEdge* e = first;
    for (int i = 0; i < 4; ++i) e = e->getNextEdge();
    EXPECT_EQ(e, first);

    // Destroying an edge leaves no neighbour pointing at it.
    ktEdge* third = second->getNextEdge();
    body->destroyShape(second);
    EXPECT_EQ(first->getNextEdge(), nullptr);
    EXPECT_EQ(third->getPrevEdge(), nullptr);
    EXPECT_EQ(body->getShapeCount(), 3);

    // A plain definition that claims to be an edge chain has no points to read.
    ktShapeDef pretender;
    pretender.type = edgeShape;
    EXPECT_THROW(body->createShape(pretender), zq::core::Exception);

    ktEdgeDef tooShort;
    // An open chain needs two points for one edge. A single point yields null and leaves the shape
    // count at 3.
    tooShort.isLoop = false;
    tooShort.vertices = {ktVec2(1, 1)};
    EXPECT_EQ(body->createShape(tooShort), nullptr);
    EXPECT_EQ(body->getShapeCount(), 3);
}

// Only a direct joint between two bodies counts, and the answer is the same from either side.
TEST(ktBody, JointPreventsCollisionFollowsCollideConnected) {
    auto world = makeWorld();
    ktBody* a = addCircle(*world, ktVec2(0, 0), 1.0f);
    ktBody* b = addCircle(*world, ktVec2(5, 0), 1.0f);
    ktBody* c = addCircle(*world, ktVec2(10, 0), 1.0f);
    EXPECT_FALSE(a->jointPreventsCollision(b));

    test::ktTestJointDef apart;
    apart.body1 = a;
    apart.body2 = b;
    world->createJoint(apart);
    EXPECT_TRUE(a->jointPreventsCollision(b));
    EXPECT_TRUE(b->jointPreventsCollision(a));

    test::ktTestJointDef together;
    together.body1 = b;
    together.body2 = c;
    together.collideConnected = true;
    world->createJoint(together);
    // b and c are joined but may collide. a and c are linked only through b, which does not stop
    // them from colliding.
    EXPECT_FALSE(c->jointPreventsCollision(b));
    EXPECT_FALSE(a->jointPreventsCollision(c));
}

} // namespace
} // namespace kinetra
