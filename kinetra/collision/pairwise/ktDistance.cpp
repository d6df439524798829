/*
 * Finds how far apart two placed shapes are and which points on them are nearest, choosing a
 * method by the pair of types. Two circles are solved in closed form from their centres. A pair
 * with a polygon goes through an iterative GJK search: distanceGeneric asks both shapes for
 * support points, Simplex cuts itself down to the part nearest the origin and writes x1 and x2
 * from it, and their difference gives the next search direction. A circle paired with a polygon
 * enters that search as its bare centre, and its core radius is taken off afterwards. All working
 * state is local to a call.
 */
#include "kinetra/collision/pairwise/ktDistance.hpp"

#include <cfloat>
#include <cmath>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

namespace kinetra {

namespace {

constexpr int maxIterations = 20;
constexpr float progressTolerance = 0.01f;
constexpr float pointTolerance = 100.0f * FLT_EPSILON;

// Support mapping of a polygon's core under a transform.
struct PolygonCore {
    // Both members are references, so the polygon and the transform must outlive this object; it
    // is built as a temporary for a single search.
    const ktPolygon& polygon;
    const ktTransform& T;
    ktVec2 first() const { return polygon.getFirstWorldVertex(T); }
    ktVec2 support(const ktVec2& d) const { return polygon.supportPoint(T, d); }
};

// A single world point.
struct Point {
    ktVec2 p;
    ktVec2 first() const { return p; }
    ktVec2 support(const ktVec2&) const { return p; }
};

// Points of the simplex on the difference shape2 - shape1, with the support
// points on each shape that made them.
struct Simplex {
    ktVec2 p1s[3];
    ktVec2 p2s[3];
    ktVec2 points[3];
    int count = 0;

    void set(int i, const ktVec2& w1, const ktVec2& w2) {
        p1s[i] = w1;
        p2s[i] = w2;
        points[i] = w2 - w1;
    }
    void copy(int from, int to) {
        p1s[to] = p1s[from];
        p2s[to] = p2s[from];
        points[to] = points[from];
    }

    // True when w repeats a simplex point within a relative tolerance.
    bool contains(const ktVec2& w) const {
        for (int j = 0; j < count; ++j) {
            const ktVec2& q = points[j];
            // The added 1 keeps the tolerance from shrinking to nothing near zero: about 1.2e-5
            // for tiny coordinates, about 1.2e-3 for coordinates near 99.
            float bx = ktMax(ktAbs(w.x), ktAbs(q.x)) + 1.0f;
            float by = ktMax(ktAbs(w.y), ktAbs(q.y)) + 1.0f;
            if (ktAbs(w.x - q.x) < pointTolerance * bx && ktAbs(w.y - q.y) < pointTolerance * by) return true;
        }
        return false;
    }

    // Closest points for the segment of points 0 and 1 (1 the newest).
    int processTwo(ktVec2& x1, ktVec2& x2) {
        ktVec2 r = -points[1];
        ktVec2 d = points[0] - points[1];
        float length = d.normalize();
        float lambda = dot(r, d);
        // lambda is the origin's projection on the segment, measured from the newest point. There
        // is no test for passing point 0: the progress test in distanceGeneric let the new point
        // in only because it lies nearer the origin along v, which keeps lambda below length. With
        // points (1,1) and (-1,1), lambda is 1 of length 2, so both shapes' points are blended
        // half and half.
        if (lambda <= 0.0f || length < FLT_EPSILON) {
            x1 = p1s[1];
            x2 = p2s[1];
            copy(1, 0);
            return 1;
        }
        lambda /= length;
        x1 = p1s[1] + lambda * (p1s[0] - p1s[1]);
        x2 = p2s[1] + lambda * (p2s[0] - p2s[1]);
        return 2;
    }

    // Closest points for the triangle of points 0, 1 and 2 (2 the newest);
    // 3 when the origin lies inside it.
    int processThree(ktVec2& x1, ktVec2& x2) {
        ktVec2 a = points[0], b = points[1], c = points[2];
        ktVec2 ab = b - a, ac = c - a, bc = c - b;
        // Unnormalised positions of the origin's projection on edges ac and bc. For b = (-1,1) and
        // c = (3,1), un is 4 and ud is 12, so the nearest point is 4/16 of the way from b to c.
        float tn = -dot(a, ac), td = dot(c, ac);
        float un = -dot(b, bc), ud = dot(c, bc);

        if (td <= 0.0f && ud <= 0.0f) {
            x1 = p1s[2];
            x2 = p2s[2];
            copy(2, 0);
            return 1;
        }

        float n = cross(ab, ac);
        // The factor n makes these signs independent of the triangle's winding: va <= 0 means the
        // origin is not on the inner side of bc. Edge ab needs no test, as the newest point was
        // found on the origin's side of it.
        float vc = n * cross(a, b);
        float va = n * cross(b, c);
        if (va <= 0.0f && un >= 0.0f && ud >= 0.0f && un + ud > 0.0f) {
            float lambda = un / (un + ud);
            x1 = p1s[1] + lambda * (p1s[2] - p1s[1]);
            x2 = p2s[1] + lambda * (p2s[2] - p2s[1]);
            // Survivors must fill the lowest slots, since the next support point is written at
            // index count.
            copy(2, 0);
            return 2;
        }

        float vb = n * cross(c, a);
        if (vb <= 0.0f && tn >= 0.0f && td >= 0.0f && tn + td > 0.0f) {
            float lambda = tn / (tn + td);
            x1 = p1s[0] + lambda * (p1s[2] - p1s[0]);
            x2 = p2s[0] + lambda * (p2s[2] - p2s[0]);
            copy(2, 1);
            return 2;
        }

        // The three weights sum to n squared, so u, v and w are barycentric coordinates of the
        // origin and x1 and x2 coincide up to rounding.
        float denom = 1.0f / (va + vb + vc);
        float u = va * denom, v = vb * denom, w = 1.0f - u - v;
        x1 = u * p1s[0] + v * p1s[1] + w * p1s[2];
        x2 = u * p2s[0] + v * p2s[1] + w * p2s[2];
        return 3;
    }
};

// Iterative simplex search for the closest points of two convex support mappings.
template <class Shape1, class Shape2>
float distanceGeneric(ktVec2& x1, ktVec2& x2, const Shape1& shape1, const Shape2& shape2) {
    Simplex simplex;
    x1 = shape1.first();
    x2 = shape2.first();
    float vSqr = 0.0f;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        ktVec2 v = x2 - x1;
        ktVec2 w1 = shape1.support(v);
        ktVec2 w2 = shape2.support(-v);
        vSqr = dot(v, v);
        ktVec2 w = w2 - w1;
        // dot(v, w) / |v| is a lower bound of the true distance, so a small gap ends the search:
        // with vSqr 4 and a dot product of 3.96, the distance is between 1.98 and 2. A repeated
        // support point cannot improve the simplex and would otherwise cycle until the iteration
        // limit.
        if (vSqr - dot(v, w) <= progressTolerance * vSqr || simplex.contains(w)) {
            if (simplex.count == 0) {
                x1 = w1;
                x2 = w2;
            }
            return std::sqrt(vSqr);
        }

        if (simplex.count == 0) {
            simplex.set(0, w1, w2);
            x1 = w1;
            x2 = w2;
            simplex.count = 1;
        } else if (simplex.count == 1) {
            simplex.set(1, w1, w2);
            simplex.count = simplex.processTwo(x1, x2);
        } else {
            simplex.set(2, w1, w2);
            simplex.count = simplex.processThree(x1, x2);
        }
        if (simplex.count == 3) return 0.0f;

        float maxSqr = -FLT_MAX;
        for (int j = 0; j < simplex.count; ++j) maxSqr = ktMax(maxSqr, dot(simplex.points[j], simplex.points[j]));
        // vSqr still belongs to the points before this update, so the returned length is worked
        // out again from the new x1 and x2.
        if (vSqr <= pointTolerance * maxSqr) return std::sqrt(dot(x2 - x1, x2 - x1));
    }
    return std::sqrt(vSqr);
}

float distanceCircles(ktVec2& x1, ktVec2& x2, const ktCircle& circle1, const ktTransform& T1, const ktCircle& circle2,
                      const ktTransform& T2) {
    ktVec2 p1 = mul(T1, circle1.getLocalPosition());
    ktVec2 p2 = mul(T2, circle2.getLocalPosition());
    ktVec2 d = p2 - p1;
    float dSqr = dot(d, d);
    float r1 = circle1.getRadius() - collisionMargin;
    float r2 = circle2.getRadius() - collisionMargin;
    float r = r1 + r2;
    if (dSqr > r * r) {
        float length = d.normalize();
        x1 = p1 + r1 * d;
        x2 = p2 - r2 * d;
        return length - r;
    }
    // Overlapping cores share one point on circle1's core; with nearly coincident centres there is
    // no usable direction, so the centre itself serves.
    if (dSqr > FLT_EPSILON * FLT_EPSILON) {
        d.normalize();
        x1 = p1 + r1 * d;
        x2 = x1;
        return 0.0f;
    }
    x1 = p1;
    x2 = p1;
    return 0.0f;
}

// From the polygon's core to the circle's core (its radius less the margin),
// so that a polygon and a circle that touch are apart by about twice the
// margin, as two polygons or two circles are.
float distancePolygonAndCircle(ktVec2& x1, ktVec2& x2, const ktPolygon& polygon, const ktTransform& T1,
                               const ktCircle& circle, const ktTransform& T2) {
    ktVec2 centre = mul(T2, circle.getLocalPosition());
    float toCentre = distanceGeneric(x1, x2, PolygonCore{polygon, T1}, Point{centre});
    float coreRadius = circle.getRadius() - collisionMargin;
    // Moves x2 from the centre out to the core's rim, facing the polygon: 0.5 to the centre with a
    // core radius of 0.2 leaves 0.3.
    if (toCentre > coreRadius) {
        ktVec2 u = x1 - centre;
        u.normalize();
        x2 = centre + coreRadius * u;
        return toCentre - coreRadius;
    }
    x2 = x1;
    return 0.0f;
}

} // namespace

float distance(ktVec2& x1, ktVec2& x2, const ktShape* shape1, const ktTransform& T1, const ktShape* shape2,
               const ktTransform& T2) {
    ktShapeType type1 = shape1->getType();
    ktShapeType type2 = shape2->getType();
    if (type1 == circleShape && type2 == circleShape) {
        return distanceCircles(x1, x2, static_cast<const ktCircle&>(*shape1), T1, static_cast<const ktCircle&>(*shape2),
                               T2);
    }
    if (type1 == polygonShape && type2 == circleShape) {
        return distancePolygonAndCircle(x1, x2, static_cast<const ktPolygon&>(*shape1), T1,
                                        static_cast<const ktCircle&>(*shape2), T2);
    }
    if (type1 == circleShape && type2 == polygonShape) {
        // The outputs are swapped along with the shapes, so x1 still receives the point on shape1.
        return distancePolygonAndCircle(x2, x1, static_cast<const ktPolygon&>(*shape2), T2,
                                        static_cast<const ktCircle&>(*shape1), T1);
    }
    if (type1 == polygonShape && type2 == polygonShape) {
        return distanceGeneric(x1, x2, PolygonCore{static_cast<const ktPolygon&>(*shape1), T1},
                               PolygonCore{static_cast<const ktPolygon&>(*shape2), T2});
    }
    return 0.0f;
}

} // namespace kinetra
