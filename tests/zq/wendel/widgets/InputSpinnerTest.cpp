// Input spinners: the text of a value per number type, reading a typed
// text back (whole decimal integers within the type, the leading number of
// a text for the floating-point types), and the widget driven by keys
// routed along the focus path: the text read is the one before the current
// key's edit, a number out of range puts the value back, Return stops.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/InputArea.hpp"
#include "zq/wendel/widgets/Spinner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace zq::wendel::widgets {
namespace {

// The first half feeds tables of texts and values to the two conversion functions, with no GUI
// involved. The second half builds one input spinner at a time with make, writes key records into
// the input channel, and runs a frame after each. It then compares the spinner's value, the text
// shown and the number of change callbacks. Those three can disagree on purpose: a typed number
// reaches the value one key event late and without callbacks, while steps and property writes call
// them.
template <typename T>
struct ReadCase {
    const char* text;
    std::optional<T> value; // none: the text does not read
};

// The type is named at each call because it selects the parser and its limits. Values are compared
// only when both sides have one, so a wrong success or failure is reported once.
template <typename T>
void expectReads(std::initializer_list<ReadCase<T>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        T out{};
        const bool read = readSpinnerValue<T>(c.text, out);
        EXPECT_EQ(read, c.value.has_value());
        if (read && c.value) {
            EXPECT_EQ(out, *c.value);
        }
    }
}

TEST(InputSpinnerText, IntegersReadAsAWholeDecimalNumberWithinTheType) {
    // Leading blanks and one sign are accepted, but anything after the digits is not, not even a
    // space. A minus is judged by the value: "-0" fits an unsigned type, "-1" does not. The last
    // text has too many digits for any of the integer types and must fail instead of wrapping
    // round.
    expectReads<std::uint8_t>({
        {"0", 0},
        {"255", 255},
        {"  17", 17},
        {"+9", 9},
        {"-0", 0},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" ", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    });
    // Both limits of the type read and the next number beyond each is refused. The negative limit
    // has no positive counterpart, so a reader that negates at the end has to collect the digits
    // in something wider.
    expectReads<std::int32_t>({
        {"-42", -42},
        {"\t+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"--3", std::nullopt},
        {"- 3", std::nullopt},
        {"-", std::nullopt},
    });
}

TEST(InputSpinnerText, FloatingPointReadsTheLeadingNumberAndNeverFails) {
    // Reading stops at the first character that cannot continue the number, so "0x1p3" gives the 0
    // before the x. With no digits at all the result is 0 and still counts as read. Numbers too
    // large for the type become infinity and those too small become 0.
    expectReads<float>({
        {"3.5abc", 3.5f},
        {"  -2.25", -2.25f},
        {"+.5", 0.5f},
        {"7.", 7.0f},
        {"1e3x", 1000.0f},
        {"1e", 1.0f}, // no exponent digits: the number before it
        {"2E-2", 0.02f},
        {"abc", 0.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"inf", 0.0f}, // only digits count
        {"nan", 0.0f},
        {"0x1p3", 0.0f},
        {"1e60", std::numeric_limits<float>::infinity()},
        {"-1e60", -std::numeric_limits<float>::infinity()},
        {"1e-60", 0.0f},
    });
    // 1e300 fits a double though it is far beyond a float, and 1e400 is beyond both. A comma is
    // not a decimal point, so "12,5" ends at 12.
    expectReads<double>({
        {"0.125", 0.125},
        {"1e300", 1e300},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"12,5", 12.0},
    });
}

TEST(InputSpinnerText, ValuesShowAsIntegersOrWithTwoDecimals) {
    EXPECT_EQ(spinnerValueText<std::uint8_t>(200), "200");
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(spinnerValueText<std::int32_t>(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(spinnerValueText<std::int32_t>(0), "0");
    EXPECT_EQ(spinnerValueText<float>(2.5f), "2.50");
    EXPECT_EQ(spinnerValueText<double>(-0.5), "-0.50");
    // 0.125 rounds to two decimals; large numbers switch to an exponent.
    const std::string eighth = spinnerValueText<float>(0.125f);
    // 0.125 lies exactly between two results, so either way of rounding is accepted.
    EXPECT_TRUE(eighth == "0.13" || eighth == "0.12") << eighth;
    EXPECT_EQ(spinnerValueText<double>(1e12), "1.00e+12");
    EXPECT_NE(spinnerValueText<float>(1e12f).find("e+"), std::string::npos); // 1e12f is 999999995904
    // What is shown reads back close to the value.
    for (double v : {0.0, 12.34, -7.5, 1e12, 3.25e-3}) {
        double back = 0;
        ASSERT_TRUE(readSpinnerValue<double>(spinnerValueText(v), back));
        // Two decimals may be off by 0.005, and the exponent form, with two decimals after its
        // first digit, by half a percent of the value. The larger of the two is allowed.
        EXPECT_NEAR(back, v, std::max(0.005, std::fabs(v) * 0.005)) << spinnerValueText(v);
    }
}

} // namespace
} // namespace zq::wendel::widgets

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;

// An input spinner "is" inside a group that records the keys reaching it.
class InputSpinners : public test::WidgetFixture {
protected:
    // The fixed step makes each frame last a sixtieth of a second whatever the machine's speed, so
    // results do not depend on real time.
    void SetUp() override {
        WidgetFixture::SetUp();
        gui().fixedTimeStep(1.0f / 60.0f);
    }

    // Range: the spinner's min and max (its own properties, not the input
    // spinner's), set before body's assignments.
    void make(const std::string& type, const std::string& body = "",
              std::optional<std::pair<double, double>> range = std::nullopt) {
        // The frame is needed because the config only becomes a tree there, and the calls below
        // look widgets up in it. Calling make again replaces the whole tree, so references from
        // before must not be kept.
        test::quietly([&] {
            useLibraryConfig("new Group root { layout = \"Bin\"; new " + type + " is; }");
            frame();
        });
        if (range)
            withInputSpinner([&](auto& s) {
                using T = std::decay_t<decltype(s.value())>;
                // The range arrives as doubles for all four types and is converted to the
                // spinner's own number type here.
                s.spinner().min(static_cast<T>(range->first)).max(static_cast<T>(range->second));
            });
        widget<Widget>("root.is").applyConfig(body);
        // Continue keeps this handler a mere observer, so the keys still reach the input spinner.
        widget<Widget>("root").addHandler<KeyboardEvent>([this](KeyboardEvent& e) {
            keysAtRoot.push_back(e.keySym);
            return EventHandling::Continue;
        });
        changes = 0;
        // Attached after the body has been applied, so its value assignment is not counted and
        // each test starts at zero changes.
        withInputSpinner([this](auto& s) { s.spinner().changeCallbacks.push_back([this](auto) { ++changes; }); });
    }
    // The four number types are separate classes without a common interface for the value, so the
    // widget is tried against each and f is called with the concrete type. f must therefore be a
    // generic callable, and its result is dropped: callers pass values out by capture.
    template <typename F>
    void withInputSpinner(F f) {
        IWidget& w = widget<IWidget>("root.is");
        if (auto* s = dynamic_cast<UbyteInputSpinner*>(&w)) return f(*s);
        if (auto* s = dynamic_cast<IntInputSpinner*>(&w)) return f(*s);
        if (auto* s = dynamic_cast<FloatInputSpinner*>(&w)) return f(*s);
        if (auto* s = dynamic_cast<DoubleInputSpinner*>(&w)) return f(*s);
        throw std::runtime_error("not an input spinner");
    }
    // A double holds every value of the four number types exactly, so comparisons lose nothing.
    double value() {
        double v = 0;
        withInputSpinner([&](auto& s) { v = static_cast<double>(s.spinner().value()); });
        return v;
    }
    Widget& input() {
        Widget* w = nullptr;
        withInputSpinner([&](auto& s) { w = &s.input(); });
        return *w;
    }
    std::string text() { return inputArea().getText(); }
    InputArea& inputArea() { return dynamic_cast<InputArea&>(input()); }
    void focusText() {
        input().focus();
        frame();
    }
    // Each record gets its own frame, so a test can look at the state between press and release.
    // Callers leave the default for unicode with keys that type no character, such as Shift.
    void key(KeySym sym, bool down, char32_t unicode = 0xFFFF) {
        KeyboardInput k;
        k.keySym = sym;
        k.unicode = unicode;
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        gui().inputChannel()->write(k);
        frame();
    }
    void type(char c) {
        const auto sym = static_cast<KeySym>(static_cast<unsigned char>(c));
        key(sym, true, static_cast<char32_t>(c));
        key(sym, false, static_cast<char32_t>(c));
    }

    int changes = 0;
    std::vector<int> keysAtRoot;
};

TEST_F(InputSpinners, TypeNamesAndTheSpinnerOfEachNumberType) {
    struct Case {
        const char* type;
        const char* spinner;
    };
    const Case cases[] = {{"UbyteInputSpinner", "UbyteSpinner"},
                          {"IntInputSpinner", "IntSpinner"},
                          {"FloatInputSpinner", "FloatSpinner"},
                          {"DoubleInputSpinner", "DoubleSpinner"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        make(c.type);
        // The lambda is compiled for all four classes, so it may use only what they share.
        withInputSpinner([&](auto& s) {
            EXPECT_EQ(s.widgetTypeName(), c.type);
            EXPECT_EQ(s.customTypeName(), "InputSpinner");
            EXPECT_EQ(s.spinner().widgetTypeName(), c.spinner);
            EXPECT_EQ(s.resolveSubWidgetType("Label"), "Label");
            // Spinner and text are the input spinner's own.
            EXPECT_EQ(s.getSub("spinner"), nullptr);
            // Null here means the two parts cannot be reached as sub-widgets from outside,
            // although spinner() and input() return them.
            EXPECT_EQ(s.getSub("input"), nullptr);
        });
        EXPECT_EQ(text(), "") << "the definition's text until the value first changes";
    }
}

TEST_F(InputSpinners, TextReadsBackAtTheNextKeyWhenItIsANumberInRange) {
    using Range = std::optional<std::pair<double, double>>;
    const Range tenth = std::pair(0.0, 10.0), fromOne = std::pair(1.0, 5.0), hundred = std::pair(-100.0, 100.0);
    struct Case {
        const char* type;
        Range range;
        const char* body;
        const char* typed;
        double value;     // afterwards
        const char* text; // afterwards
    };
    // An accepted text stays as typed (" +4", "3.5abc"), while a refused one is replaced by the
    // old value's text. For floats "abc" reads as 0, so it is taken without a range but refused in
    // 1 to 5, where "2.00" returns. "1e400" reads as infinity and fails the range of -100 to 100.
    const Case cases[] = {
        {"IntInputSpinner", tenth, "value = 3;", "7", 7, "7"},
        {"IntInputSpinner", tenth, "value = 3;", "12", 3, "3"},
        {"IntInputSpinner", tenth, "value = 3;", "-", 3, "3"},
        {"IntInputSpinner", tenth, "value = 3;", " +4", 4, " +4"},
        {"IntInputSpinner", std::nullopt, "value = -20;", "-2147483648", -2147483648.0, "-2147483648"},
        {"IntInputSpinner", std::nullopt, "value = -20;", "2147483648", -20, "-20"},
        {"UbyteInputSpinner", std::nullopt, "value = 9;", "200", 200, "200"},
        {"UbyteInputSpinner", std::nullopt, "value = 9;", "256", 9, "9"},
        {"UbyteInputSpinner", std::nullopt, "value = 9;", "-1", 9, "9"},
        {"FloatInputSpinner", std::nullopt, "value = 1;", "3.5abc", 3.5, "3.5abc"},
        {"FloatInputSpinner", std::nullopt, "value = 1;", "abc", 0, "abc"},
        {"FloatInputSpinner", fromOne, "value = 2;", "abc", 2, "2.00"},
        {"FloatInputSpinner", fromOne, "value = 2;", "9", 2, "2.00"},
        {"DoubleInputSpinner", std::nullopt, "value = 1;", "-1e3", -1000, "-1e3"},
        {"DoubleInputSpinner", hundred, "value = 1;", "1e400", 1, "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " { " << c.body << " } '" << c.typed << "'");
        make(c.type, c.body, c.range);
        focusText();
        // Setting the text directly involves no key, so the value stays behind until the next one.
        inputArea().setText(c.typed);
        // Shift triggers the reading without editing the text itself.
        key(KeySym::Shift_L, true);
        EXPECT_EQ(value(), c.value);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(changes, 0) << "taken over without the change callbacks";
        key(KeySym::Shift_L, false);
    }
}

TEST_F(InputSpinners, ATypedCharacterIsTakenAtTheReleaseOfItsKey) {
    make("IntInputSpinner", "", std::pair(0.0, 10.0));
    focusText();
    key(static_cast<KeySym>('7'), true, U'7');
    EXPECT_EQ(text(), "7");
    // A press reads first and edits second. The text was still empty at that moment, so the 7 is
    // only seen by the next key event, which is its own release.
    EXPECT_EQ(value(), 0) << "the press read the text before its own edit";
    key(static_cast<KeySym>('7'), false, U'7');
    EXPECT_EQ(value(), 7);
    // "72" is out of range: the release puts the value back.
    key(static_cast<KeySym>('2'), true, U'2');
    EXPECT_EQ(text(), "72");
    // The press of 2 had read "7", which changed nothing; only this release sees "72", finds it
    // above 10 and restores the text.
    key(static_cast<KeySym>('2'), false, U'2');
    EXPECT_EQ(text(), "7");
    EXPECT_EQ(value(), 7);
    // An emptied text is not read.
    key(KeySym::End, true);
    key(KeySym::End, false);
    // The End key before this puts the caret behind the restored 7, so one BackSpace empties the
    // text. Its release then finds nothing to read, and the value stays 7 instead of becoming 0.
    key(KeySym::BackSpace, true);
    key(KeySym::BackSpace, false);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(value(), 7);
    EXPECT_EQ(changes, 0);
}

TEST_F(InputSpinners, ReturnStopsBeforeTheTextAndTheAncestors) {
    make("IntInputSpinner", "", std::pair(0.0, 10.0));
    focusText();
    inputArea().setText("5");
    // Drops what was recorded earlier, so the list shows only whether Return got through.
    keysAtRoot.clear();
    key(KeySym::Return, true, U'\r');
    key(KeySym::Return, false, U'\r');
    EXPECT_EQ(text(), "5");
    EXPECT_EQ(value(), 0) << "Return does not read the text";
    EXPECT_TRUE(keysAtRoot.empty());
    // Other keys go on outward, and come back.
    key(KeySym::Shift_L, true);
    const int shift = static_cast<int>(KeySym::Shift_L);
    // A single press leaves two entries because the event passes the root on its way in both
    // directions. A handler on an ancestor must expect that.
    EXPECT_EQ(keysAtRoot, (std::vector<int>{shift, shift}));
    // The 5 that Return left unread is taken over by this key.
    EXPECT_EQ(value(), 5);
}

TEST_F(InputSpinners, UpAndDownInTheTextStepTheSpinnerAndRewriteTheText) {
    make("FloatInputSpinner", "value = 1;");
    focusText();
    key(KeySym::Up, true);
    // One step is 0.01 here. The value is turned back into a float because the float nearest 1.01,
    // widened to double, is not the double 1.01.
    EXPECT_FLOAT_EQ(static_cast<float>(value()), 1.01f);
    EXPECT_EQ(text(), "1.01");
    // A step counts as a change and runs the callbacks, unlike a number typed into the text.
    EXPECT_EQ(changes, 1);
    key(KeySym::Up, false);
    key(KeySym::Down, true);
    key(KeySym::Down, false);
    EXPECT_EQ(text(), "1.00");
    // Adding and subtracting 0.01 in float arithmetic need not return to exactly 1, hence the
    // tolerance.
    EXPECT_NEAR(value(), 1.0, 1e-6);
}

TEST_F(InputSpinners, AKeyStepsOnceWhenTheSpinnerItselfHasTheFocus) {
    make("IntInputSpinner", "value = 5;");
    // A click on plus moves the focus to the button, inside the spinner.
    GenericButton* plus = nullptr;
    withInputSpinner([&](auto& s) { plus = &s.spinner().plusButton(); });
    // Uses the offset and size that the frame inside make laid out, so this has to come after it.
    const vec2 centre = plus->globalOffset() + plus->overrideSizeForFrame() * 0.5f;
    move(static_cast<int>(centre.x), static_cast<int>(centre.y));
    press();
    // Press and release go into separate frames, so the button is seen held down before it is let
    // go.
    frame();
    release();
    frame();
    // Stops the test if the click missed the button, since the focus would then not be inside the
    // spinner and the rest would prove nothing.
    ASSERT_EQ(value(), 6);
    changes = 0;
    key(KeySym::Up, true);
    // The key passes both the input spinner and the spinner that holds the focus. If each of them
    // stepped, the value would be 8 with two changes.
    EXPECT_EQ(value(), 7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(text(), "7");
    key(KeySym::Up, false);
    key(KeySym::Down, true);
    key(KeySym::Down, false);
    EXPECT_EQ(value(), 6);
}

TEST_F(InputSpinners, ValueGoesThroughTheSpinnersSetterAndItsCallbacks) {
    make("UbyteInputSpinner");
    // Writing the property takes the same way as a step: the value is set, the callback runs and
    // the text is rewritten.
    gui().setProperty<std::uint8_t>("root.is.value", 42);
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(text(), "42");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(gui().getProperty<std::uint8_t>("root.is.value"), 42);
    make("DoubleInputSpinner", "value = 0.125;");
    // The property returns the spinner's value, not the text, so the third decimal survives
    // although only two are shown.
    EXPECT_EQ(gui().getProperty<double>("root.is.value"), 0.125);
    EXPECT_EQ(changes, 0);
    gui().setProperty<double>("root.is.value", 1e12);
    EXPECT_EQ(text(), "1.00e+12");
}

TEST_F(InputSpinners, AnUnboundValueAndAMissingPartAreClearErrors) {
    // This definition names its spinner and its input but leaves the value unbound. The widget can
    // still be built; the error comes when the value is first used.
    test::quietly([this] {
        useConfig(R"(
            widget SpinnerButton { }
            widget Spinner { new SpinnerButton a; new SpinnerButton b; button1 = sub(a); button2 = sub(b); }
            widget InputSpinner { new Spinner s; new InputArea t; spinner = sub(s); input = sub(t); }
            new IntInputSpinner is;
        )");
        frame();
    });
    auto& is = widget<IntInputSpinner>("is");
    EXPECT_EQ(zq::test::thrownMessage([&] { (void)is.value(); }),
              "zq.wendel.widgets.Spinner.IntInputSpinner: property 'value' is not bound by the definition of "
              "'IntInputSpinner' in the config");
    // Writing fails just as reading does, so an assignment cannot get lost unnoticed.
    EXPECT_THROW(gui().setProperty<int>("is.value", 1), WendelException);

    useConfig(R"(
        widget SpinnerButton { }
        widget Spinner { new SpinnerButton a; new SpinnerButton b; button1 = sub(a); button2 = sub(b); }
        widget InputSpinner { new Spinner s; new Label t; spinner = sub(s); }
        new IntInputSpinner is;
    )");
    // Here the definition sets no input and contains only a Label. useConfig merely parses, so the
    // error appears in the frame that builds the tree, and it has to pass out through quietly to
    // be caught.
    EXPECT_THAT(zq::test::thrownMessage([this] { test::quietly([this] { frame(); }); }),
                testing::HasSubstr("exports no text input \"input\""));
}

} // namespace
} // namespace zq::wendel::widgets
