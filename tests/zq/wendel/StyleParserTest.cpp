/*
 * Checks how config text becomes colours and styles. Small helpers wrap a fragment in an
 * assignment, run it through the real config parser and hand the first property's value to
 * parseColor() or parseStyle(), so the tests depend on the config grammar as well. Wrong colours
 * are expected to throw, while unknown keys and most unusable values leave the style as it was and
 * let parsing go on. The tests also fix what happens when one key is given twice, which differs
 * between keys.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

// The value of "v = <text>;" in config text.
Value valueOf(const std::string& text) { return parseWidgetBody("v = " + text + ";").props.at(0).value; }

// The style of "style.normal = { <text> }" in config text.
std::shared_ptr<Style> styleOf(const std::string& text) {
    // With empty text the block has no properties, but the style.normal property itself still
    // exists, so at(0) is valid.
    return parseStyle(parseWidgetBody("style.normal = { " + text + " }").props.at(0).value.asBlock());
}

// Compares with the few-ulp tolerance of EXPECT_FLOAT_EQ; what tells table rows apart when a check
// fails inside a loop.
void expectColor(const vec4& a, const vec4& e, const std::string& what) {
    EXPECT_FLOAT_EQ(a.x, e.x) << what;
    EXPECT_FLOAT_EQ(a.y, e.y) << what;
    EXPECT_FLOAT_EQ(a.z, e.z) << what;
    EXPECT_FLOAT_EQ(a.w, e.w) << what;
}

TEST(ParseColorTest, NamesAndCalls) {
    struct Case {
        const char* text;
        vec4 expected;
    };
    // Names work bare or quoted, and names and rgb() get alpha 1. Only rgba() sets its own alpha.
    const Case cases[] = {
        {"red", vec4(1, 0, 0, 1)},
        {"green", vec4(0, 1, 0, 1)},
        {"blue", vec4(0, 0, 1, 1)},
        {"black", vec4(0, 0, 0, 1)},
        {"\"white\"", vec4(1, 1, 1, 1)},
        {"rgb(0.5, 1, 0)", vec4(0.5f, 1, 0, 1)},
        // Taken as they are, without clamping.
        {"rgba(2, -1, 0.25, 0.5)", vec4(2, -1, 0.25f, 0.5f)},
    };
    for (const auto& c : cases) expectColor(parseColor(valueOf(c.text)), c.expected, c.text);
}

TEST(ParseColorTest, ErrorsNameWhatWasWrong) {
    struct Case {
        const char* text;
        std::string message;
    };
    // Messages are compared whole, so the order of the listed names and the double spaces count
    // too. "Red" fails because names are case-sensitive.
    const Case cases[] = {
        {"hsv(1, 1, 1)", "Unknown color function: 'hsv'.  Valid functions: rgb, rgba"},
        {"Red", "Unknown color name: 'Red'.  Valid names: red, green, blue, black, white"},
        // A name that looks like a format placeholder is printed as it is.
        {"\"{}\"", "Unknown color name: '{}'.  Valid names: red, green, blue, black, white"},
        {"rgb(1, 1)", "The color function 'rgb' takes 3 arguments, not 2"},
        {"rgba(1, 1, 1)", "The color function 'rgba' takes 4 arguments, not 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::test::thrownMessage([&] { parseColor(valueOf(c.text)); }), c.message) << c.text;
    // The argument count is right here, but x is not a number. The next check passes a number
    // where a name or call is needed. Just the exception type is fixed for these two, not the
    // text.
    EXPECT_THROW(parseColor(valueOf("rgb(x, 1, 1)")), WendelException);
    EXPECT_THROW(parseColor(valueOf("3")), WendelException);
}

TEST(ParseStyleTest, EmptyAndColourOnly) {
    const auto empty = styleOf("");
    EXPECT_FALSE(empty->color.isSet || empty->border.isSet || empty->image.isSet);
    const auto white = styleOf("color = white;");
    ASSERT_TRUE(white->color.isSet);
    expectColor(white->color.get(), vec4(1, 1, 1, 1), "white");
    EXPECT_FALSE(white->border.isSet || white->font.isSet || white->background.isSet || white->image.isSet ||
                 white->textInput.isSet);
    // Exact comparison is fine, as the default is a plain 0 that no arithmetic has touched.
    EXPECT_EQ(white->activation, 0.0f);
    EXPECT_EQ(white->deactivation, 0.0f);
}

TEST(ParseStyleTest, KeysTable) {
    // The adjacent literals join into one text, so each statement needs its own semicolon. Blue is
    // written once as a name and once as rgb(0, 0, 1), which shows that both forms work inside
    // other values.
    const auto s = styleOf("activation = 0.5; deactivation = 2; background = vgradient(red, rgb(0, 0, 1));"
                           "border = 3 blue; color = red; color = green;");
    EXPECT_EQ(s->activation, 0.5f);
    EXPECT_EQ(s->deactivation, 2.0f);
    ASSERT_TRUE(s->background.isSet);
    EXPECT_EQ(s->background.get().type, BackgroundStyle::Type::Gradient);
    EXPECT_EQ(s->background.get().gradient.type, GradientStyle::Type::Vertical);
    // The first argument of the gradient becomes color1 and the second color2.
    expectColor(s->background.get().gradient.color1, vec4(1, 0, 0, 1), "color1");
    expectColor(s->background.get().gradient.color2, vec4(0, 0, 1, 1), "color2");
    EXPECT_EQ(s->border.get().width, 3.0f);
    expectColor(s->border.get().color, vec4(0, 0, 1, 1), "border");
    // A later assignment of a key wins.
    expectColor(s->color.get(), vec4(0, 1, 0, 1), "color");

    const auto solid = styleOf("background = solid(white);");
    EXPECT_EQ(solid->background.get().type, BackgroundStyle::Type::Solid);
    expectColor(solid->background.get().solid, vec4(1, 1, 1, 1), "solid");
    const auto h = styleOf("background = hgradient(red, blue);");
    EXPECT_EQ(h->background.get().gradient.type, GradientStyle::Type::Horizontal);
}

TEST(ParseStyleTest, SecondBorderStartsAgainSecondTextInputContinues) {
    const auto s = styleOf("border = 5 red; border = 2 white;"
                           "textInput = { caretColor = blue; selectionFgColor = white; }"
                           "textInput = { selectionFgColor = green; }");
    // The second border names both width and colour, so these two lines would also hold if it
    // continued the first. The colour-only border below proves the restart: its width is 1, not
    // the earlier 5.
    EXPECT_EQ(s->border.get().width, 2.0f);
    expectColor(s->border.get().color, vec4(1, 1, 1, 1), "border");
    // The second block never mentions caretColor, so blue can only come from the first one.
    expectColor(s->textInput.get().caretColor, vec4(0, 0, 1, 1), "caret kept");
    expectColor(s->textInput.get().selectionFgColor, vec4(0, 1, 0, 1), "fg replaced");
    // Neither block sets this, so it shows that the defaults lie beneath the merged values.
    expectColor(s->textInput.get().selectionBgColor, vec4(1, 1, 1, 0.5f), "bg default");
    // A border of only a colour starts from width 1; a width alone counts as a list of one.
    EXPECT_EQ(styleOf("border = 5 red; border = rgb(1, 1, 1);")->border.get().width, 1.0f);
    EXPECT_EQ(styleOf("border = 4;")->border.get().width, 4.0f);
}

TEST(ParseStyleTest, Images) {
    const auto grid = styleOf("image = grid(\"button.png\", hline(3, 29), vline(3, 29));");
    ASSERT_TRUE(grid->image.isSet);
    const ImageStyle& g = *grid->image.get();
    EXPECT_EQ(g.file, "button.png");
    // The arguments keep their order: the first number goes to index 0, the second to index 1.
    EXPECT_EQ(g.hline[0], 3);
    EXPECT_EQ(g.hline[1], 29);
    EXPECT_EQ(g.vline[0], 3);
    EXPECT_EQ(g.vline[1], 29);

    const auto plain = styleOf("image = grid(\"b.png\");");
    // 65535 is what ImageStyle starts with, so a grid without cuts leaves both arrays untouched.
    EXPECT_EQ(plain->image.get()->hline[0], 65535);
    EXPECT_EQ(plain->image.get()->vline[1], 65535);
    EXPECT_EQ(styleOf("image = file(\"f.png\");")->image.get()->file, "f.png");
    // Cuts keep their low 16 bits; a later call of one name overrides an earlier one.
    const auto cuts = styleOf("image = grid(\"w.png\", hline(65537, 2), vline(65538, 9), hline(7, 8));");
    // The first hline would have stored 1 and 2, since 65537 - 65536 = 1, but the later call
    // replaces both numbers. The vline in between keeps its own result, 65538 - 65536 = 2.
    EXPECT_EQ(cuts->image.get()->hline[0], 7);
    EXPECT_EQ(cuts->image.get()->hline[1], 8);
    EXPECT_EQ(cuts->image.get()->vline[0], 2);
}

TEST(ParseStyleTest, UnknownAndUnusableValuesAreReportedAndSkipped) {
    struct Case {
        const char* text;
        const char* report; // start of the line on standard error; empty: silent
    };
    // Three outcomes are covered: an unknown key is named in full with its line ending, a known
    // key with an unusable value is reported as ignored, and a bare string image or bare colour
    // background is dropped without a word.
    const Case cases[] = {
        {"colour = red;", "wendel.backend.gl.Style.parseStyle: don't know what to do with property 'colour'\r\n"},
        {"image = \"x.png\";", ""},
        {"background = red;", ""},
        {"background = radial(red);", "wendel.backend.gl.Style.parseStyle: ignoring 'background'"},
        {"image = grid(\"x.png\", 3);", "wendel.backend.gl.Style.parseStyle: ignoring 'image'"},
        {"activation = slow;", "wendel.backend.gl.Style.parseStyle: ignoring 'activation'"},
        {"textInput = red;", "wendel.backend.gl.Style.parseStyle: ignoring 'textInput'"},
    };
    for (const auto& c : cases) {
        // Capture has to start before the parse, and reading the text back ends it, so a row sees
        // just its own output.
        testing::internal::CaptureStderr();
        // The valid colour after the bad property is the witness that parsing did not stop there.
        const auto s = styleOf(std::string(c.text) + " color = blue;");
        const std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so a report further into the output
        // would fail the row. Silent rows demand no output at all.
        if (*c.report)
            EXPECT_EQ(err.rfind(c.report, 0), 0u) << err;
        else
            EXPECT_EQ(err, "") << c.text;
        // Parsing goes on with the next key; the skipped one changed nothing.
        EXPECT_TRUE(s->color.isSet) << c.text;
        EXPECT_FALSE(s->image.isSet || s->background.isSet || s->textInput.isSet) << c.text;
        EXPECT_EQ(s->activation, 0.0f);
    }
    // Unlike the rows above, a bad colour function is not skipped: the exception from parsing the
    // colour leaves parseStyle().
    EXPECT_THROW(styleOf("color = cmyk(1, 2, 3, 4);"), WendelException);
}

} // namespace
} // namespace zq::wendel
