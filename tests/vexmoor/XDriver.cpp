// The test helpers first: Xlib's macros clash with gtest's names.
#include "platform/win32/Display.hpp"
#include "tests/support/Xvfb.hpp"

#include "tests/vexmoor/XDriver.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace vexmoor::testing {

Display* privateDisplay() {
    // A connection to another server is closed first, so the next xDisplay() call has to open a
    // new one. Display pointers taken before this are dead afterwards.
    if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d)) win32::closeXDisplay();
    return win32::xDisplay();
}

namespace {

void sendKey(Display* dpy, const char* keysym, bool down) {
    // The keycode carries no modifiers, so "A" and "a" press the same key without Shift.
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
    XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
    // Waits until the server has handled the event; False keeps the events already queued for the
    // window code.
    XSync(dpy, False);
}

} // namespace

void pressKey(Display* dpy, const char* keysym) { sendKey(dpy, keysym, true); }
void releaseKey(Display* dpy, const char* keysym) { sendKey(dpy, keysym, false); }
void tapKey(Display* dpy, const char* keysym) {
    pressKey(dpy, keysym);
    releaseKey(dpy, keysym);
}

void movePointer(Display* dpy, int rootX, int rootY) {
    // Screen -1 means the screen the pointer is on.
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
    XSync(dpy, False);
}

void click(Display* dpy) {
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
}

bool viewable(Display* dpy, Window window) {
    XWindowAttributes attributes{};
    // A mapped window with an unmapped ancestor is not IsViewable.
    return XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable;
}

std::array<int, 2> toRoot(Display* dpy, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    return {rootX, rootY};
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The deadline is tested after done(), so even a zero limit gets one try.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Picture::Picture(Display* dpy, Window window, int x, int y, int width, int height) : width_(width), height_(height) {
    XSync(dpy, False);
    image_ =
        XGetImage(dpy, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
}

Picture::~Picture() {
    // XDestroyImage frees the pixel data together with the structure.
    if (image_) XDestroyImage(image_);
}

Rgb Picture::at(int x, int y) const {
    // Reads the pixel as 0xRRGGBB: 0xFF8000 gives {255, 128, 0}.
    const unsigned long p = XGetPixel(image_, x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

namespace {

bool near(Rgb a, Rgb b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

} // namespace

int Picture::count(Rgb color, int tolerance) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (near(at(x, y), color, tolerance)) ++n;
    return n;
}

std::array<int, 2> Picture::centreOf(Rgb color, int tolerance) const {
    // Sums for a mean over the matching pixels, not the middle of their bounding box. The division
    // truncates: x values 10 and 13 give 11.
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (near(at(x, y), color, tolerance)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0) return {-1, -1};
    return {static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

Rgb rgb(float r, float g, float b) {
    // Rounds to nearest, halves away from zero: 0.5 gives 127.5 and so 128.
    const auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

} // namespace vexmoor::testing
