// Top-level windows over a fake native window and a recording GL layer:
// the first size and the layout's, traces, properties, the render pass,
// dragging by the frame's handle, the frame's title and close requests.

#include "tests/zq/wendel/backend/WindowFixture.hpp"

#include <gtest/gtest.h>

#include "platform/win32/Types.hpp"
#include "zq/wendel/widgets/all.hpp"

namespace zq::wendel::backend::gl {
namespace {

using Fixture = test::WindowFixture;

// Counts matches that do not overlap, since the search resumes behind each match: "aa" occurs once
// in "aaa". The part must not be empty, because the search advances by its length.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A framed window whose frame has a 20 pixel high handle over its content.
constexpr const char* framedScreen = R"(
    widget WindowFrame {
        layout = "Bin";
        new VBox {
            [hexpand hfill] new HBox handle {
                size = 10 20;
                new Label title;
            }
            [hexpand hfill vexpand vfill] new Group content { layout = "Bin"; }
        }
        new WindowFrameButton close;
        handle = sub(handle);
        children = sub(content);
        text = prop(handle.title.text);
        closeClicked = prop(close.clicked);
    }
    widget WindowFrameButton { }
    widget FramedTopLevelWindow {
        new WindowFrame frame;
        frame = sub(frame);
        children = sub(frame);
    }
    new FramedTopLevelWindow main {
        size = 200 150;
        new GLViewport view;
    }
)";

class TopLevelWindows : public Fixture {};

TEST_F(TopLevelWindows, OpensAt80By60ThenTakesTheLayoutSizeOnce) {
    // The fractional size shows where rounding happens: the layout keeps 640.7 by 480.2, and the
    // native window gets 640 by 480.
    useConfig("new TopLevelWindow main { size = 640.7 480.2; new Dummy content; }");
    ::testing::internal::CaptureStderr();
    frame();
    std::string traces = ::testing::internal::GetCapturedStderr();

    auto& fake = window();
    // Created at the first size, without decorations, with its title.
    const std::vector<std::string> opening(fake.events.begin(), fake.events.begin() + 4);
    // Title and size are set before "create", so the native window already opens with them.
    EXPECT_EQ(opening, (std::vector<std::string>{"setTitle(Wendel test)", "setWidth(80)", "setHeight(60)", "create"}));
    EXPECT_FALSE(fake.decorations());
    EXPECT_EQ(fake.title(), "Wendel test");
    // The projection of the first size, set up once.
    EXPECT_EQ(gl.callsNamed({"MatrixMode", "LoadIdentity", "gluOrtho2D"}),
              (std::vector<std::string>{"MatrixMode(5889)", "LoadIdentity()", "gluOrtho2D(0.00, 80.00, 60.00, 0.00)",
                                        "MatrixMode(5888)", "LoadIdentity()"}));
    // The layout's size, cut toward zero, reaches the window once.
    EXPECT_EQ(fake.width(), 640);
    EXPECT_EQ(fake.height(), 480);
    // Truncation applies to the native calls; the widget's own layout size keeps its fraction.
    EXPECT_EQ(widget<TopLevelWindow>("main").overrideSizeForFrame(), vec2(640.7f, 480.2f));
    EXPECT_EQ(count(traces, "setupGL\r\n"), 1) << traces;
    EXPECT_EQ(count(traces, "Width changed\r\n"), 1) << traces;
    EXPECT_EQ(count(traces, "Height changed\r\n"), 1) << traces;
    // The window's resize reports are only traced.
    EXPECT_EQ(count(traces, "reshape [640 60]\r\n"), 1) << traces;
    // Width and height reach the window in separate calls, width first. It therefore reports 640
    // by 60 in between and 640 by 480 after the second call.
    EXPECT_EQ(count(traces, "reshape [640 480]\r\n"), 1) << traces;

    ::testing::internal::CaptureStderr();
    // A second frame with an unchanged layout must not touch the size again. The word "changed"
    // covers both the width and the height trace.
    frame();
    traces = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(traces, "changed"), 0) << traces;
    EXPECT_EQ(windows.size(), 1u);
}

TEST_F(TopLevelWindows, ViewportFromAnImmediateCallFillsItsConfigSlot) {
    // As the game does: a retained set-up frame asks for the viewport of the
    // slot "glview"; later frames do not ask and it stays in place.
    useConfig("new TopLevelWindow main { size = 100 80; glview; }");
    gui().begin(config);
    gui().retained();
    // The push makes "main" the current scope, so that the name "glview" is looked up among that
    // window's slots.
    gui().push("main");
    GLViewport& view = GLViewport::get("glview");
    gui().pop();
    // Ends the retained section opened above before the frame is closed. The viewport has to
    // survive the frames below, none of which asks for it.
    gui().immediate();
    gui().end();
    for (int i = 0; i < 2; ++i) frame();
    // Comparing addresses proves that the slot holds the same object that get() returned, not a
    // second viewport.
    EXPECT_EQ(&widget<GLViewport>("main.glview"), &view);
    EXPECT_EQ(view.parent(), &widget<TopLevelWindow>("main"));
    EXPECT_EQ(view.overrideSizeForFrame(), vec2(100, 80));
}

TEST_F(TopLevelWindows, PropertiesReachTheWindow) {
    useConfig("new TopLevelWindow main { new Dummy content; }");
    frame();
    auto& fake = window();
    EXPECT_TRUE(gui().getProperty<bool>("main.showCursor"));
    // Hiding twice and showing once must end with a visible cursor: the property is a state,
    // unlike the display counter that the Win32 ShowCursor function keeps.
    for (bool shown : {false, false, true}) {
        gui().setProperty<bool>("main.showCursor", shown);
        EXPECT_EQ(gui().getProperty<bool>("main.showCursor"), shown);
        EXPECT_EQ(fake.cursorShown(), shown);
    }
    gui().setProperty<std::string>("main.text", "Arena");
    // No frame runs between setting the property and this check, so the title is passed to the
    // native window at once.
    EXPECT_EQ(fake.title(), "Arena");
    EXPECT_EQ(gui().getProperty<std::string>("main.text"), "Arena");
    gui().setProperty<vec2i>("main.rootPos", vec2i(30, 40));
    EXPECT_EQ(fake.position(), vec2i(30, 40));
    EXPECT_EQ(gui().getProperty<vec2i>("main.rootPos"), vec2i(30, 40));
}

TEST_F(TopLevelWindows, RenderPassRunsInOrder) {
    useConfig("new TopLevelWindow main { size = 120 90; new GLViewport view; }");
    frame();
    widget<GLViewport>("main.view").renderingHandler([](vec2i, GL g) { g.Color3f(0.25f, 0.5f, 0.75f); });
    // Drops the calls recorded while the window was opened, so the search below sees just this
    // render pass.
    gl.clear();
    gui().render(*renderer);

    // Each step found after the one before it.
    const auto& calls = gl.calls();
    // The search position moves forward from step to step. Other calls may lie between two steps,
    // but a step that occurs too early is not found.
    auto from = calls.begin();
    const std::vector<std::string> steps = {"window.getGL",
                                            "Clear(16384)",
                                            "Color3f(0.25, 0.50, 0.75)",
                                            "DisableClientState(32888)",
                                            "DisableClientState(32884)",
                                            "DisableClientState(32886)",
                                            "Disable(3553)",
                                            "Disable(3042)",
                                            "Disable(3089)",
                                            "window.releaseGL",
                                            "window.update",
                                            "window.swapBuffers"};
    for (const std::string& step : steps) {
        // The search starts at the previous match itself, not behind it. This works because the
        // listed steps all differ; the same step twice in a row would match one call twice.
        from = std::find(from, calls.end(), step);
        ASSERT_NE(from, calls.end()) << step << " missing or out of order";
    }
    // The renderer held the window's GL only during the pass.
    EXPECT_EQ(renderer->gl().handle, nullptr);
    // The viewport size set for the pass stays readable afterwards, although the GL has been
    // handed back.
    EXPECT_EQ(renderer->viewportSize(), vec2i(120, 90));
}

TEST_F(TopLevelWindows, ViewportCallbackGetsWholePixelsInsideSavedState) {
    useConfig("new TopLevelWindow main { size = 300.9 200.5; new GLViewport view; }");
    frame();
    auto& view = widget<GLViewport>("main.view");
    std::vector<vec2i> sizes;
    view.renderingHandler([&](vec2i size, GL g) {
        sizes.push_back(size);
        g.Color3f(0.25f, 0.5f, 0.75f);
    });
    gl.clear();
    gui().render(*renderer);
    // The callback runs once, and its size is cut toward zero: 300.9 by 200.5 becomes 300 by 200.
    EXPECT_EQ(sizes, (std::vector<vec2i>{vec2i(300, 200)}));

    const std::vector<std::string> expected = {"MatrixMode(5889)",
                                               "PushMatrix()",
                                               "LoadIdentity()",
                                               "MatrixMode(5888)",
                                               "PushMatrix()",
                                               "LoadIdentity()",
                                               "PushAttrib(1048575)",
                                               "DisableClientState(32888)",
                                               "DisableClientState(32884)",
                                               "DisableClientState(32886)",
                                               "Disable(3553)",
                                               "Disable(3042)",
                                               "Color3f(1.00, 1.00, 1.00)",
                                               "Color3f(0.25, 0.50, 0.75)",
                                               "PopAttrib()",
                                               "MatrixMode(5888)",
                                               "PopMatrix()",
                                               "MatrixMode(5889)",
                                               "PopMatrix()",
                                               "MatrixMode(5888)"};
    const auto& calls = gl.calls();
    // std::search wants the listed calls side by side, so one extra call inside the sequence fails
    // the test. The matrices are popped in the reverse order of their pushes, and the attributes,
    // pushed last, are popped first.
    const auto first = std::search(calls.begin(), calls.end(), expected.begin(), expected.end());
    EXPECT_NE(first, calls.end()) << "save, callback and restore in one run";
}

TEST_F(TopLevelWindows, ThrowingViewportCallbackRestoresTheStateAndReachesTheCaller) {
    useConfig("new TopLevelWindow main { size = 100 100; new GLViewport view; }");
    frame();
    widget<GLViewport>("main.view").renderingHandler([](vec2i, GL g) {
        // The callback leaves a matrix pushed when it throws, so the viewport has to restore its
        // state with the callback's work half done.
        g.PushMatrix();
        throw WendelException("the arena failed");
    });
    gl.clear();
    // The inner handler checks the message and throws the same exception again, so the outer check
    // can confirm that it left render() with its type intact.
    EXPECT_THROW(
        {
            try {
                gui().render(*renderer);
            } catch (const WendelException& e) {
                EXPECT_STREQ(e.what(), "the arena failed");
                throw;
            }
        },
        WendelException);
    const auto restore = gl.between("PopAttrib", "MatrixMode(5888)");
    EXPECT_FALSE(restore.empty()) << "the saved state was restored";
    // Equal counts show that the attribute stack is balanced again after the exception.
    EXPECT_EQ(gl.callsNamed({"PushAttrib"}).size(), gl.callsNamed({"PopAttrib"}).size());
    // The window's GL went back; nothing was presented.
    EXPECT_EQ(renderer->gl().handle, nullptr);
    // A complete pass follows releaseGL with update and swapBuffers. Finding it last shows that
    // the pass stopped right after handing back the GL.
    EXPECT_EQ(window().events.back(), "releaseGL");
}

TEST_F(TopLevelWindows, ViewportWithoutCallbackOrHiddenQueuesNothing) {
    useConfig("new TopLevelWindow main { size = 100 100; new GLViewport view; }");
    frame();
    auto& view = widget<GLViewport>("main.view");
    int calls = 0;
    // Step 0 has a visible viewport without a callback, step 1 a callback on a hidden viewport.
    // Each lacks one of the two things needed for drawing.
    for (int step = 0; step < 2; ++step) {
        if (step == 1) {
            view.renderingHandler([&](vec2i, GL) { ++calls; });
            view.widgetVisible(false);
        }
        gl.clear();
        gui().render(*renderer);
        // The viewport wraps its callback in PushAttrib, so the absence of that call shows that no
        // viewport drawing was carried out.
        EXPECT_TRUE(gl.callsNamed({"PushAttrib"}).empty()) << step;
    }
    EXPECT_EQ(calls, 0);
}

class FramedWindows : public Fixture {
protected:
    void SetUp() override {
        // The order matters: the base set-up comes first, then the configuration, and frame() has
        // to open the native window before window() can move it. The drag test counts its
        // positions from this (100, 100).
        Fixture::SetUp();
        useConfig(framedScreen);
        screenOrigin = vec2i(100, 100);
        frame();
        window().setPosition(screenOrigin);
    }
};

TEST_F(FramedWindows, FrameIsReachedByNameAndHoldsTheContent) {
    auto& main = widget<FramedTopLevelWindow>("main");
    EXPECT_EQ(main.getSub("frame"), &main.frame());
    auto& view = widget<GLViewport>("main.view");
    // Content goes into the frame's content area, below the 20 pixel handle.
    EXPECT_EQ(view.globalOffset(), vec2(0, 20));
    // The handle takes 20 of the window's 150 pixels in height, which leaves 130 for the content.
    EXPECT_EQ(view.overrideSizeForFrame(), vec2(200, 130));
    EXPECT_FALSE(gui().getProperty<bool>("main.frame.closeClicked"));
    // The handle is out of the named sub-widgets.
    EXPECT_EQ(main.frame().getSub("handle"), nullptr);
}

TEST_F(FramedWindows, FrameTextBecomesTheWindowTitleAtFrameEnd) {
    // The frame is opened by hand, without the fixture's frame(), so that the title can be checked
    // both before and after end().
    gui().begin(config);
    gui().setProperty<std::string>("main.frame.text", "Vexmoor");
    EXPECT_NE(window().title(), "Vexmoor");
    gui().end();
    EXPECT_EQ(window().title(), "Vexmoor");
    // The window's own text property gives the new title too, although the text was set on the
    // frame.
    EXPECT_EQ(gui().getProperty<std::string>("main.text"), "Vexmoor");
}

TEST_F(FramedWindows, DraggingTheHandleMovesTheWindow) {
    auto& main = widget<FramedTopLevelWindow>("main");
    // Moving over the handle without a button only records the offset.
    move(50, 10);
    // The frame lets the widgets process the queued pointer move before the button goes down.
    frame();
    EXPECT_EQ(window().position(), vec2i(100, 100));
    EXPECT_FALSE(main.dragging());

    // The pointer is still at (50, 10), inside the 20 pixel high handle, so this press starts a
    // drag.
    press();
    frame();
    EXPECT_TRUE(main.dragging());
    // The pointer moves 30 right and 5 down on the screen: so does the window.
    move(80, 15);
    frame();
    // The pointer went from (50, 10) to (80, 15), and the same (30, 5) is added to the start
    // position (100, 100).
    EXPECT_EQ(window().position(), vec2i(130, 105));

    // Released anywhere, the drag ends and further moves leave the window.
    move(150, 120);
    release();
    frame();
    EXPECT_FALSE(main.dragging());
    // Read after the release, because the move to (150, 120) came while the button was still down
    // and may have shifted the window once more.
    const vec2i after = window().position();
    move(10, 130);
    frame();
    EXPECT_EQ(window().position(), after);

    // A press in the content area does not drag.
    press();
    // The button is held down during this move, so the test covers a real drag gesture that merely
    // began outside the handle.
    move(60, 140);
    frame();
    EXPECT_FALSE(main.dragging());
    EXPECT_EQ(window().position(), after);
    release();
    frame();
}

TEST_F(FramedWindows, SystemCloseRequestBecomesTheFramesCloseClick) {
    // The window must exist before a message can be put into its queue.
    renderedFrame();
    window().pending.push_back({win32::WM_CLOSE, 0, 0});
    renderedFrame(); // the pump delivers it
    // The window and its context stay; the application is told instead.
    EXPECT_TRUE(window().created());
    // On Win32 the default handling of WM_CLOSE destroys the window. The request must therefore be
    // consumed before it reaches that handler.
    EXPECT_FALSE(window().closeHandlerCalled);
    EXPECT_EQ(std::count(window().events.begin(), window().events.end(), "destroy"), 0);
    frame();
    // With "main" pushed, the property names below are relative: "frame.closeClicked" means
    // "main.frame.closeClicked".
    gui().push("main");
    EXPECT_TRUE(gui().getProperty<bool>("frame.closeClicked"));
    // The same request shows up twice, as a click on the frame's close button and as the window's
    // own closeRequested.
    EXPECT_TRUE(gui().getProperty<bool>("closeRequested"));
    gui().pop();
    // The next frames still draw into the living context.
    gl.clear();
    renderedFrame();
    EXPECT_FALSE(gl.callsNamed({"Clear"}).empty());
    // Ending with swapBuffers shows that the pass ran through to presentation after the close
    // request.
    EXPECT_EQ(window().events.back(), "swapBuffers");
}

TEST_F(TopLevelWindows, PlainWindowReportsACloseRequest) {
    useConfig("new TopLevelWindow main { new Dummy content; }");
    renderedFrame();
    // Checked before the message is posted, so that the later true can be put down to the close
    // request.
    EXPECT_FALSE(gui().getProperty<bool>("main.closeRequested"));
    window().pending.push_back({win32::WM_CLOSE, 0, 0});
    renderedFrame();
    EXPECT_TRUE(gui().getProperty<bool>("main.closeRequested"));
    EXPECT_TRUE(window().created());
}

// The exported widget has the right name, "frame", but the wrong type: a Dummy instead of a
// WindowFrame.
TEST_F(TopLevelWindows, FramedWindowNeedsAWindowFrame) {
    useConfig(R"(
        widget FramedTopLevelWindow { new Dummy frame; frame = sub(frame); }
        new FramedTopLevelWindow main;
    )");
    try {
        // The configuration is accepted as text above; the error is raised when the frame builds
        // the widgets, which is why this call alone is inside the try block.
        frame();
        FAIL() << "nothing thrown";
    } catch (const WendelException& e) {
        // Just a fragment is compared, so the message may carry further context around it.
        EXPECT_NE(std::string(e.what()).find("must export a WindowFrame as \"frame\""), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace zq::wendel::backend::gl
