/*
 * Tests a circle, or a particle treated as a point, against a circle or a convex polygon and
 * describes the contact. One helper compares a centre distance with a radius; the other finds the
 * polygon face a point lies least behind, in the polygon's local frame. The manifold functions
 * clear the point count first and set it to 1 only on contact, so every early return leaves an
 * empty manifold. The particle functions return a bool and write their outputs only when it is
 * true. Separation is negative where shapes overlap.
 */
#include "kinetra/collision/pairwise/ktCollideCircle.hpp"

#include "kinetra/common/ktLanes.hpp"

#include <cmath>
#include <limits>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

constexpr float maxFloat = std::numeric_limits<float>::max();

// Separation of a local point from the polygon's face that it lies least
// behind; false as soon as the point is more than radius outside a face.
bool deepestFace(const ktPolygon* polygon, const ktVec2& local, float radius, float& separation, int32_t& normalIndex) {
    const std::vector<ktVec2>& vertices = polygon->vertices;
    const std::vector<ktVec2>& normals = polygon->normals;
    const int32_t count = polygon->vertexCount;
    // Starts below any real distance so that the first face replaces it.
    separation = -maxFloat;
    normalIndex = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Signed distance from the face's line, negative inside. In a square reaching from -1 to
        // 1, the point (0.9, 0) gives -0.1 for the right face, -1.9 for the left and -1 for the
        // others, so the right face is chosen.
        float s = dot(normals[i], local - vertices[i]);
        // One face with the point too far outside is enough to rule out contact with a convex
        // polygon.
        if (s > radius) return false;
        if (s > separation) {
            separation = s;
            normalIndex = i;
        }
    }
    return true;
}

// Overlap of a point at distance d from a centre with the circle of radius
// r there; separation and unit normal from the centre towards the point.
bool pointInCircle(const ktVec2& d, float r, float& separation, ktVec2& normal) {
    float distSqr = dot(d, d);
    // Comparing squares spares the root for misses; exact touching counts as overlap.
    if (!(r * r >= distSqr)) return false; // also refuses NaN
    // Nearly coincident centres give no usable direction and would divide by almost zero, so a
    // fixed upward normal stands in.
    if (distSqr < FLT_EPSILON) {
        separation = -r;
        normal = ktVec2(0.0f, 1.0f);
    } else {
        float dist = std::sqrt(distSqr);
        // With d = (3, 4) and r = 6 the distance is 5, the separation -1 and the normal (0.6,
        // 0.8).
        separation = dist - r;
        normal = (1.0f / dist) * d;
    }
    return true;
}

// Stores one world position in the local frame of each body, so T1 and T2 must be given in the
// order of the manifold's shapes.
void writePoint(ktManifoldPoint& mp, const ktVec2& position, const ktTransform& T1, const ktTransform& T2,
                float separation) {
    mp.localPoint1 = mulT(T1, position);
    mp.localPoint2 = mulT(T2, position);
    mp.separation = separation;
}

} // namespace

KT_HOT_CLONES void collideCircles(ktManifold& manifold, const ktCircle* circle1, const ktCircle* circle2) {
    manifold.pointCount = 0;
    const ktTransform& T1 = circle1->getBody()->transform;
    const ktTransform& T2 = circle2->getBody()->transform;
    ktVec2 p1 = mul(T1, circle1->localPosition);
    ktVec2 p2 = mul(T2, circle2->localPosition);
    float r1 = circle1->radius;
    float r2 = circle2->radius;

    float separation;
    ktVec2 normal;
    // The offset runs from the first centre to the second, which gives the normal its direction.
    if (!pointInCircle(p2 - p1, r1 + r2, separation, normal)) return;

    manifold.pointCount = 1;
    manifold.normal = normal;
    ktManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    // Midpoint of the two surface points.
    ktVec2 p = 0.5f * ((p1 + r1 * normal) + (p2 - r2 * normal));
    // For unit circles centred at x = 0 and x = 1.5 the surface points are x = 1 and x = 0.5, so
    // the contact lies at 0.75 with separation -0.5.
    writePoint(mp, p, T1, T2, separation);
}

KT_HOT_CLONES void collidePolygonAndCircle(ktManifold& manifold, const ktPolygon* polygon, const ktCircle* circle) {
    manifold.pointCount = 0;
    const ktTransform& T1 = polygon->getBody()->transform;
    const ktTransform& T2 = circle->getBody()->transform;
    ktVec2 c = mul(T2, circle->localPosition);
    ktVec2 cLocal = mulT(T1, c);
    float r = circle->radius;

    float separation;
    int32_t normalIndex;
    // Passing the radius lets the centre lie up to r outside a face; this is only a first cut, as
    // corners need the distance test further down.
    if (!deepestFace(polygon, cLocal, r, separation, normalIndex)) return;

    const std::vector<ktVec2>& vertices = polygon->vertices;
    const std::vector<ktVec2>& normals = polygon->normals;
    ktManifoldPoint& mp = manifold.points[0];

    // Centre inside the polygon: push out through the face of least penetration.
    if (separation < FLT_EPSILON) {
        manifold.pointCount = 1;
        manifold.normal = mul(T1.R, normals[normalIndex]);
        mp.id.incidentEdge = normalIndex & 0xFF;
        mp.id.incidentVertex = nullFeature;
        mp.id.referenceEdge = 0;
        mp.id.flip = 0;
        // The point is the circle's deepest one along the normal. A centre 0.1 behind the face
        // with r = 0.5 gives a separation of -0.6.
        writePoint(mp, c - r * manifold.normal, T1, T2, separation - r);
        return;
    }

    // Centre outside: the closest feature is the face or one of its ends.
    int32_t vertexCount = polygon->vertexCount;
    // Face i runs from vertex i to the next one, and the last face closes back to vertex 0.
    int32_t nextIndex = normalIndex + 1 < vertexCount ? normalIndex + 1 : 0;
    ktVec2 q1 = vertices[normalIndex];
    ktVec2 q2 = vertices[nextIndex];
    ktVec2 e = q2 - q1;
    float length = e.normalize();
    // Position of the centre along the face, in length units because e is now a unit vector. For a
    // face from (1, 1) to (-1, 1) and a centre at (1.3, 1.4), u is -0.3, so the corner (1, 1) is
    // closest.
    float u = dot(cLocal - q1, e);
    ktVec2 p;
    if (u <= 0.0f) {
        p = q1;
        mp.id.incidentEdge = nullFeature;
        mp.id.incidentVertex = normalIndex & 0xFF;
    } else if (u >= length) {
        p = q2;
        mp.id.incidentEdge = nullFeature;
        mp.id.incidentVertex = nextIndex & 0xFF;
    } else {
        p = q1 + u * e;
        mp.id.incidentEdge = normalIndex & 0xFF;
        mp.id.incidentVertex = nullFeature;
    }

    ktVec2 d = cLocal - p;
    float dist = d.normalize();
    // Near a corner both faces can be within r while the corner is not: a centre at (1.4, 1.4) is
    // 0.4 outside each face but about 0.57 from (1, 1), so r = 0.5 misses.
    if (dist > r) return;

    manifold.pointCount = 1;
    manifold.normal = mul(T1.R, d);
    mp.id.referenceEdge = 0;
    mp.id.flip = 0;
    writePoint(mp, c - r * manifold.normal, T1, T2, dist - r);
}

bool collideCircleAndParticle(const ktCircle* circle, const ktFluidParticle* particle, ktVec2& penetration,
                              ktVec2& normal) {
    ktVec2 p1 = mul(circle->getBody()->transform, circle->localPosition);
    float separation;
    ktVec2 n;
    if (!pointInCircle(particle->position - p1, circle->radius, separation, n)) return false;
    normal = n;
    // separation is zero or negative here, which turns the vector against the normal.
    penetration = separation * n;
    return true;
}

bool collidePolygonAndParticle(const ktPolygon* polygon, const ktFluidParticle* particle, ktVec2& penetration,
                               ktVec2& normal) {
    const ktTransform& T1 = polygon->getBody()->transform;
    ktVec2 cLocal = mulT(T1, particle->position);
    float separation;
    int32_t normalIndex;
    // With a radius of zero a particle on the boundary still counts as inside, and any positive
    // distance from a face rejects it.
    if (!deepestFace(polygon, cLocal, 0.0f, separation, normalIndex)) return false;
    normal = mul(T1.R, polygon->normals[normalIndex]);
    penetration = separation * normal;
    return true;
}

} // namespace kinetra
