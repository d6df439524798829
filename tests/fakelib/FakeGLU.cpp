// A stand-in GLU 1.2 library for the library-search tests: every GLU 1.2
// function, doing nothing, and none of the later additions.

#include "zq/brenn/GLUFunctionPtrs.hpp"

#include <type_traits>

namespace {
template <typename T>
T nothing() {
    if constexpr (!std::is_void_v<T>) return T{};
}
} // namespace

using namespace zq::brenn;

#define FAKE_GLU_FUNCTION(R, N, P, ...)                                                                                \
    extern "C" R N P { return nothing<R>(); }
ZQ_GLU_FUNCTIONS(FAKE_GLU_FUNCTION, FAKE_GLU_FUNCTION)
