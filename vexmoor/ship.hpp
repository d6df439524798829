#pragma once
// The ship base class: a rigid body built from convex hull polygons, pulled
// towards the planet, pushed by its engine and turned by a torque kick.

#include <span>
#include <vector>

#include "kinetra/common/ktMath.hpp"

namespace kinetra {
class ktWorld;
class ktBody;
class ktShape;
} // namespace kinetra

namespace vexmoor {

using kinetra::ktVec2;

// The kinematic summary of a ship that the steering code reads.
struct ShipState {
    ktVec2 position; // body origin
    ktVec2 velocity;
    ktVec2 forward; // unit vector of the thrust direction
    ktVec2 target;  // the point the computer pilot last steered for
    float speed = 0.0f;
    float maxForce = 0.0f;
    bool turning = false;
};

// One convex, counter-clockwise hull polygon in unscaled body coordinates.
struct HullPolygon {
    float density;
    std::vector<ktVec2> vertices;
};

class Ship {
public:
    virtual ~Ship() = default;
    Ship(const Ship&) = delete;
    Ship& operator=(const Ship&) = delete;

    // Adds the engine force, turned by the body angle, to the body's force.
    virtual void thrust();
    // Add the turn force's moment about the turn point to the body's torque.
    virtual void turnLeft();
    virtual void turnRight();
    // Registers an attractor that pulls the body towards the planet.
    virtual void addPlanetAttraction();
    // Clamps each linear velocity component and the angular velocity.
    virtual void limitVelocity();
    // Refreshes `state` from the body.
    virtual void updateState();

    kinetra::ktWorld* world;
    kinetra::ktBody* body = nullptr;
    std::vector<kinetra::ktShape*> shapes;
    ktVec2 engineForce;
    ktVec2 turnForce;
    ktVec2 leftTurnPoint{0.5f, 0.0f};
    ktVec2 rightTurnPoint{-0.5f, 0.0f};
    ShipState state;
    float maxLinearSpeed = 50.0f;
    float maxAngularSpeed = 2.0f;

protected:
    Ship(kinetra::ktWorld& world, ktVec2 engineForce, ktVec2 turnForce);

    // Creates the body at position and angle (never frozen, so it keeps
    // moving outside the world box), one shape per hull polygon with every
    // coordinate times scale, the mass, and the planet's pull.
    void build(ktVec2 position, float angle, std::span<const HullPolygon> hull, float scale);

private:
    void addTurnTorque(ktVec2 turnPoint);
};

// `v` turned by angle radians.
ktVec2 rotated(ktVec2 v, float angle);

} // namespace vexmoor
