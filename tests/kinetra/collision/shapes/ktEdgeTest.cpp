/*
 * Checks edges alone, joined into loops and open chains, and built by a body from one definition.
 * The chain helper makes an edge between neighbouring points and hands the angle returned by one
 * linkEdgeNeighbours call to the next, so links must be made in order. An edge's normal is its
 * direction turned clockwise, so points given counter-clockwise put the normals outside the loop.
 * Bounding boxes and segment tests use the real vertices, while support points and the sweep
 * radius use core vertices set in by 0.04.
 */
#include "kinetra/collision/shapes/ktEdge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kinetra/ktWorld.hpp"
#include "tests/kinetra/collision/ktShapeKit.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

const ktTransform identity;

// The edges of a chain through the points, joined as a body joins them.
std::vector<std::unique_ptr<ktEdge>> chain(ktBody& body, const std::vector<ktVec2>& points, bool loop) {
    ktEdgeDef def;
    std::vector<std::unique_ptr<ktEdge>> edges;
    size_t n = points.size();
    // A loop starts from the last point, so edge 0 closes the outline and n points give n edges;
    // an open chain starts at the first point and gives n - 1. The list must not be empty, because
    // one of its points is read here.
    ktVec2 start = loop ? points[n - 1] : points[0];
    float angle = 0.0f;
    for (size_t i = loop ? 0 : 1; i < n; ++i) {
        edges.push_back(std::make_unique<ktEdge>(start, points[i], def));
        ktEdge* edge = edges.back().get();
        // The edge holds a plain pointer, so the body must stay alive while the edges use it.
        edge->body = &body;
        // The first edge has no predecessor to link to, so its own direction seeds the angle.
        if (edges.size() == 1)
            angle = std::atan2(edge->getDirectionVector().y, edge->getDirectionVector().x);
        else
            angle = body.linkEdgeNeighbours(edges[edges.size() - 2].get(), edge, angle);
        start = points[i];
    }
    // The closing link joins the last edge to the first, so it has to wait until both exist and
    // the angle has been carried round.
    if (loop) body.linkEdgeNeighbours(edges.back().get(), edges.front().get(), angle);
    return edges;
}

} // namespace

TEST(ktEdgeTest, SingleSegmentGeometry) {
    ktEdgeDef def;
    def.friction = 0.25f;
    ktEdge edge({0, 0}, {10, 0}, def);
    EXPECT_EQ(edge.getType(), edgeShape);
    EXPECT_EQ(edge.friction, 0.25f);
    EXPECT_EQ(edge.getDirectionVector(), ktVec2(1, 0));
    EXPECT_EQ(edge.getNormalVector(), ktVec2(0, -1));
    EXPECT_EQ(edge.getLength(), 10.0f);
    // Both core ends move 0.04 against the normal and 0.04 inwards along the edge: (10, 0) becomes
    // (9.96, 0.04).
    expectVec(edge.getCoreVertex1(), 0.04f, 0.04f);
    expectVec(edge.getCoreVertex2(), 9.96f, 0.04f);
    // Without neighbours, the corner vectors are the normal at the start and its opposite at the
    // end, and neither corner counts as convex.
    EXPECT_EQ(edge.getCorner1Vector(), ktVec2(0, -1));
    EXPECT_EQ(edge.getCorner2Vector(), ktVec2(0, 1));
    EXPECT_FALSE(edge.isCorner1Convex());
    EXPECT_FALSE(edge.isCorner2Convex());
    EXPECT_EQ(edge.getNextEdge(), nullptr);
    EXPECT_EQ(edge.getPrevEdge(), nullptr);
    EXPECT_EQ(edge.area, 0.0f);

    ktMassProperties md;
    edge.computeMassProperties(md);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.I, 0.0f);
    EXPECT_EQ(md.center, ktVec2(0, 0));
    EXPECT_FALSE(edge.containsPoint(identity, {5, 0}));

    // A zero-length edge has no direction to normalise; the result must stay (0, 0), since a NaN
    // would fail the comparison.
    ktEdge point({3, 3}, {3, 3}, def);
    EXPECT_EQ(point.getLength(), 0.0f);
    EXPECT_EQ(point.getDirectionVector(), ktVec2(0, 0));
}

TEST(ktEdgeTest, BoxesSweepRadiusAndSupport) {
    ktEdge edge({0, 0}, {10, 0}, ktEdgeDef());
    // A quarter turn and a lift by 5 take (0, 0) to (0, 5) and (10, 0) to (0, 15).
    ktTransform up({0, 5}, ktMatrix22::rotation(0.5f * ktPi));
    ktAABB box;
    edge.computeAABB(box, up);
    expectVec(box.lowerBound, 0, 5);
    expectVec(box.upperBound, 0, 15);
    // Kept like every shape's last box, for the buoyancy generator.
    EXPECT_NEAR(edge.cachedBox[2], 15, 1e-5f);
    EXPECT_NEAR(edge.cachedBox[3], 5, 1e-5f);
    // The swept box joins the flat edge at the start with the upright one at the end. It also
    // replaces the cached box, whose order is max x, min x, max y, min y.
    edge.computeSweptAABB(box, identity, up);
    expectVec(box.lowerBound, 0, 0);
    expectVec(box.upperBound, 10, 15);
    EXPECT_NEAR(edge.cachedBox[0], 10, 1e-5f);
    EXPECT_NEAR(edge.cachedBox[1], 0, 1e-5f);

    edge.computeSweepRadius({0, 0});
    EXPECT_NEAR(edge.getSweepRadius(), std::sqrt(9.96f * 9.96f + 0.04f * 0.04f), 1e-5f);
    expectVec(edge.supportPoint(identity, {1, 0}), 9.96f, 0.04f);
    expectVec(edge.supportPoint(identity, {-1, 0}), 0.04f, 0.04f);
    EXPECT_EQ(edge.getWorldCenter(), ktVec2(0, 0));
    expectVec(edge.getFirstWorldVertex(up), -0.04f, 5.04f);
}

TEST(ktEdgeTest, IntersectSegmentFromTheNormalSideOnly) {
    ktEdge edge({0, 0}, {10, 0}, ktEdgeDef()); // normal (0, -1)
    // Moves the edge to y = 1, so the upright segment from y = -4 to 6 meets it at 5 / 10 = 0.5,
    // and the slanted one from y = -2 to 2 at 3 / 4 = 0.75.
    ktTransform shifted({0, 1}, ktMatrix22::identity());

    struct Case {
        const char* what;
        ktSegment segment;
        float maxLambda;
        bool hit;
        float lambda;
    };
    const Case cases[] = {
        {"from the normal side", {{5, -4}, {5, 6}}, 1.0f, true, 0.5f},
        {"from the other side", {{5, 6}, {5, -4}}, 1.0f, false, 0},
        {"parallel", {{-5, 0}, {15, 0}}, 1.0f, false, 0},
        {"at vertex 1", {{0, -4}, {0, 6}}, 1.0f, true, 0.5f},
        {"at vertex 2", {{10, -4}, {10, 6}}, 1.0f, true, 0.5f},
        {"beside the end", {{10.1f, -4}, {10.1f, 6}}, 1.0f, false, 0},
        {"stops short", {{5, -4}, {5, 6}}, 0.4f, false, 0},
        {"slanted", {{0, -2}, {4, 2}}, 1.0f, true, 0.75f},
    };
    for (const Case& c : cases) {
        float lambda = -7.0f;
        ktVec2 normal;
        ktSegmentCollide result = edge.intersectSegment(shifted, lambda, normal, c.segment, c.maxLambda);
        ASSERT_EQ(result, c.hit ? segmentHit : segmentMiss) << c.what;
        if (!c.hit) continue;
        EXPECT_NEAR(lambda, c.lambda, 1e-5f) << c.what;
        EXPECT_EQ(normal, ktVec2(0, -1)) << c.what;
    }
}

TEST(ktEdgeTest, ClosedSquareSharesCoresAndCorners) {
    auto body = makeBody({0, 0});
    auto edges = chain(*body, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0]->getVertex1(), ktVec2(0, 10));
    EXPECT_EQ(edges[0]->getVertex2(), ktVec2(0, 0));

    for (size_t i = 0; i < 4; ++i) {
        ktEdge* e = edges[i].get();
        ktEdge* next = edges[(i + 1) % 4].get();
        EXPECT_EQ(e->getNextEdge(), next);
        EXPECT_EQ(next->getPrevEdge(), e);
        // The normal points out of the square.
        ktVec2 mid = 0.5f * (e->getVertex1() + e->getVertex2());
        EXPECT_GT(dot(e->getNormalVector(), mid - ktVec2(5, 5)), 0.0f);
        // Both sides of a corner hold the same core vertex and corner data.
        expectVec(e->getCoreVertex2(), next->getCoreVertex1().x, next->getCoreVertex1().y);
        expectVec(e->getCorner2Vector(), next->getCorner1Vector().x, next->getCorner1Vector().y);
        EXPECT_TRUE(e->isCorner2Convex());
        EXPECT_TRUE(next->isCorner1Convex());
    }
    // Corner at (0, 0) between edges 0 and 1, at (10, 0) between 1 and 2.
    expectVec(edges[1]->getCoreVertex1(), 0.04f, 0.04f);
    // The corner vector is the normalised sum of the two edge directions: (0, -1) + (1, 0) gives
    // (1, -1) / 1.4142.
    expectVec(edges[1]->getCorner1Vector(), 0.7071068f, -0.7071068f);
    expectVec(edges[2]->getCoreVertex1(), 9.96f, 0.04f);
    expectVec(edges[2]->getCorner1Vector(), 0.7071068f, 0.7071068f);
}

TEST(ktEdgeTest, OpenChainKeepsItsEnds) {
    auto body = makeBody({0, 0});
    auto edges = chain(*body, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    ASSERT_EQ(edges.size(), 3u);
    ktEdge* first = edges.front().get();
    ktEdge* last = edges.back().get();
    EXPECT_EQ(first->getPrevEdge(), nullptr);
    EXPECT_EQ(last->getNextEdge(), nullptr);
    // A free end keeps the corner data of a lone edge, while the linked end of the same edge
    // becomes convex.
    EXPECT_EQ(first->getCorner1Vector(), first->getNormalVector());
    EXPECT_FALSE(first->isCorner1Convex());
    EXPECT_EQ(last->getCorner2Vector(), -last->getNormalVector());
    EXPECT_FALSE(last->isCorner2Convex());
    expectVec(first->getCoreVertex1(), 0.04f, 0.04f);
    expectVec(first->getCoreVertex2(), 9.96f, 0.04f);
    EXPECT_TRUE(first->isCorner2Convex());
}

TEST(ktEdgeTest, SubmergedArea) {
    ktEdge edge({0, 0}, {4, 0}, ktEdgeDef());
    ktVec2 up(0, 1);
    ktVec2 centroid(99, 99);
    // Line y = 1 above the whole segment: triangle (0,1), (0,0), (4,0).
    EXPECT_NEAR(edge.computeSubmergedArea(up, 1.0f, identity, centroid), 2.0f, 1e-6f);
    expectVec(centroid, 4.0f / 3.0f, 1.0f / 3.0f);
    // Line y = -1 below it: nothing submerged, centroid untouched.
    centroid = ktVec2(99, 99);
    EXPECT_EQ(edge.computeSubmergedArea(up, -1.0f, identity, centroid), 0.0f);
    EXPECT_EQ(centroid, ktVec2(99, 99));
    // Tilted segment crossing the line: only the part below it counts.
    ktEdge tilted({0, -1}, {2, 1}, ktEdgeDef());
    // The segment crosses y = 0 at (1, 0) and the origin already lies on the line, so the area is
    // 1 * 1 / 2 = 0.5.
    float area = tilted.computeSubmergedArea(up, 0.0f, identity, centroid);
    // Triangle (0,0), (0,-1), (1,0).
    EXPECT_NEAR(area, 0.5f * cross(ktVec2(0, -1), ktVec2(1, 0)), 1e-6f);
    expectVec(centroid, 1.0f / 3.0f, -1.0f / 3.0f);
}

TEST(ktEdgeTest, BodyBuildsLoopsAndOpenChainsFromOneDefinition) {
    ktWorld world(ktAABB({-100, -100}, {100, 100}), ktVec2(0, -10), true);
    ktBody* body = world.createBody(ktBodyDef({0, 0}, 0));
    ktEdgeDef def;
    def.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    def.restitution = 0.5f;

    // createShape adds an edge for each side but returns just the first, which runs from the last
    // point to the first.
    auto* first = dynamic_cast<ktEdge*>(body->createShape(def));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(body->getShapeCount(), 4);
    EXPECT_EQ(first->getVertex1(), ktVec2(0, 10));
    EXPECT_EQ(first->getVertex2(), ktVec2(0, 0));
    EXPECT_EQ(first->restitution, 0.5f);
    EXPECT_NE(first->proxyId, nullProxy);
    // Walking the links comes back round to the first edge.
    ktEdge* e = first;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e->getBody(), body);
        EXPECT_TRUE(e->isCorner1Convex());
        e = e->getNextEdge();
        ASSERT_NE(e, nullptr);
    }
    EXPECT_EQ(e, first);
    expectVec(first->getNextEdge()->getCoreVertex1(), 0.04f, 0.04f);

    // The same four points without the closing edge add 3 shapes to the 4 already there.
    def.isLoop = false;
    auto* open = dynamic_cast<ktEdge*>(body->createShape(def));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(body->getShapeCount(), 7);
    EXPECT_EQ(open->getVertex1(), ktVec2(0, 0));
    EXPECT_EQ(open->getPrevEdge(), nullptr);

    // Edges have no mass: the body stays static.
    body->computeMassFromShapes();
    EXPECT_TRUE(body->isStatic);

    // Too few points make no chain and read nothing beyond them.
    def.vertices = {{1, 1}};
    // One point for an open chain, like none for a loop below, gives null and leaves the shape
    // count at 7.
    EXPECT_EQ(body->createShape(def), nullptr);
    def.isLoop = true;
    def.vertices.clear();
    EXPECT_EQ(body->createShape(def), nullptr);
    EXPECT_EQ(body->getShapeCount(), 7);
}
