// The library's first widgets in a real window on a private X server, from
// a GUI description that imports the shipped definitions: text typed with
// xdotool reaches the focused input, and an XTest click opens the combo's
// pop-up over the content, where a second click picks an entry. Pixels are
// read back from the window.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Combo.hpp"
#include "zq/wendel/widgets/Input.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace zq::wendel::widgets {
namespace {

using Rgb = std::array<int, 3>;
using backend::gl::TopLevelWindow;

bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

class WidgetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        if (!haveXdotool()) {
            if (zq::test::runningInCI()) FAIL() << "xdotool is not installed";
            GTEST_SKIP() << "xdotool is not installed";
        }
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        resetGui();
        backend::gl::resetWindowFactory();
        test::initWendelForTest();
        initWidgetLibrary();
        resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("widgetScreen.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<backend::gl::Renderer>();
        frame();
        framesUntil([&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(dpy, xWindow(), &attributes);
            return attributes.map_state == IsViewable && attributes.width == 360 && attributes.height == 320;
        });
        frame();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        resetVfs(".");
    }

    void frame() {
        gui().begin(config);
        gui().end();
        gui().render(*renderer);
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; whether it held.
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TopLevelWindow& window() {
        TopLevelWindow* found = nullptr;
        gui().iterTopWidgets([&](IWidget& w) { return (found = dynamic_cast<TopLevelWindow*>(&w)) ? 1 : 0; });
        if (!found) throw std::runtime_error("no top-level window");
        return *found;
    }
    template <typename W>
    W& named(std::string_view path) {
        auto* w = dynamic_cast<W*>(gui().treeRoot()->findWidget(path));
        if (!w) throw std::runtime_error("no widget of the expected class at " + std::string(path));
        return *w;
    }
    unsigned long xWindow() { return win32::xWindowOf(window().window().hdc); }

    // An XTest click at a window point: the pointer moves there first, and
    // frames run until the GUI saw the move.
    void clickAt(vec2 at) {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(at.x), static_cast<int>(at.y),
                              &rootX, &rootY, &child);
        XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
        XSync(dpy, False);
        ASSERT_TRUE(framesUntil([&] { return gui().mousePos() == vec2(std::trunc(at.x), std::trunc(at.y)); }));
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
    }
    static vec2 middle(const IWidget& w) { return w.globalOffset() + w.overrideSizeForFrame() * 0.5f; }

    XImage* shot() {
        XSync(dpy, False);
        return XGetImage(dpy, xWindow(), 0, 0, 360, 320, AllPlanes, ZPixmap);
    }
    static Rgb pixel(XImage* image, vec2 at) {
        const unsigned long p = XGetPixel(image, static_cast<int>(at.x), static_cast<int>(at.y));
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    static bool near(Rgb a, Rgb b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 3) return false;
        return true;
    }
    Rgb pixelNow(vec2 at) {
        XImage* image = shot();
        if (!image) throw std::runtime_error("no picture of the window");
        const Rgb c = pixel(image, at);
        XDestroyImage(image);
        return c;
    }

    Display* dpy = nullptr;
    std::shared_ptr<Config> config;
    std::unique_ptr<backend::gl::Renderer> renderer;
};

const Rgb contentColour{33, 36, 46};  // rgb(0.13, 0.14, 0.18)
const Rgb textListColour{26, 31, 46}; // rgb(0.1, 0.12, 0.18)

TEST_F(WidgetScreen, TypingWithXdotoolChangesTheInputsText) {
    Input& input = named<Input>("main.input");
    EXPECT_EQ(input.text(), "hello");
    // The click focuses the field, which selects all: typing replaces it.
    clickAt(middle(input));
    ASSERT_TRUE(framesUntil([&] { return input.hasFocus(); }));
    XSetInputFocus(dpy, xWindow(), RevertToParent, CurrentTime);
    XSync(dpy, False);
    const std::string command = "xdotool type --delay 20 --window " + std::to_string(xWindow()) + " 'Vex moor'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(framesUntil([&] { return input.text() == "Vex moor"; })) << input.text();
    EXPECT_EQ(gui().getProperty<std::string>("main.input.text"), "Vex moor");
}

TEST_F(WidgetScreen, ClickOpensTheComboOverTheContentAndASecondPicks) {
    Combo& combo = named<Combo>("main.combo");
    // A point the pop-up will cover: below the combo, right of its entries.
    const vec2 below =
        combo.globalOffset() + vec2(combo.overrideSizeForFrame().x - 6, combo.overrideSizeForFrame().y + 100);
    ASSERT_TRUE(near(pixelNow(below), contentColour));
    clickAt(middle(combo.button()));
    ASSERT_TRUE(framesUntil([&] { return combo.popupOpen(); }));
    frame();
    EXPECT_TRUE(near(pixelNow(below), textListColour));

    const auto& entries = dynamic_cast<Group&>(combo.textList().picker().items()).children();
    ASSERT_EQ(entries.size(), 3u);
    clickAt(middle(*entries[1]));
    EXPECT_TRUE(framesUntil([&] { return !combo.popupOpen(); }));
    EXPECT_EQ(gui().getProperty<std::string>("main.combo.selected"), "Green");
    EXPECT_EQ(gui().getProperty<int>("main.combo.selectedIdx"), 1);
    frame();
    EXPECT_TRUE(near(pixelNow(below), contentColour)) << "the pop-up is gone";
}

} // namespace
} // namespace zq::wendel::widgets
