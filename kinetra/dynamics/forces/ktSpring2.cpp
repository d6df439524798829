/*
 * Each update finds both attachment points in world space, takes one spring force from their
 * separation, damps it by their relative velocity and adds it to the two bodies with opposite
 * signs.
 */
#include "kinetra/dynamics/forces/ktSpring2.hpp"

#include "kinetra/dynamics/forces/ktSpringForce.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktSpring2::ktSpring2(ktBody* b, const ktVec2& point1, ktBody* other, const ktVec2& point2, float rest, float k, float c)
    : ktForceGenerator(b),
      connectionPoint1(point1),
      connectionPoint2(point2),
      otherBody(other),
      restLength(rest),
      stiffness(k),
      damping(c) {
    // Both bodies are dereferenced without a check in apply, so a generator missing either starts
    // inactive and the registry skips it.
    active = body && otherBody;
}

void ktSpring2::apply(bool bungee) {
    ktVec2 ra = mul(body->transform.R, connectionPoint1);
    ktVec2 rb = mul(otherBody->transform.R, connectionPoint2);
    ktVec2 d = (body->getPosition() + ra) - (otherBody->getPosition() + rb);
    ktVec2 f;
    if (!springForce(d, restLength, stiffness, bungee, f)) return;
    // Velocity of the first attachment as seen from the second, spin included; bodies moving
    // together are not damped.
    ktVec2 u = (body->linearVelocity + cross(body->angularVelocity, ra)) -
               (otherBody->linearVelocity + cross(otherBody->angularVelocity, rb));
    dampSpringForce(f, u, damping);
    body->force += f;
    body->torque += cross(ra, f);
    otherBody->force -= f;
    otherBody->torque -= cross(rb, f);
}

void ktSpring2::update() { apply(false); }

} // namespace kinetra
