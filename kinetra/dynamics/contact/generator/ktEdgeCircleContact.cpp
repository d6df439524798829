/*
 * Finds the single contact point of a circle and an edge. The circle's centre is taken into the
 * edge's body coordinates, where its distance along the edge selects the interior or one of the
 * two ends. Each case gives a world normal and a separation, and an early return leaves the
 * manifold without points.
 */
#include "kinetra/dynamics/contact/generator/ktEdgeCircleContact.hpp"

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

void ktEdgeCircleContact::evaluate(ktContactListener* listener) {
    ktManifold m0 = manifold;
    edgeCircleManifold(manifold, static_cast<const ktEdge*>(shape1), shape1->getBody()->transform,
                       static_cast<const ktCircle*>(shape2), shape2->getBody()->transform);
    reportSinglePoint(m0, listener);
}

// Beyond an end of the edge the corner vector of that end decides whether
// the circle belongs to this edge or to its neighbour.
void ktEdgeCircleContact::edgeCircleManifold(ktManifold& manifold, const ktEdge* edge, const ktTransform& transform1,
                                             const ktCircle* circle, const ktTransform& transform2) const {
    manifold.pointCount = 0;
    ktVec2 c = mul(transform2, circle->getLocalPosition());
    ktVec2 cl = mulT(transform1, c);
    ktVec2 n = edge->getNormalVector();
    ktVec2 a = edge->getVertex1();
    ktVec2 b = edge->getVertex2();
    float r = circle->getRadius();
    float u = dot(cl - a, edge->getDirectionVector());

    ktVec2 normal;
    float separation;
    if (u > 0.0f && u < edge->getLength()) {
        float s = dot(cl - a, n);
        // A centre behind the edge still touches, and the normal keeps to n's side: r = 0.5 and s
        // = -0.2 give a separation of -0.7.
        if (s > r || s < -r) return;
        normal = mul(transform1.R, n);
        separation = s - r;
    } else {
        ktVec2 closest;
        if (u <= 0.0f) {
            if (dot(cl - a, edge->getCorner1Vector()) < 0.0f) return;
            closest = a;
        } else {
            if (dot(cl - b, edge->getCorner2Vector()) > 0.0f) return;
            closest = b;
        }
        ktVec2 w = c - mul(transform1, closest);
        float wSqr = dot(w, w);
        if (wSqr > r * r) return;
        // With the centre almost on the vertex, w has no usable direction, so the edge normal
        // replaces it.
        if (wSqr < FLT_EPSILON) {
            normal = mul(transform1.R, n);
            separation = -r;
        } else {
            // normalize returns the old length and makes w a unit vector, so it must run before w
            // is copied.
            separation = w.normalize() - r;
            normal = w;
        }
    }

    manifold.pointCount = 1;
    manifold.normal = normal;
    ktManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.separation = separation;
    ktVec2 p = c - r * normal;
    mp.localPoint1 = mulT(transform1, p);
    mp.localPoint2 = mulT(transform2, p);
}

} // namespace kinetra
