/*
 * Initialises the foundation library before the engine's module, whose set-up function is empty.
 */
#include "kinetra/kinetra.hpp"

#include "zq/core/Foundation.hpp"
#include "zq/core/Modules.hpp"

namespace kinetra {

void initKinetra() {
    zq::core::initFoundation();
    zq::core::initModule("kinetra", [] {});
}

} // namespace kinetra
