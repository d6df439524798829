#pragma once
// The image-loader interface.

#include "zq/image/FileSystem.hpp"
#include "zq/image/Image.hpp"

#include <memory>
#include <optional>
#include <string>

namespace zq::image {

class Loader {
public:
    virtual ~Loader() = default;
    // Where later loads open their files; without one they read the
    // operating system's files.
    virtual void setFileSystem(std::shared_ptr<FileSystem> fileSystem) = 0;
    // The decoded image, or null when the file cannot be found. Without a
    // request the image keeps its own depth (8 or 32 bits, else 24-bit RGB).
    virtual std::shared_ptr<Image> load(const std::string& path,
                                        std::optional<FormatRequest> request = std::nullopt) = 0;
};

} // namespace zq::image
