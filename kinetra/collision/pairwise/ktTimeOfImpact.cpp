#include "kinetra/collision/pairwise/ktTimeOfImpact.hpp"

#include <cfloat>

#include "kinetra/collision/pairwise/ktDistance.hpp"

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

} // namespace

float timeOfImpact(const ktShape* shape1, const ktSweep& sweep1, const ktShape* shape2, const ktSweep& sweep2) {
    float r1 = shape1->getSweepRadius();
    float r2 = shape2->getSweepRadius();
    float t0 = sweep1.t0;
    ktVec2 d1 = sweep1.c - sweep1.c0;
    ktVec2 d2 = sweep2.c - sweep2.c0;
    float omega1 = sweep1.a - sweep1.a0;
    float omega2 = sweep2.a - sweep2.a0;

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
