#include "zq/image/ImageFileCheck.hpp"

#include "zq/utils/Meta.hpp"

#include <cstring>

namespace zq::image {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint32_t be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

[[noreturn]] void reject(const std::string& path, std::string_view why) {
    throw ImageLoadException(utils::format("Refusing to decode image '{}': {}", path, why));
}

[[noreturn]] void rejectShort(const std::string& path) {
    reject(path, "the file is shorter than the pixels its header declares");
}

void checkSize(std::uint64_t width, std::uint64_t height, const std::string& path) {
    if (width == 0 || height == 0 || width > maxImageSide || height > maxImageSide || width * height > maxImagePixels)
        reject(path, utils::format("its header declares a size of {} x {} pixels", width, height));
}

// ---------------------------------------------------------------- PNG

bool isPng(Bytes b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), signature, 8) == 0;
}

ImageFileInfo checkPng(Bytes b, const std::string& path) {
    // Signature, then the IHDR chunk: length 13, type, width, height
    // (big-endian), bit depth, colour type, compression, filter, interlace.
    if (b.size() < 8 + 8 + 13 || be32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        reject(path, "its PNG header is truncated");
    std::uint32_t width = be32(b.data() + 16), height = be32(b.data() + 20);
    checkSize(width, height, path);
    std::uint8_t depth = b[24], colourType = b[25];
    // Samples per pixel of each colour type, and the bit depths it allows (as a bit set).
    static const std::uint8_t channels[7] = {1, 0, 3, 1, 2, 0, 4};
    static const std::uint32_t depths[7] = {0x10116, 0, 0x10100, 0x00116, 0x10100, 0, 0x10100};
    if (colourType > 6 || depth > 16 || !(depths[colourType] & (1u << depth)))
        reject(path, utils::format("its PNG header declares bit depth {} with colour type {}", depth, colourType));
    if (b[26] != 0 || b[27] != 0 || b[28] > 1)
        reject(path, "its PNG header declares an unknown compression, filter or interlace method");
    // Every chunk (length, type, data, CRC) must lie inside the file, up to IEND.
    std::uint64_t compressed = 0;
    for (std::uint64_t at = 8; at + 12 <= b.size();) {
        std::uint64_t length = be32(b.data() + at);
        if (at + 12 + length > b.size()) break;
        if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0) compressed += length;
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) {
            // Deflate packs at most about 1032 bytes into one; the rows hold
            // a filter byte and the samples of each pixel.
            std::uint64_t raw =
                std::uint64_t{height} * (1 + (std::uint64_t{width} * channels[colourType] * depth + 7) / 8);
            if (compressed * 1100 < raw) rejectShort(path);
            return {ImageFileType::Png, width, height};
        }
        at += 12 + length;
    }
    reject(path, "the file is truncated");
}

// ---------------------------------------------------------------- JPEG

bool isJpeg(Bytes b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

ImageFileInfo checkJpeg(Bytes b, const std::string& path) {
    std::uint32_t width = 0, height = 0;
    bool frame = false;
    std::size_t at = 2;
    for (;;) {
        // A marker: 0xFF (and any fill bytes), then its code.
        if (at >= b.size() || b[at] != 0xFF) reject(path, "its JPEG markers are damaged or truncated");
        while (at < b.size() && b[at] == 0xFF) ++at;
        if (at >= b.size()) reject(path, "the file is truncated");
        std::uint8_t marker = b[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00)
            reject(path, "its JPEG markers are damaged or truncated");
        if (at + 2 > b.size()) reject(path, "the file is truncated");
        std::size_t length = be16(b.data() + at);
        if (length < 2 || at + length > b.size()) reject(path, "the file is truncated");
        const std::uint8_t* segment = b.data() + at + 2;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Start of frame: baseline, extended or progressive Huffman coding only.
            if (marker > 0xC2) reject(path, "its JPEG coding process is not supported");
            if (frame) reject(path, "its JPEG header declares two frames");
            if (length < 8) reject(path, "its JPEG header is truncated");
            std::uint32_t components = segment[5];
            if (segment[0] != 8 || (components != 1 && components != 3) || length != 8 + 3 * components)
                reject(path,
                       utils::format("its JPEG header declares {} bits with {} components", segment[0], components));
            for (std::uint32_t c = 0; c < components; ++c) {
                std::uint8_t sampling = segment[6 + 3 * c + 1];
                if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4)
                    reject(path, "its JPEG header declares an invalid sampling factor");
            }
            height = be16(segment + 1);
            width = be16(segment + 3);
            checkSize(width, height, path);
            frame = true;
        } else if (marker == 0xDA) {
            // Start of scan: the coded data follows; its end marker must be in the file.
            if (!frame) reject(path, "its JPEG scan comes before its frame header");
            bool ended = false;
            for (std::size_t i = at + length; i + 1 < b.size() && !ended; ++i) ended = b[i] == 0xFF && b[i + 1] == 0xD9;
            if (!ended) reject(path, "the file is truncated");
            // Even a flat picture takes about a bit for each 8 x 8 block of each component.
            if (std::uint64_t{width} * height > std::uint64_t{b.size()} * 1024) rejectShort(path);
            return {ImageFileType::Jpeg, width, height};
        }
        at += length;
    }
}

// ---------------------------------------------------------------- palette indices

// Checks that every index of a row of packed palette pixels (1, 4 or 8 bits,
// high bits first) names a colour of the palette.
void checkIndices(const std::uint8_t* row, std::uint64_t pixels, std::uint32_t bits, std::uint32_t colours,
                  const std::string& path) {
    for (std::uint64_t x = 0; x < pixels; ++x) {
        std::uint32_t index = bits == 8   ? row[x]
                              : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                          : (row[x / 8] >> (7 - x % 8)) & 1;
        if (index >= colours) reject(path, utils::format("a pixel names colour {} of a palette of {}", index, colours));
    }
}

// ---------------------------------------------------------------- BMP

bool isBmp(Bytes b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

// Walks run-length coded BMP pixels (RLE8 for 8 bits, RLE4 for 4): every
// run and jump stays inside the image, every index inside the palette,
// every byte inside the file, and every pixel is set. The decoder leaves
// pixels that a jump, an early end of line or an early end of the picture
// skips as whatever its buffer held, which need not name a palette colour.
void checkBmpRle(Bytes b, std::size_t at, std::uint64_t width, std::uint64_t height, std::uint32_t bits,
                 std::uint32_t colours, const std::string& path) {
    std::uint64_t x = 0, y = 0;
    auto index = [bits](std::uint8_t value, std::uint64_t i) {
        return bits == 8 ? std::uint32_t{value} : std::uint32_t((value >> (i % 2 ? 0 : 4)) & 15);
    };
    auto outside = [&] { reject(path, "its run-length data runs outside the image"); };
    auto unset = [&] { reject(path, "its run-length data leaves pixels unset"); };
    for (;;) {
        if (at + 2 > b.size()) rejectShort(path);
        std::uint8_t count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) { // a run of one value (RLE4: two alternating indices)
            if (y >= height || x + count > width) outside();
            for (std::uint32_t i = 0; i < count && i < 2; ++i)
                if (index(value, i) >= colours)
                    reject(path, utils::format("a pixel names colour {} of a palette of {}", index(value, i), colours));
            x += count;
        } else if (value == 0) { // end of line
            if (y >= height) outside();
            if (x != width) unset();
            x = 0;
            ++y;
        } else if (value == 1) { // end of the picture, after the last row or at its end
            if (!(y == height || (y + 1 == height && x == width))) unset();
            return;
        } else if (value == 2) { // jump right and up
            if (at + 2 > b.size()) rejectShort(path);
            const std::uint8_t right = b[at], up = b[at + 1];
            x += right;
            y += up;
            at += 2;
            if (x > width || y > height) outside();
            if (right != 0 || up != 0) unset();
        } else { // value literal pixels, padded to an even number of bytes
            std::uint64_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (y >= height || x + value > width) outside();
            if (at + bytes > b.size()) rejectShort(path);
            checkIndices(b.data() + at, value, bits, colours, path);
            x += value;
            at += bytes + bytes % 2;
        }
    }
}

ImageFileInfo checkBmp(Bytes b, const std::string& path) {
    if (b.size() < 26) reject(path, "its BMP header is truncated");
    std::uint32_t dataOffset = le32(b.data() + 10);
    std::uint32_t infoSize = le32(b.data() + 14);
    // The 40-byte header is the one the decoder reads (not the OS/2 or the
    // later, longer ones).
    if (infoSize != 40)
        reject(path,
               utils::format("its BMP header of {} bytes is not supported (only the 40-byte header is)", infoSize));
    if (b.size() < 14 + 40) reject(path, "its BMP header is truncated");
    auto w = static_cast<std::int32_t>(le32(b.data() + 18));
    auto h = static_cast<std::int32_t>(le32(b.data() + 22)); // negative: rows top-down
    std::uint64_t width = w < 0 ? 0 : static_cast<std::uint64_t>(w);
    bool topDown = h < 0;
    std::uint64_t height = topDown ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(h))
                                   : static_cast<std::uint64_t>(h);
    std::uint64_t planes = le16(b.data() + 26), bits = le16(b.data() + 28);
    std::uint64_t compression = le32(b.data() + 30), coloursUsed = le32(b.data() + 46);
    checkSize(width, height, path);
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        reject(path, utils::format("its BMP header declares {} planes of {} bits per pixel", planes, bits));
    // 0 uncompressed; 1 run-length coded 8 bits, 2 run-length coded 4 bits (bottom-up only).
    if (compression > 2 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression != 0 && topDown))
        reject(path, utils::format("its BMP header declares compression {} for {} bits per pixel", compression, bits));

    std::uint64_t paletteEnd = 14 + std::uint64_t{infoSize};
    std::uint32_t colours = 0;
    if (bits <= 8) {
        std::uint64_t most = 1ull << bits;
        if (coloursUsed > most)
            reject(path, utils::format("its BMP header declares {} colours for {} bits per pixel", coloursUsed, bits));
        colours = static_cast<std::uint32_t>(coloursUsed ? coloursUsed : most);
        paletteEnd += colours * 4; // B, G, R, 0
    }
    if (paletteEnd > b.size() || dataOffset < paletteEnd || dataOffset > b.size()) rejectShort(path);

    if (compression != 0) {
        checkBmpRle(b, dataOffset, width, height, static_cast<std::uint32_t>(bits), colours, path);
    } else {
        std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
        if (std::uint64_t{dataOffset} + rowBytes * height > b.size()) rejectShort(path);
        if (bits <= 8)
            for (std::uint64_t y = 0; y < height; ++y)
                checkIndices(b.data() + dataOffset + y * rowBytes, width, static_cast<std::uint32_t>(bits), colours,
                             path);
    }
    return {ImageFileType::Bmp, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// ---------------------------------------------------------------- TGA

// TGA has no signature: a file is taken for one when its colour-map type
// and image type are known and agree (1 colour-mapped, 2 true colour,
// 3 grey; plus 8 when run-length coded; only colour-mapped images carry a map).
bool isTga(Bytes b) {
    if (b.size() < 18 || b[1] > 1) return false;
    std::uint8_t type = b[2];
    bool mapped = type == 1 || type == 9;
    bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
    return known && mapped == (b[1] == 1);
}

ImageFileInfo checkTga(Bytes b, const std::string& path) {
    std::uint8_t type = b[2];
    bool mapped = (type & 7) == 1, grey = (type & 7) == 3, rle = type >= 8;
    std::uint64_t idLength = b[0];
    std::uint32_t mapFirst = le16(b.data() + 3), mapLength = le16(b.data() + 5), mapEntryBits = b[7];
    std::uint32_t width = le16(b.data() + 12), height = le16(b.data() + 14), bits = b[16];
    checkSize(width, height, path);
    bool bitsFit = mapped ? bits == 8 : grey ? bits == 8 : (bits == 15 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsFit) reject(path, utils::format("its TGA header declares {} bits per pixel", bits));
    if (b[17] & 0xC0) reject(path, "its TGA header declares interleaved rows");
    std::uint64_t pixelBytes = (bits + 7) / 8;
    std::uint64_t at = 18 + idLength;
    if (mapped) {
        if (mapFirst != 0 || mapLength == 0 || mapLength > 256 ||
            (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32))
            reject(path, utils::format("its TGA header declares a colour map of {} entries from {} of {} bits",
                                       mapLength, mapFirst, mapEntryBits));
        at += std::uint64_t{mapLength} * ((mapEntryBits + 7) / 8);
    }
    auto checkMapped = [&](const std::uint8_t* p, std::uint64_t n) {
        if (mapped) checkIndices(p, n, 8, mapLength, path);
    };
    std::uint64_t pixels = std::uint64_t{width} * height;
    if (!rle) {
        if (at + pixels * pixelBytes > b.size()) rejectShort(path);
        checkMapped(b.data() + at, pixels);
        return {ImageFileType::Tga, width, height};
    }
    // Run-length packets: a header byte, then one value for a run of up to
    // 128 pixels, or up to 128 literal values. They must cover the image
    // exactly, inside the file.
    for (std::uint64_t done = 0; done < pixels;) {
        if (at >= b.size()) rejectShort(path);
        std::uint8_t header = b[at++];
        std::uint64_t count = (header & 0x7F) + 1;
        std::uint64_t values = header & 0x80 ? 1 : count;
        if (done + count > pixels) reject(path, "its run-length data runs outside the image");
        if (at + values * pixelBytes > b.size()) rejectShort(path);
        checkMapped(b.data() + at, values);
        at += values * pixelBytes;
        done += count;
    }
    return {ImageFileType::Tga, width, height};
}

} // namespace

ImageFileInfo checkImageFile(std::span<const std::uint8_t> bytes, const std::string& path) {
    if (isPng(bytes)) return checkPng(bytes, path);
    if (isJpeg(bytes)) return checkJpeg(bytes, path);
    if (isBmp(bytes)) return checkBmp(bytes, path);
    if (isTga(bytes)) return checkTga(bytes, path);
    reject(path, "its format is not supported (only PNG, JPEG, BMP and TGA are)");
}

} // namespace zq::image
