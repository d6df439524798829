#pragma once
// The records behind window and device-context handles, and what the GLX
// side needs of them: the X window behind a device context and the hook to
// give a window the visual of its pixel format.

#include "platform/win32/Types.hpp"

#include <string>

namespace win32 {

struct DeviceContext {
    HWND window = nullptr; // null for the screen's device context
    int pixelFormat = 0;   // 0 until SetPixelFormat
};

struct WindowRecord {
    unsigned long xWindow = 0; // the X window (0 once destroyed, by us or by another client)
    unsigned long colormap = 0;
    std::string className;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    // Outer position and client size as last set or reported by X.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // What WM_MOVE/WM_SIZE last told the window procedure.
    int sentX = 0;
    int sentY = 0;
    int sentWidth = -1;
    int sentHeight = -1;
    // Serial of our last move or resize request: configure events the
    // server made before it are echoes of older requests, not news.
    unsigned long geometryRequest = 0;
    bool shown = false;     // ShowWindow asked for it
    bool minimised = false; // unmapped while shown
    DeviceContext dc;       // the window's own device context
};

// Whether hwnd is a window that exists.
bool isWindow(HWND hwnd);
// The X window behind a device context; 0 for the screen or a destroyed one.
unsigned long xWindowOf(HDC hdc);
// The window behind an X window; null when it is none of ours.
HWND windowOfXWindow(unsigned long xWindow);
// Re-creates the X window of hwnd with the given visual (an Xlib Visual*)
// and depth, keeping its title, geometry and mapping. False on failure.
bool setWindowVisual(HWND hwnd, void* visual, int depth);

// The pixel-format services over GLX frame-buffer configurations; the GLX
// side installs them at start-up. Until then the calls fail.
struct PixelFormatServices {
    int (*choose)(HDC, const PIXELFORMATDESCRIPTOR*) = nullptr;
    BOOL (*set)(HDC, int, const PIXELFORMATDESCRIPTOR*) = nullptr;
    int (*describe)(HDC, int, UINT, PIXELFORMATDESCRIPTOR*) = nullptr;
    BOOL (*swap)(HDC) = nullptr; // presents the back buffer of the window behind the DC
};
void setPixelFormatServices(const PixelFormatServices& services);
const PixelFormatServices& pixelFormatServices();

} // namespace win32
