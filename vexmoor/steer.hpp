#pragma once
// Classic steering behaviours for one ship, computed on a copy of the ship's
// kinematic state. The computer pilot uses the state copy and the pursuit
// prediction; the other behaviours are there for callers.

#include <limits>

#include "vexmoor/ship.hpp"

namespace vexmoor {

class Steer {
public:
    explicit Steer(Ship& ship);
    virtual ~Steer() = default;

    // Starts both random walks at 0.
    virtual void resetWanderState();
    // Copies position, velocity, speed, maxForce and forward from the ship.
    virtual void syncFromShip();
    // Advances both random walks by 12 * dt and combines the basis vectors.
    virtual ktVec2 wanderForce(float dt);
    virtual ktVec2 seekForce(ktVec2 target) const;
    virtual ktVec2 fleeForce(ktVec2 target) const;
    // There are no obstacles: always zero.
    virtual ktVec2 obstacleAvoidanceForce(float minTimeToCollision) const;
    virtual float timeToClosestApproach(const ShipState& other) const;
    virtual float distanceAtClosestApproach(const ShipState& other, float time) const;
    // Where the quarry is predicted to be (a point, not a force).
    virtual ktVec2 pursuitPoint(const ShipState& quarry) const;
    virtual ktVec2 pursuitPointWithLimit(const ShipState& quarry, float maxPredictionTime) const;
    virtual ktVec2 evasionForce(const ShipState& menace, float maxPredictionTime) const;
    virtual ktVec2 targetSpeedForce(float targetSpeed) const;
    virtual bool isInFront(ktVec2 point) const;
    virtual bool isBeside(ktVec2 point) const;
    virtual bool isInBack(ktVec2 point) const;
    virtual bool isInFrontByCosine(ktVec2 point, float cosine) const;
    virtual bool isBesideByCosine(ktVec2 point, float cosine) const;
    virtual bool isInBackByCosine(ktVec2 point, float cosine) const;

    Ship* ship;
    ktVec2 position;
    ktVec2 velocity;
    ktVec2 up;   // wander basis
    ktVec2 side; // wander basis
    ktVec2 forward;
    float speed = 0.0f;
    float maxForce = 0.0f;
    float wanderSide = std::numeric_limits<float>::quiet_NaN();
    float wanderUp = std::numeric_limits<float>::quiet_NaN();

private:
    // dot(forward, unit direction to point); the direction stays unnormalised when too short.
    float cosineTo(ktVec2 point) const;
};

} // namespace vexmoor
