#pragma once
// Where the OpenGL libraries are searched for, and the WGL entry-point
// table. On this platform the WGL functions are our own, built over GLX
// entry points of the loaded OpenGL library.

#include "zq/brenn/GLFunctionPtrs.hpp"
#include "platform/win32/Types.hpp"
#include "platform/win32/Wgl.hpp"

#include <string>
#include <vector>

namespace zq::brenn {

// Folders searched in turn; the empty path stands for the system's own
// library search by bare file name.
extern std::vector<std::string> librarySearchPaths;
// File names accepted for the OpenGL and the GLU library.
extern std::vector<std::string> glLibraryNames;
extern std::vector<std::string> gluLibraryNames;

// The WGL table: the functions the native window and the extension support
// call directly, without a check.
extern win32::HGLRC (*wglCreateContext)(win32::HDC);
extern win32::BOOL (*wglDeleteContext)(win32::HGLRC);
extern win32::HGLRC (*wglGetCurrentContext)();
extern win32::HDC (*wglGetCurrentDC)();
extern win32::PROC (*wglGetProcAddress)(const char*);
extern win32::BOOL (*wglMakeCurrent)(win32::HDC, win32::HGLRC);
extern win32::BOOL (*wglSetPixelFormat)(win32::HDC, int, const win32::PIXELFORMATDESCRIPTOR*);

// Resolves the GLX entry points the WGL functions need through resolve, then
// fills the table. Does nothing when the table's last slot is already set.
void loadWGLEntryPoints(const ProcResolver& resolve);
// Sets the table and the GLX entry points back to null.
void clearWGLEntryPoints();

// Module initialiser: fills the search configuration (the folder of the
// program's own executable, then the system's search; "libGL.so.1",
// "libGLU.so.1") and installs the pixel-format services.
void initPlatformWin32();

} // namespace zq::brenn
