#pragma once
// The toolkit's trace writer: diagnostic lines on standard error.

#include <string_view>

#include "zq/utils/Meta.hpp"

namespace zq::wendel {

// Writes line followed by "\r\n" to standard error in one piece, holding the
// writer's lock.
void writeTraceLine(std::string_view line);

// Formats one line from a "{}" format text and its arguments and writes it
// through writeTraceLine.
template <typename... Args>
void traceLine(std::string_view format, const Args&... args) {
    writeTraceLine(zq::utils::format(format, args...));
}

} // namespace zq::wendel
