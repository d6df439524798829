#pragma once
// Builders for jointed scenes: definitions anchored at world points, and a
// stepping loop that checks an invariant after every step.

#include <functional>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra::test {

inline constexpr float stepDt = 1.0f / 60.0f;

// Fills the bodies and the two local anchors of a definition from one world point.
template <typename Def>
Def anchoredAt(ktJointType type, ktBody* body1, ktBody* body2, ktVec2 worldAnchor) {
    Def def;
    def.type = type;
    def.body1 = body1;
    def.body2 = body2;
    def.localAnchor1 = body1->getLocalPoint(worldAnchor);
    def.localAnchor2 = body2->getLocalPoint(worldAnchor);
    return def;
}

// Steps the world, calling check after every step (with the step's index).
inline void stepChecking(ktWorld& world, int steps, const std::function<void(int)>& check) {
    for (int i = 0; i < steps; ++i) {
        world.step(stepDt, 10, 8);
        check(i);
    }
}

} // namespace kinetra::test
