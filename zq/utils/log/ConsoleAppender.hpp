#pragma once
// A stream appender on standard output.

#include "zq/utils/log/StreamAppender.hpp"

namespace zq::utils::log {

class ConsoleAppender : public StreamAppender {
public:
    ConsoleAppender() { setStream(&standardOutput()); }
};

// Registers the class with the appender list (once).
void initConsoleAppender();

} // namespace zq::utils::log
