#pragma once
// The one initialiser of the game.

namespace vexmoor {

// Initialises the libraries the game builds on, then the game's own modules
// (the seeding of the random generator), each once; later calls do nothing.
void initVexmoor();

} // namespace vexmoor
