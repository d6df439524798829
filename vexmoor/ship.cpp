/*
 * Builds a ship's rigid body from scaled polygons and drives it by adding to the body's force and
 * torque. The constructor only stores the world and the two force vectors, so build must run
 * before thrust, turning, limitVelocity or updateState, which dereference body. updateState then
 * copies the body's motion into state, which Steer reads.
 */
#include "vexmoor/ship.hpp"

#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/forces/ktAttractor.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"

namespace vexmoor {

using kinetra::clamp;

ktVec2 rotated(ktVec2 v, float angle) { return kinetra::mul(kinetra::ktMatrix22::rotation(angle), v); }

Ship::Ship(kinetra::ktWorld& w, ktVec2 engine, ktVec2 turn) : world(&w), engineForce(engine), turnForce(turn) {}

void Ship::build(ktVec2 position, float angle, std::span<const HullPolygon> hull, float scale) {
    kinetra::ktBodyDef def(position, angle);
    def.allowFreeze = false;
    body = world->createBody(def);
    for (const HullPolygon& polygon : hull) {
        std::vector<ktVec2> vertices;
        vertices.reserve(polygon.vertices.size());
        for (ktVec2 v : polygon.vertices) vertices.push_back(v * scale);
        kinetra::ktPolyDef shapeDef(polygon.density, vertices);
        shapes.push_back(body->createShape(shapeDef));
    }
    // Follows the loop because the mass is computed from the shapes just attached.
    body->computeMassFromShapes();
    addPlanetAttraction();
}

void Ship::thrust() { body->force += rotated(engineForce, body->getAngle()); }

void Ship::addTurnTorque(ktVec2 turnPoint) {
    const kinetra::ktMatrix22 R = kinetra::ktMatrix22::rotation(body->getAngle());
    // Both vectors turn by the same angle, which leaves their cross product unchanged, so the
    // torque does not depend on heading. A turn force of (0, 10) at (0.5, 0) gives 5.
    body->torque += kinetra::cross(kinetra::mul(R, turnPoint), kinetra::mul(R, turnForce));
}

void Ship::turnLeft() { addTurnTorque(leftTurnPoint); }

void Ship::turnRight() { addTurnTorque(rightTurnPoint); }

void Ship::addPlanetAttraction() {
    world->addForceGenerator(new kinetra::ktAttractor(body, ktVec2(0.0f, 0.0f), 4.0f, 0.1f, 10.0f));
}

void Ship::limitVelocity() {
    ktVec2& v = body->linearVelocity;
    // Components are clamped separately: with a limit of 50, (100, 25) becomes (50, 25), which
    // also changes the direction.
    v.x = clamp(v.x, -maxLinearSpeed, maxLinearSpeed);
    v.y = clamp(v.y, -maxLinearSpeed, maxLinearSpeed);
    body->angularVelocity = clamp(body->angularVelocity, -maxAngularSpeed, maxAngularSpeed);
}

void Ship::updateState() {
    state.velocity = body->linearVelocity;
    state.speed = state.velocity.length();
    state.position = body->getPosition();
    state.forward = rotated(engineForce, body->getAngle());
    state.forward.normalize();
}

} // namespace vexmoor
