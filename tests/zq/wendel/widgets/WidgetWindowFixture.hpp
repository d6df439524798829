#pragma once
// A GUI description opened as a real top-level window on the test
// process's private X server: the widget library registered, the test data
// and the shipped definitions mounted, a GL renderer, frames until a
// condition holds, pixels read back with XGetImage, and pointer and key
// input through XTest or xdotool.

#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Xlib's types, declared only: its macros (KeyPress, …) must not reach the
// widget headers a test includes after this one.
typedef struct _XDisplay Display;
typedef struct _XImage XImage;

namespace zq::wendel::test {

using Rgb = std::array<int, 3>;

// A style colour as the window shows it, each channel rounded to a byte.
Rgb bytes(float r, float g, float b);
// Every channel within tolerance.
bool near(Rgb a, Rgb b, int tolerance = 3);
// "r g b", for failure messages.
std::string text(Rgb c);
// The colour of a pixel of an image read from the window.
Rgb rgbAt(XImage* image, int x, int y);

// Runs xdotool on the private server without a shell: the arguments are
// split at spaces, a '…' quoted run staying one word; its output is
// dropped. True when it ran and exited with 0.
bool xdotool(std::string_view arguments);

class WidgetWindowFixture : public WidgetFixture {
protected:
    // Whether the test drives the window with xdotool: then a machine
    // without it skips the test (fails it under CI=true).
    enum class Xdotool { notUsed, required };

    // Joins the private X server and loads the description from the test
    // data folder with a fresh GUI; the window opens with the first frame.
    // Ends with a skip or a fatal failure when something is missing: a
    // caller checks windowMissing() before going on.
    void openDescription(std::string_view file, Xdotool use);
    bool windowMissing() const { return IsSkipped() || HasFatalFailure(); }
    void TearDown() override;

    // One application frame, drawn and sent to the server.
    void frame();
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done);

    // What the test builds between the frame's begin and end.
    virtual void frameContent() {}

    // The description's one top-level window and its X window.
    backend::gl::TopLevelWindow& window();
    unsigned long xWindow();
    struct WindowState {
        bool viewable = false;
        int width = 0, height = 0;
    };
    WindowState windowState();
    // Mapped at its laid-out size.
    bool windowShown();

    static vec2 centre(const IWidget& w) { return w.globalOffset() + w.overrideSizeForFrame() * 0.5f; }

    // A window pixel; -1s when it cannot be read.
    Rgb pixel(vec2 at);
    Rgb pixel(int x, int y) { return pixel(vec2(static_cast<float>(x), static_cast<float>(y))); }
    // The pixels of a window rectangle for which test holds; -1 when the
    // rectangle cannot be read.
    int countPixels(vec2 from, vec2 size, const std::function<bool(Rgb)>& test);

    // A window point in root coordinates, and as "x y" for xdotool.
    std::array<int, 2> rootXY(vec2 at);
    std::string rootPoint(vec2 at);
    // An XTest click of the left button at a window point, with a frame
    // between the move and the click.
    void xtestClickAt(vec2 at);

    Display* dpy = nullptr;
    std::unique_ptr<backend::gl::Renderer> renderer;
    // Drop the factory's "Creating widget: …" lines of each frame.
    bool quietFrames = false;
};

} // namespace zq::wendel::test
