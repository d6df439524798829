/*
 * Checks polygons from definition to world space: box definitions, outline validation, mass,
 * cores, point and segment queries, and cached world data. An outline must be convex and
 * counter-clockwise; otherwise the constructor throws, and constructionError turns that into a
 * string to compare. Side i runs from vertex i to the next and owns normal i. The area stays 0
 * until computeMassProperties runs, and the box methods overwrite cachedBox, so the order of calls
 * matters.
 */
#include "kinetra/collision/shapes/ktPolygon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "tests/kinetra/collision/ktShapeKit.hpp"
#include "zq/core/Exception.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

// Compared in full with the thrown message, so the spelling must match it exactly.
const std::string nonConvex = "Polygon is non-conved, or too skinny";
const std::string parallel = "Polygon edges are almost parallel, or vertices are not counter-clockwise";

// Returns the message of a zq::core::Exception, or an empty string when the outline is accepted;
// an exception of another type escapes and fails the test.
std::string constructionError(std::vector<ktVec2> vertices) {
    try {
        ktPolygon polygon(ktPolyDef(1.0f, std::move(vertices)));
    } catch (const zq::core::Exception& e) {
        return e.message();
    }
    return "";
}

std::vector<ktVec2> regularPolygon(int n, float radius) {
    std::vector<ktVec2> v;
    for (int i = 0; i < n; ++i) {
        // Working from the index in double and rounding to float at the end keeps errors from
        // building up around the outline. Rising angles give the counter-clockwise order the
        // constructor needs.
        double a = 2.0 * M_PI * i / n;
        v.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)));
    }
    return v;
}

ktPolygon boxPolygon(float hx, float hy) {
    ktPolyDef def(1.0f, {});
    def.makeBox(hx, hy);
    return ktPolygon(def);
}

} // namespace

TEST(ktPolyDefTest, BoxesAndOrientedBoxes) {
    ktPolyDef def(2.0f, {{0, 0}});
    EXPECT_EQ(def.density, 2.0f);
    // Replaces the point given to the constructor, as the count of 4 shows.
    def.makeBox(1.0f, 0.5f);
    ASSERT_EQ(def.vertices.size(), 4u);
    EXPECT_EQ(def.vertices[0], ktVec2(-1, -0.5f));
    EXPECT_EQ(def.vertices[1], ktVec2(1, -0.5f));
    EXPECT_EQ(def.vertices[2], ktVec2(1, 0.5f));
    EXPECT_EQ(def.vertices[3], ktVec2(-1, 0.5f));

    // Corner (-1, -0.5) turns by 90 degrees to (0.5, -1), then moves by (5, 5) to (5.5, 4): the
    // rotation comes before the shift.
    def.makeOrientedBox(1.0f, 0.5f, {5, 5}, 0.5f * ktPi);
    expectVec(def.vertices[0], 5.5f, 4);
    expectVec(def.vertices[1], 5.5f, 6);
    expectVec(def.vertices[2], 4.5f, 6);
    expectVec(def.vertices[3], 4.5f, 4);
}

TEST(ktPolygonTest, BoxGeometryAndMass) {
    ktPolygon box = boxPolygon(1.0f, 0.5f);
    EXPECT_EQ(box.getType(), polygonShape);
    ASSERT_EQ(box.getVertexCount(), 4);
    expectVec(box.getNormals()[0], 0, -1);
    expectVec(box.getNormals()[1], 1, 0);
    expectVec(box.getNormals()[2], 0, 1);
    expectVec(box.getNormals()[3], -1, 0);
    expectVec(box.getCentroid(), 0, 0);
    expectVec(box.getCoreVertices()[0], -0.96f, -0.46f);
    expectVec(box.getCoreVertices()[1], 0.96f, -0.46f);
    expectVec(box.getCoreVertices()[2], 0.96f, 0.46f);
    expectVec(box.getCoreVertices()[3], -0.96f, 0.46f);
    ktOrientedBox obb = box.getOrientedBox();
    expectVec(obb.extents, 1, 0.5f);
    expectVec(obb.center, 0, 0);

    EXPECT_EQ(box.area, 0.0f); // until the mass properties are computed
    ktMassProperties md;
    box.computeMassProperties(md);
    EXPECT_NEAR(box.area, 2.0f, 1e-6f);
    EXPECT_NEAR(md.mass, 2.0f, 1e-6f);
    expectVec(md.center, 0, 0);
    // With full sides 2 and 1, m(w^2 + h^2) / 12 = 2 * (4 + 1) / 12 = 0.8333.
    EXPECT_NEAR(md.I, 0.8333333f, 1e-6f);
}

TEST(ktPolygonTest, CoreSupportsBoundTheCoreAlongEachNormal) {
    // A box's core lies the margin inside each face; a slab thinner than
    // twice the margin has its core outline crossed over, 0.02 out of the
    // slab above and below, and its supports say so.
    struct Case {
        float hx, hy;
        // In the slab, the bottom core corners move up from -0.01 to 0.03 and the top ones down to
        // -0.03. The farthest core point along -y therefore comes from the top corners, giving
        // 0.03 and not 0.01 - 0.04 = -0.03.
        float supports[4]; // along -y, +x, +y, -x
    };
    for (const Case& c :
         {Case{1.0f, 0.5f, {0.46f, 0.96f, 0.46f, 0.96f}}, Case{1.0f, 0.01f, {0.03f, 0.96f, 0.03f, 0.96f}}}) {
        const ktPolygon polygon = boxPolygon(c.hx, c.hy);
        ASSERT_EQ(polygon.coreSupports.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(polygon.coreSupports[i], c.supports[i], 1e-5f) << c.hy << " face " << i;
            // Compared without a tolerance: the support must bound the core vertices even after
            // rounding.
            for (const ktVec2& core : polygon.coreVertices)
                EXPECT_LE(dot(polygon.normals[i], core), polygon.coreSupports[i]);
        }
    }
}

TEST(ktPolygonTest, OffsetTriangleCentroidMassAndInertiaAboutOrigin) {
    // Right triangle (2,0), (4,0), (2,2): area 2, centroid (8/3, 2/3).
    ktPolyDef def(3.0f, {{2, 0}, {4, 0}, {2, 2}});
    ktPolygon tri(def);
    expectVec(tri.getCentroid(), 8.0f / 3.0f, 2.0f / 3.0f);
    ktMassProperties md;
    tri.computeMassProperties(md);
    EXPECT_NEAR(md.mass, 6.0f, 1e-5f);
    expectVec(md.center, 8.0f / 3.0f, 2.0f / 3.0f);
    // About the centroid a right triangle with legs a, b has m(a^2 + b^2)/18;
    // moved to the origin by the parallel-axis term.
    float aboutCentroid = 6.0f * (4.0f + 4.0f) / 18.0f;
    EXPECT_NEAR(md.I, aboutCentroid + 6.0f * (64.0f / 9.0f + 4.0f / 9.0f), 1e-3f);
}

TEST(ktPolygonTest, OrientedBoxOfARotatedBoxFollowsIt) {
    ktPolyDef def(1.0f, {});
    def.makeOrientedBox(2.0f, 0.5f, {1, 1}, 0.3f);
    ktPolygon box(def);
    ktOrientedBox obb = box.getOrientedBox();
    expectVec(obb.extents, 2.0f, 0.5f);
    expectVec(obb.center, 1, 1);
    // The box computed from it encloses every rotated vertex tightly.
    auto body = makeBody({0, 0});
    box.body = body.get();
    ktAABB aabb;
    ktTransform T({3, -1}, ktMatrix22::rotation(0.7f));
    box.computeAABB(aabb, T);
    ktVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (const ktVec2& v : box.getVertices()) {
        lo = ktMin(lo, mul(T, v));
        hi = ktMax(hi, mul(T, v));
    }
    expectVec(aabb.lowerBound, lo.x, lo.y, 1e-4f);
    expectVec(aabb.upperBound, hi.x, hi.y, 1e-4f);
    EXPECT_NEAR(box.cachedBox[0], hi.x, 1e-4f);
    EXPECT_NEAR(box.cachedBox[3], lo.y, 1e-4f);
}

TEST(ktPolygonTest, InvalidOutlinesThrow) {
    struct Case {
        const char* what;
        std::vector<ktVec2> vertices;
        std::string message;
    };
    // A vertex on a straight side is rejected like a dent, and outlines with fewer than three
    // vertices report the parallel-edge message.
    const Case cases[] = {
        {"clockwise box", {{-1, 0.5f}, {1, 0.5f}, {1, -0.5f}, {-1, -0.5f}}, nonConvex},
        {"vertex in the middle of a side", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, nonConvex},
        {"dent", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, nonConvex},
        {"too thin", {{0, 0}, {10, 0}, {10, 0.004f}}, nonConvex},
        {"200 vertices turning by 1.8 degrees", regularPolygon(200, 10.0f), parallel},
        {"two vertices", {{0, 0}, {1, 0}}, parallel},
        {"one vertex", {{0, 0}}, parallel},
        {"no vertex", {}, parallel},
    };
    for (const Case& c : cases) EXPECT_EQ(constructionError(c.vertices), c.message) << c.what;

    // 100 vertices turn by 360 / 100 = 3.6 degrees each and pass, while the 1.8 degrees of 200 do
    // not.
    EXPECT_EQ(constructionError(regularPolygon(100, 10.0f)), "");
    // A thin but valid sliver passes.
    EXPECT_EQ(constructionError({{0, 0}, {10, 0}, {10, 0.5f}}), "");
}

TEST(ktPolygonTest, ContainsPoint) {
    ktPolygon box = boxPolygon(1.0f, 0.5f);
    // The half-widths swap, so the box covers x from 9.5 to 10.5 and y from -1 to 1.
    ktTransform T({10, 0}, ktMatrix22::rotation(0.5f * ktPi)); // now 1 wide, 2 tall
    EXPECT_TRUE(box.containsPoint(T, {10, 0}));
    EXPECT_TRUE(box.containsPoint(T, {10.4f, 0.9f}));
    EXPECT_TRUE(box.containsPoint(T, {10.5f, 0})); // on the outline
    EXPECT_FALSE(box.containsPoint(T, {10.6f, 0}));
    EXPECT_FALSE(box.containsPoint(T, {10, 1.1f}));
}

TEST(ktPolygonTest, IntersectSegment) {
    ktPolygon box = boxPolygon(1.0f, 1.0f);
    // The quarter turn leaves the square covering x from 4 to 6 and y from -1 to 1, but the
    // reported normal must be turned to world space: local (0, 1) becomes the (-1, 0) expected on
    // the left.
    ktTransform T({5, 0}, ktMatrix22::rotation(0.5f * ktPi));

    struct Case {
        const char* what;
        ktSegment segment;
        float maxLambda;
        ktSegmentCollide expected;
        float lambda;
        ktVec2 normal;
    };
    // From the left, x = 4 is reached at 4 / 10 = 0.4, beyond a limit of 0.3. The slanted segment
    // reaches y = 1 at 2 / 4 = 0.5. The one beside the corner is still at y = 1.3 when x = 6,
    // above the box.
    const Case cases[] = {
        {"from the left", {{0, 0}, {10, 0}}, 1.0f, segmentHit, 0.4f, {-1, 0}},
        {"from above, slanted", {{4, 3}, {6, -1}}, 1.0f, segmentHit, 0.5f, {0, 1}},
        {"starts inside", {{5, 0.5f}, {10, 0.5f}}, 1.0f, segmentStartsInside, 0.0f, {}},
        {"stops short", {{0, 0}, {10, 0}}, 0.3f, segmentMiss, 0, {}},
        {"parallel to a side, outside", {{0, 1.5f}, {10, 1.5f}}, 1.0f, segmentMiss, 0, {}},
        {"passes beside a corner", {{0, 2.5f}, {10, 0.5f}}, 1.0f, segmentMiss, 0, {}},
        {"points away", {{0, 0}, {-10, 0}}, 1.0f, segmentMiss, 0, {}},
    };
    for (const Case& c : cases) {
        float lambda = -7.0f;
        ktVec2 normal(9, 9);
        EXPECT_EQ(box.intersectSegment(T, lambda, normal, c.segment, c.maxLambda), c.expected) << c.what;
        if (c.expected == segmentMiss) continue;
        EXPECT_NEAR(lambda, c.lambda, 1e-5f) << c.what;
        if (c.expected == segmentHit) {
            expectVec(normal, c.normal.x, c.normal.y);
        } else {
            // A start inside has no entry face: lambda becomes 0 and the normal is left untouched.
            EXPECT_EQ(normal, ktVec2(9, 9)) << c.what;
        }
    }
}

TEST(ktPolygonTest, WorldQueriesFollowTheBody) {
    ktPolygon box = boxPolygon(1.0f, 0.5f);
    auto body = makeBody({2, 3}, 0.5f * ktPi);
    // The world centre, world vertices and vertex cache are requested without a transform and
    // follow the body's, so the body must be set first.
    box.body = body.get();

    expectVec(box.getWorldCenter(), 2, 3);
    std::vector<ktVec2> world = box.computeWorldVertices();
    ASSERT_EQ(world.size(), 4u);
    expectVec(world[0], 2.5f, 2);
    expectVec(world[2], 1.5f, 4);
    expectVec(box.getFirstWorldVertex(body->transform), 2.46f, 2.04f);

    box.updateVertexCache();
    // Each side gives one triangle, made of the centroid and the side's two vertices; the last
    // side wraps round to vertex 0.
    const std::vector<ktTri2>& tris = box.getVertexCache();
    ASSERT_EQ(tris.size(), 4u);
    for (size_t i = 0; i < tris.size(); ++i) {
        expectVec(tris[i].a, 2, 3);
        expectVec(tris[i].b, world[i].x, world[i].y);
        expectVec(tris[i].c, world[(i + 1) % 4].x, world[(i + 1) % 4].y);
    }
    // A second update replaces the triangles instead of adding four more.
    box.updateVertexCache();
    EXPECT_EQ(box.getVertexCache().size(), 4u);

    // Farthest core vertex along a world direction.
    expectVec(box.supportPoint(body->transform, {1, 1}), 2.46f, 3.96f);

    box.computeSweepRadius({0, 0});
    EXPECT_NEAR(box.getSweepRadius(), std::sqrt(0.96f * 0.96f + 0.46f * 0.46f), 1e-6f);
    // The radius runs from the given centre to the farthest core vertex: from (0.96, 0) that is a
    // left corner, 1.92 away in x and 0.46 in y.
    box.computeSweepRadius({0.96f, 0});
    EXPECT_NEAR(box.getSweepRadius(), std::sqrt(1.92f * 1.92f + 0.46f * 0.46f), 1e-5f);
}

TEST(ktPolygonTest, WorldGeometryIsExactlyTheTransformedOutlineForTheLatestTransform) {
    // Counts below, at and above a multiple of four, for the padded arrays.
    for (int n : {3, 4, 5, 8}) {
        ktPolygon polygon(ktPolyDef(1.0f, regularPolygon(n, 1.5f)));
        // The third transform repeats the first after a different one, so geometry left over from
        // the previous call would fail the comparison.
        for (const ktTransform& T :
             {ktTransform({2, -3}, ktMatrix22::rotation(0.3f)), ktTransform({-0.5f, 7}, ktMatrix22::rotation(-2.1f)),
              ktTransform({2, -3}, ktMatrix22::rotation(0.3f))}) {
            const ktPolygon::WorldGeometry w = polygon.inWorld(T);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(w.vertex(i), mul(T, polygon.vertices[i])) << n << " vertex " << i;
                EXPECT_EQ(w.normal(i), mul(T.R, polygon.normals[i])) << n << " normal " << i;
                // Rotate first and normalise afterwards: the other order can round differently,
                // and the comparison below is exact.
                ktVec2 direction = mul(T.R, polygon.vertices[(i + 1) % n] - polygon.vertices[i]);
                direction.normalize();
                EXPECT_EQ(w.direction(i), direction) << n << " direction " << i;
            }
            EXPECT_EQ(w.centroid, mul(T, polygon.centroid)) << n;
        }
    }
}

TEST(ktPolygonTest, SweptBoxIsTheUnionOfTheBoxesAtBothEnds) {
    ktPolyDef def(1.0f, {});
    def.makeOrientedBox(1.0f, 0.25f, {0.5f, 0}, 0.4f);
    ktPolygon polygon(def);
    const ktTransform a({0, 0}, ktMatrix22::rotation(0.1f));
    const ktTransform b({1, 2}, ktMatrix22::rotation(0.9f));
    const ktTransform c({-3, 1}, ktMatrix22::rotation(-1.2f));
    // Sweeps that start where the last one ended, and ones that do not.
    const std::pair<ktTransform, ktTransform> sweeps[] = {{a, b}, {b, c}, {a, c}, {c, c}, {c, a}, {b, a}};
    for (const auto& [start, end] : sweeps) {
        ktAABB box1, box2, swept;
        polygon.computeAABB(box1, start);
        polygon.computeAABB(box2, end);
        // Must come after both computeAABB calls, which also write cachedBox; the checks below
        // expect the swept box there. The union takes just the two end poses, not the turn between
        // them.
        polygon.computeSweptAABB(swept, start, end);
        EXPECT_EQ(swept.lowerBound, ktMin(box1.lowerBound, box2.lowerBound));
        EXPECT_EQ(swept.upperBound, ktMax(box1.upperBound, box2.upperBound));
        EXPECT_EQ(polygon.cachedBox[0], swept.upperBound.x);
        EXPECT_EQ(polygon.cachedBox[3], swept.lowerBound.y);
    }
}
