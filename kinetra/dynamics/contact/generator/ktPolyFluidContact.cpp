/*
 * Pushes a fluid particle out of a polygon and passes the effect on to the polygon's body, without
 * using the listener or touching the manifold.
 */
#include "kinetra/dynamics/contact/generator/ktPolyFluidContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

void ktPolyFluidContact::evaluate(ktContactListener*) {
    auto polygon = static_cast<ktPolygon*>(shape1);
    auto particle = static_cast<ktFluidParticle*>(shape2);
    // Plain products of the materials, not the mixing of rigid contacts.
    float restitution = particle->restitution * polygon->restitution;
    float friction = particle->friction * polygon->friction;
    ktVec2 penetration, normal;
    // Without a collision neither the particle nor the body is changed; penetration and normal are
    // used only after a hit.
    if (!collidePolygonAndParticle(polygon, particle, penetration, normal)) return;
    particle->resolveCollision(penetration, normal, restitution, friction);
    // The body is handed the particle as resolveCollision() left it, so the order of these calls
    // matters.
    polygon->getBody()->applyFluidForce(*particle);
}

} // namespace kinetra
