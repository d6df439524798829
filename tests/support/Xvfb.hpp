#pragma once
// A private X server for the test process: Xvfb started on first use with
// -displayfd (so parallel test processes never share a display number),
// DISPLAY exported for everything that connects after, stopped at exit.

#include <string>

namespace zq::test {

// Starts the server once per process; false (with a reason in
// xvfbFailure()) when Xvfb cannot be started. Later calls return the first
// answer.
bool startPrivateXvfb();
// ":<n>" of the running server, empty when none.
std::string privateXvfbDisplay();
std::string xvfbFailure();

} // namespace zq::test
