#include "kinetra/collision/pairwise/ktTimeOfImpact.hpp"

#include <cfloat>
#include <cmath>

#include "kinetra/collision/pairwise/ktDistance.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

constexpr int maxIterations = 20;
// Target distances: 2, 1.5, 0.5 and 0.05 times the collision margin.
constexpr float farDistance = 2.0f * collisionMargin;
constexpr float farTarget = 1.5f * collisionMargin;
constexpr float targetBelowStart = 0.5f * collisionMargin;
constexpr float tolerance = 0.05f * collisionMargin;
// Least relative advance of one iteration.
constexpr float minProgress = 1.0f + 100.0f * FLT_EPSILON;

// Whether the shape's core lies within its sweep radius of its body's centre
// of mass, as distance() measures it: polygons always, circles whose core
// radius is not negative.
bool coreWithinSweepRadius(const ktShape* shape, ktShapeType type) {
    if (type == polygonShape) return true;
    return type == circleShape && static_cast<const ktCircle*>(shape)->getRadius() >= collisionMargin;
}

// The least amount dist - target that the first advancement divides by the
// approach bound, for a starting distance dist of at least lowerBound; 0
// when lowerBound does not settle it. Beyond farDistance the target is
// farTarget; nearer it is dist less targetBelowStart (no lower than
// tolerance), which leaves targetBelowStart to cover, less the rounding of
// the two subtractions.
float leastFirstAdvance(float lowerBound) {
    if (lowerBound > farDistance) return lowerBound - farTarget;
    if (lowerBound > tolerance + 1.05f * targetBelowStart) return 0.995f * targetBelowStart;
    return 0.0f;
}

// A lower bound of distance() from the polygon's core to the circle's core
// with both sweeps at their start: the circle's core lies within its sweep
// radius of its body's centre c0, and the polygon's core lies behind each
// face normal's core support line, so the distance is at least the greatest
// separation of that centre from such a line, less that radius. Without
// rounding margin.
float polygonCircleStartBound(const ktPolygon& polygon, const ktSweep& polygonSweep, const ktShape& circle,
                              const ktSweep& circleSweep) {
    // The body mostly holds that rotation already: it keeps its latest ones,
    // each exactly as ktMatrix22::rotation builds it.
    const ktMatrix22 R = polygon.body ? polygon.body->rotation(polygonSweep.a0) : ktMatrix22::rotation(polygonSweep.a0);
    const ktVec2 position = polygonSweep.c0 - mul(R, polygonSweep.localCenter);
    const ktVec2 centre = mulT(R, circleSweep.c0 - position);
    float separation = -FLT_MAX;
    for (int32_t i = 0; i < polygon.vertexCount; ++i) {
        separation = ktMax(separation, dot(polygon.normals[i], centre) - polygon.coreSupports[i]);
    }
    return separation - circle.getSweepRadius();
}

// True when the first advancement from the sweeps' common start t0 is known
// to overshoot the step, without the distance computation. At t0 the cores
// lie within r1 and r2 of the centres c0, so distance() gives at least
// |c0_1 - c0_2| - r1 - r2; a polygon and a circle also at least their face
// bound above. Both less a margin for rounding (a few float steps of the
// coordinates involved; 1e-5 of their size is far more). The approach bound
// that the advance divides by is at most (1 + a few float steps) times
// approach = |d1 - d2| + |w1| r1 + |w2| r2, so an advance over 1.01 times
// that exceeds 1 also after rounding, and 1 is returned. Non-finite sweeps
// fail the comparisons and take the full path.
bool firstAdvanceOvershoots(const ktShape* shape1, const ktSweep& sweep1, float r1, const ktShape* shape2,
                            const ktSweep& sweep2, float r2, float approach) {
    if (sweep2.t0 != sweep1.t0 || !(1.0f - sweep1.t0 > FLT_EPSILON)) return false;
    const ktShapeType type1 = shape1->getType();
    const ktShapeType type2 = shape2->getType();
    if (!coreWithinSweepRadius(shape1, type1) || !coreWithinSweepRadius(shape2, type2)) return false;
    // std::fabs is branch free; this size only scales the margin.
    const auto size = [](const ktVec2& v) { return std::fabs(v.x) + std::fabs(v.y); };
    const float scale = size(sweep1.c0) + size(sweep1.localCenter) + size(sweep2.c0) + size(sweep2.localCenter);
    const float margin = 1e-3f + 1e-5f * (scale + r1 + r2);
    const float needed = 1.01f * approach;
    if (leastFirstAdvance((sweep1.c0 - sweep2.c0).length() - r1 - r2 - margin) > needed) return true;

    if (type1 == type2) return false;
    const float faceBound =
        type1 == polygonShape
            ? polygonCircleStartBound(*static_cast<const ktPolygon*>(shape1), sweep1, *shape2, sweep2)
            : polygonCircleStartBound(*static_cast<const ktPolygon*>(shape2), sweep2, *shape1, sweep1);
    return leastFirstAdvance(faceBound - margin) > needed;
}

} // namespace

float timeOfImpact(const ktShape* shape1, const ktSweep& sweep1, const ktShape* shape2, const ktSweep& sweep2) {
    float r1 = shape1->getSweepRadius();
    float r2 = shape2->getSweepRadius();
    float t0 = sweep1.t0;
    ktVec2 d1 = sweep1.c - sweep1.c0;
    ktVec2 d2 = sweep2.c - sweep2.c0;
    float omega1 = sweep1.a - sweep1.a0;
    float omega2 = sweep2.a - sweep2.a0;
    if (firstAdvanceOvershoots(shape1, sweep1, r1, shape2, sweep2, r2,
                               (d1 - d2).length() + ktAbs(omega1) * r1 + ktAbs(omega2) * r2))
        return 1.0f;

    float alpha = 0.0f;
    float target = 0.0f;
    ktVec2 p1, p2;
    for (int iteration = 0;; ++iteration) {
        float t = (1.0f - alpha) * t0 + alpha;
        ktTransform T1, T2;
        sweep1.getTransform(t, T1);
        sweep2.getTransform(t, T2);
        float dist = distance(p1, p2, shape1, T1, shape2, T2);

        if (iteration == 0) target = dist > farDistance ? farTarget : ktMax(tolerance, dist - targetBelowStart);
        if (dist - target < tolerance || iteration == maxIterations) break;

        ktVec2 normal = p2 - p1;
        normal.normalize();
        // An upper bound of the approach speed over the whole step.
        float bound = dot(normal, d1 - d2) + ktAbs(omega1) * r1 + ktAbs(omega2) * r2;
        if (ktAbs(bound) < FLT_EPSILON) {
            alpha = 1.0f;
            break;
        }
        float newAlpha = alpha + (dist - target) / bound;
        if (newAlpha < 0.0f || newAlpha > 1.0f) {
            alpha = 1.0f;
            break;
        }
        if (newAlpha < alpha * minProgress) break;
        alpha = newAlpha;
    }
    return alpha;
}

} // namespace kinetra
