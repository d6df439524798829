#include "zq/image/DevilLoader.hpp"

#include "zq/utils/Meta.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace zq::image {

namespace {

// DevIL's constants.
constexpr DevilApi::ILenum IL_TYPE_UNKNOWN = 0x0000;
constexpr DevilApi::ILenum IL_ORIGIN_SET = 0x0600;
constexpr DevilApi::ILenum IL_ORIGIN_LOWER_LEFT = 0x0601;
constexpr DevilApi::ILenum IL_IMAGE_WIDTH = 0x0DE4;
constexpr DevilApi::ILenum IL_IMAGE_HEIGHT = 0x0DE5;
constexpr DevilApi::ILenum IL_IMAGE_BITS_PER_PIXEL = 0x0DE9;
constexpr DevilApi::ILenum IL_UNSIGNED_BYTE = 0x1401;
constexpr DevilApi::ILenum IL_RGB = 0x1907;
constexpr DevilApi::ILenum IL_RGBA = 0x1908;
constexpr DevilApi::ILenum IL_LUMINANCE = 0x1909;

std::mutex libraryMutex;
DevilApi* devil = nullptr; // set once the library is loaded and initialised

DevilApi& api() { return *devil; }

// Libraries whose entry points are used to the end of the run: held here and
// never closed.
void keepOpen(std::unique_ptr<core::SharedLibrary> library) {
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::unique_ptr<core::SharedLibrary>>;
    std::lock_guard lock(keptMutex);
    kept->push_back(std::move(library));
}

template <typename F>
void resolve(const core::SharedLibrary& library, F*& entry, const char* name) {
    entry = reinterpret_cast<F*>(library.symbol(name));
}

// Deletes the bound DevIL image on every way out of a load.
struct BoundImage {
    DevilApi::ILuint id = 0;
    BoundImage() {
        api().ilGenImages(1, &id);
        api().ilBindImage(id);
    }
    ~BoundImage() { api().ilDeleteImages(1, &id); }
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;
};

std::vector<std::uint8_t> readStream(InputStream& input) {
    struct Closer {
        InputStream& input;
        ~Closer() { input.close(); }
    } closer{input};
    return input.readAll();
}

} // namespace

const char* devilLibraryName() {
#ifdef _WIN32
    return "devil.dll";
#else
    return "libIL.so.1";
#endif
}

DevilApi DevilApi::load(const std::string& libraryName) {
    std::unique_ptr<core::SharedLibrary> library = core::SharedLibrary::open(libraryName);
    DevilApi a{};
    resolve(*library, a.ilInit, "ilInit");
    resolve(*library, a.ilEnable, "ilEnable");
    resolve(*library, a.ilOriginFunc, "ilOriginFunc");
    resolve(*library, a.ilGenImages, "ilGenImages");
    resolve(*library, a.ilBindImage, "ilBindImage");
    resolve(*library, a.ilLoadL, "ilLoadL");
    resolve(*library, a.ilGetInteger, "ilGetInteger");
    resolve(*library, a.ilConvertImage, "ilConvertImage");
    resolve(*library, a.ilGetData, "ilGetData");
    resolve(*library, a.ilDeleteImages, "ilDeleteImages");
    keepOpen(std::move(library));
    return a;
}

DevilLoader::DevilLoader() {
    std::lock_guard lock(libraryMutex);
    if (devil) return;
    static DevilApi loaded = DevilApi::load(devilLibraryName());
    loaded.ilInit();
    devil = &loaded;
}

std::vector<std::uint8_t> DevilLoader::openFile(const std::string& path) {
    if (fileSystem_) {
        std::shared_ptr<FileEntry> entry = fileSystem_->lookup(path);
        if (!entry || !entry->exists()) return {};
        std::unique_ptr<InputStream> input = entry->openRead();
        return input ? readStream(*input) : std::vector<std::uint8_t>();
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || !file.seekg(0) || !file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw ImageLoadException(utils::format("Could not read image file '{}'", path));
    return bytes;
}

std::shared_ptr<Image> DevilLoader::load(const std::string& path, std::optional<FormatRequest> request) {
    api().ilEnable(IL_ORIGIN_SET);
    api().ilOriginFunc(IL_ORIGIN_LOWER_LEFT); // bottom row first

    std::vector<std::uint8_t> bytes = openFile(path);
    if (bytes.empty()) return nullptr;
    checkImageHeader(bytes, path);

    BoundImage bound;
    bool decoded = api().ilLoadL(IL_TYPE_UNKNOWN, bytes.data(), static_cast<DevilApi::ILuint>(bytes.size()));
    bytes = {};
    if (!decoded) throw ImageLoadException(utils::format("Could not decode image '{}'", path));
    auto image = std::make_shared<Image>();
    image->extraFormat = DataFormat::UnsignedByte;

    std::int64_t width = api().ilGetInteger(IL_IMAGE_WIDTH);
    std::int64_t height = api().ilGetInteger(IL_IMAGE_HEIGHT);
    std::int32_t bits = api().ilGetInteger(IL_IMAGE_BITS_PER_PIXEL);
    if (width <= 0 || height <= 0 || width > maxImageSide || height > maxImageSide ||
        static_cast<std::uint64_t>(width * height) > maxImagePixels)
        throw ImageLoadException(
            utils::format("Image '{}' decodes to an unusable size of {} x {} pixels", path, width, height));
    if (request) {
        switch (request->pixelFormat) {
        case ImageFormat::Luminance: bits = 8; break;
        case ImageFormat::RGB: bits = 24; break;
        case ImageFormat::RGBA: bits = 32; break;
        default:
            throw core::Exception(
                utils::format("Unknown pixel format {} requested for image '{}'", request->pixelFormat, path));
        }
    }

    bool converted;
    if (bits == 32) {
        converted = api().ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
        image->pixelFormat = ImageFormat::RGBA;
    } else if (bits == 8) {
        converted = api().ilConvertImage(IL_LUMINANCE, IL_UNSIGNED_BYTE);
        image->pixelFormat = ImageFormat::Luminance;
    } else {
        converted = api().ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
        image->pixelFormat = ImageFormat::RGB;
        bits = 24;
    }
    const std::uint8_t* pixels = converted ? api().ilGetData() : nullptr;
    if (!pixels)
        throw ImageLoadException(utils::format("Could not convert image '{}' to {} bits per pixel", path, bits));

    auto plane = std::make_shared<ImagePlane>();
    auto byteCount = static_cast<std::uint32_t>(width * height * bits / 8);
    utils::alloc(plane->data, byteCount, false); // filled right away
    std::memcpy(plane->data.ptr, pixels, byteCount);
    plane->name = std::make_shared<const std::string>(path);
    plane->width = static_cast<std::int32_t>(width);
    plane->height = static_cast<std::int32_t>(height);
    plane->depth = 1;
    image->planes.push_back(std::move(plane));
    return image;
}

} // namespace zq::image
