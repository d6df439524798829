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
    // side) and leaves their impulses alone. Matching by key then gives new
    // point i the impulses of old point i when the key stayed and there was
    // one, which are still in place, and zero otherwise.
    const int32_t oldCount = manifold.pointCount;
    const int32_t oldKey = manifold.points[0].id.key();
    collidePolygons(manifold, polygon1, polygon2);
    const int32_t kept = manifold.points[0].id.key() == oldKey ? oldCount : 0;
    for (int32_t i = kept; i < manifold.pointCount; ++i) {
        manifold.points[i].normalImpulse = 0.0f;
        manifold.points[i].tangentImpulse = 0.0f;
    }
    manifoldCount = manifold.pointCount > 0 ? 1 : 0;
}

} // namespace kinetra
