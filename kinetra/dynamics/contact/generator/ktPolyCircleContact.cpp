#include "kinetra/dynamics/contact/generator/ktPolyCircleContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

namespace kinetra {

void ktPolyCircleContact::evaluate(ktContactListener* listener) {
    ktManifold m0 = manifold;
    collidePolygonAndCircle(manifold, static_cast<const ktPolygon*>(shape1), static_cast<const ktCircle*>(shape2));
    reportMatchedPoints(m0, listener);
}

} // namespace kinetra
