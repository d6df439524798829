#include "zq/core/Foundation.hpp"

#include "zq/core/Modules.hpp"
#include "zq/image/CachedLoader.hpp"
#include "zq/image/Log.hpp"
#include "zq/utils/log/Appenders.hpp"
#include "zq/utils/log/Log.hpp"

namespace zq::core {

void initFoundation() {
    // The value types, containers, formatter and job hub need no set-up.
    // Logging in import order: the appender classes register first, then the
    // "Trace" channel is named, then "ImageDebug" reads "debug.cfg".
    utils::log::initAppenders();
    utils::log::initLog();
    image::initImageLog();
    image::initCachedLoader();
}

} // namespace zq::core
