#include "kinetra/collision/pairwise/ktTimeOfImpact.hpp"

#include <cfloat>

#include "kinetra/collision/pairwise/ktDistance.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"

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
bool coreWithinSweepRadius(const ktShape* shape) {
    const ktShapeType type = shape->getType();
    if (type == polygonShape) return true;
    return type == circleShape && static_cast<const ktCircle*>(shape)->getRadius() >= collisionMargin;
}

// True when the first advancement from the sweeps' common start t0 is known
// to overshoot the step, without the distance computation: there the cores lie
// within r1 and r2 of the centres c0, so distance() gives at least
// L = |c0_1 - c0_2| - r1 - r2, less a margin for its rounding (a few float
// steps of the coordinates involved; 1e-5 of their size is far more). With L
// above farDistance the target is farTarget, and the approach bound that the
// advance divides by is at most (1 + a few float steps) times
// approach = |d1 - d2| + |w1| r1 + |w2| r2; L - farTarget above 1.01 times
// that makes the advance exceed 1 also after rounding, so 1 is returned.
// Non-finite sweeps fail the comparisons and take the full path.
bool firstAdvanceOvershoots(const ktShape* shape1, const ktSweep& sweep1, const ktShape* shape2, const ktSweep& sweep2,
                            float approach) {
    if (sweep2.t0 != sweep1.t0 || !(1.0f - sweep1.t0 > FLT_EPSILON)) return false;
    if (!coreWithinSweepRadius(shape1) || !coreWithinSweepRadius(shape2)) return false;
    const float r1 = shape1->getSweepRadius();
    const float r2 = shape2->getSweepRadius();
    const auto size = [](const ktVec2& v) { return ktAbs(v.x) + ktAbs(v.y); };
    const float scale = size(sweep1.c0) + size(sweep1.localCenter) + size(sweep2.c0) + size(sweep2.localCenter);
    const float margin = 1e-3f + 1e-5f * (scale + r1 + r2);
    const float lowerBound = (sweep1.c0 - sweep2.c0).length() - r1 - r2 - margin;
    return lowerBound > farDistance && lowerBound - farTarget > 1.01f * approach;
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
    if (firstAdvanceOvershoots(shape1, sweep1, shape2, sweep2,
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
