/*
 * Checks the contact routines for circle against circle, polygon against circle, and a fluid
 * particle against either shape. Shapes are placed by hand on bodies, one routine is called, and
 * the normal, separation and ids are compared with values worked out from the geometry. Contact
 * points are stored local to each body, so they are mapped back to the world and must meet there.
 * Outputs are filled with marker values beforehand in many cases, which shows what a routine
 * writes and what it leaves alone.
 */
#include "kinetra/collision/pairwise/ktCollideCircle.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "tests/kinetra/collision/ktShapeKit.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

// A manifold whose ids hold values no routine writes, to see what is written.
ktManifold dirtyManifold() {
    ktManifold m;
    // Starts nonzero so that a routine finding no contact has to reset it to 0.
    m.pointCount = 2;
    for (ktManifoldPoint& p : m.points) {
        p.id = {77, 77, 77, 77};
        p.normalImpulse = 5.0f;
        p.tangentImpulse = 6.0f;
    }
    return m;
}

// The contact point seen from both bodies is one world point.
void expectSamePoint(const ktManifoldPoint& p, const ktBody& b1, const ktBody& b2, ktVec2 world) {
    expectVec(b1.getWorldPoint(p.localPoint1), world.x, world.y);
    expectVec(b2.getWorldPoint(p.localPoint2), world.x, world.y);
}

} // namespace

TEST(ktCollideCirclesTest, HandPlacedPairs) {
    struct Case {
        const char* what;
        ktVec2 p2;
        float r1, r2;
        int count;
        ktVec2 normal;
        float separation;
        ktVec2 point;
    };
    // In "diagonal" the centres are 5 apart, so the normal is (3, 4) / 5 and the separation 5 - 6
    // = -1. The point is midway between the two surface points along the normal, (1.8, 2.4) and
    // (1.2, 1.6), which gives (1.5, 2). With equal centres there is no direction to normalise and
    // (0, 1) is expected instead.
    const Case cases[] = {
        {"overlapping", {1.5f, 0}, 1.0f, 1.0f, 1, {1, 0}, -0.5f, {0.75f, 0}},
        {"touching", {0, 3}, 1.0f, 2.0f, 1, {0, 1}, 0.0f, {0, 1}},
        {"diagonal", {3, 4}, 3.0f, 3.0f, 1, {0.6f, 0.8f}, -1.0f, {1.5f, 2.0f}},
        {"same centre", {0, 0}, 1.0f, 0.5f, 1, {0, 1}, -1.5f, {0, 0.25f}},
        {"apart", {2.01f, 0}, 1.0f, 1.0f, 0, {}, 0, {}},
    };
    for (const Case& c : cases) {
        // The bodies are turned so that local and world offsets differ; a point stored without
        // undoing the rotation would miss the expected world point.
        auto b1 = makeBody({0, 0}, 0.7f);
        auto b2 = makeBody(c.p2, -1.2f);
        auto c1 = makeCircle(*b1, c.r1);
        auto c2 = makeCircle(*b2, c.r2);
        ktManifold m = dirtyManifold();
        collideCircles(m, c1.get(), c2.get());
        ASSERT_EQ(m.pointCount, c.count) << c.what;
        if (c.count == 0) continue;
        expectVec(m.normal, c.normal.x, c.normal.y);
        EXPECT_NEAR(m.points[0].separation, c.separation, 1e-5f) << c.what;
        expectSamePoint(m.points[0], *b1, *b2, c.point);
        EXPECT_EQ(m.points[0].id.referenceEdge, 0);
        EXPECT_EQ(m.points[0].id.incidentEdge, 77); // not written
        EXPECT_EQ(m.points[0].normalImpulse, 5.0f); // left to the contact
    }
}

TEST(ktCollideCirclesTest, OffsetCentresFollowTheBodies) {
    auto b1 = makeBody({0, 0}, 0.5f * ktPi);
    auto b2 = makeBody({0, 3});
    auto c1 = makeCircle(*b1, 1.0f, {1, 0}); // world centre (0, 1)
    auto c2 = makeCircle(*b2, 1.5f);
    ktManifold m;
    collideCircles(m, c1.get(), c2.get());
    ASSERT_EQ(m.pointCount, 1);
    expectVec(m.normal, 0, 1);
    EXPECT_NEAR(m.points[0].separation, -0.5f, 1e-5f);
    // Midway between the first circle's top at y = 2 and the second's bottom at y = 3 - 1.5 = 1.5.
    expectSamePoint(m.points[0], *b1, *b2, {0, 1.75f});
}

TEST(ktCollidePolygonAndCircleTest, HandPlacedCircles) {
    struct Case {
        const char* what;
        ktVec2 centre;
        int count;
        ktVec2 normal;
        float separation;
        // One of the two names the touched feature and the other is nullFeature: a face index when
        // the centre is inside or beside a face, a vertex index when a corner is nearest.
        int32_t incidentEdge, incidentVertex;
    };
    // Box of half size 1 (faces 0 bottom, 1 right, 2 top, 3 left), circle radius 0.5.
    const float d = 0.2f * std::sqrt(2.0f);
    // For "centre inside" the nearest face is the right one, at 0.5 - 1 = -0.5, and taking off the
    // radius gives -1. "Off a corner" is just 0.4 past each face, less than the radius, but 0.566
    // from the corner itself, so testing the faces alone would report a false contact.
    const Case cases[] = {
        {"centre inside", {0.5f, 0.2f}, 1, {1, 0}, -1.0f, 1, nullFeature},
        {"centre inside, nearest the top", {0.1f, 0.8f}, 1, {0, 1}, -0.7f, 2, nullFeature},
        {"beside a face", {1.3f, 0.2f}, 1, {1, 0}, -0.2f, 1, nullFeature},
        {"beyond the face's end", {1.2f, 1.2f}, 1, {0.7071068f, 0.7071068f}, d - 0.5f, nullFeature, 2},
        {"before the face's start", {-1.2f, -1.2f}, 1, {-0.7071068f, -0.7071068f}, d - 0.5f, nullFeature, 0},
        {"off a corner, out of reach", {1.4f, 1.4f}, 0, {}, 0, 0, 0},
        {"far beside a face", {1.6f, 0}, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto polyBody = makeBody({0, 0});
        auto circleBody = makeBody(c.centre, 2.0f);
        auto box = makeBox(*polyBody, 1.0f, 1.0f);
        auto circle = makeCircle(*circleBody, 0.5f);
        ktManifold m = dirtyManifold();
        collidePolygonAndCircle(m, box.get(), circle.get());
        ASSERT_EQ(m.pointCount, c.count) << c.what;
        if (c.count == 0) continue;
        expectVec(m.normal, c.normal.x, c.normal.y);
        const ktManifoldPoint& p = m.points[0];
        EXPECT_NEAR(p.separation, c.separation, 1e-5f) << c.what;
        // The manifold held 77 in these fields, so a zero here proves that the routine wrote it.
        EXPECT_EQ(p.id.referenceEdge, 0) << c.what;
        EXPECT_EQ(p.id.flip, 0) << c.what;
        EXPECT_EQ(p.id.incidentEdge, c.incidentEdge) << c.what;
        EXPECT_EQ(p.id.incidentVertex, c.incidentVertex) << c.what;
        // The point lies on the circle, on its side towards the polygon.
        ktVec2 world = c.centre - 0.5f * m.normal;
        expectSamePoint(p, *polyBody, *circleBody, world);
    }
}

TEST(ktCollidePolygonAndCircleTest, NormalIsTurnedByThePolygonsBody) {
    // In the box's own frame the circle centre is at (1.3, 0): 0.7 inside the face at x = 2 but 1
    // inside those at y = 1 and y = -1, so local face 1 is the nearest.
    auto polyBody = makeBody({5, 5}, 0.5f * ktPi);
    auto circleBody = makeBody({5, 6.3f});
    auto box = makeBox(*polyBody, 2.0f, 1.0f); // turned: 2 wide, 4 tall
    auto circle = makeCircle(*circleBody, 0.5f);
    ktManifold m;
    collidePolygonAndCircle(m, box.get(), circle.get());
    ASSERT_EQ(m.pointCount, 1);
    // Circle centre is inside, 0.7 below the top face (local face 1).
    expectVec(m.normal, 0, 1);
    EXPECT_NEAR(m.points[0].separation, -0.7f - 0.5f, 1e-5f);
    EXPECT_EQ(m.points[0].id.incidentEdge, 1);
}

TEST(ktCollideParticleTest, CircleAndParticle) {
    auto body = makeBody({1, 0});
    auto circle = makeCircle(*body, 1.0f);
    ktVec2 penetration(9, 9), normal(9, 9);

    // The particle is 0.5 from the circle's centre at (1, 0), so the penetration is (0.5 - 1)
    // times the normal: it points against the normal, with the depth as its length.
    ktFluidParticle inside({1.5f, 0}, 1.0f, 0.1f);
    ASSERT_TRUE(collideCircleAndParticle(circle.get(), &inside, penetration, normal));
    expectVec(normal, 1, 0);
    expectVec(penetration, -0.5f, 0);

    // With no direction from the centre, the normal falls back to (0, 1) and the depth is the full
    // radius.
    ktFluidParticle atCentre({1, 0}, 1.0f, 0.1f);
    ASSERT_TRUE(collideCircleAndParticle(circle.get(), &atCentre, penetration, normal));
    expectVec(normal, 0, 1);
    expectVec(penetration, 0, -1);

    ktFluidParticle outside({2.1f, 0}, 1.0f, 0.1f);
    // The hits above overwrote both outputs, so they are marked again to show that a miss leaves
    // them unchanged.
    penetration = normal = ktVec2(9, 9);
    EXPECT_FALSE(collideCircleAndParticle(circle.get(), &outside, penetration, normal));
    EXPECT_EQ(penetration, ktVec2(9, 9));
    EXPECT_EQ(normal, ktVec2(9, 9));
}

TEST(ktCollideParticleTest, PolygonAndParticle) {
    auto body = makeBody({0, 0});
    auto box = makeBox(*body, 1.0f, 1.0f);
    ktVec2 penetration(9, 9), normal(9, 9);

    // The top face is 0.2 away and the right face 0.8, so the top one supplies the normal.
    ktFluidParticle inside({0.2f, 0.8f}, 1.0f, 0.1f);
    ASSERT_TRUE(collidePolygonAndParticle(box.get(), &inside, penetration, normal));
    expectVec(normal, 0, 1);
    // Its length is the depth below the nearest face.
    expectVec(penetration, 0, -0.2f);

    // Only 0.01 above the top face, which is already enough for a miss.
    ktFluidParticle outside({0.2f, 1.01f}, 1.0f, 0.1f);
    penetration = normal = ktVec2(9, 9);
    EXPECT_FALSE(collidePolygonAndParticle(box.get(), &outside, penetration, normal));
    EXPECT_EQ(normal, ktVec2(9, 9));
}
