#pragma once
// The file-system interface the image loader (and the GUI's virtual file
// system) reads through: look a path up, test that the file exists, open it
// for reading, read all of it, close it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zq::image {

class InputStream {
public:
    virtual ~InputStream() = default;
    // Everything left in the stream; throws when reading fails.
    virtual std::vector<std::uint8_t> readAll() = 0;
    virtual void close() = 0;
};

class FileEntry {
public:
    virtual ~FileEntry() = default;
    virtual bool exists() const = 0;
    // A stream over the file's bytes, or null when it cannot be opened.
    virtual std::unique_ptr<InputStream> openRead() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The entry of a path; null when the file system knows nothing of it.
    virtual std::shared_ptr<FileEntry> lookup(std::string_view path) = 0;
};

} // namespace zq::image
