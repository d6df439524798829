// A progress bar, a spinner and an input spinner from the library's
// definitions in a real window on a private X server: the bar shows whole
// copies of its picture over half its width, the input spinner its value,
// and a spinner button held with xdotool lights up and repeats its step
// until released.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/wendel/widgets/InputArea.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/Spinner.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zq::wendel::widgets {
namespace {

using test::bytes;
using test::near;
using test::Rgb;
using test::xdotool;

class ProgressSpinnerWindow : public test::WidgetWindowFixture {
protected:
    void SetUp() override {
        openDescription("progress_spinner.cfg", Xdotool::required);
        if (windowMissing()) return;
        gui().fixedTimeStep(1.0f / 60.0f);
        quietFrames = true;
    }

    Progressbar& bar() { return widget<Progressbar>("win.bar"); }
    IntInputSpinner& count() { return widget<IntInputSpinner>("win.count"); }
    IntSpinner& spinner() { return widget<IntSpinner>("win.spinner"); }
    bool shown() { return windowShown(); }
};

TEST_F(ProgressSpinnerWindow, TheBarShowsWholeCopiesOverHalfItsWidth) {
    frame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    frame();
    HTiledImage& img = bar().image();
    EXPECT_EQ(img.overrideSizeForFrame(), vec2(200, 12));
    EXPECT_EQ(img.tileWidth(), 16);
    EXPECT_EQ(img.tiledWidth(), 96); // 100 pixels down to six copies
    const vec2 o = img.globalOffset();
    // The picture: green, a dark seam in the last column of each copy.
    for (int copy = 0; copy < 6; ++copy) {
        SCOPED_TRACE(copy);
        const Rgb inside = pixel(o + vec2(16.0f * copy + 7, 6));
        EXPECT_TRUE(inside[1] > 120 && inside[0] < 80 && inside[2] < 100)
            << inside[0] << " " << inside[1] << " " << inside[2];
        EXPECT_TRUE(near(pixel(o + vec2(16.0f * copy + 15, 6)), Rgb{20, 70, 30}, 6));
    }
    // Past the six copies: the bar's dark trough.
    const Rgb trough = bytes(0.08f, 0.1f, 0.14f);
    EXPECT_TRUE(near(pixel(o + vec2(97, 6)), trough));
    EXPECT_TRUE(near(pixel(o + vec2(190, 6)), trough));
}

TEST_F(ProgressSpinnerWindow, TheInputSpinnerShowsItsValueInItsField) {
    frame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    frame();
    EXPECT_EQ(count().value(), 42);
    EXPECT_EQ(dynamic_cast<InputArea&>(count().input()).getText(), "42");
    // Light text on the field's dark well.
    Widget& field = count().input();
    const vec2 o = field.globalOffset(), size = field.overrideSizeForFrame();
    const int light = countPixels(o, size, [](Rgb c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; });
    const int dark = countPixels(o, size, [](Rgb c) { return near(c, bytes(0.06f, 0.07f, 0.1f)); });
    EXPECT_GT(light, 15) << "the digits are drawn";
    EXPECT_GT(dark, light) << "on the well's background";
}

TEST_F(ProgressSpinnerWindow, AHeldSpinnerButtonLightsUpAndRepeats) {
    frame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    frame();
    GenericButton& plus = spinner().plusButton();
    const vec2 corner = plus.globalOffset() + vec2(2, 2); // inside the border, clear of the sign
    EXPECT_TRUE(near(pixel(corner), bytes(0.2f, 0.3f, 0.6f)));

    std::vector<int> changes;
    spinner().changeCallbacks.push_back([&](int change) { changes.push_back(change); });
    const vec2 centre = plus.globalOffset() + plus.overrideSizeForFrame() * 0.5f;
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centre) + " mousedown 1"));
    ASSERT_TRUE(framesUntil([&] { return plus.active(); }));
    for (int i = 0; i < 60; ++i) frame(); // a second of GUI time
    EXPECT_TRUE(plus.active());
    EXPECT_TRUE(near(pixel(corner), bytes(0.45f, 0.6f, 0.95f)));
    EXPECT_GT(spinner().holdTime(), 0.9f);
    const int held = gui().getProperty<int>("win.spinner.value");
    EXPECT_GT(held, 20) << "repeat steps of 1, 2 and 3 from about 0.48 s on";
    EXPECT_LT(held, 80);

    ASSERT_TRUE(xdotool("mouseup 1 mousemove " + rootPoint(vec2(230, 95))));
    ASSERT_TRUE(framesUntil([&] { return !plus.active() && !plus.hover(); }));
    for (int i = 0; i < 30; ++i) frame(); // the hover fades out
    EXPECT_EQ(spinner().holdTime(), 0.0f);
    EXPECT_GE(spinner().value(), held);
    ASSERT_FALSE(changes.empty());
    EXPECT_GE(changes.back(), 3) << "a long hold ends without a click step of 1";
    EXPECT_TRUE(near(pixel(corner), bytes(0.2f, 0.3f, 0.6f)));
}

} // namespace
} // namespace zq::wendel::widgets
