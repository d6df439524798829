#pragma once
// Collects the messages in a text in memory, one per line, indented by four
// blanks per step; level and logger name are not written.

#include "zq/utils/log/Appender.hpp"

namespace zq::utils::log {

class BufferAppender : public Appender {
public:
    void indent() override { ++indentation_; }
    void unindent() override;
    void newline() override { text_ += '\n'; }
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount, std::string_view levelName,
               std::string_view loggerName) override;

    const std::string& buffer() const { return text_; }

private:
    std::int32_t indentation_ = 0;
    std::string text_;
};

// Registers the class with the appender list (once).
void initBufferAppender();

} // namespace zq::utils::log
