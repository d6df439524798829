/*
 * Makes the standard error appender creatable as "ConsoleErrorAppender", the part of the
 * registered name after its last dot.
 */
#include "zq/utils/log/ConsoleErrorAppender.hpp"

#include "zq/core/Modules.hpp"

namespace zq::utils::log {

void initConsoleErrorAppender() {
    core::initModule("zq.utils.log.ConsoleErrorAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.ConsoleErrorAppender.ConsoleErrorAppender",
                                               [] { return std::make_shared<ConsoleErrorAppender>(); });
    });
}

} // namespace zq::utils::log
