/*
 * Checks image loading from file bytes to finished image, first through the decoding loader alone
 * and then through the cache in front of it. A file system in memory supplies the files and counts
 * opens and closes, which shows when a file was really read and whether its input was closed.
 * Small hand-made images are stored in both row orders, and the decoded pixels must come out
 * bottom row first in either case. The cache test also reads the log, where each call of the
 * helper consumes the lines written so far, so the calls must stay in step with the loads. Other
 * tests cover refused files, a missing decoder library and copies of an image.
 */
#include "zq/image/CachedLoader.hpp"
#include "zq/image/DevilLoader.hpp"
#include "zq/image/Log.hpp"

#include "zq/utils/log/BufferAppender.hpp"
#include "tests/zq/image/ImageFiles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace zq::image;
using imagefiles::Bytes;

namespace {

// An in-memory file system that counts how often each file is opened.
struct MemoryFileSystem : FileSystem {
    // Entries consult this map when they are used, so a test may add files after the loader has
    // been given the file system.
    std::map<std::string, Bytes, std::less<>> files;
    // Counted per path. Reading a path that was not opened creates an entry of 0.
    std::map<std::string, int, std::less<>> opens;
    // One total for all files, counting calls: closing the same stream twice would add two.
    int closes = 0;
    // Makes reading throw after the open has succeeded, so a test can see whether the stream is
    // closed on that path.
    bool failReads = false;

    struct Stream : InputStream {
        // A reference back to the owner, which must outlive its streams and entries.
        MemoryFileSystem& fs;
        Bytes bytes;
        Stream(MemoryFileSystem& f, Bytes b) : fs(f), bytes(std::move(b)) {}
        Bytes readAll() override {
            if (fs.failReads) throw zq::core::Exception("read failed");
            return bytes;
        }
        void close() override { ++fs.closes; }
    };
    struct Entry : FileEntry {
        MemoryFileSystem& fs;
        std::string path;
        Entry(MemoryFileSystem& f, std::string p) : fs(f), path(std::move(p)) {}
        // An empty file exists here; only a path absent from the map does not.
        bool exists() const override { return fs.files.count(path) > 0; }
        std::unique_ptr<InputStream> openRead() override {
            // The count goes up before the lookup, and at() throws for an unknown path, so a
            // caller must ask exists() first.
            ++fs.opens[path];
            return std::make_unique<Stream>(fs, fs.files.at(path));
        }
    };
    std::shared_ptr<FileEntry> lookup(std::string_view path) override {
        // A missing file gives an entry too, and its exists() returns false.
        return std::make_shared<Entry>(*this, std::string(path));
    }
};

// 2 x 2 pixels, top row red and green, bottom row blue and half-transparent white.
const Bytes rgbaTopFirst = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
// The same pixels with the two rows exchanged; the order within a row stays as it was.
const Bytes rgbaBottomFirst = {0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
const Bytes rgbTopFirst = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
const Bytes rgbBottomFirst = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};

// Copies the first plane, so the result can be compared after the image has changed.
Bytes planeBytes(const Image& image) {
    const ImagePlane& p = *image.planes.at(0);
    return Bytes(p.data.begin(), p.data.end());
}

std::shared_ptr<MemoryFileSystem> sampleFiles() {
    auto fs = std::make_shared<MemoryFileSystem>();
    // The third argument is the PNG colour type: 6 is RGBA, 2 is RGB and 0 is grey.
    fs->files["rgba.png"] = imagefiles::png(2, 2, 6, rgbaTopFirst);
    fs->files["rgb.png"] = imagefiles::png(2, 2, 2, rgbTopFirst);
    fs->files["grey.png"] = imagefiles::png(2, 1, 0, {10, 200});
    // BGR file order; one file top row first, one bottom row first.
    fs->files["top.tga"] = imagefiles::tga(2, 2, 24, true, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
    // The same picture as top.tga with its rows stored in the other order; both must decode to the
    // same bytes.
    fs->files["bottom.tga"] = imagefiles::tga(2, 2, 24, false, {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0});
    fs->files["rgba.tga"] =
        imagefiles::tga(2, 2, 32, false, {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 255});
    // 16 bits: 1-5-5-5, little-endian; pure red and pure blue.
    fs->files["16.tga"] = imagefiles::tga(2, 1, 16, false, {0x00, 0xFC, 0x1F, 0x80});
    // Present but without bytes, which is a different path from a missing file: it is opened
    // before it gives nothing.
    fs->files["empty.png"] = {};
    return fs;
}

DevilLoader devilOver(std::shared_ptr<FileSystem> fs) {
    DevilLoader loader;
    loader.setFileSystem(std::move(fs));
    return loader;
}

} // namespace

TEST(DevilLoader, DecodesBottomRowFirstInTheRequestedFormat) {
    DevilLoader loader = devilOver(sampleFiles());
    struct Case {
        const char* path;
        std::optional<FormatRequest> request;
        ImageFormat format;
        int height;
        Bytes pixels;
    };
    const FormatRequest rgba{ImageFormat::RGBA}, rgb{ImageFormat::RGB}, grey{ImageFormat::Luminance};
    // The conversions have fixed rules: missing alpha becomes 255, dropped alpha leaves the colour
    // as it is without blending, and grey is repeated in the three channels. In 16.tga the first
    // pixel is 0xFC00, whose red bits are 31, and 31 shifted left by 3 gives 248, not 255.
    const Case cases[] = {
        {"rgba.png", rgba, ImageFormat::RGBA, 2, rgbaBottomFirst},
        {"rgba.png", std::nullopt, ImageFormat::RGBA, 2, rgbaBottomFirst},
        {"rgb.png", std::nullopt, ImageFormat::RGB, 2, rgbBottomFirst},
        {"rgb.png", rgba, ImageFormat::RGBA, 2, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}},
        {"rgba.png", rgb, ImageFormat::RGB, 2, rgbBottomFirst},
        {"grey.png", std::nullopt, ImageFormat::Luminance, 1, {10, 200}},
        {"grey.png", rgb, ImageFormat::RGB, 1, {10, 10, 10, 200, 200, 200}},
        {"top.tga", rgb, ImageFormat::RGB, 2, rgbBottomFirst},
        {"bottom.tga", std::nullopt, ImageFormat::RGB, 2, rgbBottomFirst},
        {"rgba.tga", std::nullopt, ImageFormat::RGBA, 2, rgbaBottomFirst},
        {"16.tga", std::nullopt, ImageFormat::RGB, 1, {248, 0, 0, 0, 0, 248}}, // 5 bits widened by a shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::shared_ptr<Image> image = loader.load(c.path, c.request);
        ASSERT_NE(image, nullptr);
        // Must hold before the first plane is used below.
        ASSERT_EQ(image->planes.size(), 1u);
        const ImagePlane& plane = *image->planes[0];
        EXPECT_EQ(image->pixelFormat, c.format);
        EXPECT_EQ(image->extraFormat, DataFormat::UnsignedByte);
        // Every sample in the table is 2 pixels wide, so the width is not a column of its own.
        EXPECT_EQ(plane.size().x, 2);
        EXPECT_EQ(plane.height, c.height);
        EXPECT_EQ(plane.depth, 1);
        EXPECT_EQ(*plane.name, c.path);
        EXPECT_EQ(planeBytes(*image), c.pixels);
    }
    // The value 3 is not a format the loader can produce, and asking for it must throw instead of
    // returning an image in another format.
    EXPECT_THROW(loader.load("rgb.png", FormatRequest{static_cast<ImageFormat>(3)}), zq::core::Exception);
    // Luminance takes one byte per pixel, so 2 x 2 pixels give 4 bytes.
    EXPECT_EQ(planeBytes(*loader.load("rgba.png", grey)).size(), 4u);
}

TEST(DevilLoader, MissingOrEmptyFilesGiveNothing) {
    auto fs = sampleFiles();
    DevilLoader loader = devilOver(fs);
    EXPECT_EQ(loader.load("none.png"), nullptr);
    EXPECT_EQ(loader.load("empty.png"), nullptr);

    fs->failReads = true; // the input is closed, and the failure reaches the caller
    EXPECT_THROW(loader.load("rgb.png"), zq::core::Exception);
    // One close belongs to the empty file and one to the failed read. The missing file was not
    // opened, so it adds none.
    EXPECT_EQ(fs->closes, 2);

    DevilLoader native; // the operating system's files
    EXPECT_EQ(native.load("zq/image/no-such-file.png"), nullptr);
    auto path = std::filesystem::temp_directory_path() / ("zq_image_" + std::to_string(::getpid()) + ".png");
    Bytes png = imagefiles::png(2, 2, 6, rgbaTopFirst);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the load below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::shared_ptr<Image> image = native.load(path.string(), FormatRequest{});
    // Removed before the assertions, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(planeBytes(*image), rgbaBottomFirst);
}

TEST(DevilLoader, RejectsUnsafeOrUndecodableFiles) {
    auto fs = std::make_shared<MemoryFileSystem>();
    // 32768 x 32768 x 4 bytes is exactly 2^32, which a 32-bit product would turn into 0; a length
    // check made that way would let this file pass.
    Bytes huge = imagefiles::tga(32768, 32768, 32, false, Bytes(10, 0)); // 28 bytes
    // All 20000 grey pixels are present, so the width alone is the reason for the refusal.
    Bytes wide = imagefiles::tga(20000, 1, 8, false, Bytes(20000, 0), 3);
    Bytes truncated = imagefiles::tga(4, 4, 24, false, Bytes(40, 7)); // 48 pixel bytes declared
    Bytes zero = imagefiles::tga(0, 4, 24, false, {});
    Bytes oddDepth = imagefiles::tga(1, 1, 7, false, {1});
    // A 4-byte run packet covers at most 128 pixels, so 100 bytes can describe 3200 at best, far
    // below the 64 million declared.
    Bytes hugeRle = imagefiles::tga(16000, 4000, 24, false, Bytes(100, 0), 10);
    Bytes png = imagefiles::png(2, 2, 6, rgbaTopFirst);
    Bytes pngHuge = png;
    // The width is stored high byte first at bytes 16 to 19, so this sets its top byte:
    // 0x01000002.
    pngHuge[16] = 0x01; // width 2 -> 16777218
    // Signature and header chunk end at byte 33 and the data chunk's length and name at 41, so the
    // cut falls 4 bytes into the pixel data.
    Bytes pngCut(png.begin(), png.begin() + 45);
    Bytes pngBadData = png;
    pngBadData[41] = 0xFF; // the zlib header of the pixel data, checked by the decoder
    // Ends after the width, before the height.
    Bytes pngHeaderCut(png.begin(), png.begin() + 20);
    Bytes pngTall = png;
    // Byte 22 is worth 256 per step, so 0x10 adds 4096 rows.
    pngTall[22] = 0x10; // height 2 -> 4098, still 4 bytes of compressed rows
    // Width and height are both 0x1000, that is 4096, at 24 bits, so about 50 million pixel bytes
    // are declared.
    Bytes bmp = {'B', 'M', 0,    0, 0, 0, 0,    0, 0, 0, 54, 0,  0, 0, 40, 0, 0,
                 0,   0,   0x10, 0, 0, 0, 0x10, 0, 0, 1, 0,  24, 0, 0, 0,  0, 0};
    bmp.resize(54); // the rest of the header, no pixels
    // At 19 bytes this is longer than a TGA header of 18, so it cannot be dismissed for its length
    // alone.
    Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '!', '!', '!', '!', '!', '!', '!'};
    struct Case {
        const char* path;
        Bytes bytes;
        const char* message;
    };
    // The last case has a different message: its header passes the checks, and the failure comes
    // from the decoder itself.
    const Case cases[] = {
        {"huge.tga", huge, "Refusing to decode image 'huge.tga': its header declares a size of 32768 x 32768 pixels"},
        {"wide.tga", wide, "Refusing to decode image 'wide.tga': its header declares a size of 20000 x 1 pixels"},
        {"cut.tga", truncated,
         "Refusing to decode image 'cut.tga': the file is shorter than the pixels its header declares"},
        {"zero.tga", zero, "Refusing to decode image 'zero.tga': its header declares a size of 0 x 4 pixels"},
        {"odd.tga", oddDepth, "Refusing to decode image 'odd.tga': its TGA header declares 7 bits per pixel"},
        {"rle.tga", hugeRle,
         "Refusing to decode image 'rle.tga': the file is shorter than the pixels its header declares"},
        {"huge.png", pngHuge, "Refusing to decode image 'huge.png': its header declares a size of 16777218 x 2 pixels"},
        {"tall.png", pngTall,
         "Refusing to decode image 'tall.png': the file is shorter than the pixels its header declares"},
        {"head.png", pngHeaderCut, "Refusing to decode image 'head.png': its PNG header is truncated"},
        {"cut.png", pngCut, "Refusing to decode image 'cut.png': the file is truncated"},
        {"cut.bmp", bmp, "Refusing to decode image 'cut.bmp': the file is shorter than the pixels its header declares"},
        {"garbage", garbage,
         "Refusing to decode image 'garbage': its format is not supported (only PNG, JPEG, BMP and TGA are)"},
        {"badzlib.png", pngBadData, "Could not decode image 'badzlib.png'"},
    };
    for (const Case& c : cases) fs->files[c.path] = c.bytes;
    DevilLoader loader = devilOver(fs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            loader.load(c.path, FormatRequest{});
            ADD_FAILURE() << "no exception";
        } catch (const ImageLoadException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_STREQ(e.typeName(), "zq.image.DevilLoader.ImageLoadException");
        }
    }
    // The loader still works after the failures.
    fs->files["ok.png"] = png;
    // The file was added after the failures, so this load cannot rest on an earlier result.
    EXPECT_NE(loader.load("ok.png", FormatRequest{}), nullptr);
}

TEST(DevilLoader, MissingLibraryOrEntryPointIsReported) {
    try {
        DevilApi::load("libzq-no-such-library.so");
        ADD_FAILURE() << "no exception";
    } catch (const zq::core::SharedLibException& e) {
        // Only the start is compared, because the system's own error text follows it.
        EXPECT_THAT(e.message(), testing::StartsWith("Couldn't load shared library 'libzq-no-such-library.so' : "));
    }
    try {
        // The C maths library can be opened but has none of the decoder's functions, so the
        // message names the first symbol looked up. Looking up another one first would change the
        // expected text.
        DevilApi::load("libm.so.6");
        ADD_FAILURE() << "no exception";
    } catch (const zq::core::SharedLibException& e) {
        EXPECT_THAT(e.message(),
                    testing::StartsWith("Couldn't load symbol 'ilInit' from shared library 'libm.so.6' : "));
    }
}

TEST(Image, DupCopiesEveryPlane) {
    DevilLoader loader = devilOver(sampleFiles());
    std::shared_ptr<Image> image = loader.load("rgba.png", FormatRequest{});
    std::shared_ptr<Image> copy = image->dup();
    ASSERT_EQ(copy->planes.size(), 1u);
    EXPECT_NE(copy->planes[0], image->planes[0]);
    // Separate planes could still share pixel memory, so the addresses are compared as well; the
    // write to the copy below confirms it.
    EXPECT_NE(copy->planes[0]->data.ptr, image->planes[0]->data.ptr);
    EXPECT_EQ(planeBytes(*copy), rgbaBottomFirst);
    EXPECT_EQ(copy->planes[0]->name, image->planes[0]->name);
    EXPECT_EQ(copy->pixelFormat, ImageFormat::RGBA);
    copy->planes[0]->data[0] = 99;
    EXPECT_EQ(planeBytes(*image), rgbaBottomFirst);
}

namespace {

// The "ImageDebug" lines written since the last call.
std::string imageLogLines() {
    // Initialised on the first call, so the appender is registered once per process and lines
    // logged before that are not seen.
    static auto buffer = [] {
        auto b = std::make_shared<zq::utils::log::BufferAppender>();
        ImageLog::addAppender(b, "Debug4");
        return b;
    }();
    // The position up to which the buffer has been handed out. The buffer is not cleared, so each
    // call returns what lies beyond it.
    static std::size_t seen = 0;
    std::string lines = buffer->buffer().substr(seen);
    seen = buffer->buffer().size();
    return lines;
}

} // namespace

TEST(CachedLoader, KeepsImagesByPathAndFormat) {
    auto fs = sampleFiles();
    CachedLoader loader(std::make_shared<DevilLoader>());
    loader.setFileSystem(fs);
    // Registers the appender if needed and drops lines from earlier tests, so the comparison below
    // starts empty.
    imageLogLines();

    std::shared_ptr<Image> first = loader.load("rgba.png", FormatRequest{ImageFormat::RGBA});
    std::shared_ptr<Image> again = loader.load("rgba.png", FormatRequest{ImageFormat::RGBA});
    // A load without a request shares its key with an RGBA request, so it finds the image cached
    // above.
    std::shared_ptr<Image> unasked = loader.load("rgba.png");
    ASSERT_NE(first, nullptr);
    // Compares pointers: the cache hands out the same image, not a copy, so a change made by one
    // caller is seen by the others.
    EXPECT_EQ(again, first);
    EXPECT_EQ(unasked, first);
    EXPECT_EQ(fs->opens["rgba.png"], 1);
    EXPECT_EQ(imageLogLines(), "rgba.png loaded and cached\nGiving rgba.png from cache\nGiving rgba.png from cache\n");

    std::shared_ptr<Image> rgb = loader.load("rgba.png", FormatRequest{ImageFormat::RGB});
    EXPECT_NE(rgb, first);
    EXPECT_EQ(rgb->pixelFormat, ImageFormat::RGB);
    // Another format is another key, so the file is read again and not converted from the cached
    // RGBA image.
    EXPECT_EQ(fs->opens["rgba.png"], 2);

    // A request-less first load is kept as RGBA, as its key says.
    EXPECT_EQ(loader.load("rgb.png")->pixelFormat, ImageFormat::RGBA);
    EXPECT_EQ(loader.load("rgb.png", FormatRequest{ImageFormat::RGBA})->pixelFormat, ImageFormat::RGBA);
    // Both loads used the RGBA key, so the second one did not open the file.
    EXPECT_EQ(fs->opens["rgb.png"], 1);
    imageLogLines();

    EXPECT_EQ(loader.load("gone.png"), nullptr);
    EXPECT_EQ(loader.load("gone.png"), nullptr);
    // The line appears twice because the second request searched again instead of remembering the
    // miss.
    EXPECT_EQ(imageLogLines(), "Cannot find file: gone.png \nCannot find file: gone.png \n");
    fs->files["gone.png"] = fs->files["rgb.png"]; // nothing was cached: the next request tries again
    EXPECT_NE(loader.load("gone.png"), nullptr);
}

TEST(CachedLoader, KeyHash) {
    // Fixed results for known keys, so a change to how the hash mixes its parts shows here.
    EXPECT_EQ(cacheKeyHash({"ab", 2, 0}), 979u);
    EXPECT_EQ(cacheKeyHash({"", 0, 0}), 0u);
    // As a signed char the byte 0xFF would be -1 and not 255, and the hash would then depend on
    // the platform.
    EXPECT_EQ(cacheKeyHash({"\xFF", 1, 1}), 260u); // bytes count as unsigned
}
