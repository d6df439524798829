#pragma once
// Decoded images: one or more planes of pixel bytes, rows from the bottom
// row up, each row left to right.

#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/utils/Memory.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zq::image {

// Pixel layout of a plane: bytes per pixel 1 (luminance), 3 (R, G, B) or 4 (R, G, B, A).
enum class ImageFormat : std::int32_t { Luminance = 0, RGB = 1, RGBA = 2 };
// Component type of a plane; every plane holds unsigned bytes.
enum class DataFormat : std::int32_t { UnsignedByte = 0 };

// What a caller asks a loader to deliver.
struct FormatRequest {
    ImageFormat pixelFormat = ImageFormat::RGBA;
    DataFormat extraFormat = DataFormat::UnsignedByte;
};

class ImagePlane {
public:
    ImagePlane() = default;
    ImagePlane(const ImagePlane&) = delete;
    ImagePlane& operator=(const ImagePlane&) = delete;
    virtual ~ImagePlane();

    // A new plane with its own copy of the bytes.
    virtual std::shared_ptr<ImagePlane> dup() const;
    virtual numra::core::vec2i size() const;

    utils::NativeArray<std::uint8_t> data; // owned; released with the plane
    std::shared_ptr<const std::string> name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 1;
};

class Image {
public:
    virtual ~Image() = default;
    // A new image holding a copy of every plane.
    virtual std::shared_ptr<Image> dup() const;

    std::vector<std::shared_ptr<ImagePlane>> planes;
    ImageFormat pixelFormat = ImageFormat::RGB;
    DataFormat extraFormat = DataFormat::UnsignedByte;
};

} // namespace zq::image
