/*
 * Applies the collision filter rule, group before masks, to pairs of shapes and to ray casts.
 */
#include "kinetra/dynamics/ktWorldCallbacks.hpp"

#include "kinetra/collision/shapes/ktShape.hpp"

namespace kinetra {

bool ktContactFilter::canCollide(const ktShape* shape1, const ktShape* shape2) {
    const ktCollisionFilter& f1 = shape1->filter;
    const ktCollisionFilter& f2 = shape2->filter;
    if (f1.groupIndex == f2.groupIndex && f1.groupIndex != 0) return f1.groupIndex > 0;
    // Both directions must agree: category 2, mask 1 against category 1, mask 1 fails, as 2 & 1 is
    // 0.
    return (f1.maskBits & f2.categoryBits) != 0 && (f1.categoryBits & f2.maskBits) != 0;
}

bool ktContactFilter::canRayHit(const void* userData, const ktShape* shape) {
    if (userData == nullptr) return true;
    return canCollide(static_cast<const ktShape*>(userData), shape);
}

} // namespace kinetra
