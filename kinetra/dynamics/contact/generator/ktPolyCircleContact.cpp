#include "kinetra/dynamics/contact/generator/ktPolyCircleContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

namespace kinetra {

void ktPolyCircleContact::evaluate(ktContactListener* listener) {
    const auto* polygon = static_cast<const ktPolygon*>(shape1);
    const auto* circle = static_cast<const ktCircle*>(shape2);
    if (listener) {
        ktManifold m0 = manifold;
        collidePolygonAndCircle(manifold, polygon, circle);
        reportMatchedPoints(m0, listener);
        return;
    }
    // One point at most, always with reference side 0, so matching by side
    // keeps the impulses exactly when there was a point before; and
    // collidePolygonAndCircle leaves the point's impulses alone, so they need
    // no copy.
    const bool hadPoint = manifold.pointCount > 0;
    collidePolygonAndCircle(manifold, polygon, circle);
    carrySinglePointInPlace(hadPoint);
}

} // namespace kinetra
