#include "zq/core/Foundation.hpp"

#include "zq/core/Modules.hpp"

namespace zq::core {

void initFoundation() {
    // The value types, containers, formatter and job hub need no set-up.
    //
    // Logging and image modules: add one line per module below, in import
    // order (appender classes, then the log channels, then the image log), e.g.
    //   initModule("zq.utils.log.ConsoleAppender", &registerConsoleAppender);
}

} // namespace zq::core
