/*
 * Turns an OpenGL error code into a thrown Exception with readable text, and wraps a shared
 * context handle in a GL value.
 */
#include "zq/brenn/Common.hpp"

#include "zq/core/Exception.hpp"

namespace zq::brenn {

void throwGLError(std::string_view name, std::string_view errorText, std::string_view argumentText) {
    std::string message = "OpenGL error \"";
    message += errorText;
    message += "\" in ";
    message += name;
    message += argumentText;
    throw zq::core::Exception(std::move(message));
}

void detail::throwGLCallError(const char* name, GLenum code, const std::string& argumentText) {
    std::string errorText;
    // gluErrorString returns null for a code it does not know; 0x1234, for example, then becomes
    // "code 0x1234".
    if (const GLubyte* text = gluErrorString(code))
        errorText = reinterpret_cast<const char*>(text);
    else
        errorText = zq::utils::format("code 0x{0:x}", static_cast<std::int32_t>(code));
    throwGLError(name, errorText, argumentText);
}

GL makeGL(std::shared_ptr<GLHandle> handle) { return GL(std::move(handle)); }

} // namespace zq::brenn
