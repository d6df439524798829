#pragma once
// Recognises an image file's format by its signature and checks every
// header field the decoder of that format relies on, before the bytes are
// handed to DevIL, which is not safe against absurd, inconsistent or
// truncated files. Only the formats checked here are ever decoded.

#include "zq/image/ImageLoadException.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace zq::image {

// Largest accepted width or height, and pixel count.
inline constexpr std::uint32_t maxImageSide = 16384;
inline constexpr std::uint64_t maxImagePixels = 64ull << 20;

enum class ImageFileType { Png, Jpeg, Bmp, Tga };

// What the checked header declares.
struct ImageFileInfo {
    ImageFileType type;
    std::uint32_t width;
    std::uint32_t height;
};

// The format and size of a file that passed every check. Throws
// ImageLoadException naming path for content in any other format ("its
// format is not supported"), and for a header whose size is 0 or above the
// limits, whose fields contradict each other or the format, whose pixel
// data does not fit in the file, or whose palette indices or run-length
// packets point outside the palette or the image.
ImageFileInfo checkImageFile(std::span<const std::uint8_t> bytes, const std::string& path);

} // namespace zq::image
