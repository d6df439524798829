// A scroll view in a real window on a private X server: the shipped
// definitions show both bars (handles and arrows drawn) over content larger
// than the view, the content is clipped to the view, and xdotool's wheel
// notches scroll it; a value slider's handle shows over its track.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using test::near;
using test::Rgb;

class ScrollViewWindow : public test::WidgetWindowFixture {
protected:
    void SetUp() override { openDescription("scrollview.cfg", Xdotool::required); }

    ScrollView& view() { return widget<ScrollView>("window.view"); }
};

const Rgb red{204, 51, 51}, green{51, 204, 51}, dark{13, 15, 20}, handle{92, 110, 153}, track{23, 26, 36},
    arrow{200, 208, 230}, buttonFace{51, 61, 84}, sliderHandle{140, 158, 204};

TEST_F(ScrollViewWindow, WheelNotchesScrollTheClippedContent) {
    frame();
    ASSERT_TRUE(framesUntil([&] {
        const WindowState a = windowState();
        return a.viewable && a.width == 240 && a.height == 180 && view().vscroll().widgetEnabled();
    }));
    frame();
    // Both bars and the corner; the view (200 x 150) less the 14-pixel bars.
    EXPECT_TRUE(view().hscroll().widgetEnabled());
    EXPECT_TRUE(view().corner().widgetEnabled());
    EXPECT_EQ(view().clipView().overrideSizeForFrame(), vec2(186, 136));
    EXPECT_TRUE(near(pixel(50, 5), red)) << "the content's top";
    EXPECT_TRUE(near(pixel(220, 50), dark)) << "the window beside the view: the wide content is clipped";
    EXPECT_TRUE(near(pixel(50, 175), dark)) << "below the view: the tall content is clipped";
    // The vertical bar's handle over its track.
    const IWidget& knob = *view().vscroll().slider().handle();
    const vec2 at = knob.globalOffset(), size = knob.overrideSizeForFrame();
    ASSERT_GT(size.y, 14);
    EXPECT_TRUE(near(pixel(static_cast<int>(at.x + size.x / 2), static_cast<int>(at.y + size.y / 2)), handle));
    EXPECT_TRUE(near(pixel(static_cast<int>(at.x + size.x / 2), static_cast<int>(at.y + size.y + 10)), track));
    // The up button's arrow: its tip's middle, and the button's face beside it.
    const vec2 up = view().vscroll().button1().globalOffset();
    EXPECT_TRUE(near(pixel(static_cast<int>(up.x) + 7, static_cast<int>(up.y) + 7), arrow));
    EXPECT_TRUE(near(pixel(static_cast<int>(up.x) + 2, static_cast<int>(up.y) + 11), buttonFace));

    // The value slider below: its handle at the start, over the track.
    EXPECT_TRUE(near(pixel(6, 158), sliderHandle));
    EXPECT_TRUE(near(pixel(60, 158), track));

    // Eight notches down over the content: 0.24 of the track, the content
    // shifted by 0.24 of its 600 pixels, so green fills the view's top.
    ASSERT_TRUE(test::xdotool("mousemove --sync " + rootPoint(vec2(50, 50)) + " click --repeat 8 --delay 20 5"));
    EXPECT_TRUE(framesUntil([&] { return view().vscroll().position() >= 0.24f - 1e-4f; }));
    frame();
    EXPECT_NEAR(view().vscroll().position(), 0.24f, 1e-4f) << "one step of 0.03 per notch";
    EXPECT_EQ(view().clipView().offset(), vec2(0, -144));
    EXPECT_TRUE(near(pixel(50, 60), green));
    EXPECT_TRUE(near(pixel(50, 50), red)) << "the red band's end at 200 - 144";

    // And back up past the start: clamped at 0.
    ASSERT_TRUE(test::xdotool("click --repeat 12 --delay 20 4"));
    EXPECT_TRUE(framesUntil([&] { return view().vscroll().position() == 0.0f; }));
    frame();
    EXPECT_TRUE(near(pixel(50, 60), red));
}

} // namespace
} // namespace zq::wendel::widgets
