#pragma once
// Buffered output streams the appenders write to: standard output, standard
// error and files. Each stream has a re-entrant lock that writers hold for a
// whole line, so appenders sharing a stream never interleave their lines.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zq::utils::log {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Both throw the base exception when the output fails.
    virtual void write(std::string_view text) = 0;
    virtual void flush() = 0;
    std::recursive_mutex& mutex() { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

// A C stream; an owned one is closed with the object.
class CFileStream : public OutputStream {
public:
    CFileStream(std::FILE* file, bool owned, std::string name);
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    void write(std::string_view text) override;
    void flush() override;

private:
    std::FILE* file_;
    bool owned_;
    std::string name_;
};

OutputStream& standardOutput();
OutputStream& standardError();

// Opens a file for writing, locked against every other opener: created, or
// emptied when truncate is set; otherwise created when missing and written
// at its end. Throws the base exception when it cannot be opened or locked.
std::unique_ptr<CFileStream> openExclusiveFile(const std::string& path, bool truncate);

} // namespace zq::utils::log
