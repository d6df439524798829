#pragma once
// Distance between the core geometry of two shapes: a polygon counts with its
// core vertices (moved inwards by collisionMargin) and a circle with its
// radius less collisionMargin, so shapes that touch still lie a small
// positive distance apart. Overlapping cores give 0.

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

// The distance between shape1 placed by T1 and shape2 placed by T2; x1 and
// x2 receive the closest points on shape1 and on shape2 in world
// coordinates. Pairs with an edge or a fluid particle give 0 and leave x1
// and x2 unchanged.
float distance(ktVec2& x1, ktVec2& x2, const ktShape* shape1, const ktTransform& T1, const ktShape* shape2,
               const ktTransform& T2);

} // namespace kinetra
