#include "tests/support/Xvfb.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {
namespace {

struct Server {
    pid_t pid = -1;
    std::string display;
    std::string failure;
    bool tried = false;

    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    bool start() {
        int fds[2];
        if (pipe(fds) != 0) {
            failure = "pipe failed";
            return false;
        }
        pid = fork();
        if (pid < 0) {
            failure = "fork failed";
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            waitpid(pid, nullptr, 0);
            pid = -1;
            failure = "Xvfb did not start (is it installed?)";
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

} // namespace zq::test
