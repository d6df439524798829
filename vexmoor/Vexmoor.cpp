/*
 * Starts the libraries and runs the game as jobs on a job hub. After setUp, the loop only measures
 * time and passes it to the hub, which runs the physics, idle and GUI jobs. The jobs share the
 * ships, the camera and the settings through the game object. The loop ends when the GUI job
 * clears running or a key sets the game's quit flag.
 */
#include "vexmoor/Vexmoor.hpp"

#include <chrono>

#include "kinetra/common/ktMath.hpp"
#include "kinetra/kinetra.hpp"
#include "vexmoor/utilities.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/core/Modules.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"

namespace vexmoor {

using zq::wendel::gui;
using zq::wendel::backend::gl::GLViewport;

void initVexmoor() {
    kinetra::initKinetra();
    zq::brenn::initBrenn();
    zq::wendel::initWendel();
    zq::core::initModule("vexmoor.utilities", seedRandomFromClock);
}

Clock steadyClock() {
    using Ticks = std::chrono::steady_clock::period;
    // Only the denominator is passed on as the frequency, which is right only if the numerator is
    // 1: a period of 1/1000000000 second gives 1000000000 ticks per second.
    static_assert(Ticks::num == 1, "whole ticks per second");
    return {[] { return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); },
            static_cast<std::uint64_t>(Ticks::den)};
}

float timeStepFor(float hz) { return hz > 0.0f ? 1.0f / hz : 0.0f; }

GameSettings startSettings() {
    GameSettings settings;
    // Derived from hz so that the two cannot disagree.
    settings.timeStep = timeStepFor(settings.hz);
    return settings;
}

Program::Program(Clock clock, zq::core::JobHub& hub) : clock_(std::move(clock)), hub_(hub) {}

// Covers a run left by an exception and callers that use setUp directly. After a normal run the
// pointers are already empty and end does nothing more.
Program::~Program() { end(); }

int Program::run() {
    setUp();
    while (keepRunning()) loopStep();
    end();
    return 0;
}

void Program::setUp() {
    settings = startSettings();
    config = zq::wendel::loadConfig(layoutFile);
    // The loader has said why on standard error; a GUI frame needs a config.
    if (!config) zq::wendel::throwWendelException("Could not load '{}'", layoutFile);
    renderer = std::make_unique<zq::wendel::backend::gl::Renderer>();
    // The game keeps a reference to settings, so later changes to that object reach it, and
    // settings must outlive it.
    game = std::make_unique<Render>(settings);
    // The pilot points at a ship owned by the game. It is declared after the game and therefore
    // destroyed first.
    pilot = std::make_unique<AI>(*game->ship2);
    setUpFrame();
    lastReading = 0;
    // The jobs capture this, so the hub must not run them once the program object is gone.
    hub_.addRepeatableJob(zq::core::Delegate([this] { physicsJob(); }), physicsHz);
    running = true;
    hub_.addPreFrameJob(zq::core::Delegate([this] { idleJob(); }));
    hub_.addPostFrameJob(zq::core::Delegate([this] { guiFrameJob(); }));
}

void Program::setUpFrame() {
    using namespace zq::wendel;
    // The handlers keep this plain pointer, so the game must exist whenever the viewport calls
    // them. They are attached once here and not again in guiFrameJob.
    Render* g = game.get();
    gui().begin(config);
    gui().retained();
    gui().push("main");
    GLViewport& view = GLViewport::get("glview");
    view.renderingHandler([g](vec2i size, zq::brenn::GL gl) { g->drawFrame(size, gl); });
    view.addHandler<MouseButtonEvent>([g](MouseButtonEvent& e) { return g->onMouseButton(e); });
    view.addHandler<MouseMoveEvent>([g](MouseMoveEvent& e) { return g->onMouseMove(e); });
    view.addHandler<KeyboardEvent>([g](KeyboardEvent& e) { return g->onKeyboard(e); });
    view.addHandler<TimeUpdateEvent>([g](TimeUpdateEvent& e) { return g->onTimeUpdate(e); });
    view.addHandler<MouseEnterEvent>([g](MouseEnterEvent& e) { return g->onMouseEnter(e); });
    view.addHandler<MouseLeaveEvent>([g](MouseLeaveEvent& e) { return g->onMouseLeave(e); });
    view.focus();
    gui().pop();
    gui().immediate();
    gui().end();
}

bool Program::keepRunning() const { return running && !game->quit; }

void Program::loopStep() {
    const std::uint64_t now = clock_.counter();
    // The division is done in double, because a large tick count does not fit a float exactly;
    // only the quotient is narrowed.
    const float elapsed =
        static_cast<float>(static_cast<double>(now - lastReading) / static_cast<double>(clock_.frequency));
    lastReading = clock_.counter();
    hub_.update(elapsed);
}

void Program::end() {
    renderer.reset();
    config.reset();
}

// The pilot acts first so that its turn and thrust count in this step. Velocities are limited
// after the step and before updateState, so the states are updated from limited ships.
void Program::physicsJob() {
    pilot->move(*game->ship1);
    game->world->step(settings.timeStep, settings.velocityIterations, settings.positionIterations);
    game->ship1->limitVelocity();
    game->ship2->limitVelocity();
    game->ship1->updateState();
    game->ship2->updateState();
}

void Program::guiFrameJob() {
    gui().begin(config);
    gui().push("main");
    if (gui().getProperty<bool>("frame.closeClicked") || closeRequested()) running = false;
    // Once per GUI frame: it adds up until the next world step.
    if (game->thrustHeld) game->ship1->thrust();
    gui().setProperty<bool>("showCursor", true);
    gui().pop();
    gui().end();
    gui().render(*renderer);
    // Runs after rendering, so the new zoom and centre take effect in the next GUI frame.
    updateCamera();
}

bool Program::closeRequested() const {
    using zq::wendel::backend::gl::TopLevelWindow;
    // The cast gives null when "main" is not found or is no top-level window, which counts as no
    // request.
    auto* window = dynamic_cast<TopLevelWindow*>(gui().treeRoot()->findWidget("main"));
    return window && window->closeRequested();
}

void Program::updateCamera() {
    const ktVec2 p1 = game->ship1->body->getPosition();
    const ktVec2 p2 = game->ship2->body->getPosition();
    // Ships at (30, 0) and (-10, 0) give d = (40, 0), zoom 1000 / 40 = 25 and the midpoint (10, 0)
    // as centre. The zoom stays at 50 up to a distance of 20 and at 2 from 500 on.
    const vec2 d(p1.x - p2.x, p1.y - p2.y);
    // Coinciding ships give an infinite zoom, cut to 50.
    game->zoom = kinetra::clamp(1000.0f * (1.0f / d.length()), 2.0f, 50.0f);
    game->viewCenter = vec2(p1.x - 0.5f * d.x, p1.y - 0.5f * d.y);
}

} // namespace vexmoor
