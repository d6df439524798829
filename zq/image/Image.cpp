/*
 * Frees a plane's pixel bytes along with it, and copies planes and images so that changing a
 * copy's pixels leaves the original's alone.
 */
#include "zq/image/Image.hpp"

#include <cstring>

namespace zq::image {

ImagePlane::~ImagePlane() { utils::free(data); }

std::shared_ptr<ImagePlane> ImagePlane::dup() const {
    auto copy = std::make_shared<ImagePlane>();
    utils::alloc(copy->data, data.length, false);
    // An empty plane may have a null pointer, which memcpy must not be given.
    if (data.length > 0) std::memcpy(copy->data.ptr, data.ptr, data.length);
    // Shared, not copied: the string is const.
    copy->name = name;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    return copy;
}

numra::core::vec2i ImagePlane::size() const { return numra::core::vec2i::make(width, height); }

std::shared_ptr<Image> Image::dup() const {
    auto copy = std::make_shared<Image>();
    for (const auto& plane : planes) copy->planes.push_back(plane->dup());
    copy->pixelFormat = pixelFormat;
    copy->extraFormat = extraFormat;
    return copy;
}

} // namespace zq::image
