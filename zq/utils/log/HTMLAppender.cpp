/*
 * Turns log messages into HTML lines in a file. Options are collected first; apply then opens the
 * file, writes the head and fills in the colours and line format that no option set. Each write
 * picks its colour and format by level name, falling back to "Default", and flushes, so finished
 * lines do not wait in the buffer.
 */
#include "zq/utils/log/HTMLAppender.hpp"

#include "zq/core/Exception.hpp"
#include "zq/core/Modules.hpp"
#include "zq/utils/Meta.hpp"

namespace zq::utils::log {

namespace {

const std::string indentStep = "&nbsp;&nbsp;&nbsp;&nbsp;";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void HTMLAppender::indent() {
    std::lock_guard lock(mutex_);
    indentText_ += indentStep;
}

void HTMLAppender::unindent() {
    std::lock_guard lock(mutex_);
    // One step is 24 characters (four times "&nbsp;"). The minimum keeps the subtraction from
    // wrapping should the text ever be shorter than a step.
    if (!indentText_.empty()) indentText_.erase(indentText_.size() - std::min(indentStep.size(), indentText_.size()));
}

const std::string& HTMLAppender::entryOf(const std::map<std::string, std::string, std::less<>>& map,
                                         std::string_view levelName) {
    // Static because a reference to it is returned; it serves as the empty entry when even
    // "Default" is absent.
    static const std::string none;
    auto it = map.find(levelName);
    if (it == map.end()) it = map.find("Default");
    return it == map.end() ? none : it->second;
}

void HTMLAppender::write(std::string_view message, std::int32_t, std::int32_t, std::string_view levelName,
                         std::string_view) {
    std::string text(message);
    // Only the message is converted; the indentation and font tags are added afterwards.
    replaceAll(text, "\n", "<BR>");
    replaceAll(text, "\t", indentStep);

    OutputStream& s = out();
    std::lock_guard lock(s.mutex());
    std::string tag = "<font color=\"" + entryOf(colors, levelName) + "\">";
    std::string messagePart = tag + currentIndent() + text + "</font>";
    // Switched-off parts become empty strings, so {0}, {1} and {2} keep their meaning in every
    // line format.
    std::string levelPart = printLevels ? tag + std::string(levelName) + "</font>" : std::string();
    std::string timePart = printTime ? timeText() : std::string();
    s.write(format(entryOf(lineFormats, levelName), timePart, levelPart, messagePart));
    s.flush();
}

bool HTMLAppender::setOption(std::string_view key, std::string_view value) {
    if (FileAppender::setOption(key, value)) return true;
    if (key == "css") {
        css = value;
    } else if (key == "header") {
        header = value;
    } else if (key == "line") {
        // "Level:format"; the format may hold ':'.
        auto [level, lineFormat] = splitOption(value);
        // Checked before storing, so a format with too wide a field never gets into the map.
        checkPatternWidths(key, lineFormat);
        lineFormats[level] = lineFormat;
    } else if (key == "color") {
        // "Level:colour"; parts after a second ':' are ignored.
        std::size_t colon = value.find(':');
        if (colon == std::string_view::npos)
            throw core::Exception(format("HTML colour option '{}' names no colour", value));
        std::string_view colour = value.substr(colon + 1);
        // "Info:#00FF00:x" stores "#00FF00" for "Info".
        colors[std::string(value.substr(0, colon))] = colour.substr(0, colour.find(':'));
    } else {
        return false;
    }
    return true;
}

void HTMLAppender::apply() {
    // Must come first, as it opens the stream that the head is written to.
    FileAppender::apply();
    std::string head = "<HEAD>";
    if (!css.empty()) head += "<link href='" + css + "' rel=\"stylesheet\" type=\"text/css\" >";
    head += "</HEAD>";
    head += header;
    OutputStream& s = out();
    {
        std::lock_guard lock(s.mutex());
        s.write(head);
        s.flush();
    }
    for (auto [level, colour] : {std::pair{"Fatal", "#FF0000"},
                                 {"Error", "#FF0000"},
                                 {"Warn", "#FFA500"},
                                 {"Info", "#0000CD"},
                                 {"Default", "#000000"}})
        colors.try_emplace(level, colour);
    lineFormats.try_emplace("Default", " &nbsp;&nbsp;<p> [{0}] {1} : {2} </p> ");
}

void initHTMLAppender() {
    core::initModule("zq.utils.log.HTMLAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.HTMLAppender.HTMLAppender",
                                               [] { return std::make_shared<HTMLAppender>(); });
    });
}

} // namespace zq::utils::log
