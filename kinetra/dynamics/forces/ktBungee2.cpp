/*
 * Updates by running the inherited two-body apply in pull-only mode.
 */
#include "kinetra/dynamics/forces/ktBungee2.hpp"

namespace kinetra {

void ktBungee2::update() { apply(true); }

} // namespace kinetra
