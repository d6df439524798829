// Icons: the chosen image goes into the current style at every render; an
// index outside the added images is refused; no images, nothing drawn.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Icon.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// Builds a group with two icons, one given two images and one given none, and renders it into a
// recorder. What an icon shows is found by matching drawn shapes to the icon's position, so the
// tests see the result of a render and not just the stored index. The remaining tests cover the
// minimum size, refused indexes and the write-only property that adds images.
class Icons : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig(R"(
            new Group root {
                size = 300 200;
                new Icon icon { addIcon = "ship.png"; addIcon = "planet.png"; size = 32 32; }
                new Icon empty { size = 32 32; }
            }
        )");
        frame();
    }
    Icon& icon() { return widget<Icon>("root.icon"); }
    // The image file of the icon's drawn shape; "" when it drew none.
    std::string drawnImage(Icon& which) {
        test::RecordingRenderer renderer;
        gui().render(renderer);
        // Shapes carry no widget here, so the top-left corner identifies the icon. A shape at the
        // same corner without an image, such as a container's, is passed over.
        for (const auto& shape : renderer.shapes)
            if (shape.rect.min == which.globalOffset() && shape.style && shape.style->image.isSet)
                return shape.style->image.get()->file;
        return "";
    }
};

TEST_F(Icons, ShowsTheChosenImageInWhite) {
    EXPECT_EQ(drawnImage(icon()), "ship.png");
    gui().setProperty<int>("root.icon.iconIndex", 1);
    EXPECT_EQ(drawnImage(icon()), "planet.png");
    EXPECT_EQ(icon().iconIndex(), 1);
    // Read after drawnImage has rendered, because the render is what fills the style.
    const Style& s = icon().currentStyle();
    EXPECT_EQ(s.color.value(), vec4(1, 1, 1, 1));
    EXPECT_EQ(s.background.value().type, BackgroundStyle::Type::Solid);
    EXPECT_EQ(s.background.value().solid, vec4(1, 1, 1, 1));
}

TEST_F(Icons, MinimumSizeIsTheShownImagesSize) {
    EXPECT_EQ(icon().minSize(), vec2(0, 0));  // not loaded yet
    // The sizes are written by hand since no picture is loaded here. Neither image is larger in
    // both directions, so a minimum taken over all images would give (24, 40) and fail.
    icon().images()[0]->size = vec2i(24, 16); // as the renderer fills it in
    icon().images()[1]->size = vec2i(8, 40);
    EXPECT_EQ(icon().minSize(), vec2(24, 16));
    icon().setIconIndex(1);
    EXPECT_EQ(icon().minSize(), vec2(8, 40));
}

TEST_F(Icons, AnIndexOutsideTheImagesIsRefused) {
    // These are the nearest values on either side of the valid range 0 to 1.
    for (int bad : {2, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(zq::test::thrownMessage([&] { icon().setIconIndex(bad); }),
                  utils::format("zq.wendel.widgets.Icon.Icon: icon index {} is out of range: 2 image(s) added", bad));
        EXPECT_EQ(icon().iconIndex(), 0);
    }
    // With no images even index 0 is refused, so an index can only be set after the images it
    // refers to.
    EXPECT_EQ(zq::test::thrownMessage([&] { gui().setProperty<int>("root.empty.iconIndex", 0); }),
              "zq.wendel.widgets.Icon.Icon: icon index 0 is out of range: 0 image(s) added");
    EXPECT_EQ(drawnImage(icon()), "ship.png");
}

TEST_F(Icons, WithoutImagesNothingIsDrawn) {
    Icon& empty = widget<Icon>("root.empty");
    test::RecordingRenderer renderer;
    gui().render(renderer);
    // The icon without images is still visited once by the render; it just adds no shape.
    EXPECT_EQ(std::count(renderer.drawnWidgets.begin(), renderer.drawnWidgets.end(), &empty), 1);
    for (const auto& shape : renderer.shapes) EXPECT_NE(shape.rect.min, empty.globalOffset());
    EXPECT_EQ(empty.minSize(), vec2(0, 0));
}

TEST_F(Icons, AddIconIsWriteOnly) {
    EXPECT_EQ(zq::test::thrownMessage([&] { gui().getProperty<std::string>("root.icon.addIcon"); }),
              "zq.wendel.widgets.Icon.Icon: property 'addIcon' is write-only");
    gui().setProperty<std::string>("root.empty.addIcon", "moon.png");
    // The first image added to an empty icon shows without an index being set.
    EXPECT_EQ(drawnImage(widget<Icon>("root.empty")), "moon.png");
}

} // namespace
} // namespace zq::wendel::widgets
