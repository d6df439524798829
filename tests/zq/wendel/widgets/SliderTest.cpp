// Value sliders with the shipped definitions: the mapping between values
// and the handle's place for both directions, replaced and empty maps, the
// min = max range, drags seen on reading, hover, and a missing definition.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

// A 200-pixel slider whose handle takes a fifth of the track.
class Sliders : public test::WidgetFixture {
protected:
    void open(bool vertical) {
        vertical_ = vertical;
        useLibraryConfig(vertical ? "new VSlider slider { size = 16 200; }" : "new HSlider slider { size = 200 16; }");
        frame();
        handle().userSize(vertical ? vec2(16, 40) : vec2(40, 16));
        frame();
    }
    Widget& slider() { return widget<Widget>("slider"); }
    Widget& track() {
        if (auto* s = dynamic_cast<HSlider*>(&slider())) return s->wslider();
        return dynamic_cast<VSlider&>(slider()).wslider();
    }
    IWidget& handle() {
        if (auto* s = dynamic_cast<HSlider*>(&slider())) return *s->wslider().handle();
        return *dynamic_cast<VSlider&>(slider()).wslider().handle();
    }
    float handleAt() {
        if (auto* s = dynamic_cast<HSlider*>(&slider())) return s->wslider().position();
        return dynamic_cast<VSlider&>(slider()).wslider().position();
    }
    float read() { return gui().getProperty<float>("slider.position"); }
    void write(float v) { gui().setProperty<float>("slider.position", v); }

    bool vertical_ = false;
};

TEST_F(Sliders, ValuesMapToTheHandleAndBack) {
    struct Case {
        const char* name;
        float min, max, written;
        float t;    // normalised place, 0 at the left or bottom
        float read; // afterwards
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {"defaults",              0,  1,  0.25f, 0.25f, 0.25f},
        {"inside the range",      10, 20, 15,    0.5f,  15},
        {"above the range",       10, 20, 25,    1,     20},
        {"below the range",       10, 20, 5,     0,     10},
        {"not a number",          0,  1,  nan,   1,     1},
        {"min = max, the value",  5,  5,  5,     1,     5},
        {"min = max, above",      5,  5,  6,     1,     5},
        {"min = max, below",      5,  5,  4,     0,     5},
    };
    // clang-format on
    for (bool vertical : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (vertical ? " (vertical)" : " (horizontal)"));
            open(vertical);
            gui().setProperty<float>("slider.minValue", c.min);
            gui().setProperty<float>("slider.maxValue", c.max);
            write(c.written);
            // The handle's start: t of the free 0.8 from the left, or from the bottom.
            EXPECT_FLOAT_EQ(handleAt(), vertical ? (1 - c.t) * 0.8f : c.t * 0.8f);
            EXPECT_FLOAT_EQ(read(), c.read);
        }
}

TEST_F(Sliders, ReplacedAndEmptyMaps) {
    using Map = HSlider::Map;
    open(false);
    // Empty maps: the normalised place itself, clamped on writing.
    gui().setProperty<Map>("slider.inputMap", Map());
    gui().setProperty<Map>("slider.outputMap", Map());
    for (auto [written, read] : std::vector<std::pair<float, float>>{{0.3f, 0.3f}, {1.5f, 1}, {-0.5f, 0}}) {
        write(written);
        EXPECT_FLOAT_EQ(this->read(), read) << written;
    }
    // A square-law map both ways.
    gui().setProperty<Map>("slider.inputMap", [](float v) { return std::sqrt(v / 100); });
    gui().setProperty<Map>("slider.outputMap", [](float x) { return 100 * x * x; });
    write(25);
    EXPECT_FLOAT_EQ(handleAt(), 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(read(), 25);
    // The default maps follow later changes of the range.
    open(false);
    write(0.5f);
    gui().setProperty<float>("slider.maxValue", 3);
    EXPECT_FLOAT_EQ(read(), 1.5f);
    // Not rounded to the increment.
    gui().setProperty<float>("slider.snapIncrement", 0.25f);
    write(0.3f);
    EXPECT_FLOAT_EQ(gui().getProperty<float>("slider.snapIncrement"), 0.25f);
    EXPECT_FLOAT_EQ(read(), 0.3f);
}

TEST_F(Sliders, DragsAreSeenOnReading) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        open(vertical);
        write(vertical ? 1 : 0); // the handle at the track's start (left or top)
        frame();
        const auto at = [&](int along) { vertical ? move(8, along) : move(along, 8); };
        at(20);
        press();
        at(60); // the handle's start from 0 to 40 pixels: 0.2 of the track
        release();
        frame();
        EXPECT_FLOAT_EQ(handleAt(), 0.2f);
        EXPECT_FLOAT_EQ(read(), vertical ? 0.75f : 0.25f);
    }
}

TEST_F(Sliders, HoverReachesTheDefinitionAndPassesOn) {
    open(false);
    int seenByRootHandlers = 0;
    slider().addHandler<MouseEnterEvent>(
        [&](MouseEnterEvent&) { return ++seenByRootHandlers, EventHandling::Continue; });
    TStyle* entry = nullptr;
    move(100, 8);
    frame();
    EXPECT_TRUE(track().findStyleStatus("hover", entry));
    EXPECT_EQ(seenByRootHandlers, 1);
    move(300, 100);
    frame();
    EXPECT_FALSE(track().findStyleStatus("hover", entry));
}

TEST_F(Sliders, ExportsItsPropertiesAndHidesItsParts) {
    open(false);
    std::vector<std::string> names;
    slider().iterExportedProperties([&](const Property& p) { return names.push_back(p.name), 0; });
    EXPECT_EQ(names,
              (std::vector<std::string>{"position", "minValue", "maxValue", "snapIncrement", "outputMap", "inputMap"}));
    EXPECT_EQ(slider().getSub("wslider"), nullptr);
    EXPECT_NE(zq::test::thrownMessage([] { gui().getProperty<float>("slider.wslider.position"); }), "(nothing thrown)");
}

TEST_F(Sliders, NeedsItsDefinition) {
    useConfig("new Dummy d;");
    frame();
    EXPECT_EQ(zq::test::thrownMessage([] { createWidget("VSlider", "test"); }),
              "Custom widget 'VSlider' not defined in the config");
    useConfig("widget HSlider { new Dummy wslider; wslider = sub(wslider); } new Dummy d;");
    frame();
    EXPECT_NE(zq::test::thrownMessage([] { createWidget("HSlider", "test"); }).find("not a HWidgetSlider"),
              std::string::npos);
}

} // namespace
} // namespace zq::wendel::widgets
