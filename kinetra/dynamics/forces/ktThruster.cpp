#include "kinetra/dynamics/forces/ktThruster.hpp"

#include <cmath>

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktThruster::ktThruster(ktBody* b, const ktVec2& f, const ktVec2& p) : ktForceGenerator(b), force(f), point(p) {}

void ktThruster::setThrusting(bool on) {
    if (on && body && body->isSleeping()) body->wakeUp();
    thrusting = on;
}

void ktThruster::update() {
    if (!thrusting) return;
    float a = body->getAngle();
    float c = std::cos(a), s = std::sin(a);
    ktVec2 fw(force.x * c - force.y * s, force.y * c + force.x * s);
    ktVec2 pw(point.x * c - point.y * s, point.y * c + point.x * s);
    body->force += fw;
    body->torque += cross(pw, fw);
}

} // namespace kinetra
