/*
 * Turns the angle error and the spin of the body into a torque on each update.
 */
#include "kinetra/dynamics/forces/ktStayUprightSpring.hpp"

#include <cmath>

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktStayUprightSpring::ktStayUprightSpring(ktBody* b, const ktVec2& up, float k, float c)
    : ktForceGenerator(b),
      stiffness(k),
      damping(c) {
    setUpDirection(up);
}

void ktStayUprightSpring::setUpDirection(const ktVec2& direction) {
    upDirection[0] = direction.x;
    upDirection[1] = direction.y;
    // The angle lies between -pi and pi: up (0, 1) gives about 1.571, so a resting body at angle 0
    // gets a torque of 1.571 * stiffness.
    upAngle = std::atan2(direction.y, direction.x);
}

void ktStayUprightSpring::update() {
    body->torque += stiffness * (upAngle - body->getAngle()) - damping * body->angularVelocity;
}

} // namespace kinetra
