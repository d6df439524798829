#pragma once
// Hands bodies that left the world box to the arena's wrap-around.

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace vexmoor {

class Kestrum;

class BoundaryListener : public kinetra::ktBoundaryListener {
public:
    explicit BoundaryListener(Kestrum& game) : game(&game) {}

    void onOutOfBounds(kinetra::ktBody* body) override;

    Kestrum* game;
};

} // namespace vexmoor
