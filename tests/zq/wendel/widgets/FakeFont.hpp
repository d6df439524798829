#pragma once
// A fixed-width font for widget tests, without FreeType or a face file:
// every character (UTF-8 decoded, any code point) is one glyph `advance`
// pixels wide, no kerning. Its glyphs share one texture and carry their
// character code in the texture coordinates, so printedRuns() reads the
// printed text back from a RecordingFontRenderer. Its texture belongs to
// no back end: draw it through recording renderers only.
//
//     FakeFont font;                       // 8 pixels a character, 16 high
//     RecordingFontRenderer drawn;
//     setFontRenderer(&drawn);             // and back to nullptr afterwards
//     input.font(&font);
//     ... frame ...
//     EXPECT_EQ(printedText(font, drawn), "hello");

#include <memory>
#include <string>
#include <vector>

#include "tests/zq/wendel/RecordingTextures.hpp"
#include "zq/utils/Meta.hpp"
#include "zq/wendel/Font.hpp"

namespace zq::wendel::test {

class FakeFont : public Font {
public:
    // The pixel size is the line height; ascent is three quarters of it.
    explicit FakeFont(int advance = 8, int size = 16)
        : Font("fake.ttf", size, Metrics{size, size * 3 / 4, size * 3 / 4 - size}),
          advance_(advance) {}

    int advance() const { return advance_; }
    // The texture every glyph is drawn with.
    const Texture& texture() const { return *texture_; }

    int kerning(unsigned, unsigned) const override { return 0; }

protected:
    // Index 0 is the face's "missing" glyph, so codes are shifted by one.
    unsigned faceCharIndex(char32_t code) const override { return static_cast<unsigned>(code) + 1; }
    bool loadFaceGlyph(Glyph& glyph) override {
        const float code = static_cast<float>(glyph.glyphIndex - 1);
        glyph.advanceX = glyph.width = advance_;
        glyph.height = size();
        glyph.top = size(); // the quad starts at the pen's y
        glyph.texture = texture_;
        glyph.texCoordTopLeft = vec2{code, 0};
        glyph.texCoordBottomRight = vec2{code, 1};
        return true;
    }

private:
    int advance_;
    TexturePtr texture_ = std::make_shared<Texture>();
};

// One print of a FakeFont as the font renderer received it.
struct PrintedRun {
    std::u32string text;
    vec2 topLeft; // of the first glyph's quad: the pen passed to print
};

// The runs printed with font through drawn, in order: glyph quads that
// follow each other at one advance on one line join into one run.
inline std::vector<PrintedRun> printedRuns(const FakeFont& font, const RecordingFontRenderer& drawn) {
    std::vector<PrintedRun> runs;
    float nextX = 0;
    for (std::size_t i = 0; i + 3 < drawn.corners.size(); i += 4) {
        const RecordingFontRenderer::Corner& bottomLeft = drawn.corners[i];
        const RecordingFontRenderer::Corner& topLeft = drawn.corners[i + 3];
        if (bottomLeft.texture != &font.texture()) continue;
        const char32_t code = static_cast<char32_t>(bottomLeft.texCoord.x);
        if (runs.empty() || topLeft.position.y != runs.back().topLeft.y || topLeft.position.x != nextX)
            runs.push_back({std::u32string(), topLeft.position});
        runs.back().text += code;
        nextX = topLeft.position.x + static_cast<float>(font.advance());
    }
    return runs;
}

// All text printed with font through drawn, as UTF-8, runs joined by "|".
inline std::string printedText(const FakeFont& font, const RecordingFontRenderer& drawn) {
    std::string out;
    for (const PrintedRun& run : printedRuns(font, drawn)) {
        if (!out.empty()) out += '|';
        out += utils::format("{}", run.text);
    }
    return out;
}

} // namespace zq::wendel::test
