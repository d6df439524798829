#include "vexmoor/Vexmoor.hpp"

#include "vexmoor/utilities.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/core/Modules.hpp"

namespace vexmoor {

void initVexmoor() {
    zq::brenn::initBrenn();
    zq::core::initModule("vexmoor.utilities", seedRandomFromClock);
}

} // namespace vexmoor
