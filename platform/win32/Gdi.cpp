// Device contexts over X windows. Pixel formats and presentation are the
// services the GLX side installs at start-up.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/NativeApi.hpp"

#include <X11/Xlib.h>

namespace win32 {
namespace {

PixelFormatServices services;
// Shared by every GetDC(nullptr) call; its null window marks it as the screen's.
DeviceContext screenDC;

void noServices() {
    setLastError(ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid (no GLX pixel formats available).");
}

} // namespace

// Replaces the whole set, so a member left null makes its call fail again.
void setPixelFormatServices(const PixelFormatServices& s) { services = s; }
const PixelFormatServices& pixelFormatServices() { return services; }

HDC NativeApi::GetDC(HWND hwnd) {
    if (!hwnd) return &screenDC;
    if (!isWindow(hwnd)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return nullptr;
    }
    return &hwnd->dc; // every window owns its device context
}

// GetDC() allocates nothing, so there is nothing to free; the result only tells whether a handle
// was given.
int NativeApi::ReleaseDC(HWND, HDC hdc) { return hdc ? 1 : 0; }

// The device context is ignored: each answer describes the default screen, even for a window's
// context. An unknown index or a missing connection gives 0.
int NativeApi::GetDeviceCaps(HDC, int index) {
    auto* display = xDisplay();
    if (!display) return 0;
    switch (index) {
    case BITSPIXEL: return screenBitsPerPixel();
    case HORZRES: return DisplayWidth(display, DefaultScreen(display));
    case VERTRES: return DisplayHeight(display, DefaultScreen(display));
    default: return 0;
    }
}

// Without a swap service this returns 0 and leaves the last error as it was, unlike the
// pixel-format calls below.
BOOL NativeApi::SwapBuffers(HDC hdc) { return services.swap ? services.swap(hdc) : 0; }

int NativeApi::ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (services.choose) return services.choose(hdc, pfd);
    // Win32 pixel formats are numbered from 1, so the 0 returned after this means failure.
    noServices();
    return 0;
}

BOOL NativeApi::SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
    if (services.set) return services.set(hdc, format, pfd);
    noServices();
    return 0;
}

int NativeApi::DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
    if (services.describe) return services.describe(hdc, format, size, pfd);
    noServices();
    return 0;
}

} // namespace win32
