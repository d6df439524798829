// A progress bar, a spinner and an input spinner from the library's
// definitions in a real window on a private X server: the bar shows whole
// copies of its picture over half its width, the input spinner its value,
// and a spinner button held with xdotool lights up and repeats its step
// until released.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/InputArea.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/Spinner.hpp"
#include "zq/wendel/widgets/WidgetLibrary.hpp"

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

Rgb bytes(float r, float g, float b) {
    auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
    return {byte(r), byte(g), byte(b)};
}

bool near(Rgb a, Rgb b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Runs xdotool with fixed words and numbers on the private display.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

class ProgressSpinnerWindow : public ::testing::Test {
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
        // Glyphs cached by an earlier test's renderer went with its textures.
        resetFonts();
        backend::gl::resetWindowFactory();
        test::initWendelForTest();
        initWidgetLibrary();
        resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("progress_spinner.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<backend::gl::Renderer>();
        gui().fixedTimeStep(1.0f / 60.0f);
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        resetFonts();
        resetVfs(".");
    }

    void guiFrame() {
        test::quietly([this] {
            gui().begin(config);
            gui().end();
        });
        gui().render(*renderer);
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            guiFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    backend::gl::TopLevelWindow& win() {
        return dynamic_cast<backend::gl::TopLevelWindow&>(*gui().treeRoot()->findWidget("win"));
    }
    Progressbar& bar() { return dynamic_cast<Progressbar&>(*gui().treeRoot()->findWidget("win.bar")); }
    IntInputSpinner& count() { return dynamic_cast<IntInputSpinner&>(*gui().treeRoot()->findWidget("win.count")); }
    IntSpinner& spinner() { return dynamic_cast<IntSpinner&>(*gui().treeRoot()->findWidget("win.spinner")); }
    unsigned long xWindow() { return win32::xWindowOf(win().window().hdc); }

    Rgb pixel(vec2 at) {
        XSync(dpy, False);
        XImage* image =
            XGetImage(dpy, xWindow(), static_cast<int>(at.x), static_cast<int>(at.y), 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // A window point in root coordinates, for xdotool.
    std::string rootPoint(vec2 at) {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(at.x), static_cast<int>(at.y),
                              &x, &y, &child);
        return std::to_string(x) + " " + std::to_string(y);
    }
    bool shown() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, xWindow(), &attributes);
        const vec2 size = win().overrideSizeForFrame();
        return attributes.map_state == IsViewable && attributes.width == static_cast<int>(size.x) &&
               attributes.height == static_cast<int>(size.y);
    }

    Display* dpy = nullptr;
    std::shared_ptr<Config> config;
    std::unique_ptr<backend::gl::Renderer> renderer;
};

TEST_F(ProgressSpinnerWindow, TheBarShowsWholeCopiesOverHalfItsWidth) {
    guiFrame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    guiFrame();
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
    guiFrame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    guiFrame();
    EXPECT_EQ(count().value(), 42);
    EXPECT_EQ(dynamic_cast<InputArea&>(count().input()).getText(), "42");
    // Light text on the field's dark well.
    Widget& field = count().input();
    const vec2 o = field.globalOffset(), size = field.overrideSizeForFrame();
    int light = 0, dark = 0;
    for (int y = 0; y < static_cast<int>(size.y); ++y)
        for (int x = 0; x < static_cast<int>(size.x); ++x) {
            const Rgb c = pixel(o + vec2(static_cast<float>(x), static_cast<float>(y)));
            if (c[0] > 180 && c[1] > 180 && c[2] > 180) ++light;
            if (near(c, bytes(0.06f, 0.07f, 0.1f))) ++dark;
        }
    EXPECT_GT(light, 15) << "the digits are drawn";
    EXPECT_GT(dark, light) << "on the well's background";
}

TEST_F(ProgressSpinnerWindow, AHeldSpinnerButtonLightsUpAndRepeats) {
    guiFrame();
    ASSERT_TRUE(framesUntil([this] { return shown(); }));
    guiFrame();
    GenericButton& plus = spinner().plusButton();
    const vec2 corner = plus.globalOffset() + vec2(2, 2); // inside the border, clear of the sign
    EXPECT_TRUE(near(pixel(corner), bytes(0.2f, 0.3f, 0.6f)));

    std::vector<int> changes;
    spinner().changeCallbacks.push_back([&](int change) { changes.push_back(change); });
    const vec2 centre = plus.globalOffset() + plus.overrideSizeForFrame() * 0.5f;
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centre) + " mousedown 1"));
    ASSERT_TRUE(framesUntil([&] { return plus.active(); }));
    for (int i = 0; i < 60; ++i) guiFrame(); // a second of GUI time
    EXPECT_TRUE(plus.active());
    EXPECT_TRUE(near(pixel(corner), bytes(0.45f, 0.6f, 0.95f)));
    EXPECT_GT(spinner().holdTime(), 0.9f);
    const int held = gui().getProperty<int>("win.spinner.value");
    EXPECT_GT(held, 20) << "repeat steps of 1, 2 and 3 from about 0.48 s on";
    EXPECT_LT(held, 80);

    ASSERT_TRUE(xdotool("mouseup 1 mousemove " + rootPoint(vec2(230, 95))));
    ASSERT_TRUE(framesUntil([&] { return !plus.active() && !plus.hover(); }));
    for (int i = 0; i < 30; ++i) guiFrame(); // the hover fades out
    EXPECT_EQ(spinner().holdTime(), 0.0f);
    EXPECT_GE(spinner().value(), held);
    ASSERT_FALSE(changes.empty());
    EXPECT_GE(changes.back(), 3) << "a long hold ends without a click step of 1";
    EXPECT_TRUE(near(pixel(corner), bytes(0.2f, 0.3f, 0.6f)));
}

} // namespace
} // namespace zq::wendel::widgets
