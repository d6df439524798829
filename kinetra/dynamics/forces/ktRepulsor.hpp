#pragma once
// Pushes the body away from a world point: full strength inside minRadius,
// falling linearly to nothing at maxRadius.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktRepulsor : public ktForceGenerator {
public:
    ktRepulsor(ktBody* body, const ktVec2& centre, float strength, float minRadius, float maxRadius);

    void update() override;

    ktVec2 centre;
    float strength = unset;
    float minRadius = unset;
    float maxRadius = unset;
};

} // namespace kinetra
