// Step time of the engine against Chipmunk2D on equal work. Both engines
// build the same scenes from one description:
//   pyramid20, pyramid40   20 and 40 rows of unit boxes (210 and 820) on a static box ground;
//   circles500, circles1000  circles in staggered layers dropped into a static U;
//   arena    the game's scene: a static planet, the two ship hulls and 200
//            debris boxes, every dynamic body pulled to the planet by an attractor.
// Friction and slop are matched (Chipmunk multiplies the two shapes'
// frictions, this engine takes their geometric mean, so each Chipmunk shape
// gets the square root), restitution is 0, sleeping is off in both, both run
// 10 velocity iterations at 1/60 s. Each scene settles for 200 steps (not
// timed); then the two engines run in turns of short slices, so that a change
// of machine load hits both alike. Each benchmark reports per step:
// kinetra_ms, chipmunk_ms and their ratio. The position iteration count (a
// setting of this engine only) is the argument: 1 as the game runs, 8 as the
// tests do.
//
// Instructions per step, which repeat exactly:
//   valgrind --tool=callgrind --toggle-collect='*measured*Steps*'
//            build/release/bench_physics --callgrind=<kinetra|chipmunk>,<scene>,<positionIterations>
// counts measuredSteps steps after the settling ones.
//   bench_physics --fingerprint
// prints a digest of every scene's end state (this engine), to compare
// builds for equal results. scripts/bench-physics.sh runs all three.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "kinetra/kinetra.hpp"

namespace {

constexpr float timeStep = 1.0f / 60.0f;
constexpr int velocityIterations = 10;
constexpr int settleSteps = 200;
constexpr int sliceSteps = 5;
constexpr int measuredSteps = 50;

// --- scene description, shared by both engines --------------------------------

struct ShapeSpec {
    std::vector<kinetra::ktVec2> vertices; // polygon in body coordinates; empty for a circle
    float radius = 0.0f;                   // circle at the body origin
    float density = 1.0f;
    float friction = 0.6f;
};

struct BodySpec {
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    bool isStatic = false;
    std::vector<ShapeSpec> shapes;
    float attraction = 0.0f; // strength of the pull to the origin; 0 for none
};

struct Attraction {
    float minRadius = 0.1f, maxRadius = 10.0f;
};

struct Scene {
    const char* name;
    float gravity;
    std::vector<BodySpec> bodies;
};

std::vector<kinetra::ktVec2> box(float hx, float hy, float cx = 0.0f, float cy = 0.0f) {
    return {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
}

BodySpec staticBox(float x, float y, float hx, float hy) {
    BodySpec b;
    b.x = x;
    b.y = y;
    b.isStatic = true;
    b.shapes.push_back({box(hx, hy), 0.0f, 0.0f, 0.6f});
    return b;
}

Scene pyramid(int rows) {
    Scene s{rows == 20 ? "pyramid20" : "pyramid40", -10.0f, {}};
    s.bodies.push_back(staticBox(0.0f, -1.0f, 60.0f, 1.0f));
    for (int row = 0; row < rows; ++row) {
        const int count = rows - row;
        for (int i = 0; i < count; ++i) {
            BodySpec b;
            b.x = (i - (count - 1) * 0.5f) * 1.125f;
            b.y = 0.5f + row * 1.0f;
            b.shapes.push_back({box(0.5f, 0.5f)});
            s.bodies.push_back(b);
        }
    }
    return s;
}

Scene circles(int count) {
    Scene s{count == 500 ? "circles500" : "circles1000", -10.0f, {}};
    s.bodies.push_back(staticBox(0.0f, -1.0f, 17.0f, 1.0f));   // floor
    s.bodies.push_back(staticBox(-16.5f, 30.0f, 0.5f, 30.0f)); // walls
    s.bodies.push_back(staticBox(16.5f, 30.0f, 0.5f, 30.0f));
    for (int i = 0; i < count; ++i) {
        const int column = i % 25, layer = i / 25;
        BodySpec b;
        // Staggered layers: a perfectly aligned grid stays stacked in double
        // precision and collapses in float.
        b.x = (column - 12) * 1.2f + (layer % 2) * 0.3f;
        b.y = 2.0f + layer * 1.2f;
        ShapeSpec ball;
        ball.radius = 0.5f;
        b.shapes.push_back(ball);
        s.bodies.push_back(b);
    }
    return s;
}

// The two ships' hulls as the game builds them (scale 0.025).
BodySpec ship(float x, float y, float angle, const std::vector<std::pair<float, std::vector<kinetra::ktVec2>>>& hull) {
    BodySpec b;
    b.x = x;
    b.y = y;
    b.angle = angle;
    b.attraction = 4.0f;
    for (const auto& [density, vertices] : hull) {
        ShapeSpec shape;
        shape.density = density;
        for (kinetra::ktVec2 v : vertices) shape.vertices.push_back(0.025f * v);
        b.shapes.push_back(shape);
    }
    return b;
}

Scene arena() {
    Scene s{"arena", 0.0f, {}};
    BodySpec planet;
    planet.isStatic = true;
    ShapeSpec ground;
    ground.radius = 7.0f;
    ground.density = 0.0f;
    ground.friction = 1.0f;
    planet.shapes.push_back(ground);
    s.bodies.push_back(planet);
    s.bodies.push_back(ship(20.0f, 15.0f, 1.5707964f,
                            {{5.0f, {{42, 14}, {-28, 21}, {-28, -28}, {42, -21}}},
                             {5.0f, {{42, 14}, {70, 14}, {-49, 63}, {-70, 63}, {-28, 21}}},
                             {5.0f, {{-28, -28}, {-70, -63}, {-49, -63}, {70, -21}, {42, -21}}}}));
    s.bodies.push_back(
        ship(30.0f, 5.0f, 0.0f,
             {{0.0f, {{42, 49}, {42, -56}, {63, -56}, {70, -49}, {73.5f, -42}, {73.5f, 38.5f}, {70, 45.5f}, {63, 49}}},
              {5.0f, {{-70, -28}, {42, -31.5f}, {42, 24.5f}, {-70, 24.5f}}},
              {5.0f, {{0, 24.5f}, {0, 42}, {-28, 42}, {-28, 24.5f}}},
              {5.0f, {{-70, 42}, {28, 42}, {28, 63}, {-49, 63}}},
              {5.0f, {{0, -31.5f}, {-28, -31.5f}, {-28, -49}, {0, -49}}},
              {5.0f, {{-70, -49}, {-42, -70}, {28, -70}, {28, -49}}}}));
    // 200 debris boxes on four rings around the planet.
    for (int i = 0; i < 200; ++i) {
        const int ring = i / 50, k = i % 50;
        const float radius = 10.0f + 2.0f * ring;
        const float angle = (k + 0.5f * ring) * (2.0f * 3.14159265f / 50.0f);
        BodySpec b;
        b.x = radius * std::cos(angle);
        b.y = radius * std::sin(angle);
        b.angle = angle;
        b.attraction = 0.4f;
        b.shapes.push_back({box(0.3f, 0.3f)});
        s.bodies.push_back(b);
    }
    return s;
}

Scene makeScene(const std::string& name) {
    if (name == "pyramid20") return pyramid(20);
    if (name == "pyramid40") return pyramid(40);
    if (name == "circles500") return circles(500);
    if (name == "circles1000") return circles(1000);
    return arena();
}

const char* const sceneNames[] = {"pyramid20", "pyramid40", "circles500", "circles1000", "arena"};
const Attraction attraction;

// --- this engine -------------------------------------------------------------

struct KinetraRun {
    std::unique_ptr<kinetra::ktWorld> world;
    std::vector<kinetra::ktBody*> bodies;
    int positionIterations = 1;

    KinetraRun(const Scene& scene, int positionIterations) : positionIterations(positionIterations) {
        using namespace kinetra;
        const float extent = scene.gravity == 0.0f ? 400.0f : 100.0f;
        world = std::make_unique<ktWorld>(ktAABB(ktVec2(-extent, -extent), ktVec2(extent, extent + 80.0f)),
                                          ktVec2(0, scene.gravity), false);
        for (const BodySpec& spec : scene.bodies) {
            ktBodyDef def(ktVec2(spec.x, spec.y), spec.angle);
            ktBody* body = world->createBody(def);
            for (const ShapeSpec& s : spec.shapes) {
                if (s.vertices.empty()) {
                    ktCircleDef circle(spec.isStatic ? 0.0f : s.density, s.radius);
                    circle.friction = s.friction;
                    body->createShape(circle);
                } else {
                    ktPolyDef poly(spec.isStatic ? 0.0f : s.density, s.vertices);
                    poly.friction = s.friction;
                    body->createShape(poly);
                }
            }
            if (!spec.isStatic) body->computeMassFromShapes();
            if (spec.attraction > 0.0f) {
                world->addForceGenerator(new ktAttractor(body, ktVec2(0.0f, 0.0f), spec.attraction,
                                                         attraction.minRadius, attraction.maxRadius));
            }
            bodies.push_back(body);
        }
    }

    void step() { world->step(timeStep, velocityIterations, positionIterations); }

    // A digest of every body's position, angle and velocities, bit for bit.
    uint64_t fingerprint() const {
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
        };
        for (const kinetra::ktBody* b : bodies) {
            mix(b->getPosition().x);
            mix(b->getPosition().y);
            mix(b->getAngle());
            mix(b->linearVelocity.x);
            mix(b->linearVelocity.y);
            mix(b->angularVelocity);
        }
        return hash;
    }

    float maxSpeed() const {
        float speed = 0.0f;
        for (const kinetra::ktBody* b : bodies) speed = std::max(speed, b->linearVelocity.length());
        return speed;
    }
};

// --- Chipmunk2D ----------------------------------------------------------------

struct ChipmunkRun {
    cpSpace* space = nullptr;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;
    std::vector<std::pair<cpBody*, float>> attracted;

    explicit ChipmunkRun(const Scene& scene) {
        space = cpSpaceNew();
        cpSpaceSetGravity(space, cpv(0, scene.gravity));
        cpSpaceSetIterations(space, velocityIterations);
        cpSpaceSetCollisionSlop(space, kinetra::linearSlop);
        for (const BodySpec& spec : scene.bodies) {
            // Dynamic bodies take mass, moment and centre of gravity from their shapes' densities.
            cpBody* body = spec.isStatic ? cpBodyNewStatic() : cpBodyNew(0.0, 0.0);
            cpBodySetPosition(body, cpv(spec.x, spec.y));
            cpBodySetAngle(body, spec.angle);
            cpSpaceAddBody(space, body);
            bodies.push_back(body);
            for (const ShapeSpec& s : spec.shapes) {
                cpShape* shape;
                if (s.vertices.empty()) {
                    shape = cpCircleShapeNew(body, s.radius, cpvzero);
                } else {
                    std::vector<cpVect> verts;
                    for (kinetra::ktVec2 v : s.vertices) verts.push_back(cpv(v.x, v.y));
                    shape = cpPolyShapeNewRaw(body, int(verts.size()), verts.data(), 0.0);
                }
                cpShapeSetFriction(shape, std::sqrt(cpFloat(s.friction)));
                if (!spec.isStatic) cpShapeSetDensity(shape, s.density);
                shapes.push_back(cpSpaceAddShape(space, shape));
            }
            if (spec.attraction > 0.0f) attracted.emplace_back(body, spec.attraction);
        }
    }

    ~ChipmunkRun() {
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

    // The attractors' pull, computed as this engine's attractor does.
    void step() {
        for (const auto& [body, strength] : attracted) {
            const cpVect d = cpvneg(cpBodyGetPosition(body));
            const cpFloat dist = cpvlength(d);
            if (dist < 1e-7) continue;
            const cpFloat t = std::clamp((dist - attraction.minRadius) / (attraction.maxRadius - attraction.minRadius),
                                         cpFloat(0), cpFloat(1));
            cpBodySetForce(body, cpvmult(d, t * strength));
        }
        cpSpaceStep(space, timeStep);
    }

    double maxSpeed() const {
        double speed = 0.0;
        for (cpBody* b : bodies) speed = std::max(speed, double(cpvlength(cpBodyGetVelocity(b))));
        return speed;
    }
};

// --- the benchmarks ------------------------------------------------------------

template <class Run>
double timeSlice(Run& run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < sliceSteps; ++i) run.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void sideBySide(benchmark::State& state, const char* sceneName) {
    const Scene scene = makeScene(sceneName);
    KinetraRun kinetraRun(scene, int(state.range(0)));
    ChipmunkRun chipmunkRun(scene);
    for (int i = 0; i < settleSteps; ++i) {
        kinetraRun.step();
        chipmunkRun.step();
    }
    double kinetraTime = 0.0, chipmunkTime = 0.0;
    for (auto _ : state) {
        const double k = timeSlice(kinetraRun);
        const double c = timeSlice(chipmunkRun);
        kinetraTime += k;
        chipmunkTime += c;
        state.SetIterationTime(k + c);
    }
    const double steps = double(state.iterations()) * sliceSteps;
    state.counters["kinetra_ms"] = 1e3 * kinetraTime / steps;
    state.counters["chipmunk_ms"] = 1e3 * chipmunkTime / steps;
    state.counters["ratio"] = kinetraTime / chipmunkTime;
}

void registerBenchmarks() {
    for (const char* name : sceneNames) {
        benchmark::RegisterBenchmark((std::string("physics/") + name).c_str(), sideBySide, name)
            ->Arg(1)
            ->Arg(8)
            ->ArgName("positionIterations")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// --- the callgrind and fingerprint modes ---------------------------------------

template <class Run>
__attribute__((noinline)) void measuredKinetraSteps(Run& run) {
    for (int i = 0; i < measuredSteps; ++i) run.step();
}
template <class Run>
__attribute__((noinline)) void measuredChipmunkSteps(Run& run) {
    for (int i = 0; i < measuredSteps; ++i) run.step();
}

int runForCallgrind(const std::string& arguments) {
    char engine[16] = {}, scene[32] = {};
    int positionIterations = 1;
    const bool parsed = std::sscanf(arguments.c_str(), "%15[^,],%31[^,],%d", engine, scene, &positionIterations) == 3;
    // An unknown engine or scene is refused rather than measured as another.
    const bool knownEngine = std::strcmp(engine, "kinetra") == 0 || std::strcmp(engine, "chipmunk") == 0;
    const bool knownScene = std::any_of(std::begin(sceneNames), std::end(sceneNames),
                                        [&scene](const char* name) { return std::strcmp(name, scene) == 0; });
    if (!parsed || !knownEngine || !knownScene) {
        std::fprintf(stderr, "usage: --callgrind=<kinetra|chipmunk>,<scene>,<positionIterations>\n");
        return 2;
    }
    if (std::string(engine) == "kinetra") {
        KinetraRun run(makeScene(scene), positionIterations);
        for (int i = 0; i < settleSteps; ++i) run.step();
        measuredKinetraSteps(run);
    } else {
        ChipmunkRun run(makeScene(scene));
        for (int i = 0; i < settleSteps; ++i) run.step();
        measuredChipmunkSteps(run);
    }
    std::printf("measured steps: %d\n", measuredSteps);
    return 0;
}

int printFingerprints() {
    for (const char* name : sceneNames) {
        for (int positionIterations : {1, 8}) {
            const Scene scene = makeScene(name);
            KinetraRun run(scene, positionIterations);
            ChipmunkRun peer(scene);
            for (int i = 0; i < settleSteps + measuredSteps; ++i) {
                run.step();
                peer.step();
            }
            // The largest speeds show whether both piles have settled alike.
            std::printf("%-12s positionIterations %d: %016llx  max speed %.3f (Chipmunk2D %.3f)\n", name,
                        positionIterations, static_cast<unsigned long long>(run.fingerprint()), run.maxSpeed(),
                        peer.maxSpeed());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--callgrind=", 0) == 0) return runForCallgrind(arg.substr(12));
        if (arg == "--fingerprint") return printFingerprints();
    }
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
