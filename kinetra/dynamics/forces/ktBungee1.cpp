/*
 * Updates by running the inherited spring's apply in pull-only mode.
 */
#include "kinetra/dynamics/forces/ktBungee1.hpp"

namespace kinetra {

void ktBungee1::update() { apply(true); }

} // namespace kinetra
