/*
 * Implements one straight segment of an edge chain. The constructor derives direction, length,
 * normal and provisional core vertices from the two end points; setPrevEdge() and setNextEdge()
 * then replace the core vertex and corner data at the shared ends. Boxes, segment hits and
 * submerged area use the true vertices, while supportPoint() and the sweep radius use the core
 * vertices.
 */
#include "kinetra/collision/shapes/ktEdge.hpp"

#include <cmath>

namespace kinetra {

ktEdgeDef::ktEdgeDef() { type = edgeShape; }

ktEdge::ktEdge(const ktVec2& start, const ktVec2& end, const ktEdgeDef& def)
    : ktShape(def),
      vertex1(start),
      vertex2(end) {
    type = edgeShape;
    direction = end - start;
    // normalize() returns the length it divided out, so one call yields both values. From (0, 0)
    // to (4, 0) the direction is (1, 0), the normal (0, -1), and with margin m the cores are (m,
    // m) and (4 - m, m).
    length = direction.normalize();
    normal = ktVec2(direction.y, -direction.x);
    // Both ends pulled back from the normal side and along the segment.
    coreVertex1 = start + collisionMargin * (direction - normal);
    coreVertex2 = end - collisionMargin * (direction + normal);
    corner1Dir = normal;
    corner2Dir = -normal;
}

// Changes this edge only; the neighbour needs its own setNextEdge() call. The sweep radius is
// measured from the core vertices, so computeSweepRadius() has to run after linking.
void ktEdge::setPrevEdge(ktEdge* edge, const ktVec2& core, const ktVec2& cornerDir, bool convex) {
    prevEdge = edge;
    coreVertex1 = core;
    corner1Dir = cornerDir;
    corner1Convex = convex;
}

void ktEdge::setNextEdge(ktEdge* edge, const ktVec2& core, const ktVec2& cornerDir, bool convex) {
    nextEdge = edge;
    coreVertex2 = core;
    corner2Dir = cornerDir;
    corner2Convex = convex;
}

bool ktEdge::containsPoint(const ktTransform&, const ktVec2&) const { return false; }

ktSegmentCollide ktEdge::intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normalOut,
                                          const ktSegment& segment, float maxLambda) const {
    constexpr float slop = 100.0f * FLT_EPSILON;
    ktVec2 P1 = mul(transform, vertex1);
    ktVec2 P2 = mul(transform, vertex2);
    ktVec2 r = segment.p2 - segment.p1;
    ktVec2 d = P2 - P1;
    ktVec2 m = cross(d, 1.0f);
    float den = -dot(r, m);
    // Only a segment coming from the normal side, not parallel, can hit.
    if (den > slop) {
        ktVec2 b = segment.p1 - P1;
        // Both a and mu are still scaled by den, which spares the division until a hit is certain.
        // For an edge from (0, 0) to (2, 0) and a segment from (1, -1) to (1, 1), m = (0, -2), den
        // = 4, a = 2 and mu = 2: a hit halfway along both.
        float a = dot(b, m);
        if (0.0f <= a && a <= maxLambda * den) {
            float mu = -r.x * b.y + r.y * b.x;
            // The slop widens the edge slightly at both ends, so that rounding does not let a
            // segment slip through at a vertex shared by two edges.
            if (-slop * den <= mu && mu <= den * (1.0f + slop)) {
                lambda = a / den;
                normalOut = m;
                normalOut.normalize();
                return segmentHit;
            }
        }
    }
    return segmentMiss;
}

void ktEdge::computeAABB(ktAABB& box, const ktTransform& transform) {
    ktVec2 P1 = mul(transform, vertex1);
    ktVec2 P2 = mul(transform, vertex2);
    box = ktAABB(ktMin(P1, P2), ktMax(P1, P2));
    storeCachedBox(box);
}

void ktEdge::computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) {
    ktVec2 a1 = mul(transform1, vertex1), b1 = mul(transform1, vertex2);
    ktVec2 a2 = mul(transform2, vertex1), b2 = mul(transform2, vertex2);
    box = ktAABB(ktMin(ktMin(a1, b1), ktMin(a2, b2)), ktMax(ktMax(a1, b1), ktMax(a2, b2)));
    storeCachedBox(box);
}

void ktEdge::computeSweepRadius(const ktVec2& center) {
    float d1 = (coreVertex1 - center).lengthSquared();
    float d2 = (coreVertex2 - center).lengthSquared();
    sweepRadius = std::sqrt(ktMax(d1, d2));
}

void ktEdge::computeMassProperties(ktMassProperties& massData) {
    massData.mass = 0.0f;
    massData.center = vertex1;
    massData.I = 0.0f;
}

ktVec2 ktEdge::getWorldCenter() const { return ktVec2(); }

ktVec2 ktEdge::supportPoint(const ktTransform& transform, const ktVec2& dir) const {
    ktVec2 q1 = mul(transform, coreVertex1);
    ktVec2 q2 = mul(transform, coreVertex2);
    return dot(dir, q2) >= dot(dir, q1) ? q2 : q1;
}

float ktEdge::computeSubmergedArea(const ktVec2& n, float offset, const ktTransform& transform,
                                   ktVec2& centroid) const {
    // The apex of the triangle; it lies on the surface line when n has unit length.
    ktVec2 v0 = offset * n;
    ktVec2 p1 = mul(transform, vertex1);
    ktVec2 p2 = mul(transform, vertex2);
    float d1 = dot(n, p1) - offset;
    float d2 = dot(n, p2) - offset;
    if (d1 > 0.0f && d2 > 0.0f) return 0.0f;

    if (d1 > 0.0f || d2 > 0.0f) {
        // One end is above and the other is not, so d1 - d2 cannot be zero. With d1 = 1 and d2 =
        // -3 the crossing is 0.75 * p1 + 0.25 * p2, and the end above the line is moved there.
        ktVec2 crossing = (-d2 / (d1 - d2)) * p1 + (d1 / (d1 - d2)) * p2;
        if (d1 > 0.0f)
            p1 = crossing;
        else
            p2 = crossing;
    }
    centroid = (1.0f / 3.0f) * (v0 + p1 + p2);
    // The area is signed: it turns negative when v0, p1, p2 run clockwise.
    return 0.5f * cross(p1 - v0, p2 - v0);
}

} // namespace kinetra
