/*
 * Checks the defaults of a style, how one style is blended over another, and how a widget fades
 * its named state styles in and out. The blend tests call blendStyleGroups() directly: its first
 * argument is both the previous style and the result, and a group that was unset there is handled
 * differently from one that was set. The widget tests register styles, enable or disable them,
 * push time through frame() and then read the blended style or the status of the stack entries.
 * Colours are chosen so that weights can be read straight from the channels.
 */
#include "zq/wendel/Style.hpp"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel {
namespace {

// EXPECT_FLOAT_EQ never accepts NaN, so defaults that hold NaN are tested with std::isnan instead.
void expectColor(const vec4& actual, const vec4& expected, const char* what = "") {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}

// Times are in seconds. With the defaults of 0 the style takes full effect at once, which suits a
// base layer under a fading one.
std::shared_ptr<Style> colorStyle(vec4 c, float activation = 0.0f, float deactivation = 0.0f) {
    auto s = std::make_shared<Style>();
    s->color.assign(c);
    s->activation = activation;
    s->deactivation = deactivation;
    return s;
}

TEST(StyleTest, NewStyleHasEveryGroupUnsetWithItsDefaults) {
    const Style s;
    EXPECT_EQ(s.activation, 0.0f);
    EXPECT_EQ(s.deactivation, 0.0f);
    EXPECT_FALSE(s.color.isSet || s.border.isSet || s.font.isSet || s.background.isSet || s.image.isSet ||
                 s.textInput.isSet);
    // get() may be read while isSet is false and then yields the default. For the colour that is
    // NaN, so code that forgets to look at isSet gets no usable colour.
    EXPECT_TRUE(std::isnan(s.color.get().x));
    EXPECT_EQ(s.border.get().width, 1.0f);
    expectColor(s.border.get().color, vec4(0, 0, 0, 1));
    EXPECT_EQ(s.font.get().face, "verdana.ttf");
    EXPECT_EQ(s.font.get().size, 12);
    expectColor(s.textInput.get().caretColor, vec4(1, 0, 0, 1));
    expectColor(s.textInput.get().selectionBgColor, vec4(1, 1, 1, 0.5f));
    expectColor(s.textInput.get().selectionFgColor, vec4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(s.textInput.get().caretBlinkRate, 1.3f);
    const ImageStyle image;
    EXPECT_EQ(image.hline[0], 65535);
    EXPECT_EQ(image.vline[1], 65535);
    EXPECT_EQ(image.size.x, 0);
    // Size 0 and NaN coordinates are the state of an image that has been given neither.
    EXPECT_TRUE(std::isnan(image.texCoord0.x));
}

TEST(StyleBlendTest, ColourAndBorder) {
    const vec4 c(0.8f, 0.4f, 0.2f, 1.0f);
    {
        // A lone fading colour fades towards transparent black.
        Style a;
        // All four channels are scaled by the weight: 0.8 * 0.25 = 0.2, and alpha 1 becomes 0.25.
        blendStyleGroups(a, *colorStyle(c), 0.25f);
        ASSERT_TRUE(a.color.isSet);
        expectColor(a.color.get(), vec4(0.2f, 0.1f, 0.05f, 0.25f));
        EXPECT_FALSE(a.border.isSet || a.background.isSet || a.font.isSet);
    }
    {
        Style a;
        // An explicitly set transparent black follows the same arithmetic as an unset colour:
        // halfway to 0.8 is 0.4.
        a.color.assign(vec4(0, 0, 0, 0));
        blendStyleGroups(a, *colorStyle(c), 0.5f);
        expectColor(a.color.get(), vec4(0.4f, 0.2f, 0.1f, 0.5f));
    }
    {
        Style s;
        s.border.assign(BorderStyle{4.0f, vec4(1, 1, 1, 1)});
        Style a;
        // With no previous border the width grows from 0, so 4 * 0.5 = 2, while the colour keeps
        // its channels and just alpha fades in.
        blendStyleGroups(a, s, 0.5f);
        EXPECT_FLOAT_EQ(a.border.get().width, 2.0f);
        expectColor(a.border.get().color, vec4(1, 1, 1, 0.5f), "no prev: own colour with alpha 0");
        // The result of the first call is now the previous style: width goes halfway from 2 to 4,
        // giving 3, and alpha halfway from 0.5 to 1, giving 0.75.
        blendStyleGroups(a, s, 0.5f);
        EXPECT_FLOAT_EQ(a.border.get().width, 3.0f);
        expectColor(a.border.get().color, vec4(1, 1, 1, 0.75f));
    }
}

TEST(StyleBlendTest, FontTakesTheFaceAboveHalfWeight) {
    Style s;
    s.font.assign(FontStyle{"b.ttf", 20});
    struct Case {
        bool prev;
        float t;
        const char* face;
        int size;
    };
    // A weight of exactly 0.5 still keeps the old face. Sizes are mixed and cut to whole numbers:
    // 10 + 10 * 0.75 = 17.5 gives 17. Without a previous font the incoming one is taken whole,
    // whatever the weight.
    const Case cases[] = {{true, 0.5f, "a.ttf", 15}, {true, 0.75f, "b.ttf", 17}, {false, 0.25f, "b.ttf", 20}};
    for (const auto& c : cases) {
        Style a;
        if (c.prev) a.font.assign(FontStyle{"a.ttf", 10});
        blendStyleGroups(a, s, c.t);
        EXPECT_EQ(a.font.get().face, c.face) << c.t;
        EXPECT_EQ(a.font.get().size, c.size) << c.t;
    }
}

TEST(StyleBlendTest, BackgroundTable) {
    auto solid = [](vec4 c) {
        BackgroundStyle b;
        b.type = BackgroundStyle::Type::Solid;
        b.solid = c;
        return b;
    };
    BackgroundStyle gradient;
    gradient.type = BackgroundStyle::Type::Gradient;
    gradient.gradient = GradientStyle{GradientStyle::Type::Vertical, vec4(1, 0, 0, 1), vec4(0, 0, 1, 0.5f)};

    struct Case {
        const char* name;
        bool hasPrev;
        BackgroundStyle prev, incoming;
        float t;
        BackgroundStyle::Type type;
        vec4 first, second; // solid, or the two gradient colours
    };
    // In the first row a plain mix would give 0.9995, so the expected 1 shows that weights this
    // close to 1 count as full. A lone background fades by alpha alone, 0.8 * 0.5 = 0.4, and a
    // gradient does so for both its colours. Over a solid the gradient comes in unfaded, since the
    // two types are not mixed.
    const Case cases[] = {
        {"full weight is taken unchanged", true, solid(vec4(0, 0, 0, 1)), solid(vec4(1, 1, 1, 1)), 0.9995f,
         BackgroundStyle::Type::Solid, vec4(1, 1, 1, 1), vec4()},
        {"solid after solid mixes", true, solid(vec4(0, 0, 0, 1)), solid(vec4(1, 1, 1, 1)), 0.5f,
         BackgroundStyle::Type::Solid, vec4(0.5f, 0.5f, 0.5f, 1), vec4()},
        {"solid alone fades its alpha",
         false,
         {},
         solid(vec4(1, 0.5f, 1, 0.8f)),
         0.5f,
         BackgroundStyle::Type::Solid,
         vec4(1, 0.5f, 1, 0.4f),
         vec4()},
        {"gradient alone fades both alphas",
         false,
         {},
         gradient,
         0.5f,
         BackgroundStyle::Type::Gradient,
         vec4(1, 0, 0, 0.5f),
         vec4(0, 0, 1, 0.25f)},
        {"gradient over solid takes the gradient", true, solid(vec4(0, 1, 0, 1)), gradient, 0.5f,
         BackgroundStyle::Type::Gradient, vec4(1, 0, 0, 1), vec4(0, 0, 1, 0.5f)},
    };
    for (const auto& c : cases) {
        Style a;
        if (c.hasPrev) a.background.assign(c.prev);
        Style s;
        s.background.assign(c.incoming);
        blendStyleGroups(a, s, c.t);
        ASSERT_TRUE(a.background.isSet) << c.name;
        const BackgroundStyle& r = a.background.get();
        EXPECT_EQ(r.type, c.type) << c.name;
        // The type decides which fields hold the result, so just those are compared.
        if (c.type == BackgroundStyle::Type::Solid) {
            expectColor(r.solid, c.first, c.name);
        } else {
            expectColor(r.gradient.color1, c.first, c.name);
            expectColor(r.gradient.color2, c.second, c.name);
            EXPECT_EQ(r.gradient.type, GradientStyle::Type::Vertical) << c.name;
        }
    }
}

TEST(StyleBlendTest, ImageIsPickedByWeightAndShared) {
    auto mine = std::make_shared<ImageStyle>();
    auto theirs = std::make_shared<ImageStyle>();
    Style s;
    s.image.assign(theirs);
    struct Case {
        bool prev;
        float t;
        std::shared_ptr<ImageStyle> expected;
    };
    // The switch lies at 0.5 inclusive, where a font would still keep its old face. Without a
    // previous image the incoming one is used even at weight 0.1.
    const Case cases[] = {{true, 0.49f, mine}, {true, 0.5f, theirs}, {false, 0.1f, theirs}};
    for (const auto& c : cases) {
        Style a;
        if (c.prev) a.image.assign(mine);
        blendStyleGroups(a, s, c.t);
        // Comparing the pointers, not the contents, proves that the image is shared; both images
        // hold the same defaults, so a content check could not tell them apart.
        EXPECT_EQ(a.image.get(), c.expected) << c.t;
    }
}

TEST(StyleBlendTest, TextInputMixesOnlyWithAPrevious) {
    Style s;
    TextInputStyle in;
    in.caretColor = vec4(0, 0, 1, 1);
    in.caretBlinkRate = 3.0f;
    s.textInput.assign(in);
    Style alone;
    // A weight of 0.25 leaves no trace here: without a previous text input the incoming values are
    // taken whole.
    blendStyleGroups(alone, s, 0.25f);
    expectColor(alone.textInput.get().caretColor, vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(alone.textInput.get().caretBlinkRate, 3.0f);

    Style mixed;
    mixed.textInput.assign(TextInputStyle());
    blendStyleGroups(mixed, s, 0.5f);
    // The default caret is red, so halfway to blue is (0.5, 0, 0.5). The blink rate is mixed in
    // the same way: (3 + 1.3) / 2 = 2.15.
    expectColor(mixed.textInput.get().caretColor, vec4(0.5f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(mixed.textInput.get().caretBlinkRate, (3.0f + 1.3f) / 2);
}

// ---- state styles on a widget

class StateStyleTest : public testing::Test {
protected:
    // Time reaches the widget as an event, in seconds since the last frame, and not as a point in
    // time.
    void frame(float dt) {
        TimeUpdateEvent e(dt);
        widget.handleEventInTree(e);
    }
    // Returns a copy, so a colour held by a test does not change when the widget blends again.
    vec4 color() { return widget.currentStyle().color.get(); }

    Widget widget;
    const vec4 black{0, 0, 0, 1};
    const vec4 white{1, 1, 1, 1};
};

TEST_F(StateStyleTest, FadeInWeightsFollowTheFrameTime) {
    // With no activation time, black is at full weight from the start. White laid over it at
    // weight w gives w in red, green and blue, so the channels show the hover weight directly.
    widget.registerStyle("normal", colorStyle(black));
    widget.registerStyle("hover", colorStyle(white, 1.0f));
    widget.enableStyle("normal");
    widget.enableStyle("hover");
    // Time is applied before blending: 0.25 s then 0.5 s into a 1 s fade.
    const float expected[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.0f};
    // The steps add up to 0, 0.25, 0.5, 1 and 1.1 seconds; the last one shows that the weight
    // stays at 1 after the fade has ended.
    const float frames[] = {0.0f, 0.25f, 0.25f, 0.5f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        frame(frames[i]);
        expectColor(color(), vec4(expected[i], expected[i], expected[i], 1), std::to_string(i).c_str());
    }
    // Entries stand in the order they were enabled, so index 1 is hover.
    EXPECT_EQ(widget.styleStack()[1].status, StyleStatus::Active);
}

TEST_F(StateStyleTest, ZeroActivationIsFullAtOnceAndActive) {
    widget.registerStyle("hover", colorStyle(white));
    widget.enableStyle("hover");
    // No frame is sent, so full weight cannot depend on time passing. The status is checked after
    // this read of the current style.
    expectColor(color(), white);
    ASSERT_EQ(widget.styleStack().size(), 1u);
    EXPECT_EQ(widget.styleStack()[0].status, StyleStatus::Active);
}

TEST_F(StateStyleTest, FadeOutKeepsALoneGroupUntilRemoved) {
    widget.registerStyle("normal", colorStyle(black));
    // Appears at once but takes one second to leave. The border is set on this style alone, so no
    // other style can supply it once hover is gone.
    auto hover = colorStyle(white, 0.0f, 1.0f);
    hover->border.assign(BorderStyle{3.0f, white});
    widget.registerStyle("hover", hover);
    widget.enableStyle("normal").enableStyle("hover");
    frame(0.0f);
    expectColor(color(), white);
    widget.disableStyle("hover");
    frame(0.5f);
    // Half of the one-second fade has passed, so white at weight 0.5 over black gives 0.5.
    expectColor(color(), vec4(0.5f, 0.5f, 0.5f, 1));
    // Only the fading style sets the border: it keeps its full value.
    EXPECT_FLOAT_EQ(widget.currentStyle().border.get().width, 3.0f);
    // The second half second completes the fade: the entry leaves the stack and takes its border
    // with it, so the width goes from 3 to unset in one step.
    frame(0.5f);
    expectColor(color(), black);
    EXPECT_FALSE(widget.currentStyle().border.isSet);
    EXPECT_EQ(widget.styleStack().size(), 1u);
}

TEST_F(StateStyleTest, ReEnablingDuringFadeOutAddsASecondEntry) {
    widget.registerStyle("hover", colorStyle(white, 1.0f, 1.0f));
    widget.enableStyle("hover");
    // Two seconds is more than the one-second fade-in, so hover is fully in before it is disabled.
    frame(2.0f);
    widget.disableStyle("hover");
    widget.enableStyle("hover");
    // The old entry goes on fading out at index 0 while a new one fades in behind it, so one name
    // can stand on the stack twice.
    ASSERT_EQ(widget.styleStack().size(), 2u);
    EXPECT_EQ(widget.styleStack()[0].status, StyleStatus::Deactivating);
    EXPECT_EQ(widget.styleStack()[1].status, StyleStatus::Activating);
    // Enabling an entry that is fading in restarts it rather than adding one.
    widget.enableStyle("hover");
    EXPECT_EQ(widget.styleStack().size(), 2u);
}

TEST_F(StateStyleTest, UnregisteredNamesStillReachSubWidgets) {
    auto sub = std::make_shared<Widget>();
    sub->registerStyle("active", colorStyle(white));
    widget.addSub(sub, "part");
    widget.enableStyle("active");
    // The name is not registered on the parent, so nothing is pushed there, yet the call still
    // travels down to the sub-widget, which knows it.
    EXPECT_TRUE(widget.styleStack().empty());
    ASSERT_EQ(sub->styleStack().size(), 1u);
    widget.disableStyle("active");
    // Disabling travels down too. The entry is still listed although its deactivation time is 0,
    // as no frame or style read has followed the call.
    EXPECT_EQ(sub->styleStack()[0].status, StyleStatus::Deactivating);
}

TEST_F(StateStyleTest, BlendedStyleIsReusedWhileNoTimePasses) {
    widget.registerStyle("normal", colorStyle(white, 1.0f));
    widget.enableStyle("normal");
    // Stops halfway through the fade, where a second blend into the same object would visibly move
    // the colour.
    frame(0.5f);
    const Style* first = &widget.currentStyle();
    // Copied on purpose: first points at the widget's own style, so comparing through it later
    // would compare the object with itself.
    const vec4 c = first->color.get();
    EXPECT_TRUE(widget.styleUpToDate());
    EXPECT_EQ(&widget.currentStyle(), first);
    expectColor(widget.currentStyle().color.get(), c, "no recomputation blends nothing more in");
    // Were a negative time applied, the fade would run backwards and the blended style would be
    // out of date.
    frame(-1.0f); // negative frame times are ignored
    EXPECT_TRUE(widget.styleUpToDate());
}

} // namespace
} // namespace zq::wendel
