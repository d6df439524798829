// The progress bar: before each drawing it sets its picture's tiled width
// from "position" and the picture's frame width, to the pixel when smooth,
// in whole copies otherwise (which waits for the picture to load).

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/TilingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace zq::wendel::widgets {
namespace {

using test::TilingRenderer;

// The library's bar (2 pixels of padding) with a 200 x 10 picture area.
constexpr const char* barScreen = R"(
    new Progressbar bar { size = 204 14; }
)";

class Progressbars : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The library's definition tiles "progressbar.png": 16 pixels wide.
        renderer.pictures = {{"progressbar.png", vec2i(16, 12)}};
        use(barScreen);
    }

    void use(const char* text) {
        test::quietly([&] {
            useLibraryConfig(text);
            frame();
        });
    }
    Progressbar& bar() { return widget<Progressbar>("bar"); }
    void render() {
        renderer.quads.clear();
        gui().render(renderer);
    }
    float drawnWidth() const {
        float sum = 0;
        for (const auto& q : renderer.quads) sum += q.right() - q.left();
        return sum;
    }

    TilingRenderer renderer;
};

TEST_F(Progressbars, TiledWidthFollowsPositionSmoothOrInWholeCopies) {
    struct Case {
        float position;
        bool smooth;
        int tiledWidth;
    };
    // clang-format off
    const Case cases[] = {
        {0.5f,   false,  96}, {0.5f,   true, 100},
        {1.0f,   false, 200}, {1.0f,   true, 200},
        {1.5f,   false, 200}, {7.0f,   true, 200},
        {0.999f, false, 192}, {0.999f, true, 199},
        {0.05f,  false,   0}, {0.05f,  true,  10},
        {0.0f,   false,   0}, {0.0f,   true,   0},
        // The remainder keeps the sign of the width: toward zero.
        {-0.25f, true,  -50}, {-0.25f, false, -48},
        // Beyond int and NaN stay defined.
        {-1e30f, true, std::numeric_limits<int>::min()}, {NAN, true, 0},
    };
    // clang-format on
    render(); // loads the picture
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << (c.smooth ? " smooth" : " whole copies"));
        gui().setProperty<float>("bar.position", c.position);
        gui().setProperty<bool>("bar.smooth", c.smooth);
        render();
        EXPECT_EQ(bar().image().tiledWidth(), c.tiledWidth);
        EXPECT_EQ(drawnWidth(), static_cast<float>(std::max(c.tiledWidth, 0)));
        if (c.tiledWidth > 0) {
            EXPECT_EQ(renderer.quads.size(), static_cast<std::size_t>((c.tiledWidth + 15) / 16));
        }
    }
}

TEST_F(Progressbars, WholeCopiesWaitForThePictureToLoad) {
    gui().setProperty<float>("bar.position", 0.5f);
    // The picture loads as the image draws, after the bar's update on the
    // way down: nothing is drawn; the update on the way back catches up.
    render();
    EXPECT_TRUE(renderer.quads.empty());
    EXPECT_EQ(bar().image().tiledWidth(), 96);
    render();
    EXPECT_EQ(bar().image().tiledWidth(), 96);
    EXPECT_EQ(renderer.quads.size(), 6u);
}

TEST_F(Progressbars, PropertiesAndTheHiddenImage) {
    EXPECT_EQ(gui().getProperty<float>("bar.position"), 0.0f);
    EXPECT_FALSE(gui().getProperty<bool>("bar.smooth"));
    use(R"(new Progressbar bar { size = 204 14; position = 0.25; smooth = true; })");
    EXPECT_EQ(bar().position(), 0.25f);
    EXPECT_TRUE(bar().smooth());
    // "img" is the bar's own: not reachable by name.
    EXPECT_EQ(bar().getSub("img"), nullptr);
    EXPECT_THROW(gui().getProperty<int>("bar.img.tiledWidth"), core::Exception);
    render();
    EXPECT_EQ(bar().image().tiledWidth(), 50);
}

TEST_F(Progressbars, ADefinitionWithoutAnImageIsAClearError) {
    useConfig(R"(
        widget Progressbar { new Label img; img = sub(img); }
        new Progressbar bar;
    )");
    EXPECT_THAT(zq::test::thrownMessage([this] { test::quietly([this] { frame(); }); }),
                testing::HasSubstr("The definition of 'Progressbar' in the config exports no HTiledImage \"img\""));
}

} // namespace
} // namespace zq::wendel::widgets
