/*
 * Appends the line ending first, so that text and ending go out in one write under a process-wide
 * lock and concurrent lines cannot interleave.
 */
#include "zq/wendel/Misc.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace zq::wendel {

namespace {
std::mutex& traceLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

void writeTraceLine(std::string_view line) {
    std::string text(line);
    text += "\r\n";
    const std::lock_guard<std::mutex> hold(traceLock());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace zq::wendel
