#pragma once
// Texture handles and the texture maker of a drawing back end.

#include "zq/numra/core/LinearAlgebra.hpp"

#include <cstdint>
#include <memory>

namespace zq::wendel {

// A handle only the back end that created it can interpret.
class Texture {
public:
    virtual ~Texture() = default;
};

// Textures are shared by whoever draws with them (icon-cache pages, glyphs,
// style images, queued batches); the back end's icon cache keeps them alive.
using TexturePtr = std::shared_ptr<Texture>;

// Creates and fills textures; the icon cache is its user.
class TextureMngr {
public:
    virtual ~TextureMngr() = default;
    // A new texture of size pixels, every pixel the fill colour (RGBA, 0 to 1).
    virtual TexturePtr createTexture(numra::core::vec2i size, numra::core::vec4 fill) = 0;
    // Replaces size.x * size.y RGBA pixels (4 bytes each, rows in the order
    // given) of the texture, starting at origin.
    virtual void updateTexture(const Texture& texture, numra::core::vec2i origin, numra::core::vec2i size,
                               const std::uint8_t* pixels) = 0;
};

} // namespace zq::wendel
