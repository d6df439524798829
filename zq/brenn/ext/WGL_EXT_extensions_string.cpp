/*
 * Ties one WGL extension to the extension registry: the check passes the detector to
 * checkExtensionSupport, and the wrapper takes slot 0 and calls it through checkedGLCall. The WGL
 * table must be loaded first, because detection calls through its wglGetProcAddress pointer.
 */
#include "zq/brenn/ext/WGL_EXT_extensions_string.hpp"

#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"

namespace zq::brenn::ext {

std::vector<void*> detectExtensionsStringExtension(const GL&) {
    // The one slot exists even when the lookup gives null; its index is the 0 that
    // wglGetExtensionsString asks for.
    std::vector<void*> entryPoints(1, nullptr);
    entryPoints[0] = reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringEXT"));
    return entryPoints;
}

bool checkExtensionsStringExtension(const GL& gl) {
    return checkExtensionSupport(gl, WGL_EXT_extensions_string, detectExtensionsStringExtension);
}

void registerExtensionsStringExtension() {
    registerExtension(WGL_EXT_extensions_string, checkExtensionsStringExtension);
}

const char* wglGetExtensionsString(const GL& gl) {
    using Fn = const char*();
    auto* entry =
        reinterpret_cast<Fn*>(extensionEntryPoint(gl, WGL_EXT_extensions_string, 0, "wglGetExtensionsString"));
    return checkedGLCall(gl, "wglGetExtensionsString", entry);
}

} // namespace zq::brenn::ext
