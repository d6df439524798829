#include "kinetra/dynamics/contact/generator/ktCircleContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"

namespace kinetra {

void ktCircleContact::evaluate(ktContactListener* listener) {
    ktManifold m0 = manifold;
    collideCircles(manifold, static_cast<const ktCircle*>(shape1), static_cast<const ktCircle*>(shape2));
    reportSinglePoint(m0, listener);
}

} // namespace kinetra
