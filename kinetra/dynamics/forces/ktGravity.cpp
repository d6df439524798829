/*
 * Adds gravity times mass to the body's force, so the resulting acceleration is independent of
 * mass.
 */
#include "kinetra/dynamics/forces/ktGravity.hpp"

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

Gravity::Gravity(ktBody* b, const ktVec2& g) : ktForceGenerator(b), gravity(g) {}

void Gravity::update() { body->force += gravity * body->getMass(); }

} // namespace kinetra
