/*
 * Each update turns the body-local attachment into a world offset, takes a force from the shared
 * spring law, damps it and adds it to the body's force and torque.
 */
#include "kinetra/dynamics/forces/ktSpring1.hpp"

#include "kinetra/dynamics/forces/ktSpringForce.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktSpring1::ktSpring1(ktBody* b, const ktVec2& a, const ktVec2& point, float rest, float k, float c)
    : ktForceGenerator(b),
      anchor(a),
      connectionPoint(point),
      restLength(rest),
      stiffness(k),
      damping(c) {}

void ktSpring1::apply(bool bungee) {
    ktVec2 r = mul(body->transform.R, connectionPoint);
    ktVec2 d = body->getPosition() + r - anchor;
    ktVec2 f;
    // Only a slack bungee returns false, so the plain update always gets past this line.
    if (!springForce(d, restLength, stiffness, bungee, f)) return;
    dampSpringForce(f, body->linearVelocity + cross(body->angularVelocity, r), damping);
    body->force += f;
    body->torque += cross(r, f);
}

void ktSpring1::update() { apply(false); }

} // namespace kinetra
