#pragma once
// The creation record of a rigid body: filled by the caller, copied by
// ktWorld::createBody.

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktBodyDef {
public:
    ktBodyDef() = default;
    ktBodyDef(ktVec2 position, float angle) : position(position), angle(angle) {}

    ktMassProperties massData{}; // mass 0, centre (0, 0), inertia 0
    void* userData = nullptr;
    ktVec2 position{};  // body origin in world coordinates
    float angle = 0.0f; // radians
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool allowFreeze = true;    // freeze when a shape leaves the world box
    bool isSleeping = false;    // start asleep
    bool fixedRotation = false; // never rotates: inertia forced to 0
    bool isBullet = false;      // contacts are never slow
};

} // namespace kinetra
