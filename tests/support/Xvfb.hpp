#pragma once
// A private X server for the test process.
//
// Use it at the start of a test (or in SetUp) that needs an X display:
//
//     ZQ_REQUIRE_PRIVATE_XVFB();
//
// The first use starts Xvfb with -displayfd (so parallel test processes
// never share a display number) and exports DISPLAY for everything that
// connects afterwards; later uses find it running. When Xvfb cannot start,
// the test is skipped with the reason, except under CI=true, where it
// fails with the reason: a CI run never passes by skipping.
//
// The server ends with the test process however that ends, a crash
// included: a watchdog process holds a pipe from the test process and
// stops the server when the pipe closes.

#include <gtest/gtest.h>

#include <string>

namespace zq::test {

// Starts the server once per process; false (with a reason in
// xvfbFailure()) when Xvfb cannot be started. Later calls return the first
// answer.
bool startPrivateXvfb();
// ":<n>" of the running server, empty when none.
std::string privateXvfbDisplay();
std::string xvfbFailure();
// Whether the run is a CI run (CI=true in the environment): tests that
// cannot get what they need fail instead of skipping.
bool runningInCI();

} // namespace zq::test

// Starts the private server or ends the current test function: skipped
// with the reason, or failed under CI=true.
#define ZQ_REQUIRE_PRIVATE_XVFB()                                                                                      \
    do {                                                                                                               \
        if (!::zq::test::startPrivateXvfb()) {                                                                         \
            if (::zq::test::runningInCI()) FAIL() << "no private X server: " << ::zq::test::xvfbFailure();             \
            GTEST_SKIP() << "no private X server: " << ::zq::test::xvfbFailure();                                      \
        }                                                                                                              \
    } while (false)
