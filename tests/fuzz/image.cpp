// The image loader over any file: an image whose plane holds exactly its
// pixels, or ImageLoadException, never a crash, a hang or a huge
// allocation. Each input is loaded as the GUI asks (RGBA) and without a
// format request.

#include "zq/image/DevilLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zq::image;

namespace {

struct OneFile : FileSystem {
    std::vector<std::uint8_t> bytes;
    struct Stream : InputStream {
        std::vector<std::uint8_t> bytes;
        explicit Stream(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
        std::vector<std::uint8_t> readAll() override { return bytes; }
        void close() override {}
    };
    struct Entry : FileEntry {
        std::vector<std::uint8_t> bytes;
        explicit Entry(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
        bool exists() const override { return true; }
        std::unique_ptr<InputStream> openRead() override { return std::make_unique<Stream>(bytes); }
    };
    std::shared_ptr<FileEntry> lookup(std::string_view) override { return std::make_shared<Entry>(bytes); }
};

std::size_t bytesPerPixel(ImageFormat format) {
    return format == ImageFormat::Luminance ? 1 : format == ImageFormat::RGB ? 3 : 4;
}

} // namespace

// DevIL is not instrumented and keeps memory on some failed decodes: its
// leaks are not findings; leaks of our own code still are.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto files = std::make_shared<OneFile>();
    static DevilLoader* loader = [] {
        auto* l = new DevilLoader; // kept for the whole run, as DevIL is
        l->setFileSystem(files);
        return l;
    }();
    files->bytes.assign(data, data + size);
    for (std::optional<FormatRequest> request :
         {std::optional<FormatRequest>(FormatRequest{}), std::optional<FormatRequest>()}) {
        try {
            std::shared_ptr<Image> image = loader->load("fuzzed", request);
            if (!image) continue;
            const ImagePlane& plane = *image->planes.at(0);
            if (plane.data.length !=
                std::size_t(plane.width) * std::size_t(plane.height) * bytesPerPixel(image->pixelFormat))
                std::abort(); // the plane does not hold what it says
        } catch (const ImageLoadException&) {}
    }
    return 0;
}
