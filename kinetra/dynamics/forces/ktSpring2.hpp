#pragma once
// Ties a point of the body to a point of another body with a damped spring;
// the two get equal and opposite forces.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktSpring2 : public ktForceGenerator {
public:
    ktSpring2(ktBody* body, const ktVec2& connectionPoint1, ktBody* otherBody, const ktVec2& connectionPoint2,
              float restLength, float stiffness, float damping);

    void update() override;
    bool actsOn(const ktBody* b) const override { return ktForceGenerator::actsOn(b) || (b && b == otherBody); }

    ktVec2 connectionPoint1; // point of body
    ktVec2 connectionPoint2; // point of otherBody
    ktBody* otherBody = nullptr;
    float restLength = unset;
    float stiffness = unset;
    float damping = unset;

protected:
    void apply(bool bungee);
};

} // namespace kinetra
