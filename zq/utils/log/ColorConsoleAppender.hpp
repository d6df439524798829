#pragma once
// A console appender on standard output that shows each level in its own
// console text attribute ("color" option: "Level:NAME|NAME", names
// FOREGROUND_BLUE .. BACKGROUND_INTENSITY), restoring "Default" after
// every line.

#include "zq/utils/log/ConsoleAppender.hpp"

#include <cstdint>
#include <map>

namespace zq::utils::log {

class ColorConsoleAppender : public ConsoleAppender {
public:
    ColorConsoleAppender();

    void write(std::string_view message, std::int32_t level, std::int32_t levelCount, std::string_view levelName,
               std::string_view loggerName) override;
    bool setOption(std::string_view key, std::string_view value) override;

    // Level name -> Win32 console text attribute.
    std::map<std::string, std::uint16_t, std::less<>> colors;

private:
    std::uint16_t colorOf(std::string_view levelName) const;
};

// Registers this class and the plain console appender (once).
void initColorConsoleAppender();

} // namespace zq::utils::log
