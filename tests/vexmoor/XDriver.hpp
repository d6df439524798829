#pragma once
// Drives windows on the test's private X server: the display connection the
// window layer uses, XTest keys and clicks, window state, and the picture of
// the screen with a count of the pixels of a given colour.

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

namespace vexmoor::testing {

using Rgb = std::array<int, 3>;

// The window layer's connection, reopened on the private server when an
// earlier one went elsewhere.
Display* privateDisplay();

// Presses and releases (or only presses / releases) the key of a keysym name ("Escape", "space", "Up").
void pressKey(Display* dpy, const char* keysym);
void releaseKey(Display* dpy, const char* keysym);
void tapKey(Display* dpy, const char* keysym);
// Moves the pointer to a point of the root window; clicks button 1 where it is.
void movePointer(Display* dpy, int rootX, int rootY);
void click(Display* dpy);

// Whether the window is mapped and viewable.
bool viewable(Display* dpy, Window window);
// A window point in root coordinates.
std::array<int, 2> toRoot(Display* dpy, Window window, int x, int y);

// Polls until done() holds or the time is up; returns done().
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

// The pixels of a rectangle of a window (or the root window).
class Picture {
public:
    Picture(Display* dpy, Window window, int x, int y, int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool valid() const { return image_ != nullptr; }
    Rgb at(int x, int y) const;
    // Pixels within tolerance of the colour in every channel.
    int count(Rgb color, int tolerance = 3) const;
    // Centre of those pixels; {-1, -1} when there are none.
    std::array<int, 2> centreOf(Rgb color, int tolerance = 3) const;

private:
    XImage* image_ = nullptr;
    int width_ = 0, height_ = 0;
};

// A colour of the drawing scaled to bytes.
Rgb rgb(float r, float g, float b);

} // namespace vexmoor::testing
