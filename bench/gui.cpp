// Building one GUI frame, with this toolkit and with Dear ImGui: the same
// screen of 1,000 visible widgets (500 labels and 500 buttons, 50 rows of
// ten label/button pairs, DejaVu Sans at 10 pixels, 800 x 600), measured
// from the start of the frame to the built vertex batches, without the GL
// submission. Each benchmark runs 1,000 frames after a warm-up and reports
// the median and 99th percentile frame time, the draw calls and vertices of
// a frame and the heap allocations of a steady frame (counted by the malloc
// hook below).

#include "tests/support/HeadlessGL.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Shape.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/all.hpp"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// ---- heap allocations: every malloc family call while counting is on ----

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocations{0};
inline void countOne() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(std::size_t n) {
    countOne();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    countOne();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    countOne();
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    countOne();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    countOne();
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : 12; // ENOMEM
}
}

namespace {

using namespace zq::wendel;
using backend::gl::Batch;
using backend::gl::Renderer;

constexpr int screenWidth = 800, screenHeight = 600;
constexpr int rows = 50, pairsPerRow = 10;
constexpr int cellWidth = 40, rowHeight = 12, fontSize = 10;
constexpr int frames = 1000, warmUpFrames = 5;
const char* const face = "verdana.ttf";
const char* const faceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> widgetTexts(char prefix) {
    std::vector<std::string> texts;
    for (int i = 0; i < rows * pairsPerRow; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%c%03d", prefix, i);
        texts.emplace_back(text);
    }
    return texts;
}

// Frame times, and what one steady frame drew and allocated.
struct Frames {
    std::vector<double> micros;
    double drawCalls = 0, vertices = 0, allocationsPerFrame = 0;

    Frames() { micros.reserve(frames); }

    template <typename Build>
    void measure(benchmark::State& state, Build&& build) {
        allocations = 0;
        counting = true;
        const auto start = std::chrono::steady_clock::now();
        build();
        const auto end = std::chrono::steady_clock::now();
        counting = false;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        allocationsPerFrame = std::max(allocationsPerFrame, static_cast<double>(allocations.load()));
    }

    void report(benchmark::State& state) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["draw_calls"] = drawCalls;
        state.counters["vertices"] = vertices;
        state.counters["max_allocs_per_frame"] = allocationsPerFrame;
    }
};

// ---- this toolkit: the screen drawn through the renderer interface ----

// What the base widgets do for one frame of this screen: per widget its
// clip push, offset, style, shape and text.
class RendererScreen {
public:
    RendererScreen() : labels_(widgetTexts('L')), buttons_(widgetTexts('B')) {
        button_.background.assign(
            BackgroundStyle{{},
                            GradientStyle{GradientStyle::Type::Vertical, {0.3f, 0.3f, 0.5f, 1}, {0.1f, 0.1f, 0.3f, 1}},
                            BackgroundStyle::Type::Gradient});
        button_.border.assign(BorderStyle{1, {0.8f, 0.8f, 1, 1}});
        button_.color.assign(vec4{1, 1, 1, 1});
        label_.color.assign(vec4{0.9f, 0.9f, 0.9f, 1});
    }

    void draw(Renderer& r) {
        Font& font = getFont(face, fontSize);
        r.resetClip();
        for (int row = 0; row < rows; ++row) {
            r.pushClip();
            r.intersectClip(Rect::none()); // the row's box
            for (int i = 0; i < pairsPerRow; ++i) {
                const int n = row * pairsPerRow + i;
                const float y = static_cast<float>(row * rowHeight);
                widget(r, font, label_, labels_[n], vec2{static_cast<float>(2 * i * cellWidth), y}, false);
                widget(r, font, button_, buttons_[n], vec2{static_cast<float>((2 * i + 1) * cellWidth), y}, true);
            }
            r.popClip();
        }
    }

private:
    void widget(Renderer& r, Font& font, const Style& style, const std::string& text, vec2 at, bool shape) {
        r.pushClip();
        r.intersectClip(Rect::none());
        r.setOffset(at);
        r.setStyle(&style);
        r.resetState();
        if (shape) r.drawShape(rectangle_, vec2{cellWidth - 2, rowHeight});
        r.resetState();
        vec2i pen{static_cast<int>(at.x) + 2, static_cast<int>(at.y)};
        font.print(text, pen);
        r.popClip();
    }

    std::vector<std::string> labels_, buttons_;
    Style button_, label_;
    Rectangle rectangle_;
};

struct HeadlessRenderer {
    HeadlessRenderer() {
        zq::brenn::initPlatformWin32();
        zq::brenn::loadOpenGL();
        resetFonts();
        renderer.setGL(zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
        renderer.setViewportSize({screenWidth, screenHeight});
    }
    ~HeadlessRenderer() { resetFonts(); }

    // Draw calls of the queued frame: one array draw per visible batch, and
    // one immediate-mode pass more for each sub-pixel text batch.
    void count(Frames& f) const {
        f.drawCalls = 0;
        f.vertices = 0;
        for (const Batch& b : renderer.queuedBatches()) {
            f.drawCalls += b.blendMode == BlendSubpixelText ? 2 : 1;
            f.vertices += static_cast<double>(b.size());
        }
    }

    // Draws the queue and waits for Mesa's threads, so they do not run into
    // the next measured frame.
    void submit() {
        renderer.flush();
        renderer.gl().Finish();
    }

    zq::test::HeadlessGL context{screenWidth, screenHeight};
    Renderer renderer;
};

void toolkitRendererScreen(benchmark::State& state) {
    HeadlessRenderer headless;
    RendererScreen screen;
    for (int i = 0; i < warmUpFrames; ++i) {
        screen.draw(headless.renderer);
        headless.submit();
    }
    Frames f;
    for (auto _ : state) {
        f.measure(state, [&] { screen.draw(headless.renderer); });
        headless.count(f);
        headless.submit();
    }
    f.report(state);
}
BENCHMARK(toolkitRendererScreen)->UseManualTime()->Iterations(frames)->Unit(benchmark::kMicrosecond);

// ---- this toolkit: the screen as immediate-mode widgets of a GUI context ----

// Buttons are the config-defined kind: a label inside, styled like those of
// the renderer screen above.
constexpr const char* screenConfig = R"(
    widget Button {
        style.normal = {
            background = vgradient(rgb(0.3, 0.3, 0.5), rgb(0.1, 0.1, 0.3));
            border = 1 rgb(0.8, 0.8, 1);
        }
        new Label caption { fontSize = 10; style.normal = { color = white; } }
        text = prop(caption.text);
    }
    new VBox screen { size = 800 600; }
)";

void toolkitScreen(benchmark::State& state) {
    HeadlessRenderer headless;
    resetGui();
    initWendel();
    widgets::initWidgets();
    backend::gl::initGLWidgets();
    const std::shared_ptr<Config> config = parseConfig(screenConfig, "bench.cfg");
    const std::vector<std::string> labels = widgetTexts('L'), buttons = widgetTexts('B');

    const auto frame = [&] {
        gui().begin(config);
        gui().widget<widgets::VBox>("screen").open([&] {
            for (int row = 0; row < rows; ++row)
                gui().widget<widgets::HBox>("", row).open([&] {
                    for (int i = 0; i < pairsPerRow; ++i) {
                        const int n = row * pairsPerRow + i;
                        gui().widget<widgets::Label>("", n).fontSize(fontSize).text(labels[n]);
                        gui().widget<widgets::Button>("", n).text(buttons[n]);
                    }
                });
        });
        gui().end();
        gui().render(headless.renderer);
    };
    for (int i = 0; i < warmUpFrames; ++i) {
        frame();
        headless.submit();
    }
    Frames f;
    for (auto _ : state) {
        f.measure(state, frame);
        headless.count(f);
        headless.submit();
    }
    f.report(state);
    resetGui();
}
BENCHMARK(toolkitScreen)->UseManualTime()->Iterations(frames)->Unit(benchmark::kMicrosecond);

// ---- Dear ImGui: the same screen ----

void imguiScreen(benchmark::State& state) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screenWidth, screenHeight);
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    io.Fonts->AddFontFromFileTTF(faceFile, fontSize);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.FramePadding = ImVec2(2, 0);
    style.ItemSpacing = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    const std::vector<std::string> labels = widgetTexts('L'), buttons = widgetTexts('B');

    const auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(screenWidth, screenHeight));
        ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        for (int row = 0; row < rows; ++row)
            for (int i = 0; i < pairsPerRow; ++i) {
                const int n = row * pairsPerRow + i;
                if (i > 0) ImGui::SameLine(static_cast<float>(2 * i * cellWidth));
                ImGui::TextUnformatted(labels[n].c_str());
                ImGui::SameLine(static_cast<float>((2 * i + 1) * cellWidth));
                ImGui::Button(buttons[n].c_str(), ImVec2(cellWidth - 2, rowHeight));
            }
        ImGui::End();
        ImGui::Render();
    };
    for (int i = 0; i < warmUpFrames; ++i) frame();
    Frames f;
    for (auto _ : state) {
        f.measure(state, frame);
        const ImDrawData* data = ImGui::GetDrawData();
        f.drawCalls = 0;
        for (int i = 0; i < data->CmdListsCount; ++i) f.drawCalls += data->CmdLists[i]->CmdBuffer.Size;
        f.vertices = data->TotalVtxCount;
    }
    f.report(state);
    ImGui::DestroyContext();
}
BENCHMARK(imguiScreen)->UseManualTime()->Iterations(frames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
