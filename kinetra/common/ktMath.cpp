/*
 * Interpolates a sweep between its start and end, moves that start forward, and checks boxes for
 * validity.
 */
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

void ktSweep::getTransform(float t, ktTransform& xf) const {
    float angle;
    if (1.0f - t0 > FLT_EPSILON) {
        float alpha = (t - t0) / (1.0f - t0);
        xf.position = (1.0f - alpha) * c0 + alpha * c;
        angle = (1.0f - alpha) * a0 + alpha * a;
    } else {
        xf.position = c;
        angle = a;
    }
    xf.R.set(angle);
    xf.position -= mul(xf.R, localCenter);
}

void ktSweep::advance(float t) {
    // The negated tests also return on NaN. With t0 = 0.5 and t = 0.75, alpha is 0.5: the start
    // moves halfway to the end and the remaining path stays the same.
    if (!(t0 < t) || !(1.0f - t0 > FLT_EPSILON)) return;
    float alpha = (t - t0) / (1.0f - t0);
    c0 = (1.0f - alpha) * c0 + alpha * c;
    a0 = (1.0f - alpha) * a0 + alpha * a;
    t0 = t;
}

bool ktAABB::isValid() const {
    ktVec2 d = upperBound - lowerBound;
    if (!(d.x >= 0.0f && d.y >= 0.0f)) return false;
    return std::isfinite(lowerBound.x) && std::isfinite(lowerBound.y) && std::isfinite(upperBound.x) &&
           std::isfinite(upperBound.y);
}

} // namespace kinetra
