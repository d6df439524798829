#pragma once
// Pulls the body towards a world point with d * t * strength, d the vector
// from the body origin to the centre and t ramping from 0 at minRadius to 1
// at maxRadius: no pull inside minRadius, a spring-like pull beyond.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktAttractor : public ktForceGenerator {
public:
    // Active at once, and recorded as the body's force generator.
    ktAttractor(ktBody* body, const ktVec2& centre, float strength, float minRadius, float maxRadius);

    void update() override;

    ktVec2 centre;
    float strength = unset;
    float minRadius = unset;
    float maxRadius = unset;
};

} // namespace kinetra
