// GUI descriptions of any text applied by the GUI context: widget trees,
// names, immediate-mode calls, property assignments with every conversion,
// layouts and input routing. A result or an exception of the system's own
// (parse, lookup or conversion errors), never a crash.
// fuzz-deps: zq_wendel

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/zq/wendel/TestWidgets.hpp"
#include "zq/core/Exception.hpp"
#include "zq/input/Input.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace {

using namespace zq::wendel;

// A container whose children are given anew every frame.
class Box : public test::TestContainer {
public:
    std::string widgetTypeName() const override { return "Box"; }
    // The children lose their parent before the list is emptied, so a child still held elsewhere
    // does not keep this box as its parent.
    IWidget& removeChildren() override {
        for (auto& c : children) c->parent(nullptr);
        children.clear();
        return Widget::removeChildren();
    }
};

// Properties of the value types a config converts to.
class Probe : public Box {
public:
    std::string widgetTypeName() const override { return "Probe"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override {
        // Builds a readable and writable property from a member pointer. T is taken from the
        // member's own type, so this one generic lambda serves strings, numbers, the flag and the
        // vector alike.
        auto field = [](std::string name, auto Probe::*member) {
            using T = std::remove_reference_t<decltype(std::declval<Probe&>().*member)>;
            return plainProperty<Probe, T>(
                std::move(name), [member](Probe& p) { return p.*member; },
                [member](Probe& p, const T& v) { p.*member = v; });
        };
        // Built on the first call and shared by all probes. That works because a record holds
        // member pointers and gets its Probe as an argument, not the instance that happened to
        // build it. The last one, "fixed", shows flag but is given no setter.
        static const std::vector<Property> records = {
            field("text", &Probe::text),     field("text16", &Probe::text16),
            field("text32", &Probe::text32), field("i8", &Probe::i8),
            field("u8", &Probe::u8),         field("i16", &Probe::i16),
            field("u16", &Probe::u16),       field("i32", &Probe::i32),
            field("u32", &Probe::u32),       field("i64", &Probe::i64),
            field("u64", &Probe::u64),       field("f32", &Probe::f32),
            field("f64", &Probe::f64),       field("flag", &Probe::flag),
            field("offset", &Probe::offset), readOnlyProperty<Probe, bool>("fixed", [](Probe& p) { return p.flag; }),
        };
        // The base properties go first. A nonzero result from the callback ends the walk and is
        // handed back, so the probe's own records are then not visited.
        if (int r = Widget::iterExportedProperties(callback)) return r;
        return iterProperties(records, callback);
    }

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
};

// Writes to the channel of whatever gui() returns at that moment, so events for an input belong
// after the resetGui() that starts it.
void mouse(zq::input::MouseInput::Type type, int x, int y) {
    zq::input::MouseInput m;
    m.type = type;
    m.position = {x, y};
    gui().inputChannel()->write(m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every created widget prints a line; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    zq::input::initInput();
    registerLayouts();
    registerWidget<Dummy>("Dummy");
    registerWidget<Box>("Box");
    registerWidget<Probe>("Probe");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    resetGui();
    try {
        ConfigPtr config = parseConfig(text, "fuzz.cfg");
        if (!config) return 0;
        GuiContext& g = gui();
        // The second frame runs the same config on the context the first one left behind. The
        // pointer goes from (0, 5) to (5, 5), while both button events stay at (0, 0).
        for (int frame = 0; frame < 2; ++frame) {
            mouse(zq::input::MouseInput::Type::Move, 5 * frame, 5);
            mouse(zq::input::MouseInput::Type::ButtonDown, 0, 0);
            mouse(zq::input::MouseInput::Type::ButtonUp, 0, 0);
            g.begin(config);
            // Immediate-mode calls into every named top-level widget.
            for (const auto& spec : config->widgets) {
                if (spec->name.empty()) continue;
                // Caught per widget, so one failed lookup or creation neither skips the remaining
                // names nor the end() that pairs with begin().
                try {
                    Widget& w = g.widget<Probe>(spec->name);
                    // The box has no name, and the frame number is passed along with the empty
                    // string, so the two frames differ in that argument.
                    w.open([&] { g.widget<Box>("", frame); });
                } catch (const zq::core::Exception&) {}
            }
            g.end();
        }
        (void)g.treeRoot()->toString();
    } catch (const zq::core::Exception&) {}
    // Also reached after a caught exception. The early return for a null config skips it, which
    // the reset at the start of the next input makes up for.
    resetGui();
    return 0;
}
