#include "platform/win32/Glx.hpp"

namespace win32::glx {
namespace {
EntryPoints table;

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
}

void clear() { table = {}; }

bool loaded() { return table.SwapBuffers != nullptr; }

const EntryPoints& entryPoints() { return table; }

} // namespace win32::glx
