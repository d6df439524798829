#include "vexmoor/ai.hpp"

#include <cmath>

#include "kinetra/dynamics/ktBody.hpp"

namespace vexmoor {

namespace {

constexpr float alignedAngle = 0.05f;
constexpr float thrustAngle = 0.7853981634f;
constexpr float minThrustDistance = 2.0f;

} // namespace

AI::AI(Ship& s) : steer(s), ship(&s) {}

void AI::move(Ship& enemy) {
    ShipState& own = ship->state;
    steer.syncFromShip();
    const ktVec2 target = steer.pursuitPointWithLimit(enemy.state, maxPredictionTime);
    own.target = target;
    const ktVec2 local = ship->body->getLocalPoint(target);
    // Positive when the target lies to the right of the nose.
    const float angle = std::atan2(-local.y, local.x);
    if (std::fabs(angle) > alignedAngle) {
        if (!own.turning) {
            if (local.y > 0.0f)
                ship->turnLeft();
            else
                ship->turnRight();
            own.turning = true;
        }
    } else {
        // Aligned, or no usable target (NaN): stop the rotation dead.
        ship->body->angularVelocity = 0.0f;
        own.turning = false;
    }
    const float distance = (own.position - enemy.state.position).length();
    if (distance > minThrustDistance && std::fabs(angle) < thrustAngle) ship->thrust();
}

} // namespace vexmoor
