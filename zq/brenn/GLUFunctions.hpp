#pragma once
// The checked methods of GL for the GLU functions but gluErrorString, under
// their full names: gl.gluOrtho2D(left, right, bottom, top). The methods of
// the GLU 1.3 additions throw "Proc not found: <name>" where the library
// lacks the function. Included by Common.hpp; use that header.

#include "zq/brenn/Exceptions.hpp"
#include "zq/brenn/GLUFunctionPtrs.hpp"

namespace zq::brenn {

template <typename Self>
class GLUFunctions {
public:
#define ZQ_GLU_METHOD(R, N, P, ...)                                                                                    \
    R N P const {                                                                                                      \
        return checkedGLCall(static_cast<const Self&>(*this), #N, ::zq::brenn::N __VA_OPT__(, ) __VA_ARGS__);          \
    }
#define ZQ_GLU_NO_METHOD(...)
#define ZQ_GLU_LATER_METHOD(R, N, P, ...)                                                                              \
    R N P const {                                                                                                      \
        if (!::zq::brenn::N) throwProcNotFound(#N);                                                                    \
        return checkedGLCall(static_cast<const Self&>(*this), #N, ::zq::brenn::N __VA_OPT__(, ) __VA_ARGS__);          \
    }
    ZQ_GLU_FUNCTIONS(ZQ_GLU_METHOD, ZQ_GLU_NO_METHOD)
    ZQ_GLU_LATER_FUNCTIONS(ZQ_GLU_LATER_METHOD)
#undef ZQ_GLU_METHOD
#undef ZQ_GLU_NO_METHOD
#undef ZQ_GLU_LATER_METHOD
};

} // namespace zq::brenn
