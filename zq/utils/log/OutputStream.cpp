/*
 * Puts C stdio behind the OutputStream interface and turns failed calls into exceptions. The two
 * standard streams are shared objects that leave their FILE open. A log file is first opened as a
 * descriptor and locked, then emptied if asked, and last handed to a stream that owns and closes
 * it.
 */
#include "zq/utils/log/OutputStream.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zq::utils::log {

CFileStream::CFileStream(std::FILE* file, bool owned, std::string name)
    : file_(file),
      owned_(owned),
      name_(std::move(name)) {}

CFileStream::~CFileStream() {
    // fclose also writes out what is still buffered and closes the descriptor that carries the
    // lock of openExclusiveFile.
    if (owned_) std::fclose(file_);
}

void CFileStream::write(std::string_view text) {
    // With an item size of 1 the result counts bytes, so a partial write shows up as a mismatch;
    // empty text gives 0 on both sides and passes.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        throw core::Exception(format("Could not write to {}", name_));
}

void CFileStream::flush() {
    if (std::fflush(file_) != 0) throw core::Exception(format("Could not flush {}", name_));
}

OutputStream& standardOutput() {
    // Built on the first call and shared by all callers, who thereby lock the same mutex.
    static CFileStream stream(stdout, false, "standard output");
    return stream;
}

OutputStream& standardError() {
    static CFileStream stream(stderr, false, "standard error");
    return stream;
}

std::unique_ptr<CFileStream> openExclusiveFile(const std::string& path, bool truncate) {
    // O_CLOEXEC keeps programs started through exec from inheriting the descriptor, and the lock
    // with it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? 0 : O_APPEND), 0644);
    if (fd < 0) throw core::Exception(format("Could not open log file '{}': {}", path, std::strerror(errno)));
    // LOCK_NB refuses at once instead of waiting. The lock belongs to this opening of the file, so
    // a second opening in the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw core::Exception(format("Log file '{}' is in use", path));
    }
    // Emptied only once the lock is held, so another opener's file is never cut.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        throw core::Exception(format("Could not empty log file '{}': {}", path, std::strerror(errno)));
    }
    // Unlike fopen, fdopen with "w" does not empty the file; the mode just has to match the flags
    // given to open.
    std::FILE* file = ::fdopen(fd, truncate ? "w" : "a");
    if (!file) {
        ::close(fd);
        throw core::Exception(format("Could not open log file '{}': {}", path, std::strerror(errno)));
    }
    // From here the stream owns the FILE and, through it, the descriptor, so nothing is closed on
    // this path.
    return std::make_unique<CFileStream>(file, true, path);
}

} // namespace zq::utils::log
