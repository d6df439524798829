#pragma once
// The GUI toolkit's exception type and the routine that formats and throws it.

#include <string>

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

namespace zq::wendel {

class WendelException : public zq::core::Exception {
public:
    explicit WendelException(std::string message) : zq::core::Exception(std::move(message)) {}
    const char* typeName() const noexcept override { return "zq.wendel.WendelException.WendelException"; }
};

// Formats the message from a "{}" format text and its arguments and throws it
// as a WendelException. Text that comes from config files or users goes in as
// an argument, never as the format.
template <typename... Args>
[[noreturn]] void throwWendelException(std::string_view format, const Args&... args) {
    throw WendelException(zq::utils::format(format, args...));
}

} // namespace zq::wendel
