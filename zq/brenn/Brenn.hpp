#pragma once
// The one initialiser of the window, OpenGL context and input library.

namespace zq::brenn {

// Initialises the foundation library, then this library's modules in
// import order, each once; later calls do nothing. Opens no library.
void initBrenn();

} // namespace zq::brenn
