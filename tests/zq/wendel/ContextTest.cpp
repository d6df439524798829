/*
 * Drives the shared GUI context through whole frames and checks the state it keeps between calls:
 * the name path, the stack of open containers, the widget tree and the clock. A frame runs from
 * begin, which takes a config and builds or reuses its widget tree, to end, which reports
 * unbalanced calls; render then draws the finished frame. In between, widget requests and open and
 * close move the current node. Errors are compared by their exact message, and several tests go on
 * afterwards to show that the context recovers.
 */
#include "zq/wendel/Context.hpp"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

using test::Box;
using test::GuiTest;
using test::Probe;
using zq::test::thrownMessage;
using ::testing::ElementsAre;

using GuiContextTest = GuiTest;

// The result is copied into a string before returning, because the path is assembled in the local
// buffer, which is gone once this function ends.
std::string qualified(std::string_view name) {
    char buffer[256];
    return std::string(gui().fullPath(name, buffer));
}

TEST_F(GuiContextTest, FullPathQualifiesByTheNamePathUnlessTheNameIsAbsolute) {
    struct Case {
        std::vector<std::string> pushed;
        std::string name, expected;
    };
    // A leading dot makes a name absolute: the pushed path is ignored and the dot is dropped. Dots
    // further inside a name do not have this effect, so frame.closeClicked is still placed under
    // main.
    const Case cases[] = {
        {{}, "a", "a"},
        {{"main"}, "glview", "main.glview"},
        {{"main"}, ".glview", "glview"},
        {{"main", "frame"}, "close", "main.frame.close"},
        {{"main", "frame"}, ".a.b", "a.b"},
        {{"main"}, "frame.closeClicked", "main.frame.closeClicked"},
    };
    for (const Case& c : cases) {
        // The context is shared, so names pushed by the previous case would otherwise stay on the
        // path.
        resetGui();
        for (const auto& p : c.pushed) gui().push(p);
        EXPECT_EQ(qualified(c.name), c.expected) << c.name;
    }
}

TEST_F(GuiContextTest, FullPathThatDoesNotFitTheBufferThrows) {
    gui().push("main");
    std::string longName(300, 'x');
    EXPECT_EQ(thrownMessage([&] { qualified(longName); }),
              "Preallocated buffer is too small in zq.utils.Memory.append");
    // The prefix takes 5 characters, so this path has 255 and still fits the 256-byte buffer,
    // while the 300 characters above overflow it.
    EXPECT_EQ(qualified(std::string(250, 'y')), "main." + std::string(250, 'y'));
}

TEST_F(GuiContextTest, PopRestoresTheSavedLengthAndRefusesAnUnbalancedCall) {
    // Each pop cuts the path back by one push, and one more pop than pushes is an error even
    // though the path is already empty.
    gui().push("a").push("b");
    EXPECT_EQ(gui().namePath(), "a.b");
    gui().pop();
    EXPECT_EQ(gui().namePath(), "a");
    gui().pop();
    EXPECT_EQ(gui().namePath(), "");
    EXPECT_EQ(thrownMessage([] { gui().pop(); }), "GuiContext.pop without a matching push (name path '')");
}

TEST_F(GuiContextTest, UnbalancedOpenCloseAndPushAreReportedAndTheNextFrameStartsClean) {
    auto cfg = config("new Box main;");
    gui().begin(cfg);
    EXPECT_EQ(thrownMessage([] { gui().close(); }), "GuiContext.close without an open container");

    // Leaves one container and one name open on purpose, so that both counts in the message of end
    // are 1.
    gui().widget<Box>("main").open("");
    gui().push("x");
    EXPECT_EQ(thrownMessage([] { gui().end(); }),
              "GuiContext.end: 1 open container(s) not closed and 1 name(s) not popped");
    // Although end threw, it has already cleared the open containers and the name path, so the
    // next begin starts balanced.
    EXPECT_EQ(gui().openDepth(), 0u);
    EXPECT_EQ(gui().namePath(), "");
    gui().begin(cfg);
    EXPECT_NO_THROW(gui().end());
}

TEST_F(GuiContextTest, OpenAndCloseRestoreCurrentAndOverlayCloseLeavesTheOverlayNode) {
    auto cfg = config("new Box main; new Box overlay;");
    gui().begin(cfg);
    Box& main = gui().widget<Box>("main");
    WidgetTree* mainNode = gui().currentNode();
    main.open([] {
        gui().widget<Probe>();
        EXPECT_NE(gui().currentNode()->widget().get(), nullptr);
    });
    // Requesting the Probe inside the container moved the current node; when open returns, it is
    // back on the node of main.
    EXPECT_EQ(gui().currentNode(), mainNode);
    ASSERT_EQ(main.children.size(), 1u);

    gui().openOverlay();
    auto& popup = gui().widget<Probe>();
    gui().close();
    // Closing the overlay leaves the current node on the overlay instead of returning to main,
    // which was current before.
    EXPECT_EQ(gui().currentNode(), &gui().treeRoot()->getNode("overlay"));
    EXPECT_EQ(popup.parent(), &gui().overlay());
    gui().end();
}

TEST_F(GuiContextTest, OverlayAndOpenNeedSomethingToOpen) {
    auto cfg = config("new Box main;");
    // This call is made before any begin, the next one in a frame whose config has no overlay
    // entry; both give the same message.
    EXPECT_EQ(thrownMessage([] { gui().overlay(); }), "The name 'overlay' was not found in the '' namespace");
    gui().begin(cfg);
    EXPECT_EQ(thrownMessage([] { gui().openOverlay(); }), "The name 'overlay' was not found in the '' namespace");
    // Nothing has been requested in this frame yet, so there is no current widget to open a
    // container in.
    EXPECT_EQ(thrownMessage([] { gui().openWidget(""); }),
              "GuiContext.openWidget: no widget to open '' in (call a widget first)");
    EXPECT_EQ(thrownMessage([] { gui().addToOverlay(std::make_shared<Probe>()); }),
              "The name 'overlay' was not found in the '' namespace");
}

TEST_F(GuiContextTest, SameConfigKeepsWidgetsAndAnotherConfigRebuildsThem) {
    auto first = config("new Probe p;");
    // The text is the same but the object is another one; the identity of the config decides on a
    // rebuild, not its contents.
    auto second = config("new Probe p;");
    testing::internal::CaptureStdout();
    gui().begin(first).end();
    IWidget* before = gui().treeRoot()->findWidget("p");
    gui().begin(first).end();
    EXPECT_EQ(gui().treeRoot()->findWidget("p"), before);
    gui().begin(second).end();
    EXPECT_NE(gui().treeRoot()->findWidget("p"), before);
    // Three frames ran but only two widgets were made, as the second frame reused the widget of
    // the first.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating widget: Probe\nCreating widget: Probe\n");
}

TEST_F(GuiContextTest, AConfigThatFailsToBuildFailsAgainAtTheNextBeginAndAGoodOneRecovers) {
    auto bad = config("new Probe a; new Nope b;");
    auto good = config("new Probe a;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(thrownMessage([&] { gui().begin(bad); }), "Unknown widget type 'Nope' asked for by the config entry 'b'");
    // A failed config must not be remembered as the current one, or this second begin would skip
    // the build and appear to succeed.
    EXPECT_EQ(thrownMessage([&] { gui().begin(bad); }), "Unknown widget type 'Nope' asked for by the config entry 'b'");
    // The Probe a precedes the failing entry, yet no half-built tree is left behind.
    EXPECT_EQ(gui().treeRoot(), nullptr);
    gui().begin(good).end();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(gui().treeRoot()->findWidget("a"), nullptr);
}

TEST_F(GuiContextTest, AFrameAbortedByAnExceptionLeavesNoOpenContainerBehind) {
    auto first = config("new Box main;");
    auto second = config("new Box main;");
    testing::internal::CaptureStdout();
    gui().begin(first);
    // The exception leaves with two containers open, the Box and the nested openWidget, and no
    // close has run for the inner one.
    EXPECT_THROW(gui().widget<Box>("main").open([] {
        gui().openWidget("");
        throw std::runtime_error("a widget call failed");
    }),
                 std::runtime_error);
    // No end(): the application goes on with the next frame and a new config.
    gui().begin(second);
    EXPECT_EQ(gui().openDepth(), 0u);
    // With a stale container still open, this Probe would land inside main; the check on
    // main.children below shows that it does not.
    gui().widget<Probe>();
    gui().end();
    testing::internal::GetCapturedStdout();
    auto& main = dynamic_cast<Box&>(*gui().treeRoot()->findWidget("main"));
    EXPECT_TRUE(main.children.empty());
}

TEST_F(GuiContextTest, BeginWithoutAConfigIsAClearError) {
    EXPECT_EQ(thrownMessage([] { gui().begin(nullptr); }), "GuiContext.begin needs a loaded config, not {null}");
}

// Begins a frame of cfg (its creation trace kept off the output) and records
// the delta of every later time update its probe "p" receives.
void beginRecordingTimeDeltas(const auto& cfg, std::vector<float>& deltas) {
    testing::internal::CaptureStdout();
    gui().begin(cfg);
    testing::internal::GetCapturedStdout();
    auto& p = dynamic_cast<Probe&>(*gui().treeRoot()->findWidget("p"));
    // The handler is added after begin, so updates sent before that are not recorded. It keeps a
    // reference to deltas, which must therefore outlive every later frame of the test.
    p.addHandler<TimeUpdateEvent>([&deltas](TimeUpdateEvent& e) {
        // An event reaches a handler in two passes; skipping the first one records each update
        // once.
        if (!e.firstPass) deltas.push_back(e.delta);
        return EventHandling::Continue;
    });
}

TEST_F(GuiContextTest, FirstTimeUpdateRunsFromTheFirstBeginToTheFirstEnd) {
    auto cfg = config("new Probe p;");
    std::vector<float> deltas;
    beginRecordingTimeDeltas(cfg, deltas);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gui().end();
    gui().begin(cfg).end();
    ASSERT_EQ(deltas.size(), 2u);
    // The sleep lies between begin and end, so the first delta has to include it; 25 ms leaves
    // some slack below the 30 ms. The second frame follows at once and is shorter.
    EXPECT_GE(deltas[0], 0.025f);
    EXPECT_LT(deltas[1], deltas[0]);
}

TEST_F(GuiContextTest, AFixedTimeStepReplacesTheClockUntilCleared) {
    auto cfg = config("new Probe p;");
    std::vector<float> deltas;
    beginRecordingTimeDeltas(cfg, deltas);
    // Set in the middle of a frame, the step already applies to the end of that frame, despite the
    // real sleep before it.
    gui().fixedTimeStep(0.25f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gui().end();
    gui().begin(cfg).end();
    gui().fixedTimeStep(std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gui().begin(cfg).end();
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_EQ(deltas[0], 0.25f);
    EXPECT_EQ(deltas[1], 0.25f);
    // With the step cleared the clock counts again, and the time slept between the two frames is
    // part of the delta.
    EXPECT_GE(deltas[2], 0.025f);
}

TEST_F(GuiContextTest, BroadcastsReachEveryTopLevelWidgetButSkipNodesWithoutOne) {
    // The bare slot entry creates a tree node without a widget, which the broadcasts have to pass
    // over.
    auto cfg = config("slot; new Probe p;");
    gui().begin(cfg);
    auto& loose = gui().widget<Probe>(); // unnamed, top level
    gui().end();

    std::vector<std::string> seen;
    // Name is captured by value because the handlers stay on the widget after this lambda returns.
    // Minimize is noted in the second pass and render in the first, so each widget adds one entry
    // per event.
    auto count = [&](Widget& w, std::string name) {
        w.addHandler<MinimizeLayoutEvent>([&seen, name](MinimizeLayoutEvent& e) {
            if (!e.firstPass) seen.push_back(name + " minimize");
            return EventHandling::Continue;
        });
        w.addHandler<RenderEvent>([&seen, name](RenderEvent& e) {
            if (e.firstPass) seen.push_back(name + " render");
            return EventHandling::Continue;
        });
    };
    count(dynamic_cast<Probe&>(*gui().treeRoot()->findWidget("p")), "p");
    count(loose, "loose");
    // The loose widget is not requested in this frame: it still gets the broadcasts.
    gui().begin(cfg).end();
    test::RecordingRenderer renderer;
    gui().render(renderer);
    // Minimize arrives while the frame runs and render only with the call to render. Within each
    // event the configured widget comes before the loose one.
    EXPECT_THAT(seen, ElementsAre("p minimize", "loose minimize", "p render", "loose render"));
}

TEST_F(GuiContextTest, WidgetTypeSpecsAreFoundByExactName) {
    // One name is a prefix of the other and a third differs only in case, so a prefix or
    // case-blind search would fail here.
    auto cfg = config("widget Fancy { a = 1; } widget FancyToo { }");
    gui().begin(cfg);
    EXPECT_EQ(gui().getWidgetTypeSpec("FancyToo").name, "FancyToo");
    EXPECT_EQ(gui().getWidgetTypeSpec("Fancy").items.size(), 1u);
    EXPECT_EQ(thrownMessage([] { gui().getWidgetTypeSpec("fancy"); }),
              "Custom widget 'fancy' not defined in the config");
}

TEST_F(GuiContextTest, ResetGivesAFreshContext) {
    gui().push("a");
    gui().retained();
    resetGui();
    EXPECT_EQ(gui().namePath(), "");
    EXPECT_FALSE(gui().isRetained());
    // NaN stands for a mouse position that is not known yet.
    EXPECT_TRUE(std::isnan(gui().mousePos().x));
}

} // namespace
} // namespace zq::wendel
