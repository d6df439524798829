// The widget library's first widgets in a real window on a private X server
// (data/widgetScreen.cfg, which imports the shipped definitions): the
// picture shows their looks, an XTest click toggles the check box and picks
// a radio button, xdotool typing into the focused field changes its text,
// and a click opens the combo's pop-up over the content, where a second
// click picks an entry.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/wendel/widgets/Check.hpp"
#include "zq/wendel/widgets/Combo.hpp"
#include "zq/wendel/widgets/Icon.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/TickBox.hpp"
#include "zq/wendel/widgets/XCheck.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using backend::gl::TopLevelWindow;
using test::bytes;
using test::near;
using test::Rgb;

// The configured size; the window's padding comes on top.
constexpr int minWidth = 320, minHeight = 200;

class WidgetScreen : public test::WidgetWindowFixture {
protected:
    void SetUp() override {
        resetXCheckClickCounter();
        openDescription("widgetScreen.cfg", Xdotool::notUsed);
        if (windowMissing()) return;
        frame();
        ASSERT_TRUE(framesUntil([&] {
            const WindowState a = windowState();
            const TopLevelWindow& screen = window();
            return a.viewable && a.width == screen.width() && a.height == screen.height() && a.width >= minWidth &&
                   a.height >= minHeight;
        })) << "the window did not open at its laid-out size";
        // The GL drawable follows a resize from the next frames on.
        for (int i = 0; i < 3; ++i) frame();
    }

    void TearDown() override {
        WidgetWindowFixture::TearDown();
        resetXCheckClickCounter();
    }

    // The radio buttons' group pass.
    void frameContent() override {
        SelectionGroup group;
        for (const char* name : {"screen.low", "screen.high"}) widget<XCheck>(name).resolveGroup(group);
    }

    void clickAt(vec2 at) { xtestClickAt(at); }
    // Pixels of a window rectangle brighter than 150 in every channel.
    int brightPixels(vec2 from, vec2 size) {
        return countPixels(from, size, [](Rgb c) { return c[0] > 150 && c[1] > 150 && c[2] > 150; });
    }
};

TEST_F(WidgetScreen, AClickTogglesTheCheckBoxAndItsLook) {
    TickBox& tick = widget<TickBox>("screen.tick");
    const vec2 middle = centre(tick);
    const Rgb well = bytes(0.06f, 0.07f, 0.1f), lit = bytes(0.4f, 0.65f, 1.0f);
    EXPECT_TRUE(near(pixel(middle), well)) << "unchecked: the dark well";
    clickAt(middle);
    ASSERT_TRUE(framesUntil([&] { return tick.checked(); })) << "the click reached the box";
    frame();
    EXPECT_TRUE(near(pixel(middle), lit)) << "checked: the lit mark";
    EXPECT_TRUE(gui().getProperty<bool>("screen.tick.checked"));

    // The Check flips through a click on its caption.
    Check& sound = widget<Check>("screen.sound");
    clickAt(centre(sound) + vec2(10, 0));
    EXPECT_TRUE(framesUntil([&] { return sound.checked(); }));
}

TEST_F(WidgetScreen, AClickPicksTheRadioButton) {
    XCheck& low = widget<XCheck>("screen.low");
    XCheck& high = widget<XCheck>("screen.high");
    EXPECT_TRUE(high.selected()); // no clicks yet: the last one
    const vec2 lowDot = low.globalOffset() + vec2(7, low.overrideSizeForFrame().y * 0.5f);
    EXPECT_TRUE(near(pixel(lowDot), bytes(0.06f, 0.07f, 0.1f)));
    clickAt(centre(low));
    ASSERT_TRUE(framesUntil([&] { return low.selected(); }));
    frame();
    EXPECT_FALSE(high.selected());
    EXPECT_TRUE(near(pixel(lowDot), bytes(0.4f, 0.65f, 1.0f)));
}

TEST_F(WidgetScreen, TheIconShowsItsImage) {
    Icon& icon = widget<Icon>("screen.icon");
    EXPECT_EQ(icon.minSize(), vec2(12, 12)); // known once drawn
    frame();
    EXPECT_TRUE(near(pixel(centre(icon)), Rgb{40, 200, 60}));
}

TEST_F(WidgetScreen, TypingIntoTheFocusedFieldChangesItsText) {
    Input& name = widget<Input>("screen.name");
    const vec2 area = name.inputArea().globalOffset();
    const vec2 areaSize = name.inputArea().overrideSizeForFrame();
    EXPECT_EQ(brightPixels(area, areaSize), 0) << "empty and unfocused";
    clickAt(centre(name));
    ASSERT_TRUE(framesUntil([&] { return name.hasFocus(); }));
    ASSERT_TRUE(test::xdotool("type --delay 5 'zq 42'")) << "xdotool could not type";
    EXPECT_TRUE(framesUntil([&] { return name.text() == "zq 42"; })) << "typed: '" << name.text() << "'";
    frame();
    EXPECT_GT(brightPixels(area, areaSize), 15) << "the text is drawn";
    EXPECT_EQ(gui().getProperty<std::string>("screen.name.text"), "zq 42");
}

TEST_F(WidgetScreen, FocusSelectsAllSoTypingReplacesTheText) {
    Input& name = widget<Input>("screen.name");
    name.text("hello");
    clickAt(centre(name));
    ASSERT_TRUE(framesUntil([&] { return name.hasFocus(); }));
    ASSERT_TRUE(test::xdotool("type --delay 5 'Vex moor'")) << "xdotool could not type";
    EXPECT_TRUE(framesUntil([&] { return name.text() == "Vex moor"; })) << "typed: '" << name.text() << "'";
}

TEST_F(WidgetScreen, AClickOpensTheComboOverTheContentAndASecondPicks) {
    Combo& combo = widget<Combo>("screen.combo");
    const vec2 size = combo.overrideSizeForFrame();
    // A point the pop-up will cover: below the combo, right of its entries.
    const vec2 below = combo.globalOffset() + vec2(size.x - 6, size.y + 100);
    ASSERT_LT(below.y, window().height());
    const Rgb content = bytes(0.1f, 0.11f, 0.14f), list = bytes(0.1f, 0.12f, 0.18f);
    EXPECT_TRUE(near(pixel(below), content));
    clickAt(centre(combo.button()));
    ASSERT_TRUE(framesUntil([&] { return combo.popupOpen(); }));
    frame();
    EXPECT_TRUE(near(pixel(below), list)) << "the pop-up's list is drawn over the content";

    const auto& entries = dynamic_cast<Group&>(combo.textList().picker().items()).children();
    ASSERT_EQ(entries.size(), 3u);
    clickAt(centre(*entries[1]));
    EXPECT_TRUE(framesUntil([&] { return !combo.popupOpen(); }));
    EXPECT_EQ(gui().getProperty<std::string>("screen.combo.selected"), "Green");
    EXPECT_EQ(gui().getProperty<int>("screen.combo.selectedIdx"), 1);
    frame();
    EXPECT_TRUE(near(pixel(below), content)) << "the pop-up is gone";
}

} // namespace
} // namespace zq::wendel::widgets
