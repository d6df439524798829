#pragma once
// The checked methods of GL for every OpenGL 1.1 function but glGetError,
// named without the "gl" prefix: gl.Enable(cap), gl.Vertex2fv(v), gl.End().
// Included by Common.hpp; use that header.

#include "zq/brenn/GLFunctionPtrs.hpp"

namespace zq::brenn {

template <typename Self>
class GLFunctions {
public:
#define ZQ_GL_METHOD(R, N, P, ...)                                                                                     \
    R N P const { return checkedGLCall(static_cast<const Self&>(*this), #N, gl##N __VA_OPT__(, ) __VA_ARGS__); }
#define ZQ_GL_NO_METHOD(...)
    ZQ_GL_FUNCTIONS(ZQ_GL_METHOD, ZQ_GL_NO_METHOD)
#undef ZQ_GL_METHOD
#undef ZQ_GL_NO_METHOD
};

} // namespace zq::brenn
