/*
 * Creates a Win32 window with a current OpenGL context, pumps its messages and tears both down
 * again. create may run twice: the first pass takes an approximate pixel format to get a context,
 * asks through that context for a format by attributes, then replaces the window with one that
 * uses the answer. Messages arrive in wndProc, which finds the GLWindow in the window's user data
 * and passes them to handleMessage, where position, client size and visibility are kept up to
 * date. The window class must be registered, as initWindowing does, before create is called.
 */
#include "zq/brenn/backend/native/Win32.hpp"

#include "platform/win32/Api.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/ext/WGL_ARB_pixel_format.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

#include <cstring>
#include <iostream>
#include <mutex>
#include <string_view>

namespace zq::brenn::backend::native {

using namespace win32;
using zq::core::Exception;

namespace {

constexpr const char* windowClassName = "BrennWindow";
constexpr DWORD popupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; // 0x86000000
// Neither style has WS_VISIBLE, so a window stays hidden until create calls ShowWindow. Without
// WS_THICKFRAME the user cannot drag the edges of this one.
constexpr DWORD windowStyle =
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; // 0x06CA0000

// Guards the registration of the window class.
std::mutex windowingLock;
bool windowClassRegistered = false;

// Call this directly after the failing API function, because a further call may replace the
// thread's last error.
[[noreturn]] void failReported(const char* message) {
    reportLastWinapiError();
    throw Exception(message);
}

} // namespace

void reportLastWinapiError() {
    DWORD code = GetLastError();
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    // No arguments are passed, so inserts such as %1 must be left unexpanded. When the system has
    // no text for the code, length is 0 and the printed text is empty.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0x400,
                                  buffer, sizeof buffer, nullptr);
    std::string_view text(buffer, std::min<DWORD>(length, sizeof buffer));
    std::cout << zq::utils::format("Last winapi error (code={}): {}", code, text) << std::endl;
}

GLWindow::~GLWindow() {
    if (created_) destroy();
}

GLWindow& GLWindow::create() {
    RECT rect{0, 0, width_, height_};
    DWORD exStyle = WS_EX_APPWINDOW;
    // If the mode is refused, fullscreen_ is cleared and a normal window is made. fullscreen()
    // then reports the real outcome, and destroy does not reset a display mode that was not
    // changed.
    if (fullscreen_) {
        if (setDisplayMode(width_, height_, colorBits_))
            exStyle |= WS_EX_TOPMOST;
        else
            fullscreen_ = false;
    }
    DWORD style = popupStyle;
    // The stored size is the client area here, so the frame is added around it. With a 3 pixel
    // border and a 23 pixel caption, 800 x 600 becomes {-3, -26, 803, 603}, a window of 806 x 629.
    if (!fullscreen_) {
        style = windowStyle;
        AdjustWindowRectEx(&rect, style, 0, exStyle);
    }
    hwnd = CreateWindowExA(exStyle, windowClassName, title_.c_str(), style, position_.x, position_.y,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                           static_cast<void*>(this));
    if (!hwnd) failReported("could not create a window (CreateWindowEx)");
    // The popup style has no frame, so the outer size is set again to match the client size.
    // SWP_FRAMECHANGED makes the system apply the new style, and SWP_NOMOVE keeps the place the
    // window was given.
    if (!decorations()) {
        RECT popup{0, 0, width_, height_};
        AdjustWindowRectEx(&popup, popupStyle, 0, exStyle);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(popupStyle));
        SetWindowPos(hwnd, nullptr, 0, 0, popup.right - popup.left, popup.bottom - popup.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    bool secondPass = false;
    try {
        hdc = GetDC(hwnd);
        if (!hdc) failReported("window hDC is null");
        if (!gl.handle) gl = makeGL(std::make_shared<GLHandle>());
        // Also after a create whose load failed: the WGL entry points below
        // must be resolved. Returns at once once the libraries are loaded.
        loadOpenGL();
        // Zero means the colour depth of the desktop. The value found, for example 32, is stored
        // and so also serves the second pass.
        if (colorBits_ == 0) {
            HDC screen = GetDC(nullptr);
            colorBits_ = GetDeviceCaps(screen, BITSPIXEL);
            ReleaseDC(nullptr, screen);
        }
        PIXELFORMATDESCRIPTOR pfd;
        std::memset(&pfd, 0, sizeof pfd);
        // pixelFormat was found by the first pass. A window's pixel format can be set just once,
        // which is why this pass needs a new window.
        if (pixelFormatChosen) {
            if (!zq::brenn::wglSetPixelFormat(hdc, pixelFormat, &pfd)) throw Exception("wglSetPixelFormat failed");
        } else {
            pfd.nSize = sizeof pfd;
            pfd.nVersion = 1;
            pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            pfd.iPixelType = PFD_TYPE_RGBA;
            pfd.cColorBits = static_cast<BYTE>(colorBits_);
            pfd.cAlphaBits = static_cast<BYTE>(alphaBits_);
            pfd.cDepthBits = static_cast<BYTE>(depthBits_);
            pfd.cStencilBits = static_cast<BYTE>(stencilBits_);
            int format = ChoosePixelFormat(hdc, &pfd);
            if (format == 0) failReported("ChoosePixelFormat failed");
            if (!SetPixelFormat(hdc, format, &pfd)) failReported("SetPixelFormat failed");
        }
        hglrc = zq::brenn::wglCreateContext(hdc);
        if (!hglrc) failReported("wglCreateContext failed");
        if (!zq::brenn::wglMakeCurrent(hdc, hglrc)) failReported("wglMakeCurrent failed");
        // The extension can be queried now that a context is current. The flag makes the second
        // pass skip this block, so create calls itself at most once. Without support or a matching
        // format, the first window is kept.
        if (!pixelFormatChosen) {
            pixelFormatChosen = true;
            ExtensionScope scope = extensionScope(gl, {static_cast<std::uint16_t>(ext::WGL_ARB_pixel_format)});
            if (!scope.run([&] { buildPixelFormatAttributes(secondPass); }))
                std::cout << "[GLWindow] WARNING: WGL_ARB_pixel_format not supported" << std::endl;
        }
    } catch (...) {
        // The context goes before its device context, and that before the window. All three
        // handles end up null, so a later destroyWindow has nothing left to release.
        if (hglrc) {
            zq::brenn::wglDeleteContext(hglrc);
            hglrc = nullptr;
        }
        if (hdc) {
            ReleaseDC(hwnd, hdc);
            hdc = nullptr;
        }
        DestroyWindow(hwnd);
        hwnd = nullptr;
        throw;
    }
    // This must not be destroy: that would clear pixelFormatChosen, and the two passes would start
    // over each time.
    if (secondPass) {
        destroyWindow();
        return create();
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    created_ = true;
    visible_ = true;
    return *this;
}

void GLWindow::buildPixelFormatAttributes(bool& secondPass) {
    const std::int32_t attributes[] = {
        WGL_DRAW_TO_WINDOW_ARB,
        1,
        WGL_ACCELERATION_ARB,
        WGL_FULL_ACCELERATION_ARB,
        WGL_COLOR_BITS_ARB,
        colorBits_,
        WGL_ALPHA_BITS_ARB,
        alphaBits_,
        WGL_DEPTH_BITS_ARB,
        depthBits_,
        WGL_STENCIL_BITS_ARB,
        stencilBits_,
        WGL_DOUBLE_BUFFER_ARB,
        1,
        0,
        0,
    };
    // The terminating zero comes first, so this list adds no requirements.
    const float floatAttributes[] = {0.0f, 0.0f};
    std::uint32_t count = 0;
    // At most one format is written to pixelFormat. The call can succeed without a match, so count
    // is tested too; otherwise an index that was not filled in would reach wglSetPixelFormat.
    if (ext::wglChoosePixelFormat(gl, hdc, attributes, floatAttributes, 1, &pixelFormat, &count) && count != 0)
        secondPass = true;
}

// The context is detached before it is deleted, and the device context is released while its
// window still exists. DestroyWindow sends WM_DESTROY, not WM_CLOSE, so closeHandler does not run
// from here. A second call finds hwnd null and just clears the flags.
void GLWindow::destroyWindow() {
    if (hwnd) {
        if (hdc) {
            zq::brenn::wglMakeCurrent(hdc, nullptr);
            if (hglrc) {
                zq::brenn::wglDeleteContext(hglrc);
                hglrc = nullptr;
            }
            ReleaseDC(hwnd, hdc);
            hdc = nullptr;
        }
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    created_ = false;
    visible_ = false;
}

// Clearing the flag makes the next create choose a format anew from the bit counts set by then.
// The null mode returns the display to the settings stored in the registry.
GLWindow& GLWindow::destroy() {
    pixelFormatChosen = false;
    destroyWindow();
    if (fullscreen_) ChangeDisplaySettingsA(nullptr, 0);
    return *this;
}

GLWindow& GLWindow::swapBuffers() {
    if (hdc) SwapBuffers(hdc);
    return *this;
}

GL GLWindow::getGL() { return gl; }

void GLWindow::releaseGL() {}

GLWindow& GLWindow::setWidth(std::int32_t value) {
    GLContext::setWidth(value);
    applyGeometry();
    return *this;
}

GLWindow& GLWindow::setHeight(std::int32_t value) {
    GLContext::setHeight(value);
    applyGeometry();
    return *this;
}

std::string GLWindow::title() const { return title_; }

GLWindow& GLWindow::setTitle(const std::string& title) {
    if (created_) SetWindowTextA(hwnd, title.c_str());
    title_ = title;
    return *this;
}

GLWindow& GLWindow::setDecorations(bool on) {
    decorations_ = on;
    return *this;
}

bool GLWindow::decorations() const { return decorations_; }

bool GLWindow::visible() const { return visible_; }

GLWindow& GLWindow::setFullscreen(bool on) {
    fullscreen_ = on;
    return *this;
}

bool GLWindow::fullscreen() const { return fullscreen_; }

GLWindow& GLWindow::setPosition(vec2i position) {
    position_ = position;
    applyGeometry();
    return *this;
}

vec2i GLWindow::position() const { return position_; }

void GLWindow::applyGeometry() {
    if (created_) MoveWindow(hwnd, position_.x, position_.y, width_, height_, 1);
}

bool GLWindow::setDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // dmFields names the members that count, and the zeroed rest is ignored. CDS_FULLSCREEN makes
    // the change temporary, so the stored settings remain for destroy to return to.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

LRESULT GLWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (messageHook) {
        LRESULT result = 0;
        if (!messageHook(hwnd, message, wParam, lParam, result)) return result;
    }
    switch (message) {
    case WM_SYSCOMMAND:
        // Returning 0 keeps the command from DefWindowProcA, which would otherwise carry it out.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    // The words are signed because a window can lie left of or above the primary monitor: an x
    // word of 0xFFF6 means -10, not 65526.
    case WM_MOVE: position_ = vec2i(signedLoWord(lParam), signedHiWord(lParam)); return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            visible_ = false;
        else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            visible_ = true;
        else
            break;
        // The low word is the width and the high word the height: 0x02580320 gives 800 x 600. A
        // minimised window reports 0 x 0, and resizeHandler_ receives that as well.
        clientWidth = LOWORD(static_cast<std::uintptr_t>(lParam));
        clientHeight = HIWORD(static_cast<std::uintptr_t>(lParam));
        if (resizeHandler_) resizeHandler_(clientWidth, clientHeight);
        break;
    case WM_CLOSE:
    case WM_QUIT:
        // destroy clears created_, so a repeated close request does not run closeHandler again.
        if (created_) {
            destroy();
            if (closeHandler) closeHandler();
        }
        break;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

GLWindow& GLWindow::showCursor(bool show) {
    // ShowCursor moves a counter up or down by one, so equal requests would add up. With this
    // test, three calls with false lower it once, and a single call with true restores it.
    if (show != cursorVisible_) {
        ShowCursor(show);
        cursorVisible_ = show;
    }
    return *this;
}

// PeekMessageA does not wait, so an empty queue ends the loop at once. DispatchMessageA calls
// wndProc, so messageHook, resizeHandler_ and closeHandler can run inside this call.
GLWindow& GLWindow::update() {
    MSG message;
    while (PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return *this;
}

LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* attached = reinterpret_cast<GLWindow*>(GetWindowLongA(window, GWL_USERDATA));
    // create passes its this pointer as the creation parameter, and it is stored here for later
    // messages. Messages sent before WM_CREATE get the default handling, as do those of the probe
    // window, whose parameter is null.
    if (message == WM_CREATE && !attached) {
        auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        attached = static_cast<GLWindow*>(creation->lpCreateParams);
        if (attached) SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(attached));
    }
    if (attached) return attached->handleMessage(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerWindowClass() {
    std::lock_guard<std::mutex> guard(windowingLock);
    WNDCLASSEXA wc;
    wc.cbSize = sizeof wc;
    // CS_OWNDC gives each window a device context of its own, which suits create: it keeps hdc,
    // with its pixel format, until the window is destroyed.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &wndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t{12});
    wc.lpszClassName = windowClassName;
    if (!RegisterClassExA(&wc))
        throw Exception(std::string("Could not register window class '") + windowClassName + "'");
    windowClassRegistered = true;
}

void unregisterWindowClass() {
    std::lock_guard<std::mutex> guard(windowingLock);
    // The flag is set after a successful registration, so a call without one, or a second call,
    // does nothing.
    if (windowClassRegistered) {
        UnregisterClassA(windowClassName, GetModuleHandleA(nullptr));
        windowClassRegistered = false;
    }
}

void initWindowing() {
    registerWindowClass();
    HWND probe = CreateWindowExA(0, windowClassName, "hackWindow", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 16, 16,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!probe) return;
    struct ProbeGuard {
        HWND window;
        ~ProbeGuard() { DestroyWindow(window); }
    } guard{probe};
    if (HDC dc = GetDC(probe)) {
        // This guard lives in the inner block, so the device context is released before ProbeGuard
        // destroys its window.
        struct DCGuard {
            HWND window;
            HDC dc;
            ~DCGuard() { ReleaseDC(window, dc); }
        } dcGuard{probe, dc};
        PIXELFORMATDESCRIPTOR zero;
        std::memset(&zero, 0, sizeof zero);
        ChoosePixelFormat(dc, &zero);
    }
}

} // namespace zq::brenn::backend::native
