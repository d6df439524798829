// Radio buttons: click stamps and the group pass decide which one is
// selected; hover stops at a radio button and is off while it is selected.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/XCheck.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

// Three radio buttons, 20 pixels high each, one under the other.
constexpr const char* radioScreen = R"(
    new Group root {
        size = 300 200;
        new XCheck low { size = 100 20; text = "Low"; }
        new XCheck mid { size = 100 20; text = "Mid"; }
        new XCheck high { size = 100 20; text = "High"; }
    }
)";

// Fixture with three radio buttons from top to bottom. members keeps them in that order, so an
// index names both the screen position and the place in a group pass. The tests run the passes
// themselves, which lets them look at the selection between a click and the next pass.
class Radios : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The click counter outlives a test, so it is reset before the screen is loaded; otherwise
        // the exact stamps expected below would depend on the tests run earlier.
        resetXCheckClickCounter();
        setFontRenderer(&glyphs);
        useLibraryConfig(radioScreen);
        frame();
        members = {&widget<XCheck>("root.low"), &widget<XCheck>("root.mid"), &widget<XCheck>("root.high")};
    }
    void TearDown() override {
        resetXCheckClickCounter();
        // The font renderer is a field of this fixture, so the global pointer to it is cleared
        // before the fixture is destroyed.
        setFontRenderer(nullptr);
        resetFonts(); // the glyphs went into the recording renderer's textures
        WidgetFixture::TearDown();
    }
    // Each pass starts from an empty group, so the winner depends only on the members' stamps and
    // their order. The returned group tells the count, the winner and its index.
    SelectionGroup pass() {
        SelectionGroup group;
        for (XCheck* x : members) x->resolveGroup(group);
        return group;
    }
    void clickOn(int member, MouseInput::Button which = MouseInput::Button::Left) {
        // The members are 20 pixels high, so this is the vertical middle of one: 10, 30 or 50.
        // Press and release each get a frame of their own.
        move(50, 10 + 20 * member);
        press(which);
        frame();
        release(which);
        frame();
    }
    // One character for each member in order: "..x" means that only the last one is selected.
    std::string selection() const {
        std::string s;
        for (XCheck* x : members) s += x->selected() ? 'x' : '.';
        return s;
    }
    std::vector<std::uint32_t> stamps() const {
        std::vector<std::uint32_t> s;
        for (XCheck* x : members) s.push_back(x->stamp());
        return s;
    }
    // Whether the state style is on in the member's caption (the states
    // reach every widget of its definition).
    static bool styleOn(XCheck& x, std::string_view name) {
        // The first label among the definition's widgets counts as the caption. Without one the
        // helper throws, since returning false would let an EXPECT_FALSE pass for the wrong
        // reason.
        for (const auto& w : x.definitionWidgets())
            if (auto* label = dynamic_cast<Label*>(w.get())) {
                TStyle* entry = nullptr;
                return label->findStyleStatus(name, entry);
            }
        throw std::runtime_error("the radio button has no caption");
    }

    std::vector<XCheck*> members;
    test::RecordingFontRenderer glyphs;
};

TEST_F(Radios, TheLatestClickWinsTheNextPass) {
    using B = MouseInput::Button;
    constexpr int passOnly = -1;
    struct Step {
        const char* name;
        int click; // member clicked before the pass, or passOnly
        B button;
        const char* selected;
        std::vector<std::uint32_t> stamps;
    };
    // The rows build on each other, because stamps and selection carry over. After the click on
    // member 2 the stamps are 2, 0, 3 and the 3 wins; the right click on member 1 then takes 4,
    // and another click replaces it with 5.
    const Step steps[] = {
        {"before any pass a click takes no stamp", 0, B::Left, "..x", {0, 0, 0}},
        {"no clicks: the last member", passOnly, B::Left, "..x", {0, 0, 0}},
        {"the first click stamps 2", 0, B::Left, "x..", {2, 0, 0}},
        {"a later click stamps 3", 2, B::Left, "..x", {2, 0, 3}},
        {"any button takes a stamp", 1, B::Right, ".x.", {2, 4, 3}},
        {"clicking the selected one again", 1, B::Left, ".x.", {2, 5, 3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.click != passOnly) clickOn(s.click, s.button);
        const SelectionGroup group = pass();
        EXPECT_EQ(selection(), s.selected);
        EXPECT_EQ(stamps(), s.stamps);
        EXPECT_EQ(group.count, 3);
        // The pointer and the index in the group must name the same member.
        EXPECT_EQ(group.best, members[static_cast<std::size_t>(group.bestIndex)]);
        EXPECT_TRUE(members[static_cast<std::size_t>(group.bestIndex)]->selected());
    }
    // "selected" set by hand holds until the next pass.
    gui().setProperty<bool>("root.low.selected", true);
    // Setting the property leaves "mid" selected too. The next pass goes by the stamps again,
    // where 5 for "mid" beats 2 for "low".
    EXPECT_EQ(selection(), "xx.");
    pass();
    EXPECT_EQ(selection(), ".x.");
}

TEST_F(Radios, EqualStampsGoToTheLastPassed) {
    SelectionGroup group;
    // Two members tie at 7 and the third stays at 0. Index 1 wins, so an equal stamp replaces an
    // earlier one while a lower one does not.
    members[0]->select(7);
    members[1]->select(7);
    for (XCheck* x : members) x->resolveGroup(group);
    EXPECT_EQ(selection(), ".x.");
    EXPECT_EQ(group.bestStamp, 7u);
    EXPECT_EQ(group.bestIndex, 1);
}

TEST_F(Radios, HoverStopsAtTheButtonAndIsOffWhileSelected) {
    // Counts the enter events that reach the parent; it must stay 0 while the pointer is over a
    // button.
    int enteredRoot = 0;
    widget<Widget>("root").addHandler<MouseEnterEvent>([&](MouseEnterEvent&) {
        ++enteredRoot;
        return EventHandling::Continue;
    });
    // With all stamps at 0 the last member wins, so the pointer's second stop, at height 50, is on
    // a selected button.
    pass(); // "high" selected
    test::RecordingRenderer renderer;
    move(50, 10);
    frame();
    gui().render(renderer);
    EXPECT_TRUE(styleOn(*members[0], "hover"));
    EXPECT_EQ(enteredRoot, 0);
    move(50, 50);
    frame();
    gui().render(renderer);
    EXPECT_FALSE(styleOn(*members[0], "hover"));
    EXPECT_FALSE(styleOn(*members[2], "hover")); // selected
    EXPECT_TRUE(styleOn(*members[2], "active"));
    EXPECT_FALSE(styleOn(*members[0], "active"));
}

TEST_F(Radios, TheActiveLookFadesInOnceWhileSelected) {
    useConfig(R"(
        widget XCheck {
            new Group dot {
                style.normal = { color = rgb(0, 0, 0); }
                style.active = { color = rgb(1, 1, 1); activation = 0.2; }
            }
        }
        new XCheck only { size = 14 14; }
    )");
    // A fixed step makes the 32 frames last exactly half a second, however fast the test runs.
    gui().fixedTimeStep(1.0f / 64);
    frame();
    auto& only = widget<XCheck>("only");
    Widget& dot = dynamic_cast<Widget&>(*only.definitionWidgets().at(0));
    test::RecordingRenderer renderer;
    for (int i = 0; i < 32; ++i) { // half a second, rendered and passed every frame
        // The lone button wins again in every frame. If that restarted the 0.2 second fade each
        // time, the colour would never get to white.
        SelectionGroup group;
        only.resolveGroup(group);
        frame();
        gui().render(renderer);
    }
    EXPECT_TRUE(only.selected());
    EXPECT_EQ(dot.currentStyle().color.value(), vec4(1, 1, 1, 1));
}

TEST_F(Radios, TextIsBoundByTheDefinition) {
    EXPECT_EQ(members[2]->text(), "High");
    useConfig(R"(
        widget XCheck { new Group dot; }
        new XCheck bare;
    )");
    frame();
    // This definition binds no text, so reading and writing it must both fail with the same
    // message.
    const std::string expected =
        "zq.wendel.widgets.XCheck.XCheck: property 'text' is not bound by the definition of 'XCheck' in the config";
    EXPECT_EQ(zq::test::thrownMessage([&] { widget<XCheck>("bare").text(); }), expected);
    EXPECT_EQ(zq::test::thrownMessage([&] { widget<XCheck>("bare").text("x"); }), expected);
}

} // namespace
} // namespace zq::wendel::widgets
