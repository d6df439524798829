/*
 * Finds the three pixel-format functions on the current context and calls them through the entry
 * points cached for that context. Detection reads the WGL extensions string, which itself comes
 * from another extension, and returns a table whose entry 0 tells whether the whole extension is
 * usable. checkExtensionSupport keeps the result, and the wrappers at the end fetch their function
 * from it by index, so those indexes must match the order of the names in
 * detectPixelFormatExtension.
 */
#include "zq/brenn/ext/WGL_ARB_pixel_format.hpp"

#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/ext/WGL_EXT_extensions_string.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <string>

namespace zq::brenn::ext {

namespace {
// wglGetProcAddress needs a current context and gives null for a function it does not know.
void* procAddress(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }
} // namespace

std::vector<void*> detectPixelFormatExtension(const GL& gl) {
    std::vector<void*> entryPoints(3, nullptr);
    // The string stays empty when the scope does not run or the text is null. The search below
    // then fails, and the table of nulls reports the extension as unsupported.
    std::string extensions;
    extensionScope(gl, {WGL_EXT_extensions_string}).run([&] {
        if (const char* text = wglGetExtensionsString(gl)) extensions = text;
    });
    if (extensions.find("WGL_ARB_pixel_format") == std::string::npos) return entryPoints;
    static const char* const names[] = {"wglChoosePixelFormatARB", "wglGetPixelFormatAttribfvARB",
                                        "wglGetPixelFormatAttribivARB"};
    for (std::size_t i = 0; i < 3; ++i) {
        entryPoints[i] = procAddress(names[i]);
        // One missing function rejects the whole extension: if just the third is absent, entries 0
        // and 1 were already filled, so entry 0 is set back to null.
        if (!entryPoints[i]) {
            entryPoints[0] = nullptr;
            break;
        }
    }
    return entryPoints;
}

bool checkPixelFormatExtension(const GL& gl) {
    return checkExtensionSupport(gl, WGL_ARB_pixel_format, detectPixelFormatExtension);
}

void registerPixelFormatExtension() { registerExtension(WGL_ARB_pixel_format, checkPixelFormatExtension); }

std::int32_t wglChoosePixelFormat(const GL& gl, win32::HDC hdc, const std::int32_t* intAttributes,
                                  const float* floatAttributes, std::uint32_t maxFormats, std::int32_t* formats,
                                  std::uint32_t* numFormats) {
    using Fn = win32::BOOL(win32::HDC, const int*, const float*, win32::UINT, int*, win32::UINT*);
    auto* entry = reinterpret_cast<Fn*>(extensionEntryPoint(gl, WGL_ARB_pixel_format, 0, "wglChoosePixelFormat"));
    return checkedGLCall(gl, "wglChoosePixelFormat", entry, hdc, intAttributes, floatAttributes, maxFormats, formats,
                         numFormats);
}

std::int32_t wglGetPixelFormatAttribiv(const GL& gl, win32::HDC hdc, std::int32_t format, std::int32_t layer,
                                       std::uint32_t count, const std::int32_t* attributes, std::int32_t* values) {
    using Fn = win32::BOOL(win32::HDC, int, int, win32::UINT, const int*, int*);
    // Index 2 is the integer query; the float query sits before it at index 1.
    auto* entry = reinterpret_cast<Fn*>(extensionEntryPoint(gl, WGL_ARB_pixel_format, 2, "wglGetPixelFormatAttribiv"));
    return checkedGLCall(gl, "wglGetPixelFormatAttribiv", entry, hdc, format, layer, count, attributes, values);
}

std::int32_t wglGetPixelFormatAttribfv(const GL& gl, win32::HDC hdc, std::int32_t format, std::int32_t layer,
                                       std::uint32_t count, const std::int32_t* attributes, float* values) {
    using Fn = win32::BOOL(win32::HDC, int, int, win32::UINT, const int*, float*);
    auto* entry = reinterpret_cast<Fn*>(extensionEntryPoint(gl, WGL_ARB_pixel_format, 1, "wglGetPixelFormatAttribfv"));
    return checkedGLCall(gl, "wglGetPixelFormatAttribfv", entry, hdc, format, layer, count, attributes, values);
}

} // namespace zq::brenn::ext
