// Every slot of the OpenGL and GLU entry-point tables has the signature the
// system's own OpenGL and GLU headers give the function, so a checked call
// passes and prints each argument by its real type.

#include "zq/brenn/GLFunctionPtrs.hpp"
#include "zq/brenn/GLUFunctionPtrs.hpp"

// Only after our own headers: these define the GL constants as macros.
#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Pointers to the opaque GLU objects compare as void*, ours and theirs alike.
template <typename T>
struct Canon {
    using type = T;
};
template <>
struct Canon<zq::brenn::GLUquadric*> {
    using type = void*;
};
template <>
struct Canon<zq::brenn::GLUnurbs*> {
    using type = void*;
};
template <>
struct Canon<zq::brenn::GLUtesselator*> {
    using type = void*;
};
template <>
struct Canon<::GLUquadric*> {
    using type = void*;
};
template <>
struct Canon<::GLUnurbs*> {
    using type = void*;
};
template <>
struct Canon<::GLUtesselator*> {
    using type = void*;
};
template <typename R, typename... P>
struct Canon<R(P...)> {
    using type = typename Canon<R>::type(typename Canon<P>::type...);
};

template <typename Ours, typename Theirs>
constexpr bool sameSignature = std::is_same_v<typename Canon<Ours>::type, typename Canon<Theirs>::type>;

#define ZQ_CHECK_GL(R, N, P, ...)                                                                                      \
    static_assert(sameSignature<zq::brenn::PFN_gl##N, decltype(::gl##N)>, "gl" #N " differs from <GL/gl.h>");
ZQ_GL_FUNCTIONS(ZQ_CHECK_GL, ZQ_CHECK_GL)
#undef ZQ_CHECK_GL

#define ZQ_CHECK_GLU(R, N, P, ...)                                                                                     \
    static_assert(sameSignature<zq::brenn::PFN_##N, decltype(::N)>, #N " differs from <GL/glu.h>");
ZQ_GLU_FUNCTIONS(ZQ_CHECK_GLU, ZQ_CHECK_GLU)
ZQ_GLU_LATER_FUNCTIONS(ZQ_CHECK_GLU)
#undef ZQ_CHECK_GLU

TEST(Signatures, TablesHoldEveryOpenGL11Function) { EXPECT_EQ(zq::brenn::glFunctionCount, 336); }

} // namespace
