// Fonts over DejaVu Sans (the stand-in for the default face "verdana.ttf"),
// drawn through a recording font renderer. Glyph pixels depend on the
// FreeType build, so only the pure helpers are checked exactly; real glyphs
// are checked for coarse facts.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

namespace zq::wendel {
namespace {

namespace fs = std::filesystem;

const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads raw bytes through the stream buffer, so no whitespace is skipped. A file that cannot be
// opened gives an empty vector and no error.
std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is closed when the function returns, so the bytes are on file before a test opens the
// face.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A private character the face lacks.
constexpr char32_t lacking = 0xE7F3;

// The font cache, the current font renderer and the mounted folder are global, so each test sets
// all three up afresh and puts them back afterwards. Otherwise fonts, glyph uploads or line gaps
// from one test would show up in the next.
class FontTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(dejaVu)) << dejaVu << " is missing: install fonts-dejavu-core (scripts/setup.sh)";
        resetFonts();
        setFontRenderer(&renderer);
        // The process id keeps test processes that run at the same time from sharing, and
        // deleting, each other's folder.
        folder = fs::path(testing::TempDir()) / ("zq-fonts-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        resetVfs(folder);
    }
    void TearDown() override {
        // The global renderer pointer must be cleared here, while the fixture still exists; the
        // renderer is a member and is destroyed right after TearDown.
        setFontRenderer(nullptr);
        resetFonts();
        resetVfs(".");
        fs::remove_all(folder);
    }
    // A face file in the mounted folder; returns its name there.
    std::string faceFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(folder / name, bytes);
        return name;
    }

    // Records what the fonts draw: four corners per quad, each blend mode set, and the textures
    // made and updated.
    test::RecordingFontRenderer renderer;
    fs::path folder;
};

TEST_F(FontTest, CacheHandsOutOneFontPerFaceAndSize) {
    Font& a = getFont("verdana.ttf", 13);
    // Compares addresses, since a caller must get the very same font object for the same face and
    // size.
    EXPECT_EQ(&getFont("verdana.ttf", 13), &a);
    EXPECT_NE(&getFont("verdana.ttf", 12), &a);
    // Two files whose names differ only in case are two faces, so the cache key must keep the case
    // even when the contents are identical.
    const std::string upper = faceFile("Face.ttf", readFile(dejaVu));
    const std::string lower = faceFile("face.ttf", readFile(dejaVu));
    EXPECT_NE(&getFont(upper, 13), &getFont(lower, 13));
    EXPECT_EQ(&getFont(upper, 13), &getFont(upper, 13));
    EXPECT_EQ(a.size(), 13);
    EXPECT_EQ(a.face(), "verdana.ttf");
}

TEST_F(FontTest, MetricsComeFromTheFaceAtThePixelSize) {
    Font& font = getFont("verdana.ttf", 20);
    EXPECT_GT(font.ascender(), 0);
    EXPECT_LT(font.descender(), 0);
    // The 2 pixels of slack allow for ascender, descender and line skip being rounded separately.
    EXPECT_GE(font.lineSkip(), font.ascender() - font.descender() - 2);
    EXPECT_LE(font.lineSkip(), 2 * 20);
    const int plain = font.lineSkip();
    // The gap is a fraction of the font size: 0.25 of 20 pixels adds 5. Each call replaces the
    // earlier gap, so 0.5 gives 10 and not 15.
    font.setLineGap(0.25f);
    EXPECT_EQ(font.lineSkip(), plain + 5);
    font.setLineGap(0.5f); // 10
    EXPECT_EQ(font.lineSkip(), plain + 10);
    font.setLineGap(0);
    EXPECT_EQ(font.lineSkip(), plain);
    EXPECT_LT(getFont("verdana.ttf", 10).lineSkip(), plain);
}

TEST_F(FontTest, PrintLimitsDecideWhatIsDrawn) {
    Font& font = getFont("verdana.ttf", 12);
    struct Case {
        vec2i pen;
        int result;
    };
    // The limits are inclusive: 600 down and 800 across are still drawn, one pixel more is not.
    // Above the top, the font size of 12 is allowed, so -12 passes and -13 does not. The vertical
    // limits win over the right one, as (900, 700) and (900, -50) show, and a pen left of zero is
    // not refused.
    const Case cases[] = {
        {{0, 600}, PrintDrawn},        {{0, 601}, PrintBelowLimit}, {{800, 0}, PrintDrawn},
        {{801, 0}, PrintRightOfLimit}, {{0, -12}, PrintDrawn},      {{0, -13}, PrintAboveTop},
        {{900, 700}, PrintBelowLimit}, {{900, -50}, PrintAboveTop}, {{-50, 10}, PrintDrawn},
    };
    for (const Case& c : cases) {
        renderer.corners.clear();
        vec2i pen = c.pen;
        EXPECT_EQ(font.print("Hi", pen), c.result) << c.pen.toString();
        EXPECT_EQ(pen.x, c.pen.x);
        EXPECT_EQ(pen.y, c.pen.y + font.lineSkip()) << "the pen moves down in every case";
        // Two glyphs give two quads of four corners, and a refused text must queue nothing at all.
        EXPECT_EQ(renderer.corners.size(), c.result == PrintDrawn ? 8u : 0u) << c.pen.toString();
    }
}

TEST_F(FontTest, EmptyTextMeasuresNothingButAdvancesOneLine) {
    Font& font = getFont("verdana.ttf", 14);
    vec2i pen{10, 20};
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_EQ(font.textWidth(std::u32string_view{}), 0);
    EXPECT_EQ(font.print("", pen), PrintDrawn);
    // An empty text still counts as a line, so the pen moves down by one line skip.
    EXPECT_EQ(pen, (vec2i{10, 20 + font.lineSkip()}));
    EXPECT_TRUE(renderer.corners.empty());
    // Not even the blend mode is touched when there is nothing to draw.
    EXPECT_TRUE(renderer.blendModes.empty());
}

TEST_F(FontTest, PrintDrawsEachGlyphAsOneTexturedQuadInTextBlending) {
    Font& font = getFont("verdana.ttf", 16);
    vec2i pen{30, 40};
    ASSERT_EQ(font.print("Ab", pen), PrintDrawn);
    // Text blending is switched on for the glyphs and alpha blending set again afterwards, so that
    // later drawing is not blended as text.
    EXPECT_EQ(renderer.blendModes, (std::vector<int>{BlendSubpixelText, BlendAlpha}));
    ASSERT_EQ(renderer.corners.size(), 8u);

    // The pointers stay good because print has already loaded both glyphs; looking up a new
    // character could grow the glyph table while they are held.
    std::vector<std::pair<vec2i, const Glyph*>> laid;
    font.layoutText("Ab", [&](std::size_t, char32_t, vec2i p, const Glyph& g) { laid.push_back({p, &g}); });
    ASSERT_EQ(laid.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Glyph& g = *laid[i].second;
        const auto* quad = &renderer.corners[4 * i];
        // layoutText reports positions from an origin of zero, so the pen's x of 30 is added,
        // followed by the glyph's own left offset.
        const float left = static_cast<float>(30 + laid[i].first.x + g.left);
        // The baseline lies one font size, 16, below the pen, and g.top counts upwards from it: a
        // glyph with a top of 12 would start at 40 + 16 - 12 = 44.
        const float top = static_cast<float>(40 + 16 - g.top);
        const vec2 tl = g.texCoordTopLeft, br = g.texCoordBottomRight;
        // Bottom-left, bottom-right, top-right, top-left.
        EXPECT_EQ(quad[0].position, (vec2{left, top + g.height}));
        EXPECT_EQ(quad[1].position, (vec2{left + g.width, top + g.height}));
        EXPECT_EQ(quad[2].position, (vec2{left + g.width, top}));
        EXPECT_EQ(quad[3].position, (vec2{left, top}));
        EXPECT_EQ(quad[0].texCoord, (vec2{tl.x, br.y}));
        EXPECT_EQ(quad[1].texCoord, br);
        EXPECT_EQ(quad[2].texCoord, (vec2{br.x, tl.y}));
        EXPECT_EQ(quad[3].texCoord, tl);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(quad[k].texture, g.texture.get());
            EXPECT_EQ(quad[k].blendMode, BlendSubpixelText);
        }
        // Uploaded once, into the icon cache, and the bitmap released.
        EXPECT_TRUE(g.texture);
        EXPECT_TRUE(g.bitmap.empty());
    }
    // Both glyphs went into one shared texture page, so there is one texture but two updates.
    EXPECT_EQ(renderer.textures.made.size(), 1u);
    EXPECT_EQ(renderer.textures.updates.size(), 2u);

    // Drawing again uploads nothing more; measuring never uploads.
    pen = {30, 40};
    font.print("Ab", pen);
    font.textWidth("xyz");
    EXPECT_EQ(renderer.textures.updates.size(), 2u);
}

TEST_F(FontTest, ANewRendererGetsItsOwnGlyphUploads) {
    Font& font = getFont("verdana.ttf", 16);
    vec2i pen{0, 0};
    font.print("Ab", pen);
    ASSERT_EQ(renderer.textures.updates.size(), 2u);

    // Glyph textures of the first renderer's icon cache are never handed to
    // a second renderer: it uploads the glyphs again into its own.
    test::RecordingFontRenderer second;
    // The renderer changes while the font keeps its cached glyphs, so the uploads noted in them
    // have to be discarded.
    setFontRenderer(&second);
    pen = {0, 0};
    font.print("Ab", pen);
    EXPECT_EQ(second.textures.updates.size(), 2u);
    ASSERT_EQ(second.corners.size(), 8u);
    // Every corner must point at the page made by the second renderer, none at the page of the
    // first.
    for (const auto& corner : second.corners) EXPECT_EQ(corner.texture, second.textures.made.front().get());

    // Setting the same renderer again keeps the uploads.
    setFontRenderer(&second);
    pen = {0, 0};
    font.print("Ab", pen);
    EXPECT_EQ(second.textures.updates.size(), 2u);
    // The second renderer is a local of this test, so the fixture's one is put back before it goes
    // out of scope.
    setFontRenderer(&renderer);
}

TEST_F(FontTest, MissingCharactersShareThePlaceholderBox) {
    Font& font = getFont("verdana.ttf", 15);
    // Index 0 means that the face has no glyph for the character; the test is only meaningful if
    // both characters are lacking.
    ASSERT_EQ(font.charIndex(lacking), 0u);
    ASSERT_EQ(font.charIndex(lacking + 1), 0u);
    const int a = font.getGlyph(lacking, 0);
    const int b = font.getGlyph(lacking + 1, 0);
    ASSERT_GE(a, 0);
    // Both characters resolve to the same table entry, so one box serves every missing character
    // of this font.
    EXPECT_EQ(a, b);
    const Glyph& box = font.glyph(a);
    EXPECT_EQ(box.width, 15);
    EXPECT_EQ(box.height, 15);
    EXPECT_EQ(box.advanceX, 15);
    EXPECT_EQ(box.top, 15);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bitmap, placeholderBitmap(15)) << "the placeholder is not trimmed";
    // Each missing character advances by the font size, so two of them measure 15 + 15.
    EXPECT_EQ(font.textWidth(std::u32string{lacking, lacking + 1}), 30);
    vec2i pen{0, 0};
    font.print(std::u32string{lacking}, pen);
    ASSERT_EQ(renderer.corners.size(), 4u);
    // Corner 2 is the top right one. The box has a top of 15, equal to the font size, so it starts
    // at 0 + 15 - 15 = 0 and ends 15 pixels lower, at corner 0.
    EXPECT_EQ(renderer.corners[2].position, (vec2{15, 0}));
    EXPECT_EQ(renderer.corners[0].position, (vec2{0, 15}));
}

TEST_F(FontTest, PlaceholderIsARingInsetByOnePixelAndAMiddleSquare) {
    // Middle square from 9 / 3 = 3 to 2 * 9 / 3 = 6, both included.
    const std::vector<std::uint8_t> box = placeholderBitmap(9);
    ASSERT_EQ(box.size(), 9u * 9 * 4);
    // clang-format off
    const char* rows[] = {
        ".........",
        ".#######.",
        ".#.....#.",
        ".#.#####.",
        ".#.#####.",
        ".#.#####.",
        ".#.#####.",
        ".#######.",
        ".........",
    };
    // clang-format on
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t* p = &box[(y * 9 + x) * 4];
            // The ring runs along rows and columns 1 and 7. The middle square covers 3 to 6, so at
            // this size it touches the ring on the right and at the bottom, which is why those
            // rows show five marks in a run.
            const bool on = rows[y][x] == '#';
            // All four channels are equal, alpha included, so the empty parts of the box are
            // transparent.
            for (int c = 0; c < 4; ++c) EXPECT_EQ(p[c], on ? 255 : 0) << x << "," << y;
        }
}

TEST_F(FontTest, Utf8AndWideTextMeasureAndPrintAlike) {
    Font& font = getFont("verdana.ttf", 18);
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // A é € 😀 z
    const std::u32string wide = U"A\u00E9\u20AC\U0001F600z";
    EXPECT_EQ(font.textWidth(utf8), font.textWidth(wide));
    EXPECT_GT(font.textWidth(wide), 0);

    std::vector<std::size_t> bytes, indexes;
    std::vector<char32_t> codes8, codes32;
    font.layoutText(utf8, [&](std::size_t at, char32_t c, vec2i, const Glyph&) {
        bytes.push_back(at);
        codes8.push_back(c);
    });
    font.layoutText(std::u32string_view(wide), [&](std::size_t at, char32_t c, vec2i, const Glyph&) {
        indexes.push_back(at);
        codes32.push_back(c);
    });
    // The characters take 1, 2, 3, 4 and 1 bytes, so the byte offsets are 0, 1, 3, 6 and 10, while
    // the wide text counts characters. Code that maps a position back into the text must know
    // which of the two it was given.
    EXPECT_EQ(bytes, (std::vector<std::size_t>{0, 1, 3, 6, 10}));
    EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(codes8, codes32);

    vec2i pen8{5, 5}, pen32{5, 5};
    font.print(utf8, pen8);
    // A copy is needed, because the recorder is cleared before the second print.
    const auto drawn8 = renderer.corners;
    renderer.corners.clear();
    font.print(wide, pen32);
    ASSERT_EQ(drawn8.size(), renderer.corners.size());
    for (std::size_t i = 0; i < drawn8.size(); ++i) EXPECT_EQ(drawn8[i].position, renderer.corners[i].position);
    EXPECT_EQ(pen8, pen32);
}

TEST_F(FontTest, MalformedUtf8DecodesToReplacementCharacters) {
    struct Case {
        std::string text;
        std::vector<char32_t> codes;
    };
    // A bad sequence gives one replacement character for each of its bytes and not one for the
    // whole, so the surrogate yields three and the value above the range four. The stray 0x80 does
    // not swallow the z that follows, and the last case is a valid euro sign for comparison.
    const Case cases[] = {
        {"a\x80z", {U'a', 0xFFFD, U'z'}},
        {"\xC3", {0xFFFD}},                                     // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"\xE2\x82\xAC", {0x20AC}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> codes;
        // The call moves at past what it has read; it has to advance by at least one byte even on
        // bad input, or this loop would not end.
        for (std::size_t at = 0; at < c.text.size();) codes.push_back(nextCharacter(c.text, at));
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST_F(FontTest, KerningMovesThePenOnlyBetweenPresentGlyphs) {
    Font& font = getFont("verdana.ttf", 40);
    const unsigned a = font.charIndex(U'A'), v = font.charIndex(U'V');
    ASSERT_NE(a, 0u);
    const int kern = font.kerning(a, v);
    ASSERT_LT(kern, 0) << "DejaVu Sans kerns A and V";
    const int advanceA = font.glyph(font.getGlyph(U'A', a)).advanceX;
    const int advanceV = font.glyph(font.getGlyph(U'V', v)).advanceX;
    // Kern is negative here, so the pair is narrower than its two advances added up.
    EXPECT_EQ(font.textWidth("AV"), advanceA + kern + advanceV);
    // Index 0 is a missing glyph and takes no part in kerning on either side. With the lacking
    // character in the middle the width is therefore the plain sum of both advances and the 40
    // pixel box.
    EXPECT_EQ(font.kerning(0, v), 0);
    EXPECT_EQ(font.kerning(a, 0), 0);
    // A lacking character between them: no kerning on either side of it.
    EXPECT_EQ(font.textWidth(std::u32string{U'A', lacking, U'V'}), advanceA + 40 + advanceV);
}

TEST_F(FontTest, SubpixelFilterWeighsFiveNeighbours) {
    struct Case {
        int s[5];
        int expected;
    };
    // 0.55 * (0.08, 0.24, 0.36, 0.24, 0.08) + 0.2 on the centre.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 0},
        {{255, 255, 255, 255, 255}, 191},
        {{0, 0, 255, 0, 0}, 101},
        {{255, 0, 0, 0, 0}, 11},
        {{0, 255, 0, 0, 0}, 34},
        {{0, 0, 0, 255, 255}, 45},
        {{100, 100, 100, 100, 100}, 75},
    };
    // The result is rounded to nearest. A full centre sample gives 255 * (0.55 * 0.36 + 0.2) =
    // 101.49, so 101, and a full sample next to it 255 * 0.55 * 0.24 = 33.66, so 34. The weights
    // add up to 0.75, which is why five full samples reach only 191.
    for (const Case& c : cases)
        EXPECT_EQ(filterSubpixels(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]), c.expected) << c.expected;
    // Fully covered and sharpened: 191 + 255 / 4 stays below full intensity.
    EXPECT_EQ(filterSubpixels(255, 255, 255, 255, 255) + 255 / 4, 254);
}

TEST_F(FontTest, BrightenScalesAndKeepsTheBrightestChannelFull) {
    struct Case {
        std::uint8_t in[3];
        float gain;
        std::uint8_t out[3];
    };
    // When the gain would push the brightest channel past 255, all three are scaled by 255 over
    // that channel instead, which keeps the hue. For (200, 100, 50) the factor is 1.275 and not
    // 1.5, giving 255, 127.5 and 63.75, and the fractions are cut off. Black stays black.
    const Case cases[] = {
        {{0, 0, 0}, 1.2f, {0, 0, 0}},           {{255, 255, 255}, 1.2f, {255, 255, 255}},
        {{250, 125, 0}, 1.2f, {255, 127, 0}},   {{254, 254, 254}, 1.1f, {255, 255, 255}},
        {{200, 100, 50}, 1.5f, {255, 127, 63}},
    };
    for (const Case& c : cases) {
        std::uint8_t p[3] = {c.in[0], c.in[1], c.in[2]};
        brighten(p, c.gain);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.out[i]) << int(c.in[0]) << " channel " << i;
    }
    // Below full intensity every channel grows by the gain, give or take the truncation.
    for (int v = 0; v <= 212; ++v) {
        // 212 is the last value the full gain fits, as 212 * 1.2 = 254.4. The third channel is
        // half the first, so the proportion is checked along with the brightest channel.
        std::uint8_t p[3] = {static_cast<std::uint8_t>(v), 0, static_cast<std::uint8_t>(v / 2)};
        brighten(p, 1.2f);
        EXPECT_NEAR(p[0], v * 1.2, 1.0) << v;
        EXPECT_NEAR(p[2], (v / 2) * 1.2, 1.0) << v;
    }
    // Anything that would pass full intensity ends exactly full.
    for (int v = 213; v <= 255; ++v) {
        // From 213 on the gain would exceed 255, as 213 * 1.2 = 255.6. The brightest channel must
        // then be exactly 255, although the result is truncated and could easily end at 254.
        std::uint8_t p[3] = {0, static_cast<std::uint8_t>(v), 10};
        brighten(p, 1.2f);
        EXPECT_EQ(p[1], 255) << v;
    }
}

TEST_F(FontTest, TrimCutsGlyphsToTheirInkedPixelsIgnoringAlpha) {
    // A 5 x 4 bitmap, alpha set everywhere, ink at (1, 1) and (3, 2).
    Glyph g;
    g.width = 5;
    g.height = 4;
    g.left = 2;
    g.top = 10;
    g.bitmap.assign(5 * 4 * 4, 0);
    // Alpha is set in every pixel, so counting it as ink would leave nothing to trim.
    for (int i = 0; i < 20; ++i) g.bitmap[i * 4 + 3] = 255;
    // Pixels are addressed as (row * width + column) * 4 + channel. The two inked pixels use
    // different channels, which shows that any colour channel counts as ink.
    g.bitmap[(1 * 5 + 1) * 4 + 0] = 9;
    g.bitmap[(2 * 5 + 3) * 4 + 2] = 7;
    trimGlyph(g);
    // Ink spans columns 1 to 3 and rows 1 to 2, so 3 x 2 pixels remain. Left grows by the one
    // column cut off, from 2 to 3, and top falls by the one row, from 10 to 9, as it counts
    // upwards; the ink stays at the same place on the screen.
    EXPECT_EQ(g.width, 3);
    EXPECT_EQ(g.height, 2);
    EXPECT_EQ(g.left, 3);
    EXPECT_EQ(g.top, 9);
    ASSERT_EQ(g.bitmap.size(), 3u * 2 * 4);
    EXPECT_EQ(g.bitmap[0], 9);
    // The pixel at (3, 2) is now at (2, 1), and the row stride is the new width of 3.
    EXPECT_EQ(g.bitmap[(1 * 3 + 2) * 4 + 2], 7);

    // No ink at all, or ink touching every edge: unchanged.
    for (bool full : {false, true}) {
        Glyph same;
        same.width = 3;
        same.height = 2;
        same.left = 1;
        same.top = 4;
        // With 0 there is no ink to bound, with 200 there is no margin to cut; both must leave the
        // size and the offsets alone.
        same.bitmap.assign(3 * 2 * 4, full ? 200 : 0);
        const auto before = same.bitmap;
        trimGlyph(same);
        EXPECT_EQ(same.width, 3);
        EXPECT_EQ(same.height, 2);
        EXPECT_EQ(same.left, 1);
        EXPECT_EQ(same.top, 4);
        EXPECT_EQ(same.bitmap, before);
    }
}

TEST_F(FontTest, RealGlyphsAreInkedOpaqueBitmapsWithinTheirAdvance) {
    Font& font = getFont("verdana.ttf", 24);
    // These two checks fix the defaults, filter 1 and mode 2, before any glyph is rendered.
    EXPECT_EQ(font.lcdFilter(), 1);
    EXPECT_EQ(font.renderMode(), 2);
    const Glyph& m = font.glyph(font.getGlyph(U'M', font.charIndex(U'M')));
    EXPECT_GT(m.width, 10);
    EXPECT_GT(m.height, 10);
    EXPECT_LE(m.height, 24 + 2);
    EXPECT_GT(m.advanceX, m.width / 2);
    EXPECT_NEAR(m.top, font.ascender() * 3 / 4, 24 / 3) << "capitals rise about three quarters";
    ASSERT_EQ(m.bitmap.size(), static_cast<std::size_t>(m.width) * m.height * 4);
    int brightest = 0;
    for (std::size_t i = 0; i < m.bitmap.size(); i += 4) {
        // Real glyphs are opaque in every pixel: the coverage is in the colour channels, unlike in
        // the placeholder, whose alpha follows its shape.
        EXPECT_EQ(m.bitmap[i + 3], 255);
        brightest = std::max({brightest, int(m.bitmap[i]), int(m.bitmap[i + 1]), int(m.bitmap[i + 2])});
    }
    EXPECT_EQ(brightest, 255) << "stems are fully covered after sharpening and brightening";
    const InkBounds ink = inkBounds(m.bitmap.data(), m.width, m.height);
    // The glyph has been trimmed, so its ink must reach all four edges of the bitmap.
    EXPECT_EQ(ink.x0, 0);
    EXPECT_EQ(ink.y0, 0);
    EXPECT_EQ(ink.x1, m.width - 1);
    EXPECT_EQ(ink.y1, m.height - 1);

    // A space has an advance but no ink; it still lays out and draws nothing visible.
    const Glyph& space = font.glyph(font.getGlyph(U' ', font.charIndex(U' ')));
    EXPECT_GT(space.advanceX, 0);
    // A glyph can have no rows at all, so drawing code must cope with an empty bitmap while still
    // moving on by the advance.
    EXPECT_EQ(space.height, 0);
    vec2i pen{0, 0};
    EXPECT_EQ(font.print("   ", pen), PrintDrawn);
    EXPECT_EQ(font.textWidth("   "), 3 * space.advanceX);
}

TEST_F(FontTest, RenderModesAndFiltersGiveInkedGlyphs) {
    for (int mode = 0; mode <= 3; ++mode)
        for (int filter = 0; filter <= 2; ++filter) {
            // Without the reset, getFont would return the cached font of the previous round with
            // its W already rendered in the old mode and filter.
            resetFonts();
            Font& font = getFont("verdana.ttf", 20);
            font.setRenderMode(mode);
            EXPECT_TRUE(font.setLcdFilter(filter));
            const Glyph& g = font.glyph(font.getGlyph(U'W', font.charIndex(U'W')));
            EXPECT_GT(g.width, 5) << mode << "/" << filter;
            EXPECT_GT(g.height, 5) << mode << "/" << filter;
            const InkBounds ink = inkBounds(g.bitmap.data(), g.width, g.height);
            // The ink fills the whole width in every combination, so trimming does not depend on
            // mode or filter.
            EXPECT_EQ(ink.x1 - ink.x0 + 1, g.width) << mode << "/" << filter;
            // Mode 0 has no intermediate coverage, so its samples are either off or fully on.
            if (mode == 0) {
                for (std::size_t i = 0; i < g.bitmap.size(); i += 4)
                    EXPECT_TRUE(g.bitmap[i] == 0 || g.bitmap[i] == 255) << "monochrome";
            }
        }
    Font& font = getFont("verdana.ttf", 20);
    // Modes run from 0 to 3 and filters from 0 to 2; anything else is refused and not clamped.
    EXPECT_THROW(font.setRenderMode(4), WendelException);
    EXPECT_THROW(font.setLcdFilter(3), WendelException);
    EXPECT_THROW(font.setLcdFilter(-1), WendelException);
}

TEST_F(FontTest, GlyphsLargerThanATexturePageAreMeasuredButRaiseWhenDrawn) {
    Font& font = getFont("verdana.ttf", 900);
    const Glyph m = font.glyph(font.getGlyph(U'M', font.charIndex(U'M'))); // a copy: lookups grow the table
    EXPECT_GT(m.advanceX, 512);
    EXPECT_GT(m.height, 512);
    EXPECT_TRUE(m.bitmap.empty()) << "not rasterised";
    const Glyph& box = font.glyph(font.getGlyph(lacking, 0));
    EXPECT_EQ(box.width, 900);
    EXPECT_TRUE(box.bitmap.empty());
    // Measuring needs only the metrics, so it works without a bitmap. The placeholder again
    // advances by the font size, here 900.
    EXPECT_EQ(font.textWidth(std::u32string{U'M', lacking}), m.advanceX + 900);
    for (const std::u32string& text : {std::u32string{U'M'}, std::u32string{lacking}}) {
        vec2i pen{0, 0};
        // The error comes at drawing time, for a real glyph and for the placeholder alike, since
        // only then is room on a texture page needed.
        const std::string message = zq::test::thrownMessage([&] { font.print(text, pen); });
        EXPECT_NE(message.find("does not fit a texture page of [512, 512] pixels"), std::string::npos) << message;
    }
    // Large glyphs that fit a page are drawn.
    Font& big = getFont("verdana.ttf", 300);
    // 300 pixels is far above usual text sizes but still below the 512 of a page, so the glyph is
    // drawn as one quad.
    vec2i pen{0, 0};
    EXPECT_EQ(big.print("M", pen), PrintDrawn);
    EXPECT_EQ(renderer.corners.size(), 4u);
}

TEST_F(FontTest, BrokenFaceFilesRaiseAClearErrorAndAreNotCached) {
    const std::vector<std::uint8_t> whole = readFile(dejaVu);
    std::vector<std::uint8_t> corrupt = whole;
    // A TrueType file has a 12-byte header followed by its table directory, so the signature stays
    // intact and the directory is scrambled. XOR with a nonzero value changes every byte it
    // touches.
    for (std::size_t i = 12; i < 200; ++i) corrupt[i] ^= 0x5A;
    struct Case {
        std::string file;
        const char* error;
    };
    const Case cases[] = {
        {faceFile("corrupt.ttf", corrupt), "unknown file format"},
        {faceFile("half.ttf", std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)),
         "unknown file format"},
        {faceFile("stub.ttf", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 75)),
         "invalid stream operation"},
        {faceFile("empty.ttf", {}), ""},
    };
    for (const Case& c : cases) {
        // The second attempt must fail in the same way; a half-opened font left in the cache would
        // be returned here without an error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string message = zq::test::thrownMessage([&] { getFont(c.file, 12); });
            EXPECT_NE(message.find("Could not open font face '" + c.file + "': "), std::string::npos) << message;
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_NE(message.find("FreeType error"), std::string::npos) << message;
        }
        EXPECT_THROW(getFont(c.file, 12), WendelException);
    }
    const std::string sound = faceFile("sound.ttf", whole);
    // The face is valid, so this error concerns the size alone and has its own message.
    EXPECT_EQ(zq::test::thrownMessage([&] { getFont(sound, 0); }),
              "Could not set font face 'sound.ttf' to 0 pixels: the size must be positive");
    // A sound face still opens afterwards.
    EXPECT_EQ(getFont(sound, 12).size(), 12);
}

TEST_F(FontTest, FacesAreFoundThroughTheVirtualFileSystem) {
    EXPECT_EQ(zq::test::thrownMessage([&] { getFont("nothing-here.ttf", 12); }),
              "Could not find font file 'nothing-here.ttf'");
    EXPECT_THROW(getFont("nothing-here.ttf", 12), WendelException);
    EXPECT_THROW(getFont("../outside.ttf", 12), WendelException) << "names stay inside the mounted folders";
    // A mounted folder's own "verdana.ttf" wins over the stand-in face.
    const std::string own = faceFile("verdana.ttf", readFile(dejaVu));
    // The file written to the mounted folder is found first, so a real face replaces the fallback
    // without any setting.
    EXPECT_EQ(vfs()->find("verdana.ttf")->realPath(), folder / "verdana.ttf");
    EXPECT_EQ(getFont(own, 12).face(), "verdana.ttf");
}

TEST_F(FontTest, TheDefaultFaceFallsBackToDejaVuSans) {
    EXPECT_FALSE(fs::exists(folder / "verdana.ttf"));
    EXPECT_EQ(vfs()->find("verdana.ttf")->realPath(), fs::path(dejaVu));
    // The name is normalised before the comparison, so a leading ./ still reaches the fallback.
    EXPECT_EQ(vfs()->find("./verdana.ttf")->realPath(), fs::path(dejaVu));
    // For an unknown name find still returns an object, so callers have to ask exists instead of
    // testing for null.
    EXPECT_FALSE(vfs()->find("Verdana.ttf")->exists()) << "only the exact default name has a stand-in";
    EXPECT_GT(getFont("verdana.ttf", 12).textWidth("verdana"), 0);
}

TEST_F(FontTest, ResetBlendQueuesAnEmptyQuadInDefaultBlending) {
    Font& font = getFont("verdana.ttf", 12);
    // The blend change is queued together with a quad whose four corners are all at (0, 0). It has
    // no area, so the mode changes without a pixel being drawn.
    font.resetBlend();
    EXPECT_EQ(renderer.blendModes, std::vector<int>{BlendDefault});
    ASSERT_EQ(renderer.corners.size(), 4u);
    for (const auto& corner : renderer.corners) EXPECT_EQ(corner.position, (vec2{0, 0}));
}

TEST_F(FontTest, PrintingWithoutAFontRendererRaises) {
    Font& font = getFont("verdana.ttf", 12);
    // The font was opened before the renderer is taken away, so it is print that fails, not the
    // lookup.
    setFontRenderer(nullptr);
    vec2i pen{0, 0};
    EXPECT_THROW(font.print("x", pen), WendelException);
    EXPECT_GT(font.textWidth("x"), 0) << "measuring needs no renderer";
}

// Uses a plain TEST and not the fixture, because it needs another FreeType library loaded and does
// its own setup and cleanup.
TEST(FontLibrary, FreeTypeWithoutTheLcdFilterEntryPointIsTolerated) {
    ASSERT_TRUE(fs::exists(dejaVu)) << dejaVu << " is missing: install fonts-dejavu-core (scripts/setup.sh)";
    const std::string fake = std::string(ZQ_WENDEL_FAKELIB_DIR) + "/libzqfakefreetype.so";
    // Passing a path makes the font code load that library in place of the normal one, and the
    // cached fonts are dropped with the reset.
    resetFonts(fake);
    test::RecordingFontRenderer renderer;
    setFontRenderer(&renderer);
    Font& font = getFont("verdana.ttf", 20);
    EXPECT_FALSE(freeTypeHasLcdFilter());
    const unsigned index = font.charIndex(U'H');
    const Glyph& h = font.glyph(font.getGlyph(U'H', index));
    EXPECT_EQ(font.lcdFilter(), 0) << "the first rendering found no filter";
    // The setter reports the missing filter by returning false, in contrast to a number out of
    // range, which throws. The filter stays at 0 and glyphs are still rendered.
    EXPECT_FALSE(font.setLcdFilter(1));
    EXPECT_EQ(font.lcdFilter(), 0);
    EXPECT_GT(h.width, 5);
    EXPECT_GT(h.height, 5);
    vec2i pen{0, 0};
    EXPECT_EQ(font.print("Hello", pen), PrintDrawn);
    // Five letters with four corners each.
    EXPECT_EQ(renderer.corners.size(), 20u);
    // The renderer is local to this test, so the global pointer is cleared before it is destroyed.
    setFontRenderer(nullptr);
    resetFonts();
    // The comma operator runs getFont first, which brings the normal library back into use, and
    // only then asks whether it has the filter. This shows that the missing filter is not
    // remembered after the reset.
    EXPECT_TRUE((getFont("verdana.ttf", 20), freeTypeHasLcdFilter()));
    resetFonts();
}

} // namespace
} // namespace zq::wendel
