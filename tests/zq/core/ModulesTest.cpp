/*
 * Checks that initModule starts a module once per name and that shutdownModules ends modules in
 * reverse order.
 */
#include "zq/core/Modules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string trail;
}

TEST(Modules, InitialiseOnceAndFinaliseInReverse) {
    using zq::core::initModule;
    // Module state is program-wide, so leftovers are shut down before the trail is cleared.
    zq::core::shutdownModules();
    trail.clear();
    initModule(
        "test.a", [] { trail += "A"; }, [] { trail += "a"; });
    initModule(
        "test.b", [] { trail += "B"; }, [] { trail += "b"; });
    initModule("test.a", [] { trail += "X"; });
    EXPECT_TRUE(zq::core::isModuleInitialised("test.b"));
    zq::core::shutdownModules();
    EXPECT_EQ(trail, "ABba");
    EXPECT_FALSE(zq::core::isModuleInitialised("test.a"));
}
