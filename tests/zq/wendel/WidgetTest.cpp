/*
 * Tests the widget base class through small trees of TestContainer and plain Widget objects.
 * Events are sent in at a root with handleEventInTree, which visits a widget, its children and
 * then the widget again; dispatch, offset and render tests all build on that two-pass walk.
 * Offsets have to be calculated by a CalcOffsetsEvent before a render can place or cull a widget.
 * Later sections apply config text to a widget and bind properties of one widget to those of
 * another. Errors are checked by their message text, so rewording a message breaks tests here.
 */
#include "zq/wendel/Widget.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/TestWidgets.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

using test::RecordingRenderer;
using test::TestContainer;

// A tree root(a(a1, a2), b) whose widgets log "<name><pass>" for every
// ClickEvent and answer Stop where the case says so.
struct DispatchCase {
    const char* name;
    // Keys have the form the handler builds below, so an entry stops one pass of one widget and
    // leaves its other pass alone.
    std::map<std::string, EventHandling> stopAt; // "a1" first pass, "a1'" second pass
    std::string expectedLog;
    EventHandling expectedResult;
};

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, TwoPassBroadcast) {
    const DispatchCase& c = GetParam();
    std::string log;
    auto watch = [&](Widget& w, const std::string& name) {
        // The name is captured by value because the parameter is gone when watch returns, while
        // the handler stays in the widget. The log and the case outlive the tree's use and can be
        // held by reference.
        w.addHandler<ClickEvent>([&log, name, &c](ClickEvent& e) {
            const std::string key = e.firstPass ? name : name + "'";
            log += key + " ";
            const auto it = c.stopAt.find(key);
            return it == c.stopAt.end() ? EventHandling::Continue : it->second;
        });
    };
    TestContainer root;
    auto a = root.add();
    auto a1 = a->add();
    auto a2 = a->add();
    auto b = root.add();
    watch(root, "r");
    watch(*a, "a");
    watch(*a1, "a1");
    watch(*a2, "a2");
    watch(*b, "b");

    ClickEvent event;
    // The result is Stop as soon as one handler in the tree answered Stop, even when the rest of
    // the walk went on, as in the case where only a1' stops.
    EXPECT_EQ(root.handleEventInTree(event), c.expectedResult);
    EXPECT_EQ(log, c.expectedLog);
}

constexpr auto Stop = EventHandling::Stop;
constexpr auto Continue = EventHandling::Continue;

// A leaf gets its two passes back to back ("a1 a1'"), while a container's second pass comes after
// its children, so a' follows a2'. Stopping the first pass of a leaves out a1, a2 and a', but b
// and r' still follow. A Stop in a second pass cuts nothing off, since the subtree has been
// visited by then.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    testing::Values(DispatchCase{"all continue", {}, "r a a1 a1' a2 a2' a' b b' r' ", Continue},
                    DispatchCase{"root stops first pass", {{"r", Stop}}, "r ", Stop},
                    // A stopped subtree is cut off; its siblings and the parent's second pass still run.
                    DispatchCase{"inner stops first pass", {{"a", Stop}}, "r a b b' r' ", Stop},
                    DispatchCase{"leaf stops second pass", {{"a1'", Stop}}, "r a a1 a1' a2 a2' a' b b' r' ", Stop},
                    DispatchCase{"root stops second pass", {{"r'", Stop}}, "r a a1 a1' a2 a2' a' b b' r' ", Stop}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "all
        // continue" becomes "all_continue". The names must also differ from one another.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(WidgetTest, HandlerLookupUsesTheClosestClassWithHandlers) {
    Widget w;
    std::string log;
    w.addHandler<MouseEvent>([&](MouseEvent&) {
        log += "mouse ";
        return EventHandling::Continue;
    });
    w.addHandler<ClickEvent>([&](ClickEvent&) {
        log += "click1 ";
        return EventHandling::Stop;
    });
    w.addHandler<ClickEvent>([&](ClickEvent&) {
        log += "click2 ";
        return EventHandling::Continue;
    });

    ClickEvent click;
    // Stop from the first handler does not keep the second from running: handlers of the same
    // class all get the event, and one Stop decides the result. The MouseEvent handler is left out
    // because ClickEvent has handlers of its own.
    EXPECT_EQ(w.handleEvent(click), EventHandling::Stop);
    EXPECT_EQ(log, "click1 click2 ");

    log.clear();
    MouseMoveEvent move;
    // MouseMoveEvent has no handlers of its own, so the lookup goes up to MouseEvent. For the
    // KeyboardEvent below nothing is found, which counts as Continue.
    EXPECT_EQ(w.handleEvent(move), EventHandling::Continue);
    EXPECT_EQ(log, "mouse ");

    log.clear();
    KeyboardEvent key;
    EXPECT_EQ(w.handleEvent(key), EventHandling::Continue);
    EXPECT_EQ(log, "");
}

TEST(WidgetTest, HandlersAddedDuringDeliveryAreSafeAndRunInTheSameDelivery) {
    Widget w;
    int late = 0;
    bool added = false;
    auto count = [&](Event&) {
        ++late;
        return EventHandling::Continue;
    };
    w.addHandler<ClickEvent>([&](ClickEvent&) {
        // Without this flag every click would add another batch, and the second click would no
        // longer bring the count from 40 to 80.
        if (added) return EventHandling::Continue;
        added = true;
        // Enough to grow this class's list and to add classes to the table.
        for (int i = 0; i < 40; ++i) w.addHandler(ClickEvent::staticClass(), count);
        for (const EventClass* cls :
             {&Event::staticClass(), &MouseEvent::staticClass(), &MouseMoveEvent::staticClass(),
              &MouseButtonEvent::staticClass(), &MouseLeaveEvent::staticClass(), &MouseEnterEvent::staticClass(),
              &KeyboardEvent::staticClass(), &LoseFocusEvent::staticClass(), &GainFocusEvent::staticClass(),
              &UpdateEvent::staticClass()})
            w.addHandler(*cls, count);
        return EventHandling::Continue;
    });
    ClickEvent click;
    w.handleEvent(click);
    // The loop over the list sees entries appended while it runs, so the 40 new handlers already
    // count in this first click. The handler added for Event does not run, as ClickEvent has its
    // own list.
    EXPECT_EQ(late, 40);
    w.handleEvent(click);
    EXPECT_EQ(late, 80);
    KeyboardEvent key;
    w.handleEvent(key);
    // Only the handler registered for KeyboardEvent itself runs, adding 1 to 80; the one for Event
    // is not reached from here.
    EXPECT_EQ(late, 81);
}

TEST(WidgetTest, RenderDrawsVisibleWidgetsInOrderAndBalancesTheClip) {
    struct Case {
        const char* name;
        bool childVisible;
        bool childDrawsFirst;
        std::vector<std::string> drawOrder;
        int clipsPushed;
    };
    const Case cases[] = {
        {"parent before children", true, true, {"root", "child", "grandchild"}, 3},
        // A widget that draws after its children is drawn on its second pass.
        {"child after its children", true, false, {"root", "grandchild", "child"}, 3},
        // Nothing of an invisible subtree is drawn, and it pushes no clip.
        {"invisible child hides its subtree", false, true, {"root"}, 1},
    };
    for (const auto& c : cases) {
        TestContainer root;
        // Nested sizes of 100, 50 and 10 keep each widget inside its parent's area, so culling by
        // the clip cannot change the order under test.
        root.overrideSizeForFrame(vec2(100, 100));
        auto child = root.add();
        child->overrideSizeForFrame(vec2(50, 50));
        child->drawsFirst = c.childDrawsFirst;
        child->widgetVisible(c.childVisible);
        auto grandchild = child->add();
        grandchild->overrideSizeForFrame(vec2(10, 10));
        std::map<const IWidget*, std::string> names = {
            {&root, "root"}, {child.get(), "child"}, {grandchild.get(), "grandchild"}};

        RecordingRenderer r;
        r.skipWidgetDrawing = true;
        RenderEvent event(&r);
        root.handleEventInTree(event);
        std::vector<std::string> order;
        // A widget missing from the map would get an empty name from operator[] and show up as a
        // mismatch in the comparison.
        for (const IWidget* w : r.drawnWidgets) order.push_back(names[w]);
        EXPECT_EQ(order, c.drawOrder) << c.name;
        // One clip is pushed for each visited widget, whichever pass draws it: three for the full
        // tree, one when the child is invisible. Pushes and pops must match, or the clip of one
        // subtree would leak into its siblings.
        EXPECT_EQ(r.count("pushClip"), c.clipsPushed) << c.name;
        EXPECT_EQ(r.count("popClip"), c.clipsPushed) << c.name;
        EXPECT_TRUE(r.savedClips().empty()) << c.name;
        EXPECT_TRUE(r.getClip().isNone()) << c.name;
    }
}

TEST(WidgetTest, DrawingSetsStyleOffsetAndDrawsTheShape) {
    TestContainer root;
    auto child = root.add();
    child->parentOffset(vec2(5, 7));
    child->overrideSizeForFrame(vec2(20, 10));
    // The child's global offset comes from this walk from the root. Rendering starts at the child
    // itself and does not work the offset out again.
    CalcOffsetsEvent offsets;
    root.handleEventInTree(offsets);

    RecordingRenderer r;
    RenderEvent event(&r);
    child->handleEventInTree(event);
    // A fatal check, because the lines below index the first shape.
    ASSERT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(r.shapes[0].style, &child->currentStyle());
    EXPECT_EQ(r.shapes[0].rect.min.x, 5.0f);
    EXPECT_EQ(r.shapes[0].rect.min.y, 7.0f);
    // The right edge is offset plus size, 5 + 20 = 25, and the bottom edge is 7 + 10 = 17.
    EXPECT_EQ(r.shapes[0].rect.max.x, 25.0f);
    EXPECT_EQ(r.shapes[0].rect.max.y, 17.0f);
    // The order matters: the clip encloses everything, the style is set before the widget draws,
    // and the state is reset before the shape is drawn. The "rect" entry comes from the shape's
    // own drawing.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"pushClip", "setStyle", "drawWidget", "resetState", "drawShape",
                                                 "rect", "popClip"}));
}

TEST(WidgetTest, CulledAndClippedWidgetsAreNotDrawn) {
    class Clipping : public TestContainer {
    public:
        Rect clipRect() const override { return makeRect(vec2(0, 0), vec2(10, 10)); }
    };
    Clipping root;
    root.overrideSizeForFrame(vec2(10, 10));
    auto inside = root.add();
    inside->overrideSizeForFrame(vec2(5, 5));
    auto outside = root.add();
    // The clip covers x from 0 to 10 and this widget starts at x = 10, so they share an edge but
    // no area, and that must count as outside.
    outside->parentOffset(vec2(10, 0)); // touches the clip's right edge only
    outside->overrideSizeForFrame(vec2(5, 5));
    CalcOffsetsEvent offsets;
    root.handleEventInTree(offsets);

    RecordingRenderer r;
    r.skipWidgetDrawing = true;
    RenderEvent event(&r);
    root.handleEventInTree(event);
    EXPECT_EQ(r.drawnWidgets, (std::vector<IWidget*>{&root, inside.get()}));
    EXPECT_TRUE(r.getClip().isNone());
}

TEST(WidgetTest, RenderEventWithoutRendererIsRefused) {
    Widget w;
    // An event built without arguments carries no renderer; the walk has to refuse it before
    // anything tries to draw.
    RenderEvent event;
    EXPECT_EQ(zq::test::thrownMessage([&] { w.handleEventInTree(event); }),
              "A RenderEvent reached a zq.wendel.Widget.Widget without a renderer");
}

TEST(WidgetTest, CalcOffsetsAddsUpParentOffsets) {
    TestContainer root;
    root.parentOffset(vec2(100, 100)); // a root has no parent: its global offset is (0, 0)
    auto a = root.add();
    a->parentOffset(vec2(3, 4));
    auto b = a->add();
    b->parentOffset(vec2(10, 20));
    CalcOffsetsEvent event;
    root.handleEventInTree(event);
    EXPECT_EQ(root.globalOffset().x, 0.0f);
    // The sums run from the root down: 3 + 10 = 13 and 4 + 20 = 24. The root's own offset of 100
    // adds nothing.
    EXPECT_EQ(b->globalOffset().x, 13.0f);
    EXPECT_EQ(b->globalOffset().y, 24.0f);
}

TEST(WidgetTest, DisabledChildrenAreSkippedByBroadcasts) {
    TestContainer root;
    auto on = root.add();
    auto off = root.add();
    off->widgetEnabled(false);
    int onSeen = 0, offSeen = 0;
    // The comma expression counts first and then yields the answer. One click counts twice, once
    // for each pass.
    on->addHandler<ClickEvent>([&](ClickEvent&) { return ++onSeen, EventHandling::Continue; });
    off->addHandler<ClickEvent>([&](ClickEvent&) { return ++offSeen, EventHandling::Continue; });
    ClickEvent e;
    root.handleEventInTree(e);
    EXPECT_EQ(onSeen, 2);
    EXPECT_EQ(offSeen, 0);
}

TEST(WidgetTest, DesiredSizeTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        vec2 user, least, expected;
    };
    // The larger value wins on each axis separately: a user size of (50, 5) with a minimum of (30,
    // 12) gives (50, 12).
    const Case cases[] = {
        {vec2(0, 0), vec2(30, 12), vec2(30, 12)},
        {vec2(50, 5), vec2(30, 12), vec2(50, 12)},
        {vec2(50, 50), vec2(0, 0), vec2(50, 50)},
    };
    for (const auto& c : cases) {
        TestContainer w;
        w.userSize(c.user);
        w.least = c.least;
        EXPECT_EQ(w.desiredSize().x, c.expected.x);
        EXPECT_EQ(w.desiredSize().y, c.expected.y);
    }
    // NaN on either side keeps the user size.
    TestContainer w;
    // Comparisons with NaN are false, so the outcome depends on which operand the maximum falls
    // back to. With the operands the other way round, std::max would give 3 for x and NaN for y.
    w.userSize(vec2(nan, 4));
    w.least = vec2(3, nan);
    EXPECT_TRUE(std::isnan(w.desiredSize().x));
    EXPECT_EQ(w.desiredSize().y, 4.0f);
}

TEST(WidgetTest, SubWidgetLookup) {
    Widget w;
    auto a = std::make_shared<Widget>();
    auto b = std::make_shared<Widget>();
    // The tree is two levels deep, w to a to b, so "a.b" needs two steps and "b" alone must fail:
    // a lookup does not search below the names it is given.
    a->addSub(b, "b");
    w.addSub(a, "a");
    struct Case {
        const char* path;
        const IWidget* expected;
    };
    // An empty path and "this" both mean the widget the search has reached, so "a.this" is a. A
    // step that finds nothing ends the search with null, as "x.b" does at "x".
    const Case cases[] = {
        {"", &w},       {"this", &w},     {"a", a.get()},   {"a.b", b.get()}, {"a.this", a.get()},
        {"x", nullptr}, {"x.b", nullptr}, {"a.x", nullptr}, {"b", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(w.getSub(c.path), c.expected) << c.path;
    EXPECT_EQ(w.getSubWidget("this"), &w);
    EXPECT_EQ(w.lookupSub("a"), a.get());

    auto replacement = std::make_shared<Widget>();
    // Adding under a name already in use replaces the earlier entry instead of failing.
    w.addSub(replacement, "a");
    EXPECT_EQ(w.getSub("a"), replacement.get());
}

TEST(WidgetTest, FrameSizeChangeNotifiesOnce) {
    TestContainer w;
    w.overrideSizeForFrame(vec2(10, 10));
    // Setting an equal size again must not notify, so the count stays at 1; a change on one axis,
    // as in the next call, is enough to notify.
    w.overrideSizeForFrame(vec2(10, 10));
    EXPECT_EQ(w.sizeChanges, 1);
    w.overrideSizeForFrame(vec2(10, 11));
    EXPECT_EQ(w.sizeChanges, 2);
}

TEST(WidgetTest, ContainsGlobalTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Widget shaped;
    shaped.globalOffset(vec2(10, 20));
    shaped.overrideSizeForFrame(vec2(10, 5));
    Widget bare;
    bare.globalOffset(vec2(10, 20));
    bare.overrideSizeForFrame(vec2(10, 5));
    // Without a shape the hit test falls back to the widget's rectangle, so both widgets must
    // agree on each point.
    bare.shape(nullptr);
    struct Case {
        vec2 point;
        bool inside;
    };
    // The area is x from 10 to 20 and y from 20 to 25, with the lower edges inside and the upper
    // ones outside. Neighbours that share an edge therefore never both contain a point on it. A
    // NaN coordinate is outside.
    const Case cases[] = {{vec2(10, 20), true},  {vec2(19.9f, 24.9f), true}, {vec2(20, 20), false},
                          {vec2(10, 25), false}, {vec2(9.9f, 22), false},    {vec2(nan, 22), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(shaped.containsGlobal(c.point), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(bare.containsGlobal(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(WidgetTest, LeafRefusesChildren) {
    Widget leaf;
    auto child = std::make_shared<Widget>();
    EXPECT_EQ(zq::test::thrownMessage([&] { leaf.addChild(child); }),
              "Widget (zq.wendel.Widget.Widget) has no child list: it cannot take children");
    EXPECT_THROW(leaf.removeChild(*child), WendelException);
    // The refusal must come before the child is touched, or it would be left pointing at a parent
    // that does not hold it.
    EXPECT_FALSE(child->hasParent());
}

TEST(WidgetTest, LayoutAttribsDropTheCache) {
    Widget w;
    // The cache is filled first so that the next line has something to drop; attributes kept from
    // an older text would otherwise still be used for layout.
    w.layoutAttribsCache(std::make_unique<LayoutAttribs>());
    w.layoutAttribs("hfill");
    EXPECT_EQ(w.layoutAttribsCache(), nullptr);
    EXPECT_EQ(w.layoutAttribs(), "hfill");
}

TEST(WidgetTest, DumpTreeIndentsChildren) {
    TestContainer root;
    root.overrideSizeForFrame(vec2(100, 50));
    auto child = root.add();
    child->parentOffset(vec2(2, 3));
    auto leaf = std::make_shared<Dummy>();
    child->addChild(leaf);
    // Each level is indented by two spaces. The value after "o" is the offset from the parent,
    // here (2, 3) for the child, and the one after "s" is the size.
    const std::string expected =
        zq::utils::format("tests.TestContainer o{} s{}\n  tests.TestContainer o{} s{}\n    "
                          "zq.wendel.Widget.Dummy o{} s{}",
                          vec2(0, 0), vec2(100, 50), vec2(2, 3), vec2(0, 0), vec2(0, 0), vec2(0, 0));
    EXPECT_EQ(root.dumpTree(""), expected);
    EXPECT_EQ(root.toString(), expected);
    // The type name is the last component of the class name.
    EXPECT_EQ(leaf->widgetTypeName(), "Dummy");
    EXPECT_EQ(root.widgetTypeName(), "TestContainer");
    EXPECT_EQ(Widget().widgetTypeName(), "Widget");
}

TEST(WidgetTest, OnFrameEndMarksInitialized) {
    Widget w;
    EXPECT_FALSE(w.initialized());
    w.onFrameEnd();
    EXPECT_TRUE(w.initialized());
}

// Walk orders over root(a(a1, a2), b); "a" draws after its children.
TEST(WidgetIterTest, WalkOrdersAndFilter) {
    TestContainer root;
    auto a = root.add();
    a->drawsFirst = false;
    auto a1 = a->add();
    auto a2 = a->add();
    auto b = root.add();
    std::map<const IWidget*, std::string> names = {
        {&root, "r"}, {a.get(), "a"}, {a1.get(), "a1"}, {a2.get(), "a2"}, {b.get(), "b"}};
    auto order = [&](auto iter) {
        std::string s;
        // Returning 0 keeps the walk going; any other value ends it and becomes the result of
        // forEach, as the search further down shows.
        iter.forEach([&](IWidget& w) {
            s += names[&w] + " ";
            return 0;
        });
        return s;
    };
    using Back = WidgetIter<WidgetIterDir::BackToFront>;
    using Front = WidgetIter<WidgetIterDir::FrontToBack>;
    // Since a draws after its children, it follows a1 and a2 from back to front. Front to back is
    // the exact reverse, so what was drawn last is met first.
    EXPECT_EQ(order(Back(root)), "r a1 a2 a b ");
    EXPECT_EQ(order(Front(root)), "b a a2 a1 r ");
    auto notA = [&](IWidget& w) { return &w != a.get(); };
    // A widget refused by the filter takes its whole subtree with it: a1 and a2 are gone although
    // the filter would accept them.
    EXPECT_EQ(order(Back(root).filter(notA)), "r b ");
    EXPECT_EQ(order(Front(root).filter(notA)), "b r ");

    std::string visited;
    // The walk ends at a2 with 7, so a1 and the root are not visited. This is how a search for the
    // topmost match can stop early.
    const int result = Front(root).forEach([&](IWidget& w) {
        visited += names[&w] + " ";
        return &w == a2.get() ? 7 : 0;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(visited, "b a a2 ");
}

TEST(WidgetTest, OpenWidgetProxyAddsToTheContainer) {
    TestContainer box;
    OpenWidgetProxy proxy(box);
    auto child = std::make_shared<Widget>();
    proxy.add(child);
    EXPECT_TRUE(box.hasChild(*child));
    EXPECT_EQ(child->parent(), &box);
}

} // namespace
} // namespace zq::wendel

namespace zq::wendel {
namespace {

class ApplyConfigTest : public testing::Test {
protected:
    // The layout table is shared by the whole process and other tests empty it, so the names are
    // registered before each test and again after it.
    void SetUp() override { registerLayouts(); }
    void TearDown() override { registerLayouts(); }
};

TEST_F(ApplyConfigTest, AppliesAssignmentsAndIgnoresChildren) {
    TestContainer w;
    // Assignments go to the widget itself: size becomes the user size and a style.<name> block
    // registers a style. The nested child block neither creates a child nor changes the size to 1
    // by 1.
    w.applyConfig("size = 120 30; style.normal = { color = red; } style.hover = { color = blue; }"
                  "layout = HBox; child { size = 1 1; }");
    EXPECT_EQ(w.userSize().x, 120.0f);
    EXPECT_EQ(w.userSize().y, 30.0f);
    EXPECT_NE(dynamic_cast<HBoxLayout*>(w.layout()), nullptr);
    // "normal" is registered and enabled, "hover" only registered.
    ASSERT_EQ(w.styleStack().size(), 1u);
    EXPECT_EQ(w.currentStyle().color.get().x, 1.0f);
    w.enableStyle("hover");
    EXPECT_EQ(w.styleStack().size(), 2u);
    EXPECT_TRUE(w.children.empty());
}

TEST_F(ApplyConfigTest, UnknownLayoutNameInConfigIsAnError) {
    TestContainer w;
    const std::string message = zq::test::thrownMessage([&] { w.applyConfig("layout = Grid;"); });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(message.rfind("Unknown layout 'Grid'", 0), 0u) << message;
    EXPECT_NE(message.find("known layouts: Bin, Free, Ghost, HBox, Layered, VBox, VFlow"), std::string::npos);
    // The name consists of braces, which a format string would read as a placeholder; it still has
    // to end in the normal exception. After both failures the widget has no layout.
    EXPECT_THROW(w.applyConfig("layout = \"{}\";"), WendelException);
    EXPECT_EQ(w.layout(), nullptr);
}

TEST_F(ApplyConfigTest, LayoutWithBlockIsConfigured) {
    TestContainer w;
    // The name creates the layout, and the block that follows sets fields on that same object
    // instead of replacing it.
    w.applyConfig("layout = VFlow; layout = { padding = 4 5; spacing = 2; }");
    auto* flow = dynamic_cast<VFlowLayout*>(w.layout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->padding.y, 5.0f);
    EXPECT_EQ(flow->spacing, 2.0f);
}

} // namespace
} // namespace zq::wendel

namespace zq::wendel {
namespace {

// A fresh context and widget factory with "Dummy" registered.
class LeafChildrenTest : public test::GuiTest {};

TEST_F(LeafChildrenTest, ConfigGivingChildrenToALeafIsAnError) {
    // begin() accepts the config, since children are attached at the end of the frame; the refusal
    // therefore comes from end().
    gui().begin(parseConfig("new Dummy d { new Dummy e; }", "leaf.cfg"));
    const std::string message = zq::test::thrownMessage([] { gui().end(); });
    EXPECT_NE(message.find("has no child list"), std::string::npos) << message;
    EXPECT_NE(message.find("Dummy"), std::string::npos) << message;
}

} // namespace
} // namespace zq::wendel

namespace zq::wendel {
namespace {

// A widget exporting a plain text, a plain bool and a delegate-bound text.
class PropWidget : public Widget {
public:
    std::string fullClassName() const override { return "tests.PropWidget"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override {
        // Inherited properties come first, and a nonzero answer from the callback ends the
        // iteration there, so it has to be passed on.
        if (int r = Widget::iterExportedProperties(callback)) return r;
        return iterProperties(records(), callback);
    }
    // One list serves all instances, which is why the accessors take the widget as an argument. It
    // is static because findProperty hands out pointers to its entries, and those must stay valid
    // after the call.
    static const std::vector<Property>& records() {
        static const std::vector<Property> list = {
            plainProperty<PropWidget, std::string>(
                "text", [](PropWidget& w) { return w.text; }, [](PropWidget& w, const std::string& v) { w.text = v; }),
            plainProperty<PropWidget, bool>(
                "checked", [](PropWidget& w) { return w.checked; },
                [](PropWidget& w, const bool& v) { w.checked = v; }),
            delegateProperty<PropWidget, std::string>("caption", &PropWidget::getCaption, &PropWidget::setCaption),
        };
        return list;
    }

    std::string text = "inner";
    bool checked = false;
    // The default text shows whether a binding took place: it is still "unbound" after a refused
    // one.
    std::function<std::string()> getCaption = [] { return std::string("unbound"); };
    std::function<void(const std::string&)> setCaption = [](const std::string&) {};
};

TEST(BindPropertyTest, BoundPropertyReadsAndWritesTheSource) {
    PropWidget outer, inner;
    outer.bindProperty("caption", inner, "text");
    const Property* p = nullptr;
    IPropertySupport* owner = nullptr;
    ASSERT_TRUE(outer.findProperty("caption", p, owner));
    EXPECT_EQ(owner, &outer);
    // The accessor is first made for an owner and then called. The owner must be the one
    // findProperty returned, as it need not be the widget that was asked.
    EXPECT_EQ(p->getter<std::string>(*owner)(), "inner");
    // Writing goes through to the source as well, so a binding works in both directions.
    p->setter<std::string> (*owner)("changed");
    EXPECT_EQ(inner.text, "changed");
}

TEST(BindPropertyTest, MismatchedTypesAndUnknownNamesAreRefused) {
    PropWidget outer, inner;
    struct Case {
        const char* name;
        const char* sourceName;
        std::string message;
    };
    // The cases cover differing value types, an unknown target and an unknown source. The source
    // name "{}" must appear in the message unchanged and not be taken for a placeholder.
    const Case cases[] = {
        {"caption", "checked",
         "Cannot bind property 'caption' (string) of a tests.PropWidget to property 'checked' (bool) of a "
         "tests.PropWidget"},
        {"nothing", "text", "bindProperty: no property 'nothing' in a tests.PropWidget"},
        {"caption", "{}", "bindProperty: no property '{}' to bind 'caption' to"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::test::thrownMessage([&] { outer.bindProperty(c.name, inner, c.sourceName); }), c.message);
    // A refused binding leaves the property as it was.
    EXPECT_EQ(outer.getCaption(), "unbound");
}

TEST(BindPropertyTest, FindPropertyDescendsThroughSubWidgets) {
    Widget outer;
    auto part = std::make_shared<PropWidget>();
    outer.addSub(part, "part");
    const Property* p = nullptr;
    IPropertySupport* owner = nullptr;
    // The part before the dot leads to a sub-widget and the rest names a property there, so the
    // owner is that sub-widget and not outer.
    ASSERT_TRUE(outer.findProperty("part.checked", p, owner));
    EXPECT_EQ(owner, part.get());
    EXPECT_EQ(p->name, "checked");
    // Without a path the sub-widgets are not searched, and names must match in full: "check" does
    // not find "checked".
    EXPECT_FALSE(outer.findProperty("checked", p, owner));
    EXPECT_FALSE(outer.findProperty("missing.checked", p, owner));
    EXPECT_FALSE(outer.findProperty("part.check", p, owner));
}

} // namespace
} // namespace zq::wendel
