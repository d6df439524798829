/*
 * Computes steering vectors, predicted points and direction tests from a private copy of one
 * ship's motion. syncFromShip fills that copy from the ship's state, so Ship::updateState and then
 * syncFromShip must run before the other results are current. Pursuit and evasion extrapolate the
 * other ship along its velocity for a limited time, and the direction tests compare the cosine
 * between heading and target.
 */
#include "vexmoor/steer.hpp"

#include "vexmoor/utilities.hpp"

namespace vexmoor {

using kinetra::clamp;
using kinetra::dot;

namespace {

// Prediction-time factor by where the quarry is (rows: ahead, aside, behind)
// and which way it heads (columns: same way, across, opposite).
constexpr float timeFactors[3][3] = {
    {4.0f, 1.8f, 0.85f},
    {1.0f, 0.8f, 4.0f},
    {0.5f, 2.0f, 2.0f},
};

// The time itself when it does not exceed the limit (a NaN time included).
float limitTime(float time, float limit) { return time > limit ? limit : time; }

} // namespace

Steer::Steer(Ship& s) : ship(&s) {}

void Steer::resetWanderState() {
    wanderSide = 0.0f;
    wanderUp = 0.0f;
}

void Steer::syncFromShip() {
    const ShipState& s = ship->state;
    position = s.position;
    velocity = s.velocity;
    speed = s.speed;
    maxForce = s.maxForce;
    forward = s.forward;
}

ktVec2 Steer::wanderForce(float dt) {
    const float rate = 12.0f * dt;
    // Both walks start as NaN, and a NaN survives the step and its limits, so resetWanderState
    // must run before the first call here.
    wanderSide = randomWalkStep(wanderSide, rate, -1.0f, 1.0f);
    wanderUp = randomWalkStep(wanderUp, rate, -1.0f, 1.0f);
    return side * wanderSide + up * wanderUp;
}

// The offset serves as the desired velocity, so the result is the change of velocity needed and
// grows with distance.
ktVec2 Steer::seekForce(ktVec2 target) const { return (target - position) - velocity; }

ktVec2 Steer::fleeForce(ktVec2 target) const { return (position - target) - velocity; }

ktVec2 Steer::obstacleAvoidanceForce(float) const { return {0.0f, 0.0f}; }

float Steer::timeToClosestApproach(const ShipState& other) const {
    const ktVec2 relativeVelocity = other.velocity - velocity;
    const float relativeSpeed = relativeVelocity.length();
    if (relativeSpeed == 0.0f) return 0.0f;
    const ktVec2 tangent = relativeVelocity * (1.0f / relativeSpeed);
    // Negative when the ships are already moving apart. With this ship at rest at the origin and
    // the other at (10, 0) moving at (-2, 0), the result is 10 / 2 = 5.
    return dot(tangent, position - other.position) / relativeSpeed;
}

float Steer::distanceAtClosestApproach(const ShipState& other, float time) const {
    const ktVec2 mine = position + forward * (speed * time);
    const ktVec2 theirs = other.position + other.forward * (other.speed * time);
    return (mine - theirs).length();
}

ktVec2 Steer::pursuitPoint(const ShipState& quarry) const {
    return pursuitPointWithLimit(quarry, std::numeric_limits<float>::max());
}

ktVec2 Steer::pursuitPointWithLimit(const ShipState& quarry, float maxPredictionTime) const {
    const ktVec2 offset = quarry.position - position;
    const float distance = offset.length();
    const ktVec2 unitOffset{offset.x / distance, offset.y / distance};
    const float parallelness = dot(forward, quarry.forward);
    const float forwardness = dot(forward, unitOffset);
    const float directTravelTime = distance / speed;
    // 0.707 is about the cosine of 45 degrees. At zero distance the direction is NaN, which counts
    // as 0 and selects the middle row.
    const int f = compareToInterval(forwardness, -0.707f, 0.707f);
    const int p = compareToInterval(parallelness, -0.707f, 0.707f);
    // Maps +1, 0, -1 to indices 0, 1, 2. A quarry ahead and heading the same way gets 4.0, so a
    // direct travel time of 2 predicts 8 ahead.
    const float timeFactor = timeFactors[1 - f][1 - p];
    const float predictionTime = limitTime(directTravelTime * timeFactor, maxPredictionTime);
    return quarry.position + quarry.velocity * predictionTime;
}

ktVec2 Steer::evasionForce(const ShipState& menace, float maxPredictionTime) const {
    const float distance = (menace.position - position).length();
    // A menace at rest makes the quotient infinite for a nonzero distance; the limit brings it
    // back to maxPredictionTime.
    const float predictionTime = limitTime(distance / menace.speed, maxPredictionTime);
    return fleeForce(menace.position + menace.velocity * predictionTime);
}

ktVec2 Steer::targetSpeedForce(float targetSpeed) const {
    // The speed difference is used directly as a force, bounded both ways by maxForce; while
    // maxForce is 0, the result is zero.
    return forward * clamp(targetSpeed - speed, -maxForce, maxForce);
}

float Steer::cosineTo(ktVec2 point) const {
    ktVec2 u = point - position;
    u.normalize();
    return dot(forward, u);
}

bool Steer::isInFrontByCosine(ktVec2 point, float cosine) const { return cosineTo(point) > cosine; }

bool Steer::isBesideByCosine(ktVec2 point, float cosine) const {
    const float d = cosineTo(point);
    return -cosine < d && d < cosine;
}

bool Steer::isInBackByCosine(ktVec2 point, float cosine) const { return cosineTo(point) < cosine; }

bool Steer::isInFront(ktVec2 point) const { return isInFrontByCosine(point, 0.707f); }

// The comparisons are strict on both sides, so a cosine of exactly 0.707 is neither in front nor
// beside.
bool Steer::isBeside(ktVec2 point) const { return isBesideByCosine(point, 0.707f); }

bool Steer::isInBack(ktVec2 point) const { return isInBackByCosine(point, -0.707f); }

} // namespace vexmoor
