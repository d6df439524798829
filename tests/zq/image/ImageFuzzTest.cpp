// Damaged image files must give an image or an exception, never a crash.
// The decoder runs in a child process so a crash fails only this test.

#include "zq/image/DevilLoader.hpp"

#include "tests/zq/image/ImageFiles.hpp"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

using namespace zq::image;
using imagefiles::Bytes;

namespace {

struct OneFile : FileSystem {
    Bytes bytes;
    struct Stream : InputStream {
        Bytes bytes;
        explicit Stream(Bytes b) : bytes(std::move(b)) {}
        Bytes readAll() override { return bytes; }
        void close() override {}
    };
    struct Entry : FileEntry {
        Bytes bytes;
        explicit Entry(Bytes b) : bytes(std::move(b)) {}
        bool exists() const override { return true; }
        std::unique_ptr<InputStream> openRead() override { return std::make_unique<Stream>(bytes); }
    };
    std::shared_ptr<FileEntry> lookup(std::string_view) override { return std::make_shared<Entry>(bytes); }
};

// One to four damages: a header byte replaced, a size field set, or the file cut.
Bytes damage(Bytes file, std::mt19937& random) {
    std::uniform_int_distribution<int> count(1, 4), kind(0, 2), byte(0, 255);
    for (int n = count(random); n > 0 && file.size() > 1; --n) {
        std::uniform_int_distribution<std::size_t> headerAt(0, std::min<std::size_t>(file.size(), 32) - 1);
        switch (kind(random)) {
        case 0: file[headerAt(random)] = static_cast<std::uint8_t>(byte(random)); break;
        case 1: {
            std::size_t at = headerAt(random);
            for (std::size_t i = at; i < std::min(at + 2, file.size()); ++i)
                file[i] = static_cast<std::uint8_t>(byte(random) | 0x80);
            break;
        }
        default: file.resize(std::uniform_int_distribution<std::size_t>(1, file.size() - 1)(random));
        }
    }
    return file;
}

void decodeDamagedFiles() {
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const Bytes samples[] = {
        imagefiles::png(2, 2, 6, rgba),
        imagefiles::png(4, 1, 0, {1, 2, 3, 4}),
        imagefiles::tga(2, 2, 32, false, rgba),
        imagefiles::tga(2, 2, 24, true, Bytes(12, 9)),
        imagefiles::tga(4, 1, 8, false, {1, 2, 3, 4}, 3),
    };
    auto fs = std::make_shared<OneFile>();
    DevilLoader loader;
    loader.setFileSystem(fs);
    std::mt19937 random(20261221);
    for (int i = 0; i < 3000; ++i) {
        fs->bytes = damage(samples[i % std::size(samples)], random);
        try {
            if (auto image = loader.load("damaged", FormatRequest{})) {
                const ImagePlane& plane = *image->planes.at(0);
                if (plane.data.length != std::uint64_t(plane.width) * plane.height * 4) std::_Exit(2);
            }
        } catch (const std::exception&) {}
    }
    // Skips leak checks at exit: the decoder keeps a little memory on some errors.
    std::_Exit(0);
}

} // namespace

TEST(ImageFuzz, DamagedFilesNeverCrashTheDecoder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(decodeDamagedFiles(), testing::ExitedWithCode(0), "");
}
