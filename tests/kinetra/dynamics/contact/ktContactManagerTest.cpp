/*
 * Tests which overlapping shapes get a contact and how contacts are kept and removed. Scenes are
 * built through ktWorld, and adding a shape is enough to create contacts, so many counts are read
 * without a step. Bodies, joints and filters decide whether a pair becomes a contact. The later
 * tests follow the contacts themselves, through listener events, sleeping bodies, and the
 * agreement between the world's list, the manager's array and the lists of the bodies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/contact/ktContactManager.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra {
namespace {

using test::addCircle;
using test::makeWorld;

// Leaves the body's mass alone, so callers run computeMassFromShapes once the shapes are attached.
// The default filter is that of a plain ktCollisionFilter.
ktShape* addCircleShape(ktBody* body, ktVec2 at, float radius, ktCollisionFilter filter = {}) {
    ktCircleDef def(1.0f, radius);
    def.localPosition = at;
    def.filter = filter;
    return body->createShape(def);
}

TEST(ktContactManager, RefusesPairsOfOneBodyOrOfStaticBodies) {
    auto world = makeWorld();
    ktBody* body = world->createBody(ktBodyDef());
    addCircleShape(body, ktVec2(0, 0), 1.0f);
    addCircleShape(body, ktVec2(0.5f, 0), 1.0f);
    body->computeMassFromShapes();
    // The broad phase still records the overlap of the two circles, so the pair count is 1. It is
    // the manager that declines to make a contact, because both shapes belong to one body.
    EXPECT_EQ(world->getPairCount(), 1);
    EXPECT_EQ(world->getContactCount(), 0);

    // Zero density makes these two static. They overlap, but neither can move, so no contact is
    // wanted.
    addCircle(*world, ktVec2(20, 0), 1.0f, 0.0f);
    addCircle(*world, ktVec2(20.5f, 0), 1.0f, 0.0f);
    EXPECT_EQ(world->getContactCount(), 0);

    // The moving circle lies 1 and 0.5 away from the two static ones, less than the summed radii
    // of 2, so it gets a contact with each. The static pair still adds none.
    ktBody* moving = addCircle(*world, ktVec2(21, 0), 1.0f);
    EXPECT_EQ(world->getContactCount(), 2);
    EXPECT_EQ(world->getContactList()->getShape1()->body == moving ||
                  world->getContactList()->getShape2()->body == moving,
              true);
}

TEST(ktContactManager, JointsDecideWhetherTheirBodiesCollide) {
    auto world = makeWorld();
    ktBody* a = addCircle(*world, ktVec2(0, 0), 1.0f);
    ktBody* b = addCircle(*world, ktVec2(1.5f, 0), 1.0f);
    ASSERT_EQ(world->getContactCount(), 1);

    test::ktTestJointDef def;
    def.body1 = a;
    def.body2 = b;
    // With collideConnected left at its default, making the joint removes the contact that already
    // exists, and destroying the joint brings it back. Both happen at once, without a step.
    ktJoint* joint = world->createJoint(def);
    EXPECT_EQ(world->getContactCount(), 0);
    world->destroyJoint(joint);
    EXPECT_EQ(world->getContactCount(), 1);

    def.collideConnected = true;
    world->createJoint(def);
    EXPECT_EQ(world->getContactCount(), 1);
}

TEST(ktContactManager, FilterGroupsAndMasks) {
    // The fields are category bits, mask bits and group index. onlyTwo accepts category 2 while
    // onlyFour has category 4, so the masks refuse that pair. positive has an empty mask and can
    // collide only through its group.
    ktCollisionFilter onlyTwo{1, 2, 0};
    ktCollisionFilter onlyFour{4, 8, 0};
    ktCollisionFilter positive{1, 0, 3};
    ktCollisionFilter negative{1, 0xFFFF, -3};
    ktCollisionFilter matching{2, 1, 0};
    ktCollisionFilter matchingOther{1, 2, 0};
    struct Case {
        ktCollisionFilter f1, f2;
        bool withFilter;
        bool collide;
    };
    const Case cases[] = {
        {onlyTwo, onlyFour, false, true}, // no filter installed: everything collides
        {onlyTwo, onlyFour, true, false},
        {positive, positive, true, true},  // same positive group beats the masks
        {negative, negative, true, false}, // same negative group never collides
        {matching, matchingOther, true, true},
        {matchingOther, matching, true, true},
        {negative, ktCollisionFilter{1, 0xFFFF, -4}, true, true},
    };
    // Declared outside the loop so that it outlives each world that is given its address.
    ktContactFilter filter;
    for (const Case& c : cases) {
        auto world = makeWorld();
        // Must come before the shapes are added, because the contact decision is made while they
        // are being created.
        if (c.withFilter) world->setContactFilter(&filter);
        ktBody* a = world->createBody(ktBodyDef());
        addCircleShape(a, ktVec2(), 1.0f, c.f1);
        a->computeMassFromShapes();
        ktBody* b = world->createBody(ktBodyDef(ktVec2(1.0f, 0.0f), 0.0f));
        addCircleShape(b, ktVec2(), 1.0f, c.f2);
        b->computeMassFromShapes();
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(world->getContactCount(), c.collide ? 1 : 0) << &c - cases;
    }
    EXPECT_TRUE(filter.canRayHit(nullptr, nullptr));
}

TEST(ktContactManager, DestroyReportsRemainingPointsAndUnlinks) {
    auto world = makeWorld();
    test::RecordingContactListener listener;
    world->setContactListener(&listener);
    test::addBox(*world, ktVec2(0, -1), 10.0f, 1.0f, 0.0f);
    // The lower box has its top at y = 0 and this one its bottom at 0.49 - 0.5 = -0.01, so they
    // overlap slightly along a flat side and the manifold gets two points.
    ktBody* box = test::addBox(*world, ktVec2(0, 0.49f), 0.5f, 0.5f);
    test::run(*world, 2);
    ASSERT_EQ(world->getContactCount(), 1);
    ktContact* contact = world->getContactList();
    ASSERT_EQ(contact->manifold.pointCount, 2);
    // Copied because the contact is gone after destroyBody, while its point ids are still needed
    // for the comparison.
    const ktManifold last = contact->manifold;

    // Drops the events of the two steps, so that what remains comes from the destruction alone:
    // one "removed" for each of the two points.
    listener.events.clear();
    world->destroyBody(box);
    ASSERT_EQ(listener.kinds(), (std::vector<std::string>{"removed", "removed"}));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(listener.events[i].point.id.key(), last.points[i].id.key());
    EXPECT_EQ(world->getContactCount(), 0);
    EXPECT_EQ(world->getContactList(), nullptr);
    EXPECT_EQ(world->getGroundBody()->getContactList(), nullptr);

    // Without a listener the contact still goes away.
    world->setContactListener(nullptr);
    ktBody* again = test::addBox(*world, ktVec2(0, 0.49f), 0.5f, 0.5f);
    test::run(*world, 2);
    ASSERT_EQ(world->getContactCount(), 1);
    world->destroyBody(again);
    EXPECT_EQ(world->getContactCount(), 0);
}

TEST(ktContactManager, CollideSkipsContactsWhoseBodiesBothSleep) {
    auto world = makeWorld(ktVec2());
    test::RecordingContactListener listener;
    world->setContactListener(&listener);
    ktBody* a = addCircle(*world, ktVec2(0, 0), 1.0f);
    ktBody* b = addCircle(*world, ktVec2(1.9f, 0), 1.0f);
    // The circles overlap by 0.1, so stepping them awake would report a point. With both asleep
    // the contact exists but is not evaluated, and the listener hears nothing.
    a->putToSleep();
    b->putToSleep();
    world->step(1.0f / 60.0f, 5, 1);
    EXPECT_TRUE(listener.events.empty());

    // One waking body is enough to have the contact evaluated again.
    b->wakeUp();
    world->step(1.0f / 60.0f, 5, 1);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.front().kind, "added");
}

// The manager's array holds the contact list in reverse, whatever was made
// or destroyed in between: the walks over it visit contacts in list order.
void expectArrayMirrorsList(ktWorld& world) {
    // The head of the list sits in the last slot: with three contacts, list entry 0 is array[2]
    // and entry 2 is array[0]. Each contact's arrayIndex must name its own slot.
    const std::span<ktContact* const> array = world.contactManager->contactsTailFirst();
    std::vector<ktContact*> list;
    for (ktContact* c = world.getContactList(); c; c = c->getNext()) list.push_back(c);
    // The loop below indexes the array by the list's length, so a mismatch has to stop this helper
    // first. ASSERT returns from the helper only; the calling test goes on.
    ASSERT_EQ(array.size(), list.size());
    ASSERT_EQ(static_cast<int32_t>(list.size()), world.getContactCount());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(array[array.size() - 1 - i], list[i]);
        EXPECT_EQ(array[array.size() - 1 - i]->arrayIndex, static_cast<int32_t>(array.size() - 1 - i));
    }
}

// Each body's list holds exactly the world's contacts of that body, each
// through the node that names the other body.
void expectBodyListsMatch(ktWorld& world) {
    for (ktBody* b = world.getBodyList(); b; b = b->next) {
        // Built in two independent ways: by scanning the world's list for contacts that name the
        // body, and by walking the body's own edges.
        std::vector<ktContact*> expected, listed;
        for (ktContact* c = world.getContactList(); c; c = c->getNext()) {
            if (c->body1 == b || c->body2 == b) expected.push_back(c);
        }
        for (ktContactEdge* e = b->getContactList(); e; e = e->next) {
            listed.push_back(e->contact);
            EXPECT_EQ(e->other, e->contact->body1 == b ? e->contact->body2 : e->contact->body1);
        }
        // The order within a body's list is not part of the rule, so both are sorted. Comparing
        // whole vectors still catches a missing, stale or doubled entry.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
    }
}

TEST(ktContactManager, ContactArrayFollowsTheListThroughMakingAndDestroying) {
    auto world = makeWorld();
    test::addBox(*world, ktVec2(0, -1), 20.0f, 1.0f, 0.0f);
    std::vector<ktBody*> balls;
    // Neighbours are 1.9 apart with a summed radius of 2, so they touch one another as well as the
    // ground. At the start that makes 8 ground contacts and 7 between balls, hence the check for
    // more than 8.
    for (int i = 0; i < 8; ++i) balls.push_back(addCircle(*world, ktVec2(-8.0f + 1.9f * i, 0.0f), 1.0f));
    test::run(*world, 2);
    ASSERT_GT(world->getContactCount(), 8);
    expectArrayMirrorsList(*world);

    // Gaps at the start, in the middle and at the end of the array.
    world->destroyBody(balls[0]);
    world->destroyBody(balls[4]);
    world->destroyBody(balls[7]);
    expectArrayMirrorsList(*world);
    expectBodyListsMatch(*world);
    // Neighbours in the ground's list, one after the other.
    world->destroyBody(balls[5]);
    world->destroyBody(balls[3]);
    world->destroyBody(balls[2]);
    expectBodyListsMatch(*world);

    // New contacts after the gaps are closed, and gaps again before the next step.
    addCircle(*world, ktVec2(-8.0f, 0.0f), 1.0f);
    test::run(*world, 1);
    expectArrayMirrorsList(*world);
    world->destroyBody(balls[1]);
    addCircle(*world, ktVec2(1.6f, 0.0f), 1.0f);
    test::run(*world, 3);
    expectArrayMirrorsList(*world);
    expectBodyListsMatch(*world);

    // The head is read again on each pass because destroyBody has just removed it. The world's own
    // ground body is left in place and ends the loop.
    while (world->getBodyList() && world->getBodyList() != world->getGroundBody())
        world->destroyBody(world->getBodyList());
    expectArrayMirrorsList(*world);
    EXPECT_TRUE(world->contactManager->contactsTailFirst().empty());
}

} // namespace
} // namespace kinetra
