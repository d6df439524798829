/*
 * Runs one Xvfb per test process through a watchdog process in between. The test process forks the
 * watchdog, which forks Xvfb; the display number comes back over the "ready" pipe and is exported
 * as DISPLAY. The "life" pipe carries no data: its closing, by stop() or by the end of the
 * process, tells the watchdog to stop the server. The outcome of the first attempt is kept in a
 * single static Server.
 */
#include "tests/support/Xvfb.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {
namespace {

// Runs in the watchdog: starts Xvfb, waits until every copy of the life
// pipe's write end is closed (the test process ended, however), then stops
// the server. Only async-signal-safe calls after the fork.
[[noreturn]] void watchdog(int lifeRead, int readyWrite, const char* fd) {
    pid_t xvfb = fork();
    if (xvfb == 0) {
        close(lifeRead);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, Xvfb holds the last write end, so its death before reporting a number
    // ends the read in start().
    close(readyWrite);
    // At end of file read() returns 0 and leaves errno alone, so errno is cleared each round; a
    // stale EINTR would otherwise keep the loop going.
    char c;
    while (read(lifeRead, &c, 1) > 0 || errno == EINTR) errno = 0;
    // After a failed fork xvfb is -1, and kill(-1) would signal every process it may reach.
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    _exit(0);
}

struct Server {
    pid_t watchdogPid = -1;
    int lifeWrite = -1;
    std::string display;
    std::string failure;
    bool tried = false;

    ~Server() { stop(); }

    void stop() {
        // Closing must come before the wait, since the watchdog exits only after this end is
        // closed.
        if (lifeWrite >= 0) close(lifeWrite);
        lifeWrite = -1;
        if (watchdogPid > 0) waitpid(watchdogPid, nullptr, 0);
        watchdogPid = -1;
    }

    bool start() {
        int life[2], ready[2];
        // The life pipe is close-on-exec so that programs started by tests do not keep it open.
        // The ready pipe is not, because Xvfb must inherit its write end.
        if (pipe2(life, O_CLOEXEC) != 0 || pipe(ready) != 0) {
            failure = std::string("pipe failed: ") + std::strerror(errno);
            return false;
        }
        const std::string fd = std::to_string(ready[1]);
        watchdogPid = fork();
        if (watchdogPid < 0) {
            failure = std::string("fork failed: ") + std::strerror(errno);
            return false;
        }
        if (watchdogPid == 0) {
            close(life[1]);
            close(ready[0]);
            watchdog(life[0], ready[1], fd.c_str());
        }
        close(life[0]);
        close(ready[1]);
        lifeWrite = life[1];
        // Xvfb writes "99\n", for example, which becomes ":99". If the exec fails, the pipe closes
        // with nothing written and number stays empty.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) {
            stop();
            failure = "Xvfb did not start (is the xvfb package installed? scripts/setup.sh installs it)";
            return false;
        }
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        return true;
    }
};

Server& server() {
    static Server s;
    return s;
}

} // namespace

bool startPrivateXvfb() {
    Server& s = server();
    if (!s.tried) {
        s.tried = true;
        s.start();
    }
    return !s.display.empty();
}

std::string privateXvfbDisplay() { return server().display; }
std::string xvfbFailure() { return server().failure; }

bool runningInCI() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

} // namespace zq::test
