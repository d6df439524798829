#include "kinetra/dynamics/contact/generator/ktPolyContact.hpp"

#include "kinetra/collision/pairwise/ktCollidePoly.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

namespace kinetra {

void ktPolyContact::evaluate(ktContactListener* listener) {
    const auto* polygon1 = static_cast<const ktPolygon*>(shape1);
    const auto* polygon2 = static_cast<const ktPolygon*>(shape2);
    if (listener) {
        ktManifold m0 = manifold;
        collidePolygons(manifold, polygon1, polygon2);
        reportMatchedPoints(m0, listener);
        return;
    }
    // collidePolygons gives all points of a manifold one key (the reference
    // side) and leaves their impulses alone.
    const int32_t oldCount = manifold.pointCount;
    const int32_t oldKey = manifold.points[0].id.key();
    collidePolygons(manifold, polygon1, polygon2);
    carryMatchedPointsInPlace(oldCount, oldKey);
}

} // namespace kinetra
