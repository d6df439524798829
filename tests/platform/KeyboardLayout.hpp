#pragma once
// Switching the private X server's keyboard layout with setxkbmap, for the
// tests of characters and virtual keys under several layouts.

#include "tests/support/Xvfb.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace zq::test {

// Runs `setxkbmap -display <private server> <layout>`; a failure to run it
// is a test failure (the x11-xkb-utils package provides it).
inline ::testing::AssertionResult setKeyboardLayout(const std::string& layout) {
    const std::string display = privateXvfbDisplay();
    const char* argv[] = {"setxkbmap", "-display", display.c_str(), layout.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return ::testing::AssertionFailure() << "setxkbmap cannot be run (install x11-xkb-utils)";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "setxkbmap " << layout << " failed";
    return ::testing::AssertionSuccess();
}

} // namespace zq::test
