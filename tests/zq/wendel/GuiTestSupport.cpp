/*
 * Supplies the property table of the probe widget, the event-logging handlers and the fixture that
 * gives each GUI test a clean context. The table is built once and serves every Probe, because its
 * accessors are handed the object on each call. recordEvents ties a widget to an EventLog: each
 * handler writes a line and then lets the stop set decide whether the event goes on. The fixture
 * resets the context and factories before it registers its widget types, and resets them again
 * afterwards.
 */
#include "tests/zq/wendel/GuiTestSupport.hpp"

namespace zq::wendel::test {

int Probe::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    // Field properties of one class, in a fixed order.
    auto field = [](std::string name, auto Probe::*member) {
        using T = std::remove_reference_t<decltype(std::declval<Probe&>().*member)>;
        // The lambdas capture the member pointer but no object, which is what lets one static
        // table serve all instances.
        return plainProperty<Probe, T>(
            std::move(name), [member](Probe& p) { return p.*member; },
            [member](Probe& p, const T& v) { p.*member = v; });
    };
    static const std::vector<Property> records = {
        field("text", &Probe::text),
        field("text16", &Probe::text16),
        field("text32", &Probe::text32),
        field("i8", &Probe::i8),
        field("u8", &Probe::u8),
        field("i16", &Probe::i16),
        field("u16", &Probe::u16),
        field("i32", &Probe::i32),
        field("u32", &Probe::u32),
        field("i64", &Probe::i64),
        field("u64", &Probe::u64),
        field("f32", &Probe::f32),
        field("f64", &Probe::f64),
        field("flag", &Probe::flag),
        field("offset", &Probe::offset),
        readOnlyProperty<Probe, bool>("closeClicked", [](Probe& p) { return p.closeClicked; }),
        delegateProperty<Probe, std::string>("label", &Probe::labelGetter, &Probe::labelSetter),
    };
    // The base class's properties come first. A non-zero result from the callback ends the walk
    // and is handed back, so Probe's own records are then not visited.
    if (int r = Widget::iterExportedProperties(callback)) return r;
    return iterProperties(records, callback);
}

void recordEvents(Widget& widget, const std::string& name, EventLog& log, std::set<std::string> stops) {
    // Every handler holds a copy of note; the shared pointer lets the copies use one set that
    // outlives this call.
    auto shared = std::make_shared<std::set<std::string>>(std::move(stops));
    // name is copied because the handlers run after this function has returned. log is held by
    // reference, so it must outlive the handlers.
    auto note = [name, &log, shared](std::string what) {
        std::string line = name + " " + what;
        // Logged before the stop check, so the line that stops an event still appears in the log.
        log.add(line);
        // The whole line has to match: "A press 1 first" stops that button's first pass at A and
        // leaves the second alone.
        return shared->contains(line) ? EventHandling::Stop : EventHandling::Continue;
    };
    auto pass = [](const Event& e) { return e.firstPass ? std::string(" first") : std::string(" second"); };
    widget.addHandler<MouseEnterEvent>([note](MouseEnterEvent&) { return note("enter"); });
    widget.addHandler<MouseLeaveEvent>([note](MouseLeaveEvent&) { return note("leave"); });
    widget.addHandler<MouseMoveEvent>([note](MouseMoveEvent& e) { return note("move " + e.pos.toString()); });
    widget.addHandler<MouseButtonEvent>([note, pass](MouseButtonEvent& e) {
        return note((e.down ? "press " : "release ") + std::to_string(e.button()) + pass(e));
    });
    widget.addHandler<ClickEvent>(
        [note, pass](ClickEvent& e) { return note("click " + std::to_string(e.button()) + pass(e)); });
    widget.addHandler<KeyboardEvent>([note, pass](KeyboardEvent& e) { return note("key" + pass(e)); });
    widget.addHandler<GainFocusEvent>([note](GainFocusEvent&) { return note("gain"); });
    widget.addHandler<LoseFocusEvent>([note](LoseFocusEvent&) { return note("lose"); });
}

void GuiTest::SetUp() {
    zq::input::initInput();
    resetGui();
    resetWidgetFactories();
    registerWidget<Dummy>("Dummy");
    registerWidget<Box>("Box");
    registerWidget<Probe>("Probe");
}

void GuiTest::TearDown() {
    resetGui();
    resetWidgetFactories();
}

ConfigPtr GuiTest::config(std::string_view text) {
    ConfigPtr c = parseConfig(text, "test.cfg");
    // An EXPECT doesn't leave the function, so after a failure the null config is still returned
    // to the caller.
    EXPECT_TRUE(c) << "config text declares nothing: " << text;
    return c;
}

} // namespace zq::wendel::test
