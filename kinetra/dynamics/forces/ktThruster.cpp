#include "kinetra/dynamics/forces/ktThruster.hpp"

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktThruster::ktThruster(ktBody* b, const ktVec2& f, const ktVec2& p) : ktForceGenerator(b), force(f), point(p) {}

void ktThruster::setThrusting(bool on) {
    if (on && body && body->isSleeping()) body->wakeUp();
    thrusting = on;
}

void ktThruster::update() {
    if (!thrusting) return;
    // Force and point are given in body coordinates, turned by the body's angle.
    const ktMatrix22 R = ktMatrix22::rotation(body->getAngle());
    const ktVec2 fw = mul(R, force);
    const ktVec2 pw = mul(R, point);
    body->force += fw;
    body->torque += cross(pw, fw);
}

} // namespace kinetra
