// The game's GUI description in a real window on a private X server: the
// window opens at the configured size, its picture shows the frame's
// colours and the title text, and an XTest click on the frame's close
// button, and a window manager's close request, are read as
// "frame.closeClicked".

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/all.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace zq::wendel::backend::gl {
namespace {

using Rgb = std::array<int, 3>;

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        resetGui();
        resetWindowFactory();
        test::initWendelForTest();
        std::ifstream in(ZQ_SOURCE_DIR "/data/gui.cfg", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        config = parseConfig(text.str(), "gui.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<Renderer>();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
    }

    // One game-like frame; returns "frame.closeClicked" as read under "main".
    bool gameFrame() {
        gui().begin(config);
        gui().push("main");
        const bool closeClicked = gui().getProperty<bool>("frame.closeClicked");
        gui().pop();
        gui().end();
        gui().render(*renderer);
        XSync(dpy, False);
        return closeClicked;
    }

    // Frames until done() holds or five seconds pass.
    void framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    FramedTopLevelWindow& main() { return dynamic_cast<FramedTopLevelWindow&>(*gui().treeRoot()->findWidget("main")); }
    // The frame's only button.
    IWidget* closeButton() {
        IWidget* found = nullptr;
        WidgetIter<WidgetIterDir::BackToFront>(main().frame()).forEach([&](IWidget& w) {
            if (dynamic_cast<widgets::WindowFrameButton*>(&w)) found = &w;
            return 0;
        });
        return found;
    }
    unsigned long xWindow() { return win32::xWindowOf(main().window().hdc); }

    // The window's picture as the X server holds it.
    XImage* shot() {
        XSync(dpy, False);
        return XGetImage(dpy, xWindow(), 0, 0, 640, 480, AllPlanes, ZPixmap);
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

    Display* dpy = nullptr;
    std::shared_ptr<Config> config;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(GameWindow, OpensAtTheConfiguredSizeShowingFrameAndTitle) {
    gameFrame();
    XWindowAttributes attributes{};
    framesUntil([&] {
        gameFrame();
        XGetWindowAttributes(dpy, xWindow(), &attributes);
        return attributes.map_state == IsViewable && attributes.width == 640 && attributes.height == 480;
    });
    ASSERT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    gameFrame();

    auto& frame = main().frame();
    Widget& handle = frame.handle();
    const vec2 bar = handle.globalOffset();
    const vec2 barSize = handle.overrideSizeForFrame();
    ASSERT_GT(barSize.y, 10);
    XImage* image = shot();
    ASSERT_NE(image, nullptr);
    // The title bar's colour (0.2, 0.3, 0.6) left of the title text.
    EXPECT_TRUE(near(pixel(image, bar + vec2(3, barSize.y - 2)), Rgb{51, 77, 153}));
    // The close button's colour (0.75, 0.15, 0.15) at its centre.
    IWidget* close = closeButton();
    ASSERT_NE(close, nullptr);
    const vec2 centre = close->globalOffset() + close->overrideSizeForFrame() * 0.5f;
    EXPECT_TRUE(near(pixel(image, centre), Rgb{191, 38, 38}));
    // The title "Vexmoor" in white on the bar: some bright pixels in its area.
    int bright = 0;
    for (int y = static_cast<int>(bar.y); y < static_cast<int>(bar.y + barSize.y); ++y)
        for (int x = static_cast<int>(bar.x); x < static_cast<int>(centre.x) - 10; ++x) {
            const Rgb c = pixel(image, vec2(static_cast<float>(x), static_cast<float>(y)));
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++bright;
        }
    EXPECT_GT(bright, 20) << "the title text is drawn";
    XDestroyImage(image);
    EXPECT_EQ(main().window().title(), "Vexmoor");
}

TEST_F(GameWindow, ClickOnTheCloseButtonSetsCloseClicked) {
    gameFrame();
    framesUntil([&] {
        gameFrame();
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, xWindow(), &attributes);
        return attributes.map_state == IsViewable && attributes.width == 640;
    });
    IWidget* close = closeButton();
    ASSERT_NE(close, nullptr);
    const vec2 centre = close->globalOffset() + close->overrideSizeForFrame() * 0.5f;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(centre.x),
                          static_cast<int>(centre.y), &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
    XSync(dpy, False);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(gameFrame());
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
    bool closeClicked = false;
    framesUntil([&] { return closeClicked = gameFrame(); });
    EXPECT_TRUE(closeClicked);
}

TEST_F(GameWindow, WindowManagerCloseIsReadAsCloseClickedAndKeepsTheWindow) {
    gameFrame();
    framesUntil([&] {
        gameFrame();
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, xWindow(), &attributes);
        return attributes.map_state == IsViewable;
    });
    // What a window manager sends for its close box or Alt+F4.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xWindow();
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, xWindow(), False, NoEventMask, &close);
    XSync(dpy, False);
    bool closeClicked = false;
    framesUntil([&] { return closeClicked = gameFrame(); });
    EXPECT_TRUE(closeClicked);
    // The window and its context live on: further frames draw without error.
    EXPECT_TRUE(main().window().created());
    EXPECT_TRUE(main().closeRequested());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gameFrame());
}

} // namespace
} // namespace zq::wendel::backend::gl
