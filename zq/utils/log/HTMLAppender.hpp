#pragma once
// A file appender that writes HTML: a head (optional "css" link and
// "header") at apply(), then each message as a line format ("line" option,
// per level) filled with the time part {0}, the level part {1} and the
// message part {2}, coloured per level ("color" option). Line feeds in a
// message become "<BR>", tabs four "&nbsp;"; other markup passes through.

#include "zq/utils/log/FileAppender.hpp"

#include <map>

namespace zq::utils::log {

class HTMLAppender : public FileAppender {
public:
    void indent() override;
    void unindent() override;
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount, std::string_view levelName,
               std::string_view loggerName) override;
    bool setOption(std::string_view key, std::string_view value) override;
    void apply() override;

    std::map<std::string, std::string, std::less<>> colors; // level name -> colour text
    std::string css;
    std::string header;
    std::map<std::string, std::string, std::less<>> lineFormats; // level name -> line format

private:
    static const std::string& entryOf(const std::map<std::string, std::string, std::less<>>& map,
                                      std::string_view levelName);
};

// Registers the class with the appender list (once).
void initHTMLAppender();

} // namespace zq::utils::log
