// Step time of the engine against Chipmunk2D on the same scenes, time step
// and iteration count: a 20-row pyramid of 210 boxes, and 500 circles
// falling onto a static ground. Sleeping is off in both engines so that
// every step does the full work. Each benchmark iteration builds the scene
// (not timed) and runs a fixed number of steps (timed); the "step" counter
// is the time per step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "kinetra/kinetra.hpp"

namespace {

constexpr float timeStep = 1.0f / 60.0f;
constexpr int velocityIterations = 10;
constexpr int positionIterations = 1;
constexpr int stepsPerRun = 300;
constexpr int pyramidRows = 20;
constexpr int circleCount = 500;
constexpr float boxHalf = 0.5f;
constexpr float circleRadius = 0.5f;

// Where the scenes put their bodies, shared by both engines.
struct Placement {
    float x, y;
};

std::vector<Placement> pyramidPlaces() {
    std::vector<Placement> places;
    for (int row = 0; row < pyramidRows; ++row) {
        const int count = pyramidRows - row;
        for (int i = 0; i < count; ++i) places.push_back({(i - (count - 1) * 0.5f) * 1.125f, 0.5f + row * 1.0f});
    }
    return places;
}

std::vector<Placement> circlePlaces() {
    std::vector<Placement> places;
    for (int i = 0; i < circleCount; ++i) {
        const int column = i % 25, layer = i / 25;
        places.push_back({(column - 12) * 1.2f + (layer % 2) * 0.3f, 2.0f + layer * 1.2f});
    }
    return places;
}

// --- this engine -------------------------------------------------------------

std::unique_ptr<kinetra::ktWorld> makeKinetraScene(bool circles) {
    using namespace kinetra;
    auto world = std::make_unique<ktWorld>(ktAABB(ktVec2(-100, -20), ktVec2(100, 180)), ktVec2(0, -10), false);
    ktBody* ground = world->createBody(ktBodyDef(ktVec2(0, -1), 0));
    ktPolyDef groundShape(0.0f, {});
    groundShape.makeBox(60.0f, 1.0f);
    ground->createShape(groundShape);

    ktPolyDef box(1.0f, {});
    box.makeBox(boxHalf, boxHalf);
    box.friction = 0.6f;
    ktCircleDef ball(1.0f, circleRadius);
    ball.friction = 0.6f;
    for (const Placement& p : circles ? circlePlaces() : pyramidPlaces()) {
        ktBody* body = world->createBody(ktBodyDef(ktVec2(p.x, p.y), 0));
        if (circles)
            body->createShape(ball);
        else
            body->createShape(box);
        body->computeMassFromShapes();
    }
    return world;
}

void runKinetra(benchmark::State& state, bool circles) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = makeKinetraScene(circles);
        state.ResumeTiming();
        for (int i = 0; i < stepsPerRun; ++i) world->step(timeStep, velocityIterations, positionIterations);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(double(state.iterations()) * stepsPerRun,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KinetraPyramid(benchmark::State& state) { runKinetra(state, false); }
void BM_KinetraCircles(benchmark::State& state) { runKinetra(state, true); }

// --- Chipmunk2D ----------------------------------------------------------------

struct ChipmunkScene {
    cpSpace* space = nullptr;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;

    ~ChipmunkScene() {
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            cpSpaceRemoveBody(space, b);
            cpBodyFree(b);
        }
        cpSpaceFree(space);
    }
};

std::unique_ptr<ChipmunkScene> makeChipmunkScene(bool circles) {
    auto scene = std::make_unique<ChipmunkScene>();
    cpSpace* space = scene->space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, -10));
    cpSpaceSetIterations(space, velocityIterations);
    cpSpaceSetCollisionSlop(space, kinetra::linearSlop);

    // Chipmunk multiplies the two frictions, this engine takes their
    // geometric mean: sqrt(0.6) on every shape gives 0.6 in both.
    const cpFloat friction = std::sqrt(0.6);
    cpShape* ground = cpBoxShapeNew2(cpSpaceGetStaticBody(space), cpBBNew(-60, -2, 60, 0), 0);
    cpShapeSetFriction(ground, friction);
    scene->shapes.push_back(cpSpaceAddShape(space, ground));

    const cpFloat mass = circles ? 1.0 * CP_PI * circleRadius * circleRadius : 4.0 * boxHalf * boxHalf;
    for (const Placement& p : circles ? circlePlaces() : pyramidPlaces()) {
        const cpFloat moment = circles ? cpMomentForCircle(mass, 0, circleRadius, cpvzero)
                                       : cpMomentForBox(mass, 2 * boxHalf, 2 * boxHalf);
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, moment));
        cpBodySetPosition(body, cpv(p.x, p.y));
        scene->bodies.push_back(body);
        cpShape* shape =
            circles ? cpCircleShapeNew(body, circleRadius, cpvzero) : cpBoxShapeNew(body, 2 * boxHalf, 2 * boxHalf, 0);
        cpShapeSetFriction(shape, friction);
        scene->shapes.push_back(cpSpaceAddShape(space, shape));
    }
    return scene;
}

void runChipmunk(benchmark::State& state, bool circles) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = makeChipmunkScene(circles);
        state.ResumeTiming();
        for (int i = 0; i < stepsPerRun; ++i) cpSpaceStep(scene->space, timeStep);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(double(state.iterations()) * stepsPerRun,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChipmunkPyramid(benchmark::State& state) { runChipmunk(state, false); }
void BM_ChipmunkCircles(benchmark::State& state) { runChipmunk(state, true); }

} // namespace

BENCHMARK(BM_KinetraPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipmunkPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KinetraCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipmunkCircles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
