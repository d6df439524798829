// Check boxes through the input routing: a left click flips a TickBox or a
// Check (on its box or its caption) once, other buttons change nothing;
// the state shows through the "active" style at every render; a Check's
// bindings are required.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Check.hpp"
#include "zq/wendel/widgets/TickBox.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// The bare box at the top-left corner, 14 x 14, and below it (from y = 14)
// a Check: its box at x 0 to 14, its caption from x = 20.
constexpr const char* checkScreen = R"(
    new Group root {
        size = 300 200;
        new TickBox tick;
        new Check check { text = "Sound"; }
    }
)";

// Clicks and hovers over a bare TickBox and a composed Check, then compares their checked state
// and styles with what each test expects. Setup loads the shared screen and runs one frame, after
// which the accessors can look the widgets up by path. Two tests load a config of their own and so
// run another frame and fetch their widgets anew. State is read straight after input, but the
// "active" style only after a render, since rendering carries the state over to the inner mark.
class Checks : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Installed before the first frame, so no frame of a test runs without it.
        setFontRenderer(&glyphs);
        useLibraryConfig(checkScreen);
        frame();
    }
    void TearDown() override {
        // The pointer refers to the member glyphs, so it is cleared before the fixture is
        // destroyed.
        setFontRenderer(nullptr);
        resetFonts(); // the glyphs went into the recording renderer's textures
        WidgetFixture::TearDown();
    }
    TickBox& tick() { return widget<TickBox>("root.tick"); }
    Check& check() { return widget<Check>("root.check"); }
    // Press and release get a frame each, so a box that flipped on both would end up unchanged and
    // fail the check.
    void clickAt(int x, int y, MouseInput::Button which) {
        move(x, y);
        press(which);
        frame();
        release(which);
        frame();
    }
    // The call demands an entry to fill, but only its result counts here. An entry that is fading
    // out is not found, so this turns false as soon as the style is disabled.
    static bool styleOn(Widget& w, std::string_view name) {
        TStyle* entry = nullptr;
        return w.findStyleStatus(name, entry);
    }
    // Relies on the mark being the first widget of the box's definition; an empty definition
    // throws from at(0).
    static Widget& mark(TickBox& box) { return dynamic_cast<Widget&>(*box.definitionWidgets().at(0)); }
    Widget& caption() {
        for (const auto& w : check().definitionWidgets())
            if (auto* label = dynamic_cast<Label*>(w.get())) return *label;
        throw std::runtime_error("the Check has no caption");
    }

    test::RecordingFontRenderer glyphs;
};

TEST_F(Checks, OnlyALeftClickFlipsTheBoxOnce) {
    using B = MouseInput::Button;
    struct Case {
        const char* name;
        vec2i at;
        B button;
        // Whether the click changes the state, not the state it leaves.
        bool tickFlips, checkFlips;
    };
    // clang-format off
    const Case cases[] = {
        {"left on the tick box",       {7, 7},   B::Left,   true,  false},
        {"middle on the tick box",     {7, 7},   B::Middle, false, false},
        {"right on the tick box",      {7, 7},   B::Right,  false, false},
        {"left on the check's box",    {7, 21},  B::Left,   false, true},
        {"left on the check's caption", {30, 21}, B::Left,  false, true},
        {"right on the check's caption", {30, 21}, B::Right, false, false},
        {"left beside both",           {200, 100}, B::Left, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one screen and nothing resets it, so each row is measured against the
        // state the previous one left.
        const bool tickBefore = tick().checked(), checkBefore = check().checked();
        clickAt(c.at.x, c.at.y, c.button);
        // On booleans != inverts the old state when a flip is expected. The caption row finds the
        // check already on from the row before, so true != true expects false.
        EXPECT_EQ(tick().checked(), tickBefore != c.tickFlips);
        EXPECT_EQ(check().checked(), checkBefore != c.checkFlips);
        EXPECT_EQ(gui().getProperty<bool>("root.check.checked"), check().checked());
    }
}

TEST_F(Checks, RenderingShowsTheStateHoweverItWasSet) {
    // The "active" look lives on the inner mark of each box.
    Widget& tickMark = mark(tick());
    // Two levels down: the Check's first definition widget is its TickBox, whose own first one is
    // the mark.
    Widget& checkMark = mark(dynamic_cast<TickBox&>(*check().definitionWidgets().at(0)));
    test::RecordingRenderer renderer;
    // One box is set by property and the other by method; switching off swaps the two, so both
    // routes are tried on both.
    gui().setProperty<bool>("root.tick.checked", true);
    check().checked(true);
    // Setting the state alone leaves the style untouched until the render below.
    EXPECT_FALSE(styleOn(tickMark, "active"));
    gui().render(renderer);
    EXPECT_TRUE(styleOn(tickMark, "active"));
    EXPECT_TRUE(styleOn(checkMark, "active"));
    tick().checked(false);
    gui().setProperty<bool>("root.check.checked", false);
    gui().render(renderer);
    EXPECT_FALSE(styleOn(tickMark, "active"));
    EXPECT_FALSE(styleOn(checkMark, "active"));
}

TEST_F(Checks, AnActiveStyleWithAFadeInReachesFullWeight) {
    // Rendered every frame while checked, the "active" look still fades in
    // once over its 0.2 s instead of starting again at each render.
    useConfig(R"(
        widget TickBox {
            new Group mark {
                style.normal = { color = rgb(0, 0, 0); }
                style.active = { color = rgb(1, 1, 1); activation = 0.2; }
            }
        }
        widget Check { new TickBox box; checked = prop(box.checked); }
        new TickBox tick { size = 14 14; }
        new Check check { size = 14 14; }
    )");
    // At 1/64 s a step, the 0.2 s fade needs 13 frames, well within the 32 run below. A fade
    // restarted at each render would never get that far.
    gui().fixedTimeStep(1.0f / 64);
    frame();
    auto& bare = widget<TickBox>("tick");
    auto& composed = widget<Check>("check");
    bare.checked(true);
    composed.checked(true);
    Widget& bareMark = mark(bare);
    Widget& composedMark = mark(dynamic_cast<TickBox&>(*composed.definitionWidgets().at(0)));
    test::RecordingRenderer renderer;
    for (int i = 0; i < 32; ++i) { // half a second
        frame();
        gui().render(renderer);
    }
    // Compared exactly: the black of the normal style must be gone from the blend.
    EXPECT_EQ(bareMark.currentStyle().color.value(), vec4(1, 1, 1, 1));
    EXPECT_EQ(composedMark.currentStyle().color.value(), vec4(1, 1, 1, 1));
    bare.checked(false);
    frame();
    gui().render(renderer);
    EXPECT_FALSE(styleOn(bareMark, "active"));
}

TEST_F(Checks, HoverFollowsThePointer) {
    move(7, 7);
    frame();
    EXPECT_TRUE(styleOn(tick(), "hover"));
    // x 30 is past the caption's start at 20, and y 21 lies below the bare box, which ends at 14.
    move(30, 21);
    frame();
    EXPECT_FALSE(styleOn(tick(), "hover"));
    EXPECT_TRUE(styleOn(caption(), "hover"));
}

TEST_F(Checks, ACheckNeedsItsBindings) {
    useConfig(R"(
        widget Check { new Label caption; }
        new Check bare;
    )");
    // Building the Check succeeds without the bindings; the error comes at the first use of a
    // property.
    frame();
    auto& bare = widget<Check>("bare");
    const std::string unbound =
        "zq.wendel.widgets.Check.Check: property '{}' is not bound by the definition of 'Check' in the config";
    EXPECT_EQ(zq::test::thrownMessage([&] { bare.checked(); }), utils::format(unbound, "checked"));
    EXPECT_EQ(zq::test::thrownMessage([&] { bare.checked(true); }), utils::format(unbound, "checked"));
    EXPECT_EQ(zq::test::thrownMessage([&] { bare.text(); }), utils::format(unbound, "text"));
    EXPECT_EQ(zq::test::thrownMessage([&] { bare.text("x"); }), utils::format(unbound, "text"));
    // Only the fact that something is thrown is checked on this route, not its text.
    EXPECT_NE(zq::test::thrownMessage([&] { gui().setProperty<bool>("bare.checked", true); }), "(nothing thrown)");
    test::RecordingRenderer renderer;
    // Rendering reads the checked state to choose the style, so it fails on that property even
    // when no test code asks for it.
    EXPECT_EQ(zq::test::thrownMessage([&] { gui().render(renderer); }), utils::format(unbound, "checked"));
}

} // namespace
} // namespace zq::wendel::widgets
