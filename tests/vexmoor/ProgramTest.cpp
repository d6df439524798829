// The main program in-process on a private X server: the real set-up from
// data/gui.cfg, the jobs and the loop on a test clock, keys and clicks sent
// with XTest, the picture read back from the X server.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "vexmoor/Vexmoor.hpp"
#include "zq/core/JobHub.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/WindowFrame.hpp"

// Xlib's macros last: they clash with names above.
#include "tests/vexmoor/XDriver.hpp"

namespace vexmoor::testing {
namespace {

using zq::wendel::gui;
using zq::wendel::IWidget;
using zq::wendel::backend::gl::FramedTopLevelWindow;

// Records what each physics step finds: the force already on the player's
// ship and the GUI frames with thrust held since the step before.
class RecordingProgram : public Program {
public:
    using Program::Program;

    struct Step {
        ktVec2 force;
        int thrustFrames;
    };

    void physicsJob() override {
        steps.push_back({game->ship1->body->force, thrustFrames});
        thrustFrames = 0;
        Program::physicsJob();
    }
    void guiFrameJob() override {
        Program::guiFrameJob();
        ++guiFrames;
        // Read after the frame: the value its thrust step saw.
        if (game->thrustHeld) ++thrustFrames;
    }

    std::vector<Step> steps;
    int guiFrames = 0;
    int thrustFrames = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t ticksPerSecond = 1'000'000;

    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        dpy = privateDisplay();
        ASSERT_NE(dpy, nullptr);
        zq::wendel::resetGui();
        zq::wendel::backend::gl::resetWindowFactory();
        initVexmoor();
        zq::wendel::resetVfs(ZQ_SOURCE_DIR "/data");
        program = std::make_unique<RecordingProgram>(Clock{[this] { return reading(); }, ticksPerSecond}, hub);
    }

    void TearDown() override {
        // The widgets hold handlers bound to the game object: they go first.
        zq::wendel::resetGui();
        program.reset();
        zq::wendel::resetVfs(".");
    }

    // The test clock: every loop step reads it twice; the first reading of a
    // step moves time on by `tick` and runs the step's script.
    std::uint64_t reading() {
        if (readings++ % 2 == 0) {
            ticks += tick;
            ++loopSteps;
            if (script) script(loopSteps);
        }
        return ticks;
    }

    // Set-up and the first update (0.3 s of physics), then frames until the
    // window is on the screen.
    void start() {
        program->setUp();
        program->loopStep();
        ASSERT_TRUE(waitFor([&] {
            step(1.0 / 60.0);
            return viewable(dpy, xWindow());
        })) << "the game window is not shown";
    }
    void step(double seconds) {
        tick = static_cast<std::uint64_t>(seconds * ticksPerSecond);
        program->loopStep();
    }

    FramedTopLevelWindow& mainWindow() const {
        return dynamic_cast<FramedTopLevelWindow&>(*gui().treeRoot()->findWidget("main"));
    }
    Window xWindow() const { return win32::xWindowOf(mainWindow().window().hdc); }
    IWidget& viewport() const { return *gui().treeRoot()->findWidget("main.glview"); }
    // The frame's close button, in root coordinates.
    std::array<int, 2> closeButtonOnScreen() const {
        IWidget* found = nullptr;
        zq::wendel::WidgetIter<zq::wendel::WidgetIterDir::BackToFront>(mainWindow().frame()).forEach([&](IWidget& w) {
            if (dynamic_cast<zq::wendel::widgets::WindowFrameButton*>(&w)) found = &w;
            return 0;
        });
        if (!found) throw std::runtime_error("the frame has no close button");
        const auto centre = found->globalOffset() + found->overrideSizeForFrame() * 0.5f;
        return toRoot(dpy, xWindow(), static_cast<int>(centre.x), static_cast<int>(centre.y));
    }
    // Pixels of the proxy boxes' white inside the viewport.
    int whiteInViewport() const {
        const auto at = viewport().globalOffset();
        const auto size = viewport().overrideSizeForFrame();
        Picture picture(dpy, xWindow(), static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(size.x),
                        static_cast<int>(size.y));
        return picture.valid() ? picture.count(rgb(1, 1, 1), 2) : -1;
    }

    Display* dpy = nullptr;
    zq::core::JobHub hub;
    std::unique_ptr<RecordingProgram> program;
    std::uint64_t ticks = 0;
    std::uint64_t tick = 0;
    std::uint64_t readings = 0;
    int loopSteps = 0;
    std::function<void(int)> script;
};

TEST_F(ProgramTest, FirstUpdateRunsThePhysicsJobEighteenTimesWhateverTheCounter) {
    for (std::uint64_t counter :
         {std::uint64_t{5} * ticksPerSecond, std::uint64_t{86'400} * ticksPerSecond, std::uint64_t{1} << 52}) {
        SCOPED_TRACE(counter);
        zq::wendel::resetGui();
        zq::core::JobHub freshHub;
        RecordingProgram p(Clock{[counter] { return counter; }, ticksPerSecond}, freshHub);
        p.setUp();
        EXPECT_EQ(p.settings.timeStep, 1.0f / 60.0f);
        p.loopStep();
        EXPECT_EQ(p.steps.size(), 18u);
        EXPECT_EQ(p.guiFrames, 1);
        // The same reading again: no time has passed, nothing runs.
        p.loopStep();
        EXPECT_EQ(p.steps.size(), 18u);
        EXPECT_EQ(p.guiFrames, 1);
        zq::wendel::resetGui();
    }
}

TEST_F(ProgramTest, EscapeAndACloseClickInOneUpdateEndTheRunAfterItWithZero) {
    int sentAt = -1;
    tick = ticksPerSecond / 60;
    script = [&](int stepNo) {
        if (stepNo < 3) return;
        if (stepNo == 3) {
            ASSERT_TRUE(waitFor([&] { return viewable(dpy, xWindow()); }));
            return;
        }
        if (stepNo == 6) {
            const auto button = closeButtonOnScreen();
            movePointer(dpy, button[0], button[1]);
        }
        if (stepNo == 12) {
            // Both arrive before one frame's input is handed out.
            pressKey(dpy, "Escape");
            click(dpy);
            releaseKey(dpy, "Escape");
            sentAt = stepNo;
        }
        if (stepNo > 600) throw std::runtime_error("the loop did not end");
    };
    EXPECT_EQ(program->run(), 0);
    ASSERT_GT(sentAt, 0);
    EXPECT_TRUE(program->game->quit) << "Escape was handled";
    EXPECT_FALSE(program->running) << "the close click was handled";
    // The window pumps its messages at the end of a frame; the next frame
    // hands them out and the loop stops right after it.
    EXPECT_LE(loopSteps - sentAt, 2);
    EXPECT_EQ(program->renderer, nullptr);
    EXPECT_EQ(program->config, nullptr);
}

TEST_F(ProgramTest, SpaceTogglesTheProxyBoxes) {
    start();
    ASSERT_FALSE(program->settings.drawProxyBoxes);
    EXPECT_EQ(whiteInViewport(), 0);
    for (bool expected : {true, false}) {
        tapKey(dpy, "space");
        EXPECT_TRUE(waitFor([&] {
            step(1.0 / 60.0);
            return program->settings.drawProxyBoxes == expected;
        }));
        step(1.0 / 60.0);
        if (expected)
            EXPECT_GT(whiteInViewport(), 20) << "the proxy boxes are drawn in white";
        else
            EXPECT_EQ(whiteInViewport(), 0);
    }
}

TEST_F(ProgramTest, CameraKeepsBothShipsInView) {
    start();
    struct Case {
        float distance;
        float zoom;
    };
    // 1000 / distance, kept within [2, 50].
    for (Case c : {Case{0.0f, 50.0f}, Case{10.0f, 50.0f}, Case{40.0f, 25.0f}, Case{800.0f, 2.0f}}) {
        SCOPED_TRACE(c.distance);
        const ktVec2 centre(3.0f, 5.0f);
        const ktVec2 half(0.4f * c.distance, 0.3f * c.distance); // along (0.8, 0.6)
        program->game->ship1->body->setTransform(centre - half, 0.0f);
        program->game->ship2->body->setTransform(centre + half, 0.0f);
        program->guiFrameJob();
        EXPECT_FLOAT_EQ(program->game->zoom, c.zoom);
        EXPECT_NEAR(program->game->viewCenter.x, centre.x, 1e-3f);
        EXPECT_NEAR(program->game->viewCenter.y, centre.y, 1e-3f);
    }
}

TEST_F(ProgramTest, ThrustIsAppliedOncePerGuiFrameAndAddsUpUntilTheNextStep) {
    start();
    program->steps.clear();
    program->thrustFrames = 0;
    pressKey(dpy, "Up");
    // 90 frames a second against 60 steps: one or two frames between steps.
    for (int i = 0; i < 90; ++i) step(1.0 / 90.0);
    releaseKey(dpy, "Up");
    for (int i = 0; i < 5; ++i) step(1.0 / 90.0);
    const ktVec2 engine = program->game->ship1->engineForce;
    const float one = std::sqrt(engine.x * engine.x + engine.y * engine.y);
    int singles = 0, doubles = 0;
    for (const auto& s : program->steps) {
        const float force = std::sqrt(s.force.x * s.force.x + s.force.y * s.force.y);
        EXPECT_NEAR(force, s.thrustFrames * one, 1e-4f * one) << "frames " << s.thrustFrames;
        singles += s.thrustFrames == 1;
        doubles += s.thrustFrames == 2;
    }
    EXPECT_GT(singles, 0);
    EXPECT_GT(doubles, 0) << "a step after two frames with Up held gets twice the thrust";
}

TEST(ProgramSettings, TimeStepFollowsTheRate) {
    EXPECT_EQ(timeStepFor(60.0f), 1.0f / 60.0f);
    for (float hz : {0.0f, -5.0f, std::nanf("")}) EXPECT_EQ(timeStepFor(hz), 0.0f) << hz;
    const GameSettings s = startSettings();
    EXPECT_EQ(s.hz, 60.0f);
    EXPECT_EQ(s.velocityIterations, 5);
    EXPECT_EQ(s.positionIterations, 1);
    EXPECT_TRUE(s.drawShapes && s.drawJoints);
    EXPECT_FALSE(s.drawForceGenerators || s.drawCoreShapes || s.drawProxyBoxes || s.drawPairs);
}

} // namespace
} // namespace vexmoor::testing
