/*
 * Opens a GUI description in a real X window and lets a test draw frames, read pixels back and
 * send input. openDescription() comes first: it sets the display connection, the config and the
 * renderer that the other methods use. The window appears with the first frame(), so window() and
 * whatever builds on it, from pixel() to rootXY(), need a frame before them. Points are given
 * relative to the window; rootXY() turns them into the root coordinates that injected input needs.
 */
#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

// posix_spawnp takes the child's environment as an argument; passing this one gives xdotool the
// same variables, DISPLAY among them, as the test process.
extern char** environ;

namespace zq::wendel::test {

Rgb bytes(float r, float g, float b) {
    // The cast truncates, so adding 0.5 first rounds to the nearest byte: 0.5 gives 127.5 + 0.5 =
    // 128, and 1.0 gives 255.5, cut to 255. Nothing is clamped, so the inputs must lie in 0 to 1.
    const auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {byte(r), byte(g), byte(b)};
}

bool near(Rgb a, Rgb b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string text(Rgb c) { return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]); }

Rgb rgbAt(XImage* image, int x, int y) {
    // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from the lowest eight,
    // so 0xFF8000 reads as 255 128 0. The image's own colour masks are not consulted.
    const unsigned long p = XGetPixel(image, x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

namespace {

std::vector<std::string> words(std::string_view arguments) {
    std::vector<std::string> out;
    std::string word;
    // any records that a word has begun, even an empty one: a run of spaces adds nothing, while ''
    // adds an empty argument. Quotes may also open inside a word, so a'b c'd becomes the single
    // word "ab cd".
    bool quoted = false, any = false;
    for (char c : arguments) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(word);
    return out;
}

bool xdotoolInstalled() { return xdotool("version"); }

} // namespace

bool xdotool(std::string_view arguments) {
    std::vector<std::string> args = words(arguments);
    // argv only points into program and args, so both must stay alive and unchanged until the
    // spawn call has returned.
    std::vector<char*> argv;
    std::string program = "xdotool";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only descriptor 1 is redirected; xdotool's error messages still reach the test's stderr.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno, and pid means something only
    // when that value is 0.
    const int spawned = posix_spawnp(&pid, "xdotool", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// gtest's FAIL, GTEST_SKIP and ASSERT macros return from this function alone, not from the test
// that called it, which is why the caller has to check for itself.
void WidgetWindowFixture::openDescription(std::string_view file, Xdotool use) {
    ZQ_REQUIRE_PRIVATE_XVFB();
    if (use == Xdotool::required && !xdotoolInstalled()) {
        if (zq::test::runningInCI()) FAIL() << "xdotool is not installed (scripts/setup.sh)";
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    }
    // A connection opened before the private server started goes elsewhere.
    if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d)) win32::closeXDisplay();
    dpy = win32::xDisplay();
    ASSERT_NE(dpy, nullptr);
    resetGui();
    // Fonts forget other renderers' glyphs by themselves; a fresh cache
    // still keeps each window test apart from what ran before.
    resetFonts();
    backend::gl::resetWindowFactory();
    // The base set-up is run by hand at this point, after resetGui(), so that it applies to the
    // fresh GUI.
    WidgetFixture::SetUp();
    // The descriptions import the library's definitions by name.
    resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
    mount(ZQ_SOURCE_DIR "/data");
    config = loadConfig(file);
    ASSERT_NE(config, nullptr) << file;
    // Made last, so an early return above leaves it null, which TearDown() copes with.
    renderer = std::make_unique<backend::gl::Renderer>();
}

void WidgetWindowFixture::TearDown() {
    resetGui();
    renderer.reset();
    resetFonts();
    resetVfs(".");
}

void WidgetWindowFixture::frame() {
    const auto build = [this] {
        gui().begin(config);
        frameContent();
        gui().end();
    };
    const auto draw = [this] { gui().render(*renderer); };
    if (quietFrames) {
        quietly(build);
        quietly(draw);
    } else {
        build();
        draw();
    }
    // Waits until the server has handled the frame's requests; False keeps the events already
    // queued for the GUI.
    XSync(dpy, False);
}

// The condition is tested before the first frame, so one that already holds draws nothing. It is
// asked once more at the end, which lets the last frame count; done() must therefore bear being
// called again after it has returned true.
bool WidgetWindowFixture::framesUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

backend::gl::TopLevelWindow& WidgetWindowFixture::window() {
    backend::gl::TopLevelWindow* found = nullptr;
    // Returning 1 ends the walk at the first match; going on would let the next widget overwrite
    // found with null.
    gui().iterTopWidgets([&](IWidget& w) { return (found = dynamic_cast<backend::gl::TopLevelWindow*>(&w)) ? 1 : 0; });
    if (!found) throw std::runtime_error("no top-level window");
    return *found;
}

unsigned long WidgetWindowFixture::xWindow() { return win32::xWindowOf(window().window().hdc); }

WidgetWindowFixture::WindowState WidgetWindowFixture::windowState() {
    // Zeroed first, so attributes that were never filled in read as an unmapped window of size 0 x
    // 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy, xWindow(), &attributes);
    return {attributes.map_state == IsViewable, attributes.width, attributes.height};
}

bool WidgetWindowFixture::windowShown() {
    const WindowState state = windowState();
    const vec2 size = window().overrideSizeForFrame();
    // The laid-out size is cut to whole pixels before comparing, so a width of 300.7 matches a
    // window 300 wide.
    return state.viewable && state.width == static_cast<int>(size.x) && state.height == static_cast<int>(size.y);
}

Rgb WidgetWindowFixture::pixel(vec2 at) {
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, xWindow(), static_cast<int>(at.x), static_cast<int>(at.y), 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const Rgb c = rgbAt(image, 0, 0);
    XDestroyImage(image);
    return c;
}

int WidgetWindowFixture::countPixels(vec2 from, vec2 size, const std::function<bool(Rgb)>& test) {
    XSync(dpy, False);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    // One request fetches the whole rectangle, which spares a round trip to the server for each
    // pixel. The rectangle must lie inside the window, or XGetImage fails.
    XImage* image = XGetImage(dpy, xWindow(), static_cast<int>(from.x), static_cast<int>(from.y),
                              static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    // -1 keeps a failed read apart from 0, a rectangle that was read but has no matching pixel.
    if (!image) return -1;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (test(rgbAt(image, x, y))) ++n;
    XDestroyImage(image);
    return n;
}

std::array<int, 2> WidgetWindowFixture::rootXY(vec2 at) {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(at.x), static_cast<int>(at.y), &x,
                          &y, &child);
    return {x, y};
}

std::string WidgetWindowFixture::rootPoint(vec2 at) {
    const auto [x, y] = rootXY(at);
    return std::to_string(x) + " " + std::to_string(y);
}

void WidgetWindowFixture::xtestClickAt(vec2 at) {
    const auto [x, y] = rootXY(at);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
    // Lets the GUI take in the motion before the button events arrive. The press and release sent
    // afterwards are only queued, so the caller must run another frame for the GUI to act on the
    // click.
    frame();
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
}

} // namespace zq::wendel::test
