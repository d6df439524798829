#pragma once
// GLWindow: the GL context realised as a Win32 top-level window of the
// class "BrennWindow" with a WGL rendering context, and the Window interface
// over it: creation with the pixel-format choice in two passes (the second
// through WGL_ARB_pixel_format), message handling with a hook that sees
// every message first, the message pump, presentation, geometry, title,
// full screen and pointer visibility.

#include "platform/win32/Types.hpp"
#include "zq/brenn/Common.hpp"
#include "zq/brenn/GLContext.hpp"
#include "zq/brenn/Window.hpp"

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace zq::brenn::backend::native {

using zq::numra::core::vec2i;

class GLWindow : public GLContext, public Window {
public:
    // (window, message, wParam, lParam, result): true lets the window go on
    // with its own handling; false ends the message with the result.
    using MessageHook =
        std::function<bool(win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM, win32::LRESULT& result)>;

    GLWindow() = default;
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    // Destroys a window that is still created.
    ~GLWindow() override;

    GLWindow& create() override;
    GLWindow& destroy() override;
    GLWindow& swapBuffers() override;
    GL getGL() override;
    void releaseGL() override;
    GLWindow& setWidth(std::int32_t value) override;
    GLWindow& setHeight(std::int32_t value) override;

    std::string title() const override;
    GLWindow& setTitle(const std::string& title) override;
    GLWindow& setDecorations(bool on) override;
    bool decorations() const override;
    bool visible() const override;
    GLWindow& setFullscreen(bool on) override;
    bool fullscreen() const override;
    GLWindow& setPosition(vec2i position) override;
    vec2i position() const override;
    // When created, moves and resizes the window to the stored position and size.
    virtual void applyGeometry();
    // Switches the display to width x height at bits per pixel; false when
    // the mode cannot be set.
    virtual bool setDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);
    // The window's own handling of a message, after the hook.
    virtual win32::LRESULT handleMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
    GLWindow& showCursor(bool show) override;
    GLWindow& update() override;

    // Releases the context, the device context and the window.
    void destroyWindow();

    MessageHook messageHook;
    // Called after a close request from the system (the window's close
    // button, Alt+F4) has destroyed the window. By default it ends the run,
    // so a program whose window was closed does not go on without one.
    std::function<void()> closeHandler = [] { std::exit(0); };

    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    win32::HWND hwnd = nullptr;
    win32::HDC hdc = nullptr;
    win32::HGLRC hglrc = nullptr;
    GL gl;
    bool pixelFormatChosen = false;
    std::int32_t pixelFormat = 0;

protected:
    std::string title_ = "zq.brenn.GLWindow";
    bool fullscreen_ = false;
    bool decorations_ = true;
    bool visible_ = false;
    vec2i position_{INT_MIN, INT_MIN}; // CW_USEDEFAULT: the system chooses
    bool cursorVisible_ = true;

private:
    void buildPixelFormatAttributes(bool& secondPass);
};

// The window procedure of "BrennWindow": hands messages to the GLWindow
// attached at WM_CREATE, or to the default handling.
win32::LRESULT wndProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

void registerWindowClass();
void unregisterWindowClass();
// Module start-up: registers the window class and makes the pixel-format
// query of a 16 x 16 probe window.
void initWindowing();

// Writes "Last winapi error (code={}): {}" with the system's text of the
// last error as one line on standard output.
void reportLastWinapiError();

} // namespace zq::brenn::backend::native
