#pragma once
// Slows the body against its velocity: linearCoefficient * speed +
// quadraticCoefficient * speed^2.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktDrag : public ktForceGenerator {
public:
    ktDrag(ktBody* body, float linearCoefficient, float quadraticCoefficient);

    void update() override;

    float linearCoefficient = unset;
    float quadraticCoefficient = unset;
};

} // namespace kinetra
