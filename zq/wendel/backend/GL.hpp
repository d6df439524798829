#pragma once
// The OpenGL back end of the GUI toolkit: its renderer, and its initialiser.

#include "zq/wendel/backend/gl/Renderer.hpp"

namespace zq::wendel::backend {

// Initialises the back end's modules once: names the image loader's log
// channel, which the renderer's image loading writes to.
void initGLBackend();

} // namespace zq::wendel::backend
