#pragma once
// The message of the Exception an action throws, for tests that compare
// error texts.

#include "zq/core/Exception.hpp"

#include <functional>
#include <string>

namespace zq::test {

// The message of the zq::core::Exception action throws; "(nothing thrown)"
// when it returns normally.
inline std::string thrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const zq::core::Exception& e) {
        return e.message();
    }
    return "(nothing thrown)";
}

} // namespace zq::test
