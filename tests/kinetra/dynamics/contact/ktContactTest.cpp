/*
 * Drives contacts by hand, without a world or solver, to check how they find points, report them
 * and keep impulses, and how the factory builds and destroys them. A test moves a body by writing
 * its transform, writes impulses into the manifold in the solver's place, calls update() again,
 * then reads the manifold and listener.take(). What an update reports depends on the manifold the
 * previous one left, so the order of calls matters. Contacts hold plain pointers to shapes owned
 * by the test, so shapes and bodies are declared first and outlive them. Several tests compare a
 * contact that has a listener with a twin that has none.
 */
#include "kinetra/dynamics/contact/ktContact.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/dynamics/contact/generator/ktCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktCircleFluidContact.hpp"
#include "kinetra/dynamics/contact/generator/ktEdgeCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyEdgeContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyFluidContact.hpp"
#include "kinetra/dynamics/contact/ktContactFactory.hpp"
#include "tests/kinetra/collision/ktShapeKit.hpp"
#include "tests/kinetra/dynamics/contact/ktRecordingListener.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

using Kinds = std::vector<std::string>;

// Turns makeBody's result into a moving body by hand: mass and inverse mass are both 1, so they
// agree, and the static mark is cleared. The mass does not come from shapes, which the tests
// attach later.
std::unique_ptr<ktBody> dynamicBody(ktVec2 position, float angle = 0.0f) {
    auto body = makeBody(position, angle);
    body->mass = body->invMass = 1.0f;
    body->isStatic = false;
    return body;
}

// Sets the flag and nothing else, so a test can put a body to sleep right before the call that may
// or may not wake it.
void putToSleep(ktBody& body) { body.flags |= ktBody::sleepFlag; }

} // namespace

// The circles overlap from the start, with centres 1 apart and radii adding up to 2, yet the new
// contact has no points: shapes are evaluated by update(), not by the constructor.
TEST(ktContactTest, NewContactStartsEmpty) {
    auto b1 = dynamicBody({0, 0});
    auto b2 = dynamicBody({1, 0});
    auto c1 = makeCircle(*b1, 1.0f);
    auto c2 = makeCircle(*b2, 1.0f);
    ktCircleContact contact(c1.get(), c2.get());
    EXPECT_EQ(contact.getManifoldCount(), 0);
    EXPECT_EQ(contact.manifold.pointCount, 0);
    EXPECT_TRUE(contact.isSolid());
    EXPECT_EQ(contact.flags, 0u);
    EXPECT_EQ(contact.getShape1(), c1.get());
    EXPECT_EQ(contact.getShape2(), c2.get());
    // NaN marks a time of impact that has not been set. It compares unequal even to itself, so the
    // check needs isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(contact.getTimeOfImpact()));
    contact.setTimeOfImpact(0.25f);
    EXPECT_EQ(contact.getTimeOfImpact(), 0.25f);
    EXPECT_EQ(contact.prev, nullptr);
    EXPECT_EQ(contact.node1.contact, nullptr);

    // Two contacts over the same pair of shapes still get different keys, so a key identifies the
    // contact and not the pair.
    ktCircleContact other(c1.get(), c2.get());
    EXPECT_NE(contact.key, other.key);
}

// Follows one point through its whole life: touching, still touching after a move, parted, and
// still apart. The same contact is used throughout, because an update is judged against the
// manifold left by the one before.
TEST(ktContactTest, CirclesReportAddedPersistedRemovedAndWakeOnSeparation) {
    auto b1 = dynamicBody({0, 0});
    auto b2 = dynamicBody({1.5f, 0});
    auto c1 = makeCircle(*b1, 1.0f);
    auto c2 = makeCircle(*b2, 1.0f);
    c1->friction = 0.25f;
    c2->friction = 1.0f;
    c1->restitution = 0.2f;
    c2->restitution = 0.6f;
    b2->linearVelocity = ktVec2(-1, 0);
    ktCircleContact contact(c1.get(), c2.get());
    RecordingListener listener;

    contact.update(&listener);
    ASSERT_EQ(listener.take(), Kinds{"added"});
    // The numbers follow from centres 1.5 apart. The separation is 1.5 - 2 = -0.5, and the
    // position 0.75 lies midway between the two surfaces at x = 1 and x = 0.5. The velocity is
    // that of body 2 as seen from body 1, and the normal points from shape 1 to shape 2.
    const ktContactPoint& added = listener.last[0].point;
    EXPECT_EQ(added.shape1, c1.get());
    EXPECT_EQ(added.shape2, c2.get());
    expectVec(added.position, 0.75f, 0);
    expectVec(added.velocity, -1, 0);
    expectVec(added.normal, 1, 0);
    EXPECT_NEAR(added.separation, -0.5f, 1e-6f);
    // Friction is the geometric mean, sqrt(0.25 * 1) = 0.5, and restitution the larger of the two
    // values, so 0.6 and not the average 0.4.
    EXPECT_NEAR(added.friction, 0.5f, 1e-6f);
    EXPECT_NEAR(added.restitution, 0.6f, 1e-6f);
    EXPECT_EQ(contact.getManifoldCount(), 1);
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 0.0f);

    // The solver's impulses survive the next evaluation.
    contact.manifold.points[0].normalImpulse = 3.0f;
    contact.manifold.points[0].tangentImpulse = 4.0f;
    b2->transform.position = ktVec2(1.8f, 0);
    contact.update(&listener);
    ASSERT_EQ(listener.take(), Kinds{"persisted"});
    EXPECT_NEAR(listener.last[0].point.separation, -0.2f, 1e-6f);
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 3.0f);
    EXPECT_EQ(contact.manifold.points[0].tangentImpulse, 4.0f);

    // Parting reports the old point and wakes both bodies.
    putToSleep(*b1);
    putToSleep(*b2);
    b2->transform.position = ktVec2(3, 0);
    contact.update(&listener);
    ASSERT_EQ(listener.take(), Kinds{"removed"});
    // The removed report describes the point as last stored: -0.2 from the earlier pose, not the
    // gap of 3 - 2 = 1 that the circles have by now.
    EXPECT_NEAR(listener.last[0].point.separation, -0.2f, 1e-6f);
    expectVec(listener.last[0].point.normal, 1, 0);
    EXPECT_EQ(contact.getManifoldCount(), 0);
    EXPECT_FALSE(b1->isSleeping());
    EXPECT_FALSE(b2->isSleeping());

    // A removal is reported once. With the manifold already empty, another update while apart has
    // no old point to report.
    contact.update(&listener);
    EXPECT_TRUE(listener.take().empty());
}

// The face with the smallest overlap becomes the reference side. With half sizes of 0.5 and B at
// (0.2, 0.9), the boxes overlap by 0.8 in x but 0.1 in y, so it is A's top face. Points are
// matched to old ones by their id key, which here survives as long as that side does.
TEST(ktContactTest, PolygonPointsPersistByReferenceSideAndAreReplacedWhenItChanges) {
    auto bA = dynamicBody({0, 0});
    auto bB = dynamicBody({0.2f, 0.9f});
    auto boxA = makeBox(*bA, 0.5f, 0.5f);
    auto boxB = makeBox(*bB, 0.5f, 0.5f);
    ktPolyContact contact(boxA.get(), boxB.get());
    RecordingListener listener;

    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"added", "added"}));
    // The two values differ, so a mix-up of the points during matching would show.
    contact.manifold.points[0].normalImpulse = 1.0f;
    contact.manifold.points[1].normalImpulse = 2.0f;

    // Sliding along changes the incident features but not the reference side.
    bB->transform.position = ktVec2(-0.3f, 0.92f);
    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"persisted", "persisted"}));
    // Side 2 is A's top face, and side 1, expected further down, is its right face, as the normals
    // (0, 1) and (1, 0) show.
    EXPECT_EQ(listener.last[0].point.id.referenceEdge, 2);
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 1.0f);
    EXPECT_EQ(contact.manifold.points[1].normalImpulse, 2.0f);

    // Beside A instead of on top: new reference side, so two adds and then
    // the two old points removed in their old order.
    bB->transform.position = ktVec2(0.92f, 0.1f);
    // The overlap is now 0.08 in x against 0.9 in y, so A's right face takes over as reference.
    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"added", "added", "removed", "removed"}));
    EXPECT_EQ(listener.last[0].point.id.referenceEdge, 1);
    EXPECT_EQ(listener.last[2].point.id.referenceEdge, 2);
    expectVec(listener.last[2].point.normal, 0, 1); // the old normal
    expectVec(listener.last[0].point.normal, 1, 0);
    // A point with a new key starts from zero. The old impulse acted along the old normal and has
    // no meaning for the new one.
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 0.0f);
}

// Both contacts use the same two shapes and so see the same geometry; the listener is the one
// difference between them. Whatever update() does in order to report must leave the same keys and
// impulses behind.
TEST(ktContactTest, PolygonImpulsesCarryAlikeWithAndWithoutAListener) {
    auto bA = dynamicBody({0, 0});
    auto bB = dynamicBody({0.2f, 0.9f});
    auto boxA = makeBox(*bA, 0.5f, 0.5f);
    auto boxB = makeBox(*bB, 0.5f, 0.5f);
    ktPolyContact heard(boxA.get(), boxB.get()), unheard(boxA.get(), boxB.get());
    RecordingListener listener;
    struct Pose {
        ktVec2 position;
        float angle;
    };
    // On top, slid along, tipped onto a corner, flat again, beside, apart,
    // beside again: points kept, one lost, one gained, the side changed.
    const Pose poses[] = {{{0.2f, 0.9f}, 0.0f},  {{-0.3f, 0.92f}, 0.0f}, {{0.1f, 1.05f}, 0.3f}, {{0.2f, 0.9f}, 0.0f},
                          {{0.92f, 0.1f}, 0.0f}, {{3.0f, 0.0f}, 0.0f},   {{0.92f, 0.1f}, 0.0f}};
    float impulse = 1.0f;
    std::vector<int32_t> counts;
    for (const Pose& pose : poses) {
        // The solver's impulses of the last step, one pair per point.
        for (ktPolyContact* contact : {&heard, &unheard}) {
            // Both slots are written whatever the point count, so a leftover in an unused slot
            // would show up if one of the two contacts picked it up.
            for (int32_t i = 0; i < 2; ++i) {
                contact->manifold.points[i].normalImpulse = impulse + float(i);
                contact->manifold.points[i].tangentImpulse = -impulse - float(i);
            }
        }
        // In the tipped pose, (0.1, 1.05) at angle 0.3, B's lowest corner is at y = 1.05 - 0.625 =
        // 0.425, below A's top at 0.5, while the next corner is at about 0.72. That pose therefore
        // gives a single point.
        bB->transform = ktTransform(pose.position, ktMatrix22::rotation(pose.angle));
        heard.update(&listener);
        unheard.update(nullptr);
        counts.push_back(heard.manifold.pointCount);
        // Asserted and not just expected, because the loop below reads both manifolds up to
        // heard's count.
        ASSERT_EQ(unheard.manifold.pointCount, heard.manifold.pointCount) << pose.position.x;
        EXPECT_EQ(unheard.getManifoldCount(), heard.getManifoldCount()) << pose.position.x;
        for (int32_t i = 0; i < heard.manifold.pointCount; ++i) {
            const ktManifoldPoint& a = heard.manifold.points[i];
            const ktManifoldPoint& b = unheard.manifold.points[i];
            EXPECT_EQ(b.id.key(), a.id.key()) << pose.position.x << " point " << i;
            EXPECT_EQ(b.normalImpulse, a.normalImpulse) << pose.position.x << " point " << i;
            EXPECT_EQ(b.tangentImpulse, a.tangentImpulse) << pose.position.x << " point " << i;
        }
        // The pairs run 1 and 2, 11 and 12, 21 and 22, so a value from an earlier step cannot pass
        // for a current one.
        impulse += 10.0f;
    }
    // The poses give the changes of point count they are meant to.
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 2, 1, 2, 2, 0, 2}));
}

// Waking is tied to losing the last point. As long as one of the two points stays, the boxes still
// touch, and the loss is reported without disturbing the sleeping bodies.
TEST(ktContactTest, LosingOneOfTwoPointsReportsItRemovedAndWakesNobody) {
    auto bA = dynamicBody({0, 0});
    auto bB = dynamicBody({0, 0.9f});
    auto boxA = makeBox(*bA, 0.5f, 0.5f);
    auto boxB = makeBox(*bB, 0.5f, 0.5f);
    ktPolyContact contact(boxA.get(), boxB.get());
    RecordingListener listener;
    contact.update(&listener);
    // Discards the two added reports, so the next take() holds just those of the second update.
    listener.take();
    contact.manifold.points[0].normalImpulse = 1.0f;
    contact.manifold.points[1].normalImpulse = 2.0f;

    putToSleep(*bA);
    putToSleep(*bB);
    // Tilted so that only one corner of B stays below A's top face.
    bB->transform.set({0, 0.98f}, 0.2f);
    // B's lowest corner is now at y = 0.98 - 0.589 = 0.391 and its neighbour at about 0.589, on
    // either side of A's top at 0.5.
    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"persisted", "removed"}));
    EXPECT_EQ(contact.manifold.pointCount, 1);
    // The surviving point took the first old point with its key.
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 1.0f);
    EXPECT_TRUE(bA->isSleeping());
    EXPECT_TRUE(bB->isSleeping());
}

TEST(ktContactTest, WithoutAListenerImpulsesStillCarryOver) {
    auto bA = dynamicBody({0, 0});
    auto bB = dynamicBody({0, 0.9f});
    auto boxA = makeBox(*bA, 0.5f, 0.5f);
    auto boxB = makeBox(*bB, 0.5f, 0.5f);
    ktPolyContact contact(boxA.get(), boxB.get());
    contact.update(nullptr);
    ASSERT_EQ(contact.manifold.pointCount, 2);
    contact.manifold.points[0].tangentImpulse = 7.0f;
    contact.manifold.points[1].tangentImpulse = 8.0f;
    // The pose has not changed, so both new points find their old keys and take over 7 and 8.
    contact.update(nullptr);
    EXPECT_EQ(contact.manifold.points[0].tangentImpulse, 7.0f);
    EXPECT_EQ(contact.manifold.points[1].tangentImpulse, 8.0f);
    // At y = 5 both points go at once. There is nobody to report them to, and the count must still
    // drop to 0.
    bB->transform.position = ktVec2(0, 5);
    contact.update(nullptr);
    EXPECT_EQ(contact.getManifoldCount(), 0);
}

TEST(ktContactTest, ImpulsesCarryOverAlikeWithAndWithoutAListener) {
    // The same moves of B over A, once reported to a listener and once not,
    // for boxes (matched points) and circles (a single point).
    struct Pair {
        // The bodies come from default member initialisers, which run before this constructor
        // body, so they exist by the time shapes are made on them.
        explicit Pair(bool boxes) {
            if (boxes) {
                shapeA = makeBox(*bA, 0.5f, 0.5f);
                shapeB = makeBox(*bB, 0.5f, 0.5f);
                contact = std::make_unique<ktPolyContact>(shapeA.get(), shapeB.get());
            } else {
                shapeA = makeCircle(*bA, 0.5f);
                shapeB = makeCircle(*bB, 0.5f);
                contact = std::make_unique<ktCircleContact>(shapeA.get(), shapeB.get());
            }
        }
        // The order of these members matters: they are destroyed in reverse, so the contact goes
        // before its shapes and the shapes before their bodies.
        std::unique_ptr<ktBody> bA = dynamicBody({0, 0}), bB = dynamicBody({0, 0.9f});
        std::unique_ptr<ktShape> shapeA, shapeB;
        std::unique_ptr<ktContact> contact;
    };
    struct Move {
        ktVec2 position;
        float angle;
    };
    // Circles of radius 0.5 touch while their centres are less than 1 apart: (-0.3, 0.92) is at
    // about 0.97 and (0.92, 0.1) at about 0.93, while (0, 3) is apart. The boxes lose a point in
    // the tilted pose, change the reference side at (0.92, 0.1) and part at (0, 3).
    const Move moves[] = {{{0, 0.9f}, 0}, {{-0.3f, 0.92f}, 0}, {{0, 0.98f}, 0.2f}, {{0.92f, 0.1f}, 0},
                          {{0, 3}, 0},    {{0.1f, 0.95f}, 0},  {{0.1f, 0.95f}, 0}};
    for (bool boxes : {true, false}) {
        Pair heard(boxes), unheard(boxes);
        RecordingListener listener;
        float impulse = 1.0f;
        for (const Move& move : moves) {
            // The two pairs have bodies of their own, so both must be moved to stay in the same
            // pose.
            for (Pair* pair : {&heard, &unheard}) pair->bB->transform.set(move.position, move.angle);
            heard.contact->update(&listener);
            unheard.contact->update(nullptr);
            // This refers to heard's live manifold and is no copy. The loop below overwrites its
            // impulses, so a point has to be compared before it is written.
            const ktManifold& m = heard.contact->manifold;
            ASSERT_EQ(unheard.contact->manifold.pointCount, m.pointCount) << boxes << " " << impulse;
            EXPECT_EQ(unheard.contact->getManifoldCount(), heard.contact->getManifoldCount());
            for (int i = 0; i < m.pointCount; ++i) {
                EXPECT_EQ(unheard.contact->manifold.points[i].normalImpulse, m.points[i].normalImpulse) << impulse;
                EXPECT_EQ(unheard.contact->manifold.points[i].tangentImpulse, m.points[i].tangentImpulse) << impulse;
                // Impulses the solver would leave, different at every step.
                for (Pair* pair : {&heard, &unheard}) {
                    pair->contact->manifold.points[i].normalImpulse = impulse;
                    pair->contact->manifold.points[i].tangentImpulse = -impulse;
                }
                impulse += 1.0f;
            }
        }
        // Guards against an empty run: if no pose touched, the loop over the points would have
        // compared nothing.
        EXPECT_FALSE(listener.kinds().empty());
    }
}

// The box has half size 1 and the circle radius 0.5. At (1.3, 0.2) the centre is 0.3 from the
// right face, an overlap of 0.2. At (1.2, 1.2) the corner (1, 1) is about 0.28 away, still within
// the radius.
TEST(ktContactTest, PolygonCirclePointPersistsAroundACorner) {
    auto bP = dynamicBody({0, 0});
    auto bC = dynamicBody({1.3f, 0.2f});
    auto box = makeBox(*bP, 1.0f, 1.0f);
    auto circle = makeCircle(*bC, 0.5f);
    ktPolyCircleContact contact(box.get(), circle.get());
    RecordingListener listener;
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"added"});
    // From beside a face to beside a corner: other features, same key 0.
    bC->transform.position = ktVec2(1.2f, 1.2f);
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"persisted"});
    // The nearest feature is now the corner (1, 1), vertex 2 of the box. The id records it, but
    // the key used for matching stays the same.
    EXPECT_EQ(listener.last[0].point.id.incidentVertex, 2);
    // Now the circle's centre lies inside the box, so there is no outside distance to measure. The
    // point still counts as the old one.
    bC->transform.position = ktVec2(0.5f, 0.5f);
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"persisted"});
}

TEST(ktContactTest, PolygonCircleImpulsesCarryAlikeWithAndWithoutAListener) {
    auto bP = dynamicBody({0, 0});
    auto bC = dynamicBody({1.3f, 0.2f});
    auto box = makeBox(*bP, 1.0f, 1.0f);
    auto circle = makeCircle(*bC, 0.5f);
    ktPolyCircleContact heard(box.get(), circle.get()), unheard(box.get(), circle.get());
    RecordingListener listener;
    // Beside a face, beside a corner, apart, back beside the face.
    const ktVec2 places[] = {{1.3f, 0.2f}, {1.2f, 1.2f}, {3.0f, 0.0f}, {1.3f, 0.2f}};
    float impulse = 1.0f;
    for (const ktVec2& place : places) {
        // The solver's impulses of the last step.
        for (ktPolyCircleContact* contact : {&heard, &unheard}) {
            // Slot 0 is written even when the contact has no point, so a new point that took over
            // the slot without clearing it would show this value instead of 0.
            contact->manifold.points[0].normalImpulse = impulse;
            contact->manifold.points[0].tangentImpulse = -impulse;
        }
        // Has to be read before update() replaces the manifold. The expected impulses are 0 for
        // the first touch, 2 at the corner, none while apart, and 0 again on return, since parting
        // ends the old point.
        const bool wasTouching = heard.manifold.pointCount > 0;
        bC->transform.position = place;
        heard.update(&listener);
        unheard.update(nullptr);
        ASSERT_EQ(unheard.manifold.pointCount, heard.manifold.pointCount) << place.x;
        EXPECT_EQ(unheard.getManifoldCount(), heard.getManifoldCount()) << place.x;
        if (heard.manifold.pointCount == 0) continue;
        const float expected = wasTouching ? impulse : 0.0f;
        for (ktPolyCircleContact* contact : {&heard, &unheard}) {
            EXPECT_EQ(contact->manifold.points[0].normalImpulse, expected) << place.x;
            // For a new point this compares with negative zero, which is equal to 0.
            EXPECT_EQ(contact->manifold.points[0].tangentImpulse, -expected) << place.x;
        }
        impulse += 1.0f;
    }
}

// One sensor among the two shapes is enough. The flag is in place right after construction, and it
// does not stop update() from finding and reporting points.
TEST(ktContactTest, SensorContactsAreNotSolidButReport) {
    auto b1 = dynamicBody({0, 0});
    auto b2 = dynamicBody({1, 0});
    auto c1 = makeCircle(*b1, 1.0f);
    auto c2 = makeCircle(*b2, 1.0f);
    c2->sensor = true;
    ktCircleContact contact(c1.get(), c2.get());
    EXPECT_FALSE(contact.isSolid());
    EXPECT_EQ(contact.flags & ktContact::nonSolidFlag, ktContact::nonSolidFlag);
    RecordingListener listener;
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"added"});
}

// The flag is set when neither body is static or a bullet, and update() works it out anew. The
// four updates go through plain, bullet, static and plain again, so both setting and clearing are
// seen.
TEST(ktContactTest, SlowFlagFollowsStaticAndBulletBodies) {
    auto b1 = dynamicBody({0, 0});
    auto b2 = dynamicBody({5, 0}); // apart: the flag is kept up to date anyway
    auto c1 = makeCircle(*b1, 1.0f);
    auto c2 = makeCircle(*b2, 1.0f);
    ktCircleContact contact(c1.get(), c2.get());

    contact.update(nullptr);
    EXPECT_TRUE(contact.flags & ktContact::slowFlag);
    b2->setBullet(true);
    contact.update(nullptr);
    EXPECT_FALSE(contact.flags & ktContact::slowFlag);
    b2->setBullet(false);
    b1->isStatic = true;
    contact.update(nullptr);
    EXPECT_FALSE(contact.flags & ktContact::slowFlag);
    b1->isStatic = false;
    contact.update(nullptr);
    EXPECT_TRUE(contact.flags & ktContact::slowFlag);
}

// Particle contacts act within update() itself, moving the particle and passing force to the body,
// and leave no manifold behind. That is why the count and the reports stay empty although the
// shapes touch.
TEST(ktContactTest, ParticleContactsPushTheParticleOutAndReportNothing) {
    auto body = dynamicBody({0, 0});
    auto circle = makeCircle(*body, 1.0f);
    auto box = makeBox(*body, 1.0f, 1.0f);
    circle->restitution = 0.5f;
    circle->friction = 0.5f;
    ktShapeDef particleMaterial;
    particleMaterial.restitution = 0.5f;
    particleMaterial.friction = 1.0f;
    ktFluidParticle particle({0.5f, 0}, 1.0f, 0.1f, particleMaterial);
    particle.force = ktVec2(2, 0);
    RecordingListener listener;

    ktCircleFluidContact circleContact(circle.get(), &particle);
    // Set by hand, so that finding it after the update shows that a particle contact does not
    // clear it.
    circleContact.flags |= ktContact::slowFlag;
    putToSleep(*body);
    // The particle is 0.5 from the centre of a circle of radius 1, so it moves out by 0.5 to x =
    // 1. Of its force (2, 0) the body gets (1, 0).
    circleContact.update(&listener);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(circleContact.getManifoldCount(), 0);
    EXPECT_TRUE(circleContact.flags & ktContact::slowFlag); // untouched
    // Moved out by the penetration onto the circle.
    expectVec(particle.position, 1, 0);
    // The body receives half the particle's force (which wakes it).
    expectVec(body->force, 1, 0);
    EXPECT_FALSE(body->isSleeping());

    // This one is 0.2 inside the right face of the box, the nearest way out, and moves to x = 1.
    ktFluidParticle inBox({0.8f, 0}, 1.0f, 0.1f, particleMaterial);
    ktPolyFluidContact polyContact(box.get(), &inBox);
    polyContact.update(&listener);
    expectVec(inBox.position, 1, 0);
    EXPECT_TRUE(listener.events.empty());

    // Out of reach of the box, this particle must stay where it is and pass on none of its force.
    // The body's force therefore still reads (1, 0), left from the circle contact.
    ktFluidParticle far({5, 0}, 1.0f, 0.1f, particleMaterial);
    far.force = ktVec2(2, 0);
    ktPolyFluidContact apart(box.get(), &far);
    apart.update(&listener);
    expectVec(far.position, 5, 0);
    expectVec(body->force, 1, 0);
}

TEST(ktContactFactoryTest, BuildsTheMatchingClassWithItsShapeOrder) {
    auto body = makeBody({0, 0});
    auto circle = makeCircle(*body, 1.0f);
    auto box = makeBox(*body, 1.0f, 1.0f);
    ktEdge edge({0, 0}, {1, 0}, ktEdgeDef());
    // The edge is built on its own and not through a body's createShape(), so it has to be linked
    // to the body by hand.
    edge.body = body.get();
    ktFluidParticle particle({0, 0}, 1.0f, 0.1f);
    // The order matters: the loops index this array and the table alike, and the table's entries
    // 0, 1 and 2 are the type numbers of circle, box and edge. The particle is last and is not
    // expected first in a contact.
    ktShape* shapes[] = {circle.get(), box.get(), &edge, &particle};

    // Expected first shape type of the created contact (-1: no contact).
    const int expectedFirst[4][4] = {
        {0, 1, 2, 0},
        {1, 1, 1, 1},
        {2, 1, -1, -1},
        {0, 1, -1, -1},
    };
    ktContactFactory factory;
    EXPECT_TRUE(factory.initialized);
    for (int t1 = 0; t1 < 4; ++t1) {
        for (int t2 = 0; t2 < 4; ++t2) {
            // The unique_ptr deletes the contact directly, without the waking of bodies that
            // factory.destroy() does for a touching pair.
            std::unique_ptr<ktContact> c(factory.create(shapes[t1], shapes[t2]));
            if (expectedFirst[t1][t2] < 0) {
                EXPECT_EQ(c, nullptr) << t1 << "," << t2;
                continue;
            }
            ASSERT_NE(c, nullptr) << t1 << "," << t2;
            EXPECT_EQ(c->getShape1()->getType(), expectedFirst[t1][t2]) << t1 << "," << t2;
            // Some pairs are built swapped: circle and box give a contact that starts with the
            // box. Either order passes here, but the contact must hold exactly the two shapes
            // handed in.
            bool sameOrder = c->getShape1() == shapes[t1] && c->getShape2() == shapes[t2];
            bool swapped = c->getShape1() == shapes[t2] && c->getShape2() == shapes[t1];
            EXPECT_TRUE(sameOrder || swapped) << t1 << "," << t2;
        }
    }
    // The table checked the shape order alone. The casts check that the class built is the
    // matching one, with arguments given in the opposite order to the contact's own.
    std::unique_ptr<ktContact> pc(factory.create(circle.get(), box.get()));
    EXPECT_NE(dynamic_cast<ktPolyCircleContact*>(pc.get()), nullptr);
    EXPECT_EQ(pc->getShape1(), box.get());
    EXPECT_EQ(pc->getShape2(), circle.get());
    std::unique_ptr<ktContact> ec(factory.create(circle.get(), &edge));
    EXPECT_NE(dynamic_cast<ktEdgeCircleContact*>(ec.get()), nullptr);
    std::unique_ptr<ktContact> pe(factory.create(&edge, box.get()));
    EXPECT_NE(dynamic_cast<ktPolyEdgeContact*>(pe.get()), nullptr);
    std::unique_ptr<ktContact> cf(factory.create(&particle, circle.get()));
    EXPECT_NE(dynamic_cast<ktCircleFluidContact*>(cf.get()), nullptr);
    EXPECT_EQ(cf->getShape2(), &particle);

    // A shape of no known type gets no contact.
    ktEdge odd({0, 0}, {1, 0}, ktEdgeDef());
    // One unusable type is passed as the first argument and another as the second, so both
    // positions are covered.
    odd.type = static_cast<ktShapeType>(7);
    EXPECT_EQ(factory.create(&odd, circle.get()), nullptr);
    odd.type = undefinedShape;
    EXPECT_EQ(factory.create(circle.get(), &odd), nullptr);
}

TEST(ktContactFactoryTest, DestroyWakesBodiesOnlyWhenTouching) {
    auto b1 = dynamicBody({0, 0});
    auto b2 = dynamicBody({1, 0});
    auto c1 = makeCircle(*b1, 1.0f);
    auto c2 = makeCircle(*b2, 1.0f);
    ktContactFactory factory;

    // The circles overlap, but this contact has not been updated and its manifold is empty.
    // destroy() goes by the manifold and not by the geometry, so the bodies sleep on. It also ends
    // the contact's life, hence the plain pointer.
    ktContact* untouched = factory.create(c1.get(), c2.get());
    putToSleep(*b1);
    putToSleep(*b2);
    factory.destroy(untouched);
    EXPECT_TRUE(b1->isSleeping());
    EXPECT_TRUE(b2->isSleeping());

    ktContact* touching = factory.create(c1.get(), c2.get());
    touching->update(nullptr);
    ASSERT_EQ(touching->getManifoldCount(), 1);
    // Put to sleep after update(), so that destroy() is the one call left that can wake them.
    putToSleep(*b1);
    putToSleep(*b2);
    factory.destroy(touching);
    EXPECT_FALSE(b1->isSleeping());
    EXPECT_FALSE(b2->isSleeping());
}
