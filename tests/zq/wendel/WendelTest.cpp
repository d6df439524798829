/*
 * Checks that initWendel fills the widget and layout tables, leaves them alone on a repeated call,
 * and fills them anew after a module shutdown or after a direct reset of both tables.
 */
#include "zq/wendel/Wendel.hpp"

#include <gtest/gtest.h>

#include "zq/core/Modules.hpp"

namespace zq::wendel {
namespace {

TEST(WendelInitTest, RegistersLayoutsAndCoreWidgetsOnceAndAgainAfterAReset) {
    zq::core::shutdownModules();
    resetWidgetFactories();
    resetLayoutFactories();
    initWendel();
    EXPECT_TRUE(isWidgetType("Dummy"));
    EXPECT_TRUE(layoutFactories().contains("HBox"));
    EXPECT_TRUE(layoutFactories().contains("VFlow"));
    // This count is the baseline: with "Extra" the repeated call must leave it plus one, and the
    // initialisation after the shutdown must come back to it exactly.
    const auto types = widgetFactories().size();

    registerWidget<Dummy>("Extra");
    initWendel(); // already initialised: changes nothing
    EXPECT_EQ(widgetFactories().size(), types + 1);

    zq::core::shutdownModules(); // empties the tables for the next initialisation
    EXPECT_FALSE(isWidgetType("Dummy"));
    EXPECT_TRUE(layoutFactories().empty());
    initWendel();
    EXPECT_TRUE(isWidgetType("Dummy"));
    EXPECT_FALSE(isWidgetType("Extra"));
    EXPECT_EQ(widgetFactories().size(), types);

    resetWidgetFactories(); // as tests do
    resetLayoutFactories();
    initWendel();
    EXPECT_TRUE(isWidgetType("Dummy"));
    EXPECT_TRUE(layoutFactories().contains("Bin"));
}

} // namespace
} // namespace zq::wendel
