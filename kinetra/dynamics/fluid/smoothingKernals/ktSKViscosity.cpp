/*
 * Computes the viscosity weight and its Laplacian; both use the cached h3, which must be set
 * before computeFactor runs.
 */
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKViscosity.hpp"

#include <cmath>
#include <numbers>

#include "zq/core/Exception.hpp"

namespace kinetra {

void ktSKViscosity::computeFactor() { factor = float(15.0 / (2.0 * std::numbers::pi * double(h3))); }

float ktSKViscosity::value(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return 0.0f;
    float d = std::sqrt(r2);
    // The terms cancel at d = h: -1/2 + 1 + 1/2 - 1 = 0.
    return factor * (-(d * d * d) / (2.0f * h3) + r2 / h2 + h / (2.0f * d) - 1.0f);
}

ktVec2 ktSKViscosity::gradient(const ktVec2& r) const {
    if (squaredDistanceWithin(r) < 0.0f) return ktVec2();
    throw zq::core::Exception("Net yet implemented!");
}

float ktSKViscosity::laplacian(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return 0.0f;
    // Falls linearly with distance, reaching 0 at h.
    return (6.0f / h3) * factor * (h - std::sqrt(r2));
}

} // namespace kinetra
