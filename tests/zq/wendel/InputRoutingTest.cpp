// Input scenarios: records written into the context's input channel reach
// the widgets as events at the next GuiContext::begin.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "zq/input/Input.hpp"
#include "zq/wendel/Context.hpp"

namespace zq::wendel {
namespace {

using test::EventLog;
using test::GuiTest;
using test::Probe;
using test::recordEvents;
using zq::input::KeyboardInput;
using zq::input::MouseInput;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A widget that hides whatever lies behind it from hover.
class Blocker : public Probe {
public:
    bool blocksHover(Event&) override { return true; }
};

// root (0, 0) 400 x 300 holds P at (10, 10), 300 x 100, which holds A at
// (0, 0) and B at (100, 0), each 100 x 100. In absolute pixels: A spans x
// 10..110, B 110..210, P 10..310, all y 10..110.
class InputRoutingTest : public GuiTest {
protected:
    // The base set-up has to come first, as it resets the factories and would drop a type
    // registered earlier.
    void SetUp() override {
        GuiTest::SetUp();
        registerWidget<Blocker>("Blocker");
    }

    void start(std::string_view text = "new Box root { new Box P { new Probe A; new Probe B; } }") {
        cfg = config(text);
        // What the first frame prints while it builds the tree is captured and thrown away.
        testing::internal::CaptureStdout();
        frame();
        testing::internal::GetCapturedStdout();
    }
    // The path starts with the root's own name and must lead to an existing widget, so a frame has
    // to have built the tree. A widget that is not a Widget makes the cast throw std::bad_cast.
    Widget& at(std::string_view path) { return dynamic_cast<Widget&>(*gui().treeRoot()->findWidget(path)); }
    void place(std::string_view path, vec2 offset, vec2 size) {
        // The offset counts from the parent: B at (100, 0) inside P at (10, 10) ends up at (110,
        // 10).
        at(path).parentOffset(offset);
        at(path).overrideSizeForFrame(size);
    }
    void standardLayout() {
        place("root", {0, 0}, {400, 300});
        place("root.P", {10, 10}, {300, 100});
        place("root.P.A", {0, 0}, {100, 100});
        place("root.P.B", {100, 0}, {100, 100});
        frame(); // computes the absolute offsets
    }
    void recordAll(std::set<std::string> stops = {}) {
        for (const char* path : {"root", "root.P", "root.P.A", "root.P.B"}) {
            std::string name = path;
            // For "root.P.A" the last dot is at 6, which leaves "A". For "root" rfind gives npos,
            // and npos + 1 wraps round to 0, so the whole name is kept.
            name = name.substr(name.rfind('.') + 1);
            // Every widget gets the full stop set, but a line begins with the widget's name, so
            // each entry takes effect at one widget.
            recordEvents(at(path), name, log, stops);
        }
    }
    // Records written between two calls are handled within one frame, in the order written, so a
    // test chooses by its calls which inputs share a frame.
    void frame() { gui().begin(cfg).end(); }

    void move(int x, int y) {
        MouseInput m;
        m.type = MouseInput::Type::Move;
        m.position = {x, y};
        // Set 1000 off on both axes, so an event built from the global position would fail the
        // position checks.
        m.global = {x + 1000, y + 1000};
        gui().inputChannel()->write(m);
    }
    // The record's (-1, -1) lies outside every widget, so a press routed by it would reach none of
    // them and the expected lines would be missing.
    void button(MouseInput::Type type, MouseInput::Button b = MouseInput::Button::Left) {
        MouseInput m;
        m.type = type;
        m.buttons = b;
        m.position = {-1, -1}; // buttons act at the last moved-to position
        gui().inputChannel()->write(m);
    }
    void press(MouseInput::Button b = MouseInput::Button::Left) { button(MouseInput::Type::ButtonDown, b); }
    void release(MouseInput::Button b = MouseInput::Button::Left) { button(MouseInput::Type::ButtonUp, b); }
    // Sets no up or down state; the event made from this record is expected to have down set.
    void key() {
        KeyboardInput k;
        k.keySym = zq::input::KeySym::a;
        k.unicode = 'a';
        gui().inputChannel()->write(k);
    }
    // The log without the movement lines.
    std::vector<std::string> withoutMoves() {
        std::vector<std::string> out;
        // take() empties the log, so a later call returns just what was logged since.
        for (auto& line : log.take())
            if (line.find(" move ") == std::string::npos) out.push_back(line);
        return out;
    }

    // Handed to begin in every frame; putting another config here is how a test replaces the tree.
    ConfigPtr cfg;
    // The handlers write here by reference. TearDown resets the GUI before this member is
    // destroyed.
    EventLog log;
};

TEST_F(InputRoutingTest, MovingBetweenSiblingsLeavesOneAndEntersTheOther) {
    start();
    standardLayout();
    recordAll();
    move(50, 50);
    frame();
    // Positions are relative to each widget: A and P start at (10, 10), so (50, 50) becomes (40,
    // 40) for them and stays as it is for root. The order within this first frame is left open.
    EXPECT_THAT(log.take(), UnorderedElementsAre("A enter", "P enter", "root enter", "A move [40.00, 40.00]",
                                                 "P move [40.00, 40.00]", "root move [50.00, 50.00]"));
    move(150, 50);
    frame();
    auto lines = log.take();
    // Leave and enter come first and in this order; moves reach every widget once.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "A leave");
    EXPECT_EQ(lines[1], "B enter");
    // A still gets the move although the pointer has left it, with 150 - 10 = 140. B starts at 110
    // and sees 40. P and root log no second enter, as they stay hovered.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
                UnorderedElementsAre("A move [140.00, 40.00]", "B move [40.00, 40.00]", "P move [140.00, 40.00]",
                                     "root move [150.00, 50.00]"));
    EXPECT_EQ(gui().mousePos(), vec2(150.0f, 50.0f));
}

TEST_F(InputRoutingTest, HoverStopsAtAWidgetThatBlocksIt) {
    // Both children cover the same area; front is declared last and lies over back.
    start("new Box root { new Probe back; new Blocker front; }");
    place("root", {0, 0}, {100, 100});
    place("root.back", {0, 0}, {100, 100});
    place("root.front", {0, 0}, {100, 100});
    frame();
    recordEvents(at("root"), "root", log);
    recordEvents(at("root.back"), "back", log);
    recordEvents(at("root.front"), "front", log);
    move(10, 10);
    frame();
    // Not even root, the parent, logs an enter: blocking hides the ancestors as well as the
    // sibling behind.
    EXPECT_THAT(withoutMoves(), ElementsAre("front enter"));
    move(20, 20); // already hovered, the blocker still hides what is behind it
    frame();
    EXPECT_THAT(withoutMoves(), IsEmpty());
}

TEST_F(InputRoutingTest, PressReleaseAndClickTravelInTwoPasses) {
    start();
    standardLayout();
    move(50, 50);
    frame();
    // Handlers are added after the move was delivered, so the enter lines stay out of the log.
    recordAll();
    press();
    release();
    frame();
    // Focus moves before the press is delivered. The press starts at root, while release and click
    // start at the innermost widget. The click comes last, because it needs both the press and the
    // release to fall on A.
    EXPECT_THAT(withoutMoves(), ElementsAre("A gain", "P gain", "root gain",                            // focus
                                            "root press 1 first", "P press 1 first", "A press 1 first", // down the tree
                                            "A press 1 second", "P press 1 second", "root press 1 second",    // and up
                                            "A release 1 first", "P release 1 first", "root release 1 first", // outward
                                            "root release 1 second", "P release 1 second", "A release 1 second", // back
                                            "A click 1 first", "P click 1 first", "root click 1 first",      // outward
                                            "root click 1 second", "P click 1 second", "A click 1 second")); // back
}

TEST_F(InputRoutingTest, StopsCutThePassesWhereTheyAreReturned) {
    struct Case {
        std::set<std::string> stops;
        std::vector<std::string> expected;
    };
    // In the second case root alone gets a second press pass, since it was passed before P stopped
    // the event. Release and click still begin at A, so a stopped press doesn't cancel them.
    const Case cases[] = {
        // A stopped press: no second pass for A, its parents still get theirs.
        {{"A press 1 first"},
         {"root press 1 first", "P press 1 first", "A press 1 first", "P press 1 second", "root press 1 second",
          "A release 1 first", "P release 1 first", "root release 1 first", "root release 1 second",
          "P release 1 second", "A release 1 second", "A click 1 first", "P click 1 first", "root click 1 first",
          "root click 1 second", "P click 1 second", "A click 1 second"}},
        // A press stopped on the way down at P: A sees nothing of it.
        {{"P press 1 first"},
         {"root press 1 first", "P press 1 first", "root press 1 second", "A release 1 first", "P release 1 first",
          "root release 1 first", "root release 1 second", "P release 1 second", "A release 1 second",
          "A click 1 first", "P click 1 first", "root click 1 first", "root click 1 second", "P click 1 second",
          "A click 1 second"}},
        // Release stopped at P: the return pass covers P itself; the click's excludes its stopper.
        {{"P release 1 first", "P click 1 first"},
         {"root press 1 first", "P press 1 first", "A press 1 first", "A press 1 second", "P press 1 second",
          "root press 1 second", "A release 1 first", "P release 1 first", "P release 1 second", "A release 1 second",
          "A click 1 first", "P click 1 first", "A click 1 second"}},
    };
    for (const Case& c : cases) {
        // Drops the tree with the handlers of the case before; otherwise their stops would apply
        // here too.
        resetGui();
        start();
        standardLayout();
        move(50, 50);
        frame();
        recordAll(c.stops);
        press();
        release();
        frame();
        std::vector<std::string> lines;
        // Focus lines are left out because the stops under test don't touch them.
        for (auto& l : withoutMoves())
            if (!l.ends_with(" gain")) lines.push_back(l);
        EXPECT_EQ(lines, c.expected) << *c.stops.begin();
    }
}

TEST_F(InputRoutingTest, ReleasingOutsideThePressedWidgetGivesOnlyTheGlobalClick) {
    start();
    standardLayout();
    int globalClicks = 0;
    gui().addGlobalHandler<ClickEvent>([&](ClickEvent& e) {
        ++globalClicks;
        EXPECT_EQ(e.pos, vec2(250.0f, 50.0f));
        // Returning false keeps a global handler registered; returning true would remove it after
        // this call.
        return false;
    });
    move(50, 50);
    frame();
    recordAll();
    press();
    // All three records share a frame, so the press must be judged at (50, 50) and the release at
    // (250, 50).
    move(250, 50); // inside P, outside A and B
    release();
    frame();
    // P and root contain both points, yet they get no click either: it belongs to the pressed
    // widget A.
    for (const auto& line : withoutMoves()) EXPECT_EQ(line.find(" click "), std::string::npos) << line;
    EXPECT_EQ(globalClicks, 1);
}

TEST_F(InputRoutingTest, APressBeforeAnyMoveUsesTheOrigin) {
    start();
    standardLayout();
    recordAll();
    std::vector<vec2> globalPositions;
    gui().addGlobalHandler<MouseButtonEvent>([&](MouseButtonEvent& e) {
        globalPositions.push_back(e.pos);
        return false;
    });
    // No move came before, so the position is (0, 0) and not the record's (-1, -1). P starts at
    // (10, 10), which leaves root to take both focus and press.
    press();
    frame();
    // Only root covers (0, 0).
    EXPECT_THAT(withoutMoves(), ElementsAre("root gain", "root press 1 first", "root press 1 second"));
    EXPECT_THAT(globalPositions, ElementsAre(vec2(0.0f, 0.0f)));
}

TEST_F(InputRoutingTest, ARightButtonRecordActsForTheRightButtonOnly) {
    start();
    standardLayout();
    move(50, 50);
    frame();
    recordAll();
    std::vector<int> globalButtons;
    gui().addGlobalHandler<MouseButtonEvent>([&](MouseButtonEvent& e) {
        globalButtons.push_back(e.button());
        return false;
    });
    press(MouseInput::Button::Right);
    release(MouseInput::Button::Right);
    frame();
    auto lines = withoutMoves();
    // One entry for the press and one for the release; the right button's bit is 4, the left one's
    // is 1.
    EXPECT_THAT(globalButtons, ElementsAre(4, 4));
    // No focus change: only the left button moves the focus.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.ends_with("gain"); }), 0);
    EXPECT_EQ(lines.front(), "root press 4 first");
    EXPECT_EQ(lines.back(), "A click 4 second");
    // Each line has to carry button 4, which shows that no event was sent for another button as
    // well.
    for (const auto& line : lines) EXPECT_NE(line.find(" 4 "), std::string::npos) << line;
}

TEST_F(InputRoutingTest, KeysTravelAlongTheFocusPathSetByALeftPress) {
    struct Case {
        std::set<std::string> stops;
        std::vector<std::string> expected;
    };
    // Keys start at the focused widget and go outward, then come back. When P stops the first
    // pass, root sees nothing and A alone, passed before P, gets the return.
    const Case cases[] = {
        {{}, {"A key first", "P key first", "root key first", "root key second", "P key second", "A key second"}},
        // The stopper and what lies behind it get no return pass.
        {{"P key first"}, {"A key first", "P key first", "A key second"}},
        {{"A key first"}, {"A key first"}},
    };
    for (const Case& c : cases) {
        resetGui();
        start();
        standardLayout();
        move(50, 50);
        // The left press on A sets the focus path A, P, root that the key follows later. Recording
        // starts after this frame, so its lines don't mix with the key's.
        press();
        release();
        frame();
        recordAll(c.stops);
        key();
        frame();
        EXPECT_EQ(withoutMoves(), c.expected);
    }
}

TEST_F(InputRoutingTest, KeysWithoutAFocusReachOnlyTheGlobalHandlers) {
    start();
    standardLayout();
    recordAll();
    int seen = 0;
    gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent& e) {
        EXPECT_EQ(e.keySym, static_cast<int>(zq::input::KeySym::a));
        EXPECT_TRUE(e.down);
        EXPECT_EQ(e.unicode, U'a');
        ++seen;
        return false;
    });
    key();
    frame();
    EXPECT_EQ(seen, 1);
    // Reads the raw log, moves included, because no widget may have seen anything at all.
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(InputRoutingTest, FocusChangesSendLoseAndGainUpBothPaths) {
    start();
    standardLayout();
    recordAll();
    Widget& a = at("root.P.A");
    Widget& b = at("root.P.B");
    // focus() sends its events at once, so the log can be read without a frame in between.
    a.focus();
    EXPECT_THAT(log.take(), ElementsAre("A gain", "P gain", "root gain"));
    a.focus(); // unchanged: nothing
    EXPECT_THAT(log.take(), IsEmpty());
    b.focus();
    // The old path loses focus as a whole before the new one gains it, so P and root, which are on
    // both paths, get each event.
    EXPECT_THAT(log.take(), ElementsAre("A lose", "P lose", "root lose", "B gain", "P gain", "root gain"));
    ASSERT_EQ(gui().focus().size(), 3u);
    // The path is ordered from the focused widget outward: B, P, root.
    EXPECT_EQ(gui().focus()[0].get(), &b);

    resetGui();
    start();
    standardLayout();
    // Each stop ends its own walk: "B lose" keeps the loss from P and root, but the gain at A is
    // still sent.
    recordAll({"B lose", "A gain"});
    at("root.P.B").focus();
    // Throws away the lines from focusing B, so the check below sees just the change from B to A.
    log.take();
    at("root.P.A").focus();
    EXPECT_THAT(log.take(), ElementsAre("B lose", "A gain"));
}

TEST_F(InputRoutingTest, GlobalHandlersSeeEveryClassUpTheChainAndMayRegisterMore) {
    start();
    std::vector<std::string> calls;
    gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent&) {
        calls.push_back("once");
        // Registered while the event is being handed out: it must not run for this event, and at
        // the next one it runs ahead of "stays".
        gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent&) {
            calls.push_back("added");
            return false;
        });
        // True removes this handler, which is why "once" is missing from the second round.
        return true;
    });
    gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent&) {
        calls.push_back("stays");
        return false;
    });
    // Registered for the base class, so it sees the keyboard event too, after the handlers of the
    // event's own class.
    gui().addGlobalHandler<Event>([&](Event&) {
        calls.push_back("any event");
        return false;
    });
    key();
    frame();
    EXPECT_THAT(calls, ElementsAre("once", "stays", "any event"));
    calls.clear();
    key();
    frame();
    EXPECT_THAT(calls, ElementsAre("added", "stays", "any event"));
}

TEST_F(InputRoutingTest, AThrowingGlobalHandlerLosesNoHandler) {
    start();
    int calls = 0;
    bool fail = true;
    gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent&) -> bool {
        ++calls;
        // exchange returns true just the first time, so the handler throws once and works normally
        // from then on.
        if (std::exchange(fail, false)) throw std::runtime_error("handler failed");
        return false;
    });
    gui().addGlobalHandler<KeyboardEvent>([&](KeyboardEvent&) {
        ++calls;
        return false;
    });
    key();
    EXPECT_THROW(frame(), std::runtime_error);
    // The exception left frame() inside begin, so its end() did not run; the frame has to be
    // closed here before the next one begins.
    gui().end();
    key();
    frame();
    // The first key counts 1 and throws before the second handler runs; the second key runs both,
    // 1 + 2 = 3. Losing either handler would give 2.
    EXPECT_EQ(calls, 3);
}

TEST_F(InputRoutingTest, WidgetsUnderThePointerStaySafeWhenTheTreeIsRebuilt) {
    start();
    standardLayout();
    recordAll();
    move(50, 50);
    press();
    frame();
    log.take();
    // A new config drops the old tree; hover, press and focus still name its widgets.
    cfg = config("new Box other;");
    // Building the new tree prints again, so this frame's output is captured and dropped as in
    // start().
    testing::internal::CaptureStdout();
    frame();
    testing::internal::GetCapturedStdout();
    move(60, 60);
    release();
    key();
    frame();
    auto lines = withoutMoves();
    // A is no longer in the tree, so the move to (60, 60) ends its hover, and its handler still
    // runs to log that.
    EXPECT_EQ(lines.front(), "A leave");
    // Replacing the tree doesn't clear the focus: the key still goes to the old A.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "A key first"), lines.end());
}

} // namespace
} // namespace zq::wendel
