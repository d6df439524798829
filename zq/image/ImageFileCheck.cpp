#include "zq/image/ImageFileCheck.hpp"

#include "zq/utils/Meta.hpp"

#include <algorithm>
#include <cstring>

namespace zq::image {

namespace {

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

[[noreturn]] void reject(const std::string& path, std::string_view why) {
    throw ImageLoadException(utils::format("Refusing to decode image '{}': {}", path, why));
}

void checkSize(std::uint64_t width, std::uint64_t height, const std::string& path) {
    if (width == 0 || height == 0 || width > maxImageSide || height > maxImageSide || width * height > maxImagePixels)
        reject(path, utils::format("its header declares a size of {} x {} pixels", width, height));
}

bool isPng(std::span<const std::uint8_t> b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), signature, 8) == 0;
}

void checkPng(std::span<const std::uint8_t> b, const std::string& path) {
    // Signature, then the IHDR chunk: length, type, width, height (big-endian).
    if (b.size() < 8 + 8 + 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        reject(path, "its PNG header is truncated");
    std::uint64_t width = be32(b.data() + 16), height = be32(b.data() + 20);
    checkSize(width, height, path);
    // Every chunk (length, type, data, CRC) must lie inside the file, up to IEND.
    std::uint64_t compressed = 0;
    for (std::uint64_t at = 8; at + 12 <= b.size();) {
        std::uint64_t length = be32(b.data() + at);
        if (at + 12 + length > b.size()) break;
        if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0) compressed += length;
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) {
            // Deflate packs at most about 1032 bytes into one; the rows hold
            // a filter byte and the samples of each pixel.
            static const std::uint8_t channels[7] = {1, 0, 3, 1, 2, 0, 4};
            std::uint64_t perPixel = b[25] < 7 ? channels[b[25]] * std::uint64_t{b[24]} : 0;
            std::uint64_t raw = height * (1 + (width * perPixel + 7) / 8);
            if (compressed * 1100 < raw) reject(path, "the file is shorter than the pixels its header declares");
            return;
        }
        at += 12 + length;
    }
    reject(path, "the file is truncated");
}

bool isBmp(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

void checkBmp(std::span<const std::uint8_t> b, const std::string& path) {
    if (b.size() < 26) reject(path, "its BMP header is truncated");
    std::uint32_t dataOffset = le32(b.data() + 10);
    std::uint32_t infoSize = le32(b.data() + 14);
    std::uint64_t width, height, bits, compression = 0;
    if (infoSize == 12) { // OS/2 header: 16-bit sizes
        width = le16(b.data() + 18);
        height = le16(b.data() + 20);
        bits = le16(b.data() + 24);
    } else {
        if (b.size() < 34) reject(path, "its BMP header is truncated");
        auto w = static_cast<std::int32_t>(le32(b.data() + 18));
        auto h = static_cast<std::int32_t>(le32(b.data() + 22)); // negative: rows top-down
        width = w < 0 ? 0 : static_cast<std::uint64_t>(w);
        height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        bits = le16(b.data() + 28);
        compression = le32(b.data() + 30);
    }
    checkSize(width, height, path);
    if (compression == 0) {
        std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
        if (std::uint64_t{dataOffset} + rowBytes * height > b.size())
            reject(path, "the file is shorter than the pixels its header declares");
    }
}

// Image types: 1 colour-mapped, 2 true colour, 3 grey; plus 8 when run-length encoded.
bool mayBeTga(std::span<const std::uint8_t> b) {
    if (b.size() < 3 || b[1] > 1) return false;
    std::uint8_t type = b[2];
    return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

void checkTga(std::span<const std::uint8_t> b, const std::string& path) {
    if (b.size() < 18) reject(path, "its TGA header is truncated");
    std::uint64_t idLength = b[0];
    bool colourMapped = b[1] == 1;
    std::uint64_t mapLength = le16(b.data() + 5), mapEntryBits = b[7];
    std::uint64_t width = le16(b.data() + 12), height = le16(b.data() + 14), bits = b[16];
    checkSize(width, height, path);
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        reject(path, utils::format("its TGA header declares {} bits per pixel", bits));
    std::uint64_t pixelBytes = (bits + 7) / 8;
    std::uint64_t pixels = width * height;
    std::uint64_t need = 18 + idLength + (colourMapped ? mapLength * ((mapEntryBits + 7) / 8) : 0);
    // Unpacked pixels take their full size; a run-length packet holds at
    // most 128 pixels in one header byte and one pixel value.
    need += b[2] < 8 ? pixels * pixelBytes : (pixels + 127) / 128 * (1 + pixelBytes);
    if (need > b.size()) reject(path, "the file is shorter than the pixels its header declares");
}

} // namespace

void checkImageHeader(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (isPng(bytes))
        checkPng(bytes, path);
    else if (isBmp(bytes))
        checkBmp(bytes, path);
    else if (mayBeTga(bytes))
        checkTga(bytes, path);
}

} // namespace zq::image
