#pragma once
// The WGL_EXT_extensions_string extension: the text listing the WGL
// extensions of the current context.

#include "zq/brenn/Common.hpp"

#include <cstdint>
#include <vector>

namespace zq::brenn::ext {

constexpr std::uint32_t WGL_EXT_extensions_string = 345;

// Entry point 0: "wglGetExtensionsStringEXT" through wglGetProcAddress.
std::vector<void*> detectExtensionsStringExtension(const GL& gl);
bool checkExtensionsStringExtension(const GL& gl);
void registerExtensionsStringExtension();

// The checked call of wglGetExtensionsStringEXT ("wglGetExtensionsString");
// call it only where the extension's support check passed on gl's context.
const char* wglGetExtensionsString(const GL& gl);

} // namespace zq::brenn::ext
