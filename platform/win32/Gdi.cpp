// Device contexts over X windows. Pixel formats and presentation come from
// the GLX side (PixelFormat.hpp, Glx.hpp).

#include "platform/win32/Display.hpp"
#include "platform/win32/Glx.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/NativeApi.hpp"
#include "platform/win32/PixelFormat.hpp"

#include <X11/Xlib.h>

namespace win32 {
namespace {

DeviceContext screenDC;

} // namespace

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
    auto* display = static_cast<::Display*>(xDisplay());
    if (!display) return 0;
    switch (index) {
    case BITSPIXEL: return keyboard::screenBitsPerPixel();
    case HORZRES: return DisplayWidth(display, DefaultScreen(display));
    case VERTRES: return DisplayHeight(display, DefaultScreen(display));
    default: return 0;
    }
}

BOOL NativeApi::SwapBuffers(HDC hdc) {
    unsigned long window = xWindowOf(hdc);
    const glx::EntryPoints& glx = glx::entryPoints();
    if (!window || !glx.SwapBuffers) return 0;
    glx.SwapBuffers(xDisplay(), window);
    return 1;
}

int NativeApi::ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    return choosePixelFormat(hdc, pfd);
}

BOOL NativeApi::SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
    return setPixelFormat(hdc, format, pfd);
}

int NativeApi::DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
    return describePixelFormat(hdc, format, size, pfd);
}

} // namespace win32
