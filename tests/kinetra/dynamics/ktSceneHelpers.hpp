/*
 * Builds worlds and one-shape bodies with defaults that suit most tests, and steps a world several
 * times. The caller owns the world through a unique_ptr, while bodies come back as raw pointers
 * that belong to it.
 */
#pragma once
// Small builders and recorders shared by the body, island, solver and world tests.

#include <memory>
#include <string>
#include <vector>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "kinetra/ktWorld.hpp"
#include "tests/kinetra/dynamics/contact/ktRecordingListener.hpp"

namespace kinetra::test {

inline std::unique_ptr<ktWorld> makeWorld(ktVec2 gravity = ktVec2(0.0f, -10.0f), bool doSleep = true,
                                          float halfSize = 200.0f) {
    // A square centred on the origin; with the default size, a body moved to x = 500 is out of
    // bounds.
    ktAABB box(ktVec2(-halfSize, -halfSize), ktVec2(halfSize, halfSize));
    return std::make_unique<ktWorld>(box, gravity, doSleep);
}

// A body with one box (density 0 makes it static).
inline ktBody* addBox(ktWorld& world, ktVec2 position, float hx, float hy, float density = 1.0f, float friction = 0.6f,
                      float restitution = 0.0f, ktBodyDef def = ktBodyDef()) {
    // The position argument replaces the one in def, which is a copy, so the caller's definition
    // is unchanged.
    def.position = position;
    ktBody* body = world.createBody(def);
    ktPolyDef shape(density, {});
    shape.makeBox(hx, hy);
    shape.friction = friction;
    shape.restitution = restitution;
    body->createShape(shape);
    // Replaces the mass given in def by that of the shape: hx = hy = 1 at density 1 gives 2 * 2 =
    // 4.
    body->computeMassFromShapes();
    return body;
}

// Works like addBox, with a mass of density * pi * radius^2.
inline ktBody* addCircle(ktWorld& world, ktVec2 position, float radius, float density = 1.0f, float friction = 0.6f,
                         float restitution = 0.0f, ktBodyDef def = ktBodyDef()) {
    def.position = position;
    ktBody* body = world.createBody(def);
    ktCircleDef shape(density, radius);
    shape.friction = friction;
    shape.restitution = restitution;
    body->createShape(shape);
    body->computeMassFromShapes();
    return body;
}

// With the default dt, 60 steps simulate one second.
inline void run(ktWorld& world, int steps, float dt = 1.0f / 60.0f, int velocityIterations = 10,
                int positionIterations = 8) {
    for (int i = 0; i < steps; ++i) world.step(dt, velocityIterations, positionIterations);
}

// Records every listener call in order.
using RecordingContactListener = testkit::RecordingListener;

} // namespace kinetra::test
