// The GUI config parser: a valid layout, and a body of N assignments whose
// closing brace is missing, so the error is found at the very end with a
// pending alternative after every assignment. The default parser reports it
// in linear time; retrying every pending alternative (the exhaustive mode)
// doubles its work with each assignment, shown here for small N only.
#include "zq/wendel/Config.hpp"
#include "zq/wendel/WidgetConfig.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string unclosedBody(int assignments) {
    std::string text = "main {\n";
    for (int i = 0; i < assignments; ++i) text += "  p" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    return text;
}

// Syntax errors write an empty line to standard error; keep it out of the report.
struct QuietStderr {
    int saved = dup(2);
    QuietStderr() {
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 2);
            std::fclose(null);
        }
    }
    ~QuietStderr() {
        dup2(saved, 2);
        close(saved);
    }
};

void reportLateError(benchmark::State& state, bool retryEveryBranch) {
    std::string text = unclosedBody(int(state.range(0)));
    QuietStderr quiet;
    for (auto _ : state) {
        zq::wendel::GLRParser parser;
        parser.retryEveryBranch = retryEveryBranch;
        try {
            parser.run(text, "bench.cfg");
            state.SkipWithError("no syntax error");
        } catch (const zq::wendel::ParserException& e) {
            benchmark::DoNotOptimize(e.line());
        }
    }
    state.SetComplexityN(state.range(0));
}

void lateErrorLinear(benchmark::State& state) { reportLateError(state, false); }
BENCHMARK(lateErrorLinear)->Arg(40)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void lateErrorExhaustive(benchmark::State& state) { reportLateError(state, true); }
BENCHMARK(lateErrorExhaustive)->DenseRange(8, 16, 4)->Unit(benchmark::kMillisecond);

void parseLayout(benchmark::State& state) {
    std::string text = "import \"parts.cfg\"\nwidget Panel { padding = 4; [hfill] new Label caption; }\n";
    for (int i = 0; i < 200; ++i)
        text += "[hfill vexpand] new Panel p" + std::to_string(i) +
                " { size = 120 30; color = rgba(1, 0.5, 0, 1); text = \"item\"; style.normal = { border = 1; } }\n";
    for (auto _ : state) benchmark::DoNotOptimize(zq::wendel::parseConfig(text, "layout.cfg"));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(parseLayout)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
