/*
 * Tests the table that maps type names to widget classes: registering, replacing, guarded
 * registration, creation by name and the errors for unknown types. Creation prints a line to
 * standard output, so several tests capture it, either to compare the text or to keep it out of
 * the test log. Unknown names come in through config text that begin() builds, an unregistered
 * class through an immediate call.
 */
#include "zq/wendel/WidgetFactory.hpp"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

using test::Box;
using test::GuiTest;
using test::Probe;
using ::testing::HasSubstr;

using WidgetFactoryTest = GuiTest;

// Records the class its hook ran on: construction has finished by then.
class Hooked : public Widget {
public:
    std::string widgetTypeName() const override { return "Hooked"; }
    // A virtual call made by a base constructor would not reach this override, so hookSaw becomes
    // "Hooked" only when the hook runs on the finished object.
    void afterConstruction() override { hookSaw = widgetTypeName(); }
    std::string hookSaw;
};

TEST_F(WidgetFactoryTest, SecondRegistrationUnderANameReplacesTheFirst) {
    registerWidget<Probe>("Thing");
    registerWidget<Box>("Thing");
    testing::internal::CaptureStdout();
    auto widget = createWidget("Thing", "a test");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(dynamic_cast<Box*>(widget.get()), nullptr);
    EXPECT_EQ(registeredTypeName(typeid(Box)), "Thing");
}

TEST_F(WidgetFactoryTest, GuardedRegistrationRunsOnceUntilTheTableIsReset) {
    // The guard outlives the table's contents, so it has to notice a reset: runs stands at 1, 1
    // and 2 after the three guarded calls.
    WidgetRegistration guard;
    int runs = 0;
    auto registrations = [&] {
        ++runs;
        registerWidget<Hooked>("Hooked");
    };
    registerWidgetOnce(guard, registrations);
    registerWidget<Probe>("Hooked"); // a later registration must survive a repeated run
    registerWidgetOnce(guard, registrations);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(registeredTypeName(typeid(Probe)), "Hooked");

    resetWidgetFactories();
    EXPECT_FALSE(isWidgetType("Hooked"));
    registerWidgetOnce(guard, registrations);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(isWidgetType("Hooked"));
}

TEST_F(WidgetFactoryTest, CreatingByNamePrintsTheTypeNameAndRunsTheHookOnTheMostDerivedClass) {
    registerWidget<Hooked>("Hooked");
    testing::internal::CaptureStdout();
    auto dummy = createWidget("Dummy", "a test");
    auto hooked = createWidget("Hooked", "a test");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating widget: Dummy\nCreating widget: Hooked\n");
    EXPECT_EQ(dynamic_cast<Widget&>(*dummy).widgetTypeName(), "Dummy");
    EXPECT_EQ(dynamic_cast<Hooked&>(*hooked).hookSaw, "Hooked");
}

TEST_F(WidgetFactoryTest, UnknownTypeNamesAreReportedWithWhereTheyWereAskedFor) {
    struct Case {
        std::string configText;
        std::string message;
    };
    const Case cases[] = {
        {"new Nope main;", "Unknown widget type 'Nope' asked for by the config entry 'main'"},
        {"new Box main { new Labl; }", "Unknown widget type 'Labl' asked for by an unnamed config entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configText);
        auto cfg = config(c.configText);
        if (!cfg) continue;
        testing::internal::CaptureStdout();
        try {
            gui().begin(cfg);
            ADD_FAILURE() << "nothing thrown";
        } catch (const WendelException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_STREQ(e.typeName(), "zq.wendel.WendelException.WendelException");
        }
        // Reached after the catch as well as after a missing throw, so the capture is closed
        // before the next case opens another.
        testing::internal::GetCapturedStdout();
        resetGui();
    }
}

TEST_F(WidgetFactoryTest, AnImmediateCallOfAnUnregisteredClassIsReported) {
    auto cfg = config("new Box main;");
    gui().begin(cfg);
    // The class is known to the compiler but has no registration in this test, and a call by class
    // needs one just as a config entry does.
    EXPECT_THAT(zq::test::thrownMessage([] { gui().widget<Hooked>(); }),
                HasSubstr("is not registered with the widget factory"));
}

} // namespace
} // namespace zq::wendel
