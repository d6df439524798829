#include "kinetra/dynamics/contact/generator/ktPolyContact.hpp"

#include "kinetra/collision/pairwise/ktCollidePoly.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

namespace kinetra {

void ktPolyContact::evaluate(ktContactListener* listener) {
    ktManifold m0 = manifold;
    collidePolygons(manifold, static_cast<const ktPolygon*>(shape1), static_cast<const ktPolygon*>(shape2));
    reportMatchedPoints(m0, listener);
}

} // namespace kinetra
