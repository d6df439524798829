#pragma once
// What fonts need of a drawing back end: textured quads in window
// coordinates and the icon cache their glyphs are packed into.

#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/wendel/Texture.hpp"

namespace zq::wendel {

class IconCache;

// Blend modes of queued drawing: 0 and 2 plain alpha blending, 1 two-pass
// sub-pixel text blending.
enum BlendMode : int { BlendAlpha = 0, BlendSubpixelText = 1, BlendDefault = 2 };

// The same operations as the GuiRenderer operations of the same names, so a
// back end implements both interfaces with one set of overrides.
class FontRenderer {
public:
    virtual ~FontRenderer() = default;
    virtual void setTexture(const Texture& texture) = 0;
    virtual void setBlendMode(int mode) = 0;
    virtual void texCoord(numra::core::vec2 coordinate) = 0;
    virtual void color(numra::core::vec4 rgba) = 0;
    // One quad corner exactly at the position passed; four make a quad.
    virtual void vertex(numra::core::vec2 position) = 0;
    virtual IconCache& iconCache() = 0;
};

} // namespace zq::wendel
