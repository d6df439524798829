// The tiled image: copies of its picture side by side over "tiledWidth"
// pixels, the last one cut with its texture coordinates in proportion,
// drawn once per frame at absolute positions; nothing for an empty width,
// an empty picture or one that failed to load.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/TilingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/HTiledImage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using test::TilingRenderer;

// The 30 x 10 image "img" at (5, 7) inside a padded group.
constexpr const char* tiledScreen = R"(
    new Group root {
        layout = "Bin";
        layout = { padding = 5 7; }
        size = 40 24;
        new HTiledImage img;
    }
)";

// Keeps one tiled image and one renderer that knows two pictures, 16 by 4 and 0 by 4 pixels. Tests
// change the image's file and width, call render, and look at the quads and calls recorded for
// that one pass. The group's padding leaves the image 40 - 2 * 5 = 30 by 24 - 2 * 7 = 10 pixels,
// which is where the expected positions come from.
class TiledImages : public test::WidgetFixture {
protected:
    // The base SetUp has to come first because it resets the GUI; the frame then builds the tree,
    // without which img() would throw.
    void SetUp() override {
        WidgetFixture::SetUp();
        renderer.pictures = {{"seg16.png", vec2i(16, 4)}, {"empty.png", vec2i(0, 4)}};
        test::quietly([this] {
            useLibraryConfig(tiledScreen);
            frame();
        });
    }

    HTiledImage& img() { return widget<HTiledImage>("root.img"); }
    // Clears the records first, so every count in the tests covers the latest render only.
    void render() {
        renderer.quads.clear();
        renderer.calls.clear();
        gui().render(renderer);
    }

    TilingRenderer renderer;
};

TEST_F(TiledImages, CopiesKeepThePictureWidthAndTheLastIsCutInProportion) {
    constexpr float s0 = TilingRenderer::s0, s1 = TilingRenderer::s1;
    constexpr float t0 = TilingRenderer::t0, t1 = TilingRenderer::t1;
    struct Tile {
        // sEnd is the texture coordinate at the tile's right edge: s1 for a whole copy, less for a
        // cut one.
        float left, right, sEnd;
    };
    struct Case {
        int tiledWidth;
        std::vector<Tile> tiles; // x relative to the widget
    };
    // A width of 40 is 16 + 16 + 8, so the third tile ends halfway through the picture's s range.
    // A width of 50 leaves 2 pixels after three copies, which is 2/16 or one eighth of the range.
    const Case cases[] = {
        {40, {{0, 16, s1}, {16, 32, s1}, {32, 40, s0 + (s1 - s0) / 2}}},
        {16, {{0, 16, s1}}},
        {1, {{0, 1, s0 + (s1 - s0) / 16}}},
        // Past the widget's own 30 pixels: only the ancestors' clip limits it.
        {50, {{0, 16, s1}, {16, 32, s1}, {32, 48, s1}, {48, 50, s0 + (s1 - s0) / 8}}},
        {0, {}},
        {-20, {}},
    };
    // Set once for all cases. The first render both loads the picture and draws it, so no extra
    // pass is needed before the first check.
    gui().setProperty<std::string>("root.img.file", "seg16.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiledWidth);
        gui().setProperty<int>("root.img.tiledWidth", c.tiledWidth);
        EXPECT_EQ(gui().getProperty<int>("root.img.tiledWidth"), c.tiledWidth);
        render();
        ASSERT_EQ(renderer.quads.size(), c.tiles.size());
        for (std::size_t i = 0; i < c.tiles.size(); ++i) {
            const auto& q = renderer.quads[i].corners;
            const Tile& tile = c.tiles[i];
            // Top-left, bottom-left, bottom-right, top-right; full height.
            EXPECT_EQ(q[0].position, vec2(5 + tile.left, 7));
            // The bottom edge is 7 + 10 = 17: the 4 pixel high picture is stretched to the
            // widget's height, while its width is kept.
            EXPECT_EQ(q[1].position, vec2(5 + tile.left, 17));
            EXPECT_EQ(q[2].position, vec2(5 + tile.right, 17));
            EXPECT_EQ(q[3].position, vec2(5 + tile.right, 7));
            EXPECT_EQ(q[0].uv, vec2(s0, t0));
            EXPECT_EQ(q[1].uv, vec2(s0, t1));
            EXPECT_FLOAT_EQ(q[2].uv.x, tile.sEnd);
            EXPECT_EQ(q[2].uv.y, t1);
            EXPECT_FLOAT_EQ(q[3].uv.x, tile.sEnd);
            EXPECT_EQ(q[3].uv.y, t0);
        }
        if (!c.tiles.empty()) {
            EXPECT_EQ(renderer.lastColor, vec4(1, 1, 1, 1));
            // One texture call serves all tiles of a render.
            EXPECT_EQ(renderer.count("setTexture"), 1);
        }
    }
}

TEST_F(TiledImages, NoPictureOrAnEmptyOneDrawsNothing) {
    struct Case {
        const char* name;
        const char* file; // null: never set
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"a file that fails to load", "missing.png"},
        {"a picture zero pixels wide", "empty.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand so that each case starts with an image that has no file;
        // otherwise the "no file" state would depend on the order of the cases.
        TearDown();
        SetUp();
        if (c.file) img().file(c.file);
        img().tiledWidth(40);
        render();
        render(); // after the "load"
        EXPECT_TRUE(renderer.quads.empty());
        EXPECT_EQ(renderer.count("vertex"), 0);
        EXPECT_EQ(renderer.count("setTexture"), 0);
    }
}

TEST_F(TiledImages, TileWidthIsOneWithoutAFileAndZeroUntilLoaded) {
    EXPECT_EQ(gui().getProperty<int>("root.img.tileWidth"), 1);
    EXPECT_EQ(img().file(), "");
    img().file("seg16.png");
    EXPECT_EQ(gui().getProperty<std::string>("root.img.file"), "seg16.png");
    // Naming a file does not load it. The width goes from 1 (no file) to 0 (named, not loaded) and
    // to 16 after a render, so code that divides by it must allow for zero.
    EXPECT_EQ(gui().getProperty<int>("root.img.tileWidth"), 0);
    render();
    EXPECT_EQ(gui().getProperty<int>("root.img.tileWidth"), 16);
    EXPECT_THAT(zq::test::thrownMessage([] { gui().setProperty<int>("root.img.tileWidth", 3); }),
                testing::HasSubstr("read-only"));
}

TEST_F(TiledImages, ARenderDrawsEachTileOnceAndAnInvisibleImageNothing) {
    img().file("seg16.png");
    img().tiledWidth(40);
    render();
    EXPECT_EQ(renderer.quads.size(), 3u);
    // Three tiles (16 + 16 + 8) with four corners each.
    EXPECT_EQ(renderer.count("vertex"), 12);

    img().widgetVisible(false);
    render();
    EXPECT_TRUE(renderer.quads.empty());
    RenderEvent event(&renderer);
    // Sent straight to the widget, the event is answered with Stop, so an invisible image also
    // ends the handling there.
    EXPECT_EQ(img().handleEvent(event), EventHandling::Stop);
}

TEST_F(TiledImages, ConfigSetsFileAndTiledWidth) {
    test::quietly([this] {
        useLibraryConfig(R"(new HTiledImage img { file = "seg16.png"; tiledWidth = 20; size = 30 10; })");
        frame();
    });
    // The new config replaced the tree, so the image is now found at "img" and the helper's path
    // "root.img" no longer applies.
    auto& configured = widget<HTiledImage>("img");
    EXPECT_EQ(configured.file(), "seg16.png");
    EXPECT_EQ(configured.tiledWidth(), 20);
    render();
    ASSERT_EQ(renderer.quads.size(), 2u);
    // The width 20 is one whole copy of 16 and a cut one of 4.
    EXPECT_EQ(renderer.quads[1].right() - renderer.quads[1].left(), 4.0f);
}

} // namespace
} // namespace zq::wendel::widgets
