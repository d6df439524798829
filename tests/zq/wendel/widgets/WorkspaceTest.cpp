// Workspaces and draggables driven through the real input routing: the
// stacking order and its places, the hit test of an infinite workspace, and
// when a drag starts, moves and ends.

#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Draggable.hpp"
#include "zq/wendel/widgets/Workspace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

// Three 100 x 100 panels; P at (0, 0), Q at (60, 60), R at (90, 90), so the
// point (95, 95) lies in all three, (30, 30) in P alone. The panel Q holds a
// 20 x 20 grip at its top-left corner that takes every press.
constexpr const char* workspaceScreen = R"(
    new Workspace ws {
        size = 300 200;
        new Draggable p { size = 100 100; }
        new Draggable q { size = 100 100; new Dummy grip { size = 20 20; } }
        new Draggable r { size = 100 100; }
    }
)";

// Opens the three-panel screen with its stacking order at "pqr". Input is queued by move(),
// press() and release() and takes effect in the next frame(), so each test sets up its events,
// runs a frame and then looks at the result.
class Workspaces : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A fixed step keeps the frames independent of how fast the machine runs.
        gui().fixedTimeStep(1.0f / 60);
        useLibraryConfig(workspaceScreen);
        // The first frame creates the widgets that the lookups below need; the second one, at the
        // end, lets the new offsets take effect before a test sends input.
        frame();
        panel("p").parentOffset(vec2(0, 0));
        panel("q").parentOffset(vec2(60, 60));
        panel("r").parentOffset(vec2(90, 90));
        // Stop keeps a press on the grip, which covers (60, 60) to (80, 80) on the screen, from
        // being handled again by q behind it. The drag tests rely on this.
        widget<Widget>("ws.q.grip").addHandler<MouseButtonEvent>([](MouseButtonEvent&) { return EventHandling::Stop; });
        frame();
    }

    Workspace& ws() { return widget<Workspace>("ws"); }
    Draggable& panel(const std::string& name) { return widget<Draggable>("ws." + name); }

    // The places back to front by panel name; "-" for an empty place.
    std::string order() {
        // A widget other than the three panels shows as "?". The panels are looked up by name even
        // when they have been taken out of the workspace.
        std::string text;
        for (IWidget* w : ws().places()) {
            std::string name = "?";
            for (const char* n : {"p", "q", "r"})
                if (w == &panel(n)) name = n;
            text += w ? name : "-";
        }
        return text;
    }
    // Reads through the record without a check, so the panel must have one in this workspace.
    int indexOf(const std::string& name) { return ws().attribsOf(panel(name))->index; }

    void click(int x, int y) {
        move(x, y);
        press();
        release();
        frame();
    }
};

TEST_F(Workspaces, LeftPressBringsTheFrontMostPanelUnderThePointerToTheFront) {
    struct Case {
        const char* name;
        vec2i at;
        MouseInput::Button button;
        const char* order;
    };
    // The rows build on each other: each starts from the order the row before it left. P at the
    // front after the second row is what makes (65, 65) hit P and not Q in the fourth, and the
    // fifth then moves Q from the back of "qrp" to give "rpq".
    const Case cases[] = {
        {"point in Q and R: R is in front already", vec2i(95, 95), MouseInput::Button::Left, "pqr"},
        {"point in P alone", vec2i(30, 30), MouseInput::Button::Left, "qrp"},
        {"right button changes nothing", vec2i(150, 70), MouseInput::Button::Right, "qrp"},
        {"point in Q and P, P in front", vec2i(65, 65), MouseInput::Button::Left, "qrp"},
        {"point in Q alone", vec2i(150, 70), MouseInput::Button::Left, "rpq"},
        {"outside every panel", vec2i(250, 20), MouseInput::Button::Left, "rpq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move(c.at.x, c.at.y);
        press(c.button);
        release(c.button);
        frame();
        EXPECT_EQ(order(), c.order);
        // Each panel's record names its place; drawing follows the places.
        std::string drawn;
        ws().iterChildren([&](IWidget& child) {
            for (const char* n : {"p", "q", "r"})
                if (&child == &panel(n)) drawn += n;
            // Checks the link in both directions: the index in the child's record must lead back
            // to that same child in the list of places.
            EXPECT_EQ(ws().places()[static_cast<std::size_t>(ws().attribsOf(child)->index)], &child);
            return 0;
        });
        EXPECT_EQ(drawn, c.order);
    }
    // The last order is "rpq", so the indices run r, p, q from the back.
    EXPECT_EQ(indexOf("r"), 0);
    EXPECT_EQ(indexOf("p"), 1);
    EXPECT_EQ(indexOf("q"), 2);
}

TEST_F(Workspaces, RemovedChildReturnsToItsFreePlaceAndNewChildrenGoAfterReservedPlaces) {
    // Keeps q alive while it has no parent, so that the same widget can be added again below.
    auto q = panel("q").shared_from_this();
    ws().removeChild(*q);
    EXPECT_EQ(order(), "p-r");
    EXPECT_EQ(q->parent(), nullptr);

    auto extra = std::make_shared<Dummy>();
    // The gap at index 1 is still reserved for q, so the newcomer goes to index 3 and the list
    // grows to four.
    ws().addChild(extra);
    EXPECT_EQ(ws().places().size(), 4u);
    EXPECT_EQ(ws().places()[3], extra.get());

    ws().addChild(q);
    // q is back at index 1, not at the end; the trailing "?" is the extra widget.
    EXPECT_EQ(order(), "pqr?");
    EXPECT_EQ(indexOf("q"), 1);
    EXPECT_EQ(q->parent(), &ws());

    // Adding a child again keeps it in its one place.
    ws().addChild(q);
    EXPECT_EQ(order(), "pqr?");
}

TEST_F(Workspaces, RemoveChildrenEmptiesEveryPlaceButKeepsTheLength) {
    // Holding the panels keeps them alive after removal, so their parents can be checked and their
    // three places stay reserved.
    std::vector<std::shared_ptr<IWidget>> panels{panel("p").shared_from_this(), panel("q").shared_from_this(),
                                                 panel("r").shared_from_this()};
    ws().removeChildren();
    EXPECT_EQ(order(), "---");
    for (const auto& p : panels) EXPECT_EQ(p->parent(), nullptr);
    auto extra = std::make_shared<Dummy>();
    ws().addChild(extra);
    // Three reserved places plus the new one; the newcomer takes none of the empty ones.
    EXPECT_EQ(ws().places().size(), 4u);
    EXPECT_EQ(ws().places()[3], extra.get());
}

TEST_F(Workspaces, NonChildrenAreIgnoredAndChurnReusesFreedPlaces) {
    // A widget without a record, and a child of another workspace.
    Dummy stranger;
    // foreign has a record, but it belongs to the other workspace. Its place there must not be
    // taken for one in ws, where the same index would name a different widget.
    auto other = std::make_shared<Workspace>();
    auto foreign = std::make_shared<Dummy>();
    other->addChild(foreign);
    ws().removeChild(stranger);
    ws().removeChild(*foreign);
    ws().bringToFront(stranger);
    ws().bringToFront(*foreign);
    EXPECT_EQ(order(), "pqr");
    EXPECT_EQ(foreign->parent(), other.get());

    // A child taken over by another workspace leaves its place for reuse.
    auto r = panel("r").shared_from_this();
    ws().removeChild(*r);
    other->addChild(r);
    // Each passing widget is destroyed before the next is added, so its place is free again, and
    // r's old place is free because r joined another workspace. One place serves all hundred, and
    // the length stays at three; with places held back for each of them it would pass a hundred.
    for (int i = 0; i < 100; ++i) {
        auto passing = std::make_shared<Dummy>();
        ws().addChild(passing);
        ws().removeChild(*passing);
    }
    EXPECT_EQ(ws().places().size(), 3u);
    // The other workspace holds foreign and r.
    EXPECT_EQ(other->places().size(), 2u);
}

TEST_F(Workspaces, InfiniteWorkspaceIsHitEverywhere) {
    struct Case {
        bool infinite;
        vec2 point;
        bool hit;
    };
    // The workspace covers 300 x 200 from the origin, so (500, 500) lies beyond it and (-1, 10)
    // just left of it. Only the infinite setting turns such points into hits, negative coordinates
    // included.
    const Case cases[] = {
        {false, vec2(10, 10), true},  {false, vec2(500, 500), false}, {false, vec2(-1, 10), false},
        {true, vec2(500, 500), true}, {true, vec2(-1000, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.infinite << " " << c.point.toString());
        gui().setProperty<bool>("ws.infinite", c.infinite);
        EXPECT_EQ(gui().getProperty<bool>("ws.infinite"), c.infinite);
        EXPECT_EQ(ws().containsGlobal(c.point), c.hit);
        // The routing reaches the workspace only where it is hit.
        GuiContext::WidgetList under;
        gui().widgetsAt(c.point, under);
        // The workspace is expected last in the list, behind any panel: at (10, 10) panel p is hit
        // as well. The test for an empty list comes first because back() needs an element.
        EXPECT_EQ(!under.empty() && under.back().get() == &ws(), c.hit);
    }
    // The screen leaves this property unset, so the value read here is the default.
    EXPECT_EQ(gui().getProperty<vec2>("ws.spawnSpacing"), vec2(10, 10));
}

TEST_F(Workspaces, DragStartsAndEndsByTheRules) {
    struct Case {
        const char* name;
        bool alwaysDrag;
        vec2i at;
        const char* trace; // on the press, then on the release
        const char* releaseTrace;
    };
    // (70, 155) lies in q alone, below the grip; (65, 65) lies on the grip. A press is offered to
    // q in two passes, and a plain panel starts its drag in one of them, which the grip's Stop
    // prevents. With alwaysDrag the other pass starts a drag too, before the grip can stop
    // anything: two starts on bare q, one on the grip.
    const Case cases[] = {
        {"plain press", false, vec2i(70, 155), "drag start\r\n", "drag end\r\n"},
        {"press handled in front", false, vec2i(65, 65), "", ""},
        {"alwaysDrag: both passes start", true, vec2i(70, 155), "drag start\r\ndrag start\r\n",
         "drag end\r\ndrag end\r\n"},
        {"alwaysDrag, handled in front: the first pass starts", true, vec2i(65, 65), "drag start\r\n", "drag end\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draggable& q = panel("q");
        gui().setProperty<bool>("ws.q.alwaysDrag", c.alwaysDrag);
        move(c.at.x, c.at.y);
        press();
        // Capturing begins just before the frame because the queued press is handled there, and
        // the trace is written at that moment.
        testing::internal::CaptureStderr();
        frame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.trace);
        // The cast to std::string makes this compare the text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(q.dragging(), std::string(c.trace) != "");
        // Released far outside every widget.
        move(1000, 1000);
        release();
        testing::internal::CaptureStderr();
        frame();
        // The pointer is no longer over q, yet the drag must end, once for each start. A release
        // that went only to the widget under the pointer would leave q dragging.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.releaseTrace);
        EXPECT_FALSE(q.dragging());
        EXPECT_EQ(gui().getProperty<bool>("ws.q.alwaysDrag"), c.alwaysDrag);
        // The way out dragged the panel along: back to its place.
        q.parentOffset(vec2(60, 60));
        frame();
    }
}

// A new press must replace the release handler of the one before. If handlers piled up, three
// presses would end the drag three times, or six times with alwaysDrag, where the expected counts
// are one and two.
TEST_F(Workspaces, RepeatedPressesKeepOneReleaseHandler) {
    struct Case {
        bool alwaysDrag;
        const char* releaseTrace;
    };
    // Three presses before the release; alwaysDrag's doubled start of one
    // press keeps its second handler.
    for (const Case& c : {Case{false, "drag end\r\n"}, Case{true, "drag end\r\ndrag end\r\n"}}) {
        SCOPED_TRACE(c.alwaysDrag);
        panel("q").alwaysDrag(c.alwaysDrag);
        move(70, 155);
        press();
        press();
        press();
        frame();
        release();
        // The starts were written by the earlier frame and are not captured, so only the ends are
        // compared. The pointer has not moved since the press, so q needs no putting back between
        // the rounds.
        testing::internal::CaptureStderr();
        frame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.releaseTrace);
        EXPECT_FALSE(panel("q").dragging());
    }
}

TEST_F(Workspaces, DraggedPanelFollowsMotionOverItUntilTheRelease) {
    Draggable& p = panel("p");
    move(30, 30);
    press();
    frame();
    // Both motions are handled in one frame and their steps add up: (10, 5) and (5, 10) make (15,
    // 15).
    move(40, 35);
    move(45, 45);
    frame();
    EXPECT_EQ(p.parentOffset(), vec2(15, 15));
    // The workspace sits at the origin, so the global offset equals the offset in the parent.
    EXPECT_EQ(p.globalOffset(), vec2(15, 15));
    // The release is queued ahead of the motion and both reach the same frame. If their order were
    // lost, the panel would move on by another (15, 15).
    release();
    move(60, 60);
    frame();
    EXPECT_EQ(p.parentOffset(), vec2(15, 15));
}

// Uses the plain fixture under its own suite name, without the three-panel screen that Workspaces
// sets up.
class DraggableInABox : public test::WidgetFixture {};

TEST_F(DraggableInABox, NextLayoutPassPutsADraggedPanelBack) {
    useLibraryConfig("new VBox box { size = 200 200; new Draggable d { size = 50 50; } }");
    frame();
    auto& d = widget<Draggable>("box.d");
    move(10, 10);
    press();
    frame();
    move(30, 30);
    // begin() and end() are called separately because the offset has to be seen between them:
    // begin() applies the motion from (10, 10) to (30, 30), and by the end of end() the box has
    // laid its child out at (0, 0) again. A whole frame() would show only the second value.
    gui().begin(config);
    EXPECT_EQ(d.parentOffset(), vec2(20, 20));
    gui().end();
    EXPECT_EQ(d.parentOffset(), vec2(0, 0));
    // The layout resets the position but not the drag, which lasts until the button is released.
    EXPECT_TRUE(d.dragging());
}

} // namespace
} // namespace zq::wendel::widgets
