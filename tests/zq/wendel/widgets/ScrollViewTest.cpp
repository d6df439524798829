// Scroll bars and scroll views with the shipped definitions, through the
// real input routing with a fixed time step: bars shown only while the
// content does not fit, their handle sizes and the content's shift, the
// corner, button clicks against held buttons, the wheel and the keys.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;

// A 200 x 100 scroll view holding one square of content; the bars are 14
// pixels thick.
class ScrollViews : public test::WidgetFixture {
protected:
    // Builds a fresh layout for each call, so one test can open several content sizes in turn. The
    // root, 300 x 200, is larger than the view, and the content keeps the size given here until a
    // test changes it.
    void open(int width, int height) {
        useLibraryConfig("new Group root { size = 300 200; new ScrollView view { size = 200 100; new Dummy content { "
                         "size = " +
                         std::to_string(width) + " " + std::to_string(height) + "; } } }");
        // 0.0625 is 1/16 and exact in binary, so held times add up without rounding and 16 frames
        // make exactly one second.
        gui().fixedTimeStep(0.0625f);
        settle();
    }
    // Bars follow the previous frame's sizes: a few frames let them settle.
    void settle() {
        for (int i = 0; i < 4; ++i) frame();
    }
    // Looked up by path on each call, so after a second open() it finds the new view. A reference
    // kept from before that call should not be used.
    ScrollView& view() { return widget<ScrollView>("root.view"); }
    IWidget& content() { return widget("root.view.content"); }
    // Only queues the event. It takes effect when the next frame reads the input channel, so a
    // press and its release can both fall into one frame.
    void key(KeySym sym, bool down = true) {
        KeyboardInput k;
        k.keySym = sym;
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        gui().inputChannel()->write(k);
    }
    // A notch is a press and a release of a wheel button, both queued before the next frame. Each
    // half scrolls by one small step.
    void wheel(MouseInput::Button which) {
        press(which);
        release(which);
    }
};

TEST_F(ScrollViews, BarsShowOnlyWhileTheContentDoesNotFit) {
    struct Case {
        int width, height;
        bool h, v, corner;
        // The zeros stand for hidden bars and are not compared.
        float hHandle, vHandle; // for shown bars: view / content
    };
    // clang-format off
    const Case cases[] = {
        {200, 100, false, false, false, 0,             0},
        {150, 300, false, true,  false, 0,             100.0f / 300},
        {400, 50,  true,  false, false, 200.0f / 400,  0},
        {400, 300, true,  true,  true,  186.0f / 400,  86.0f / 300},
        // Fits until the other bar takes its 14 pixels.
        {190, 101, true,  true,  true,  186.0f / 190,  86.0f / 101},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        open(c.width, c.height);
        EXPECT_EQ(view().hscroll().widgetEnabled(), c.h);
        EXPECT_EQ(view().vscroll().widgetEnabled(), c.v);
        EXPECT_EQ(view().corner().widgetEnabled(), c.corner);
        if (c.h) {
            EXPECT_FLOAT_EQ(view().hscroll().handleSize(), c.hHandle);
        }
        if (c.v) {
            EXPECT_FLOAT_EQ(view().vscroll().handleSize(), c.vHandle);
        }
        // Each shown bar takes its 14 pixels from the other direction: the vertical bar narrows
        // the clip view from 200 to 186, the horizontal one lowers it from 100 to 86. For 190 x
        // 101 the height overflows first, and 190 then no longer fits into 186.
        const vec2 frameSize = view().clipView().overrideSizeForFrame();
        EXPECT_EQ(frameSize, vec2(c.v ? 186 : 200, c.h ? 86 : 100));
        EXPECT_EQ(view().clipView().offset(), vec2(0, 0));
    }
}

TEST_F(ScrollViews, PositionShiftsTheContentByItsShareOfTheContentSize) {
    open(100, 200); // twice as high as the view
    EXPECT_FLOAT_EQ(view().vscroll().handleSize(), 0.5f);
    // The position is a share of the whole content, not of the hidden part: 0.5 of 200 pixels is a
    // shift of 100, which already shows the content's last row in the 100 pixel view.
    view().vscroll().position(0.5f);
    frame();
    EXPECT_EQ(view().clipView().offset(), vec2(0, -100));
    EXPECT_EQ(content().parentOffset(), vec2(0, -100));
    // The view sits at the root's origin, so the global offset equals the offset in the parent.
    EXPECT_EQ(content().globalOffset(), vec2(0, -100));
    // Whole pixels, halves to even: 0.3 of 205 is 61.5.
    open(100, 205);
    view().vscroll().position(0.3f);
    frame();
    EXPECT_EQ(view().clipView().offset(), vec2(0, -62));

    // Content that fits again resets the hidden bar.
    content().userSize(vec2(100, 50));
    // One frame is not enough: the first lays out the new size, and the bar's rule sees it only in
    // the next.
    settle();
    EXPECT_FALSE(view().vscroll().widgetEnabled());
    EXPECT_FLOAT_EQ(view().vscroll().position(), 0.0f);
    EXPECT_EQ(view().clipView().offset(), vec2(0, 0));
}

TEST_F(ScrollViews, UseChildSizeReachesTheClipView) {
    open(100, 1000);
    gui().setProperty<int>("root.view.useChildSize", 1);
    settle();
    EXPECT_EQ(view().clipView().useChildSize(), 1);
    EXPECT_EQ(gui().getProperty<int>("root.view.useChildSize"), 1);
    // The content was opened 100 wide and is now stretched to 200 - 14 = 186, while its height
    // stays 1000. Since it exactly fills the width, no horizontal bar is needed.
    EXPECT_EQ(content().overrideSizeForFrame(), vec2(186, 1000)) << "as wide as the view, beside the vertical bar";
    EXPECT_FALSE(view().hscroll().widgetEnabled());
}

TEST_F(ScrollViews, ArrowButtonsShowTheirDirection) {
    open(1000, 1000);
    // The scroll bars hand out their buttons as GenericButton. The cast to a reference throws if
    // the definition built another type, so a wrong button fails the test instead of being read.
    const auto dir = [](GenericButton& b) { return dynamic_cast<ScrollbarButton&>(b).arrowDir(); };
    EXPECT_EQ(dir(view().hscroll().button1()), 0);
    EXPECT_EQ(dir(view().hscroll().button2()), 1);
    EXPECT_EQ(dir(view().vscroll().button1()), 2);
    EXPECT_EQ(dir(view().vscroll().button2()), 3);
    auto& button = dynamic_cast<ScrollbarButton&>(view().vscroll().button2());
    button.arrowDir(0);
    EXPECT_EQ(button.arrowDir(), 0);
    // 0 to 3 are the valid directions, so 4 is the first value past the range.
    EXPECT_NE(zq::test::thrownMessage([&] { button.arrowDir(4); }).find("out of range"), std::string::npos);
}

TEST_F(ScrollViews, BarsFollowTheContentOneFrameLate) {
    open(100, 50);
    content().userSize(vec2(100, 300));
    frame();
    EXPECT_FALSE(view().vscroll().widgetEnabled()) << "the rule read the previous layout";
    frame();
    EXPECT_TRUE(view().vscroll().widgetEnabled());
}

TEST_F(ScrollViews, ShortClickStepsAndAHoldAccelerates) {
    // Content 100 x 1000: the vertical bar's down button is at (186..200, 86..100).
    open(100, 1000);
    VScrollbar& bar = view().vscroll();
    ASSERT_TRUE(bar.widgetEnabled());
    // The middle of the 14 x 14 down button.
    move(193, 93);
    frame();
    // A click within repeatWait: one held frame (0.0625 s) and the step.
    press();
    frame();
    // The step is skipSize * repeatFactor * held time squared, here 0.1 * 2 * 0.0625 * 0.0625 =
    // 0.00078125.
    const float held = 0.1f * 2.0f * 0.0625f * 0.0625f;
    EXPECT_FLOAT_EQ(bar.position(), held);
    release();
    frame();
    // The button was held for 0.0625 s, less than the repeatWait of 0.1 s, so the release counts
    // as a click and adds smallSkipSize, 0.03, to what the held frame moved.
    EXPECT_FLOAT_EQ(bar.position(), held + 0.03f);
    EXPECT_EQ(bar.heldTime(), 0.0f);

    // A hold of one second: the step grows with the square of the held
    // time, 2 * skipSize per frame at the end; the release adds nothing.
    bar.skipSize(0.01f);
    // The smaller skipSize keeps the hold inside the track: the 16 steps add up to 0.02 * 1496 /
    // 256, about 0.117. With 0.1 they would come to about 1.17, more than the whole content.
    bar.position(0.0f);
    press();
    float previous = 0.0f, expected = 0.0f;
    for (int k = 1; k <= 16; ++k) {
        frame();
        const float t = 0.0625f * static_cast<float>(k);
        expected += 0.01f * 2.0f * t * t;
        EXPECT_NEAR(bar.position(), expected, 1e-5f) << "frame " << k;
        if (k == 16) {
            EXPECT_NEAR(bar.position() - previous, 0.02f, 1e-5f);
        }
        previous = bar.position();
    }
    release();
    frame();
    // After a full second the hold is past repeatWait, so the release is no click and adds no
    // 0.03.
    EXPECT_FLOAT_EQ(bar.position(), previous);
    frame();
    EXPECT_FLOAT_EQ(bar.position(), previous) << "idle again";

    // The up button scrolls back toward 0 and stops there.
    move(193, 7);
    press();
    // The way back of about 0.117 takes some 16 frames at the same acceleration. The other frames
    // push against the start and must leave the position at 0.
    for (int k = 0; k < 40; ++k) frame();
    release();
    frame();
    EXPECT_FLOAT_EQ(bar.position(), 0.0f);
}

TEST_F(ScrollViews, WheelStepsOnPressAndReleaseAlsoWhileHidden) {
    open(100, 1000);
    move(50, 50);
    wheel(MouseInput::Button::WheelDown);
    frame();
    EXPECT_FLOAT_EQ(view().vscroll().position(), 0.06f);
    wheel(MouseInput::Button::WheelUp);
    // The notch before this already takes back the 0.06, so this extra press would lead to -0.03
    // without the clamp.
    press(MouseInput::Button::WheelUp);
    frame();
    EXPECT_FLOAT_EQ(view().vscroll().position(), 0.0f) << "clamped at the start";

    open(100, 50);
    ASSERT_FALSE(view().vscroll().widgetEnabled());
    wheel(MouseInput::Button::WheelDown);
    // A whole frame would hide the move: begin() handles the input and end() runs the layout that
    // resets a hidden bar. The position is therefore read between the two.
    gui().begin(config);
    EXPECT_FLOAT_EQ(view().vscroll().position(), 0.06f) << "the hidden bar moves";
    gui().end();
    EXPECT_FLOAT_EQ(view().vscroll().position(), 0.0f) << "and the layout resets it";
}

TEST_F(ScrollViews, KeysScrollShownBarsAndStopEvenWhileHidden) {
    struct Case {
        KeySym key;
        bool horizontal;
        float change;
    };
    // clang-format off
    const Case cases[] = {
        {KeySym::Left,  true,  -0.03f},
        {KeySym::Right, true,  0.03f},
        {KeySym::Up,    false, -0.03f},
        {KeySym::Down,  false, 0.03f},
        {KeySym::Prior, false, -0.1f},
        {KeySym::Next,  false, 0.1f},
    };
    // clang-format on
    for (bool shown : {true, false}) {
        // 1000 x 1000 overflows both ways and shows both bars; 100 x 50 fits and shows neither.
        open(shown ? 1000 : 100, shown ? 1000 : 50);
        // Keys reach the view through the focused content.
        content().asBaseWidget()->focus();
        // Hands a key press straight to the view, past the input channel, because the returned
        // handling cannot be seen through a frame.
        const auto result = [&](KeySym sym) {
            KeyboardEvent e;
            e.keySym = static_cast<int>(sym);
            e.down = true;
            e.firstPass = false;
            return view().handleEvent(e);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << (shown ? " shown" : " hidden"));
            // The two bars have different types, so one branch is cast to their common base to
            // give the conditional a single type.
            auto& bar = c.horizontal ? static_cast<Widget&>(view().hscroll()) : view().vscroll();
            const auto position = [&] {
                return c.horizontal ? view().hscroll().position() : view().vscroll().position();
            };
            const auto setPosition = [&](float p) {
                c.horizontal ? void(view().hscroll().position(p)) : void(view().vscroll().position(p));
            };
            ASSERT_EQ(bar.widgetEnabled(), shown);
            // 0.4 leaves room on both sides: the largest step, 0.1, ends at 0.3 or 0.5, so no
            // clamp can hide a wrong step. It also overwrites whatever the previous key left
            // behind.
            setPosition(0.4f);
            key(c.key);
            key(c.key, false);
            gui().begin(config);
            // Read before end(), whose layout would set a hidden bar back to 0 and hide that the
            // key left it at 0.4.
            EXPECT_NEAR(position(), shown ? 0.4f + c.change : 0.4f, 1e-6f) << "moves once, on the press";
            gui().end();
            // Comes after the position check, so a move caused by this second press cannot disturb
            // it.
            EXPECT_EQ(result(c.key), EventHandling::Stop);
        }
        EXPECT_EQ(result(KeySym::Home), EventHandling::Continue) << "other keys pass";
    }
}

TEST_F(ScrollViews, DefinitionsMustExportTheirParts) {
    struct Case {
        const char* type;
        const char* definition;
        const char* message;
    };
    // Each definition has one kind of mistake: a slider that is built but not exported, an
    // exported slider of the wrong direction, and a view that exports its clip view but no bars.
    const Case cases[] = {
        {"VScrollbar",
         "widget VScrollbar { new VBox { new GenericButton button1; new GenericButton button2; "
         "new VWidgetSlider slider; } button1 = sub(button1); button2 = sub(button2); }",
         "exports no \"slider\""},
        {"HScrollbar",
         "widget HScrollbar { new HBox { new GenericButton button1; new GenericButton button2; "
         "new VWidgetSlider slider; } button1 = sub(button1); button2 = sub(button2); slider = sub(slider); }",
         "which is not a HWidgetSlider"},
        {"ScrollView", "widget ScrollView { new ClipView clipView; clipView = sub(clipView); }",
         "exports no \"hscroll\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The definitions use GenericButton, so an empty one is added to let creation get as far
        // as the part under test.
        useConfig(std::string(c.definition) + " widget GenericButton { } new Dummy d;");
        frame();
        EXPECT_NE(zq::test::thrownMessage([&] { createWidget(c.type, "test"); }).find(c.message), std::string::npos);
    }
}

TEST_F(ScrollViews, UnboundPropertiesAreReported) {
    // These definitions export all the parts, so the widgets can be created, but they bind none of
    // the properties that the accessors below need.
    useConfig(R"(
        widget ScrollbarButton { }
        widget GenericButton { }
        widget HScrollbar {
            new HBox { new GenericButton button1; new GenericButton button2; new HWidgetSlider slider; }
            button1 = sub(button1); button2 = sub(button2); slider = sub(slider);
        }
        widget VScrollbar {
            new VBox { new GenericButton button1; new GenericButton button2; new VWidgetSlider slider; }
            button1 = sub(button1); button2 = sub(button2); slider = sub(slider);
        }
        widget ScrollView {
            new VBox { new HScrollbar hscroll; new VScrollbar vscroll; new ClipView clipView; new Dummy corner; }
            hscroll = sub(hscroll); vscroll = sub(vscroll); clipView = sub(clipView); corner = sub(corner);
        }
        new Dummy d;
    )");
    frame();
    auto bar = std::dynamic_pointer_cast<HScrollbar>(createWidget("HScrollbar", "test"));
    auto button = std::dynamic_pointer_cast<ScrollbarButton>(createWidget("ScrollbarButton", "test"));
    auto view = std::dynamic_pointer_cast<ScrollView>(createWidget("ScrollView", "test"));
    // Getters and setters must both report the missing binding, so arrowDir and useChildSize
    // appear twice, once for reading and once for writing.
    for (auto [name, action] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"position", [&] { bar->position(); }},
             {"skipSize", [&] { bar->skipSize(0.5f); }},
             {"handleSize", [&] { bar->handleSize(); }},
             {"arrowDir", [&] { button->arrowDir(); }},
             {"arrowDir", [&] { button->arrowDir(1); }},
             {"useChildSize", [&] { view->useChildSize(); }},
             {"useChildSize", [&] { view->useChildSize(3); }},
         }) {
        const std::string message = zq::test::thrownMessage(action);
        EXPECT_NE(message.find(std::string("property '") + name + "' is not bound"), std::string::npos) << message;
    }
    // The plain ones have their defaults.
    EXPECT_FLOAT_EQ(bar->smallSkipSize(), 0.03f);
    // These need no binding. They are the values behind the hold test's numbers: a click lasts
    // less than 0.1 s, and a held step is skipSize * 2 * t to the power of 2.
    EXPECT_FLOAT_EQ(bar->repeatWait(), 0.1f);
    EXPECT_FLOAT_EQ(bar->repeatFactor(), 2.0f);
    EXPECT_FLOAT_EQ(bar->repeatAccel(), 2.0f);
}

} // namespace
} // namespace zq::wendel::widgets
