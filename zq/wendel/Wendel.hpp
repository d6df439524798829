#pragma once
// The GUI toolkit's one initialiser.

namespace zq::wendel {

// Initialises the window and input library (and so the foundation), then
// this library's modules in order, each once: the layouts, the core widget
// types with the widget factory, the widget library's types. Later calls do
// nothing until zq::core::shutdownModules().
void initWendel();

} // namespace zq::wendel
