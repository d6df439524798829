// Spinners driven through real input at 60 frames per second: clicks and
// keys step by the base increment, steps that would leave [min, max] are
// refused whole, holding repeats with a growing amount, and the value
// setter takes anything and reports the change wrapped in the number type.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Spinner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;

// Hold times follow from frame counts at this step: 6 frames make the 0.1 s repeat wait, 18 the
// 0.3 s click limit and 60 one second. Changing it shifts the frame counts and step sizes that the
// cases below expect.
constexpr float frameTime = 1.0f / 60.0f;

// Calls f with the spinner of whichever number type w is.
template <typename F>
void withSpinner(IWidget& w, F f) {
    // The casts run in turn and f is instantiated for all four number types, so a generic lambda
    // passed in must compile for each of them. Results leave through captured references, because
    // nothing is returned.
    if (auto* s = dynamic_cast<UbyteSpinner*>(&w)) return f(*s);
    if (auto* s = dynamic_cast<IntSpinner*>(&w)) return f(*s);
    if (auto* s = dynamic_cast<FloatSpinner*>(&w)) return f(*s);
    if (auto* s = dynamic_cast<DoubleSpinner*>(&w)) return f(*s);
    // A widget of another type fails the test here instead of skipping f and leaving the caller
    // with its initial 0 or null.
    throw std::runtime_error("not a spinner");
}

// Each test builds a spinner with make, drives it through the pointer or the input channel, and
// compares value() and the recorded changes. Input takes effect in the next frame(), so an
// expectation placed before that frame sees the old state.
class Spinners : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // With a fixed step the hold time depends on the number of frames run and not on the speed
        // of the machine.
        gui().fixedTimeStep(frameTime);
    }

    // A fresh spinner "s" of the type with the body's assignments; every
    // accepted change is recorded.
    void make(const std::string& type, const std::string& body = "") {
        test::quietly([&] {
            // The widget is built from the config during frame(), so spinner() may be called only
            // after both steps.
            useLibraryConfig("new " + type + " s { " + body + " }");
            frame();
        });
        changes.clear();
        // The callback is attached after the body has been applied, so a starting value such as
        // "value = 5;" is not recorded as a change.
        withSpinner(spinner(), [this](auto& s) {
            // The change arrives in the spinner's own number type and is widened here: a step down
            // of 1 is recorded as 255 for UbyteSpinner but as -1 for IntSpinner.
            s.changeCallbacks.push_back([this](auto change) { changes.push_back(static_cast<double>(change)); });
        });
    }
    IWidget& spinner() { return widget<IWidget>("s"); }
    double value() {
        double v = 0;
        // A double holds every value of the 8-bit, 32-bit and float types exactly, so tests can
        // compare the result with EXPECT_EQ.
        withSpinner(spinner(), [&](auto& s) { v = static_cast<double>(s.value()); });
        return v;
    }
    float holdTime() {
        float t = 0;
        withSpinner(spinner(), [&](auto& s) { t = s.holdTime(); });
        return t;
    }
    GenericButton& button(bool plus) {
        GenericButton* b = nullptr;
        withSpinner(spinner(), [&](auto& s) { b = plus ? &s.plusButton() : &s.minusButton(); });
        return *b;
    }
    void pointAt(GenericButton& b) {
        // Offset and size come from the last layout, so at least one frame must have run, as make
        // ensures. An offset of 10 and a size of 16 give 18, the middle of the button.
        const vec2 centre = b.globalOffset() + b.overrideSizeForFrame() * 0.5f;
        move(static_cast<int>(centre.x), static_cast<int>(centre.y));
    }
    // Press on the button, `frames` frames held, release in the next frame.
    void click(bool plus, int frames = 1) {
        pointAt(button(plus));
        press();
        // These frames count as held. With the default of one frame the hold stays far below the
        // 0.1 s wait, so no repeat step mixes with the click's own, which comes with the release.
        for (int i = 0; i < frames; ++i) frame();
        release();
        frame();
    }
    void key(KeySym sym, bool down) {
        KeyboardInput k;
        k.keySym = sym;
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        // Writing to the channel only queues the key; the spinner reacts in the next frame().
        gui().inputChannel()->write(k);
    }

    // Holds what the callback reported, in order and with any wrapping kept. Tests that hold a
    // button clear it before each frame to look at that frame alone.
    std::vector<double> changes;
};

TEST_F(Spinners, EachTypeHasItsNameLimitsAndIncrements) {
    struct Case {
        const char* type;
        double min, max, baseIncrement;
        float scaleAccel;
    };
    // FloatSpinner's increment is written 0.01f and DoubleSpinner's 0.01, because the two differ
    // once widened to double and the comparison is exact. The lower limits use lowest(), since
    // min() of a floating type is its smallest positive normal value.
    const Case cases[] = {
        {"UbyteSpinner", 0, 255, 1, 0.0002f},
        {"IntSpinner", -2147483648.0, 2147483647.0, 1, 0.0002f},
        {"FloatSpinner", std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), 0.01f, 0.02f},
        {"DoubleSpinner", std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.01, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        make(c.type);
        EXPECT_EQ(static_cast<Widget&>(spinner()).widgetTypeName(), c.type);
        withSpinner(spinner(), [&](auto& s) {
            // All four types share this name, under which the config defines their look, while
            // widgetTypeName tells them apart.
            EXPECT_EQ(s.customTypeName(), "Spinner");
            EXPECT_EQ(static_cast<double>(s.min()), c.min);
            EXPECT_EQ(static_cast<double>(s.max()), c.max);
            EXPECT_EQ(static_cast<double>(s.baseIncrement()), c.baseIncrement);
            EXPECT_EQ(s.scaleAccel(), c.scaleAccel);
            EXPECT_EQ(s.repeatWait(), 0.1f);
            EXPECT_EQ(s.repeatFactor(), 3.0f);
            EXPECT_EQ(s.repeatAccel(), 1.5f);
            EXPECT_EQ(static_cast<double>(s.value()), 0.0);
        });
        // The buttons are the spinner's own.
        EXPECT_EQ(spinner().getSub("button1"), nullptr);
        EXPECT_EQ(spinner().getSub("button2"), nullptr);
    }
    // Every value here differs from the default checked above, so a property that ignored its
    // assignment would be noticed. The fractions are all 0.5, which float holds exactly.
    make("IntSpinner", "value = 4; min = -3; max = 9; repeatWait = 0.5; repeatFactor = 2; repeatAccel = 1; "
                       "baseIncrement = 2; scaleAccel = 0.5;");
    EXPECT_EQ(gui().getProperty<int>("s.value"), 4);
    EXPECT_EQ(gui().getProperty<int>("s.min"), -3);
    EXPECT_EQ(gui().getProperty<int>("s.max"), 9);
    EXPECT_EQ(gui().getProperty<float>("s.repeatWait"), 0.5f);
    EXPECT_EQ(gui().getProperty<float>("s.repeatFactor"), 2.0f);
    EXPECT_EQ(gui().getProperty<float>("s.repeatAccel"), 1.0f);
    EXPECT_EQ(gui().getProperty<int>("s.baseIncrement"), 2);
    EXPECT_EQ(gui().getProperty<float>("s.scaleAccel"), 0.5f);
    // 200 lies above 127, so a detour through a signed 8-bit number would show up as -56.
    make("UbyteSpinner", "value = 200;");
    EXPECT_EQ(gui().getProperty<std::uint8_t>("s.value"), 200);
}

TEST_F(Spinners, ClicksStepOnceAndStepsLeavingTheRangeAreRefusedWhole) {
    struct Case {
        const char* type;
        const char* body;
        bool plus;
        double expected;
        std::optional<double> change; // none: refused, no callback
        std::function<void(IWidget&)> prepare = nullptr;
    };
    // The closure copies value and increment because it runs after setDouble has returned. The
    // value is set quietly, which keeps the list of changes empty until the click.
    const auto setDouble = [](double value, double increment) {
        return [=](IWidget& w) {
            auto& s = dynamic_cast<DoubleSpinner&>(w);
            s.setValueQuietly(value);
            s.baseIncrement(increment);
        };
    };
    // The largest double plus itself is infinite and so above max, and the mirrored sum is below
    // min. Both steps must be refused with the value left where it was.
    const double dmax = std::numeric_limits<double>::max();
    // A step is taken or refused, never shortened: 250 + 10 = 260 leaves the value at 250, not at
    // 255 or a wrapped 4, while 15 + 5 = 20 lands on max and is accepted. FloatSpinner reports the
    // step 0.01f itself; the difference of the rounded values 0.51f and 0.5f would be slightly
    // smaller and fail the exact comparison.
    const Case cases[] = {
        {"UbyteSpinner", "value = 5;", false, 4, 255}, // the change wraps as an 8-bit number
        {"UbyteSpinner", "value = 5;", true, 6, 1},
        {"UbyteSpinner", "value = 0;", false, 0, std::nullopt},
        {"UbyteSpinner", "value = 255;", true, 255, std::nullopt},
        {"UbyteSpinner", "value = 250; baseIncrement = 10;", true, 250, std::nullopt},
        {"IntSpinner", "value = 7;", false, 6, -1},
        {"IntSpinner", "value = 2147483647;", true, 2147483647, std::nullopt},
        {"IntSpinner", "value = -2147483647; baseIncrement = 2;", false, -2147483647, std::nullopt},
        {"IntSpinner", "min = 10; max = 20; value = 19; baseIncrement = 5;", true, 19, std::nullopt},
        {"IntSpinner", "min = 10; max = 20; value = 15; baseIncrement = 5;", true, 20, 5},
        // Written past the range: no step of 1 brings it back.
        {"IntSpinner", "max = 255; value = 300;", false, 300, std::nullopt},
        {"IntSpinner", "max = 255; value = 300;", true, 300, std::nullopt},
        {"FloatSpinner", "min = 0; max = 1; value = 0.995;", true, 0.995f, std::nullopt},
        {"FloatSpinner", "value = 0.5;", true, 0.51f, 0.01f},
        {"DoubleSpinner", "", false, -0.01, -0.01},
        {"DoubleSpinner", "", true, dmax, std::nullopt, setDouble(dmax, dmax)},
        {"DoubleSpinner", "", false, -dmax, std::nullopt, setDouble(-dmax, dmax)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " { " << c.body << " } " << (c.plus ? "plus" : "minus"));
        make(c.type, c.body);
        if (c.prepare) c.prepare(spinner());
        click(c.plus);
        EXPECT_EQ(value(), c.expected);
        if (c.change) {
            EXPECT_THAT(changes, testing::ElementsAre(*c.change));
        } else {
            // A refused step must also stay silent, which the unchanged value alone would not
            // show.
            EXPECT_TRUE(changes.empty());
        }
    }
}

// Comparisons with NaN are false, so the sum counts as neither below min nor above max and the
// step goes through. The reported change is still a plain 0.01 because it is the step's amount,
// not new value minus old.
TEST_F(Spinners, ANotANumberSumIsTaken) {
    for (const char* type : {"FloatSpinner", "DoubleSpinner"}) {
        SCOPED_TRACE(type);
        make(type, "min = 0; max = 1;");
        // The type check inside is needed because the lambda is also instantiated for the integer
        // spinners, for which quiet_NaN() is just 0.
        withSpinner(spinner(), [](auto& s) {
            if constexpr (std::is_floating_point_v<std::decay_t<decltype(s.value())>>)
                s.setValueQuietly(std::numeric_limits<std::decay_t<decltype(s.value())>>::quiet_NaN());
        });
        click(true);
        EXPECT_TRUE(std::isnan(value()));
        // Stops the test before changes[0] is read from an empty list.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_NEAR(changes[0], 0.01, 1e-6);
    }
}

TEST_F(Spinners, TheValueSetterTakesAnyValueAndReportsTheWrappedChange) {
    struct Case {
        const char* type;
        double from, to, change;
    };
    // The change is the new value minus the old in the spinner's type: 3 - 5 = -2 becomes 254 in 8
    // bits, and the full span of 4294967295 becomes -1 in 32 bits. The jump to 1e300 would
    // overflow if it passed through float.
    const Case cases[] = {
        {"UbyteSpinner", 5, 3, 254},
        {"UbyteSpinner", 3, 3, 0}, // an unchanged value still reports
        {"IntSpinner", -2147483648.0, 2147483647.0, -1},
        {"IntSpinner", 2147483647.0, -2147483648.0, 1},
        {"FloatSpinner", 1.5, -2.25, -3.75},
        {"DoubleSpinner", 0, 1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.from << " -> " << c.to);
        // The narrow range shows that the setter does not check it, since values such as 3, -2.25
        // and 1e300 lie outside.
        make(c.type, "min = 0; max = 1;");
        withSpinner(spinner(), [&](auto& s) {
            using T = std::decay_t<decltype(s.value())>;
            // The start is set quietly so that exactly one report, that of the setter under test,
            // is recorded.
            s.setValueQuietly(static_cast<T>(c.from));
            s.value(static_cast<T>(c.to));
        });
        EXPECT_EQ(value(), c.to);
        EXPECT_THAT(changes, testing::ElementsAre(c.change));
    }
}

TEST_F(Spinners, HoldingRepeatsWithAnAmountGrowingWithTimeAndValue) {
    make("IntSpinner");
    pointAt(button(true));
    press();
    std::vector<std::pair<float, double>> steps; // hold time, change
    for (int i = 1; i <= 120; ++i) {
        // Clearing first ties each recorded change to the hold time read right after its frame.
        changes.clear();
        frame();
        for (double c : changes) steps.push_back({holdTime(), c});
        if (i == 60) {
            // After a second: steps of 3, the value near 48.
            ASSERT_FALSE(changes.empty());
            // At one second the amount is 1^1.5 * 3 * (0.0002 * 48 + 1) = 3.03, cut to 3.
            EXPECT_EQ(changes.back(), 3);
            EXPECT_NEAR(value(), 48, 4);
        }
    }
    // After two seconds the size of the value has grown the steps to 9.
    EXPECT_EQ(steps.back().second, 9);
    // At two seconds 2^1.5 * 3 is 8.49, which alone would give steps of 8. The factor 0.0002 * 370
    // + 1 = 1.074 lifts it to 9.11, hence the 9 above.
    EXPECT_NEAR(value(), 370, 15);
    ASSERT_FALSE(steps.empty());
    // Repeats start at 0.1 s with steps of 0 (still reported); the first
    // whole step comes near 0.48 s.
    EXPECT_NEAR(steps.front().first, 0.1f, frameTime);
    EXPECT_EQ(steps.front().second, 0);
    const auto firstWhole = std::find_if(steps.begin(), steps.end(), [](auto& s) { return s.second != 0; });
    ASSERT_NE(firstWhole, steps.end());
    // Steps happen on frame boundaries, so one frame is the tolerance. Frame 29, at 0.483 s, is
    // the first where t^1.5 * 3 passes 1.
    EXPECT_NEAR(firstWhole->first, 0.48f, frameTime);
    EXPECT_EQ(firstWhole->second, 1);
    // Hold time and value both grow here, so no step may be smaller than the one before it.
    for (auto it = steps.begin() + 1; it != steps.end(); ++it) EXPECT_GE(it->second, (it - 1)->second);

    // The release after a hold of 0.3 s or more makes no step of its own.
    const double held = value();
    // Drops the last repeat step, so anything found afterwards comes from the release.
    changes.clear();
    release();
    frame();
    EXPECT_EQ(value(), held);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(holdTime(), 0.0f);
}

TEST_F(Spinners, AShortHoldEndsInAClickStep) {
    struct Case {
        int frames;
        double value; // int spinner from 0: repeat steps of 0, then the click's 1 or nothing
    };
    // 17 frames are 0.283 s and still a click; 18 reach 0.3 s and are not. Even 25 frames give
    // only 0.417^1.5 * 3 = 0.81, cut to 0, so the final value shows the click's step alone.
    const Case cases[] = {{1, 1}, {12, 1}, {17, 1}, {18, 0}, {25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        make("IntSpinner");
        click(true, c.frames);
        EXPECT_EQ(value(), c.value);
    }
}

TEST_F(Spinners, RepeatAmountsPerType) {
    struct Case {
        const char* type;
        const char* body;
        bool plus;
        int frames;
        double change; // of the last frame held
        double tolerance;
    };
    // UbyteSpinner moves by 3 * (0.0002 * 200 + 1) = 3.12, cut to 3. With a factor of 30, frame 7
    // gives 30 * 0.117^1.5 = 1.2, the first whole step.
    const Case cases[] = {
        // 1^1.5 * 0.01 * 3 * (0.02 * 1000 + 1), the value having moved a little
        {"FloatSpinner", "value = 1000;", true, 60, 0.63, 0.01},
        {"DoubleSpinner", "value = 1000;", true, 60, 0.63, 0.01},
        {"FloatSpinner", "value = 1000;", false, 60, -0.63, 0.01},
        {"UbyteSpinner", "value = 200;", false, 60, 253, 0}, // 3 down: reported as 256 - 3
        {"IntSpinner", "repeatFactor = 30;", true, 6, 0, 0}, // 30 * 0.1^1.5 = 0.95: still 0
        {"IntSpinner", "repeatFactor = 30;", true, 7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " { " << c.body << " } " << c.frames);
        make(c.type, c.body);
        pointAt(button(c.plus));
        press();
        for (int i = 0; i < c.frames; ++i) {
            // After the loop only the last held frame's report is left, and a repeat step of 0
            // still counts as one.
            changes.clear();
            frame();
        }
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_NEAR(changes[0], c.change, c.tolerance);
        if (std::string(c.type) == "DoubleSpinner") {
            // An amount worked out in double would carry digits that are lost on the way through
            // float, so equality shows that float was used.
            EXPECT_EQ(changes[0], static_cast<float>(changes[0])) << "computed in float precision";
        }
        release();
        frame();
    }
}

TEST_F(Spinners, AnUbyteHeldDownStopsAtZero) {
    // The numbers let the value land exactly on 0: frames 7, 8 and 9 each step by 1. Later amounts
    // are 2 or more and are refused whole, where an 8-bit subtraction would wrap to a large value.
    make("UbyteSpinner", "value = 3; repeatFactor = 30;");
    pointAt(button(false));
    press();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(value(), 0);
    release();
    frame();
    EXPECT_EQ(value(), 0);
}

TEST_F(Spinners, RepeatAmountsBeyondEveryRangeAreRefused) {
    // Amounts past float and the integer types: saturated, then refused.
    for (const char* type : {"UbyteSpinner", "IntSpinner", "FloatSpinner", "DoubleSpinner"}) {
        for (bool plus : {true, false}) {
            SCOPED_TRACE(testing::Message() << type << (plus ? " plus" : " minus"));
            make(type, "value = 1;");
            // The value of 1 makes the amount about 0.03 * 1e30 * 1e30, far past the float limit
            // of about 3.4e38.
            withSpinner(spinner(), [](auto& s) { s.repeatFactor(1e30f).scaleAccel(1e30f); });
            pointAt(button(plus));
            press();
            // 20 frames are 0.33 s, so the release adds no click step, which would otherwise move
            // the value to 2 or 0.
            for (int i = 0; i < 20; ++i) frame(); // past the click threshold
            release();
            frame();
            EXPECT_EQ(value(), 1);
            EXPECT_TRUE(changes.empty());
        }
    }
}

TEST_F(Spinners, KeysStepAtOnceAndRepeatWhileHeld) {
    make("IntSpinner", "value = 10;");
    // Keys have no position to route them by, so the spinner must have the focus first.
    spinner().asBaseWidget()->focus();
    key(KeySym::Up, true);
    frame();
    // Unlike a mouse button, whose single step waits for the release, a key steps in the frame of
    // its press.
    EXPECT_EQ(value(), 11) << "a press steps at once";
    EXPECT_THAT(changes, testing::ElementsAre(1));
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_GT(holdTime(), 0.3f);
    // A repeated press while holding adds no step of its own.
    changes.clear();
    key(KeySym::Up, true);
    frame();
    // About 0.37 s into the hold the repeat amount is 0.37^1.5 * 3 = 0.67, cut to 0. A step made
    // by the second press would appear as an extra 1.
    EXPECT_THAT(changes, testing::ElementsAre(0)); // the hold's own repeat step
    key(KeySym::Up, false);
    frame();
    EXPECT_EQ(holdTime(), 0.0f) << "releasing ends the hold in the next frame";
    changes.clear();
    frame();
    EXPECT_TRUE(changes.empty());

    key(KeySym::Down, true);
    frame();
    EXPECT_EQ(value(), 10);
    // With the press that makes four frames, 0.07 s, so the hold is running but still inside the
    // 0.1 s wait.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_GT(holdTime(), 0.0f);
    // Up as well as Down: the hold ends; the Up press, within the repeat
    // wait, steps by itself.
    key(KeySym::Up, true);
    frame();
    EXPECT_EQ(holdTime(), 0.0f);
    EXPECT_EQ(value(), 11);
}

// The handler is called directly, without the gui's routing. Events continue on the first pass and
// stop on the second, even for keys the spinner has no step for, and a key going up changes
// nothing.
TEST_F(Spinners, TheKeyHandlerStopsEveryKeyOnTheWayBackOnly) {
    make("IntSpinner");
    auto& s = dynamic_cast<IntSpinner&>(spinner());
    for (KeySym sym : {KeySym::Up, KeySym::Down, KeySym::Return, KeySym::a}) {
        for (bool firstPass : {true, false}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(sym) << (firstPass ? " first pass" : " second pass"));
            KeyboardEvent e;
            e.keySym = static_cast<int>(sym);
            e.down = false;
            e.firstPass = firstPass;
            EXPECT_EQ(s.handleEvent(e), firstPass ? EventHandling::Continue : EventHandling::Stop);
        }
    }
    EXPECT_TRUE(changes.empty());
}

TEST_F(Spinners, ADefinitionWithoutBothButtonsIsAClearError) {
    // This config is complete in itself and exports button1 alone, so the error must name the
    // other button. It is raised when the frame builds the spinner.
    useConfig(R"(
        widget SpinnerButton { }
        widget Spinner { new SpinnerButton a; button1 = sub(a); }
        new IntSpinner s;
    )");
    EXPECT_THAT(zq::test::thrownMessage([this] { test::quietly([this] { frame(); }); }),
                testing::HasSubstr("The definition of 'Spinner' in the config exports no button \"button2\""));
}

} // namespace
} // namespace zq::wendel::widgets
