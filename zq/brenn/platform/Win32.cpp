/*
 * Holds the library search settings and the table of WGL function pointers, which is null until
 * loadWGLEntryPoints points it at the win32 implementations. The GLX entry points are loaded
 * before the table is filled and cleared after it is emptied. The search settings are filled
 * separately by initPlatformWin32.
 */
#include "zq/brenn/platform/Win32.hpp"

#include "platform/win32/Glx.hpp"
#include "platform/win32/PixelFormat.hpp"

#include <filesystem>
#include <system_error>

namespace zq::brenn {

std::vector<std::string> librarySearchPaths;
std::vector<std::string> glLibraryNames;
std::vector<std::string> gluLibraryNames;

win32::HGLRC (*wglCreateContext)(win32::HDC) = nullptr;
win32::BOOL (*wglDeleteContext)(win32::HGLRC) = nullptr;
win32::HGLRC (*wglGetCurrentContext)() = nullptr;
win32::HDC (*wglGetCurrentDC)() = nullptr;
win32::PROC (*wglGetProcAddress)(const char*) = nullptr;
win32::BOOL (*wglMakeCurrent)(win32::HDC, win32::HGLRC) = nullptr;
win32::BOOL (*wglSetPixelFormat)(win32::HDC, int, const win32::PIXELFORMATDESCRIPTOR*) = nullptr;

void loadWGLEntryPoints(const ProcResolver& resolve) {
    // This slot is assigned last, so it stands for the whole table: if loading the GLX entry
    // points throws, it stays null and a later call tries again.
    if (wglSetPixelFormat) return;
    win32::glx::load(resolve);
    wglCreateContext = &win32::wglCreateContext;
    wglDeleteContext = &win32::wglDeleteContext;
    wglGetCurrentContext = &win32::wglGetCurrentContext;
    wglGetCurrentDC = &win32::wglGetCurrentDC;
    wglGetProcAddress = &win32::wglGetProcAddress;
    wglMakeCurrent = &win32::wglMakeCurrent;
    wglSetPixelFormat = &win32::setPixelFormat;
}

void clearWGLEntryPoints() {
    wglCreateContext = nullptr;
    wglDeleteContext = nullptr;
    wglGetCurrentContext = nullptr;
    wglGetCurrentDC = nullptr;
    wglGetProcAddress = nullptr;
    wglMakeCurrent = nullptr;
    // Nulling this slot is what lets loadWGLEntryPoints fill the table again.
    wglSetPixelFormat = nullptr;
    win32::glx::clear();
}

void initPlatformWin32() {
    // The program's own folder, never the working directory: a library
    // planted where the game is started from must not be run.
    std::error_code error;
    // With the error code passed, a failed read does not throw; the program's folder is then left
    // out. A link to /opt/app/bin/game gives /opt/app/bin.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Emptied first, so a repeated call does not add the folders twice.
    librarySearchPaths.clear();
    if (!error) librarySearchPaths.push_back(exe.parent_path().string());
    librarySearchPaths.push_back("");
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    win32::installPixelFormatServices();
}

} // namespace zq::brenn
