// The loader decodes only the formats it checks (PNG, JPEG, BMP, TGA),
// refuses everything else and every header its decoder would trust
// blindly with a clear ImageLoadException, and decodes palette images to
// their colours.

#include "zq/image/DevilLoader.hpp"

#include "tests/zq/image/ImageFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace zq::image;
using imagefiles::Bytes;

namespace {

// The length comes from the string_view, so no terminating zero is added, and a zero byte inside a
// literal would end the text early. Zero bytes are therefore joined on as separate lists, as in
// text("II*") + Bytes{0, 8, 0, 0, 0}.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The left side is taken by value, so the append changes a copy and a named table such as palette
// keeps its contents for later cases.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The path is both the key in the memory file system and part of the expected message. Paths
// within one table must differ: with a repeated path the later bytes would replace the earlier
// ones, and both cases would decode the same file.
struct RefusalCase {
    const char* path;
    Bytes bytes;
    const char* reason; // after "Refusing to decode image '<path>': "
};

// Every case is refused with its reason, and the loader goes on working.
void expectRefusals(const std::vector<RefusalCase>& cases) {
    // One loader takes the cases in turn, so state left behind by one refusal would show in a
    // later case or in the closing check of ok.tga.
    auto fs = std::make_shared<imagefiles::MemoryFiles>();
    for (const RefusalCase& c : cases) fs->files[c.path] = c.bytes;
    fs->files["ok.tga"] = imagefiles::tga(1, 1, 24, false, {1, 2, 3});
    DevilLoader loader;
    loader.setFileSystem(fs);
    for (const RefusalCase& c : cases) {
        // Each file is loaded twice, because a refusal must not depend on whether the caller names
        // a format.
        for (std::optional<FormatRequest> request : {std::optional<FormatRequest>(), std::optional(FormatRequest{})}) {
            SCOPED_TRACE(std::string(c.path) + (request ? " as RGBA" : " without a request"));
            try {
                loader.load(c.path, request);
                // Reached when load returns at all, with an image or with nullptr. ADD_FAILURE
                // does not leave the function, so the remaining cases still run.
                ADD_FAILURE() << "no exception";
            } catch (const ImageLoadException& e) {
                // The whole message is compared, path included, so the wording here and in the
                // loader must change together. An exception of another type is not caught here and
                // ends the test.
                EXPECT_EQ(e.message(), std::string("Refusing to decode image '") + c.path + "': " + c.reason);
            }
        }
    }
    std::shared_ptr<Image> ok = loader.load("ok.tga", FormatRequest{ImageFormat::RGB});
    ASSERT_NE(ok, nullptr);
    // The file stores the pixel as B, G, R = 1, 2, 3, so the RGB result reads 3, 2, 1.
    EXPECT_EQ(Bytes(ok->planes[0]->data.begin(), ok->planes[0]->data.end()), (Bytes{3, 2, 1}));
}

constexpr const char* unsupported = "its format is not supported (only PNG, JPEG, BMP and TGA are)";
constexpr const char* tooShort = "the file is shorter than the pixels its header declares";
constexpr const char* outside = "its run-length data runs outside the image";
constexpr const char* unset = "its run-length data leaves pixels unset";

// A valid 1 x 1 icon: directory, then a 32-bit BMP info header (double height), pixel and mask.
Bytes icon() {
    // These 14 bytes are the 6-byte directory head and the first 8 bytes of its single entry. The
    // next two numbers complete the entry: 48 bytes of data (40 header, 4 pixel, 4 mask) at offset
    // 22, which is 6 + 16.
    Bytes out = {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 32, 0};
    imagefiles::put32le(out, 48);
    imagefiles::put32le(out, 22);
    imagefiles::put32le(out, 40);
    imagefiles::put32le(out, 1);
    imagefiles::put32le(out, 2);
    out.insert(out.end(), {1, 0, 32, 0});
    // Zero-fills the rest of the info header up to byte 62. The 8 bytes added next bring the file
    // to 70, the 22 + 48 that the directory announces.
    out.resize(22 + 40, 0);
    out.insert(out.end(), {0, 0, 255, 255, 0, 0, 0, 0});
    return out;
}

// A minimal baseline JPEG of one grey component: frame, scan, data, end.
Bytes jpeg(std::uint8_t sof, std::uint8_t precision, std::uint16_t width, std::uint16_t height, bool scan = true,
           bool end = true) {
    // The segment length of 11 counts itself (2), the precision (1), height and width (4), the
    // component count (1) and 3 bytes for the one component. The second marker byte, sof, picks
    // the coding process: 0xC0 is baseline, 0xC2 progressive.
    Bytes out = {0xFF, 0xD8, 0xFF, sof, 0, 11, precision};
    // JPEG stores numbers high byte first and puts height before width, the reverse of this
    // function's parameter order.
    out.insert(out.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                           static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    // The scan header is followed by two bytes of coded data. No quantisation or Huffman tables
    // are written, so these files suit checks made on the markers, not a full decode.
    if (scan) out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34});
    if (end) out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace

TEST(DevilLoader, RefusesFormatsItDoesNotCheck) {
    Bytes dds = text("DDS ") + Bytes{124, 0, 0, 0, 7, 0x10, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
    // Four magic bytes and a header of 124 bytes make 128.
    dds.resize(128, 0);
    dds = dds + text("DXT1") + Bytes(64, 0xAB);
    // TGA has no signature at its start, so its header fields must identify it. Byte 1 is the
    // colour map type, defined as 0 or 1. With 2, 128 or 255 there the file is expected to count
    // as an unknown format, not as a TGA with a bad field.
    Bytes tgaMapType = imagefiles::tga(1, 1, 24, false, {1, 2, 3});
    auto withMapType = [&](std::uint8_t type) {
        Bytes b = tgaMapType;
        b[1] = type;
        return b;
    };
    // The outcome rests on the format, not on whether the content is in order: the well-formed
    // icon and the PGM with a maximum of 65535 get the same reason as the PGM whose maximum of
    // 65536 no longer fits 16 bits.
    expectRefusals({
        {"dxt.dds", dds, unsupported},
        {"big.gif", text("GIF89a") + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0} + Bytes(30, 0x2C), unsupported},
        {"icon.icns", text("icns") + Bytes{0, 0, 0, 16} + text("ic08") + Bytes{0, 0, 0, 8}, unsupported},
        {"light.hdr", text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n") + Bytes(16, 0x80), unsupported},
        {"wide.pgm", text("P5\n2 2\n65536\n") + Bytes(8, 1), unsupported},
        {"deep.pgm", text("P5\n2 1\n65535\n") + Bytes(4, 1), unsupported},
        {"valid.ico", icon(), unsupported},
        {"map2.tga", withMapType(2), unsupported},
        {"map128.tga", withMapType(128), unsupported},
        {"map255.tga", withMapType(255), unsupported},
        {"tiff.tif", text("II*") + Bytes{0, 8, 0, 0, 0} + Bytes(20, 0), unsupported},
        {"words.txt", text("not an image at all, just text"), unsupported},
    });
}

TEST(DevilLoader, RefusesTgaHeadersItsDecoderWouldTrust) {
    const Bytes map2 = {0, 0, 255, 0, 255, 0}; // red, green
    Bytes interleaved = imagefiles::tga(1, 1, 24, false, {1, 2, 3});
    // Byte 17 is the image descriptor, whose top two bits give the interleaving. Or-ing in 0x40
    // leaves its other bits as they were.
    interleaved[17] |= 0x40;
    Bytes mapFrom1 = imagefiles::tgaMapped(2, 1, map2, {0, 1});
    // Byte 3 is the low byte of the first map index, so the map now claims to begin at colour 1.
    mapFrom1[3] = 1;
    // A map of 200 entries of 3 bytes needs 600 bytes, and 30 follow the header.
    Bytes shortMap = imagefiles::tgaHeader(1, 1, 200, 24, 1, 1, 8) + Bytes(30, 0);
    // The low seven bits of a packet byte hold its pixel count less one, and the top bit marks a
    // run. So 0x03 promises 4 literal pixels, 12 bytes, where 9 follow; 0x82 is a run of 3 in an
    // image of 2 pixels; and {0x81, 2} paints index 2 twice. That index equals the palette size
    // and is the first one outside it, so the limit itself must be refused as well as a larger
    // index such as 5.
    expectRefusals({
        // 16 pixels of 2 bytes declared; the packets cover 8 and the file ends.
        {"rle16.tga", imagefiles::tgaRle(4, 4, 16, {0x87, 0x1F, 0x80}), tooShort},
        {"rlecut.tga", imagefiles::tgaRle(4, 1, 24, {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9}), tooShort},
        {"rlelong.tga", imagefiles::tgaRle(2, 1, 24, {0x82, 1, 2, 3}), outside},
        {"index.tga", imagefiles::tgaMapped(2, 1, map2, {0, 5}), "a pixel names colour 5 of a palette of 2"},
        {"rleindex.tga", imagefiles::tgaMapped(2, 1, map2, {0x81, 2}, true),
         "a pixel names colour 2 of a palette of 2"},
        {"nomap.tga", imagefiles::tgaMapped(2, 1, {}, {0, 0}),
         "its TGA header declares a colour map of 0 entries from 0 of 24 bits"},
        {"mapfrom.tga", mapFrom1, "its TGA header declares a colour map of 2 entries from 1 of 24 bits"},
        {"shortmap.tga", shortMap, tooShort},
        {"mapped16.tga", imagefiles::tgaHeader(1, 1, 1, 24, 1, 1, 16) + Bytes{0, 0, 255, 0, 0},
         "its TGA header declares 16 bits per pixel"},
        {"grey16.tga", imagefiles::tgaHeader(3, 0, 0, 0, 1, 1, 16) + Bytes{0, 0},
         "its TGA header declares 16 bits per pixel"},
        {"interleaved.tga", interleaved, "its TGA header declares interleaved rows"},
    });
}

TEST(DevilLoader, RefusesBmpHeadersItsDecoderWouldTrust) {
    // A BMP palette entry takes four bytes: B, G, R and an unused one.
    const Bytes pal2 = {0, 0, 255, 0, 0, 255, 0, 0}; // red, green
    // Changes a copy, so calls can be nested to alter two bytes. Offsets count from the start of
    // the file: the pixel data offset is at 10, the planes at 26, the bits per pixel at 28 and the
    // colour count at 46.
    auto patched = [](Bytes b, std::size_t at, std::uint8_t value) {
        b[at] = value;
        return b;
    };
    // The row holds two indices and two padding bytes, since BMP rows fill a multiple of four. The
    // cases built on this file change one field each, which leaves that field as the cause of the
    // refusal.
    const Bytes ok8 = imagefiles::bmpPalette(2, 1, 8, pal2, {0, 1, 0, 0});
    Bytes header64 = ok8;
    // The header length is a little-endian number at byte 14. The sizes tried here are below 256,
    // so replacing its lowest byte is enough.
    header64[14] = 64;
    Bytes header124 = ok8, header12 = ok8;
    header124[14] = 124;
    header12[14] = 12;
    // Run-length data comes in pairs of count and index. A count of 0 is an escape: 0 ends the
    // line, 1 ends the picture, 2 jumps right and up, and a larger number starts that many literal
    // indices. So {5, 0} overruns a row of 2, the jump {0, 2, 1, 5} leaves a height of 2, and two
    // line ends move the next run above a height of 1. In rleskip.bmp the jump to column 1, row 1
    // is followed by one pixel, which leaves three unset. The 300 colours are 0x2C + 256, more
    // than 8 bits can name.
    expectRefusals({
        {"planes.bmp", patched(ok8, 26, 2), "its BMP header declares 2 planes of 8 bits per pixel"},
        {"bits.bmp", patched(ok8, 28, 7), "its BMP header declares 1 planes of 7 bits per pixel"},
        {"rle24.bmp", imagefiles::bmpPalette(1, 1, 24, {}, {1, 2, 3, 0}, 1),
         "its BMP header declares compression 1 for 24 bits per pixel"},
        {"fields.bmp", imagefiles::bmpPalette(1, 1, 32, {}, {1, 2, 3, 4}, 3),
         "its BMP header declares compression 3 for 32 bits per pixel"},
        {"colours.bmp", patched(patched(ok8, 46, 0x2C), 47, 1),
         "its BMP header declares 300 colours for 8 bits per pixel"},
        {"index.bmp", imagefiles::bmpPalette(2, 1, 8, pal2, {0, 9, 0, 0}), "a pixel names colour 9 of a palette of 2"},
        {"index4.bmp", imagefiles::bmpPalette(2, 1, 4, pal2, {0x03, 0, 0, 0}),
         "a pixel names colour 3 of a palette of 2"},
        {"rlerun.bmp", imagefiles::bmpPalette(2, 1, 8, pal2, {5, 0, 0, 1}, 1), outside},
        {"rlejump.bmp", imagefiles::bmpPalette(2, 2, 8, pal2, {0, 2, 1, 5, 0, 1}, 1), outside},
        {"rlelines.bmp", imagefiles::bmpPalette(2, 1, 8, pal2, {2, 0, 0, 0, 0, 0, 2, 1, 0, 1}, 1), outside},
        {"rleopen.bmp", imagefiles::bmpPalette(2, 1, 8, pal2, {2, 1}, 1), tooShort},
        {"rleliteral.bmp", imagefiles::bmpPalette(4, 1, 8, pal2, {0, 4, 0, 1}, 1), tooShort},
        // Pixels the decoder would leave as its buffer held: an early end of
        // line, an early end of the picture, a jump, and the same in RLE4.
        {"rleshortline.bmp", imagefiles::bmpPalette(2, 2, 8, pal2, {1, 0, 0, 0, 2, 1, 0, 1}, 1), unset},
        {"rleshortpicture.bmp", imagefiles::bmpPalette(2, 2, 8, pal2, {2, 1, 0, 1}, 1), unset},
        {"rleskip.bmp", imagefiles::bmpPalette(2, 2, 8, pal2, {0, 2, 1, 1, 1, 0, 0, 1}, 1), unset},
        {"rle4short.bmp", imagefiles::bmpPalette(4, 1, 4, pal2, {2, 0x01, 0, 1}, 2), unset},
        {"header.bmp", header64, "its BMP header of 64 bytes is not supported (only the 40-byte header is)"},
        {"v5.bmp", header124, "its BMP header of 124 bytes is not supported (only the 40-byte header is)"},
        {"os2.bmp", header12, "its BMP header of 12 bytes is not supported (only the 40-byte header is)"},
        {"offset.bmp", patched(ok8, 10, 200), tooShort},
    });
}

TEST(DevilLoader, RefusesJpegAndPngHeadersItsDecoderWouldTrust) {
    // After 8 signature bytes and 8 bytes of chunk length and name, the header fields begin at
    // byte 16: width, height, then bit depth at 24, colour type at 25 and interlace method at 28.
    Bytes png = imagefiles::png(1, 1, 2, {1, 2, 3});
    auto patched = [](Bytes b, std::size_t at, std::uint8_t value) {
        // The chunk's checksum is not renewed, so the expected reasons have to come from the
        // fields themselves and not from a checksum test.
        b[at] = value;
        return b;
    };
    // Markers 0xC9 and 0xC3 stand for arithmetic and lossless coding. The progressive file, 0xC2,
    // gets past that check and is refused because its 29 bytes cannot hold 16384 x 4096 pixels.
    // Without a scan, the marker walk meets the end marker too early; without the end marker, the
    // file counts as truncated.
    expectRefusals({
        {"depth.png", patched(png, 24, 3), "its PNG header declares bit depth 3 with colour type 2"},
        {"colour.png", patched(png, 25, 5), "its PNG header declares bit depth 8 with colour type 5"},
        {"palette16.png", patched(patched(png, 24, 16), 25, 3),
         "its PNG header declares bit depth 16 with colour type 3"},
        {"interlace.png", patched(png, 28, 2),
         "its PNG header declares an unknown compression, filter or interlace method"},
        {"soi.jpg", {0xFF, 0xD8, 0xFF}, "the file is truncated"},
        {"precision.jpg", jpeg(0xC0, 12, 8, 8), "its JPEG header declares 12 bits with 1 components"},
        {"arithmetic.jpg", jpeg(0xC9, 8, 8, 8), "its JPEG coding process is not supported"},
        {"lossless.jpg", jpeg(0xC3, 8, 8, 8), "its JPEG coding process is not supported"},
        {"noscan.jpg", jpeg(0xC0, 8, 8, 8, false), "its JPEG markers are damaged or truncated"},
        {"noend.jpg", jpeg(0xC0, 8, 8, 8, true, false), "the file is truncated"},
        {"zero.jpg", jpeg(0xC0, 8, 8, 0), "its header declares a size of 8 x 0 pixels"},
        {"huge.jpg", jpeg(0xC2, 8, 16384, 4096), tooShort},
        {"scanfirst.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0xFF, 0xD9},
         "its JPEG scan comes before its frame header"},
    });
}

namespace {

// With no request the loader chooses the format itself, and the format field then states which one
// it must choose.
struct PixelCase {
    const char* path;
    Bytes bytes;
    std::optional<FormatRequest> request;
    ImageFormat format;
    int width, height;
    Bytes pixels; // bottom row first
};

// The tolerance is the largest difference accepted for a single byte: 0 demands equal pixels, and
// lossy formats pass a few steps.
void expectPixels(const std::vector<PixelCase>& cases, int tolerance = 0) {
    auto fs = std::make_shared<imagefiles::MemoryFiles>();
    for (const PixelCase& c : cases) fs->files[c.path] = c.bytes;
    DevilLoader loader;
    loader.setFileSystem(fs);
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::shared_ptr<Image> image = loader.load(c.path, c.request);
        // A failed ASSERT leaves this helper, so the cases after it are not checked.
        ASSERT_NE(image, nullptr);
        const ImagePlane& plane = *image->planes.at(0);
        EXPECT_EQ(image->pixelFormat, c.format);
        EXPECT_EQ(plane.width, c.width);
        EXPECT_EQ(plane.height, c.height);
        Bytes got(plane.data.begin(), plane.data.end());
        // This has to stop the helper on a mismatch, because the loop below indexes both arrays by
        // the size of got.
        ASSERT_EQ(got.size(), c.pixels.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.pixels[i], tolerance) << "byte " << i;
    }
}

} // namespace

// Palette images come out in their colours, whatever is asked: without a
// request as RGB, and as luminance through their colours.
TEST(DevilLoader, PaletteImagesDecodeToTheirColours) {
    // The fourth byte of each entry is 0, yet the RGBA case expects alpha 255: that byte must not
    // come out as transparency.
    const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 90, 90, 90, 0}; // red, green, blue, grey 90
    const Bytes mapBgr = {0, 0, 255, 0, 255, 0, 255, 0, 0, 90, 90, 90};
    const FormatRequest rgba{ImageFormat::RGBA}, grey{ImageFormat::Luminance};
    // Equal components keep their value under a weighted sum, so the expected luminance does not
    // depend on the weights used.
    const Bytes greyPalette = {90, 90, 90, 0, 200, 200, 200, 0};
    // Packed pixels start at the high bits: in p4.bmp 0x21, 0x30 are the indices 2, 1, 3, and in
    // p1.bmp 0x40 is 0, 1 and 0x80 is 1, 0. The 48 zero bytes fill the 4-bit palette to its 16
    // entries. In rle8.bmp the three literals 2, 3, 0 are followed by a padding byte, since
    // literal data keeps an even length; reading it as part of the next pair would shift
    // everything after it.
    expectPixels({
        // 8 bits, rows bottom first, padded to 4 bytes: bottom red green blue, top grey red green.
        {"p8.bmp",
         imagefiles::bmpPalette(3, 2, 8, palette, {0, 1, 2, 0, 3, 0, 1, 0}),
         std::nullopt,
         ImageFormat::RGB,
         3,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 90, 90, 255, 0, 0, 0, 255, 0}},
        {"p8a.bmp",
         imagefiles::bmpPalette(2, 1, 8, palette, {2, 1, 0, 0}),
         rgba,
         ImageFormat::RGBA,
         2,
         1,
         {0, 0, 255, 255, 0, 255, 0, 255}},
        {"p8grey.bmp",
         imagefiles::bmpPalette(2, 1, 8, greyPalette, {1, 0, 0, 0}),
         grey,
         ImageFormat::Luminance,
         2,
         1,
         {200, 90}},
        {"p4.bmp",
         imagefiles::bmpPalette(3, 1, 4, palette + Bytes(48, 0), {0x21, 0x30, 0, 0}),
         std::nullopt,
         ImageFormat::RGB,
         3,
         1,
         {0, 0, 255, 0, 255, 0, 90, 90, 90}},
        {"p1.bmp",
         imagefiles::bmpPalette(2, 2, 1, greyPalette, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
         std::nullopt,
         ImageFormat::RGB,
         2,
         2,
         {90, 90, 90, 200, 200, 200, 200, 200, 200, 90, 90, 90}},
        // Run-length coded: bottom row a run of two greens and a red, top row three literal indices.
        {"rle8.bmp",
         imagefiles::bmpPalette(3, 2, 8, palette, {2, 1, 1, 0, 0, 0, 0, 3, 2, 3, 0, 0, 0, 1}, 1),
         std::nullopt,
         ImageFormat::RGB,
         3,
         2,
         {0, 255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 90, 90, 90, 255, 0, 0}},
        {"mapped.tga",
         imagefiles::tgaMapped(2, 2, mapBgr, {0, 1, 2, 3}),
         std::nullopt,
         ImageFormat::RGB,
         2,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 90, 90, 90}},
        {"mapped-rgba.tga",
         imagefiles::tgaMapped(2, 1, mapBgr, {3, 1}),
         rgba,
         ImageFormat::RGBA,
         2,
         1,
         {90, 90, 90, 255, 0, 255, 0, 255}},
        {"mapped-grey.tga",
         imagefiles::tgaMapped(2, 1, {90, 90, 90, 200, 200, 200}, {1, 0}),
         grey,
         ImageFormat::Luminance,
         2,
         1,
         {200, 90}},
        // A run of three blues, then one literal grey.
        {"mapped-rle.tga",
         imagefiles::tgaMapped(4, 1, mapBgr, {0x82, 2, 0x00, 3}, true),
         std::nullopt,
         ImageFormat::RGB,
         4,
         1,
         {0, 0, 255, 0, 0, 255, 0, 0, 255, 90, 90, 90}},
        // True colour RLE: a run of two, then two literals (B, G, R in the file).
        {"rle24.tga",
         imagefiles::tgaRle(4, 1, 24, {0x81, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0}),
         std::nullopt,
         ImageFormat::RGB,
         4,
         1,
         {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
    });
}

namespace {

// A file written by ImageMagick's convert from the arguments (and an output
// format prefix such as "PNG8:"); fails the test when convert cannot run.
Bytes convert(const std::string& arguments, const std::string& name, const std::string& prefix = "") {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files.
    auto path = std::filesystem::temp_directory_path() / ("zq_image_" + std::to_string(::getpid()) + "_" + name);
    // The arguments reach the shell as they are, so callers quote parentheses themselves. The
    // prefix touches the quoted path, which makes both one shell word.
    std::string command = "convert " + arguments + " " + prefix + "'" + path.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "ImageMagick's convert could not write " << name
                      << " (scripts/setup.sh installs the imagemagick package)";
        // The empty result loads as nullptr, so expectPixels then fails too, at its null check.
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

} // namespace

// Files as another program writes them: JPEG (lossy: a flat colour comes
// back within a few steps), palette and 16-bit PNG.
TEST(DevilLoader, KeptFormatsFromImageMagickDecodeToTheirColours) {
    const FormatRequest rgba{ImageFormat::RGBA};
    Bytes jpegPixels, palettePixels;
    // 128 pixels of 4 bytes, with alpha 255 because JPEG carries none.
    for (int i = 0; i < 16 * 8; ++i) jpegPixels.insert(jpegPixels.end(), {200, 40, 40, 255});
    expectPixels({{"flat.jpg", convert("-size 16x8 'xc:rgb(200,40,40)' -quality 95", "flat.jpg"), rgba,
                   ImageFormat::RGBA, 16, 8, jpegPixels}},
                 6);
    // Half of 255 is 127.5, so either neighbour is a fair result, and the tolerance of 2 also
    // leaves room for the lossy coding.
    expectPixels(
        {
            {"grey.jpg", convert("-size 8x8 'xc:gray(50%)' -colorspace Gray", "grey.jpg"), std::nullopt,
             ImageFormat::Luminance, 8, 8, Bytes(64, 128)},
        },
        2);
    // These formats are lossless, so the match is exact. The drawn line covers the top row, which
    // comes last in the result. 16-bit samples are narrowed to 8 bits, and the 16-bit grey PNG is
    // expected as RGB when nothing is asked, unlike the grey JPEG above. The BMP3: prefix makes
    // convert write the 40-byte header that the loader requires.
    expectPixels({
        // Two colours, bottom row red, top row blue.
        {"palette.png",
         convert("-size 2x2 xc:red -fill blue -draw 'line 0,0 1,0'", "palette.png", "PNG8:"),
         std::nullopt,
         ImageFormat::RGB,
         2,
         2,
         {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}},
        {"deep.png",
         convert("-size 1x1 'xc:rgb(255,0,0)' -depth 16", "deep.png", "PNG48:"),
         rgba,
         ImageFormat::RGBA,
         1,
         1,
         {255, 0, 0, 255}},
        {"grey16.png",
         convert("-size 1x1 'xc:gray(100%)' -depth 16 -define png:bit-depth=16 -define png:color-type=0", "grey16.png"),
         std::nullopt,
         ImageFormat::RGB,
         1,
         1,
         {255, 255, 255}},
        {"v5.bmp",
         convert("-size 1x1 'xc:rgb(10,20,30)' -type TrueColor", "v3.bmp", "BMP3:"),
         std::nullopt,
         ImageFormat::RGB,
         1,
         1,
         {10, 20, 30}},
    });
}
