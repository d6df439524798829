/*
 * Tests the node tree that the GUI context keeps beside the widgets. A config passed to begin()
 * builds nodes and their widgets, calls between begin() and end() find or create further ones, and
 * end() attaches the requested and the retained widgets to their parents. Names are looked up in
 * namespaces that belong to named nodes. The tests therefore run whole frames in that order and
 * compare node identity, child lists and the printed creation lines, which show when a widget was
 * made instead of found.
 */
#include "zq/wendel/WidgetTree.hpp"

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Wendel.hpp"

namespace zq::wendel {
namespace {

using test::Box;
using test::GuiTest;
using test::Probe;
using zq::test::thrownMessage;
using ::testing::ElementsAre;

// Keeps the parsed config in a member because later frames pass the same one to begin() again. The
// captured text lets a test tell widgets created by the config from those created by later calls.
class WidgetTreeTest : public GuiTest {
protected:
    // Runs the first frame of a config, keeping the "Creating widget" lines.
    void start(std::string_view text) {
        cfg = config(text);
        testing::internal::CaptureStdout();
        gui().begin(cfg);
        created = testing::internal::GetCapturedStdout();
    }
    WidgetTree& root() { return *gui().treeRoot(); }

    ConfigPtr cfg;
    std::string created;
};

TEST_F(WidgetTreeTest, NamesLiveInTheNearestNamedAncestorsNamespace) {
    start("new Box a { new Probe b; new Box { new Probe c; } new Probe .top; }");
    EXPECT_EQ(created, "Creating widget: Box\nCreating widget: Probe\nCreating widget: Box\n"
                       "Creating widget: Probe\nCreating widget: Probe\n");
    // A named node opens a namespace of its own, so b is reached as "a.b" and not from the root.
    WidgetTree& a = root().getNode("a");
    EXPECT_EQ(&a.nameSpace(), &a);
    EXPECT_EQ(&root().getNode("a.b"), a.names().at("b"));
    // c sits in an unnamed box, so it is registered in a's namespace.
    EXPECT_EQ(root().getNode("a.c").parent()->name(), "");
    EXPECT_EQ(&root().getNode("a.c").parent()->nameSpace(), &a);
    // A leading dot registers the name in the root namespace, without the dot.
    EXPECT_EQ(root().getNode("top").name(), ".top");
    EXPECT_EQ(thrownMessage([&] { root().getNode("b"); }), "The name 'b' was not found in the '' namespace");
    EXPECT_EQ(thrownMessage([&] { root().getNode("a.top"); }), "The name 'top' was not found in the 'a' namespace");
    // findWidget answers an unknown name with null, where getNode throws for it.
    EXPECT_EQ(root().findWidget("a.b"), root().getNode("a.b").widget().get());
    EXPECT_EQ(root().findWidget("b"), nullptr);
}

TEST_F(WidgetTreeTest, ADuplicateNameInANamespaceIsRefused) {
    struct Case {
        std::string text, message;
    };
    // The second case clashes because the unnamed box has no namespace and both names land in m.
    // In the third the leading dot puts x in the root, where the later x meets it.
    const Case cases[] = {
        {"new Probe a; new Probe a;", "The name 'a' already exists in the '' namespace"},
        {"new Box m { new Probe x; new Box { new Probe x; } }", "The name 'x' already exists in the 'm' namespace"},
        {"new Box m { new Probe .x; } new Probe x;", "The name 'x' already exists in the '' namespace"},
    };
    for (const Case& c : cases) {
        // The previous case left begin() by an exception, so the next one starts from a fresh
        // context and not from a half-built tree.
        resetGui();
        auto parsed = config(c.text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(thrownMessage([&] { gui().begin(parsed); }), c.message) << c.text;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(WidgetTreeTest, FindWidgetGoesOnThroughSubWidgetsWithoutNodes) {
    start("new Box a;");
    auto inner = std::make_shared<Probe>();
    // The sub-widget is added to the widget alone and gets no tree node, so the search has to go
    // from node a on into the widget's own sub-widgets.
    root().getNode("a").widget()->addSub(inner, "inner");
    EXPECT_EQ(root().findWidget("a.inner"), inner.get());
    EXPECT_EQ(root().findWidget("a.missing"), nullptr);
}

TEST_F(WidgetTreeTest, ConfigSlotGetsItsPropertiesAndAttributesOnTheFirstCall) {
    // An entry without "new" only reserves a name with its settings. No widget exists until the
    // first call, which supplies the class and then receives the stored values.
    start("new Box main { [hfill] glview { i32 = 7; text = \"gl\"; } }");
    EXPECT_EQ(created, "Creating widget: Box\n");
    EXPECT_EQ(root().findWidget("main.glview"), nullptr);
    // Entering main makes the plain name "glview" resolve in main's namespace.
    gui().push("main");
    testing::internal::CaptureStdout();
    Probe& view = gui().widget<Probe>("glview");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating widget: Probe\n");
    gui().pop();
    EXPECT_EQ(view.i32, 7);
    EXPECT_EQ(view.text, "gl");
    EXPECT_EQ(view.layoutAttribs(), "hfill");
    gui().end();
    // Named widgets are attached to their parent's widget at the end of the frame.
    EXPECT_EQ(view.parent(), root().findWidget("main"));
}

TEST_F(WidgetTreeTest, ANamedCallOfAnotherClassOrAMissingNameIsReported) {
    start("new Box main { slot; }");
    EXPECT_EQ(thrownMessage([] { gui().widget<Probe>("main"); }),
              "The widget 'main' is a tests.Box.Box, not the class asked for (Probe)");
    EXPECT_EQ(thrownMessage([] { gui().widget<Probe>("nothere"); }),
              "The name 'nothere' was not found in the '' namespace");
}

TEST_F(WidgetTreeTest, ChildrenGivenToAWidgetWithoutAChildListNameBothWidgets) {
    start("new Dummy d { new Probe e; }");
    EXPECT_THAT(thrownMessage([] { gui().end(); }),
                ::testing::StartsWith("The widget 'd' (zq.wendel.Widget.Dummy) cannot take the widget 'e' "
                                      "(tests.Probe.Probe): "));
    resetGui();
    start("new Dummy d;");
    gui().widget<Dummy>("d");
    // Inside an open block the refusal comes without waiting for end(), and the unnamed child is
    // reported with an empty name.
    EXPECT_THAT(thrownMessage([] { gui().widget<Dummy>("d").open([] { gui().widget<Probe>(); }); }),
                ::testing::StartsWith("The widget 'd' (zq.wendel.Widget.Dummy) cannot take the widget '' "
                                      "(tests.Probe.Probe): "));
}

TEST_F(WidgetTreeTest, LeafWidgetsOfTheToolkitRefuseConfigChildrenByName) {
    // Label and GLViewport are toolkit classes and have to be registered before a config can name
    // them.
    initWendel();
    const char* cases[][2] = {
        {"new Label title { new Label sub; }", "The widget 'title' (zq.wendel.widgets.Label.Label) cannot take"},
        {"new GLViewport glview { new Dummy d; }",
         "The widget 'glview' (zq.wendel.backend.gl.Widgets.GLViewport) cannot take"},
    };
    for (const auto& c : cases) {
        resetGui();
        start(c[0]);
        EXPECT_THAT(thrownMessage([] { gui().end(); }), ::testing::StartsWith(c[1])) << c[0];
    }
}

TEST_F(WidgetTreeTest, AnExtraBodyForAMissingSubWidgetIsReported) {
    // begin() is expected to throw here, so start() is not used: the exception would leave it
    // before it had ended its output capture.
    cfg = config("new Probe p @nope { i32 = 1; }");
    testing::internal::CaptureStdout();
    EXPECT_EQ(thrownMessage([&] { gui().begin(cfg); }),
              "The widget 'p' (a tests.Probe.Probe) has no sub-widget 'nope' for its '@nope' body");
    testing::internal::GetCapturedStdout();
}

TEST_F(WidgetTreeTest, ExtraBodiesConfigureAndFillTheNamedSubWidget) {
    // Probe has no sub-widget "inner" of its own: give it one before the spec applies.
    class WithInner : public Box {
    public:
        // The member is declared below but is initialised before the constructor body runs, so
        // inner already exists when it is added.
        WithInner() { addSub(inner, "inner"); }
        std::shared_ptr<Box> inner = std::make_shared<Box>();
    };
    registerWidget<WithInner>("WithInner");
    start("new WithInner w @inner { size = 4 5; new Probe q; }");
    auto& w = dynamic_cast<WithInner&>(*root().findWidget("w"));
    EXPECT_EQ(w.inner->userSize(), vec2(4.0f, 5.0f));
    // The node of q belongs to w and is found as "w.q"; subName records that its widget goes into
    // the sub-widget. The attachment itself happens in end(), hence the check of the children
    // after it.
    EXPECT_EQ(root().getNode("w.q").subName, "inner");
    gui().end();
    ASSERT_EQ(w.inner->children.size(), 1u);
    EXPECT_EQ(w.inner->children[0].get(), root().findWidget("w.q"));
}

// One immediate-mode call site: equal indices mean the same widget.
Probe& item(GuiId index) { return gui().widget<Probe>("", index); }
// A second call site with the same body: otherItem(0) and item(0) are different widgets although
// type, name and index agree.
Probe& otherItem(GuiId index) { return gui().widget<Probe>("", index); }

TEST_F(WidgetTreeTest, ImmediateCallsFindTheSameWidgetsOverManyFramesWithSiblingsComingAndGoing) {
    start("new Box main;");
    gui().end();
    Box& main = dynamic_cast<Box&>(*root().findWidget("main"));
    std::map<int, Probe*> first, second;
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 10000; ++frame) {
        gui().begin(cfg);
        gui().widget<Box>("main").open([&] {
            // The count runs through 1 to 5 and starts again, so items disappear and come back
            // while their index must keep leading to the same widget.
            const int count = 1 + frame % 5;
            if (frame % 3 == 0) otherItem(0); // a sibling that comes and goes
            for (int i = 0; i < count; ++i) {
                Probe& p = item(i);
                auto [it, isNew] = first.emplace(i, &p);
                if (!isNew) {
                    // A fatal check returns from the lambda only, so the frame is still closed by
                    // end().
                    ASSERT_EQ(it->second, &p) << "frame " << frame << " item " << i;
                }
            }
            // The call is made in each such frame even when the key is already stored, because the
            // argument is evaluated before emplace looks. The widget is therefore requested, and
            // attached, every time.
            if (frame % 7 == 0) second.emplace(frame % 2, &otherItem(1 + frame % 2));
            EXPECT_EQ(&item(0), first[0]); // a second call with an equal index
        });
        gui().end();
        // Frame 21 gives 1 + 1 items, one sibling for the multiple of 3 and one for the multiple
        // of 7: 4 children. The repeated item(0) adds none.
        const std::size_t expected = 1 + frame % 5 + (frame % 3 == 0 ? 1 : 0) + (frame % 7 == 0 ? 1 : 0);
        ASSERT_EQ(main.children.size(), expected) << "frame " << frame;
    }
    std::string lines = testing::internal::GetCapturedStdout();
    // Five items and three other widgets, each created once.
    EXPECT_EQ(lines.size(), 8 * std::string("Creating widget: Probe\n").size());
    EXPECT_EQ(first.size(), 5u);
}

TEST_F(WidgetTreeTest, AnUnnamedCallAfterAWidgetWithNoOpenContainerIsItsSibling) {
    start("new Box main;");
    // Without open() the widget does not become the parent for what follows, so both items hang
    // under the root. They are two nodes because they come from different call sites.
    gui().widget<Box>("main");
    testing::internal::CaptureStdout();
    item(0);
    WidgetTree* a = gui().currentNode();
    otherItem(0);
    WidgetTree* b = gui().currentNode();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->parent(), &root());
    EXPECT_EQ(b->parent(), &root());
}

TEST_F(WidgetTreeTest, ImmediateWidgetsAreAttachedOnlyInFramesThatAskForThem) {
    start("new Box main;");
    Box& main = gui().widget<Box>("main");
    testing::internal::CaptureStdout();
    Probe* p = nullptr;
    main.open([&] { p = &item(3); });
    gui().end();
    EXPECT_THAT(main.children, ElementsAre(testing::Pointer(p)));

    p->i32 = 42; // state kept while not requested
    // A frame that asks for nothing takes the widget off its parent but keeps the node and the
    // widget, which is why the next frame finds the same object with i32 still 42.
    gui().begin(cfg).end();
    EXPECT_TRUE(main.children.empty());
    EXPECT_EQ(p->parent(), nullptr);

    gui().begin(cfg);
    gui().widget<Box>("main").open([&] { EXPECT_EQ(&item(3), p); });
    gui().end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating widget: Probe\n");
    EXPECT_EQ(p->i32, 42);
    EXPECT_EQ(main.children.size(), 1u);
}

TEST_F(WidgetTreeTest, RetainedWidgetsStayAttachedWithoutFurtherCalls) {
    start("new Box main { glview; }");
    testing::internal::CaptureStdout();
    // Widgets requested between retained() and immediate() stay attached from then on; the three
    // frames below do not ask for the view at all.
    gui().retained();
    gui().push("main");
    Probe& view = gui().widget<Probe>("glview");
    gui().pop();
    gui().immediate();
    gui().end();
    for (int frame = 0; frame < 3; ++frame) {
        gui().begin(cfg).end();
        Box& main = dynamic_cast<Box&>(*root().findWidget("main"));
        EXPECT_THAT(main.children, ElementsAre(testing::Pointer(&view))) << frame;
    }
    // A retained node asked for again in retained mode is returned untouched.
    gui().begin(cfg);
    gui().retained();
    // The leading dot starts the lookup at the root, so the path works without entering main
    // first.
    EXPECT_EQ(&gui().widget<Probe>(".main.glview"), &view);
    gui().immediate();
    gui().end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating widget: Probe\n");
    EXPECT_TRUE(root().getNode("main.glview").retained);
}

TEST_F(WidgetTreeTest, DumpListsUsedNodesWithTheirClassesAndNames) {
    start("new Box main { new Probe p; slot; }");
    // The slot has no widget yet and is left out of the dump. Widgets made by the config are
    // listed as retained.
    EXPECT_EQ(root().toString(), "\n"
                                 "  retained tests.Box.Box 'main'\n"
                                 "    retained tests.Probe.Probe 'p'\n");
}

} // namespace
} // namespace zq::wendel
