#pragma once
// The player's ship.

#include "vexmoor/ship.hpp"

namespace vexmoor {

class Drevak : public Ship {
public:
    explicit Drevak(kinetra::ktWorld& world);

    // Factor applied to every hull coordinate.
    float scale = 0.025f;
};

} // namespace vexmoor
