// The OpenGL GUI renderer against real Mesa, in a headless EGL context:
// pixels read back after a flush.

#include "tests/support/HeadlessGL.hpp"
#include "tests/support/Thrown.hpp"
#include "tests/zq/image/ImageFiles.hpp"
#include "zq/brenn/GLWrap.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zq::wendel::backend::gl {
namespace {

using brenn::GL_COLOR_BUFFER_BIT;
using brenn::GL_RGBA;
using brenn::GL_SCISSOR_TEST;
using brenn::GL_TEXTURE_2D;
using brenn::GL_UNSIGNED_BYTE;
using Pixel = std::array<std::uint8_t, 4>;

// Width and height of both the context and the renderer's viewport, so the loops over side visit
// every pixel.
constexpr int side = 64;
const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255},
    blue{0, 0, 255, 255};

// Gives each test its own context and renderer. Tests queue drawing on the renderer, call flush,
// and compare pixels through at, which flips y because GL counts rows from the bottom: GUI row 0
// is GL row 63.
class RendererGL : public testing::Test {
protected:
    void SetUp() override {
        brenn::initPlatformWin32();
        brenn::loadOpenGL();
        // OpenGL keeps errors until they are read, and one read may not clear them all. A leftover
        // would be blamed on the first checked call of the test.
        while (brenn::glGetError() != 0) {}
        resetFonts();
        renderer = std::make_unique<Renderer>();
        renderer->setGL(gl);
        renderer->setViewportSize({side, side});
    }
    void TearDown() override {
        // The context is a member and outlives TearDown, so the renderer is released while its GL
        // context still exists.
        renderer.reset();
        resetFonts();
    }

    void clear(const Pixel& colour) {
        // glClear obeys the scissor test; with it left on, only part of the picture would be
        // cleared.
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // The pixel at (x, y) in GUI coordinates (y down).
    Pixel at(int x, int y) const { return context.pixel(x, side - 1 - y); }
    // Flushes with stderr captured and discarded. The capture has to end on the throwing path too,
    // because Google Test allows one stderr capture at a time and the next one would abort the
    // run.
    void flush() {
        testing::internal::CaptureStderr();
        try {
            renderer->flush();
        } catch (...) {
            testing::internal::GetCapturedStderr();
            throw;
        }
        testing::internal::GetCapturedStderr();
    }

    // Declared first so that the context exists before SetUp loads the GL functions and is
    // destroyed after the other members.
    zq::test::HeadlessGL context{side, side};
    brenn::GL gl = brenn::makeGL(std::make_shared<brenn::GLHandle>());
    std::unique_ptr<Renderer> renderer;
};

// The right and bottom edges are excluded: (10, 20) to (30, 25) covers x 10 to 29 and y 20 to 24,
// 100 pixels in all.
bool inside(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

TEST_F(RendererGL, ASolidRectangleFillsExactlyItsPixels) {
    clear(black);
    renderer->color({1, 0, 0, 1});
    renderer->rect(makeRect({10, 20}, {30, 25}));
    flush();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) ASSERT_EQ(at(x, y), inside(x, y, 10, 20, 30, 25) ? red : black) << x << "," << y;
    EXPECT_EQ(brenn::glGetError(), 0u);
}

TEST_F(RendererGL, BordersOutlineTheRectangleFromInside) {
    clear(black);
    Style s;
    s.border.assign(BorderStyle{1, vec4{0, 1, 0, 1}});
    renderer->setStyle(&s);
    renderer->setOffset({40, 8});
    renderer->rect(makeRect({0, 0}, {10, 12}));
    flush();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The offset moves the 10 x 12 rectangle to (40, 8)-(50, 20). A border of 1 drawn
            // inwards leaves (41, 9)-(49, 19) untouched, so 120 - 80 = 40 pixels are green.
            const bool edge = inside(x, y, 40, 8, 50, 20) && !inside(x, y, 41, 9, 49, 19);
            ASSERT_EQ(at(x, y), edge ? green : black) << x << "," << y;
        }
}

TEST_F(RendererGL, AScissoredBatchLeavesTheOutsideUntouchedAndHiddenBatchesAreSkipped) {
    clear(blue);
    // Fractional clip edges are expected to lose their fraction: 8.6 becomes 8 and 40.9 becomes
    // 40, which gives the green area (8, 8)-(24, 40) checked below.
    renderer->setClip(makeRect({8.6f, 8}, {24, 40.9f}));
    renderer->color({0, 1, 0, 1});
    renderer->rect(makeRect({0, 0}, {side, side}));
    renderer->setClip(makeRect({100, 100}, {200, 200})); // outside the window
    renderer->color({1, 0, 0, 1});
    renderer->rect(makeRect({0, 0}, {side, side}));
    renderer->setClip(makeRect({30, 30}, {30, 50})); // no width
    renderer->rect(makeRect({0, 0}, {side, side}));
    renderer->setClip(makeRect({40, 50}, {44, 52}));
    renderer->color({1, 1, 1, 1});
    renderer->rect(makeRect({0, 0}, {side, side}));
    // The two invisible rectangles are queued like the others, one batch per clip; leaving them
    // out is the work of flush.
    ASSERT_EQ(renderer->queuedBatches().size(), 4u);
    flush();
    EXPECT_EQ(brenn::glGetError(), 0u);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const Pixel expected = inside(x, y, 8, 8, 24, 40) ? green : inside(x, y, 40, 50, 44, 52) ? white : blue;
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
}

TEST_F(RendererGL, TexturesAreCreatedFilledAndUpdatedInPlace) {
    testing::internal::CaptureStderr();
    TexturePtr texture = renderer->createTexture({8, 4}, {1, 0.5f, 0, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creating a texture of size: [8, 4]\r\nTexture created\r\n");
    const auto readBack = [&] {
        // Four bytes for each of the 8 x 4 texels, read from level 0 of the texture itself, so no
        // drawing or filtering affects the comparison.
        std::vector<std::uint8_t> pixels(8 * 4 * 4);
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, static_cast<GlTexture&>(*texture).id);
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.Disable(GL_TEXTURE_2D);
        return pixels;
    };
    std::vector<std::uint8_t> expected;
    // The 0.5 green component is stored as 128, since 0.5 * 255 = 127.5 rounds up.
    for (int i = 0; i < 32; ++i) expected.insert(expected.end(), {255, 128, 0, 255});
    EXPECT_EQ(readBack(), expected);

    std::vector<std::uint8_t> block(3 * 2 * 4);
    // The 24 values run from 0 to 161 without wrapping, so each byte is distinct and a swapped
    // row, column or channel would show.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    renderer->updateTexture(*texture, {2, 1}, {3, 2}, block.data());
    // Patches the same block into the expected picture at column 2, row 1. Its first texel lands
    // at byte ((1 + 0) * 8 + 2 + 0) * 4 = 40; texels around the block must keep the original
    // colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c) expected[((1 + y) * 8 + 2 + x) * 4 + c] = block[(y * 3 + x) * 4 + c];
    EXPECT_EQ(readBack(), expected);
}

TEST_F(RendererGL, StyleImagesLoadFromTheVirtualFileSystemOnceAndDrawAtOneToOne) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::path(testing::TempDir()) / ("zq-style-images-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // 4 x 2 RGBA, top row red, green, blue, white; bottom row black, red, green, blue.
    const imagefiles::Bytes rgba = {255, 0, 0, 255, 0,   255, 0, 255, 0, 0,   255, 255, 255, 255, 255, 255,
                                    0,   0, 0, 255, 255, 0,   0, 255, 0, 255, 0,   255, 0,   0,   255, 255};
    const imagefiles::Bytes file = imagefiles::png(4, 2, 6, rgba);
    std::ofstream(folder / "tile.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::ofstream(folder / "broken.png", std::ios::binary) << "\x89PNG not really";
    resetVfs(folder);

    clear(black);
    Style s;
    s.background.assign(BackgroundStyle{vec4{1, 1, 1, 1}, GradientStyle{}, BackgroundStyle::Type::Solid});
    auto image = std::make_shared<ImageStyle>();
    image->file = "tile.png";
    s.image.assign(image);
    testing::internal::CaptureStderr();
    renderer->setStyle(&s);
    const std::string trace = testing::internal::GetCapturedStderr();
    // The image is loaded by setStyle rather than by drawing, and it goes into a shared 512 x 512
    // page. That is why the style's own size is checked separately as 4 x 2.
    EXPECT_EQ(trace, "BoxPacker: Creating a new cache page: 0\r\nCreating a texture of size: [512, 512]\r\n"
                     "Texture created\r\n");
    ASSERT_TRUE(image->texture);
    EXPECT_EQ(image->size, (vec2i{4, 2}));
    const TexturePtr loaded = image->texture;
    renderer->setStyle(&s);
    EXPECT_EQ(image->texture, loaded) << "loaded once";

    renderer->setOffset({10, 20});
    // The rectangle has exactly the image's size, so each texel falls on one pixel and the colours
    // can be compared exactly.
    renderer->rect(makeRect({0, 0}, {4, 2}));
    // The style is taken away before the flush; what was queued must still draw with its image.
    renderer->setStyle(nullptr);
    flush();
    const Pixel top[4] = {red, green, blue, white}, bottom[4] = {black, red, green, blue};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(at(10 + x, 20), top[x]) << x;
        EXPECT_EQ(at(10 + x, 21), bottom[x]) << x;
    }

    // Missing and undecodable images: reported once each, the fill drawn without them.
    for (const char* name : {"missing.png", "broken.png"}) {
        Style other = s;
        auto absent = std::make_shared<ImageStyle>();
        absent->file = name;
        other.image.assign(absent);
        testing::internal::CaptureStderr();
        renderer->setStyle(&other);
        // The second call must stay silent. The checks below require the report to start the
        // output and the only line break to end it.
        renderer->setStyle(&other);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.find(std::string("Renderer: cannot load style image '") + name + "'"), 0u) << report;
        EXPECT_EQ(report.find("\r\n"), report.size() - 2) << "one line: " << report;
        EXPECT_FALSE(absent->texture);
        clear(black);
        renderer->setOffset({0, 0});
        renderer->disableTexture();
        renderer->rect(makeRect({0, 0}, {5, 5}));
        flush();
        // White is the background colour taken over from s, so a failed image must not suppress
        // the fill.
        EXPECT_EQ(at(2, 2), white) << name;
    }
    // Points the file system elsewhere before its folder is deleted.
    resetVfs(".");
    fs::remove_all(folder);
}

TEST_F(RendererGL, StyleImagesLargerThanAPageRaiseTheirSize) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / ("zq-large-image-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A single side over the limit is enough: 600 exceeds the page's 512 although the height is
    // only 2.
    const imagefiles::Bytes file = imagefiles::png(600, 2, 6, imagefiles::Bytes(600 * 2 * 4, 200));
    std::ofstream(folder / "wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    resetVfs(folder);
    Style s;
    auto image = std::make_shared<ImageStyle>();
    image->file = "wide.png";
    s.image.assign(image);
    // The exception comes out of setStyle itself, before anything is drawn or flushed.
    EXPECT_EQ(zq::test::thrownMessage([&] { renderer->setStyle(&s); }),
              "IconCache: a box of [600, 2] pixels does not fit a texture page of [512, 512] pixels");
    resetVfs(".");
    fs::remove_all(folder);
}

TEST_F(RendererGL, TextLeavesGlyphPixelsWherePrintPutsThem) {
    clear(black);
    Font& font = getFont("verdana.ttf", 20);
    renderer->color({1, 1, 1, 1});
    vec2i pen{6, 10};
    testing::internal::CaptureStderr();
    ASSERT_EQ(font.print("Hg", pen), PrintDrawn);
    testing::internal::GetCapturedStderr();
    flush();

    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    // Lays out the same text again to learn where each glyph's quad should be, then holds the
    // drawn pixels against those boxes.
    font.layoutText("Hg", [&](std::size_t, char32_t, vec2i p, const Glyph& g) {
        // The baseline lies 20 below the pen's y, at 30, and top counts upwards from it: a glyph
        // with top 15 starts at row 15.
        const int x0 = 6 + p.x + g.left, y0 = 10 + 20 - g.top;
        boxes.push_back({x0, y0, x0 + g.width, y0 + g.height});
    });
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<int> lit(boxes.size(), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const Pixel p = at(x, y);
            // Any channel above zero counts as ink, so the faint edges of smoothed glyphs must lie
            // inside a box as well.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            bool covered = false;
            // The loop goes on after a hit, so a pixel where two boxes overlap counts for both
            // glyphs.
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (inside(x, y, boxes[i].x0, boxes[i].y0, boxes[i].x1, boxes[i].y1)) {
                    covered = true;
                    ++lit[i];
                }
            ASSERT_TRUE(covered) << "ink outside every glyph quad at " << x << "," << y;
        }
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(lit[i], 20) << "glyph " << i;
    // The H's stems are fully inked somewhere.
    bool full = false;
    for (int y = boxes[0].y0; y < boxes[0].y1; ++y)
        for (int x = boxes[0].x0; x < boxes[0].x1; ++x) full = full || at(x, y) == white;
    EXPECT_TRUE(full);
}

TEST_F(RendererGL, SubpixelTextBlendingDarkensEachChannelByItsCoverage) {
    // A texture whose coverage is red only.
    testing::internal::CaptureStderr();
    TexturePtr coverage = renderer->createTexture({4, 4}, {1, 0, 0, 1});
    testing::internal::GetCapturedStderr();
    // Draws an 8 x 8 quad whose corners all share one texture coordinate, so the coverage is the
    // same across the quad and a single sample pixel stands for it.
    const auto drawQuad = [&](int mode, float x) {
        renderer->setTexture(*coverage);
        renderer->setBlendMode(mode);
        renderer->color({0.5f, 0.5f, 0.5f, 1});
        const vec2 corners[4] = {{x, 0}, {x + 8, 0}, {x + 8, 8}, {x, 8}};
        for (const vec2& c : corners) {
            renderer->texCoord({0.5f, 0.5f});
            renderer->vertex(c);
        }
    };
    clear(white);
    drawQuad(BlendSubpixelText, 0);
    drawQuad(BlendDefault, 20);
    // A change of blend mode alone starts a new batch; texture and colour are the same for both
    // quads.
    ASSERT_EQ(renderer->queuedBatches().size(), 2u);
    flush();
    // Two passes: the destination loses the covered red channel, then gains
    // the text colour there; uncovered channels stay as they were.
    const Pixel text = at(4, 4);
    // On white, red has coverage 1: 1 * (1 - 1) + 0.5 * 1 = 0.5, about 128. Green and blue have
    // coverage 0 and stay at 255.
    EXPECT_NEAR(text[0], 128, 1);
    EXPECT_EQ(text[1], 255);
    EXPECT_EQ(text[2], 255);
    // Plain alpha blending of the same quad replaces the destination.
    const Pixel plain = at(24, 4);
    // Here the texture multiplies the colour to (0.5, 0, 0) with alpha 1, which hides the white
    // completely.
    EXPECT_NEAR(plain[0], 128, 1);
    EXPECT_EQ(plain[1], 0);
    EXPECT_EQ(plain[2], 0);
}

TEST_F(RendererGL, DirectCallbacksDrawBetweenTheirNeighboursInsideTheirClip) {
    clear(black);
    renderer->color({1, 0, 0, 1});
    renderer->rect(makeRect({0, 0}, {side, side}));
    renderer->setClip(makeRect({32, 16}, {64, 48}));
    bool ran = false;
    renderer->direct([&](GuiRenderer& r) {
        // The callback must receive this very renderer, not a copy or a wrapper.
        ran = &r == renderer.get();
        const brenn::GL& g = renderer->gl();
        // Window coordinates: the projection puts the clip at its window position.
        g.Disable(GL_TEXTURE_2D);
        g.Disable(brenn::GL_BLEND);
        g.Color3f(0, 1, 0);
        // The quad spans the full width down to y = 40, larger than the clip on purpose. Only the
        // overlap, x 32 to 63 and y 16 to 39, may turn green.
        brenn::withBeginEnd(g, brenn::GL_QUADS, [&] {
            g.Vertex2f(0, 0);
            g.Vertex2f(side, 0);
            g.Vertex2f(side, 40);
            g.Vertex2f(0, 40);
        });
    });
    renderer->setClip(Rect::none());
    renderer->color({0, 0, 1, 1});
    // Overlaps the green area from x = 48, so blue at (56, 30) shows that the queue order is kept
    // across the callback.
    renderer->rect(makeRect({48, 0}, {side, side}));
    flush();
    EXPECT_TRUE(ran);
    EXPECT_EQ(at(10, 30), red);
    EXPECT_EQ(at(40, 30), green);
    EXPECT_EQ(at(40, 44), red) << "the callback's drawing below y = 40";
    EXPECT_EQ(at(40, 10), red) << "outside the callback's clip";
    EXPECT_EQ(at(56, 30), blue) << "drawn after the callback";
}

TEST_F(RendererGL, AnOpenGLErrorEndsTheFlushAndEmptiesTheQueue) {
    renderer->rect(makeRect({0, 0}, {4, 4}));
    // 0xFFFF is no valid capability, so the checked Enable call raises the error; the message
    // prints the argument in decimal, 65535.
    renderer->direct([&](GuiRenderer&) { renderer->gl().Enable(0xFFFF); });
    renderer->rect(makeRect({0, 0}, {4, 4}));
    EXPECT_EQ(zq::test::thrownMessage([&] { flush(); }), "OpenGL error \"invalid enumerant\" in Enable(65535)");
    // The rectangle queued behind the failing callback is discarded too and does not turn up in a
    // later flush.
    EXPECT_TRUE(renderer->queuedBatches().empty());
    renderer->rect(makeRect({0, 0}, {4, 4}));
    flush();
    // Reporting the error also consumed it, so the next flush runs normally and leaves no error.
    EXPECT_EQ(brenn::glGetError(), 0u);
}

} // namespace
} // namespace zq::wendel::backend::gl
