#pragma once
// A stream appender on a text file ("filename"), opened by apply() for this
// appender alone: emptied first when "override" is "true", else appended to.

#include "zq/utils/log/StreamAppender.hpp"

#include <memory>

namespace zq::utils::log {

class FileAppender : public StreamAppender {
public:
    bool setOption(std::string_view key, std::string_view value) override;
    // Opens the file; throws the base exception when it cannot be opened.
    void apply() override;
    // Closes the file; later writes throw until apply() runs again.
    virtual void close();

    std::string fileName;
    bool override = false;

private:
    std::unique_ptr<CFileStream> file_;
};

// Registers the class with the appender list (once).
void initFileAppender();

} // namespace zq::utils::log
