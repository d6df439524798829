#pragma once
// Image decoding with the DevIL library, opened at run time by name.

#include "zq/core/SharedLibrary.hpp"
#include "zq/image/ImageFileCheck.hpp"
#include "zq/image/Loader.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::image {

// The DevIL library's name on this system ("devil.dll" on Windows).
const char* devilLibraryName();

// The entry points of DevIL the loader calls, resolved by name.
struct DevilApi {
    using ILenum = unsigned int;
    using ILuint = unsigned int;
    using ILint = int;
    using ILboolean = unsigned char;
    using ILsizei = int;

    void (*ilInit)();
    ILboolean (*ilEnable)(ILenum mode);
    ILboolean (*ilOriginFunc)(ILenum mode);
    void (*ilGenImages)(ILsizei count, ILuint* images);
    void (*ilBindImage)(ILuint image);
    ILboolean (*ilLoadL)(ILenum type, const void* lump, ILuint size);
    ILint (*ilGetInteger)(ILenum mode);
    ILboolean (*ilConvertImage)(ILenum format, ILenum type);
    std::uint8_t* (*ilGetData)();
    void (*ilDeleteImages)(ILsizei count, const ILuint* images);

    // Opens the library (kept open for the rest of the run) and resolves
    // every entry point; throws core::SharedLibException naming what is missing.
    static DevilApi load(const std::string& libraryName);
};

class DevilLoader : public Loader {
public:
    // The first construction in a run opens DevIL and initialises it;
    // throws core::SharedLibException when it cannot (a later one tries again).
    DevilLoader();

    void setFileSystem(std::shared_ptr<FileSystem> fileSystem) override { fileSystem_ = std::move(fileSystem); }
    // Null when the file is missing or empty. Throws ImageLoadException for
    // a file that is not a PNG, JPEG, BMP or TGA, one whose header fails the
    // checks (zq/image/ImageFileCheck.hpp), and one DevIL cannot decode or
    // convert to the size and layout asked for; the base exception for an
    // unknown requested format.
    std::shared_ptr<Image> load(const std::string& path, std::optional<FormatRequest> request = std::nullopt) override;
    // The file's bytes, empty when it is missing.
    virtual std::vector<std::uint8_t> openFile(const std::string& path);

private:
    std::shared_ptr<FileSystem> fileSystem_;
};

} // namespace zq::image
