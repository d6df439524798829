#pragma once
// Checks the size an image file declares before it is handed to the
// decoder, which is not safe against absurd or truncated headers.

#include "zq/image/ImageLoadException.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace zq::image {

// Largest accepted width or height, and pixel count.
inline constexpr std::uint32_t maxImageSide = 16384;
inline constexpr std::uint64_t maxImagePixels = 64ull << 20;

// Throws ImageLoadException (naming path) when the bytes are a PNG, BMP or
// TGA image whose declared width or height is 0 or above the limits, or
// whose declared pixels cannot fit in the file, or a PNG whose chunks end
// before its end chunk; other content passes.
void checkImageHeader(std::span<const std::uint8_t> bytes, const std::string& path);

} // namespace zq::image
