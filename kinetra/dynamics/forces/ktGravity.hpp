#pragma once
// Applies an acceleration to the body: gravity * mass.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class Gravity : public ktForceGenerator {
public:
    Gravity(ktBody* body, const ktVec2& gravity);

    void update() override;

    ktVec2 gravity;
};

} // namespace kinetra
