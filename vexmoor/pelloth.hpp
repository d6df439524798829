#pragma once
// The computer pilot's ship.

#include "vexmoor/ship.hpp"

namespace vexmoor {

class Pelloth : public Ship {
public:
    explicit Pelloth(kinetra::ktWorld& world);

    // Factor applied to every hull coordinate.
    float scale = 0.025f;
};

} // namespace vexmoor
