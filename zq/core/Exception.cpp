/*
 * Turns an exception and the chain behind it into one text report. describeException walks the
 * chain by rethrowing each link to learn its type, and runReportingExceptions prints the result
 * and turns it into an exit status.
 */
#include "zq/core/Exception.hpp"

#include <cstdio>
#include <typeinfo>

namespace zq::core {

Exception::Exception(std::string message, std::string file, int line, std::exception_ptr next)
    : message_(std::move(message)),
      file_(std::move(file)),
      line_(line),
      next_(std::move(next)) {}

namespace {

std::string describeOne(const char* type, const std::string& file, int line, const std::string& message) {
    std::string out = type;
    if (!file.empty()) out += "@" + file + "(" + std::to_string(line) + ")";
    out += ": ";
    out += message;
    return out;
}

} // namespace

std::string describeException(const std::exception_ptr& error) {
    std::string out;
    std::exception_ptr current = error;
    while (current) {
        if (!out.empty()) out += "\n\n";
        try {
            std::rethrow_exception(current);
        } catch (const Exception& e) {
            out += describeOne(e.typeName(), e.file(), e.line(), e.message());
            // Only this type carries a link, so the other handlers end the walk. Overwriting
            // current is fine here, since the running handler keeps e alive.
            current = e.next();
        } catch (const std::exception& e) {
            out += describeOne("std.exception", {}, 0, e.what());
            current = nullptr;
        } catch (...) {
            out += "unknown exception";
            current = nullptr;
        }
    }
    return out;
}

int runReportingExceptions(const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (...) {
        std::string report = describeException(std::current_exception());
        std::fwrite(report.data(), 1, report.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return 1;
    }
}

} // namespace zq::core
