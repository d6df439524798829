/*
 * Refreshes the manifold of two circles, either reporting against a copy of the old one or,
 * without a listener, carrying the point over in place.
 */
#include "kinetra/dynamics/contact/generator/ktCircleContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"

namespace kinetra {

void ktCircleContact::evaluate(ktContactListener* listener) {
    const auto* circle1 = static_cast<const ktCircle*>(shape1);
    const auto* circle2 = static_cast<const ktCircle*>(shape2);
    if (listener) {
        ktManifold m0 = manifold;
        collideCircles(manifold, circle1, circle2);
        reportSinglePoint(m0, listener);
        return;
    }
    // collideCircles leaves the point's impulses alone, so they need no copy.
    const bool hadPoint = manifold.pointCount > 0;
    // hadPoint has to be read first, because this call rewrites the manifold.
    collideCircles(manifold, circle1, circle2);
    carrySinglePointInPlace(hadPoint);
}

} // namespace kinetra
