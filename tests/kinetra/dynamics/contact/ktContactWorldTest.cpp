// Shapes, collision routines and contacts working inside a stepped world.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/contact/ktRecordingListener.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

// Gives a test a world with gravity 10 downwards and a listener that records its reports. The test
// framework builds a new fixture for each test, so bodies and reports do not carry over. The world
// owns the bodies; the helpers return plain pointers to them.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() : world(ktAABB({-100, -100}, {100, 100}), ktVec2(0, -10), true) {
        world.setContactListener(&listener);
    }

    // No mass is computed for this body, unlike in the dynamic helpers below, and the tests use it
    // as fixed ground.
    ktBody* staticBody() { return world.createBody(ktBodyDef({0, 0}, 0)); }

    // An open chain along the ground, (10, 0) -> (-10, 0): its normal points up.
    ktBody* edgeGround() {
        ktBody* ground = staticBody();
        ktEdgeDef def;
        // Left open, the two vertices make a single edge. The direction from right to left is what
        // turns its normal up; the reverse order would turn it down.
        def.isLoop = false;
        def.vertices = {{10, 0}, {-10, 0}};
        ground->createShape(def);
        return ground;
    }

    // The shape has to be added before computeMassFromShapes(), which has nothing to work from
    // until then.
    ktBody* dynamicCircle(ktVec2 at, float radius) {
        ktBody* body = world.createBody(ktBodyDef(at, 0));
        body->createShape(ktCircleDef(1.0f, radius));
        body->computeMassFromShapes();
        return body;
    }

    // h is half the side, so a box made with 0.5 is 1 wide and rests with its centre 0.5 above the
    // ground.
    ktBody* dynamicBox(ktVec2 at, float h) {
        ktBody* body = world.createBody(ktBodyDef(at, 0));
        ktPolyDef def(1.0f, {});
        def.makeBox(h, h);
        body->createShape(def);
        body->computeMassFromShapes();
        return body;
    }

    // Steps have a fixed length of 1/60 s, so run(180) covers three simulated seconds.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) world.step(1.0f / 60.0f, 10, 10);
    }

    // Kinds of the reports so far, with runs of "persisted" collapsed.
    std::vector<std::string> story() {
        std::vector<std::string> kinds;
        for (const auto& e : listener.events) {
            // Added, persisted, persisted becomes added, persisted. Other kinds are kept one by
            // one, so two points added together still show as two entries.
            if (!kinds.empty() && kinds.back() == e.kind && e.kind == "persisted") continue;
            kinds.push_back(e.kind);
        }
        return kinds;
    }

    // Declared before the world, so it is built first and destroyed last. The world is given its
    // address and must not outlive it.
    RecordingListener listener;
    ktWorld world;
};

} // namespace

// The ball falls 1.5 before it touches, which takes about 0.55 s, so 180 steps leave plenty of
// time to settle. A story without "removed" shows that it did not bounce off.
TEST_F(WorldFixture, CircleComesToRestOnAnEdge) {
    edgeGround();
    ktBody* ball = dynamicCircle({0, 2}, 0.5f);
    run(180);
    EXPECT_NEAR(ball->getPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(ball->getPosition().x, 0.0f, 1e-3f);
    EXPECT_EQ(story(), (std::vector<std::string>{"added", "persisted"}));
    // The edge is shape1 of the contact, so the normal points up to the ball.
    for (const auto& e : listener.events) EXPECT_NEAR(e.point.normal.y, 1.0f, 1e-3f);
}

TEST_F(WorldFixture, BoxComesToRestOnAnEdgeWithTwoPoints) {
    edgeGround();
    ktBody* box = dynamicBox({0, 2}, 0.5f);
    run(180);
    EXPECT_NEAR(box->getPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->getAngle(), 0.0f, 1e-3f);
    ASSERT_NE(world.getContactList(), nullptr);
    // The box and the edge are the one pair in this world, so the head of the list is their
    // contact.
    EXPECT_EQ(world.getContactList()->manifold.pointCount, 2);
    EXPECT_EQ(listener.events.front().kind, "added");
    EXPECT_TRUE(std::none_of(listener.events.begin(), listener.events.end(),
                             [](const auto& e) { return e.kind == "removed"; }));
}

TEST_F(WorldFixture, BoxComesToRestOnABoxAndBouncingCircleReportsRemoval) {
    ktBody* ground = staticBody();
    ktPolyDef groundDef(0.0f, {});
    // Half sizes of 10 and 1 put the ground's top at y = 1, so the box with half size 0.5 comes to
    // rest at 1.5.
    groundDef.makeBox(10, 1);
    ground->createShape(groundDef);
    ktBody* box = dynamicBox({0, 3}, 0.5f);
    run(180);
    EXPECT_NEAR(box->getPosition().y, 1.5f, 0.03f);
    EXPECT_EQ(story(), (std::vector<std::string>{"added", "added", "persisted"}));

    // A bouncy ball leaves the ground again: its point is removed.
    listener.events.clear();
    ktBody* ball = world.createBody(ktBodyDef({5, 3}, 0));
    ktCircleDef bouncy(1.0f, 0.25f);
    // The larger restitution of a pair counts, so it is enough to set it on the ball. The ball
    // falls 1.75 to the ground, about 0.6 s or 36 steps, well within the 120 allowed below.
    bouncy.restitution = 1.0f;
    ball->createShape(bouncy);
    ball->computeMassFromShapes();
    bool sawRemoval = false;
    for (int i = 0; i < 120 && !sawRemoval; ++i) {
        run(1);
        for (const auto& e : listener.events) {
            // The resting box keeps reporting too, so events are filtered by body. The ball may be
            // either shape of its contact.
            bool ofBall = e.point.shape1->body == ball || e.point.shape2->body == ball;
            if (e.kind == "removed" && ofBall) sawRemoval = true;
        }
    }
    EXPECT_TRUE(sawRemoval);
}

TEST_F(WorldFixture, FluidParticleNearAnEdgeGetsNoContact) {
    edgeGround();
    auto* particle = new ktFluidParticle({0, 0.05f}, 1.0f, 0.1f);
    world.addFluidParticle(particle);
    // The ball's lowest point is at 0.6 - 0.5 = 0.1, clear of the edge. The second particle, at y
    // = 0.2, is 0.4 from its centre and so inside it.
    ktBody* ball = dynamicCircle({3, 0.6f}, 0.5f);
    auto* wet = new ktFluidParticle({3, 0.2f}, 1.0f, 0.1f);
    world.addFluidParticle(wet);
    // Both particles overlap a shape in the broad phase.
    EXPECT_EQ(world.getPairCount(), 2);
    run(10);
    // Only the particle inside the ball has a particle contact; the one on
    // the edge passes through it, since edges do not touch particles.
    EXPECT_EQ(world.fluidContacts.size(), 1u);
    // Ten steps are 1/6 s, in which free fall covers about 0.14, more than the 0.05 by which the
    // particle started above the edge.
    EXPECT_LT(particle->position.y, 0.0f);
    EXPECT_NE(ball, nullptr);
}

// No step is run here, so the bodies are exactly where they were placed.
TEST_F(WorldFixture, RaysHitEveryKindOfShape) {
    ktBody* ground = staticBody();
    ktEdgeDef chain;
    chain.isLoop = false;
    chain.vertices = {{10, 0}, {-10, 0}};
    ktShape* edge = ground->createShape(chain);
    ktBody* holder = world.createBody(ktBodyDef({0, 5}, 0));
    ktShape* circle = holder->createShape(ktCircleDef(0.0f, 1.0f));
    // A quarter turn stands the box upright: its half size of 1 now runs along y, which puts its
    // top at y = 6 instead of 5.5.
    ktBody* boxHolder = world.createBody(ktBodyDef({5, 5}, 0.5f * ktPi));
    ktPolyDef boxDef(0.0f, {});
    boxDef.makeBox(1, 0.5f);
    ktShape* box = boxHolder->createShape(boxDef);

    struct Case {
        const char* what;
        ktSegment ray;
        ktShape* shape;
        float lambda;
        ktVec2 normal;
    };
    // lambda is the fraction of the ray covered at the hit: 9 of 20 gives 0.45 for the circle, 4
    // of 10 gives 0.4 for the box. The circle's ray goes on through the box and the box's ray ends
    // on the edge, so the nearest hit has to win.
    const Case cases[] = {
        {"down onto the edge", {{-5, 5}, {-5, -5}}, edge, 0.5f, {0, 1}},
        {"up through the edge's back", {{-5, -5}, {-5, 1}}, nullptr, 0, {}},
        {"into the circle", {{-10, 5}, {10, 5}}, circle, 0.45f, {-1, 0}},
        {"into the turned box", {{5, 10}, {5, 0}}, box, 0.4f, {0, 1}},
        {"past everything", {{-10, 20}, {10, 20}}, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        float lambda = -1.0f;
        ktVec2 normal;
        ktShape* hit = world.raycastOne(c.ray, lambda, normal, false, nullptr);
        EXPECT_EQ(hit, c.shape) << c.what;
        if (!c.shape) continue;
        EXPECT_NEAR(lambda, c.lambda, 1e-5f) << c.what;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-5f) << c.what;
    }
}

// A pile of circles and boxes, some of them bullets, falls onto an edge loop, a
// tilted box and a circle; a few bodies are destroyed while they touch. Every
// report keeps the listener's count of live points per shape pair in step
// with the contacts: after each step it equals each contact's point count,
// and once every body is gone nothing is live.
TEST_F(WorldFixture, ReportedPointsStayInStepWithTheContacts) {
    ktBody* ground = staticBody();
    ktEdgeDef loop;
    // The top side runs from (40, 0) to (-40, 0), the same direction as in edgeGround(), so its
    // normal points up at the falling pile.
    loop.vertices = {{-40, -5}, {40, -5}, {40, 0}, {-40, 0}};
    ground->createShape(loop);
    ktPolyDef ramp(0.0f, {});
    ramp.makeOrientedBox(5, 1, {20, 3}, 0.3f);
    ground->createShape(ramp);
    ktCircleDef knob(0.0f, 2.0f);
    knob.localPosition = {-20, 2};
    ground->createShape(knob);

    // The fixed seed gives the same pile on every run of a build, so a failure can be repeated.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> x(-30, 30), y(3, 40), size(0.3f, 1.5f), angle(-3, 3);
    std::vector<ktBody*> bodies;
    for (int i = 0; i < 60; ++i) {
        ktBodyDef def({x(rng), y(rng)}, angle(rng));
        def.isBullet = i % 7 == 0;
        ktBody* body = world.createBody(def);
        if (i % 2) {
            ktPolyDef box(1.0f, {});
            box.makeBox(size(rng), size(rng));
            body->createShape(box);
        } else {
            body->createShape(ktCircleDef(1.0f, size(rng)));
        }
        body->computeMassFromShapes();
        bodies.push_back(body);
    }

    // Keyed by the shapes in the order the contact holds them. The pointers serve as plain keys
    // and are not followed, so entries of destroyed bodies do no harm, and a pair not seen before
    // starts at 0.
    std::map<std::pair<ktShape*, ktShape*>, int> live;
    // Set when a point is reported as persisted or removed for a pair that has no live point.
    bool persistedOrRemovedUnknown = false;
    int removedWhileTouching = 0;
    auto replay = [&] {
        for (const auto& e : listener.events) {
            int& n = live[{e.point.shape1, e.point.shape2}];
            if (e.kind == "added") {
                ++n;
            } else if (n == 0) {
                persistedOrRemovedUnknown = true;
            } else if (e.kind == "removed") {
                --n;
            }
        }
        listener.events.clear();
    };

    for (int i = 0; i < 400; ++i) {
        world.step(1.0f / 60.0f, 5, 1);
        replay();
        // True at steps 40, 120, 200, 280 and 360, so five bodies go while the pile is moving. The
        // replay above has emptied the list, so what it holds after destroyBody() came from that
        // call, and it must be counted before the next replay clears it.
        if (i % 80 == 40) {
            world.destroyBody(bodies.back());
            bodies.pop_back();
            removedWhileTouching += int(listener.events.size());
            replay();
        }
        // Contacts that do not touch are in the list as well; their point count of 0 has to match
        // too.
        for (ktContact* c = world.getContactList(); c; c = c->getNext()) {
            std::pair<ktShape*, ktShape*> shapes(c->getShape1(), c->getShape2());
            ASSERT_EQ(live[shapes], c->manifold.pointCount) << "step " << i;
        }
    }
    for (ktBody* body : bodies) world.destroyBody(body);
    replay();
    EXPECT_FALSE(persistedOrRemovedUnknown);
    // Makes sure that at least one body was touching something when destroyed; otherwise reports
    // from destroyBody() during the run would have gone untested.
    EXPECT_GT(removedWhileTouching, 0);
    for (const auto& [pair, n] : live) EXPECT_EQ(n, 0);
}
