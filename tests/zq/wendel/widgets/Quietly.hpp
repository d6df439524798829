#pragma once
// Runs an action with standard output captured and dropped (the factory's
// "Creating widget: …" lines), releasing the capture also when it throws.

#include <gtest/gtest.h>

#include <utility>

namespace zq::wendel::test {

template <typename F>
void quietly(F&& action) {
    testing::internal::CaptureStdout();
    try {
        std::forward<F>(action)();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

} // namespace zq::wendel::test
