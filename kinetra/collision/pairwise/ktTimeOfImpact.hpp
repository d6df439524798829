#pragma once
// Time of impact by conservative advancement: how far two shapes moving
// along their sweeps can advance before their cores come closer than a
// small target distance.

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

// The fraction in [0, 1] of the remaining motion, from sweep1's t0 to the end
// of the step, at which the shapes come within the target distance; 1 when
// they do not. Shapes that already overlap give 0.
float timeOfImpact(const ktShape* shape1, const ktSweep& sweep1, const ktShape* shape2, const ktSweep& sweep2);

} // namespace kinetra
