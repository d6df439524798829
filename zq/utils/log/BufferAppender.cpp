/*
 * Builds an indented in-memory log text and registers the class under its short name.
 */
#include "zq/utils/log/BufferAppender.hpp"

#include "zq/core/Modules.hpp"

namespace zq::utils::log {

void BufferAppender::unindent() {
    // Surplus unindent calls stop at zero; a negative count would become a huge size_t in write.
    if (indentation_ > 0) --indentation_;
}

void BufferAppender::write(std::string_view message, std::int32_t, std::int32_t, std::string_view, std::string_view) {
    text_.append(4 * static_cast<std::size_t>(indentation_), ' ');
    text_ += message;
    newline();
}

void initBufferAppender() {
    core::initModule("zq.utils.log.BufferAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.BufferAppender.BufferAppender",
                                               [] { return std::make_shared<BufferAppender>(); });
    });
}

} // namespace zq::utils::log
