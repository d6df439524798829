/*
 * Implements WGL calls on top of GLX. Calls that reach GLX first pass ready(), then turn the
 * device context into a GLX config or an X window, and report failures through setLastError. A
 * context is created from a device context's pixel format and can be made current only on one with
 * the same format. The current context is kept per thread, and its record remembers the device
 * context it is bound to.
 */
#include "platform/win32/Wgl.hpp"

#include "platform/win32/Display.hpp"
#include "platform/win32/Glx.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/PixelFormat.hpp"

#include <cstring>

namespace win32 {
namespace {

thread_local HGLRC currentContext = nullptr;

// Returns 0 so that a BOOL or bool function can return the call directly. Pointer-returning
// callers append ", nullptr", since a BOOL does not convert to a pointer.
BOOL fail(DWORD code, const char* text) {
    setLastError(code, text);
    return 0;
}

bool ready() {
    if (!glx::loaded()) return fail(ERROR_INVALID_PIXEL_FORMAT, "The OpenGL library is not loaded.");
    if (!glx::display()) return false;
    return true;
}

// Call only after ready() has succeeded, because the entry points and display are used unchecked.
// The record is unlinked but not freed.
void releaseCurrent() {
    glx::entryPoints().MakeContextCurrent(glx::display(), 0, 0, nullptr);
    if (currentContext) currentContext->currentDC = nullptr;
    currentContext = nullptr;
}

} // namespace

HGLRC wglCreateContext(HDC hdc) {
    if (!ready()) return nullptr;
    if (!hdc || !hdc->pixelFormat) return fail(ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid."), nullptr;
    glx::FBConfig config = pixelFormatConfig(hdc->pixelFormat);
    if (!config) return fail(ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid."), nullptr;
    void* context = glx::entryPoints().CreateNewContext(glx::display(), config, glx::RGBA_TYPE, nullptr, 1);
    if (!context) return fail(ERROR_INVALID_PARAMETER, "GLX could not create a rendering context."), nullptr;
    // The caller owns the record until wglDeleteContext. The stored format is what wglMakeCurrent
    // compares later.
    return new GLContextRecord{context, hdc->pixelFormat, nullptr};
}

BOOL wglDeleteContext(HGLRC context) {
    if (!context) return fail(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    if (!ready()) return 0;
    // Releasing first keeps this thread's currentContext from pointing at the deleted record.
    if (context == currentContext) releaseCurrent();
    glx::entryPoints().DestroyContext(glx::display(), context->glxContext);
    delete context;
    return 1;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
    if (!ready()) return 0;
    if (!context) {
        releaseCurrent();
        return 1;
    }
    unsigned long window = xWindowOf(hdc);
    if (!window) return fail(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
    if (hdc->pixelFormat != context->pixelFormat)
        return fail(ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid.");
    if (!glx::entryPoints().MakeContextCurrent(glx::display(), window, window, context->glxContext))
        return fail(ERROR_INVALID_PARAMETER, "GLX could not make the rendering context current.");
    // Bookkeeping changes only after GLX succeeds, so a failed call keeps the old binding.
    // Clearing comes before setting: when the same context is rebound, the reverse order would
    // erase the new hdc.
    if (currentContext) currentContext->currentDC = nullptr;
    currentContext = context;
    context->currentDC = hdc;
    return 1;
}

HGLRC wglGetCurrentContext() { return currentContext; }

HDC wglGetCurrentDC() { return currentContext ? currentContext->currentDC : nullptr; }

PROC wglGetProcAddress(const char* name) {
    if (!name || !currentContext) return nullptr;
    struct Entry {
        const char* name;
        PROC address;
    };
    // Addresses are stored as a plain PROC, so callers must cast them back to the function's real
    // type before calling.
    static const Entry table[] = {
        {"wglGetExtensionsStringEXT", reinterpret_cast<PROC>(&wglGetExtensionsStringEXT)},
        {"wglChoosePixelFormatARB", reinterpret_cast<PROC>(&wglChoosePixelFormatARB)},
        {"wglGetPixelFormatAttribivARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribivARB)},
        {"wglGetPixelFormatAttribfvARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribfvARB)},
    };
    for (const Entry& e : table)
        if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
}

const char* wglGetExtensionsStringEXT() { return "WGL_ARB_pixel_format WGL_EXT_extensions_string"; }

BOOL swapGLBuffers(HDC hdc) {
    if (!ready()) return 0;
    unsigned long window = xWindowOf(hdc);
    if (!window) return fail(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
    glx::entryPoints().SwapBuffers(glx::display(), window);
    return 1;
}

void installPixelFormatServices() {
    PixelFormatServices services;
    services.choose = &choosePixelFormat;
    services.set = &setPixelFormat;
    services.describe = &describePixelFormat;
    services.swap = &swapGLBuffers;
    setPixelFormatServices(services);
}

} // namespace win32
