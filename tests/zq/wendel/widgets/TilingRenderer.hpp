#pragma once
// A recording renderer that "loads" style images the way the real one does
// on setStyle (texture, texture corners, pixel size) from a table of known
// picture sizes, and gathers the textured quads drawn as corner lists.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/Texture.hpp"

namespace zq::wendel::test {

class TilingRenderer : public RecordingRenderer {
public:
    struct Corner {
        vec2 uv;
        vec2 position;
    };
    struct Quad {
        Corner corners[4];
        float left() const { return corners[0].position.x; }
        float right() const { return corners[2].position.x; }
    };

    // Texture corners every loaded picture gets (a block inside a page).
    static constexpr float s0 = 0.25f, t0 = 0.5f, s1 = 0.75f, t1 = 0.625f;

    // Pictures the "loader" knows; any other file fails to load.
    std::map<std::string, vec2i> pictures;

    void setStyle(const Style* s) override {
        RecordingRenderer::setStyle(s);
        if (!s || !s->image.isSet || !s->image.get()) return;
        ImageStyle& image = *s->image.get();
        const auto known = pictures.find(image.file);
        if (image.texture || known == pictures.end()) return;
        image.texture = std::make_shared<Texture>();
        image.size = known->second;
        image.texCoord0 = vec2(s0, t0);
        image.texCoord1 = vec2(s1, t1);
    }
    void texCoord(vec2 uv) override {
        RecordingRenderer::texCoord(uv);
        pendingUv = uv;
    }
    void vertex(vec2 position) override {
        RecordingRenderer::vertex(position);
        if (corners.empty() || corners.size() == 4) corners.clear();
        corners.push_back({pendingUv, position});
        if (corners.size() == 4) quads.push_back({{corners[0], corners[1], corners[2], corners[3]}});
    }

    std::vector<Quad> quads;

private:
    vec2 pendingUv{0.0f, 0.0f};
    std::vector<Corner> corners;
};

} // namespace zq::wendel::test
