// The game's whole frame: one job-hub update of 1/60 s (idle job, the
// physics job with the computer pilot and the world step, the GUI frame with
// its layout and render pass, the arena drawn into the GL viewport) into an
// off-screen Mesa context (EGL pbuffer, llvmpipe).
//
// Wall time: run bench_game. Instructions per frame, which repeat exactly:
//   valgrind --tool=callgrind --toggle-collect='*measuredFrames*'
//            build/release/bench_game --benchmark_filter=frameForCallgrind
// and divide the collected instructions by measuredFrameCount (200).
// scripts/bench-game.sh does both.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "tests/support/HeadlessGL.hpp"
#include "vexmoor/Vexmoor.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/backend/Native.hpp"
#include "zq/core/JobHub.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"

namespace {

// A native window that opens nothing on a screen: its GL context is an EGL
// pbuffer large enough for any size the GUI asks for.
class OffscreenWindow : public zq::brenn::backend::GLWindow {
public:
    ~OffscreenWindow() override { created_ = false; } // nothing native to destroy

    OffscreenWindow& create() override {
        if (!context_) {
            context_ = std::make_unique<zq::test::HeadlessGL>(1024, 768);
            zq::brenn::loadOpenGL();
        }
        created_ = visible_ = true;
        clientWidth = width_;
        clientHeight = height_;
        return *this;
    }
    OffscreenWindow& destroy() override {
        created_ = false;
        return *this;
    }
    OffscreenWindow& swapBuffers() override {
        // The frame is drawn once the pipeline has finished it.
        getGL().Finish();
        return *this;
    }
    zq::brenn::GL getGL() override {
        context_->makeCurrent();
        return zq::brenn::makeGL(handle_);
    }
    void releaseGL() override {}
    OffscreenWindow& setWidth(std::int32_t value) override {
        width_ = clientWidth = value;
        return *this;
    }
    OffscreenWindow& setHeight(std::int32_t value) override {
        height_ = clientHeight = value;
        return *this;
    }
    std::string title() const override { return title_; }
    OffscreenWindow& setTitle(const std::string& title) override {
        title_ = title;
        return *this;
    }
    OffscreenWindow& setDecorations(bool) override { return *this; }
    OffscreenWindow& setPosition(zq::numra::core::vec2i position) override {
        position_ = position;
        return *this;
    }
    zq::numra::core::vec2i position() const override { return position_; }
    OffscreenWindow& showCursor(bool) override { return *this; }
    OffscreenWindow& update() override { return *this; }
    void applyGeometry() override {}

private:
    std::unique_ptr<zq::test::HeadlessGL> context_;
    std::shared_ptr<zq::brenn::GLHandle> handle_ = std::make_shared<zq::brenn::GLHandle>();
};

constexpr std::uint64_t ticksPerFrame = 10;
constexpr std::uint64_t ticksPerSecond = 60 * ticksPerFrame;
constexpr int measuredFrameCount = 200;

// The game set up on data/gui.cfg in an off-screen window, past its first
// update and a second of play.
class OffscreenGame {
public:
    OffscreenGame() {
        vexmoor::initVexmoor();
        zq::wendel::resetGui();
        zq::wendel::backend::gl::setWindowFactory([] { return std::make_unique<OffscreenWindow>(); });
        zq::wendel::resetVfs(ZQ_SOURCE_DIR "/data");
        program_.setUp();
        ticks_ = ticksPerSecond;
        program_.loopStep();
        for (int i = 0; i < 60; ++i) frame();
    }
    ~OffscreenGame() {
        zq::wendel::resetGui();
        zq::wendel::backend::gl::resetWindowFactory();
    }

    void frame() {
        ticks_ += ticksPerFrame;
        program_.loopStep();
    }

private:
    std::uint64_t ticks_ = 0;
    zq::core::JobHub hub_;
    vexmoor::Program program_{vexmoor::Clock{[this] { return ticks_; }, ticksPerSecond}, hub_};
};

void wholeFrame(benchmark::State& state) {
    OffscreenGame game;
    for (auto _ : state) game.frame();
}
BENCHMARK(wholeFrame)->Unit(benchmark::kMicrosecond);

// Callgrind collects inside this function only.
[[gnu::noinline]] void measuredFrames(OffscreenGame& game) {
    for (int i = 0; i < measuredFrameCount; ++i) game.frame();
}

void frameForCallgrind(benchmark::State& state) {
    OffscreenGame game;
    for (auto _ : state) measuredFrames(game);
    state.counters["frames"] = measuredFrameCount;
}
BENCHMARK(frameForCallgrind)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
