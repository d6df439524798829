/*
 * Checks the contact points that an edge gives with a circle and with a polygon, at faces, at open
 * ends and at corners shared with a neighbour. Most tests build shapes without a world, pass
 * shapes and transforms straight to a manifold function and compare count, normal, separation and
 * local points with hand-worked values. Two tests go through update() instead, where a recording
 * listener shows which points were added, kept or removed. Edges built by hand need their body
 * pointer set first, and the corner tests that rely on a neighbour must link the two edges before
 * asking for a manifold.
 */
#include "kinetra/dynamics/contact/generator/ktEdgeCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyEdgeContact.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/ktWorld.hpp"
#include "tests/kinetra/collision/ktShapeKit.hpp"
#include "tests/kinetra/dynamics/contact/ktRecordingListener.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

using Kinds = std::vector<std::string>;

// Joins edge b after edge a as a chain does.
void link(ktBody& body, ktEdge& a, ktEdge& b) {
    // The angle passed on is that of a's own direction, from atan2, so it lies between -pi and pi.
    float angle = std::atan2(a.getDirectionVector().y, a.getDirectionVector().x);
    body.linkEdgeNeighbours(&a, &b, angle);
}

} // namespace

TEST(ktEdgeCircleContactTest, HandPlacedCircles) {
    // Edge (0,0) -> (10,0): normal (0,-1), open ends (corner 1 = normal, corner 2 = -normal).
    struct Case {
        const char* what;
        ktVec2 centre;
        int count;
        ktVec2 normal;
        // Distance from the circle's surface to the edge or vertex along the normal; negative
        // means overlap.
        float separation;
    };
    // Distance from a centre offset by (0.5, 0.5) to its vertex, about 0.707. With radius 1 the
    // two vertex hits therefore have a separation of about -0.293.
    const float d = 0.5f * std::sqrt(2.0f);
    // The radius is 1 throughout. A centre at (5, 0.5) is 0.5 behind the face, so its separation
    // is -0.5 - 1 = -1.5 and it still counts; at 1.5 behind it is dropped. The last case is
    // sqrt(0.8 * 0.8 * 2) = 1.13 from vertex 2, just out of reach.
    const Case cases[] = {
        {"touching the face", {5, -1}, 1, {0, -1}, 0.0f},
        {"centred on the line", {5, 0}, 1, {0, -1}, -1.0f},
        {"partly behind", {5, 0.5f}, 1, {0, -1}, -1.5f},
        {"more than r behind", {5, 1.5f}, 0, {}, 0},
        {"more than r in front", {5, -1.1f}, 0, {}, 0},
        {"beyond vertex 1", {-0.5f, -0.5f}, 1, {-0.7071068f, -0.7071068f}, d - 1.0f},
        {"beyond vertex 1, behind", {-0.5f, 0.5f}, 0, {}, 0},
        {"projecting onto vertex 1", {0, -0.5f}, 1, {0, -1}, -0.5f},
        {"centre on vertex 1", {0, 0}, 1, {0, -1}, -1.0f},
        {"beyond vertex 2", {10.5f, -0.5f}, 1, {0.7071068f, -0.7071068f}, d - 1.0f},
        {"beyond vertex 2, behind", {10.5f, 0.5f}, 0, {}, 0},
        {"out of reach of vertex 2", {10.8f, -0.8f}, 0, {}, 0},
    };
    auto edgeBody = makeBody({0, 0});
    ktEdge edge({0, 0}, {10, 0}, ktEdgeDef());
    // The edge was not made through createShape, so its body is set here by hand.
    edge.body = edgeBody.get();
    for (const Case& c : cases) {
        auto circleBody = makeBody(c.centre);
        auto circle = makeCircle(*circleBody, 1.0f);
        ktEdgeCircleContact contact(&edge, circle.get());
        ktManifold m;
        // A non-zero id is planted so that the key check below proves the manifold function writes
        // the id itself.
        m.points[0].id = {5, 5, 5, 5};
        contact.edgeCircleManifold(m, &edge, edgeBody->transform, circle.get(), circleBody->transform);
        ASSERT_EQ(m.pointCount, c.count) << c.what;
        // A miss promises nothing about the normal or the points, so they are not read.
        if (c.count == 0) continue;
        expectVec(m.normal, c.normal.x, c.normal.y);
        EXPECT_NEAR(m.points[0].separation, c.separation, 1e-5f) << c.what;
        EXPECT_EQ(m.points[0].id.key(), 0);
        // Both local points must map to the circle's deepest point, one radius from its centre
        // against the normal. For the centre (5, 0.5) and normal (0, -1) that is (5, 1.5), which
        // lies off the edge.
        ktVec2 deepest = c.centre - 1.0f * m.normal;
        expectVec(edgeBody->getWorldPoint(m.points[0].localPoint1), deepest.x, deepest.y);
        expectVec(circleBody->getWorldPoint(m.points[0].localPoint2), deepest.x, deepest.y);
    }
}

TEST(ktEdgeCircleContactTest, UsesTheGivenTransformsAndReportsOnePoint) {
    auto edgeBody = makeBody({0, 5}, 0.5f * ktPi); // the edge now runs up from (0,5), normal (1,0)
    auto circleBody = makeBody({0.8f, 8});
    ktEdge edge({0, 0}, {10, 0}, ktEdgeDef());
    edge.body = edgeBody.get();
    auto circle = makeCircle(*circleBody, 1.0f);
    ktEdgeCircleContact contact(&edge, circle.get());
    RecordingListener listener;

    // The centre is 0.8 in front of the upright edge, so the first update finds a separation of
    // 0.8 - 1 = -0.2 and reports a new point.
    contact.update(&listener);
    ASSERT_EQ(listener.take(), Kinds{"added"});
    expectVec(listener.last[0].point.normal, 1, 0);
    EXPECT_NEAR(listener.last[0].point.separation, -0.2f, 1e-5f);
    // Sliding along the edge keeps the overlap, now 0.1 deep, so the same point persists. take()
    // has emptied the list, which lets each check see the reports of one update.
    circleBody->transform.position = ktVec2(0.9f, 9);
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"persisted"});
    // At x = -1.5 the centre is more than a radius behind the edge, which ends the contact.
    circleBody->transform.position = ktVec2(-1.5f, 9);
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"removed"});
}

TEST(ktEdgeCircleContactTest, ConvexCornerHandsTheCircleToTheNeighbour) {
    // Ground (5,0) -> (-5,0) with normal up, then a cliff down from (-5,0).
    auto body = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ktEdge cliff({-5, 0}, {-5, -10}, ktEdgeDef());
    // Both edges sit on one body, so a single transform serves both manifold calls.
    ground.body = cliff.body = body.get();
    link(*body, ground, cliff);
    // The rest of the test means nothing unless linking has marked the shared corner as convex.
    ASSERT_TRUE(ground.isCorner2Convex());

    auto circleBody = makeBody({-5.5f, -0.5f}); // beside the cliff, below the ground's line
    auto circle = makeCircle(*circleBody, 1.0f);
    ktEdgeCircleContact onGround(&ground, circle.get());
    ktEdgeCircleContact onCliff(&cliff, circle.get());
    ktManifold m;
    // The centre is about 0.707 from the shared vertex, inside the radius, yet the ground must
    // stay silent. If both edges reported it, the circle would be pushed twice.
    onGround.edgeCircleManifold(m, &ground, body->transform, circle.get(), circleBody->transform);
    EXPECT_EQ(m.pointCount, 0);
    // The cliff's normal is (-1, 0) and the centre is 0.5 in front of it, which gives 0.5 - 1 =
    // -0.5.
    onCliff.edgeCircleManifold(m, &cliff, body->transform, circle.get(), circleBody->transform);
    ASSERT_EQ(m.pointCount, 1);
    expectVec(m.normal, -1, 0);
    EXPECT_NEAR(m.points[0].separation, -0.5f, 1e-5f);
}

TEST(ktEdgeCircleContactTest, AroundAClosedChainExactlyOneEdgeOwnsEachTouchingCircle) {
    // A 10 x 10 square chain on a moved and turned body; circles are scattered
    // outside it. Faces and corners together must report every circle within
    // its radius of the square exactly once, at the true separation.
    ktWorld world(ktAABB({-100, -100}, {100, 100}), {0, 0}, true);
    ktBody* ground = world.createBody(ktBodyDef({1, 2}, 0.4f));
    ktEdgeDef square;
    square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ground->createShape(square);
    std::vector<ktEdge*> edges;
    // The cast holds because the square chain is the one shape definition given to this body.
    for (ktShape* s = ground->getShapeList(); s; s = s->next) edges.push_back(static_cast<ktEdge*>(s));
    // Four vertices give four edges, since the chain closes from the last vertex back to the
    // first.
    ASSERT_EQ(edges.size(), 4u);

    // The fixed seed repeats the same engine sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    // Centres reach 1.5 beyond the square while radii stay within 1, so the samples include both
    // hits and misses.
    std::uniform_real_distribution<float> coordinate(-1.5f, 11.5f), radius(0.2f, 1.0f);
    int touching = 0;
    for (int i = 0; i < 5000; ++i) {
        ktVec2 local(coordinate(rng), coordinate(rng));
        // How far the centre overshoots the square on this axis, or 0 within its span. The point
        // (-0.3, 10.4) gives dx = 0.3 and dy = 0.4, so it is 0.5 from the square.
        float dx = std::max({-local.x, 0.0f, local.x - 10.0f});
        float dy = std::max({-local.y, 0.0f, local.y - 10.0f});
        float outside = std::sqrt(dx * dx + dy * dy);
        // Centres inside the square have no outside distance to compare with, so they are left
        // out.
        if (outside == 0.0f) continue;
        float r = radius(rng);
        // Moving and turning keeps lengths, so the distance measured in the chain's own frame also
        // holds in the world.
        auto circleBody = makeBody(ground->getWorldPoint(local));
        auto circle = makeCircle(*circleBody, r);

        int owners = 0;
        float separation = 0.0f;
        for (ktEdge* edge : edges) {
            ktEdgeCircleContact contact(edge, circle.get());
            ktManifold m;
            contact.edgeCircleManifold(m, edge, ground->transform, circle.get(), circleBody->transform);
            if (m.pointCount == 0) continue;
            ++owners;
            separation = m.points[0].separation;
        }
        // Two owners would mean a doubled contact at a corner, and none would mean a gap between
        // neighbouring edges.
        ASSERT_EQ(owners, outside <= r ? 1 : 0) << local.x << ", " << local.y << " r " << r;
        if (owners == 1) {
            EXPECT_NEAR(separation, outside - r, 1e-4f);
        }
        touching += owners;
    }
    // Guards against a test that passes because hardly any circle touched. About 15 percent of the
    // samples should, or roughly 750.
    EXPECT_GT(touching, 500);
}

TEST(ktPolyEdgeContactTest, BoxRestingOnTheEdge) {
    // Ground (5,0) -> (-5,0): normal (0,1).
    auto groundBody = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ground.body = groundBody.get();
    auto boxBody = makeBody({0, 0.4f});
    auto box = makeBox(*boxBody, 0.5f, 0.5f);
    // The polygon comes first here, which fixes the normal's sense as polygon to edge.
    ktPolyEdgeContact contact(box.get(), &ground);
    ktManifold m;
    // The box's bottom is at 0.4 - 0.5 = -0.1, so both bottom corners lie 0.1 below the line.
    contact.polygonEdgeManifold(m, box.get(), boxBody->transform, &ground, groundBody->transform);
    ASSERT_EQ(m.pointCount, 2);
    expectVec(m.normal, 0, -1); // from the polygon towards the edge
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m.points[i].separation, -0.1f, 1e-5f);
        // Both points have key 0 although their incidentEdge values differ, so the key cannot tell
        // them apart.
        EXPECT_EQ(m.points[i].id.key(), 0);
        EXPECT_EQ(m.points[i].id.incidentVertex, -1);
        EXPECT_EQ(m.points[i].id.flip, 0);
        ktVec2 w1 = boxBody->getWorldPoint(m.points[i].localPoint1);
        ktVec2 w2 = groundBody->getWorldPoint(m.points[i].localPoint2);
        // Both local points name one world position, the box corner itself, at (-0.5, -0.1) or
        // (0.5, -0.1).
        expectVec(w1, w2.x, w2.y);
    }
    EXPECT_EQ(m.points[0].id.incidentEdge, 0);
    EXPECT_EQ(m.points[1].id.incidentEdge, 1);
    expectVec(m.points[0].localPoint1, -0.5f, -0.5f);
    expectVec(m.points[1].localPoint1, 0.5f, -0.5f);
}

TEST(ktPolyEdgeContactTest, OneSideOrOneVertex) {
    auto groundBody = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ground.body = groundBody.get();
    struct Case {
        const char* what;
        ktVec2 position;
        float angle;
        int count;
    };
    // Half the diagonal of the unit box. Turned by 45 degrees and centred at y = h - 0.1, its
    // lowest corner lies at -0.1.
    const float h = 0.5f * std::sqrt(2.0f);
    // The first two boxes clear the line by 0.1 on either side. The third spans x from -6.5 to
    // -5.5, so it crosses the line's height but lies past the end at -5.
    const Case cases[] = {
        {"wholly above", {0, 0.6f}, 0, 0},
        {"wholly below", {0, -0.6f}, 0, 0},
        {"beside the edge's end", {-6, 0.2f}, 0, 0},
        {"one corner dipping in", {1, h - 0.1f}, 0.25f * ktPi, 1},
    };
    for (const Case& c : cases) {
        auto boxBody = makeBody(c.position, c.angle);
        auto box = makeBox(*boxBody, 0.5f, 0.5f);
        ktPolyEdgeContact contact(box.get(), &ground);
        ktManifold m;
        contact.polygonEdgeManifold(m, box.get(), boxBody->transform, &ground, groundBody->transform);
        ASSERT_EQ(m.pointCount, c.count) << c.what;
        if (c.count == 1) {
            EXPECT_NEAR(m.points[0].separation, -0.1f, 1e-5f);
            expectVec(boxBody->getWorldPoint(m.points[0].localPoint1), 1, -0.1f);
            expectVec(groundBody->getWorldPoint(m.points[0].localPoint2), 1, -0.1f);
            expectVec(m.normal, 0, -1);
        }
    }
}

TEST(ktPolyEdgeContactTest, PointPastAnEndMovesOntoIt) {
    auto groundBody = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ground.body = groundBody.get();
    // Both bottom corners below the line, the left one past end b (-5, 0).
    auto boxBody = makeBody({-5.2f, 0.4f}, 0.1f);
    auto box = makeBox(*boxBody, 0.5f, 0.5f);
    ktPolyEdgeContact contact(box.get(), &ground);
    ktManifold m;
    contact.polygonEdgeManifold(m, box.get(), boxBody->transform, &ground, groundBody->transform);
    ASSERT_EQ(m.pointCount, 2);
    ktVec2 left = boxBody->getWorldPoint({-0.5f, -0.5f});
    ktVec2 right = boxBody->getWorldPoint({0.5f, -0.5f});
    // The setup is only useful if the bottom face straddles x = -5, so that is checked first.
    ASSERT_LT(left.x, -5.0f);
    ASSERT_GT(right.x, -5.0f);

    // The left corner's point is moved onto the end, with the outline's
    // depth where it crosses x = -5.
    EXPECT_EQ(m.points[0].localPoint2, ground.getVertex2());
    expectVec(boxBody->getWorldPoint(m.points[0].localPoint1), -5, 0);
    // Fraction of the bottom face at which it crosses x = -5. The corners are near (-5.648,
    // -0.147) and (-4.653, -0.048), so t is about 0.65 and the expected depth about -0.082,
    // shallower than the corner's own -0.147.
    float t = (-5.0f - left.x) / (right.x - left.x);
    EXPECT_NEAR(m.points[0].separation, left.y + t * (right.y - left.y), 1e-4f);
    // The right corner lies within the edge, so it keeps its own position and depth.
    expectVec(boxBody->getWorldPoint(m.points[1].localPoint1), right.x, right.y);
    EXPECT_NEAR(m.points[1].separation, right.y, 1e-5f);
}

TEST(ktPolyEdgeContactTest, ConvexEndUsesThePolygonSideUnlessTheNeighbourOwnsIt) {
    auto body = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ktEdge cliff({-5, 0}, {-5, -10}, ktEdgeDef());
    ground.body = cliff.body = body.get();
    link(*body, ground, cliff);

    // A tilted box whose bottom face holds the corner 0.05 deep, with its
    // lowest vertex well below the ground's line.
    const float angle = 0.3f;
    ktMatrix22 R = ktMatrix22::rotation(angle);
    // The box's bottom face is at local y = -0.5, so this point is 0.05 inside it. The centre is
    // then chosen to put the point exactly on the ground's end.
    ktVec2 cornerLocal(0.3f, -0.45f);
    ktVec2 centre = ktVec2(-5, 0) - mul(R, cornerLocal);
    auto boxBody = makeBody(centre, angle);
    auto box = makeBox(*boxBody, 0.5f, 0.5f);
    ktPolyEdgeContact contact(box.get(), &ground);
    ktManifold m;
    contact.polygonEdgeManifold(m, box.get(), boxBody->transform, &ground, body->transform);
    ASSERT_EQ(m.pointCount, 1);
    // The normal is that of the tilted bottom face, about (0.296, -0.955), and not the ground's
    // own (0, -1).
    expectVec(m.normal, mul(R, ktVec2(0, -1)).x, mul(R, ktVec2(0, -1)).y);
    EXPECT_NEAR(m.points[0].separation, -0.05f, 1e-5f);
    EXPECT_EQ(m.points[0].id.incidentEdge, 0);
    expectVec(m.points[0].localPoint1, cornerLocal.x, cornerLocal.y);
    EXPECT_EQ(m.points[0].localPoint2, ground.getVertex2());

    // The same box against an unlinked ground: the edge's face decides.
    ktEdge lone({5, 0}, {-5, 0}, ktEdgeDef());
    lone.body = body.get();
    // The contact was built for the linked ground, but the edge passed here is the one that
    // counts.
    contact.polygonEdgeManifold(m, box.get(), boxBody->transform, &lone, body->transform);
    ASSERT_GE(m.pointCount, 1);
    expectVec(m.normal, 0, -1);

    // A box pressed against the cliff below the ground's line: the corner
    // vector gives the contact to the cliff.
    auto besideBody = makeBody({-5.3f, -0.2f});
    // This box overlaps the cliff by 0.2 sideways, while the corner lies 0.3 below its top.
    auto beside = makeBox(*besideBody, 0.5f, 0.5f);
    ktPolyEdgeContact besideContact(beside.get(), &ground);
    besideContact.polygonEdgeManifold(m, beside.get(), besideBody->transform, &ground, body->transform);
    EXPECT_EQ(m.pointCount, 0);
}

TEST(ktPolyEdgeContactTest, ReportsMatchPointsByPosition) {
    auto groundBody = makeBody({0, 0});
    ktEdge ground({5, 0}, {-5, 0}, ktEdgeDef());
    ground.body = groundBody.get();
    auto boxBody = makeBody({0, 0.4f});
    auto box = makeBox(*boxBody, 0.5f, 0.5f);
    ktPolyEdgeContact contact(box.get(), &ground);
    RecordingListener listener;

    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"added", "added"}));
    // Marks the second old point so that the next update shows whether its impulse is carried to
    // the wrong point.
    contact.manifold.points[1].normalImpulse = 2.0f;
    // Tipped onto one corner: the single point takes over the first old point.
    boxBody->transform.set({0, 0.6f}, 0.25f * ktPi);
    contact.update(&listener);
    ASSERT_EQ(listener.take(), (Kinds{"persisted", "removed"}));
    // A value of 2 here would mean the new point had inherited from the second old point.
    EXPECT_EQ(contact.manifold.points[0].normalImpulse, 0.0f);
    // The box now hovers 1.5 above the ground, and its one remaining point is reported as removed.
    boxBody->transform.set({0, 2}, 0);
    contact.update(&listener);
    EXPECT_EQ(listener.take(), Kinds{"removed"});
}
