#pragma once
// Ties a point of the body to a fixed world point with a damped spring.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktSpring1 : public ktForceGenerator {
public:
    ktSpring1(ktBody* body, const ktVec2& anchor, const ktVec2& connectionPoint, float restLength, float stiffness,
              float damping);

    void update() override;

    ktVec2 anchor;          // world point
    ktVec2 connectionPoint; // body point
    float restLength = unset;
    float stiffness = unset;
    float damping = unset;

protected:
    void apply(bool bungee);
};

} // namespace kinetra
