/*
 * Adds the same force vector on each update, so lighter bodies accelerate more.
 */
#include "kinetra/dynamics/forces/ktWind.hpp"

#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

ktWind::ktWind(ktBody* b, const ktVec2& w) : ktForceGenerator(b), wind(w) {}

void ktWind::update() { body->force += wind; }

} // namespace kinetra
