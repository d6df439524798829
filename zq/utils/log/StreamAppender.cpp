/*
 * Builds each log line out of optional prefixes, the current indentation and the message, and
 * sends it to a stream that setStream supplies. Two locks are at work: the stream's own is held
 * for the whole line, while the appender's guards just the indentation text. A stream has to be
 * set before anything is written, since out() throws without one.
 */
#include "zq/utils/log/StreamAppender.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

#include <chrono>

namespace zq::utils::log {

void StreamAppender::indent() {
    std::lock_guard lock(mutex_);
    indentText_ += "    ";
}

void StreamAppender::unindent() {
    std::lock_guard lock(mutex_);
    // Takes off the four spaces one indent() added; the minimum lets a surplus unindent() leave
    // the text empty instead of wrapping the position below zero.
    if (!indentText_.empty()) indentText_.erase(indentText_.size() - std::min<std::size_t>(4, indentText_.size()));
}

OutputStream& StreamAppender::out() const {
    if (!stream_) throw core::Exception("Appender has no output stream (not applied, or closed)");
    return *stream_;
}

void StreamAppender::newline() {
    OutputStream& s = out();
    std::lock_guard lock(s.mutex());
    s.write("\r\n");
}

std::string StreamAppender::currentIndent() {
    std::lock_guard lock(mutex_);
    return indentText_;
}

std::string StreamAppender::timeText() const { return format(timePattern, std::chrono::system_clock::now()); }

void StreamAppender::writeTime() {
    // Takes no lock itself: write() already holds the stream's lock when it calls the three prefix
    // methods, and another caller has to do the same to keep a line whole.
    if (printTime) out().write("[" + timeText() + "] ");
}

void StreamAppender::writeLevel(std::string_view levelName) {
    // Right-aligned to six characters, so "Info" gets two leading spaces and messages line up
    // below each other.
    if (printLevels) out().write(format("{0,6}: ", levelName));
}

void StreamAppender::writeLoggerName(std::string_view loggerName) {
    if (printLoggerName) out().write(format("<{0,10}>", loggerName));
}

void StreamAppender::write(std::string_view message, std::int32_t, std::int32_t, std::string_view levelName,
                           std::string_view loggerName) {
    // Fetched first, so a missing stream throws before any part of the line is written.
    OutputStream& s = out();
    std::lock_guard lock(s.mutex());
    writeLoggerName(loggerName);
    writeTime();
    writeLevel(levelName);
    std::string line = currentIndent();
    line += message;
    line += "\r\n";
    s.write(line);
    // Flushed while the lock is still held, so the line is out before another writer starts.
    s.flush();
}

bool StreamAppender::setOption(std::string_view key, std::string_view value) {
    // The base class gets the key first; a key it accepts does not reach the ones below.
    if (Appender::setOption(key, value)) return true;
    if (key == "printtime")
        printTime = optionFlag(value);
    else if (key == "printlevels")
        printLevels = optionFlag(value);
    else if (key == "printloggername")
        printLoggerName = optionFlag(value);
    else if (key == "timepattern") {
        // Comes before the assignment, so a pattern that makes it throw leaves the old one in
        // place.
        checkPatternWidths(key, value);
        timePattern = value;
    } else
        return false;
    return true;
}

} // namespace zq::utils::log
