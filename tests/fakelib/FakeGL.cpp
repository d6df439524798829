// A stand-in OpenGL library for the library-search tests: every OpenGL 1.1
// function and the GLX functions the WGL layer needs, all doing nothing.
// Built once complete and once with one function hidden (a version script).

#include "zq/brenn/GLFunctionPtrs.hpp"

#include <type_traits>

namespace {
template <typename T>
T nothing() {
    if constexpr (!std::is_void_v<T>) return T{};
}
} // namespace

using namespace zq::brenn;

#define FAKE_GL_FUNCTION(R, N, P, ...)                                                                                 \
    extern "C" R gl##N P { return nothing<R>(); }
ZQ_GL_FUNCTIONS(FAKE_GL_FUNCTION, FAKE_GL_FUNCTION)

extern "C" {
void* glXGetFBConfigs(void*, int, int* count) {
    *count = 0;
    return nullptr;
}
int glXGetFBConfigAttrib(void*, void*, int, int*) { return 1; }
void* glXGetVisualFromFBConfig(void*, void*) { return nullptr; }
void* glXCreateNewContext(void*, void*, int, void*, int) { return nullptr; }
void glXDestroyContext(void*, void*) {}
int glXMakeContextCurrent(void*, unsigned long, unsigned long, void*) { return 0; }
void glXSwapBuffers(void*, unsigned long) {}
}
