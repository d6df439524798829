#pragma once
// A damped torsion spring that turns the body towards an upright angle. The
// angle difference is not wrapped.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktStayUprightSpring : public ktForceGenerator {
public:
    ktStayUprightSpring(ktBody* body, const ktVec2& upDirection, float stiffness, float damping);

    void update() override;
    // Stores the direction and takes its angle as the upright angle.
    virtual void setUpDirection(const ktVec2& direction);

    float upDirection[2] = {unset, unset};
    float upAngle = unset;
    float stiffness = unset;
    float damping = unset;
};

} // namespace kinetra
