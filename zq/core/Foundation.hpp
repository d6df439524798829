#pragma once
// The one initialiser of the foundation library.

namespace zq::core {

// Runs the initialisers of the foundation library's modules in import
// order, each once; later calls do nothing.
void initFoundation();

} // namespace zq::core
