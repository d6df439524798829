/*
 * Loads the image log channel's configuration, then names the channel, inside one core::initModule
 * call.
 */
#include "zq/image/Log.hpp"

#include "zq/core/Modules.hpp"

namespace zq::image {

void initImageLog() {
    core::initModule("zq.image.Log", [] {
        ImageLog::loadConfig("ImageDebug");
        ImageLog::initName();
    });
}

} // namespace zq::image
