// The scrolling, tab and menu widgets in a real window on a private X
// server, driven by xdotool: the wheel scrolls the striped content, a click
// switches the tab view's page, and a click on the menu bar opens a menu
// that a click elsewhere closes. Checked on the window's pixels and on the
// widgets' state.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Menu.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"
#include "zq/wendel/widgets/TabView.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zq::wendel::widgets {
namespace {

using Rgb = std::array<int, 3>;
using backend::gl::TopLevelWindow;

Rgb bytes(float r, float g, float b) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

bool near(Rgb a, Rgb b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 3) return false;
    return true;
}

// Runs xdotool with the arguments (no shell) on the private server; its
// exit status.
int xdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = "xdotool";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdotool", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScrollTabsMenus : public test::WidgetFixture {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        if (xdotool({"version"}) != 0) {
            if (zq::test::runningInCI()) FAIL() << "xdotool is missing: install it (scripts/setup.sh)";
            GTEST_SKIP() << "xdotool is missing: install it (scripts/setup.sh)";
        }
        WidgetFixture::SetUp();
        // Glyphs cached by earlier tests may sit on other renderers' textures.
        resetFonts();
        backend::gl::resetWindowFactory();
        // The description imports the library's definitions by name.
        resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("scrollTabsMenus.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<backend::gl::Renderer>();
        screenFrame();
        ASSERT_TRUE(framesUntil([&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(dpy, xWindow(), &attributes);
            return attributes.map_state == IsViewable && attributes.width == 640 && attributes.height == 400;
        })) << "the window did not open at 640 x 400";
        // The scroll bars follow the content a frame late.
        for (int i = 0; i < 4; ++i) screenFrame();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        resetFonts();
        resetVfs(".");
    }

    // One frame: the file menu's list is built while its item is open.
    void screenFrame() {
        gui().begin(config);
        fileMenu = nullptr;
        gui().widget<HMenuItem>("main.content.bar.file").open([&] {
            fileMenu = &gui().widget<VMenu>();
            fileMenu->open([&] {
                gui().widget<VMenuItem>({}, 0).text("Open");
                gui().widget<VMenuItem>({}, 1).text("Quit");
            });
        });
        gui().end();
        gui().render(*renderer);
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            screenFrame();
        }
        return true;
    }

    TopLevelWindow& window() { return widget<TopLevelWindow>("main"); }
    unsigned long xWindow() { return win32::xWindowOf(window().window().hdc); }
    ScrollView& scroll() { return widget<ScrollView>("main.content.panes.scroll"); }
    TabView& tabs() { return widget<TabView>("main.content.panes.tabs"); }
    GenericMenu& bar() { return widget<GenericMenu>("main.content.bar"); }
    GenericMenuItem& file() { return widget<GenericMenuItem>("main.content.bar.file"); }

    static vec2 centre(const IWidget& w) { return w.globalOffset() + w.overrideSizeForFrame() * 0.5f; }

    // Moves the pointer to a window point, then clicks the button there.
    void clickAt(vec2 at, int button = 1) {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(at.x), static_cast<int>(at.y),
                              &rootX, &rootY, &child);
        // One invocation keeps the move ahead of the click.
        ASSERT_EQ(xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY), "click", std::to_string(button)}),
                  0);
    }

    Rgb pixel(vec2 at) {
        XSync(dpy, False);
        XImage* image =
            XGetImage(dpy, xWindow(), static_cast<int>(at.x), static_cast<int>(at.y), 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }

    Display* dpy = nullptr;
    std::unique_ptr<backend::gl::Renderer> renderer;
    VMenu* fileMenu = nullptr;
};

// The stripes of the content, 40 pixels each, from the top.
const Rgb stripes[] = {bytes(0.8f, 0.2f, 0.2f), bytes(0.2f, 0.8f, 0.2f), bytes(0.2f, 0.2f, 0.8f),
                       bytes(0.8f, 0.8f, 0.2f)};

TEST_F(ScrollTabsMenus, TheWheelScrollsTheContent) {
    ClipView& clip = scroll().clipView();
    ASSERT_TRUE(scroll().vscroll().widgetEnabled()) << "480 pixels of content in a 300 pixel view";
    // A point in the view 10 pixels below its top, over the first stripe.
    const vec2 probe = clip.globalOffset() + vec2(20, 10);
    EXPECT_TRUE(near(pixel(probe), stripes[0]));
    EXPECT_EQ(clip.offset().y, 0.0f);

    clickAt(probe, 5); // a notch down
    ASSERT_TRUE(framesUntil([&] { return clip.offset().y < 0.0f; })) << "the wheel did not scroll";
    screenFrame();
    const float shift = -clip.offset().y;
    const int stripe = static_cast<int>((10.0f + shift) / 40.0f) % 4;
    EXPECT_TRUE(near(pixel(probe), stripes[stripe])) << "scrolled by " << shift;
    EXPECT_GT(scroll().vscroll().position(), 0.0f) << "the bar's handle follows";

    clickAt(probe, 4); // and back up
    ASSERT_TRUE(framesUntil([&] { return clip.offset().y == 0.0f; }));
    screenFrame();
    EXPECT_TRUE(near(pixel(probe), stripes[0]));
}

TEST_F(ScrollTabsMenus, AClickOnATabSwitchesThePage) {
    const Rgb warm = bytes(0.7f, 0.35f, 0.1f), cool = bytes(0.1f, 0.55f, 0.6f);
    IWidget& page = *tabs().clientGroups()[0];
    const vec2 inPage = centre(page);
    EXPECT_EQ(tabs().activeTab(), 0);
    EXPECT_TRUE(near(pixel(inPage), warm));

    IWidget* second = tabs().getSub("button1");
    ASSERT_NE(second, nullptr);
    clickAt(centre(*second));
    ASSERT_TRUE(framesUntil([&] { return tabs().activeTab() == 1; })) << "the click did not switch tabs";
    screenFrame();
    EXPECT_TRUE(gui().getProperty<bool>("main.content.panes.tabs.button1.active"));
    EXPECT_TRUE(near(pixel(inPage), cool));
}

TEST_F(ScrollTabsMenus, AClickOnTheBarOpensAMenuAndAClickElsewhereClosesIt) {
    const Rgb menuColour = bytes(0.13f, 0.15f, 0.2f);
    const vec2 under = file().globalOffset() + vec2(90, file().overrideSizeForFrame().y + 12);
    const Rgb before = pixel(under);
    ASSERT_FALSE(near(before, menuColour));

    clickAt(centre(file()));
    ASSERT_TRUE(framesUntil([&] { return fileMenu && fileMenu->hasParent(); })) << "the menu did not open";
    screenFrame();
    EXPECT_TRUE(bar().isOpen());
    EXPECT_EQ(fileMenu->parentOffset().y, file().globalOffset().y + file().overrideSizeForFrame().y);
    EXPECT_TRUE(near(pixel(under), menuColour)) << "the open menu covers what was below the bar";

    clickAt(centre(*tabs().clientGroups()[0]));
    ASSERT_TRUE(framesUntil([&] { return !bar().isOpen() && !fileMenu; })) << "the menu did not close";
    screenFrame();
    EXPECT_FALSE(file().active());
    EXPECT_TRUE(near(pixel(under), before));
}

} // namespace
} // namespace zq::wendel::widgets
