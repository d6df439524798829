// The built game as a separate process on a private X server, driven with
// xdotool (and, for what a window manager would send, Xlib): the ways a run
// ends with 0, the picture of the arena, the fixed output lines, and the
// layouts that end a run with 1 and a clear message.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/Xvfb.hpp"
#include "tests/vexmoor/GameProcess.hpp"

// Xlib's macros last: they clash with names above.
#include "tests/vexmoor/XDriver.hpp"

#include <X11/Xatom.h>

namespace vexmoor::testing {
namespace {

using namespace std::chrono_literals;

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        if (!haveXdotool()) {
            if (zq::test::runningInCI()) FAIL() << "xdotool is not installed";
            GTEST_SKIP() << "xdotool is not installed";
        }
        dpy = XOpenDisplay(zq::test::privateXvfbDisplay().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override {
        if (dpy) XCloseDisplay(dpy);
    }

    // The game started on the given layout (none: no gui.cfg at all).
    GameProcess& start(const std::optional<std::string>& layout = readFile(ZQ_SOURCE_DIR "/data/gui.cfg")) {
        if (layout) folder.write("gui.cfg", *layout);
        game.emplace(folder.path());
        return *game;
    }
    // The game's window (by its title) once it is on the screen; 0 when it
    // does not come.
    Window gameWindow(const std::string& title = "Vexmoor") {
        Window found = 0;
        waitFor(
            [&] {
                if (auto ids = xdotool("search --onlyvisible --name '^" + title + "$'")) found = std::stoul(*ids);
                return found != 0 || !game->running();
            },
            10s);
        return found;
    }
    // The window's picture as it is on the screen.
    std::unique_ptr<Picture> picture(Window window) {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy, window, &a);
        return std::make_unique<Picture>(dpy, window, 0, 0, a.width, a.height);
    }
    std::string output() const { return game->out() + game->err(); }
    // What a window manager sends when the user closes a window.
    void sendCloseRequest(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &e);
        XSync(dpy, False);
    }

    Display* dpy = nullptr;
    TempFolder folder;
    std::optional<GameProcess> game;
};

// Colours of the arena: fills are half the colour at half alpha over black.
const Rgb planetFill = rgb(0.125f, 0.225f, 0.125f);
const Rgb shipFill = rgb(0.225f, 0.225f, 0.225f);
const Rgb shipOutline = rgb(0.9f, 0.9f, 0.9f);
const Rgb closeButton = rgb(0.75f, 0.15f, 0.15f);

TEST_F(GameProcessTest, EndsWithZero) {
    struct Way {
        const char* name;
        std::function<void(Window)> act;
    };
    const Way ways[] = {
        {"Escape", [](Window) { xdotool("key Escape"); }},
        {"the frame's close button",
         [this](Window w) {
             const auto at = picture(w)->centreOf(closeButton);
             ASSERT_GE(at[0], 0) << "the close button is drawn";
             const auto root = toRoot(dpy, w, at[0], at[1]);
             xdotool("mousemove " + std::to_string(root[0]) + " " + std::to_string(root[1]));
             std::this_thread::sleep_for(200ms);
             xdotool("click 1");
         }},
        {"the window manager's close request", [this](Window w) { sendCloseRequest(w); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        GameProcess& p = start();
        const Window w = gameWindow();
        ASSERT_NE(w, 0u) << output();
        std::this_thread::sleep_for(300ms);
        way.act(w);
        EXPECT_EQ(p.waitExit(5s), std::optional<int>(0)) << output();
        const std::string out = p.out(), err = p.err();
        EXPECT_NE(out.find("Creating widget: FramedTopLevelWindow\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Creating widget: GLViewport\n"), std::string::npos) << out;
        EXPECT_NE(err.find("setupGL"), std::string::npos) << err;
        EXPECT_TRUE(std::regex_search(err, std::regex(R"(reshape \[640 480\])"))) << err;
        game.reset();
    }
}

TEST_F(GameProcessTest, ShowsThePlanetAndBothShips) {
    start();
    const Window w = gameWindow();
    ASSERT_NE(w, 0u) << output();
    // The camera follows the ships; the planet's pull brings them near it.
    int planet = 0, fill = 0, outline = 0;
    waitFor(
        [&] {
            auto shot = picture(w);
            planet = shot->count(planetFill);
            fill = shot->count(shipFill);
            outline = shot->count(shipOutline);
            return planet > 200 && fill > 200 && outline > 50;
        },
        30s);
    EXPECT_GT(planet, 200);
    EXPECT_GT(fill, 200);
    EXPECT_GT(outline, 50);
    xdotool("key Escape");
    EXPECT_EQ(game->waitExit(5s), std::optional<int>(0)) << output();
}

TEST_F(GameProcessTest, APlainTopLevelWindowAlsoEndsWithZeroOnACloseRequest) {
    // The frame's definitions of data/gui.cfg, then a window without them.
    std::string layout = readFile(ZQ_SOURCE_DIR "/data/gui.cfg");
    layout.erase(layout.find("widget FramedTopLevelWindow"));
    layout += R"(new TopLevelWindow main {
        size = 320 240;
        new VBox {
            [hexpand hfill] new WindowFrame frame;
            [hexpand hfill vexpand vfill] new GLViewport glview;
        }
    })";
    start(layout);
    const Window w = gameWindow("Wendel test");
    ASSERT_NE(w, 0u) << output();
    std::this_thread::sleep_for(300ms);
    sendCloseRequest(w);
    EXPECT_EQ(game->waitExit(5s), std::optional<int>(0)) << output();
}

TEST_F(GameProcessTest, LayoutsTheGameCannotUseEndTheRunWithOne) {
    const std::string layout = readFile(ZQ_SOURCE_DIR "/data/gui.cfg");
    std::string withoutView = layout;
    const std::string view = "new GLViewport glview;";
    ASSERT_NE(withoutView.find(view), std::string::npos);
    withoutView.erase(withoutView.find(view), view.size());
    struct Case {
        const char* name;
        std::optional<std::string> layout;
        std::string message; // a regular expression
    };
    const Case cases[] = {
        {"no layout file", std::nullopt, "Could not load '\\./gui\\.cfg'"},
        {"no viewport", withoutView, "The name 'glview' was not found in the '[^']*' namespace"},
        {"no frame", "new TopLevelWindow main { new GLViewport glview; }", "getProperty: could not locate widget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "gui.cfg");
        GameProcess& p = start(c.layout);
        EXPECT_EQ(p.waitExit(10s), std::optional<int>(1)) << output();
        // The exception report on standard output.
        EXPECT_TRUE(std::regex_search(p.out(), std::regex(c.message))) << output();
        game.reset();
    }
}

} // namespace
} // namespace vexmoor::testing
