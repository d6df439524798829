/*
 * Moves a fluid particle by position-based steps and gives it a square box. integrate() and
 * resolveCollision() share position and previousPosition, whose difference is the motion that the
 * next step carries on.
 */
#include "kinetra/collision/shapes/ktFluidParticle.hpp"

namespace kinetra {

ktFluidParticle::ktFluidParticle(const ktVec2& at, float m, float r, const ktShapeDef& def)
    : ktShape(def),
      position(at),
      previousPosition(at),
      radius(r) {
    type = fluidParticleShape;
    setMass(m);
}

ktAABB ktFluidParticle::box() const {
    ktVec2 extent(radius, radius);
    return ktAABB(position - extent, position + extent);
}

void ktFluidParticle::computeAABB(ktAABB& aabb, const ktTransform&) {
    aabb = box();
    storeCachedBox(aabb);
}

void ktFluidParticle::computeSweptAABB(ktAABB& aabb, const ktTransform&, const ktTransform&) {
    aabb = box();
    storeCachedBox(aabb);
}

void ktFluidParticle::computePressure() { pressure = (density - restDensity) * pressureStiffness; }

ktVec2 ktFluidParticle::integrate(const ktTimeStep& step, const ktVec2& gravity) {
    // A mass that is not positive has invMass 0, so force has no effect on it, but gravity still
    // does.
    ktVec2 a = gravity + force * invMass;
    ktVec2 x0 = position;
    ktVec2 v = (position - previousPosition) * (1.0f - positionDamping);
    position = x0 + v + a * (step.dt * step.dt);
    previousPosition = x0;
    velocity = (position - x0) * step.inverseDt;
    return velocity;
}

void ktFluidParticle::setMass(float m) {
    mass = m;
    invMass = m > 0.0f ? 1.0f / m : 0.0f;
}

void ktFluidParticle::resolveCollision(const ktVec2& penetration, const ktVec2& n, float e, float f) {
    // Must be read before position moves. With n = (0, 1), v = (2, -3), e = 0.5 and f = 0.25,
    // reflected is (1.5, 1.5).
    ktVec2 v = position - previousPosition;
    ktVec2 t(n.y, -n.x);
    ktVec2 reflected = (-e * dot(v, n)) * n + ((1.0f - f) * dot(v, t)) * t;
    position -= penetration;
    previousPosition = position - reflected;
}

} // namespace kinetra
