/*
 * Computes a weight and gradient from the true distance, hence the square roots; factor has to
 * match h.
 */
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKSpiky.hpp"

#include <cmath>
#include <numbers>

#include "zq/core/Exception.hpp"

namespace kinetra {

void ktSKSpiky::computeFactor() { factor = float(15.0 / (std::numbers::pi * std::pow(double(h), 6.0))); }

float ktSKSpiky::value(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return 0.0f;
    float k = h - std::sqrt(r2);
    return factor * k * k * k;
}

ktVec2 ktSKSpiky::gradient(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return ktVec2();
    float d = std::sqrt(r2);
    float k = h - d;
    // The raised minimum distance keeps d above 0, so the division is defined, and r = 0 yields a
    // zero vector.
    return (-3.0f * factor * k * k / d) * r;
}

float ktSKSpiky::laplacian(const ktVec2& r) const {
    if (squaredDistanceWithin(r) < 0.0f) return 0.0f;
    throw zq::core::Exception("Not yet implemented!");
}

} // namespace kinetra
