// The widget library's first widgets in a real window on a private X server
// (data/widgetScreen.cfg, which imports the shipped definitions): the
// picture shows their looks, an XTest click toggles the check box and picks
// a radio button, xdotool typing into the focused field changes its text,
// and a click opens the combo's pop-up over the content, where a second
// click picks an entry.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Check.hpp"
#include "zq/wendel/widgets/Combo.hpp"
#include "zq/wendel/widgets/Icon.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/TickBox.hpp"
#include "zq/wendel/widgets/XCheck.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace zq::wendel::widgets {
namespace {

using backend::gl::Renderer;
using backend::gl::TopLevelWindow;
using Rgb = std::array<int, 3>;

// The configured size; the window's padding comes on top.
constexpr int minWidth = 320, minHeight = 200;

// A style colour as the window shows it.
Rgb bytes(float r, float g, float b) {
    const auto c = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {c(r), c(g), c(b)};
}

class WidgetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        resetGui();
        // Cached fonts may hold glyphs another test uploaded to its own
        // (recording) textures: this renderer must upload them anew.
        resetFonts();
        backend::gl::resetWindowFactory();
        resetXCheckClickCounter();
        test::initWendelForTest();
        initWidgetLibrary();
        resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("widgetScreen.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<Renderer>();
        frame();
        ASSERT_TRUE(framesUntil([&] {
            XWindowAttributes a{};
            XGetWindowAttributes(dpy, xWindow(), &a);
            const TopLevelWindow& screen = window();
            return a.map_state == IsViewable && a.width == screen.width() && a.height == screen.height() &&
                   a.width >= minWidth && a.height >= minHeight;
        })) << "the window did not open at its laid-out size";
        // The GL drawable follows a resize from the next frames on.
        for (int i = 0; i < 3; ++i) frame();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        // Nor may later tests draw glyphs on this renderer's textures.
        resetFonts();
        resetVfs(".");
        resetXCheckClickCounter();
    }

    // One application frame: the radio buttons' group pass, then drawing.
    void frame() {
        gui().begin(config);
        SelectionGroup group;
        for (const char* name : {"screen.low", "screen.high"}) find<XCheck>(name).resolveGroup(group);
        gui().end();
        gui().render(*renderer);
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    template <typename W>
    W& find(std::string_view path) {
        auto* w = dynamic_cast<W*>(gui().treeRoot()->findWidget(path));
        if (!w) throw std::runtime_error("no widget of the expected class at " + std::string(path));
        return *w;
    }
    // The one window: it has no name (see the GUI description).
    TopLevelWindow& window() {
        TopLevelWindow* found = nullptr;
        gui().iterTopWidgets([&](IWidget& w) { return (found = dynamic_cast<TopLevelWindow*>(&w)) ? 1 : 0; });
        if (!found) throw std::runtime_error("no top-level window");
        return *found;
    }
    unsigned long xWindow() { return win32::xWindowOf(window().window().hdc); }
    static vec2 centre(IWidget& w) { return w.globalOffset() + w.overrideSizeForFrame() * 0.5f; }

    // An XTest click of the left button at a window point.
    void clickAt(vec2 at) {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(at.x), static_cast<int>(at.y),
                              &rootX, &rootY, &child);
        XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
        XSync(dpy, False);
        frame();
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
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
    // Pixels of a window rectangle brighter than 150 in every channel.
    int brightPixels(vec2 from, vec2 size) {
        XSync(dpy, False);
        XImage* image = XGetImage(dpy, xWindow(), static_cast<int>(from.x), static_cast<int>(from.y),
                                  static_cast<unsigned>(size.x), static_cast<unsigned>(size.y), AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < static_cast<int>(size.y); ++y)
            for (int x = 0; x < static_cast<int>(size.x); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150) ++n;
            }
        XDestroyImage(image);
        return n;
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

TEST_F(WidgetScreen, AClickTogglesTheCheckBoxAndItsLook) {
    TickBox& tick = find<TickBox>("screen.tick");
    const vec2 middle = centre(tick);
    const Rgb well = bytes(0.06f, 0.07f, 0.1f), lit = bytes(0.4f, 0.65f, 1.0f);
    EXPECT_TRUE(near(pixel(middle), well)) << "unchecked: the dark well";
    clickAt(middle);
    ASSERT_TRUE(framesUntil([&] { return tick.checked(); })) << "the click reached the box";
    frame();
    EXPECT_TRUE(near(pixel(middle), lit)) << "checked: the lit mark";
    EXPECT_TRUE(gui().getProperty<bool>("screen.tick.checked"));

    // The Check flips through a click on its caption.
    Check& sound = find<Check>("screen.sound");
    clickAt(centre(sound) + vec2(10, 0));
    EXPECT_TRUE(framesUntil([&] { return sound.checked(); }));
}

TEST_F(WidgetScreen, AClickPicksTheRadioButton) {
    XCheck& low = find<XCheck>("screen.low");
    XCheck& high = find<XCheck>("screen.high");
    EXPECT_TRUE(high.selected()); // no clicks yet: the last one
    const vec2 lowDot = low.globalOffset() + vec2(7, low.overrideSizeForFrame().y * 0.5f);
    EXPECT_TRUE(near(pixel(lowDot), bytes(0.06f, 0.07f, 0.1f)));
    clickAt(centre(low));
    ASSERT_TRUE(framesUntil([&] { return low.selected(); }));
    frame();
    EXPECT_FALSE(high.selected());
    EXPECT_TRUE(near(pixel(lowDot), bytes(0.4f, 0.65f, 1.0f)));
}

TEST_F(WidgetScreen, TheIconShowsItsImage) {
    Icon& icon = find<Icon>("screen.icon");
    EXPECT_EQ(icon.minSize(), vec2(12, 12)); // known once drawn
    frame();
    EXPECT_TRUE(near(pixel(centre(icon)), Rgb{40, 200, 60}));
}

TEST_F(WidgetScreen, TypingIntoTheFocusedFieldChangesItsText) {
    Input& name = find<Input>("screen.name");
    const vec2 area = name.inputArea().globalOffset();
    const vec2 areaSize = name.inputArea().overrideSizeForFrame();
    EXPECT_EQ(brightPixels(area, areaSize), 0) << "empty and unfocused";
    clickAt(centre(name));
    ASSERT_TRUE(framesUntil([&] { return name.hasFocus(); }));
    ASSERT_EQ(std::system("xdotool type --delay 5 'zq 42'"), 0) << "xdotool could not type";
    EXPECT_TRUE(framesUntil([&] { return name.text() == "zq 42"; })) << "typed: '" << name.text() << "'";
    frame();
    EXPECT_GT(brightPixels(area, areaSize), 15) << "the text is drawn";
    EXPECT_EQ(gui().getProperty<std::string>("screen.name.text"), "zq 42");
}

TEST_F(WidgetScreen, FocusSelectsAllSoTypingReplacesTheText) {
    Input& name = find<Input>("screen.name");
    name.text("hello");
    clickAt(centre(name));
    ASSERT_TRUE(framesUntil([&] { return name.hasFocus(); }));
    ASSERT_EQ(std::system("xdotool type --delay 5 'Vex moor'"), 0) << "xdotool could not type";
    EXPECT_TRUE(framesUntil([&] { return name.text() == "Vex moor"; })) << "typed: '" << name.text() << "'";
}

TEST_F(WidgetScreen, AClickOpensTheComboOverTheContentAndASecondPicks) {
    Combo& combo = find<Combo>("screen.combo");
    const vec2 size = combo.overrideSizeForFrame();
    // A point the pop-up will cover: below the combo, right of its entries.
    const vec2 below = combo.globalOffset() + vec2(size.x - 6, size.y + 100);
    ASSERT_LT(below.y, window().height());
    const Rgb content = bytes(0.1f, 0.11f, 0.14f), list = bytes(0.1f, 0.12f, 0.18f);
    EXPECT_TRUE(near(pixel(below), content));
    clickAt(centre(combo.button()));
    ASSERT_TRUE(framesUntil([&] { return combo.popupOpen(); }));
    frame();
    EXPECT_TRUE(near(pixel(below), list)) << "the pop-up's list is drawn over the content";

    const auto& entries = dynamic_cast<Group&>(combo.textList().picker().items()).children();
    ASSERT_EQ(entries.size(), 3u);
    clickAt(centre(*entries[1]));
    EXPECT_TRUE(framesUntil([&] { return !combo.popupOpen(); }));
    EXPECT_EQ(gui().getProperty<std::string>("screen.combo.selected"), "Green");
    EXPECT_EQ(gui().getProperty<int>("screen.combo.selectedIdx"), 1);
    frame();
    EXPECT_TRUE(near(pixel(below), content)) << "the pop-up is gone";
}

} // namespace
} // namespace zq::wendel::widgets
