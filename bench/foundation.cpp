// Hot paths of the foundation library: the input deques, the config
// reader's key map and the message formatter.
#include "cordel/deque.hpp"
#include "cordel/sortedaa.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/utils/Meta.hpp"

#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Four ints per element, shared by both deque benchmarks so that they move the same payload.
struct Record {
    int a = 0, b = 0xFFFFFF, c = 0xFFFF, d = 0;
};

void dequeBurst(benchmark::State& state) {
    // Declared outside the timed loop, so construction is not measured; every iteration fills it
    // to 256 records and drains it to empty.
    cordel::Deque<Record> d;
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) d.pushBack({i, i, i, i});
        while (!d.empty()) benchmark::DoNotOptimize(d.popFront());
    }
}
BENCHMARK(dequeBurst);

void stdDequeBurst(benchmark::State& state) {
    std::deque<Record> d;
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) d.push_back({i, i, i, i});
        while (!d.empty()) {
            // pop_front returns nothing, so the front is read before it is removed.
            benchmark::DoNotOptimize(d.front());
            d.pop_front();
        }
    }
}
BENCHMARK(stdDequeBurst);

std::vector<std::string> someKeys() {
    std::vector<std::string> keys;
    // 37 and 200 share no factor, so each number from 0 to 199 occurs once, in scattered order: 0,
    // 37, 74, 111, 148, 185, 22.
    for (int i = 0; i < 200; ++i) keys.push_back("Appender" + std::to_string(i * 37 % 200));
    return keys;
}

void sortedAALookup(benchmark::State& state) {
    std::vector<std::string> keys = someKeys();
    // The map's keys are views into the strings of keys, which must stay unchanged and outlive it.
    cordel::SortedAA<std::string_view, int> m;
    for (const std::string& k : keys) m.lookup(k, cordel::LookupMode::insert)->value = 1;
    for (auto _ : state)
        for (const std::string& k : keys) benchmark::DoNotOptimize(m.lookup(k, cordel::LookupMode::none));
}
BENCHMARK(sortedAALookup);

void stdMapLookup(benchmark::State& state) {
    std::vector<std::string> keys = someKeys();
    std::map<std::string_view, int> m;
    // Inserting every key beforehand means each timed find is a hit.
    for (const std::string& k : keys) m[k] = 1;
    for (auto _ : state)
        for (const std::string& k : keys) benchmark::DoNotOptimize(m.find(k));
}
BENCHMARK(stdMapLookup);

void formatLogLine(benchmark::State& state) {
    zq::numra::core::vec2 size(640, 480.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(zq::utils::format("[{0,6}] {1}: size {2} at {3:x}", "Info", "ImageDebug", size, 1282));
}
BENCHMARK(formatLogLine);

} // namespace

BENCHMARK_MAIN();
