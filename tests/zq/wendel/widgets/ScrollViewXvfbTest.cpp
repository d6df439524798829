// A scroll view in a real window on a private X server: the shipped
// definitions show both bars (handles and arrows drawn) over content larger
// than the view, the content is clipped to the view, and xdotool's wheel
// notches scroll it; a value slider's handle shows over its track.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace zq::wendel::widgets {
namespace {

using Rgb = std::array<int, 3>;

class ScrollViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            if (zq::test::runningInCI()) FAIL() << "xdotool is not installed";
            GTEST_SKIP() << "xdotool is not installed";
        }
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        resetGui();
        // Glyphs cached by other tests' renderers must not reach the GL one.
        resetFonts();
        backend::gl::resetWindowFactory();
        test::initWendelForTest();
        initWidgetLibrary();
        // The test description imports the library's definitions.
        gui().resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        gui().mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("scrollview.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<backend::gl::Renderer>();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        resetFonts();
    }

    void frame() {
        gui().begin(config);
        gui().end();
        gui().render(*renderer);
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            frame();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    IWidget& find(std::string_view path) { return *gui().treeRoot()->findWidget(path); }
    ScrollView& view() { return dynamic_cast<ScrollView&>(find("window.view")); }
    unsigned long xWindow() {
        return win32::xWindowOf(dynamic_cast<backend::gl::TopLevelWindow&>(find("window")).window().hdc);
    }
    Rgb pixel(int x, int y) {
        XSync(dpy, False);
        XImage* image = XGetImage(dpy, xWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    static bool near(Rgb a, Rgb b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 3) return false;
        return true;
    }

    Display* dpy = nullptr;
    std::shared_ptr<Config> config;
    std::unique_ptr<backend::gl::Renderer> renderer;
};

const Rgb red{204, 51, 51}, green{51, 204, 51}, dark{13, 15, 20}, handle{92, 110, 153}, track{23, 26, 36},
    arrow{200, 208, 230}, button{51, 61, 84}, sliderHandle{140, 158, 204};

TEST_F(ScrollViewWindow, WheelNotchesScrollTheClippedContent) {
    ASSERT_TRUE(framesUntil([&] {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy, xWindow(), &a);
        return a.map_state == IsViewable && a.width == 240 && a.height == 180 && view().vscroll().widgetEnabled();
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
    EXPECT_TRUE(near(pixel(static_cast<int>(up.x) + 2, static_cast<int>(up.y) + 11), button));

    // The value slider below: its handle at the start, over the track.
    EXPECT_TRUE(near(pixel(6, 158), sliderHandle));
    EXPECT_TRUE(near(pixel(60, 158), track));

    // Eight notches down over the content: 0.24 of the track, the content
    // shifted by 0.24 of its 600 pixels, so green fills the view's top.
    const auto root = [&] {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), 50, 50, &x, &y, &child);
        return std::to_string(x) + " " + std::to_string(y);
    }();
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + root + " click --repeat 8 --delay 20 5").c_str()), 0);
    EXPECT_TRUE(framesUntil([&] { return view().vscroll().position() >= 0.24f - 1e-4f; }));
    frame();
    EXPECT_NEAR(view().vscroll().position(), 0.24f, 1e-4f) << "one step of 0.03 per notch";
    EXPECT_EQ(view().clipView().offset(), vec2(0, -144));
    EXPECT_TRUE(near(pixel(50, 60), green));
    EXPECT_TRUE(near(pixel(50, 50), red)) << "the red band's end at 200 - 144";

    // And back up past the start: clamped at 0.
    ASSERT_EQ(std::system("xdotool click --repeat 12 --delay 20 4"), 0);
    EXPECT_TRUE(framesUntil([&] { return view().vscroll().position() == 0.0f; }));
    frame();
    EXPECT_TRUE(near(pixel(50, 60), red));
}

} // namespace
} // namespace zq::wendel::widgets
