#include "vexmoor/Vexmoor.hpp"

#include "kinetra/kinetra.hpp"
#include "vexmoor/utilities.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/core/Modules.hpp"

namespace vexmoor {

void initVexmoor() {
    kinetra::initKinetra();
    zq::brenn::initBrenn();
    zq::core::initModule("vexmoor.utilities", seedRandomFromClock);
}

} // namespace vexmoor
