/*
 * Forwards each out-of-bounds report to the game's wrapAround.
 */
#include "vexmoor/boundaryListener.hpp"

#include "vexmoor/kestrum.hpp"

namespace vexmoor {

void BoundaryListener::onOutOfBounds(kinetra::ktBody* body) { game->wrapAround(*body); }

} // namespace vexmoor
