#pragma once
// A headless game: the game object, the computer pilot and the fixed physics
// step of the main loop (pilot move, world step, velocity limits, state
// refresh), without window or GUI.

#include <array>

#include <gtest/gtest.h>

#include "kinetra/ktWorld.hpp"
#include "vexmoor/ai.hpp"
#include "vexmoor/render.hpp"

namespace vexmoor::testing {

class GameFixture : public ::testing::Test {
protected:
    GameSettings settings;
    Render game{settings};
    AI pilot{*game.ship2};

    // One physics step as the main loop runs it; without the pilot when
    // piloted is false.
    void physicsStep(bool piloted = true) {
        if (piloted) pilot.move(*game.ship1);
        game.world->step(settings.timeStep, settings.velocityIterations, settings.positionIterations);
        game.ship1->limitVelocity();
        game.ship2->limitVelocity();
        game.ship1->updateState();
        game.ship2->updateState();
    }

    std::array<Ship*, 2> ships() const { return {game.ship1.get(), game.ship2.get()}; }

    // The body that is neither a ship nor the world's ground body.
    kinetra::ktBody* planetBody() const {
        for (kinetra::ktBody* b = game.world->getBodyList(); b; b = b->next)
            if (b != game.ship1->body && b != game.ship2->body && b != game.world->getGroundBody()) return b;
        return nullptr;
    }
};

} // namespace vexmoor::testing
