#pragma once
// The base exception type of every library of the system, and the top-level
// report of an exception that escapes the program.

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace zq::core {

// Message text, optionally the source file and line it was raised at, and an
// optional chained (earlier) exception. Subclasses override typeName() with
// their fully qualified name, package and module included, as the report
// prints it: "<module>.<Class>".
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string file = {}, int line = 0, std::exception_ptr next = nullptr);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    const std::string& file() const noexcept { return file_; }
    int line() const noexcept { return line_; }
    // The chained exception, or null.
    const std::exception_ptr& next() const noexcept { return next_; }

    virtual const char* typeName() const noexcept { return "zq.core.Exception.Exception"; }

private:
    std::string message_;
    std::string file_;
    int line_;
    std::exception_ptr next_;
};

// The report of one exception and its chain: for each, the type name, ": "
// and the message, or the type name, "@", file, "(", line, "): " and the
// message when a file is set; chained exceptions follow after an empty line.
std::string describeException(const std::exception_ptr& error);

// Runs body; an exception that escapes it is reported on standard output and
// 1 is returned. Returns 0 after a normal end.
int runReportingExceptions(const std::function<void()>& body);

} // namespace zq::core
