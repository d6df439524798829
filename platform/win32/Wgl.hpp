#pragma once
// WGL over GLX: rendering contexts for device contexts whose pixel format
// is set, making them current, presenting, and the lookup of the WGL
// extension functions this layer offers (WGL_ARB_pixel_format and
// WGL_EXT_extensions_string). The GLX entry points come from the loaded
// OpenGL library (Glx.hpp); without them every call fails.

#include "platform/win32/Types.hpp"

namespace win32 {

using PROC = void (*)();

struct GLContextRecord {
    void* glxContext = nullptr;
    int pixelFormat = 0;     // the format of the device context it was made for
    HDC currentDC = nullptr; // where it is current, or null
};

HGLRC wglCreateContext(HDC hdc);
BOOL wglDeleteContext(HGLRC context);
// A null context releases the thread's current one.
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// The extension functions by name, while a context is current; null for
// any other name (never a made-up address).
PROC wglGetProcAddress(const char* name);
// "WGL_ARB_pixel_format WGL_EXT_extensions_string".
const char* wglGetExtensionsStringEXT();
// Presents the back buffer of the window behind hdc.
BOOL swapGLBuffers(HDC hdc);

// Installs choose/set/describe/swap as the system's pixel-format services.
void installPixelFormatServices();

} // namespace win32
