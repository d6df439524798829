#pragma once
// The computer pilot: flies its ship after another with turn kicks, a hard
// stop when the nose is aligned, and thrust while roughly facing the target.

#include "vexmoor/steer.hpp"

namespace vexmoor {

class AI {
public:
    explicit AI(Ship& ship);
    virtual ~AI() = default;

    // One control step against the enemy ship, run before each world step.
    virtual void move(Ship& enemy);

    Steer steer;
    Ship* ship;
    float maxPredictionTime = 0.1f;
};

} // namespace vexmoor
