/*
 * Keeps in memory what texture and font code would otherwise hand to a graphics back end. The font
 * renderer wires its icon cache to its own texture recorder, so what the cache creates there can
 * be read from textures. Its setters hold the current texture, coordinate and blend mode, and
 * vertex() copies them into a corner, so they must be called before the vertex they apply to.
 */
#pragma once
// Test doubles for the texture side of the toolkit: a texture maker that
// records what it creates and uploads, and a font renderer that records the
// quads fonts emit, over an icon cache of its own.

#include "zq/wendel/FontRenderer.hpp"
#include "zq/wendel/IconCache.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace zq::wendel::test {

class RecordingTextures : public TextureMngr {
public:
    struct Made : Texture {
        vec2i size;
        numra::core::vec4 fill;
    };
    struct Update {
        const Texture* texture;
        vec2i origin, size;
        std::vector<std::uint8_t> pixels;
    };

    TexturePtr createTexture(vec2i size, numra::core::vec4 fill) override {
        auto t = std::make_shared<Made>();
        t->size = size;
        t->fill = fill;
        // Ownership is shared with the caller, so a texture made here outlives the caller's handle
        // and can still be compared with the bare pointers in updates.
        made.push_back(t);
        return t;
    }
    void updateTexture(const Texture& texture, vec2i origin, vec2i size, const std::uint8_t* pixels) override {
        // The bytes are copied, so the caller may reuse its buffer. Four bytes a pixel without row
        // gaps: 3 by 2 pixels copy 24.
        updates.push_back({&texture, origin, size,
                           std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(size.x) * size.y * 4)});
    }

    std::vector<std::shared_ptr<Made>> made;
    std::vector<Update> updates;
};

class RecordingFontRenderer : public FontRenderer {
public:
    struct Corner {
        vec2 position, texCoord;
        const Texture* texture;
        int blendMode;
    };

    RecordingFontRenderer() { icons.setTextureMngr(&textures); }

    void setTexture(const Texture& texture) override { current = &texture; }
    void setBlendMode(int mode) override {
        blendMode = mode;
        blendModes.push_back(mode);
    }
    void texCoord(vec2 coordinate) override { uv = coordinate; }
    void color(numra::core::vec4) override {}
    void vertex(vec2 position) override { corners.push_back({position, uv, current, blendMode}); }
    IconCache& iconCache() override { return icons; }

    // Declared before icons, which is given its address, so it is built first and destroyed last.
    RecordingTextures textures;
    IconCache icons;
    const Texture* current = nullptr;
    vec2 uv{0, 0};
    int blendMode = 0;
    std::vector<int> blendModes;
    std::vector<Corner> corners;
};

} // namespace zq::wendel::test
