#pragma once
// The per-context GLHandle, the GL value through which every OpenGL call is
// made, and the checked call: it makes the call, asks OpenGL once whether an
// error was recorded and turns one into an Exception that names the error,
// the call and its arguments. Between Begin and End, where OpenGL forbids
// the error query, the handle's insideBeginEnd flag suspends it.

#include "zq/brenn/GLConsts.hpp"
#include "zq/brenn/GLFunctionPtrs.hpp"
#include "zq/brenn/GLUFunctionPtrs.hpp"
#include "zq/utils/Meta.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zq::brenn {

// One per native window; every GL value of that window shares it.
class GLHandle {
public:
    // True between a Begin and its End: checked calls skip their error query.
    bool insideBeginEnd = false;
    // Per extension id: its entry points once checked on this context (entry
    // 0 null: unsupported); an empty element: not checked yet.
    std::vector<std::vector<void*>> extensionEntryPoints;
    // Per extension id: how many extension scopes over it are running.
    std::vector<std::int32_t> extensionUseCounts;
    // Guards the growth and filling of the two extension tables.
    std::recursive_mutex lock;
};

// Builds "OpenGL error \"<error text>\" in <name><argument text>" and throws
// it as an Exception without file, line or chained exception.
[[noreturn]] void throwGLError(std::string_view name, std::string_view errorText, std::string_view argumentText);

namespace detail {

// Throws the error of a failed call: the error text from gluErrorString, or
// "code 0x<hex>" when GLU has none.
[[noreturn]] void throwGLCallError(const char* name, GLenum code, const std::string& argumentText);

template <typename T>
void appendArgumentText(std::string& out, const T& argument) {
    try {
        std::string text = zq::utils::format("{}", argument);
        out += text;
    } catch (...) {
        out += "(error)";
    }
}

// "(a, b, c)", each argument by the formatter's "{}" form of its type.
template <typename... A>
std::string argumentText(const A&... arguments) {
    std::string out = "(";
    if constexpr (sizeof...(A) > 0) {
        bool first = true;
        ((out += first ? "" : ", ", first = false, appendArgumentText(out, arguments)), ...);
    }
    out += ")";
    return out;
}

template <typename... A>
[[gnu::cold, gnu::noinline, noreturn]] void failGLCall(const char* name, GLenum code, const A&... arguments) {
    throwGLCallError(name, code, argumentText(arguments...));
}

} // namespace detail

} // namespace zq::brenn

#include "zq/brenn/GLFunctions.hpp"
#include "zq/brenn/GLUFunctions.hpp"

namespace zq::brenn {

// A small value passed to every drawing routine; its methods are the checked
// OpenGL 1.1 and GLU calls (gl.Enable(GL_BLEND), gl.gluOrtho2D(...)).
struct GL : GLFunctions<GL>, GLUFunctions<GL> {
    // The context's handle; empty for a window that has no context yet.
    std::shared_ptr<GLHandle> handle;

    GL() = default;
    explicit GL(std::shared_ptr<GLHandle> h) : handle(std::move(h)) {}
};

GL makeGL(std::shared_ptr<GLHandle> handle);

// Calls entry with the arguments; unless the GL value's handle is inside
// Begin/End, asks glGetError once and throws the error it reports. Returns
// the entry point's result unchanged.
template <typename R, typename... P>
inline R checkedGLCall(const GL& gl, const char* name, R (*entry)(P...), std::type_identity_t<P>... arguments) {
    const auto check = [&] {
        if (gl.handle && gl.handle->insideBeginEnd) return;
        if (GLenum code = glGetError()) detail::failGLCall(name, code, arguments...);
    };
    if constexpr (std::is_void_v<R>) {
        entry(arguments...);
        check();
    } else {
        R result = entry(arguments...);
        check();
        return result;
    }
}

} // namespace zq::brenn
