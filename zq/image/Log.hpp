#pragma once
// The log channel of image loading, "ImageDebug", set up from "debug.cfg".

#include "zq/utils/log/Log.hpp"

namespace zq::image {

struct ImageDebugChannel {
    static constexpr const char* name = "ImageDebug";
    enum Level : std::int32_t { Debug4, Debug3, Debug2, Debug1, Trace, Info, Warn, Error, Fatal };
    static constexpr std::array<const char*, 9> levels{"Debug4", "Debug3", "Debug2", "Debug1", "Trace",
                                                       "Info",   "Warn",   "Error",  "Fatal"};
};
using ImageLog = utils::log::GlobalLog<ImageDebugChannel>;

// Reads the channel's appenders from "debug.cfg" and names it (once); a
// missing "debug.cfg" is silent. Appender classes must be registered first.
void initImageLog();

} // namespace zq::image
