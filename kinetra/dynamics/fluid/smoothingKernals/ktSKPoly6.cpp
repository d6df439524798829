/*
 * Computes the density weight and its gradient from the squared distance, without a square root;
 * factor and h2 both derive from h and must be renewed when it changes.
 */
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKPoly6.hpp"

#include <cmath>
#include <numbers>

#include "zq/core/Exception.hpp"

namespace kinetra {

void ktSKPoly6::computeFactor() { factor = float(315.0 / (64.0 * std::numbers::pi * std::pow(double(h), 9.0))); }

float ktSKPoly6::value(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return 0.0f;
    float d = h2 - r2;
    return factor * d * d * d;
}

// The chain rule on (h2 - r2)^3 gives -6 d^2 r, which points towards the neighbour.
ktVec2 ktSKPoly6::gradient(const ktVec2& r) const {
    float r2 = squaredDistanceWithin(r);
    if (r2 < 0.0f) return ktVec2();
    float d = h2 - r2;
    return (-6.0f * factor * d * d) * r;
}

float ktSKPoly6::laplacian(const ktVec2& r) const {
    if (squaredDistanceWithin(r) < 0.0f) return 0.0f;
    throw zq::core::Exception("Net yet implemented!");
}

} // namespace kinetra
