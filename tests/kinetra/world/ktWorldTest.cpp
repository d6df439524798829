// The world's own operations: creation, destruction, joints, queries,
// listeners and what it refuses while it steps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"
#include "zq/core/Exception.hpp"
#include "zq/core/Modules.hpp"

namespace kinetra {
namespace {

using test::addBox;
using test::addCircle;
using test::makeWorld;
using test::run;

// Checks the world's records after bodies, joints, shapes, particles and generators are added,
// removed or refused, and what its ray and box queries return. Refusal takes two forms: changes
// tried during a step give null or false or have no effect, while a wrong definition or a full
// broad phase throws. After either, the tests read counts and lists again, so that a change left
// half done would show. The last tests make a step itself throw and then go on using the same
// world.
TEST(ktWorld, NewWorldHoldsOnlyTheGroundBody) {
    auto world = makeWorld();
    EXPECT_EQ(world->getBodyCount(), 1);
    EXPECT_EQ(world->getJointCount(), 0);
    ASSERT_NE(world->getGroundBody(), nullptr);
    EXPECT_EQ(world->getBodyList(), world->getGroundBody());
    EXPECT_TRUE(world->getGroundBody()->isStatic);
    EXPECT_EQ(world->getGroundBody()->getShapeCount(), 0);
    EXPECT_FALSE(world->isLocked());

    ktBody* a = world->createBody(ktBodyDef());
    ktBody* b = world->createBody(ktBodyDef());
    // New bodies go to the head of the list, so it now reads b, a, ground.
    EXPECT_EQ(world->getBodyList(), b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    // Removing a from the middle has to relink both neighbours, which the next two checks read
    // from either side.
    world->destroyBody(a);
    EXPECT_EQ(b->next, world->getGroundBody());
    EXPECT_EQ(world->getGroundBody()->prev, b);
    EXPECT_EQ(world->getBodyCount(), 2);
}

TEST(ktWorld, ZeroStepMovesNothingAndStopsWarmStarting) {
    auto world = makeWorld();
    ktBody* a = addCircle(*world, ktVec2(0, 5), 0.5f);
    ktBody* b = addCircle(*world, ktVec2(3, 5), 0.5f);
    test::ktTestJointDef def;
    def.body1 = a;
    def.body2 = b;
    def.collideConnected = true;
    // The cast relies on this definition producing a ktTestJoint, whose lastStep shows what the
    // solver was given.
    auto* joint = static_cast<test::ktTestJoint*>(world->createJoint(def));

    world->step(1.0f / 60.0f, 5, 1);
    // The ratio relates this step's dt to the one before, so it takes two equal steps to reach 1.
    world->step(1.0f / 60.0f, 5, 1);
    EXPECT_FLOAT_EQ(joint->lastStep.dtRatio, 1.0f);
    const ktVec2 at = a->getPosition();
    world->step(0.0f, 5, 1);
    // The circle is already falling here, so an exact match shows that a dt of 0 moved nothing.
    EXPECT_EQ(a->getPosition(), at);
    EXPECT_EQ(world->previousInverseDt, 0.0f);
    world->step(1.0f / 60.0f, 5, 1);
    // The zero step left an inverse dt of 0, so the ratio is 1/60 * 0 = 0 and impulses kept from
    // earlier steps are scaled to nothing.
    EXPECT_EQ(joint->lastStep.dtRatio, 0.0f);
}

// Keeps only the kind and the address of what was destroyed. The objects are gone when a test
// reads the list, so the pointers may be compared but not followed.
class DestructionRecorder : public ktDestructionListener {
public:
    void onJointDestroyed(ktJoint* joint) override { events.push_back({"joint", joint}); }
    void onShapeDestroyed(ktShape* shape) override { events.push_back({"shape", shape}); }
    std::vector<std::pair<std::string, void*>> events;
};

TEST(ktWorld, DestroyBodyReportsJointsThenShapesOnce) {
    auto world = makeWorld();
    DestructionRecorder recorder;
    world->setDestructionListener(&recorder);
    ktBody* body = addCircle(*world, ktVec2(), 0.5f);
    ktCircleDef second(1.0f, 0.25f);
    second.localPosition = ktVec2(1, 0);
    body->createShape(second);
    ktBody* other = addCircle(*world, ktVec2(5, 0), 0.5f);
    test::ktTestJointDef def;
    def.body1 = body;
    def.body2 = other;
    ktJoint* j1 = world->createJoint(def);
    // The second joint has the ends swapped, so the body is found both as body1 and as body2.
    def.body1 = other;
    def.body2 = body;
    ktJoint* j2 = world->createJoint(def);
    ASSERT_EQ(world->getJointCount(), 2);

    ktShape* s1 = body->getShapeList();
    // Read before the destruction, because the link to the second shape is gone with the first
    // one.
    ktShape* s2 = s1->next;
    world->destroyBody(body);
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[0].first, "joint");
    EXPECT_EQ(recorder.events[1].first, "joint");
    // The two joints may come in either order; the shapes below must follow the order of the
    // body's list.
    EXPECT_TRUE((recorder.events[0].second == j1 && recorder.events[1].second == j2) ||
                (recorder.events[0].second == j2 && recorder.events[1].second == j1));
    EXPECT_EQ(recorder.events[2], (std::pair<std::string, void*>{"shape", s1}));
    EXPECT_EQ(recorder.events[3], (std::pair<std::string, void*>{"shape", s2}));
    EXPECT_EQ(world->getJointCount(), 0);
    EXPECT_EQ(world->getJointList(), nullptr);
    // The surviving body must not keep a link to a joint that no longer exists.
    EXPECT_EQ(other->getJointList(), nullptr);
    // Of three proxies, two belonged to the destroyed body's circles; the one left is the other
    // body's.
    EXPECT_EQ(world->getProxyCount(), 1);
}

TEST(ktWorld, JointDefinitionOfTheWrongClassIsRefused) {
    auto world = makeWorld();
    ktBody* a = addCircle(*world, ktVec2(), 0.5f);
    ktJointDef def;
    // The tag names a revolute joint while the object is only the plain base definition. Reading
    // revolute fields from it would run past its end, so the class has to be checked before use.
    def.type = revoluteJoint;
    def.body1 = a;
    def.body2 = world->getGroundBody();
    EXPECT_THROW(world->createJoint(def), zq::core::Exception);
    EXPECT_EQ(world->getJointCount(), 0);
    // The refusal must come before the joint is linked to either body.
    EXPECT_EQ(a->getJointList(), nullptr);
}

// Tries every world change from inside the step.
class MeddlingListener : public ktContactListener {
public:
    void onContactAdded(ktContactPoint p) override { meddle(p); }
    void onContactPersisted(ktContactPoint p) override { meddle(p); }
    void onContactRemoved(ktContactPoint) override {}
    void onContactResult(ktContactResult) override {}

    void meddle(const ktContactPoint& p) {
        ktWorld* world = p.shape1->body->getWorld();
        // The static ground may be either shape of the pair; the changes are tried on the body
        // that moves.
        ktBody* body = p.shape1->body->isStatic ? p.shape2->body : p.shape1->body;
        calls++;
        // The flag is tested first, so one success stays recorded and the call is not made again.
        createdBody = createdBody || world->createBody(ktBodyDef()) != nullptr;
        createdShape = createdShape || body->createShape(ktCircleDef(1.0f, 0.1f)) != nullptr;
        moved = moved || body->setTransform(ktVec2(50.0f, 50.0f), 1.0f);
        test::ktTestJointDef def;
        def.body1 = body;
        def.body2 = world->getGroundBody();
        createdJoint = createdJoint || world->createJoint(def) != nullptr;
        const ktVec2 before = body->getPosition();
        // Step returns nothing, so a nested step is recognised by the body having moved. A dt of a
        // whole second makes such a move easy to see.
        world->step(1.0f, 5, 1);
        steppedInside = steppedInside || !(body->getPosition() == before);
        // These calls give no answer; the test reads the counts after the run instead. The
        // pointers stay set, so the destruction is tried again at every contact report and depends
        // on each attempt being refused.
        if (victimJoint) world->destroyJoint(victimJoint);
        if (victimBody) world->destroyBody(victimBody);
    }

    int calls = 0;
    bool createdBody = false, createdShape = false, moved = false, createdJoint = false, steppedInside = false;
    ktJoint* victimJoint = nullptr;
    ktBody* victimBody = nullptr;
};

TEST(ktWorld, ChangesFromInsideTheStepAreRefused) {
    auto world = makeWorld();
    MeddlingListener listener;
    world->setContactListener(&listener);
    addBox(*world, ktVec2(0, -1), 10.0f, 1.0f, 0.0f);
    // Starts 0.01 deep in the ground, so contacts are reported from early on and the listener gets
    // its chance.
    ktBody* box = addBox(*world, ktVec2(0, 0.49f), 0.5f, 0.5f);
    ktBody* a = addCircle(*world, ktVec2(8, 5), 0.5f);
    ktBody* b = addCircle(*world, ktVec2(-8, 5), 0.5f);
    test::ktTestJointDef def;
    def.body1 = a;
    def.body2 = b;
    listener.victimJoint = world->createJoint(def);
    listener.victimBody = a;
    const int bodies = world->getBodyCount();

    run(*world, 3);
    // If the listener had never been called, the flags below would be false without proving
    // anything.
    ASSERT_GT(listener.calls, 0);
    EXPECT_FALSE(listener.createdBody);
    EXPECT_FALSE(listener.createdShape);
    EXPECT_FALSE(listener.moved);
    EXPECT_FALSE(listener.createdJoint);
    EXPECT_FALSE(listener.steppedInside);
    EXPECT_EQ(world->getBodyCount(), bodies);
    EXPECT_EQ(world->getJointCount(), 1);
    EXPECT_EQ(box->getShapeCount(), 1);
    // Had the move to (50, 50) gone through, the box would be far above this.
    EXPECT_LT(box->getPosition().y, 1.0f);

    // Between steps the same calls work.
    world->setContactListener(nullptr);
    // The joint goes first: destroying its body would take the joint along and leave victimJoint
    // pointing at nothing.
    world->destroyJoint(listener.victimJoint);
    world->destroyBody(listener.victimBody);
    EXPECT_EQ(world->getJointCount(), 0);
    EXPECT_EQ(world->getBodyCount(), bodies - 1);
    EXPECT_TRUE(box->setTransform(ktVec2(0.0f, 3.0f), 0.0f));
}

TEST(ktWorld, RaycastReportsWhatTheSegmentHitsNearestFirst) {
    auto world = makeWorld(ktVec2());
    ktBody* near = addCircle(*world, ktVec2(2.0f, 0.0f), 0.5f, 0.0f);
    ktBody* far = addBox(*world, ktVec2(6.0f, 0.0f), 0.5f, 0.5f, 0.0f);
    addCircle(*world, ktVec2(4.0f, 5.0f), 0.5f, 0.0f); // off the segment

    ktSegment segment{ktVec2(0.0f, 0.0f), ktVec2(10.0f, 0.0f)};
    ktShape* found[4] = {};
    ASSERT_EQ(world->raycast(segment, found, 4, false, nullptr), 2);
    EXPECT_EQ(found[0], near->getShapeList());
    EXPECT_EQ(found[1], far->getShapeList());
    // With room for one shape, the count returned is limited to one although the segment hits two.
    EXPECT_EQ(world->raycast(segment, found, 1, false, nullptr), 1);

    float lambda = -1.0f;
    ktVec2 normal;
    EXPECT_EQ(world->raycastOne(segment, lambda, normal, false, nullptr), near->getShapeList());
    // The circle's near side is at 2 - 0.5 = 1.5 on a segment of length 10, which gives the
    // fraction 0.15.
    EXPECT_NEAR(lambda, 0.15f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);

    // Starting inside a shape counts only with solidShapes.
    ktSegment inside{ktVec2(2.0f, 0.0f), ktVec2(2.0f, 3.0f)};
    EXPECT_EQ(world->raycast(inside, found, 4, false, nullptr), 0);
    EXPECT_EQ(world->raycast(inside, found, 4, true, nullptr), 1);

    // The box query behind it.
    std::vector<ktShape*> inBox = world->queryShapes(ktAABB(ktVec2(1.0f, -1.0f), ktVec2(7.0f, 1.0f)), 8);
    // The third circle reaches down only to y = 4.5, above the box's top at 1, so two shapes
    // remain.
    EXPECT_EQ(inBox.size(), 2u);
    EXPECT_EQ(world->queryShapes(ktAABB(ktVec2(1.0f, -1.0f), ktVec2(7.0f, 1.0f)), 1).size(), 1u);
    EXPECT_TRUE(world->queryShapes(ktAABB(ktVec2(1.0f, -1.0f), ktVec2(7.0f, 1.0f)), 0).empty());
    // Asking for any number of shapes finds the same ones.
    EXPECT_EQ(world->queryShapes(ktAABB(ktVec2(1.0f, -1.0f), ktVec2(7.0f, 1.0f)), INT32_MAX), inBox);

    ktSegment miss{ktVec2(0.0f, -3.0f), ktVec2(10.0f, -3.0f)};
    EXPECT_EQ(world->raycastOne(miss, lambda, normal, true, nullptr), nullptr);

    // A fluid particle on the segment has no body: the ray passes it by.
    world->addFluidParticle(new ktFluidParticle(ktVec2(1.0f, 0.0f), 0.05f, 0.1f));
    // The particle at x = 1 lies ahead of both shapes, so it would come first if it counted.
    EXPECT_EQ(world->raycast(segment, found, 4, true, nullptr), 2);
    EXPECT_EQ(found[0], near->getShapeList());

    // With a filter, the ray stands for a shape: the near circle shares its
    // negative group and is passed through.
    ktContactFilter filter;
    world->setContactFilter(&filter);
    near->getShapeList()->filter.groupIndex = -2;
    ktCircleDef rayDef(0.0f, 0.1f);
    rayDef.filter.groupIndex = -2;
    std::unique_ptr<ktShape> ray(ktShape::create(rayDef));
    EXPECT_EQ(world->raycastOne(segment, lambda, normal, false, ray.get()), far->getShapeList());
    // Without a ray shape the filter is not applied, although it is still set, and the near circle
    // is hit again.
    EXPECT_EQ(world->raycastOne(segment, lambda, normal, false, nullptr), near->getShapeList());
}

TEST(ktWorld, FluidParticleOfTheWrongTypeIsRefused) {
    auto world = makeWorld();
    ktCircleDef def(1.0f, 0.5f);
    // The circle has no body and stays with the test, which frees it after the refusal.
    std::unique_ptr<ktShape> circle(ktShape::create(def));
    try {
        world->addFluidParticle(circle.get());
        FAIL() << "accepted a circle";
    } catch (const zq::core::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid shape type");
    }
    // The fluid simulation exists although the particle was refused; only its list has to stay
    // empty.
    EXPECT_NE(world->fluidSimulation, nullptr);
    EXPECT_TRUE(world->getFluidParticles().empty());
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(ktWorld, DestroyBodyRemovesEveryGeneratorActingOnIt) {
    auto world = test::makeWorld(ktVec2());
    ktBody* a = test::addCircle(*world, ktVec2(0, 0), 0.5f);
    ktBody* b = test::addCircle(*world, ktVec2(5, 0), 0.5f);
    auto* pull = new ktAttractor(a, ktVec2(10, 0), 1.0f, 0.0f, 20.0f);
    // Here a is the second body of the spring, so looking only at the first would leave a
    // generator with a dangling pointer.
    auto* spring = new ktSpring2(b, ktVec2(), a, ktVec2(), 1.0f, 1.0f, 0.1f);
    auto* keep = new ktAttractor(b, ktVec2(10, 0), 1.0f, 0.0f, 20.0f);
    world->addForceGenerator(pull);
    // Both entries are the same object: destroying the body must drop both but may free it only
    // once.
    world->addForceGenerator(pull); // registered twice
    world->addForceGenerator(spring);
    world->addForceGenerator(keep);
    ASSERT_EQ(world->getForceGenerators().size(), 4u);

    world->destroyBody(a);
    EXPECT_EQ(world->getForceGenerators(), std::vector<ktForceGenerator*>{keep});
    // Stepping afterwards touches no generator of the destroyed body.
    test::run(*world, 2);
    // The attractor at x = 10 still pulls b to the right, so the generator that was kept goes on
    // working.
    EXPECT_GT(b->linearVelocity.x, 0.0f);

    EXPECT_TRUE(world->removeForceGenerator(keep));
    // The first call took out its only entry, so the second finds nothing and returns false.
    EXPECT_FALSE(world->removeForceGenerator(keep));
    EXPECT_EQ(b->forceGenerator, nullptr);
    delete keep; // handed back to the caller
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(ktWorld, RefusedProxyLeavesBodiesAndFluidAsTheyWere) {
    // Fill the broad phase with particles far apart, leaving one proxy free.
    auto world = makeWorld(ktVec2(), false);
    ktBody* body = world->createBody(ktBodyDef());
    for (int i = 0; i + 1 < maxProxies; ++i) {
        // Lays the particles on a grid 3 apart, 100 to a row. Particle 205 lands at x = -150 + 15
        // = -135 and y = -150 + 6 = -144.
        const ktVec2 at(-150.0f + 3.0f * static_cast<float>(i % 100), -150.0f + 3.0f * static_cast<float>(i / 100));
        world->addFluidParticle(new ktFluidParticle(at, 1.0f, 0.1f));
    }
    ASSERT_EQ(world->getProxyCount(), maxProxies - 1);

    // A chain of two edges gets its first proxy, not its second: no edge stays.
    ktEdgeDef chain;
    chain.isLoop = false;
    // Three vertices of an open chain make two edges, one more than the free proxies.
    chain.vertices = {ktVec2(170.0f, 0.0f), ktVec2(180.0f, 0.0f), ktVec2(180.0f, 10.0f)};
    EXPECT_THROW(body->createShape(chain), zq::core::Exception);
    EXPECT_EQ(body->getShapeCount(), 0);
    EXPECT_EQ(body->getShapeList(), nullptr);
    // The proxy given to the first edge has to be returned; otherwise the count would now be at
    // maxProxies.
    EXPECT_EQ(world->getProxyCount(), maxProxies - 1);

    // Takes the last free proxy, so even a single shape or particle is refused from here on.
    world->addFluidParticle(new ktFluidParticle(ktVec2(170.0f, 170.0f), 1.0f, 0.1f));
    EXPECT_THROW(body->createShape(ktCircleDef(1.0f, 0.5f)), zq::core::Exception);
    EXPECT_EQ(body->getShapeCount(), 0);
    auto refused = std::make_unique<ktFluidParticle>(ktVec2(175.0f, 175.0f), 1.0f, 0.1f);
    EXPECT_THROW(world->addFluidParticle(refused.get()), zq::core::Exception); // stays the caller's
    EXPECT_EQ(world->getFluidParticles().size(), static_cast<size_t>(maxProxies));
    // A step after the refusals has to run without meeting anything left over from them.
    run(*world, 1);
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(kinetraModule, InitialiserRunsOnceAfterTheFoundation) {
    initKinetra();
    // A second call must be harmless and leave the module marked as initialised.
    initKinetra();
    EXPECT_TRUE(zq::core::isModuleInitialised("kinetra"));
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

// A step that throws part-way leaves the world unlocked: it takes new
// bodies, steps again once the cause is gone, and is destroyed.
TEST(ktWorld, ThrowingStepLeavesTheWorldUsable) {
    struct Case {
        const char* name;
        // Matched as a prefix, so details at the end of the message may vary.
        const char* message;
        // Builds a scene whose next step throws; returns the bodies to remove afterwards.
        std::vector<ktBody*> (*build)(ktWorld& world);
    };
    const Case cases[] = {
        {"position becomes NaN", "Invalid AABB",
         [](ktWorld& world) {
             ktBody* body = addCircle(world, ktVec2(0, 0), 0.5f);
             // The NaN passes from velocity to position as the body moves, and from there into the
             // bounding box that is refused.
             body->linearVelocity = ktVec2(std::numeric_limits<float>::quiet_NaN(), 0.0f);
             return std::vector<ktBody*>{body};
         }},
        {"more overlapping pairs than the pair manager holds", "Pair ",
         [](ktWorld& world) {
             // 130 small circles on a ring, apart, all at the centre after
             // one step (speed below the engine's limit): 8385 pairs.
             std::vector<ktBody*> bodies;
             for (int i = 0; i < 130; ++i) {
                 const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / 130.0f;
                 const ktVec2 out(std::cos(angle), std::sin(angle));
                 // Neighbours on the ring are about 0.145 apart and each circle is 0.02 across, so
                 // no pair exists before the step.
                 ktBody* body = addCircle(world, 3.0f * out, 0.01f);
                 // At 180 a second a step of 1/60 s covers 3, exactly the ring's radius.
                 body->linearVelocity = -180.0f * out;
                 bodies.push_back(body);
             }
             return bodies;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = makeWorld(ktVec2(), false);
        std::vector<ktBody*> doomed = c.build(*world);
        try {
            world->step(1.0f / 60.0f, 5, 1);
            ADD_FAILURE() << "the step did not throw";
        } catch (const zq::core::Exception& e) {
            EXPECT_THAT(e.message(), testing::StartsWith(c.message));
        }
        EXPECT_FALSE(world->isLocked());
        ktBody* added = world->createBody(ktBodyDef());
        EXPECT_NE(added, nullptr);
        // The bodies are still in the state that made the step throw, with a NaN position or piled
        // up at the centre, and removing them has to work all the same.
        for (ktBody* body : doomed) world->destroyBody(body);
        EXPECT_EQ(world->getBodyCount(), 2); // the ground and the new body
        // A fresh moving body shows that later steps really advance the world and do not just
        // return.
        ktBody* falling = addCircle(*world, ktVec2(0, 0), 0.5f);
        falling->linearVelocity = ktVec2(1.0f, 0.0f);
        run(*world, 2);
        EXPECT_GT(falling->getPosition().x, 0.0f);
        EXPECT_FALSE(world->isLocked());
    }
    // A world whose last step threw is destroyed without spinning.
    auto world = makeWorld(ktVec2(), false);
    cases[0].build(*world);
    EXPECT_THROW(world->step(1.0f / 60.0f, 5, 1), zq::core::Exception);
    // Destroys the world here with the NaN body still in it; the call has to come to an end.
    world.reset();
}

} // namespace
} // namespace kinetra
