#pragma once
// Applies a constant force to the body, whatever its mass.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktWind : public ktForceGenerator {
public:
    ktWind(ktBody* body, const ktVec2& wind);

    void update() override;

    ktVec2 wind;
};

} // namespace kinetra
