#include "kinetra/collision/pairwise/ktCollidePoly.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetra/collision/ktShapeKit.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

struct Scene {
    std::unique_ptr<ktBody> bodyA, bodyB;
    std::unique_ptr<ktPolygon> polyA, polyB;
    ktManifold manifold;

    Scene(ktVec2 hA, ktVec2 posA, float angleA, ktVec2 hB, ktVec2 posB, float angleB)
        : bodyA(makeBody(posA, angleA)),
          bodyB(makeBody(posB, angleB)) {
        polyA = makeBox(*bodyA, hA.x, hA.y);
        polyB = makeBox(*bodyB, hB.x, hB.y);
        collidePolygons(manifold, polyA.get(), polyB.get());
    }

    ktVec2 worldPoint(int i) const { return bodyA->getWorldPoint(manifold.points[i].localPoint1); }

    // Both local points name one world point.
    void expectConsistent(int i) const {
        ktVec2 a = bodyA->getWorldPoint(manifold.points[i].localPoint1);
        ktVec2 b = bodyB->getWorldPoint(manifold.points[i].localPoint2);
        expectVec(a, b.x, b.y);
    }
};

ktClipVertex clipVertex(ktVec2 v, int32_t edge) {
    ktClipVertex c;
    c.v = v;
    c.id.incidentEdge = edge;
    return c;
}

} // namespace

TEST(ktCollidePolygonsTest, EqualBoxesFaceToFace) {
    Scene s({0.5f, 0.5f}, {0, 0}, 0, {0.5f, 0.5f}, {0, 0.9f}, 0);
    const ktManifold& m = s.manifold;
    ASSERT_EQ(m.pointCount, 2);
    expectVec(m.normal, 0, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m.points[i].separation, -0.1f, 1e-5f);
        EXPECT_EQ(m.points[i].id.referenceEdge, 2); // top face of A
        EXPECT_EQ(m.points[i].id.incidentVertex, i);
        EXPECT_EQ(m.points[i].id.flip, 0);
        s.expectConsistent(i);
    }
    EXPECT_EQ(m.points[0].id.incidentEdge, 0);
    EXPECT_EQ(m.points[1].id.incidentEdge, 1);
    expectVec(s.worldPoint(0), -0.5f, 0.4f);
    expectVec(s.worldPoint(1), 0.5f, 0.4f);
}

TEST(ktCollidePolygonsTest, PartialOverlapIsClippedToTheReferenceFace) {
    Scene s({0.5f, 0.5f}, {0, 0}, 0, {0.5f, 0.5f}, {0.8f, 0.9f}, 0);
    const ktManifold& m = s.manifold;
    ASSERT_EQ(m.pointCount, 2);
    expectVec(m.normal, 0, 1);
    expectVec(s.worldPoint(0), 0.3f, 0.4f);
    expectVec(s.worldPoint(1), 0.5f, 0.4f); // cut at A's side plane
    expectVec(m.points[1].localPoint2, -0.3f, -0.5f);
    // The cut point takes the id of the end that was cut off.
    EXPECT_EQ(m.points[1].id.incidentEdge, 1);
    EXPECT_EQ(m.points[1].id.incidentVertex, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m.points[i].separation, -0.1f, 1e-5f);
        s.expectConsistent(i);
    }
}

TEST(ktCollidePolygonsTest, TiltedBoxOnAWideBoxUsesTheWideFaceFlipped) {
    // A tilted small box A dips one corner 0.05 into the top of a wide box B.
    const float angle = 0.3f;
    float lowest = 0.5f * std::cos(angle) + 0.5f * std::sin(angle);
    Scene s({0.5f, 0.5f}, {0, 0.5f + lowest - 0.05f}, angle, {5, 0.5f}, {0, 0}, 0);
    const ktManifold& m = s.manifold;
    ASSERT_EQ(m.pointCount, 1); // the other end of the incident edge is above B
    expectVec(m.normal, 0, -1); // from A towards B
    EXPECT_NEAR(m.points[0].separation, -0.05f, 1e-5f);
    EXPECT_EQ(m.points[0].id.flip, 1);
    EXPECT_EQ(m.points[0].id.referenceEdge, 2); // top face of B
    s.expectConsistent(0);
    expectVec(s.worldPoint(0), -0.5f * std::cos(angle) + 0.5f * std::sin(angle), 0.45f, 1e-5f);
}

TEST(ktCollidePolygonsTest, SeparatedOrMerelyNearBoxesMakeNoPoints) {
    struct Case {
        const char* what;
        ktVec2 posB;
        float angleB;
    };
    const Case cases[] = {
        {"above", {0, 1.01f}, 0},
        {"beside", {1.2f, 0.3f}, 0},
        {"diagonal gap", {1.05f, 1.05f}, 0.1f},
        {"turned corner short of a face", {0, 0.5f + 0.5f * std::sqrt(2.0f) + 0.01f}, 0.25f * ktPi},
    };
    for (const Case& c : cases) {
        Scene s({0.5f, 0.5f}, {0, 0}, 0, {0.5f, 0.5f}, c.posB, c.angleB);
        EXPECT_EQ(s.manifold.pointCount, 0) << c.what;
    }
}

TEST(ktCollidePolygonsTest, ReferenceFaceChoiceTolerance) {
    // A's top face is y = 0. B is tilted by phi with its lowest corner 0.1
    // below that face, straight above A's top-left corner: A's best face
    // separates by -0.1, B's bottom face by -0.1 * cos(phi).
    struct Case {
        float cosPhi;
        int32_t flip;
    };
    for (Case c : {Case{0.975f, 0}, Case{0.95f, 1}}) {
        float phi = std::acos(c.cosPhi);
        ktVec2 corner(-0.5f, -0.1f);
        ktVec2 centreB = corner - mul(ktMatrix22::rotation(phi), ktVec2(-0.5f, -0.5f));
        Scene s({0.5f, 0.5f}, {0, -0.5f}, 0, {0.5f, 0.5f}, centreB, phi);
        int32_t edgeA = -1, edgeB = -1;
        float sA = findMaxSeparation(edgeA, s.polyA.get(), s.bodyA->transform, s.polyB.get(), s.bodyB->transform);
        float sB = findMaxSeparation(edgeB, s.polyB.get(), s.bodyB->transform, s.polyA.get(), s.bodyA->transform);
        EXPECT_EQ(edgeA, 2);
        EXPECT_EQ(edgeB, 0);
        EXPECT_NEAR(sA, -0.1f, 1e-6f);
        EXPECT_NEAR(sB, -0.1f * c.cosPhi, 1e-6f);

        // -0.0975 stays below 0.98 * -0.1 + 0.001 = -0.097; -0.095 does not.
        const ktManifold& m = s.manifold;
        ASSERT_EQ(m.pointCount, 1) << c.cosPhi;
        EXPECT_EQ(m.points[0].id.flip, c.flip);
        EXPECT_EQ(m.points[0].id.referenceEdge, c.flip ? edgeB : edgeA);
        ktVec2 up = c.flip ? -mul(s.bodyB->transform.R, ktVec2(0, -1)) : ktVec2(0, 1);
        expectVec(m.normal, up.x, up.y);
        EXPECT_NEAR(m.points[0].separation, c.flip ? sB : sA, 1e-5f);
        s.expectConsistent(0);
    }
}

TEST(ktCollidePolygonsTest, SeparatingFaceIsReportedAtOnce) {
    // edgeIndex is left alone.
    Scene apart({0.5f, 0.5f}, {0, 0}, 0, {0.5f, 0.5f}, {0, 1.5f}, 0);
    int32_t untouched = 42;
    EXPECT_NEAR(findMaxSeparation(untouched, apart.polyA.get(), apart.bodyA->transform, apart.polyB.get(),
                                  apart.bodyB->transform),
                0.5f, 1e-5f);
    EXPECT_EQ(untouched, 42);
}

TEST(ktCollidePolygonsTest, HillClimbFindsAFaceAwayFromTheCentroidDirection) {
    // B sits on A's long top face far to the side: the centroid direction
    // points at A's right face, the climb must reach the top face.
    Scene s({5, 0.25f}, {0, 0}, 0, {0.25f, 0.25f}, {4.5f, 0.45f}, 0);
    int32_t edge = -1;
    float sep = findMaxSeparation(edge, s.polyA.get(), s.bodyA->transform, s.polyB.get(), s.bodyB->transform);
    EXPECT_EQ(edge, 2);
    EXPECT_NEAR(sep, -0.05f, 1e-5f);
    ASSERT_EQ(s.manifold.pointCount, 2);
    expectVec(s.manifold.normal, 0, 1);
}

TEST(ktCollidePolygonsTest, BoxPairsChooseTheFacesTheSeparationSearchesFind) {
    // Box B (its own size and angle) placed around box A at several
    // directions and distances: the manifold keeps the face the two searches
    // find, by the same preference rule, and its points come from the edge
    // the incident search names.
    int touching = 0, apart = 0;
    for (float angleB : {0.0f, 0.3f, 0.79f, 1.6f, 2.5f}) {
        for (int direction = 0; direction < 8; ++direction) {
            for (float distance : {0.8f, 0.95f, 1.05f, 1.4f}) {
                const float phi = 0.25f * ktPi * direction + 0.1f;
                const ktVec2 posB(distance * std::cos(phi), distance * std::sin(phi));
                Scene s({0.6f, 0.4f}, {0, 0}, 0.2f, {0.45f, 0.3f}, posB, angleB);
                const ktTransform& TA = s.bodyA->transform;
                const ktTransform& TB = s.bodyB->transform;
                int32_t edgeA = -1, edgeB = -1;
                const float sA = findMaxSeparation(edgeA, s.polyA.get(), TA, s.polyB.get(), TB);
                const float sB = findMaxSeparation(edgeB, s.polyB.get(), TB, s.polyA.get(), TA);
                const ktManifold& m = s.manifold;
                if (sA > 0.0f || sB > 0.0f) {
                    EXPECT_EQ(m.pointCount, 0) << angleB << " " << direction << " " << distance;
                    ++apart;
                    continue;
                }
                // Each search returns the separation of the face it names.
                EXPECT_EQ(sA, edgeSeparation(s.polyA.get(), TA, edgeA, s.polyB.get(), TB));
                EXPECT_EQ(sB, edgeSeparation(s.polyB.get(), TB, edgeB, s.polyA.get(), TA));
                const int32_t flip = sB > 0.98f * sA + 0.001f ? 1 : 0;
                ktClipVertex incident[2];
                if (flip)
                    findIncidentEdge(incident, s.polyB.get(), TB, edgeB, s.polyA.get(), TA);
                else
                    findIncidentEdge(incident, s.polyA.get(), TA, edgeA, s.polyB.get(), TB);
                for (int i = 0; i < m.pointCount; ++i) {
                    const ktContactId& id = m.points[i].id;
                    EXPECT_EQ(id.flip, flip);
                    EXPECT_EQ(id.referenceEdge, flip ? edgeB : edgeA);
                    EXPECT_TRUE(id.incidentEdge == incident[0].id.incidentEdge ||
                                id.incidentEdge == incident[1].id.incidentEdge);
                    EXPECT_LE(m.points[i].separation, 0.0f);
                    s.expectConsistent(i);
                }
                touching += m.pointCount > 0;
            }
        }
    }
    // The table holds both kinds of pairs.
    EXPECT_GT(touching, 20);
    EXPECT_GT(apart, 20);
}

TEST(ktClipSegmentToLineTest, Cases) {
    ktClipVertex in[2] = {clipVertex({0, 0}, 0), clipVertex({4, 0}, 1)};
    ktClipVertex out[2];
    ktVec2 n(1, 0);

    EXPECT_EQ(clipSegmentToLine(out, in, n, 5.0f), 2); // both behind
    expectVec(out[1].v, 4, 0);
    EXPECT_EQ(clipSegmentToLine(out, in, n, -1.0f), 0); // both in front

    ASSERT_EQ(clipSegmentToLine(out, in, n, 1.0f), 2);
    expectVec(out[0].v, 0, 0);
    expectVec(out[1].v, 1, 0);
    EXPECT_EQ(out[1].id.incidentEdge, 1); // the id of the end cut off

    ASSERT_EQ(clipSegmentToLine(out, in, -n, -3.0f), 2);
    expectVec(out[0].v, 4, 0);
    expectVec(out[1].v, 3, 0);
    EXPECT_EQ(out[1].id.incidentEdge, 0);

    // An end exactly on the line counts as behind it.
    EXPECT_EQ(clipSegmentToLine(out, in, n, 0.0f), 1);
}
