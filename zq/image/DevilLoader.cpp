/*
 * Turns an image file into an Image with one plane of unsigned bytes, using DevIL entry points
 * resolved at run time. Constructing a loader must come first, since it fills the shared function
 * table that all DevIL calls go through. A load then reads the bytes, has their header checked,
 * decodes them into a temporary DevIL image, converts that to 8, 24 or 32 bits per pixel and
 * copies the result out. DevIL works on whichever image is currently bound, so the order of the
 * calls matters throughout.
 */
#include "zq/image/DevilLoader.hpp"

#include "zq/utils/Meta.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace zq::image {

namespace {

// DevIL's constants.
constexpr DevilApi::ILenum IL_BMP = 0x0420;
constexpr DevilApi::ILenum IL_JPG = 0x0425;
constexpr DevilApi::ILenum IL_PNG = 0x042A;
constexpr DevilApi::ILenum IL_TGA = 0x042D;
constexpr DevilApi::ILenum IL_ORIGIN_SET = 0x0600;
constexpr DevilApi::ILenum IL_ORIGIN_LOWER_LEFT = 0x0601;
constexpr DevilApi::ILenum IL_IMAGE_WIDTH = 0x0DE4;
constexpr DevilApi::ILenum IL_IMAGE_HEIGHT = 0x0DE5;
constexpr DevilApi::ILenum IL_IMAGE_DEPTH = 0x0DE6;
constexpr DevilApi::ILenum IL_IMAGE_SIZE_OF_DATA = 0x0DE7;
constexpr DevilApi::ILenum IL_IMAGE_BYTES_PER_PIXEL = 0x0DE8;
constexpr DevilApi::ILenum IL_IMAGE_BITS_PER_PIXEL = 0x0DE9;
constexpr DevilApi::ILenum IL_IMAGE_FORMAT = 0x0DEA;
constexpr DevilApi::ILenum IL_IMAGE_TYPE = 0x0DEB;
constexpr DevilApi::ILenum IL_PALETTE_TYPE = 0x0DEC;
constexpr DevilApi::ILenum IL_PAL_RGBA32 = 0x0403;
constexpr DevilApi::ILenum IL_PAL_BGRA32 = 0x0406;
constexpr DevilApi::ILenum IL_COLOUR_INDEX = 0x1900;
constexpr DevilApi::ILenum IL_UNSIGNED_BYTE = 0x1401;
constexpr DevilApi::ILenum IL_RGB = 0x1907;
constexpr DevilApi::ILenum IL_RGBA = 0x1908;
constexpr DevilApi::ILenum IL_LUMINANCE = 0x1909;

DevilApi::ILenum devilType(ImageFileType type) {
    switch (type) {
    case ImageFileType::Png: return IL_PNG;
    case ImageFileType::Jpeg: return IL_JPG;
    case ImageFileType::Bmp: return IL_BMP;
    case ImageFileType::Tga: return IL_TGA;
    }
    // Reached only by a value outside the four cases above.
    return IL_PNG;
}

// Serialises construction, so that two loaders created at once cannot both initialise DevIL.
std::mutex libraryMutex;
DevilApi* devil = nullptr; // set once the library is loaded and initialised

// Dereferences without a test: valid only after a DevilLoader constructor has completed.
DevilApi& api() { return *devil; }

// Libraries whose entry points are used to the end of the run: held here and
// never closed.
void keepOpen(std::unique_ptr<core::SharedLibrary> library) {
    static std::mutex keptMutex;
    // Allocated with new and never deleted, so no destructor at exit unloads a library while
    // function pointers into it remain.
    static auto* kept = new std::vector<std::unique_ptr<core::SharedLibrary>>;
    std::lock_guard lock(keptMutex);
    kept->push_back(std::move(library));
}

// F is deduced from the field being filled, so the cast takes the signature declared in DevilApi
// and cannot drift from it.
template <typename F>
void resolve(const core::SharedLibrary& library, F*& entry, const char* name) {
    entry = reinterpret_cast<F*>(library.symbol(name));
}

// Deletes the bound DevIL image on every way out of a load.
struct BoundImage {
    // The other DevIL calls take no image id and act on the bound image, so this object must exist
    // before ilLoadL and outlive the last use of the pixels.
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
    // Closes the stream on the way out even when readAll throws.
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
    // Handed over only after every name has resolved; if one throws, the local unique_ptr releases
    // the library instead.
    keepOpen(std::move(library));
    return a;
}

DevilLoader::DevilLoader() {
    std::lock_guard lock(libraryMutex);
    if (devil) return;
    // If loading throws, the static stays uninitialised and devil stays null, so the next
    // construction runs this line again.
    static DevilApi loaded = DevilApi::load(devilLibraryName());
    loaded.ilInit();
    // Set last, because a non-null pointer makes later constructors return early and assume ilInit
    // has run.
    devil = &loaded;
}

std::vector<std::uint8_t> DevilLoader::openFile(const std::string& path) {
    if (fileSystem_) {
        std::shared_ptr<FileEntry> entry = fileSystem_->lookup(path);
        // Empty bytes stand for a missing file, and load turns them into a null image rather than
        // an exception.
        if (!entry || !entry->exists()) return {};
        std::unique_ptr<InputStream> input = entry->openRead();
        return input ? readStream(*input) : std::vector<std::uint8_t>();
    }
    // With an error code the test returns false on failure instead of throwing, so an unreachable
    // path counts as missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size; -1 marks a failed open. A size
    // of 0 passes the checks below and gives an empty vector.
    std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || !file.seekg(0) || !file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw ImageLoadException(utils::format("Could not read image file '{}'", path));
    return bytes;
}

namespace {

// The bound image's layout as DevIL reports it.
struct Layout {
    // 64 bits wide, so DevIL's signed values compare with the unsigned header sizes without
    // wrapping: a reported -1 stays -1 and matches no width.
    std::int64_t width, height, depth, bytesPerPixel, format, type, dataSize;
};

Layout boundLayout() {
    return {api().ilGetInteger(IL_IMAGE_WIDTH),       api().ilGetInteger(IL_IMAGE_HEIGHT),
            api().ilGetInteger(IL_IMAGE_DEPTH),       api().ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL),
            api().ilGetInteger(IL_IMAGE_FORMAT),      api().ilGetInteger(IL_IMAGE_TYPE),
            api().ilGetInteger(IL_IMAGE_SIZE_OF_DATA)};
}

[[noreturn]] void undecodable(const std::string& path) {
    throw ImageLoadException(utils::format("Could not decode image '{}'", path));
}

} // namespace

std::shared_ptr<Image> DevilLoader::load(const std::string& path, std::optional<FormatRequest> request) {
    // Set before decoding, since planes store their rows from the bottom up whatever order the
    // file uses.
    api().ilEnable(IL_ORIGIN_SET);
    api().ilOriginFunc(IL_ORIGIN_LOWER_LEFT); // bottom row first

    std::vector<std::uint8_t> bytes = openFile(path);
    if (bytes.empty()) return nullptr;
    // Only checked formats reach DevIL, always with their explicit type:
    // it must never guess a format from the content.
    const ImageFileInfo file = checkImageFile(bytes, path);

    BoundImage bound;
    bool decoded = api().ilLoadL(devilType(file.type), bytes.data(), static_cast<DevilApi::ILuint>(bytes.size()));
    bytes = {};
    if (!decoded) undecodable(path);
    auto image = std::make_shared<Image>();
    image->extraFormat = DataFormat::UnsignedByte;

    // Nothing DevIL reports is taken on trust: the decoded picture must have
    // the size its header declares.
    Layout decodedLayout = boundLayout();
    if (decodedLayout.width != file.width || decodedLayout.height != file.height || decodedLayout.depth != 1)
        undecodable(path);
    // Palette pixels are expanded to the palette's colours first: DevIL's
    // conversion of palette images to other formats is not safe.
    if (decodedLayout.format == IL_COLOUR_INDEX) {
        DevilApi::ILint palette = api().ilGetInteger(IL_PALETTE_TYPE);
        // Only these two palette types carry alpha; the others expand to RGB, which loses nothing.
        bool alpha = palette == static_cast<DevilApi::ILint>(IL_PAL_RGBA32) ||
                     palette == static_cast<DevilApi::ILint>(IL_PAL_BGRA32);
        if (!api().ilConvertImage(alpha ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE)) undecodable(path);
    }
    // Read after the palette expansion: an 8-bit palette image now reports 24 or 32, where before
    // it would have reported 8 and been taken for luminance.
    std::int32_t bits = api().ilGetInteger(IL_IMAGE_BITS_PER_PIXEL);
    if (request) {
        // A request overrides the decoded depth; without one, the depth DevIL reports picks the
        // format below.
        switch (request->pixelFormat) {
        case ImageFormat::Luminance: bits = 8; break;
        case ImageFormat::RGB: bits = 24; break;
        case ImageFormat::RGBA: bits = 32; break;
        default:
            throw core::Exception(
                utils::format("Unknown pixel format {} requested for image '{}'", request->pixelFormat, path));
        }
    }

    DevilApi::ILenum format;
    if (bits == 32) {
        format = IL_RGBA;
        image->pixelFormat = ImageFormat::RGBA;
    } else if (bits == 8) {
        format = IL_LUMINANCE;
        image->pixelFormat = ImageFormat::Luminance;
    } else {
        // Takes every other depth too, such as 16 bits; bits becomes 24 so that the byte count
        // matches the RGB output.
        format = IL_RGB;
        image->pixelFormat = ImageFormat::RGB;
        bits = 24;
    }
    // The converted image must hold exactly what is copied out of it.
    const std::int64_t bytesPerPixel = bits / 8;
    // Multiplied in 64 bits to avoid overflow. A 100 x 50 RGB image needs 100 * 50 * 3 = 15000
    // bytes.
    const std::int64_t byteCount = std::int64_t{file.width} * file.height * bytesPerPixel;
    bool converted = api().ilConvertImage(format, IL_UNSIGNED_BYTE);
    // Read again because the conversion changes the layout. The size test below keeps the memcpy
    // from reading past DevIL's buffer.
    Layout layout = boundLayout();
    const std::uint8_t* pixels = converted ? api().ilGetData() : nullptr;
    if (!pixels || layout.width != file.width || layout.height != file.height || layout.depth != 1 ||
        layout.bytesPerPixel != bytesPerPixel || layout.format != static_cast<std::int64_t>(format) ||
        layout.type != static_cast<std::int64_t>(IL_UNSIGNED_BYTE) || layout.dataSize < byteCount)
        throw ImageLoadException(utils::format("Could not convert image '{}' to {} bits per pixel", path, bits));

    auto plane = std::make_shared<ImagePlane>();
    utils::alloc(plane->data, static_cast<std::uint32_t>(byteCount), false); // filled right away
    // The pixels belong to the bound DevIL image, which is deleted on return, so the plane needs
    // its own copy.
    std::memcpy(plane->data.ptr, pixels, static_cast<std::size_t>(byteCount));
    plane->name = std::make_shared<const std::string>(path);
    plane->width = static_cast<std::int32_t>(file.width);
    plane->height = static_cast<std::int32_t>(file.height);
    plane->depth = 1;
    image->planes.push_back(std::move(plane));
    return image;
}

} // namespace zq::image
