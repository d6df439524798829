/*
 * Fills a table of GLX function pointers through the caller's resolver and remembers the library
 * file they came from. Once load() has run, GLX callers take the connection from display() instead
 * of xDisplay(), because display() also holds that library.
 */
#include "platform/win32/Glx.hpp"

#include "platform/win32/Display.hpp"

#include <dlfcn.h>

#include <string>

namespace win32::glx {
namespace {
EntryPoints table;
std::string libraryPath; // the file the entry points came from

template <typename F>
void resolveInto(F& slot, const Resolver& resolve, const char* name) {
    slot = reinterpret_cast<F>(resolve(name));
}
} // namespace

void load(const Resolver& resolve) {
    resolveInto(table.GetFBConfigs, resolve, "glXGetFBConfigs");
    resolveInto(table.GetFBConfigAttrib, resolve, "glXGetFBConfigAttrib");
    resolveInto(table.GetVisualFromFBConfig, resolve, "glXGetVisualFromFBConfig");
    resolveInto(table.CreateNewContext, resolve, "glXCreateNewContext");
    resolveInto(table.DestroyContext, resolve, "glXDestroyContext");
    resolveInto(table.MakeContextCurrent, resolve, "glXMakeContextCurrent");
    resolveInto(table.SwapBuffers, resolve, "glXSwapBuffers");
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(table.GetFBConfigs), &info) && info.dli_fname) libraryPath = info.dli_fname;
}

void clear() {
    table = {};
    libraryPath.clear();
}

_XDisplay* display() {
    _XDisplay* connection = xDisplay();
    // Repeated on each call because a connection opened after closeXDisplay() starts with no
    // libraries held.
    if (connection && !libraryPath.empty()) holdLibraryWhileConnected(libraryPath);
    return connection;
}

// SwapBuffers is resolved last and a missing symbol raises, so a non-null value here implies the
// others were resolved too.
bool loaded() { return table.SwapBuffers != nullptr; }

const EntryPoints& entryPoints() { return table; }

} // namespace win32::glx
