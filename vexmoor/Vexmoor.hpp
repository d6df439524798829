#pragma once
// The game's initialiser and its main program: the run's settings, the
// set-up (GUI layout, renderer, game object, computer pilot, the set-up GUI
// frame that binds the game to the "glview" viewport), the three jobs on the
// job hub (physics at 60 Hz, idle, GUI frame with the camera update) and the
// loop that feeds measured time to the hub until Escape or a close request.

#include <cstdint>
#include <functional>
#include <memory>

#include "vexmoor/ai.hpp"
#include "vexmoor/gameSettings.hpp"
#include "vexmoor/render.hpp"
#include "zq/core/JobHub.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"

namespace vexmoor {

// Initialises the libraries the game builds on (the GUI toolkit among them),
// then the game's own modules (the seeding of the random generator), each
// once; later calls do nothing.
void initVexmoor();

// A high-resolution counter and its frequency: elapsed seconds are a counter
// difference divided by the frequency.
struct Clock {
    std::function<std::uint64_t()> counter;
    std::uint64_t frequency = 0;
};

// std::chrono::steady_clock as a counter of its ticks: the program's clock.
Clock steadyClock();

// The physics step for a rate: 1/hz when hz > 0, else 0 (NaN gives 0 too).
float timeStepFor(float hz);

// The settings a run starts from.
GameSettings startSettings();

// The main program's state. The jobs read its fields as the main function's
// locals. run() is the whole program; tests drive setUp() and loopStep()
// themselves, with a clock and a job hub of their own.
class Program {
public:
    static constexpr float physicsHz = 60.0f;
    static constexpr const char* layoutFile = "./gui.cfg";

    explicit Program(Clock clock = steadyClock(), zq::core::JobHub& hub = zq::core::jobHub());
    virtual ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Set-up, loop, end; 0 after a normal end (Escape or a close request).
    // Failures throw.
    int run();

    // Loads the layout (a missing or unreadable one throws), creates the
    // renderer, the game object and the pilot, runs the set-up GUI frame and
    // registers the jobs.
    void setUp();
    // Whether the loop goes on: running and no quit.
    bool keepRunning() const;
    // One pass of the loop: the elapsed time since the last reading goes to
    // the job hub.
    void loopStep();
    // Destroys the renderer, then releases the config.
    void end();

    virtual void physicsJob();
    virtual void idleJob() {}
    virtual void guiFrameJob();
    // Zoom and centre from the ships' positions: both ships in view.
    void updateCamera();

    GameSettings settings;
    zq::wendel::ConfigPtr config;
    std::unique_ptr<zq::wendel::backend::gl::Renderer> renderer;
    std::unique_ptr<Render> game;
    std::unique_ptr<AI> pilot;
    bool running = false;
    std::uint64_t lastReading = 0;

private:
    void setUpFrame();
    // The window system asked to close "main" (Alt+F4, the window
    // manager's close button).
    bool closeRequested() const;

    Clock clock_;
    zq::core::JobHub& hub_;
};

} // namespace vexmoor
