// The OpenGL GUI renderer without OpenGL: what it queues (batch choice and
// merging, vertices, colours, texture coordinates) and its clip arithmetic.

#include "tests/support/Thrown.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zq::wendel::backend::gl {
namespace {

using Type = Batch::Type;

// Style images are not the subject here: a loader that finds nothing.
class NoImages : public image::Loader {
public:
    void setFileSystem(std::shared_ptr<image::FileSystem>) override {}
    std::shared_ptr<image::Image> load(const std::string&, std::optional<image::FormatRequest>) override {
        return nullptr;
    }
};

// Any texture will do for batch choice; it is never drawn here.
class PlainTexture : public Texture {};

// GoogleTest builds a fresh fixture for each test, so r starts with an empty queue and default
// state every time. Tests that compare several starting states build further renderers of their
// own.
class RendererTest : public testing::Test {
protected:
    Renderer r{std::make_shared<NoImages>()};

    std::vector<vec2> positions(std::size_t batch = 0) const { return r.queuedBatches()[batch].vertices; }
};

// Only the background is assigned; border, image and text colour stay unset, so rect() with this
// style queues a plain fill. The gradient member is a default placeholder that a solid background
// does not use.
Style solidStyle(vec4 colour) {
    Style s;
    s.background.assign(BackgroundStyle{colour, GradientStyle{}, BackgroundStyle::Type::Solid});
    return s;
}

TEST_F(RendererTest, StartsWithTheDocumentedState) {
    EXPECT_EQ(r.currentColor(), (vec4{1, 1, 1, 1}));
    EXPECT_EQ(r.currentTexture(), nullptr);
    EXPECT_EQ(r.blendMode(), BlendAlpha);
    EXPECT_EQ(r.width(), 1.0f);
    EXPECT_EQ(r.style(), nullptr);
    EXPECT_TRUE(r.queuedBatches().empty());
    EXPECT_FALSE(r.gl().handle);
    // The renderer is registered through one of its base classes. The cast turns &r into that base
    // pointer, so the comparison tests object identity whatever the layout of the bases.
    EXPECT_EQ(fontRenderer(), static_cast<FontRenderer*>(&r)) << "the renderer serves the fonts";
    // Taking the address of the element compares identity: the icon cache must work on this very
    // renderer as its texture manager, not on some other one.
    EXPECT_EQ(&r.iconCache().textureMngr()[0], static_cast<TextureMngr*>(&r));
}

TEST_F(RendererTest, ALaterRendererReplacesTheFontRendererAndLeavesNoDanglingOne) {
    {
        // The constructor takes over the global font renderer although r is still alive.
        Renderer second{std::make_shared<NoImages>()};
        EXPECT_EQ(fontRenderer(), static_cast<FontRenderer*>(&second));
    }
    // The end of the block destroyed the current font renderer. The global falls back to null and
    // not to r, so r no longer serves the fonts from here on, even though it still exists.
    EXPECT_EQ(fontRenderer(), nullptr);
}

TEST_F(RendererTest, RectanglesWithTheSameStyleAndClipShareOneTriangleBatch) {
    const Style s = solidStyle({0.5f, 0.25f, 1, 1});
    r.setStyle(&s);
    r.rect(makeRect({0, 0}, {10, 10}));
    // The offset is added to the positions when a shape is queued. It is not batch state, so
    // changing it between two rectangles does not split the batch.
    r.setOffset({20, 5});
    r.rect(makeRect({0, 0}, {4, 2}));
    ASSERT_EQ(r.queuedBatches().size(), 1u);
    const Batch& b = r.queuedBatches()[0];
    EXPECT_EQ(b.type, Type::Triangles);
    // Two rectangles of six vertices each.
    EXPECT_EQ(b.size(), 12u);
    EXPECT_EQ(b.colors.size(), 12u);
    // Colours and texture coordinates run parallel to the vertices, one entry for each, even when
    // the fill has no texture.
    EXPECT_EQ(b.texCoords.size(), 12u);
    // Two triangles per quad: c0 c1 c2 and c0 c2 c3, with the offset added.
    const std::vector<vec2> expected = {{0, 0},  {0, 10}, {10, 10}, {0, 0},  {10, 10}, {10, 0},
                                        {20, 5}, {20, 7}, {24, 7},  {20, 5}, {24, 7},  {24, 5}};
    EXPECT_EQ(b.vertices, expected);
    for (const vec4& c : b.colors) EXPECT_EQ(c, (vec4{0.5f, 0.25f, 1, 1}));
}

TEST_F(RendererTest, AChangeOfKindTextureBlendWidthOrClipStartsANewBatch) {
    PlainTexture page;
    // The step between runs after one rectangle and before an identical second one. A count of 1
    // means the two merged, 2 that the second opened its own batch, and 3 that the step queued a
    // batch itself, which the second rectangle may not jump over because drawing order would
    // change.
    struct Case {
        const char* what;
        std::function<void(Renderer&)> between;
        std::size_t batches;
    };
    const Case cases[] = {
        {"nothing changes", [](Renderer&) {}, 1},
        {"same texture again",
         [&](Renderer& x) {
             // State is compared when something is queued, not when it is set. Setting a texture
             // and removing it again before the next rectangle therefore leaves no trace.
             x.setTexture(page);
             x.disableTexture();
         },
         1},
        {"colour and texture coordinate only",
         [](Renderer& x) {
             // Colour and texture coordinate are stored with each vertex, so one batch can hold
             // several values of them.
             x.color({1, 0, 0, 1});
             x.texCoord({0.5f, 0.5f});
         },
         1},
        {"another texture", [&](Renderer& x) { x.setTexture(page); }, 2},
        {"another blend mode", [](Renderer& x) { x.setBlendMode(BlendDefault); }, 2},
        {"another clip",
         [](Renderer& x) {
             // The clip would not cut the 1 by 1 rectangle at all, but the batches still split:
             // clips are compared as values, not by their effect.
             x.setClip(makeRect({0, 0}, {5, 5}));
         },
         2},
        {"a line between",
         [](Renderer& x) {
             x.line({0, 0}, {1, 1}, 1);
         },
         3},
        {"a wider line changes the width of later batches",
         [](Renderer& x) {
             x.line({0, 0}, {1, 1}, 2);
         },
         3},
        {"a direct batch between", [](Renderer& x) { x.direct([](GuiRenderer&) {}); }, 3},
    };
    for (const Case& c : cases) {
        // A new renderer for each case keeps the clip, texture or blend mode set by one step from
        // reaching the next case.
        Renderer x{std::make_shared<NoImages>()};
        x.rect(makeRect({0, 0}, {1, 1}));
        c.between(x);
        x.rect(makeRect({0, 0}, {1, 1}));
        EXPECT_EQ(x.queuedBatches().size(), c.batches) << c.what;
    }
}

TEST_F(RendererTest, LinesOfOneWidthMergeButPointsOfNaNSizeNever) {
    r.line({0, 0}, {10, 0}, 2);
    r.line({0, 1}, {10, 1}, 2);
    r.line({0, 2}, {10, 2}, 3);
    // NaN is unequal to everything, itself included, so a comparison of widths fails even between
    // two points of the same NaN size.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    r.point({1, 1}, nan);
    r.point({2, 2}, nan);
    r.point({3, 3}, 4);
    r.point({4, 4}, 4);
    const auto batches = r.queuedBatches();
    // The lines of width 2 share batch 0 and the line of width 3 takes batch 1. The NaN points
    // take batches 2 and 3, and the two points of size 4 share batch 4.
    ASSERT_EQ(batches.size(), 5u);
    EXPECT_EQ(batches[0].size(), 4u);
    EXPECT_EQ(batches[0].width, 2.0f);
    EXPECT_EQ(batches[1].width, 3.0f);
    EXPECT_EQ(batches[2].type, Type::Points);
    EXPECT_EQ(batches[3].type, Type::Points);
    EXPECT_EQ(batches[4].size(), 2u);
    EXPECT_EQ(batches[4].width, 4.0f);
}

TEST_F(RendererTest, OffsetsApplyToRectanglesLinesAndPointsButNotToVertices) {
    r.setOffset({5, 5});
    // The offset moves (0, 0) to (5, 5) and the pixel centre adds another half, giving (5.5, 5.5).
    r.line({0, 0}, {10, 0}, 1);
    // Points get the offset but no half pixel: (1, 2) becomes (6, 7).
    r.point({1, 2}, 3);
    // This vertex is queued before the colour and coordinate below are set. Each vertex keeps the
    // values current at its own call, which is why the first texture coordinate is still (0, 0)
    // while the last is (0.25, 0.75).
    r.vertex({7, 8});
    r.color({0, 1, 0, 0.5f});
    r.texCoord({0.25f, 0.75f});
    r.vertex({9, 9});
    const auto batches = r.queuedBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].type, Type::Lines);
    EXPECT_EQ(batches[0].vertices, (std::vector<vec2>{{5.5f, 5.5f}, {15.5f, 5.5f}})) << "through pixel centres";
    EXPECT_EQ(batches[1].vertices, (std::vector<vec2>{{6, 7}}));
    EXPECT_EQ(batches[2].type, Type::Quads);
    EXPECT_EQ(batches[2].vertices, (std::vector<vec2>{{7, 8}, {9, 9}}));
    EXPECT_EQ(batches[2].colors.back(), (vec4{0, 1, 0, 0.5f}));
    EXPECT_EQ(batches[2].texCoords.back(), (vec2{0.25f, 0.75f}));
    EXPECT_EQ(batches[2].texCoords.front(), (vec2{0, 0}));
}

TEST_F(RendererTest, ABorderIsFourLinesThroughPixelCentresInsideTheRectangle) {
    Style s;
    s.border.assign(BorderStyle{2.0f, vec4{0, 0, 1, 1}});
    PlainTexture page;
    // A texture is made current first, so that the null texture expected below must come from the
    // border code and not from the initial state.
    r.setTexture(page);
    r.setStyle(&s);
    r.rect(makeRect({0, 0}, {10, 10}));
    ASSERT_EQ(r.queuedBatches().size(), 1u) << "a border alone draws no fill";
    const Batch& b = r.queuedBatches()[0];
    EXPECT_EQ(b.type, Type::Lines);
    EXPECT_EQ(b.width, 2.0f);
    EXPECT_EQ(b.texture, nullptr) << "borders are drawn untextured";
    // Half a pixel is taken off on each side, so the far edges lie at 10 - 0.5 = 9.5. Each side is
    // a separate segment with both end points, hence eight vertices: down the left, along the
    // bottom, up the right and back along the top.
    const std::vector<vec2> outline = {{0.5f, 0.5f}, {0.5f, 9.5f}, {0.5f, 9.5f}, {9.5f, 9.5f},
                                       {9.5f, 9.5f}, {9.5f, 0.5f}, {9.5f, 0.5f}, {0.5f, 0.5f}};
    EXPECT_EQ(b.vertices, outline);
    for (const vec4& c : b.colors) EXPECT_EQ(c, (vec4{0, 0, 1, 1}));
}

TEST_F(RendererTest, BackgroundsColourTheCorners) {
    const vec4 a{1, 0, 0, 1}, z{0, 0, 1, 1};
    struct Case {
        const char* what;
        BackgroundStyle background;
        vec4 corners[4]; // c0 top left, c1 bottom left, c2 bottom right, c3 top right
    };
    // A horizontal gradient runs from left to right, so the left corners c0 and c1 take a. A
    // vertical one runs downwards, so the top corners c0 and c3 take a.
    const Case cases[] = {
        {"solid", {a, {}, BackgroundStyle::Type::Solid}, {a, a, a, a}},
        {"horizontal", {{}, {GradientStyle::Type::Horizontal, a, z}, BackgroundStyle::Type::Gradient}, {a, a, z, z}},
        {"vertical", {{}, {GradientStyle::Type::Vertical, a, z}, BackgroundStyle::Type::Gradient}, {a, z, z, a}},
    };
    for (const Case& c : cases) {
        Renderer x{std::make_shared<NoImages>()};
        Style s;
        s.background.assign(c.background);
        x.setStyle(&s);
        x.rect(makeRect({0, 0}, {8, 4}));
        const Batch& b = x.queuedBatches()[0];
        // Maps the six triangle vertices to the four corners. In the vertical case vertices 1, 2
        // and 4 are bottom corners and take z, the others take a.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(b.colors[i], c.corners[order[i]]) << c.what << " vertex " << i;
    }
}

TEST_F(RendererTest, WithoutAStyleTheCurrentColourFillsAndAStyleWithoutBackgroundDrawsNothing) {
    r.color({0.2f, 0.4f, 0.6f, 0.8f});
    r.texCoord({0.5f, 0.5f});
    r.rect(makeRect({1, 1}, {2, 2}));
    ASSERT_EQ(r.queuedBatches().size(), 1u);
    for (const vec4& c : r.queuedBatches()[0].colors) EXPECT_EQ(c, (vec4{0.2f, 0.4f, 0.6f, 0.8f}));
    for (const vec2& t : r.queuedBatches()[0].texCoords) EXPECT_EQ(t, (vec2{0.5f, 0.5f}));

    // This style has an image and a colour but no background. The image is part of the background
    // fill, so rect() queues nothing for it.
    Style imageOnly;
    auto image = std::make_shared<ImageStyle>();
    image->texture = std::make_shared<PlainTexture>();
    imageOnly.image.assign(image);
    imageOnly.color.assign(vec4{1, 0, 0, 1});
    r.setStyle(&imageOnly);
    r.rect(makeRect({0, 0}, {50, 50}));
    EXPECT_EQ(r.queuedBatches().size(), 1u);
    // The vertex count is checked as well as the batch count, because a second fill merged into
    // the first batch would leave the batch count at 1.
    EXPECT_EQ(r.queuedBatches()[0].size(), 6u);
}

class ImageRectTest : public RendererTest {
protected:
    // The members below are initialised before this body runs, so page, image and style can be
    // used here.
    ImageRectTest() {
        image->texture = page;
        image->size = {32, 32};
        // The image covers a quarter of the page in each direction and starts away from zero.
        // Coordinates computed for the whole page, or with the axes swapped, would not match.
        image->texCoord0 = {0.5f, 0.25f};
        image->texCoord1 = {0.75f, 0.5f};
        // Without a background the image would not be drawn. White is also the vertex colour that
        // the nine cell test expects.
        style.background.assign(BackgroundStyle{vec4{1, 1, 1, 1}, GradientStyle{}, BackgroundStyle::Type::Solid});
        style.image.assign(image);
    }
    // Turns a fraction across the image into a page coordinate: u(0) is 0.5, u(1) is 0.75.
    float u(float fraction) const { return 0.5f + 0.25f * fraction; }
    float v(float fraction) const { return 0.25f + 0.25f * fraction; }

    std::shared_ptr<Texture> page = std::make_shared<PlainTexture>();
    std::shared_ptr<ImageStyle> image = std::make_shared<ImageStyle>();
    Style style;
};

TEST_F(ImageRectTest, AnImageWithoutCutsStretchesOverTheRectangle) {
    r.setStyle(&style);
    r.rect(makeRect({0, 0}, {100, 50}));
    ASSERT_EQ(r.queuedBatches().size(), 1u);
    const Batch& b = r.queuedBatches()[0];
    EXPECT_EQ(b.texture, page.get());
    EXPECT_EQ(r.currentTexture(), page.get()) << "the image's texture becomes current";
    ASSERT_EQ(b.size(), 6u);
    // The image's bottom row (stored first) lands on the rectangle's bottom edge.
    const vec2 top_left{0.5f, 0.5f}, bottom_left{0.5f, 0.25f}, bottom_right{0.75f, 0.25f}, top_right{0.75f, 0.5f};
    EXPECT_EQ(b.texCoords, (std::vector<vec2>{top_left, bottom_left, bottom_right, top_left, bottom_right, top_right}));
}

TEST_F(ImageRectTest, ACutImageIsDrawnAsNineCells) {
    // Cuts are counted in image pixels. 29 lies 3 pixels before the end of the 32 pixel image, so
    // the borders stay 3 pixels wide while the middle cell stretches to 94 by 44 in the 100 by 50
    // rectangle.
    image->hline[0] = 3;
    image->hline[1] = 29;
    image->vline[0] = 3;
    image->vline[1] = 29;
    r.setStyle(&style);
    r.rect(makeRect({0, 0}, {100, 50}));
    ASSERT_EQ(r.queuedBatches().size(), 1u);
    const Batch& b = r.queuedBatches()[0];
    ASSERT_EQ(b.size(), 9u * 6);
    // Grid lines: the rectangle's borders are 3 pixels on every side.
    const float xs[4] = {0, 3, 97, 100}, ys[4] = {0, 3, 47, 50};
    // Across the image: 0, 3/32, 29/32, 1, with the v axis running from the
    // top edge (texCoord1.y) down to the bottom (texCoord0.y).
    const float us[4] = {u(0), u(3.0f / 32), u(29.0f / 32), u(1)};
    // For the second grid line this gives 0.25 + 0.25 * 29/32, about 0.477, slightly below the
    // image's top edge at 0.5.
    const float vs[4] = {v(1), v(1 - 3.0f / 32), v(1 - 29.0f / 32), v(0)};
    // Column and row steps from a cell's top left grid point to its six vertices, in the same
    // corner order c0 c1 c2, c0 c2 c3 as a plain rectangle.
    const int steps[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}}; // (dj, di)
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 6; ++k) {
                // Cells are queued row by row, left to right. Row 1, column 2 starts at vertex (1
                // * 3 + 2) * 6 = 30.
                const std::size_t n = static_cast<std::size_t>((i * 3 + j) * 6 + k);
                const int jj = j + steps[k][0], ii = i + steps[k][1];
                EXPECT_NEAR(b.vertices[n].x, xs[jj], 1e-4) << n;
                EXPECT_NEAR(b.vertices[n].y, ys[ii], 1e-4) << n;
                EXPECT_NEAR(b.texCoords[n].x, us[jj], 1e-6) << n;
                EXPECT_NEAR(b.texCoords[n].y, vs[ii], 1e-6) << n;
                EXPECT_EQ(b.colors[n], (vec4{1, 1, 1, 1}));
            }
    // One cut alone is no grid.
    image->vline[0] = ImageStyle::unsetCut;
    // A new renderer is needed: on r the rectangle would join the 54 vertices already queued with
    // the same texture, and the size could not be 6.
    Renderer x{std::make_shared<NoImages>()};
    x.setStyle(&style);
    x.rect(makeRect({0, 0}, {100, 50}));
    EXPECT_EQ(x.queuedBatches()[0].size(), 6u);
}

TEST_F(RendererTest, ResetStateTakesTheStyleColourOrWhite) {
    PlainTexture page;
    r.setTexture(page);
    r.setBlendMode(BlendSubpixelText);
    r.color({0, 0, 0, 0});
    r.resetState();
    EXPECT_EQ(r.currentTexture(), nullptr);
    EXPECT_EQ(r.currentColor(), (vec4{1, 1, 1, 1}));
    // A reset selects BlendDefault, which is not the mode a new renderer starts with (BlendAlpha).
    EXPECT_EQ(r.blendMode(), BlendDefault);
    Style coloured;
    coloured.color.assign(vec4{0.5f, 0, 0, 1});
    r.setStyle(&coloured);
    r.resetState();
    EXPECT_EQ(r.currentColor(), (vec4{0.5f, 0, 0, 1}));
    r.setStyle(nullptr);
    // With the style gone the colour goes back to white; the colour taken from the earlier style
    // is not kept.
    r.resetState();
    EXPECT_EQ(r.currentColor(), (vec4{1, 1, 1, 1}));
}

TEST_F(RendererTest, BlendModesOutsideTheThreeAreRefused) {
    for (int mode : {-1, 3, 42}) EXPECT_THROW(r.setBlendMode(mode), WendelException) << mode;
    // A refused mode leaves the current one untouched.
    EXPECT_EQ(r.blendMode(), BlendAlpha);
}

TEST_F(RendererTest, DirectBatchesStandAloneWithTheClipOfTheirCall) {
    r.rect(makeRect({0, 0}, {1, 1}));
    r.setClip(makeRect({1, 2}, {3, 4}));
    r.direct([](GuiRenderer&) {});
    r.direct([](GuiRenderer&) {});
    // Changing the clip after the calls must not reach the queued direct batches; each holds the
    // clip that was set when it was queued.
    r.setClip(Rect::none());
    r.rect(makeRect({0, 0}, {1, 1}));
    const auto batches = r.queuedBatches();
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[1].type, Type::Direct);
    EXPECT_EQ(batches[2].type, Type::Direct);
    EXPECT_TRUE(batches[1].callback);
    EXPECT_EQ(batches[1].clip.min, (vec2{1, 2}));
    EXPECT_EQ(batches[1].texture, nullptr);
    // A NaN width equals no other width, so a direct batch cannot match its neighbours by width.
    EXPECT_TRUE(std::isnan(batches[1].width));
    EXPECT_EQ(batches[3].type, Type::Triangles);
    EXPECT_TRUE(batches[3].clip.isNone());
}

TEST_F(RendererTest, DrawShapeDrawsRectanglesOnly) {
    class Other : public Shape {
    public:
        void polygon(vec2, const std::function<void(std::span<const vec2>)>&) const override {}
        void edges(vec2, const std::function<void(vec2, vec2)>&) const override {}
        bool contains(vec2, vec2) const override { return false; }
        std::unique_ptr<Shape> dup() const override { return std::make_unique<Other>(); }
    };
    r.setOffset({2, 3});
    // A shape that is not a Rectangle is passed over silently: no exception and no empty batch.
    r.drawShape(Other(), {5, 5});
    EXPECT_TRUE(r.queuedBatches().empty());
    r.drawShape(Rectangle(), {5, 5});
    ASSERT_EQ(r.queuedBatches().size(), 1u);
    // Vertex 2 is the bottom right corner: offset (2, 3) plus size (5, 5).
    EXPECT_EQ(r.queuedBatches()[0].vertices[2], (vec2{7, 8}));
}

TEST_F(RendererTest, FlushWithoutGLRaisesAndEmptiesTheQueue) {
    r.rect(makeRect({0, 0}, {1, 1}));
    EXPECT_EQ(zq::test::thrownMessage([&] { r.flush(); }), "Renderer.flush: no GL is set for this render pass");
    // The queue is emptied even though flush() throws, so a failed frame is not drawn again with
    // the next one.
    EXPECT_TRUE(r.queuedBatches().empty());
    EXPECT_EQ(r.pooledBatches(), 1u) << "the pool entry stays for the next frame";
}

TEST(RendererBytes, ComponentsRoundHalfToEvenWithinTheByteRange) {
    // The component is scaled by 255 and then rounded. 0.5 gives 127.5 and goes to the even 128,
    // while 2.5 / 255 goes down to 2 and 3.5 / 255 up to 4. Values outside 0 to 1 are clamped, and
    // NaN has its own case because converting it to an integer is undefined in C++.
    const std::pair<float, int> cases[] = {{-0.5f, 0},      {0, 0},          {1, 255},
                                           {1.5f, 255},     {0.5f, 128},     {0.25f, 64},
                                           {2.5f / 255, 2}, {3.5f / 255, 4}, {std::nanf(""), 0}};
    for (auto [component, byte] : cases) EXPECT_EQ(Renderer::toByte(component), byte) << component;
}

TEST(ClipArithmetic, ClipsAreTruncatedCutToTheViewportAndCountedFromTheBottom) {
    struct Case {
        Rect clip;
        bool visible;
        int x, y, w, h;
    };
    // In the first row the edges are truncated to 10, 20, 50 and 40 before the size is taken,
    // giving 40 by 20. OpenGL counts y from the bottom, so y is 100 - 40 = 60. A clip from 10 to
    // 10.9 truncates to zero width and is invisible, as are inverted and NaN clips.
    const Case cases[] = {
        {makeRect({10.7f, 20.2f}, {50.9f, 40.8f}), true, 10, 60, 40, 20},
        {Rect::none(), true, 0, 0, 100, 100},
        {makeRect({-20, -20}, {30, 30}), true, 0, 70, 30, 30},
        {makeRect({90, 90}, {200, 200}), true, 90, 0, 10, 10},
        {makeRect({150, 10}, {200, 20}), false, 0, 0, 0, 0},
        {makeRect({10, 10}, {10.9f, 50}), false, 0, 0, 0, 0},
        {makeRect({30, 30}, {20, 20}), false, 0, 0, 0, 0},
        {makeRect({std::nanf(""), 0}, {10, 10}), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto box = clipToViewport(c.clip, {100, 100});
        // The assertion message prints x and y to identify the row. In invisible rows the four
        // numbers are fillers that are not compared.
        ASSERT_EQ(box.has_value(), c.visible) << c.x << "," << c.y;
        if (!box) continue;
        EXPECT_EQ(box->x, c.x);
        EXPECT_EQ(box->y, c.y);
        EXPECT_EQ(box->w, c.w);
        EXPECT_EQ(box->h, c.h);
    }
}

TEST_F(RendererTest, BatchPoolEntriesKeepTheirStorageFromFrameToFrame) {
    Renderer x{std::make_shared<NoImages>()};
    // Two different clips force two pool entries: entry 0 gets one rectangle, entry 1 gets a
    // hundred, that is 600 vertices.
    x.setClip(makeRect({0, 0}, {1, 1}));
    x.rect(makeRect({0, 0}, {1, 1}));
    x.setClip(Rect::none());
    for (int i = 0; i < 100; ++i) x.rect(makeRect({0, 0}, {1, 1}));
    const vec2* storage = x.queuedBatches()[1].vertices.data();
    EXPECT_THROW(x.flush(), WendelException); // no GL: still empties the queue
    x.setClip(makeRect({0, 0}, {1, 1}));
    x.rect(makeRect({0, 0}, {1, 1}));
    x.setClip(Rect::none());
    x.rect(makeRect({0, 0}, {1, 1}));
    // The second frame needs just 6 vertices in entry 1, yet they lie at the same address: the
    // vector was emptied without giving up its memory. The size check below shows that the old 600
    // vertices are gone.
    EXPECT_EQ(x.queuedBatches()[1].vertices.data(), storage);
    EXPECT_EQ(x.queuedBatches()[1].size(), 6u);
    EXPECT_EQ(x.pooledBatches(), 2u);
}

} // namespace
} // namespace zq::wendel::backend::gl
