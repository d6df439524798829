/*
 * Puts one circle at the world's origin as soon as a Planet is constructed.
 */
#include "vexmoor/planet.hpp"

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/ktWorld.hpp"

namespace vexmoor {

Planet::Planet(kinetra::ktWorld& w) : world(&w) { createBody(); }

void Planet::createBody() {
    kinetra::ktBodyDef def(kinetra::ktVec2(0.0f, 0.0f), 0.0f);
    kinetra::ktBody* body = world->createBody(def);
    kinetra::ktCircleDef circle(7.5f, 7.0f);
    // Set before createShape, which builds the shape from this definition.
    circle.friction = 1.0f;
    circle.restitution = 0.1f;
    body->createShape(circle);
}

} // namespace vexmoor
