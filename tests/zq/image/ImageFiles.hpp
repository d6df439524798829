#pragma once
// Tiny image files built in memory for the image tests: uncompressed PNG
// (stored deflate blocks) and TGA.

#include <cstdint>
#include <string>
#include <vector>

namespace imagefiles {

using Bytes = std::vector<std::uint8_t>;

inline void put32be(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void put16le(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32be(out, crc32(typed.data(), typed.size()));
}

// colourType 0 grey (1 byte per pixel), 2 RGB (3), 6 RGBA (4); rows top row first.
inline Bytes png(std::uint32_t width, std::uint32_t height, std::uint8_t colourType, const Bytes& pixels) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    put32be(header, width);
    put32be(header, height);
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    pngChunk(out, "IHDR", header);

    std::size_t rowBytes = pixels.size() / height;
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
    }
    Bytes z = {0x78, 0x01, 0x01}; // zlib header, one final stored block
    put16le(z, static_cast<std::uint32_t>(raw.size()));
    put16le(z, static_cast<std::uint32_t>(~raw.size() & 0xFFFF));
    z.insert(z.end(), raw.begin(), raw.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, (b << 16) | a);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", {});
    return out;
}

// Uncompressed true-colour (type 2) or grey (type 3) TGA; pixels in file
// order (B, G, R[, A] or grey), rows top first when topFirst is set.
inline Bytes tga(std::uint16_t width, std::uint16_t height, std::uint8_t bits, bool topFirst, const Bytes& pixels,
                 std::uint8_t type = 2) {
    Bytes out = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16le(out, width);
    put16le(out, height);
    out.push_back(bits);
    out.push_back(static_cast<std::uint8_t>((topFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0)));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace imagefiles
