#pragma once
// Shared set-up for tests of the GUI context: a fresh context and widget
// factory per test, a container that forgets its children every frame (as
// the real containers do), a probe widget with properties of every
// convertible type, and an event log that handlers write into.

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/TestWidgets.hpp"
#include "zq/input/Input.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::test {

using zq::test::thrownMessage;

// A container whose children are given anew every frame.
class Box : public TestContainer {
public:
    std::string widgetTypeName() const override { return "Box"; }
    std::string fullClassName() const override { return "tests.Box.Box"; }
    IWidget& removeChildren() override {
        for (auto& c : children) c->parent(nullptr);
        children.clear();
        return Widget::removeChildren();
    }
};

// Exports one property per value type a config can be converted to.
class Probe : public Widget {
public:
    std::string widgetTypeName() const override { return "Probe"; }
    std::string fullClassName() const override { return "tests.Probe.Probe"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    std::string text;
    std::u16string text16;
    std::u32string text32;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f32 = 0.0f;
    double f64 = 0.0;
    bool flag = false;
    vec2 offset{0.0f, 0.0f};
    bool closeClicked = true; // read-only
    // A delegate-bound text property ("label"), reading and writing `text` until bound.
    std::function<std::string()> labelGetter = [this] { return text; };
    std::function<void(const std::string&)> labelSetter = [this](const std::string& v) { text = v; };
};

// What handlers saw, as readable lines ("A enter", "B click 1 up", ...).
struct EventLog {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Adds handlers to the widget that log what reaches it as "<name> <what>":
// "enter", "leave", "move (x, y)", "press <bit> first|second", "release <bit>
// first|second", "click <bit> first|second", "key first|second", "gain",
// "lose". A handler returns Stop when its line is in `stops`.
void recordEvents(Widget& widget, const std::string& name, EventLog& log, std::set<std::string> stops = {});

// Resets the context and the factory and registers "Dummy", "Box" and "Probe".
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses config text (under the file name "test.cfg") or fails the test.
    static ConfigPtr config(std::string_view text);
};

} // namespace zq::wendel::test
