/*
 * Answers the collision and mass queries for a disc whose centre is fixed in body coordinates. The
 * geometric queries carry that centre into the world through the given transform and then work
 * from centre and radius alone, since turning a disc about its own centre changes nothing. The box
 * methods also hand their result to storeCachedBox().
 */
#include "kinetra/collision/shapes/ktCircle.hpp"

#include <cmath>

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {
// Products with this factor are formed in long double and rounded to float once, at the cast.
constexpr long double piLong = 3.141592653589793238462643383279502884L;
}

ktCircleDef::ktCircleDef(float density, float radius) : radius(radius) {
    type = circleShape;
    this->density = density;
}

ktCircle::ktCircle(const ktCircleDef& def) : ktShape(def), localPosition(def.localPosition), radius(def.radius) {
    type = circleShape;
    area = static_cast<float>(piLong * radius * radius);
}

bool ktCircle::containsPoint(const ktTransform& transform, const ktVec2& point) const {
    ktVec2 d = point - mul(transform, localPosition);
    return dot(d, d) <= radius * radius;
}

ktSegmentCollide ktCircle::intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                            const ktSegment& segment, float maxLambda) const {
    ktVec2 s = segment.p1 - mul(transform, localPosition);
    float b = dot(s, s) - radius * radius;
    // A start inside the disc ends the query before normal is written; a start exactly on the
    // circle goes on to the root test.
    if (b < 0.0f) {
        lambda = 0.0f;
        return segmentStartsInside;
    }
    ktVec2 d = segment.p2 - segment.p1;
    float c = dot(s, d);
    float rr = dot(d, d);
    // A quarter of the discriminant of rr * t^2 + 2 * c * t + b = 0. With radius 1 at the origin
    // and a segment from (-3, 0) to (1, 0), b = 8, c = -12, rr = 16 and sigma = 16, so a = 8 and
    // lambda = 8 / 16 = 0.5, the point (-1, 0).
    float sigma = c * c - rr * b;
    if (sigma < 0.0f || rr < FLT_EPSILON) return segmentMiss;

    float a = -(c + std::sqrt(sigma));
    // The range is tested before dividing by rr; a negative a means the circle lies behind the
    // start.
    if (0.0f <= a && a <= maxLambda * rr) {
        a /= rr;
        lambda = a;
        normal = s + a * d;
        normal.normalize();
        return segmentHit;
    }
    return segmentMiss;
}

void ktCircle::computeAABB(ktAABB& box, const ktTransform& transform) {
    ktVec2 p = mul(transform, localPosition);
    ktVec2 r(radius, radius);
    box = ktAABB(p - r, p + r);
    storeCachedBox(box);
}

void ktCircle::computeSweepRadius(const ktVec2& center) {
    sweepRadius = (localPosition - center).length() + radius - collisionMargin;
}

void ktCircle::computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) {
    ktVec2 p1 = mul(transform1, localPosition);
    ktVec2 p2 = mul(transform2, localPosition);
    ktVec2 r(radius, radius);
    box = ktAABB(ktMin(p1, p2) - r, ktMax(p1, p2) + r);
    storeCachedBox(box);
}

void ktCircle::computeMassProperties(ktMassProperties& massData) {
    massData.mass = static_cast<float>(density * piLong * radius * radius);
    massData.center = localPosition;
    // Inertia about the body origin, by the parallel axis theorem: mass 3, radius 2 and centre (1,
    // 0) give 3 * (2 + 1) = 9.
    massData.I = massData.mass * (0.5f * radius * radius + dot(localPosition, localPosition));
}

// A shape not yet attached to a body is taken at the origin.
ktVec2 ktCircle::getWorldCenter() const { return body ? mul(body->transform, localPosition) : localPosition; }

ktVec2 ktCircle::supportPoint(const ktTransform& transform, const ktVec2& direction) const {
    ktVec2 u = direction;
    u.normalize();
    return mul(transform, localPosition) + radius * u;
}

} // namespace kinetra
