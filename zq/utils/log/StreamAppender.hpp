#pragma once
// Writes each message as one line on an output stream:
//   "<ImageDebug>[14:03:09]   Info: message\r\n"
// with the logger name, time and level parts present when their flags are
// set ("printloggername", "printtime", "printlevels"; "timepattern" gives
// the time's format text, UTC). Every line is flushed.

#include "zq/utils/log/Appender.hpp"
#include "zq/utils/log/OutputStream.hpp"

#include <mutex>

namespace zq::utils::log {

class StreamAppender : public Appender {
public:
    void indent() override;
    void unindent() override;
    void newline() override;
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount, std::string_view levelName,
               std::string_view loggerName) override;
    bool setOption(std::string_view key, std::string_view value) override;

    // The stream written to (not owned).
    virtual void setStream(OutputStream* stream) { stream_ = stream; }
    OutputStream* stream() const { return stream_; }

    virtual void writeTime();
    virtual void writeLevel(std::string_view levelName);
    virtual void writeLoggerName(std::string_view loggerName);

    bool printLevels = false;
    bool printTime = false;
    bool printLoggerName = false;
    std::string timePattern = "{:HH:mm:ss}";

protected:
    // The stream, or the base exception when none is set yet.
    OutputStream& out() const;
    // The current UTC time formatted with timePattern.
    std::string timeText() const;
    // A copy of indentText_, taken under its lock.
    std::string currentIndent();

    std::recursive_mutex mutex_; // guards indentText_
    std::string indentText_;

private:
    OutputStream* stream_ = nullptr;
};

} // namespace zq::utils::log
