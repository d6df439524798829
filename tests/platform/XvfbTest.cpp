// The private X server helper: it ends with the test process even when that
// crashes, and under CI=true a test that cannot start it fails instead of
// skipping. Each case runs this test binary again as a child process.

#include "tests/support/Xvfb.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct ChildRun {
    int status = -1;
    std::string output;
};

// Runs this binary on one test with extra environment entries; returns its
// wait status and everything it wrote.
ChildRun runSelf(const std::string& filter, const std::vector<std::string>& environment) {
    // Everything the child needs is built before the fork: only exec follows it.
    std::vector<std::string> entries = environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // An entry is matched by its text up to and including the '='. For the extra
        // "PATH=/nonexistent" the first five characters "PATH=" are compared, so the inherited
        // PATH is dropped while a name that merely begins with PATH stays.
        bool overridden = false;
        for (const std::string& extra : environment)
            overridden = overridden || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!overridden) entries.push_back(entry);
    }
    // These pointers reach into the strings of entries, so entries must not change or go away
    // before the exec. The null pointer ends the list for execle.
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string filterArg = "--gtest_filter=" + filter;
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        execle("/proc/self/exe", "self", filterArg.c_str(), static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    // The parent's own write end has to go, or the read loop would never see the end of the
    // output. The child's watchdog inherits the pipe as well, so the loop also waits for that
    // process to finish.
    close(out[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    // Waiting comes after the output is drained: a child blocked on a full pipe could not exit.
    waitpid(pid, &run.status, 0);
    return run;
}

std::string childMode() {
    const char* mode = std::getenv("ZQ_XVFB_CHILD");
    return mode ? mode : "";
}

bool displayAnswers(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display) XCloseDisplay(display);
    return display != nullptr;
}

// One test body plays both roles: the parent runs this same test again, and ZQ_XVFB_CHILD sends
// the child into the crashing branch.
TEST(PrivateXvfb, EndsWithATestProcessThatCrashes) {
    if (childMode() == "crash") {
        ZQ_REQUIRE_PRIVATE_XVFB();
        std::printf("display=%s\n", zq::test::privateXvfbDisplay().c_str());
        // abort() does not flush stdio, and output to a pipe is buffered, so without this the
        // display line would be lost.
        std::fflush(stdout);
        std::abort();
    }
    ZQ_REQUIRE_PRIVATE_XVFB();
    ChildRun child = runSelf("PrivateXvfb.EndsWithATestProcessThatCrashes", {"ZQ_XVFB_CHILD=crash"});
    ASSERT_TRUE(WIFSIGNALED(child.status) || (WIFEXITED(child.status) && WEXITSTATUS(child.status) != 0))
        << child.output;
    std::size_t at = child.output.find("display=");
    ASSERT_NE(at, std::string::npos) << child.output;
    // With "display=:99\n" at position 0 the newline is at 11, so the length is 11 - 0 - 8 = 3 and
    // the name is ":99".
    std::string name = child.output.substr(at + 8, child.output.find('\n', at) - at - 8);
    ASSERT_NE(name, zq::test::privateXvfbDisplay());
    // The server is stopped by another process after the crash, so its end is polled for up to ten
    // seconds rather than expected at once.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (displayAnswers(name) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(displayAnswers(name)) << "the crashed process's server " << name << " is still running";
}

TEST(PrivateXvfb, WithoutXvfbFailsUnderCIAndSkipsOtherwise) {
    if (childMode() == "none") {
        ZQ_REQUIRE_PRIVATE_XVFB();
        // Reached only when a server did start, since the macro otherwise returns from the test.
        ADD_FAILURE() << "a server started without Xvfb on the PATH";
        return;
    }
    const std::string self = "PrivateXvfb.WithoutXvfbFailsUnderCIAndSkipsOtherwise";
    struct Case {
        const char* ci;
        bool passes;
        const char* verdict;
    };
    // A skipped test leaves the exit status at 0, so the status tells failing from passing and the
    // verdict text proves that the pass was a skip.
    for (const Case& c : {Case{"CI=true", false, "[  FAILED  ]"}, Case{"CI=false", true, "[  SKIPPED ]"}}) {
        ChildRun child = runSelf(self, {"ZQ_XVFB_CHILD=none", "PATH=/nonexistent", c.ci});
        ASSERT_TRUE(WIFEXITED(child.status)) << c.ci << "\n" << child.output;
        EXPECT_EQ(WEXITSTATUS(child.status) == 0, c.passes) << c.ci << "\n" << child.output;
        EXPECT_NE(child.output.find(c.verdict), std::string::npos) << c.ci << "\n" << child.output;
        EXPECT_NE(child.output.find("no private X server: Xvfb did not start"), std::string::npos) << child.output;
    }
}

} // namespace
