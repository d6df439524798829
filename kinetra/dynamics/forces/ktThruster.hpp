#pragma once
// A switchable force fixed to the body: force and point in body
// coordinates, rotated with the body; the lever arm is measured from the
// body origin.

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktThruster : public ktForceGenerator {
public:
    ktThruster(ktBody* body, const ktVec2& force, const ktVec2& point);

    void update() override;
    // Switching on wakes a sleeping body.
    virtual void setThrusting(bool on);
    virtual bool isThrusting() const { return thrusting; }

    ktVec2 force;
    ktVec2 point;
    bool thrusting = false;
};

} // namespace kinetra
