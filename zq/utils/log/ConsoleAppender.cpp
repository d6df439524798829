/*
 * Makes the plain console appender creatable by its short name, through a factory that returns a
 * new object per call.
 */
#include "zq/utils/log/ConsoleAppender.hpp"

#include "zq/core/Modules.hpp"

namespace zq::utils::log {

void initConsoleAppender() {
    core::initModule("zq.utils.log.ConsoleAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.ConsoleAppender.ConsoleAppender",
                                               [] { return std::make_shared<ConsoleAppender>(); });
    });
}

} // namespace zq::utils::log
