/*
 * Tests a circle against a fluid particle and, on a hit, resolves the particle first and then
 * passes it to the circle's body.
 */
#include "kinetra/dynamics/contact/generator/ktCircleFluidContact.hpp"

#include "kinetra/collision/pairwise/ktCollideCircle.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

void ktCircleFluidContact::evaluate(ktContactListener*) {
    // The casts are unchecked, so the order of the two shapes matters.
    auto circle = static_cast<ktCircle*>(shape1);
    auto particle = static_cast<ktFluidParticle*>(shape2);
    // Plain products of the materials, not the mixing of rigid contacts.
    float restitution = particle->restitution * circle->restitution;
    // Frictions of 0.5 and 0.4 give 0.2, and a zero on either side gives zero.
    float friction = particle->friction * circle->friction;
    ktVec2 penetration, normal;
    if (!collideCircleAndParticle(circle, particle, penetration, normal)) return;
    particle->resolveCollision(penetration, normal, restitution, friction);
    circle->getBody()->applyFluidForce(*particle);
}

} // namespace kinetra
