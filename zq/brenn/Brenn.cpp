/*
 * Brings up the library by registering its modules one after another on top of the foundation.
 */
#include "zq/brenn/Brenn.hpp"

#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/backend/native/Win32.hpp"
#include "zq/brenn/ext/WGL_ARB_pixel_format.hpp"
#include "zq/brenn/ext/WGL_EXT_extensions_string.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/core/Foundation.hpp"
#include "zq/core/Modules.hpp"
#include "zq/input/Input.hpp"

namespace zq::brenn {

void initBrenn() {
    using zq::core::initModule;
    // Runs before the initModule calls so that the foundation is ready for them.
    zq::core::initFoundation();
    initModule("zq.brenn.platform.Win32", &initPlatformWin32);
    initModule("zq.brenn.OpenGL", &initOpenGLModule);
    initModule("zq.brenn.ext.WGL_EXT_extensions_string", &ext::registerExtensionsStringExtension);
    initModule("zq.brenn.ext.WGL_ARB_pixel_format", &ext::registerPixelFormatExtension);
    zq::input::initInput();
    // Windowing comes last, after the platform, OpenGL, extension and input steps, and also hands
    // over unregisterWindowClass as its counterpart.
    initModule("zq.brenn.backend.native.Win32", &backend::native::initWindowing,
               &backend::native::unregisterWindowClass);
}

} // namespace zq::brenn
