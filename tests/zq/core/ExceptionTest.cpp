/*
 * Checks the text and status that runReportingExceptions gives for a body that throws or ends
 * normally. Each test hands a lambda to reportOf, which captures stdout around the run and returns
 * the report as a string. The expected form is type name, @file(line) when known, colon, message,
 * newline.
 */
#include "zq/core/Exception.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using zq::core::Exception;

namespace {

class DerivedException : public Exception {
public:
    using Exception::Exception;
    const char* typeName() const noexcept override { return "zq.test.Derived.DerivedException"; }
};

std::string reportOf(const std::function<void()>& body, int* status) {
    testing::internal::CaptureStdout();
    *status = zq::core::runReportingExceptions(body);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(ExceptionReport, PlainMessageWithTypeName) {
    int status = 0;
    std::string out = reportOf([] { throw Exception("boom"); }, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "zq.core.Exception.Exception: boom\n");
}

TEST(ExceptionReport, FileAndLineWhenKnown) {
    int status = 0;
    std::string out = reportOf([] { throw DerivedException("bad", "gui.cfg", 12); }, &status);
    EXPECT_EQ(out, "zq.test.Derived.DerivedException@gui.cfg(12): bad\n");
}

TEST(ExceptionReport, ChainedExceptionsAfterAnEmptyLine) {
    int status = 0;
    std::string out = reportOf(
        [] {
            std::exception_ptr first = std::make_exception_ptr(Exception("inner"));
            throw DerivedException("outer", "", 0, first);
        },
        &status);
    EXPECT_EQ(out, "zq.test.Derived.DerivedException: outer\n\nzq.core.Exception.Exception: inner\n");
}

TEST(ExceptionReport, NormalEndIsZeroAndSilent) {
    // Starts at 7 so that a status left unwritten fails.
    int status = 7;
    std::string out = reportOf([] {}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
}
