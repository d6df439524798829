/*
 * Gathers the file options first and opens the file only in apply, so their order does not matter.
 */
#include "zq/utils/log/FileAppender.hpp"

#include "zq/core/Modules.hpp"

namespace zq::utils::log {

bool FileAppender::setOption(std::string_view key, std::string_view value) {
    if (StreamAppender::setOption(key, value)) return true;
    if (key == "filename")
        fileName = value;
    else if (key == "override")
        override = optionFlag(value);
    else
        return false;
    return true;
}

void FileAppender::apply() {
    StreamAppender::apply();
    auto file = openExclusiveFile(fileName, override);
    // The base is pointed at the new stream before the move destroys any earlier one. If opening
    // throws, the earlier file stays in place.
    setStream(file.get());
    file_ = std::move(file);
}

void FileAppender::close() {
    setStream(nullptr);
    file_.reset();
}

void initFileAppender() {
    core::initModule("zq.utils.log.FileAppender", [] {
        AppenderList::instance().registerClass("zq.utils.log.FileAppender.FileAppender",
                                               [] { return std::make_shared<FileAppender>(); });
    });
}

} // namespace zq::utils::log
