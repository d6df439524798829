#!/usr/bin/env bash
# The game's whole-frame benchmark: wall time with Google Benchmark, then
# instructions per frame with callgrind (collected only inside the measured
# frames; llvmpipe rasterises on the calling thread, LP_NUM_THREADS=0, so the
# count repeats exactly) and the functions that cost the most.
#
#   scripts/bench-game.sh [build-dir]      (default build/release; bench_game must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bench="$build/bench_game"
[ -x "$bench" ] || { echo "bench-game: $bench is not built"; exit 1; }
frames=200 # measuredFrameCount in bench/game.cpp
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== wall time"
"$bench" --benchmark_filter=wholeFrame 2>/dev/null | grep -E "^(Benchmark|wholeFrame)"

echo "== instructions per frame (callgrind)"
LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
  --toggle-collect='*measuredFrames*' "$bench" --benchmark_filter=frameForCallgrind >/dev/null 2>"$out/valgrind.txt"
total=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/cg.out")
echo "instructions: $total in $frames frames, $(( total / frames )) per frame"
echo "== top functions by own cost"
callgrind_annotate "$out/cg.out" 2>/dev/null | sed -n '/^Ir/,$p' | sed -n '3,12p'
echo "== the project's top functions, their callees included"
callgrind_annotate --inclusive=yes "$out/cg.out" 2>/dev/null | grep -E "(vexmoor|kinetra|zq)::" | grep -v "measuredFrames\|OffscreenGame" | head -15
