/*
 * Finds where a polygon touches an edge and passes the points on for reporting. evaluate() saves
 * the old manifold, has polygonEdgeManifold() rebuild it in place, and lets reportMatchedPoints()
 * carry impulses over from the saved copy. The geometry is done in the polygon's frame: one loop
 * over the sides gathers the best separation and the run of vertices below the edge's line. The
 * branches after it yield no point, one point at a convex end of the edge, or one or two points
 * taken from polygon vertices.
 */
#include "kinetra/dynamics/contact/generator/ktPolyEdgeContact.hpp"

#include <limits>

#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

constexpr float maxFloat = std::numeric_limits<float>::max();
// About 1.2e-5; blendedDepth() does not use a ratio at or below it.
constexpr float ratioSlop = 100.0f * FLT_EPSILON;

// Of the fields set here only incidentEdge varies: it holds a side index for contact at an end of
// the edge and a vertex index otherwise.
void setPolygonId(ktManifoldPoint& mp, int32_t incidentEdge) {
    mp.id.referenceEdge = 0;
    mp.id.incidentEdge = incidentEdge;
    mp.id.incidentVertex = -1;
    mp.id.flip = 0;
}

// Separation at a point that was moved onto an end of the edge: the depths
// of the two polygon vertices blended by ratio, when the ratio is usable.
float blendedDepth(float depth, float otherDepth, float ratio) {
    // With depths -0.1 and -0.3 and ratio 0.75 this gives -0.075 - 0.075 = -0.15. A zero divisor
    // in the caller makes the ratio infinite or NaN, which fails the test, so the vertex's own
    // depth is used.
    if (ratioSlop < ratio && ratio < 1.0f) return depth * ratio + otherDepth * (1.0f - ratio);
    return depth;
}

} // namespace

void ktPolyEdgeContact::evaluate(ktContactListener* listener) {
    // Copied first, because the call below overwrites the points whose keys and impulses the
    // matching needs.
    ktManifold m0 = manifold;
    polygonEdgeManifold(manifold, static_cast<const ktPolygon*>(shape1), shape1->getBody()->transform,
                        static_cast<const ktEdge*>(shape2), shape2->getBody()->transform);
    reportMatchedPoints(m0, listener);
}

void ktPolyEdgeContact::polygonEdgeManifold(ktManifold& manifold, const ktPolygon* polygon,
                                            const ktTransform& transform1, const ktEdge* edge,
                                            const ktTransform& transform2) const {
    // The early returns below rely on this: they leave an empty manifold, which is then reported
    // as the end of touching.
    manifold.pointCount = 0;
    // The edge in the polygon's frame.
    ktVec2 a = mulT(transform1, mul(transform2, edge->getVertex1()));
    ktVec2 b = mulT(transform1, mul(transform2, edge->getVertex2()));
    ktVec2 m = mulT(transform1.R, mul(transform2.R, edge->getNormalVector()));
    const std::vector<ktVec2>& P = polygon->getVertices();
    const std::vector<ktVec2>& N = polygon->getNormals();
    const int32_t k = polygon->getVertexCount();

    // For each side the edge end with the smaller separation counts, and the side where that value
    // is largest wins. Negative values mean the end lies behind the side. bestA and bestB track
    // each end by itself, so sideA or sideB can differ from bestSide.
    float bestSeparation = -maxFloat;
    int32_t bestSide = -1;
    bool bestIsEndA = false;
    float bestA = -maxFloat, bestB = -maxFloat;
    int32_t sideA = -1, sideB = -1;
    int32_t enterIndex = -1, exitIndex = -1;
    float enterDepth = 0.0f, exitDepth = 0.0f;
    bool entered = false;
    float deepest = maxFloat;

    // Starting from the last vertex makes the loop test the closing side from P[k - 1] to P[0] as
    // well.
    float prevDepth = dot(P[k - 1] - a, m);
    for (int32_t i = 0; i < k; ++i) {
        float sa = dot(a - P[i], N[i]);
        float sb = dot(b - P[i], N[i]);
        bool endA = !(sb < sa);
        float candidate = endA ? sa : sb;
        if (candidate > bestSeparation) {
            bestSeparation = candidate;
            bestSide = i;
            bestIsEndA = endA;
        }
        if (sa > bestA) {
            bestA = sa;
            sideA = i;
        }
        if (sb > bestB) {
            bestB = sb;
            sideB = i;
        }

        // Where the outline crosses the edge's line.
        float q = dot(P[i] - a, m);
        // exitIndex is the last vertex below the line, hence the one before i, while enterIndex is
        // the first one below it. If only vertices 0 and 1 of a box are below, enter is 0 and exit
        // is 1.
        if (q >= 0.0f && prevDepth < 0.0f) {
            exitIndex = i == 0 ? k - 1 : i - 1;
            exitDepth = prevDepth;
        } else if (q < 0.0f && prevDepth >= 0.0f) {
            enterIndex = i;
            enterDepth = q;
            entered = true;
        }
        if (q < deepest) deepest = q;
        prevDepth = q;
    }

    // Past this test exitIndex is set too, since a closed outline that goes below the line must
    // also come back up.
    if (!entered) return;              // wholly on one side of the line
    if (bestSeparation > 0.0f) return; // beside the edge

    // A convex end of the edge reaching into the polygon less deeply than
    // the polygon reaches below the line: contact at that end.
    bool convexEnd = bestIsEndA ? edge->isCorner1Convex() : edge->isCorner2Convex();
    if (convexEnd && bestSeparation > deepest + linearSlop) {
        ktVec2 cornerWorld = mul(transform2.R, bestIsEndA ? edge->getCorner1Vector() : edge->getCorner2Vector());
        ktVec2 corner = mulT(transform1.R, cornerWorld);
        // Uses the side on which this end's own separation is largest, which need not be bestSide.
        float facing = dot(N[bestIsEndA ? sideA : sideB], corner);
        if (bestIsEndA ? facing >= 0.0f : facing <= 0.0f) return; // the neighbour owns it

        manifold.pointCount = 1;
        manifold.normal = mul(transform1.R, N[bestSide]);
        ktManifoldPoint& mp = manifold.points[0];
        mp.separation = bestSeparation;
        setPolygonId(mp, bestSide);
        mp.localPoint1 = bestIsEndA ? a : b;
        mp.localPoint2 = bestIsEndA ? edge->getVertex1() : edge->getVertex2();
        return;
    }

    // Against the edge's own normal, so that it points from the polygon (shape1) to the edge
    // (shape2).
    manifold.normal = -mul(transform2.R, edge->getNormalVector());
    auto inEdgeFrame = [&](const ktVec2& polygonPoint) { return mulT(transform2, mul(transform1, polygonPoint)); };

    // A single vertex lies below the line, so it is the only contact point.
    if (enterIndex == exitIndex) {
        manifold.pointCount = 1;
        ktManifoldPoint& mp = manifold.points[0];
        setPolygonId(mp, enterIndex);
        mp.localPoint1 = P[enterIndex];
        mp.localPoint2 = inEdgeFrame(P[enterIndex]);
        mp.separation = enterDepth;
        return;
    }

    ktVec2 t(-m.y, m.x); // along the edge
    float len = edge->getLength();
    float e1 = dot(P[enterIndex] - a, t);
    int32_t second = enterIndex + 1 < k ? enterIndex + 1 : 0;
    // With three or more vertices below the line, only the entering one and its successor are
    // used, and the depth must be taken anew for that successor.
    if (second != exitIndex) {
        exitIndex = second;
        exitDepth = dot(P[exitIndex] - a, m);
    }
    float e2 = dot(P[exitIndex] - a, t);

    ktManifoldPoint& first = manifold.points[0];
    setPolygonId(first, enterIndex);
    // Positions run from 0 at end a to len at end b. With e1 = 12, e2 = 4 and len = 10 the ratio
    // is 6 / 8 = 0.75, the entering vertex's weight in the depth at b.
    if (e1 > len) { // past end b: moved onto it
        first.localPoint1 = b;
        first.localPoint2 = edge->getVertex2();
        first.separation = blendedDepth(enterDepth, exitDepth, (len - e2) / (e1 - e2));
    } else {
        first.localPoint1 = P[enterIndex];
        first.localPoint2 = inEdgeFrame(P[enterIndex]);
        first.separation = enterDepth;
    }

    ktManifoldPoint& last = manifold.points[1];
    setPolygonId(last, exitIndex);
    // The mirror case: e1 = 6 and e2 = -2 give -6 / -8 = 0.75 as the weight of the exiting vertex.
    if (e2 < 0.0f) { // before end a: moved onto it
        last.localPoint1 = a;
        last.localPoint2 = edge->getVertex1();
        last.separation = blendedDepth(exitDepth, enterDepth, -e1 / (e2 - e1));
    } else {
        last.localPoint1 = P[exitIndex];
        last.localPoint2 = inEdgeFrame(P[exitIndex]);
        last.separation = exitDepth;
    }
    manifold.pointCount = 2;
}

} // namespace kinetra
