/*
 * Colours console lines by switching the console's text attribute around the inherited write.
 * Options fill a map from level name to attribute, and write looks the level up there for each
 * message. The attribute belongs to the console and not to the text, so flushing, switching,
 * writing and restoring all happen under the stream's lock.
 */
#include "zq/utils/log/ColorConsoleAppender.hpp"

#include "zq/core/Exception.hpp"
#include "zq/core/Modules.hpp"
#include "zq/utils/Meta.hpp"

#include "platform/win32/Console.hpp"

namespace zq::utils::log {

namespace {

std::uint16_t attributeNamed(std::string_view name) {
    static const std::pair<std::string_view, std::uint16_t> names[] = {
        {"FOREGROUND_BLUE", win32::FOREGROUND_BLUE}, {"FOREGROUND_GREEN", win32::FOREGROUND_GREEN},
        {"FOREGROUND_RED", win32::FOREGROUND_RED},   {"FOREGROUND_INTENSITY", win32::FOREGROUND_INTENSITY},
        {"BACKGROUND_BLUE", win32::BACKGROUND_BLUE}, {"BACKGROUND_GREEN", win32::BACKGROUND_GREEN},
        {"BACKGROUND_RED", win32::BACKGROUND_RED},   {"BACKGROUND_INTENSITY", win32::BACKGROUND_INTENSITY},
    };
    // Matching is exact and case-sensitive; an empty name, as left by a trailing '|', also reaches
    // the throw.
    for (const auto& [n, value] : names)
        if (n == name) return value;
    throw core::Exception(format("Unknown console colour '{}'", name));
}

void setConsoleAttribute(std::uint16_t attribute) {
    win32::SetConsoleTextAttribute(win32::GetStdHandle(win32::STD_OUTPUT_HANDLE), attribute);
}

} // namespace

ColorConsoleAppender::ColorConsoleAppender()
    : colors{{"Fatal", 12}, {"Error", 12}, {"Warn", 14}, {"Info", 10}, {"Default", 15}} {}

std::uint16_t ColorConsoleAppender::colorOf(std::string_view levelName) const {
    auto it = colors.find(levelName);
    if (it == colors.end()) it = colors.find("Default");
    // The map is public and may have lost "Default", hence the fixed 15 as a last resort.
    return it == colors.end() ? 15 : it->second;
}

void ColorConsoleAppender::write(std::string_view message, std::int32_t level, std::int32_t levelCount,
                                 std::string_view levelName, std::string_view loggerName) {
    OutputStream& s = out();
    // Held until the attribute is restored, so that no other writer taking this lock prints in the
    // wrong colour.
    std::lock_guard lock(s.mutex());
    s.flush(); // text already buffered keeps the attribute it was written with
    setConsoleAttribute(colorOf(levelName));
    try {
        StreamAppender::write(message, level, levelCount, levelName, loggerName);
    } catch (...) {
        // A failed write must not leave the console in the level's colour.
        setConsoleAttribute(colorOf("Default"));
        throw;
    }
    setConsoleAttribute(colorOf("Default"));
}

bool ColorConsoleAppender::setOption(std::string_view key, std::string_view value) {
    if (ConsoleAppender::setOption(key, value)) return true;
    if (key != "color") return false;
    // "Level:NAME|NAME"; parts after a second ':' are ignored.
    std::size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        throw core::Exception(format("Console colour option '{}' names no attributes", value));
    std::string_view level = value.substr(0, colon);
    std::string_view list = value.substr(colon + 1);
    list = list.substr(0, list.find(':'));
    std::uint16_t& attribute = colors[std::string(level)];
    // Replaces the level's earlier attribute, since the loop only adds bits:
    // "Warn:FOREGROUND_RED|FOREGROUND_GREEN" gives 4 | 2 = 6, without the intensity bit of the
    // default 14.
    attribute = 0;
    for (;;) {
        std::size_t bar = list.find('|');
        // When no '|' is left, bar is npos and substr yields the whole remainder, so the last name
        // is handled before the break.
        attribute |= attributeNamed(list.substr(0, bar));
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
    return true;
}

void initColorConsoleAppender() {
    initConsoleAppender();
    core::initModule("zq.utils.log.ColorConsoleAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.ColorConsoleAppender.ColorConsoleAppender",
                                               [] { return std::make_shared<ColorConsoleAppender>(); });
    });
}

} // namespace zq::utils::log
