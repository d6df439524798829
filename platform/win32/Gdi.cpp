// Device contexts over X windows. Pixel-format choice and presentation
// belong to the GLX side, which installs its services at start-up; until
// then presentation falls back to glXSwapBuffers of the loaded libGL.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/NativeApi.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace win32 {
namespace {

PixelFormatServices services;
DeviceContext screenDC;

::Display* dpy() { return static_cast<::Display*>(xDisplay()); }

void noServices() {
    setLastError(ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid (no GLX pixel formats available).");
}

} // namespace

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

int NativeApi::ReleaseDC(HWND, HDC hdc) { return hdc ? 1 : 0; }

int NativeApi::GetDeviceCaps(HDC, int index) {
    ::Display* display = dpy();
    if (!display) return 0;
    switch (index) {
    case BITSPIXEL: return keyboard::screenBitsPerPixel();
    case HORZRES: return DisplayWidth(display, DefaultScreen(display));
    case VERTRES: return DisplayHeight(display, DefaultScreen(display));
    default: return 0;
    }
}

BOOL NativeApi::SwapBuffers(HDC hdc) {
    if (services.swap) return services.swap(hdc);
    unsigned long window = xWindowOf(hdc);
    if (!window) return 0;
    using SwapFn = void (*)(::Display*, unsigned long);
    static SwapFn swap = [] {
        void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        return gl ? reinterpret_cast<SwapFn>(dlsym(gl, "glXSwapBuffers")) : nullptr;
    }();
    if (!swap) return 0;
    swap(dpy(), window);
    return 1;
}

int NativeApi::ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (services.choose) return services.choose(hdc, pfd);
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
