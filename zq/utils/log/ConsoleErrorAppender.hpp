#pragma once
// A stream appender on standard error.

#include "zq/utils/log/StreamAppender.hpp"

namespace zq::utils::log {

class ConsoleErrorAppender : public StreamAppender {
public:
    ConsoleErrorAppender() { setStream(&standardError()); }
};

// Registers the class with the appender list (once).
void initConsoleErrorAppender();

} // namespace zq::utils::log
