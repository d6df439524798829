#pragma once
// The image loader's failure: a file it refuses or cannot decode.

#include "zq/core/Exception.hpp"

namespace zq::image {

class ImageLoadException : public core::Exception {
public:
    using core::Exception::Exception;
    const char* typeName() const noexcept override { return "zq.image.DevilLoader.ImageLoadException"; }
};

} // namespace zq::image
