/*
 * Checks event objects on their own, without a context or widgets. It covers the values a freshly
 * made event carries, the flag that tells the two delivery passes apart, and the class records
 * that describe the inheritance of events at run time. Each record has a name and a pointer to the
 * record of its base, with null at the root, so the class of an event can be followed upwards
 * without C++ type information.
 */
#include "zq/wendel/Event.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zq::wendel {
namespace {

// NaN never compares equal, not even to itself, so EXPECT_EQ cannot check for it. Both components
// must be NaN here.
bool isNaN(const vec2& v) { return std::isnan(v.x) && std::isnan(v.y); }

TEST(EventTest, DefaultsOfTheEventClasses) {
    const MouseMoveEvent move;
    EXPECT_TRUE(isNaN(move.pos));
    EXPECT_TRUE(isNaN(move.delta));
    EXPECT_TRUE(isNaN(move.globalPos));

    const KeyboardEvent key;
    EXPECT_EQ(key.keySym, 0xFFFFFF);
    EXPECT_FALSE(key.down);
    EXPECT_EQ(key.unicode, U'\xFFFF');
    EXPECT_EQ(key.modifiers, 0);

    const MouseButtonEvent button;
    EXPECT_EQ(button.button(), 1);
    EXPECT_FALSE(button.down);
    EXPECT_TRUE(isNaN(button.pos));

    const ClickEvent click;
    EXPECT_EQ(click.button(), 1);
    EXPECT_TRUE(isNaN(click.pos));

    // Without an argument the delta is NaN instead of 0, so an unset time step differs from a step
    // of no length.
    EXPECT_TRUE(std::isnan(TimeUpdateEvent().delta));
    EXPECT_EQ(TimeUpdateEvent(0.25f).delta, 0.25f);
    EXPECT_EQ(RenderEvent().renderer, nullptr);

    const Event plain;
    EXPECT_FALSE(plain.firstPass);
    EXPECT_FALSE(plain.handled);
}

TEST(EventTest, ButtonSetters) {
    MouseButtonEvent button;
    button.setButton(4);
    EXPECT_EQ(button.button(), 4);
    ClickEvent click;
    click.setButton(16);
    EXPECT_EQ(click.button(), 16);
}

TEST(EventTest, SecondPassFlagIsTheNegationOfFirstPass) {
    Event e;
    // The setter stores the opposite of its argument in firstPass; no second flag can get out of
    // step with it.
    e.setSecondPass(false);
    EXPECT_TRUE(e.firstPass);
    e.setSecondPass(true);
    EXPECT_FALSE(e.firstPass);
}

TEST(EventTest, HandlingValues) {
    // The numbers behind the names are fixed as well, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(EventHandling::Stop), 0);
    EXPECT_EQ(static_cast<int>(EventHandling::Continue), 1);
}

// The class chain from an event's own class up to the root, by name.
std::vector<std::string> chainOf(const Event& e) {
    std::vector<std::string> names;
    // Starts at the record of the object's real class, although e is a plain Event reference, and
    // follows the base pointers until null.
    for (const EventClass* c = &e.eventClass(); c; c = c->base) names.emplace_back(c->name);
    return names;
}

TEST(EventTest, ClassChainsReachTheRootThroughTheirBases) {
    using Chain = std::vector<std::string>;
    struct Case {
        std::unique_ptr<Event> event;
        Chain chain;
    };
    // The cases own their events through unique_ptr and cannot be copied, so they are moved in one
    // by one; an initializer list would need copies.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<Event>(), Chain{"Event"}});
    cases.push_back({std::make_unique<MouseEvent>(), Chain{"MouseEvent", "Event"}});
    cases.push_back({std::make_unique<MouseMoveEvent>(), Chain{"MouseMoveEvent", "MouseEvent", "Event"}});
    cases.push_back({std::make_unique<MouseButtonEvent>(), Chain{"MouseButtonEvent", "MouseEvent", "Event"}});
    // A click derives directly from MouseEvent and not from MouseButtonEvent, so its chain has no
    // button class in it.
    cases.push_back({std::make_unique<ClickEvent>(), Chain{"ClickEvent", "MouseEvent", "Event"}});
    cases.push_back({std::make_unique<MouseLeaveEvent>(), Chain{"MouseLeaveEvent", "MouseEvent", "Event"}});
    cases.push_back({std::make_unique<MouseEnterEvent>(), Chain{"MouseEnterEvent", "MouseEvent", "Event"}});
    cases.push_back({std::make_unique<KeyboardEvent>(), Chain{"KeyboardEvent", "Event"}});
    cases.push_back({std::make_unique<LoseFocusEvent>(), Chain{"LoseFocusEvent", "Event"}});
    cases.push_back({std::make_unique<GainFocusEvent>(), Chain{"GainFocusEvent", "Event"}});
    cases.push_back({std::make_unique<MinimizeLayoutEvent>(), Chain{"MinimizeLayoutEvent", "Event"}});
    cases.push_back({std::make_unique<ExpandLayoutEvent>(), Chain{"ExpandLayoutEvent", "Event"}});
    cases.push_back({std::make_unique<CalcOffsetsEvent>(), Chain{"CalcOffsetsEvent", "Event"}});
    cases.push_back({std::make_unique<UpdateEvent>(), Chain{"UpdateEvent", "Event"}});
    cases.push_back({std::make_unique<RenderEvent>(), Chain{"RenderEvent", "Event"}});
    cases.push_back({std::make_unique<TimeUpdateEvent>(), Chain{"TimeUpdateEvent", "Event"}});
    for (const Case& c : cases) EXPECT_EQ(chainOf(*c.event), c.chain);
}

TEST(EventTest, ClassRecordIsOnePerClass) {
    const ClickEvent a, b;
    // Compares addresses, not names: two events of one class share a single record, so a pointer
    // comparison is enough to tell classes apart.
    EXPECT_EQ(&a.eventClass(), &b.eventClass());
    EXPECT_EQ(&a.eventClass(), &ClickEvent::staticClass());
    EXPECT_NE(&ClickEvent::staticClass(), &MouseButtonEvent::staticClass());
}

} // namespace
} // namespace zq::wendel
