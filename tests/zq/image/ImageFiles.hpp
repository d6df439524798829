#pragma once
// Tiny image files built in memory for the image tests: uncompressed PNG
// (stored deflate blocks), TGA (true colour, grey, colour-mapped, run-length
// coded) and BMP (palette, run-length coded), and a file system holding
// files in memory.

#include "zq/image/FileSystem.hpp"

#include <cstdint>
#include <map>
#include <memory>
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

inline void put32le(Bytes& out, std::uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

// A TGA header alone: image type, colour-map type and map (length, entry
// bits), size, bits per pixel; rows bottom first.
inline Bytes tgaHeader(std::uint8_t type, std::uint8_t mapType, std::uint16_t mapLength, std::uint8_t mapBits,
                       std::uint16_t width, std::uint16_t height, std::uint8_t bits) {
    Bytes out = {0, mapType, type, 0, 0};
    put16le(out, mapLength);
    out.push_back(mapBits);
    out.insert(out.end(), {0, 0, 0, 0});
    put16le(out, width);
    put16le(out, height);
    out.push_back(bits);
    out.push_back(bits == 32 ? 8 : 0);
    return out;
}

// Colour-mapped TGA (type 1, or 9 run-length coded: then data holds the
// packets): a map of 24-bit B, G, R entries, then 8-bit indices.
inline Bytes tgaMapped(std::uint16_t width, std::uint16_t height, const Bytes& mapBgr, const Bytes& data,
                       bool rle = false) {
    Bytes out = tgaHeader(rle ? 9 : 1, 1, static_cast<std::uint16_t>(mapBgr.size() / 3), 24, width, height, 8);
    out.insert(out.end(), mapBgr.begin(), mapBgr.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Run-length coded true-colour TGA (type 10) with the given packets.
inline Bytes tgaRle(std::uint16_t width, std::uint16_t height, std::uint8_t bits, const Bytes& packets) {
    Bytes out = tgaHeader(10, 0, 0, 0, width, height, bits);
    out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

// BMP with a 40-byte header and a palette of B, G, R, 0 entries; data is
// the rows bottom first, each padded to 4 bytes (compression 0), or the
// run-length stream (compression 1 for 8 bits, 2 for 4 bits).
inline Bytes bmpPalette(std::int32_t width, std::int32_t height, std::uint16_t bits, const Bytes& paletteBgrx,
                        const Bytes& data, std::uint32_t compression = 0) {
    std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(paletteBgrx.size());
    Bytes out = {'B', 'M'};
    put32le(out, offset + static_cast<std::uint32_t>(data.size()));
    put32le(out, 0);
    put32le(out, offset);
    put32le(out, 40);
    put32le(out, static_cast<std::uint32_t>(width));
    put32le(out, static_cast<std::uint32_t>(height));
    put16le(out, 1);
    put16le(out, bits);
    put32le(out, compression);
    put32le(out, static_cast<std::uint32_t>(data.size()));
    put32le(out, 2835);
    put32le(out, 2835);
    put32le(out, static_cast<std::uint32_t>(paletteBgrx.size() / 4));
    put32le(out, 0);
    out.insert(out.end(), paletteBgrx.begin(), paletteBgrx.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Files held in memory by path.
struct MemoryFiles : zq::image::FileSystem {
    std::map<std::string, Bytes, std::less<>> files;

    struct Stream : zq::image::InputStream {
        Bytes bytes;
        explicit Stream(Bytes b) : bytes(std::move(b)) {}
        Bytes readAll() override { return bytes; }
        void close() override {}
    };
    struct Entry : zq::image::FileEntry {
        const Bytes* bytes;
        explicit Entry(const Bytes* b) : bytes(b) {}
        bool exists() const override { return bytes != nullptr; }
        std::unique_ptr<zq::image::InputStream> openRead() override { return std::make_unique<Stream>(*bytes); }
    };
    std::shared_ptr<zq::image::FileEntry> lookup(std::string_view path) override {
        auto it = files.find(path);
        return std::make_shared<Entry>(it == files.end() ? nullptr : &it->second);
    }
};

} // namespace imagefiles
