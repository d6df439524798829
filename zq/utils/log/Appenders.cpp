/*
 * Runs the registration of the appender modules in one call, which has to happen before a
 * configuration names any of these classes.
 */
#include "zq/utils/log/Appenders.hpp"

#include "zq/utils/log/BufferAppender.hpp"
#include "zq/utils/log/ColorConsoleAppender.hpp"
#include "zq/utils/log/ConsoleErrorAppender.hpp"
#include "zq/utils/log/FileAppender.hpp"
#include "zq/utils/log/HTMLAppender.hpp"

namespace zq::utils::log {

void initAppenders() {
    initBufferAppender();
    initColorConsoleAppender(); // and the plain console appender
    initConsoleErrorAppender();
    initFileAppender();
    initHTMLAppender();
}

} // namespace zq::utils::log
